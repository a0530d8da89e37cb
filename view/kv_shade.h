#pragma once
// Colour maps, light levels and fog of the 3-D view.
#include <cstdint>

void SetupLightLevels();
void SetLightingMode(int32_t mode);
void AdjustLightForArea(int32_t area);
