#pragma once
// Saved games.
#include <cstdint>

// Set while a saved game is being restored.
extern uint8_t restoringgame;

// Blinks the disk light while a saved game loads.
void BlinkLoadIndicator();
