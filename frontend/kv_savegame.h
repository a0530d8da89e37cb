#pragma once
// Saved games.
#include <cstdint>

// Set while a saved game is being restored.
extern uint8_t restoringgame;
