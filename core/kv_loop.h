#pragma once
// The game-state loop and the frame and tic loops.
#include <cstdint>

// The first rendered frame of a level draws the status bar and the level-start effect.
extern uint8_t levelfirstframe;
