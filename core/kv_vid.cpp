/*
 * Keeps the 8-bit page that the game draws on and brings it to the SDL window. PresentPage takes
 * the page from ShownScreen, which enlarges it first in layout mode, hands it to the present hook
 * and copies it to the surface if there is one. Colours go a separate way through
 * VL_SetHardwareColours, which remembers them so that VL_OpenVideo can apply them to a new
 * surface. Drawing, colours and hooks therefore work without a window.
 */
#include "core/kv_vid.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "core/kv_util.h"

namespace
{
uint8_t screenpage[SCREENBYTES];
// The scaled 2-D screen as shown; the page keeps the layout for the next frame to draw on.
uint8_t layoutscreen[LAYOUTSCALE > 1 ? SCREENBYTES : 1];
screenmode_t screenmode = SCREEN_WHOLE;
// The last colours set, as 256 triples of red, green and blue; they stand in for the palette while
// there is no surface.
uint8_t showncolours[768];
presenthook_t presenthook = nullptr;
colourshook_t colourshook = nullptr;
} // namespace

SDL_Surface *videosurface = nullptr;

int32_t rowbytes = SCREENWIDTH;
int32_t rowoffsets[SCREENHEIGHT];
int32_t pagebytes = SCREENBYTES;

// All these pointers name the one page, so what is drawn through any of them lands in what is
// shown next.
uint8_t *showpagestart = screenpage;
uint8_t *drawpagestart = screenpage;
uint8_t *sparepagestart = screenpage;
uint8_t *showbuffer = screenpage;
uint8_t *drawbuffer = screenpage;

namespace
{
// Drawing code may run before the screen is set up (tests, start-up messages).
[[maybe_unused]] const bool pagetablesready = (VL_SetupPage(), true);

// The surface may be replaced by the full-screen toggle, so it is fetched for every use.
SDL_Surface *CurrentSurface()
{
    // Without the video subsystem there is no surface to ask for; callers take null as nothing to
    // draw on.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return nullptr;
    }
    videosurface = SDL_GetVideoSurface();
    return videosurface;
}

// Enlarges the layout from the top left of the page by k in both directions and fills the borders
// around it with colour 0.
void ScaleLayout()
{
    constexpr int32_t k = LAYOUTSCALE;
    // Whatever width the left border and the enlarged layout leave over.
    constexpr int32_t right = SCREENWIDTH - LAYOUTLEFT - LAYOUTWIDTH * k;
    memset(layoutscreen, 0, LAYOUTTOP * SCREENWIDTH);
    uint8_t *out = layoutscreen + LAYOUTTOP * SCREENWIDTH;
    for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
    {
        const uint8_t *in = screenpage + rowoffsets[y];
        uint8_t *row = out;
        memset(row, 0, LAYOUTLEFT);
        for (int32_t x = 0; x < LAYOUTWIDTH; x++)
        {
            // Each source pixel becomes k equal bytes.
            memset(row + LAYOUTLEFT + x * k, in[x], k);
        }
        memset(row + SCREENWIDTH - right, 0, right);
        // The row just built is repeated k - 1 times below itself, so the pixels are expanded only
        // once.
        for (int32_t r = 1; r < k; r++)
        {
            memcpy(row + r * SCREENWIDTH, row, SCREENWIDTH);
        }
        out += k * SCREENWIDTH;
    }
    memset(out, 0, layoutscreen + SCREENBYTES - out);
}

const uint8_t *ShownScreen()
{
    // At scale 1 layoutscreen is a single byte and must not be scaled into.
    if (LAYOUTSCALE == 1 || screenmode != SCREEN_LAYOUT)
    {
        return screenpage;
    }
    ScaleLayout();
    return layoutscreen;
}

// Copies only the area that page and surface share. If the surface cannot be locked, this frame is
// skipped.
void CopyToSurface(SDL_Surface *surface, const uint8_t *shown)
{
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0)
    {
        return;
    }
    int32_t width = surface->w < SCREENWIDTH ? surface->w : SCREENWIDTH;
    int32_t height = surface->h < SCREENHEIGHT ? surface->h : SCREENHEIGHT;
    uint8_t *pixels = static_cast<uint8_t *>(surface->pixels);
    for (int32_t y = 0; y < height; y++)
    {
        // The surface's rows may be longer than its width, so they are stepped by pitch and the
        // page's by SCREENWIDTH.
        memcpy(pixels + y * surface->pitch, shown + y * SCREENWIDTH, width);
    }
    if (SDL_MUSTLOCK(surface))
    {
        SDL_UnlockSurface(surface);
    }
}

void PresentPage()
{
    const uint8_t *shown = ShownScreen();
    // Comes before the surface test, so the hook gets its frames without a window too.
    if (presenthook != nullptr)
    {
        uint8_t colours[768];
        VL_GetHardwareColours(colours);
        presenthook(shown, colours);
    }
    SDL_Surface *surface = CurrentSurface();
    if (surface == nullptr)
    {
        return;
    }
    CopyToSurface(surface, shown);
    // A rectangle of zeros updates the whole surface.
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}
} // namespace

