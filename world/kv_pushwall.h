#pragma once
// Push walls and move walls.
#include <cstdint>

extern int32_t pwallnum;

void PlacePushWalls();
void LinkPushWalls();
void StartAllPushWalls();
