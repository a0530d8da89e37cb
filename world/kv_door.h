#pragma once
// Doors, and the reset of the level's moving and triggering objects.
#include <cstdint>

extern int32_t doornum;

// Clears doors, push walls, masked walls, touchplates and clocks for a new level.
void ResetLevelObjects();
void PlaceDoors();
void FixDoors();
