#pragma once
// The shape scaler.
#include <cstdint>

// An unscaled shape at 320x200 screen coordinates.
void DrawNormalSprite(int32_t x, int32_t y, int32_t lump);
