#pragma once
// Status bar and HUD drawing.
#include <cstdint>

void CacheHudPics();
