#pragma once
// The shape scaler.
#include <cstdint>

// An unscaled shape lump at screen coordinates of the 320 x 200 layout.
void DrawNormalSprite(int32_t x, int32_t y, int32_t lump);
