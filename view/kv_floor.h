#pragma once
// Floor, ceiling and sky.
#include <cstdint>

// Clears tilevisible and, with the FloorCeiling setting off, the view to two flat colours.
void ClearViewToFlatColours();
void DrawFloorAndCeiling();
