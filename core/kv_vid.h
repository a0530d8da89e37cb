#pragma once
// The video surface.
#include <cstdint>

void VL_CloseVideo();
