#pragma once
// Floor, ceiling and sky.
#include <cstdint>

// 0 for a textured ceiling, else the sky 1..6.
extern int32_t skynum;

void SetupLevelPlanes();
bool LevelHasSky();

// 1 when the level has lightning flashes.
extern int32_t lightning;
// Clears tilevisible and, with the FloorCeiling setting off, the view to two flat colours.
void ClearViewToFlatColours();
void DrawFloorAndCeiling();
