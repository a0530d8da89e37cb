#pragma once
// Floor, ceiling and sky.
#include <cstdint>

void SetupLevelPlanes();
bool LevelHasSky();
