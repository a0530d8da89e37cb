#pragma once
// Cheat codes.
#include <cstdint>

// The full cheat table is active.
extern uint8_t cheatsenabled;
// The player takes no damage from hits.
extern uint8_t woundless;
// The missile-camera switch: a missile the local player fires takes over the view.
extern uint8_t missilecamswitch;

void ScanCheatEntries();
void CheatKeyHook();
