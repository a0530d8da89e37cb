#pragma once
// Status bar and HUD drawing.
#include <cstdint>

// hudflags bits.
constexpr int32_t HUD_KILLSBAR = 1;

extern int32_t hudflags;

void CacheHudPics();
// drawpageonly 1 draws to the draw page only, 0 to every page.
void DrawStatusBars(int32_t drawpageonly);
void UpdateHudClock(int32_t drawpageonly);
