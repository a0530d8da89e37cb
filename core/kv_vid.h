#pragma once
// The tic clock and the video surface.
#include <cstdint>

void VL_CloseVideo();

int32_t ReadGameClock();
