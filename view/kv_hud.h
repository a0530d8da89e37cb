#pragma once
// Status bar and HUD drawing.
#include <cstdint>

// hudflags bits: the status-bar layout of the view size in use.
constexpr int32_t HUD_KILLSBAR = 1;
constexpr int32_t HUD_INVIEW = 2;
constexpr int32_t HUD_BOTTOMBAR = 4;
constexpr int32_t HUD_TOPBAR = 8;

extern int32_t hudflags;

void CacheHudPics();

// The players of a battle on its loading screen.
void DrawBattlePlayerList();
// drawpageonly 1 draws to the draw page only, 0 to every page.
void DrawStatusBars(int32_t drawpageonly);
void UpdateHudClock(int32_t drawpageonly);
void DrawInViewHealthAmmo();
void DrawPauseOverlay();
// Proportional text in the active font at (x, y).
void DrawHudText(int32_t x, int32_t y, const char *text, int32_t drawpageonly);
