#pragma once
// Push walls and move walls.
#include <cstdint>

void RunPushWalls();
