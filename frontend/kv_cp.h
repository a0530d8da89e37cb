#pragma once
// The control panel.
#include <cstdint>

void SetEpisodeFromLevel(int32_t level);
// The panel is active.
extern uint8_t inmenu;
