#pragma once
// Floor, ceiling and sky.
#include <cstdint>

void SetupLevelPlanes();
bool LevelHasSky();

// 1 when the level has lightning flashes.
extern int32_t lightning;
