#pragma once
// Level set-up: the level's heights and the low-memory question.
#include <cstdint>

extern int32_t levelfloors;
extern int32_t levelmaxz;
// The z of an object standing on the ground (z grows downward).
extern int32_t groundz;

bool InLowMemoryMode();
