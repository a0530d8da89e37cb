#pragma once
// The control panel.
#include <cstdint>

void SetEpisodeFromLevel(int32_t level);
