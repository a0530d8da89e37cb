#pragma once
// Battle-mode rules and scoring.
#include <cstdint>

extern uint8_t battleactive;

// Fall acceleration of the world; 30000 unless a battle option sets it.
extern int32_t gravity;
