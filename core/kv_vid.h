#pragma once
// The game clock and the video surface.
#include <cstdint>

int32_t ReadGameClock();
void VL_CloseVideo();
