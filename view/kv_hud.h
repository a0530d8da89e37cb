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
// drawpageonly 1 draws to the draw page only, 0 to every page.
void DrawStatusBars(int32_t drawpageonly);
void UpdateHudClock(int32_t drawpageonly);
void DrawInViewHealthAmmo();
void DrawPauseOverlay();
// Proportional text in the active font at (x, y).
void DrawHudText(int32_t x, int32_t y, const char *text, int32_t drawpageonly);

#include "core/kv_screen.h"

struct planarpic_t;

// Where the strips of the 320 by 200 layout land on the screen: the top bar across the top
// rows the view leaves it, the bottom bar, kills bar and in-view icons at the bottom.
constexpr int32_t TOPBARX = HUDOFFSETX;
constexpr int32_t TOPBARY = 0;
constexpr int32_t BOTTOMBARX = HUDOFFSETX;
constexpr int32_t BOTTOMBARY = HUDOFFSETY;

// The status-bar pictures, cached at zone tag 50 by CacheHudPics.
struct hudpics_t
{
    const planarpic_t *erase, *eraseb;
    const planarpic_t *timenumbers[10];
    const planarpic_t *lifenumbers[10];
    const planarpic_t *livesnumbers[10];
    const planarpic_t *healthpics[6];
    const planarpic_t *keys[4];
    const planarpic_t *scorenumbers[10]; // score digits, or kill digits in battle games
    const planarpic_t *portrait;
    int32_t poweruplump; // "GDMODEP": the first of 8
    const planarpic_t *weaponicons[26];
    uint8_t cached;
};
extern hudpics_t hudpics;
// Rows removed from the power-up bars and each bar's tics per row.
extern int32_t powerbartime, powerbartime2, powerbarshrink, powerbarshrink2, powerbarstep;
extern int32_t powerbarstep2;
// Each bar's step until a pick-up starts it, and the rows a bar loses in all.
constexpr int32_t DEFAULTPOWERBARSTEP = 131;
constexpr int32_t POWERBARROWS = 16;
// Health and segment count last drawn (-1 after CacheHudPics).
extern int32_t hudlasthealth, hudlastsegments;
// The text number kinds 4 to 6 of DrawHudNumber draw.
extern char hudnumbertext[12];

// Row 16 of a uniform colour's map (the identity outside 0..10).
const uint8_t *PlayerColourMap(int32_t colour);

void CacheHudPicRun(const char *firstname, const planarpic_t **destination, int32_t count);

// The drawers take screen coordinates; colour 255 is transparent except in DrawHudPic.
void DrawHudPic(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly);
void DrawHudPicAllPages(const planarpic_t *picture, int32_t x, int32_t y);
void DrawHudPicMasked(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly);
void DrawHudPicRows(int32_t x, int32_t y, int32_t width, int32_t rows, int32_t skip,
                    const uint8_t *planes, int32_t drawpageonly);
void DrawHudPicRemapped(const planarpic_t *picture, int32_t x, int32_t y, int32_t drawpageonly,
                        const uint8_t *colourmap);
// n copies 8 pixels apart, towards the right or the left.
void DrawHudPicRepeated(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t *planes,
                        int32_t n, int32_t rightward, int32_t drawpageonly);
void DrawInViewPicRepeated(int32_t x, int32_t y, int32_t width, int32_t height,
                           const uint8_t *planes, int32_t n, int32_t rightward);
void DrawPicIntoView(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t *planes);
void DrawHudDigit(int32_t x, int32_t y, int32_t digit, const planarpic_t *const *set,
                  int32_t drawpageonly);
void DrawHudDigitRemapped(int32_t x, int32_t y, int32_t digit, const planarpic_t *const *set,
                          int32_t drawpageonly, const uint8_t *colourmap);
// kind 1 score, 2 lives, 3 life-item points, 4..6 hudnumbertext (see the table in kv_hud.cpp).
void DrawHudNumber(int32_t x, int32_t y, int32_t digits, int32_t kind, int32_t drawpageonly);
// Copies text and drops characters from its end until it measures at most width pixels.
void FitTextToWidth(char *destination, int32_t size, const char *text, int32_t width);

void DrawClock(int32_t x, int32_t y, int32_t seconds, int32_t drawpageonly);
void DrawClockField(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t drawpageonly);
void DrawClockDigit(int32_t x, int32_t y, int32_t digit, int32_t drawpageonly);
// The clock value last shown; -1 forces the next UpdateHudClock to draw.
extern int32_t hudclockshown;

void DrawHealthBar(int32_t drawpageonly);
void DrawAmmoBar(int32_t drawpageonly);
void DrawBattleHud(int32_t drawpageonly);
void DrawPauseOrWaitPic(int32_t x, int32_t y);
void DrawPauseLevelNumber(int32_t x, int32_t y);
