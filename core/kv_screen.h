#pragma once
// The screen size is fixed when the program is built (KORV_SCREEN).
#include <cstdint>

#ifndef KORV_SCREEN_ID
#define KORV_SCREEN_ID 2
#endif

// 0: the code compiled once for every screen size, which must not depend on it.
#if KORV_SCREEN_ID == 0
#error "built once for every screen size, so it may not include kv_screen.h: run cmake again"
#elif KORV_SCREEN_ID == 1
constexpr int32_t SCREENWIDTH = 320;
constexpr int32_t SCREENHEIGHT = 200;
#elif KORV_SCREEN_ID == 2
constexpr int32_t SCREENWIDTH = 640;
constexpr int32_t SCREENHEIGHT = 480;
#elif KORV_SCREEN_ID == 3
constexpr int32_t SCREENWIDTH = 1024;
constexpr int32_t SCREENHEIGHT = 768;
#else
#error "KORV_SCREEN_ID must be 1, 2 or 3"
#endif

// 2-D pictures keep the 320 by 200 layout; the status bar and HUD sit at this offset.
constexpr int32_t LAYOUTWIDTH = 320;
constexpr int32_t LAYOUTHEIGHT = 200;
constexpr int32_t HUDOFFSETX = (SCREENWIDTH - 320) / 2;
constexpr int32_t HUDOFFSETY = SCREENHEIGHT - 200;
constexpr int32_t SCREENBYTES = SCREENWIDTH * SCREENHEIGHT;

// A 2-D screen is drawn in the layout at the page's top-left and shown scaled by the largest
// whole factor that fits, centred: 2 at 640x480 (640x400), 3 at 1024x768 (960x600).
constexpr int32_t LAYOUTSCALE = SCREENWIDTH / LAYOUTWIDTH < SCREENHEIGHT / LAYOUTHEIGHT
                                    ? SCREENWIDTH / LAYOUTWIDTH
                                    : SCREENHEIGHT / LAYOUTHEIGHT;
constexpr int32_t LAYOUTLEFT = (SCREENWIDTH - LAYOUTWIDTH * LAYOUTSCALE) / 2;
constexpr int32_t LAYOUTTOP = (SCREENHEIGHT - LAYOUTHEIGHT * LAYOUTSCALE) / 2;
static_assert(LAYOUTSCALE >= 1);

// View sizes 0..LARGESTVIEWSIZE of this build.
#if KORV_SCREEN_ID == 1
constexpr int32_t NUMVIEWSIZES = 11;
#else
constexpr int32_t NUMVIEWSIZES = 12;
#endif
constexpr int32_t LARGESTVIEWSIZE = NUMVIEWSIZES - 1;
