#pragma once
// Lights, switches and animated walls.
#include <cstdint>

// Once per frame.
void AnimateWalls();
