#pragma once
// The video surface and the screen page the game draws into.
#include <cstdint>

#include "core/kv_clock.h"
#include "core/kv_screen.h"

struct SDL_Surface;

extern SDL_Surface *videosurface;

extern int32_t rowbytes;
extern int32_t rowoffsets[SCREENHEIGHT];
extern int32_t pagebytes;

// All pages are one W by H page owned by the game; a present copies it to the surface.
extern uint8_t *showpagestart;
extern uint8_t *drawpagestart;
extern uint8_t *sparepagestart;
extern uint8_t *showbuffer;
extern uint8_t *drawbuffer;

void VL_OpenVideo();
void VL_CloseVideo();
void VL_SetupScreen();
// The page, its pointers and row table without opening the video (also done by VL_SetupScreen).
void VL_SetupPage();

void VL_DelayFrame();
void VL_CopyPage(const uint8_t *source, uint8_t *destination);
void VL_SnapshotPage(const uint8_t *source, uint8_t *destination);
void VL_ClearBuffer(uint8_t *buffer, int32_t colour);
void VL_ClearScreen(int32_t colour);
void VL_PresentScreen();
void VL_UpdateVideoSurface();
void VL_ShowDisplayPage();

// The colours shown, as 256 x (red, green, blue) with 8-bit components: on the surface while
// the video is open, else kept here so the palette code works without a display.
void VL_SetHardwareColours(const uint8_t *colours);
void VL_GetHardwareColours(uint8_t *colours);

// What the page holds, as its drawing marks it: a frame of the 3-D view (the view's drawers mark
// it whole) or a 2-D screen in the layout at its top-left (the 2-D screens mark it layout). A
// present shows the page as marked: whole, or the layout scaled by LAYOUTSCALE and centred with
// the rest cleared. The 320 by 200 build shows the page either way.
enum screenmode_t
{
    SCREEN_WHOLE,
    SCREEN_LAYOUT
};
void VL_SetScreenMode(screenmode_t mode);
screenmode_t VL_ScreenMode();
// The screen as a present would show the page now, SCREENWIDTH by SCREENHEIGHT.
const uint8_t *VL_ComposeScreen();

// Called with the screen and the colours shown at every present (frame capture in tests).
typedef void (*presenthook_t)(const uint8_t *page, const uint8_t *colours);
void VL_SetPresentHook(presenthook_t hook);
// Called with the colours at every change of the colours shown (palette steps in tests).
typedef void (*colourshook_t)(const uint8_t *colours);
void VL_SetColoursHook(colourshook_t hook);
