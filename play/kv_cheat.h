#pragma once
// Cheat codes.
#include <cstdint>

// The full cheat table is active.
extern uint8_t cheatsenabled;
// The player takes no damage from hits.
extern uint8_t woundless;

void ScanCheatEntries();
void CheatKeyHook();