void VL_OpenVideo()
{
    IN_AskForLockKeysAsKeys();
    // Audio is the sound managers' to start: a machine without an audio device still plays.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
    {
        // SDL's own reason is printed apart, as the fatal message does not contain it.
        printf("SDL: %s\n", SDL_GetError());
        FatalError("Could not initialize SDL\n");
    }
    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_WM_SetCaption("Korvane", "KORV");
    SDL_ShowCursor(SDL_DISABLE);
    videosurface = SDL_SetVideoMode(SCREENWIDTH, SCREENHEIGHT, 8,
                                    SDL_SWSURFACE | SDL_HWPALETTE | SDL_FULLSCREEN);
    if (videosurface == nullptr)
    {
        FatalError("Could not set video mode\n");
    }
    // A new surface starts with its own colours; show the ones already chosen.
    VL_SetHardwareColours(showncolours);
}

void VL_CloseVideo()
{
    // Lets EndProgramWithError call this whether or not the video was ever opened.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return;
    }
    // SDL owns the display surface and frees it with the subsystem.
    videosurface = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Row r starts at r * rowbytes. This does not clear the page, so it can run again over a drawn
// one.
void VL_SetupPage()
{
    rowbytes = SCREENWIDTH;
    for (int32_t r = 0; r < SCREENHEIGHT; r++)
    {
        rowoffsets[r] = r * rowbytes;
    }
    pagebytes = SCREENBYTES;
    showpagestart = drawpagestart = sparepagestart = screenpage;
    showbuffer = drawbuffer = screenpage;
}

void VL_SetupScreen()
{
    VL_OpenVideo();
    VL_SetupPage();
    VL_PresentScreen();
}

void VL_DelayFrame()
{
    DelayMilliseconds(16);
}

void VL_CopyPage(const uint8_t *source, uint8_t *destination)
{
    // The page pointers share one page, so source and destination may be the same memory, which
    // memcpy does not allow.
    memmove(destination, source, pagebytes);
}

void VL_SnapshotPage(const uint8_t *source, uint8_t *destination)
{
    memmove(destination, source, pagebytes);
}

void VL_ClearBuffer(uint8_t *buffer, int32_t colour)
{
    // Only the low byte counts as the colour, and the buffer must hold a whole page.
    memset(buffer, colour & 0xFF, pagebytes);
}

void VL_ClearScreen(int32_t colour)
{
    memset(screenpage, colour & 0xFF, sizeof(screenpage));
}

void VL_PresentScreen()
{
    PresentPage();
}

void VL_UpdateVideoSurface()
{
    PresentPage();
}

void VL_ShowDisplayPage()
{
}

void VL_SetHardwareColours(const uint8_t *colours)
{
    // VL_OpenVideo passes showncolours itself, and memcpy must not copy a block onto itself.
    if (colours != showncolours)
    {
        memcpy(showncolours, colours, sizeof(showncolours));
    }
    if (colourshook != nullptr)
    {
        colourshook(showncolours);
    }
    SDL_Surface *surface = CurrentSurface();
    if (surface == nullptr)
    {
        return;
    }
    SDL_Color sdlcolours[256];
    for (int32_t i = 0; i < 256; i++)
    {
        sdlcolours[i].r = colours[i * 3];
        sdlcolours[i].g = colours[i * 3 + 1];
        sdlcolours[i].b = colours[i * 3 + 2];
        sdlcolours[i].unused = 0;
    }
    SDL_SetColors(surface, sdlcolours, 0, 256);
    // New colours change what is on the screen at once, as the page is shown through them: a
    // surface drawn through a palette of SDL's own shows them only when the page goes again.
    CopyToSurface(surface, ShownScreen());
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}

// Reads the palette the surface really has, or the remembered colours when there is no surface or
// no palette. The buffer must hold 768 bytes.
void VL_GetHardwareColours(uint8_t *colours)
{
    SDL_Surface *surface = CurrentSurface();
    if (surface == nullptr || surface->format->palette == nullptr)
    {
        memcpy(colours, showncolours, sizeof(showncolours));
        return;
    }
    const SDL_Palette *palette = surface->format->palette;
    // A palette of fewer than 256 entries leaves the rest black.
    memset(colours, 0, 768);
    for (int32_t i = 0; i < palette->ncolors && i < 256; i++)
    {
        colours[i * 3] = palette->colors[i].r;
        colours[i * 3 + 1] = palette->colors[i].g;
        colours[i * 3 + 2] = palette->colors[i].b;
    }
}

// Draws nothing itself; the mode counts from the next time the page is shown or composed.
void VL_SetScreenMode(screenmode_t mode)
{
    screenmode = mode;
}

screenmode_t VL_ScreenMode()
{
    return screenmode;
}

// Gives the picture as it would be presented, without touching the surface. In a scaled layout the
// buffer is written anew by the next present, so a caller that keeps the picture has to copy it.
const uint8_t *VL_ComposeScreen()
{
    return ShownScreen();
}

// Null turns the hook off. The screen and colours it is given are valid during the call; the
// colours lie on the stack of PresentPage.
void VL_SetPresentHook(presenthook_t hook)
{
    presenthook = hook;
}

void VL_SetColoursHook(colourshook_t hook)
{
    colourshook = hook;
}
