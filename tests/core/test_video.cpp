/*
 * Checks the video layer on SDL's dummy driver, so no display is needed. Drawing goes into
 * drawbuffer at offsets from rowoffsets, and the tests read the SDL surface to see when the page
 * has reached it: after a present, a surface update or a palette change. Colours pass through the
 * gamma ramp that gammaindex selects before they get to the surface's palette. The fixture resets
 * the ramps for each test and closes the video afterwards.
 */
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"

namespace
{
struct VideoTest : ::testing::Test
{
    void SetUp() override
    {
        // The drivers must be chosen before SDL starts, as it reads these variables at that
        // moment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Makes every ramp map 0 to 63 onto itself: entry 69, colour 5 of ramp 1, holds 5. Colours
        // then pass unchanged unless a test alters a ramp.
        for (int32_t i = 0; i < NUMGAMMARAMPS * 64; i++)
        {
            gammatable[i] = static_cast<uint8_t>(i & 63);
        }
        gammaindex = 0;
    }
    void TearDown() override
    {
        // Runs even after a failed assertion, and closing a video that is already closed does no
        // harm.
        VL_CloseVideo();
    }
};

// Rows are pitch bytes apart, which may be more than the width. With 8 bits per pixel, x is a byte
// offset.
const uint8_t *SurfacePixel(int32_t x, int32_t y)
{
    SDL_Surface *surface = SDL_GetVideoSurface();
    return static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch + x;
}
} // namespace

TEST_F(VideoTest, CloseBeforeOpenAndTwiceIsHarmless)
{
    VL_CloseVideo();
    VL_CloseVideo();
    VL_SetupScreen();
    VL_CloseVideo();
    VL_CloseVideo();
    EXPECT_EQ(videosurface, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// A machine without sound still shows the game: audio is the sound managers' to start.
TEST_F(VideoTest, OpeningTheVideoLeavesTheAudioAlone)
{
    // Audio may still be running from another test, which would spoil the check below. The driver
    // name set next does not exist, so an attempt to start audio would fail.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "nosuch", 1);
    VL_SetupScreen();
    EXPECT_NE(videosurface, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// SDL 1.2 reads SDL_DISABLE_LOCK_KEYS as its video starts: "1" gives Caps Lock (and Num Lock) a
// press when pressed and a release when let go, so Caps Lock + a key works at every press;
// otherwise a press turns the lock on and the next one off, each as a single event.
TEST_F(VideoTest, TheVideoStartsWithTheLockKeysAsKeysUnlessThePlayerSaidOtherwise)
{
    const struct
    {
        const char *set; // null: nothing set
        const char *started;
    } cases[] = {{nullptr, "1"}, {"0", "0"}, {"2", "2"}};
    const char *before = getenv("SDL_DISABLE_LOCK_KEYS");
    // The text is copied, because the pointer from getenv may no longer hold after the variable is
    // changed. Later on, before only tells whether the variable was set at all.
    const std::string kept = before != nullptr ? before : "";
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.set != nullptr ? c.set : "nothing set");
        if (c.set != nullptr)
        {
            setenv("SDL_DISABLE_LOCK_KEYS", c.set, 1);
        }
        else
        {
            unsetenv("SDL_DISABLE_LOCK_KEYS");
        }
        VL_SetupScreen();
        ASSERT_NE(videosurface, nullptr);
        const char *started = getenv("SDL_DISABLE_LOCK_KEYS");
        ASSERT_NE(started, nullptr);
        EXPECT_STREQ(started, c.started);
        // The video is closed on each pass, so the next value is met by a fresh start.
        VL_CloseVideo();
    }
    if (before != nullptr)
    {
        setenv("SDL_DISABLE_LOCK_KEYS", kept.c_str(), 1);
    }
    else
    {
        unsetenv("SDL_DISABLE_LOCK_KEYS");
    }
}

TEST_F(VideoTest, OpensAnEightBitSurfaceAtTheBuildSize)
{
    VL_SetupScreen();
    ASSERT_NE(videosurface, nullptr);
    EXPECT_EQ(videosurface->w, SCREENWIDTH);
    EXPECT_EQ(videosurface->h, SCREENHEIGHT);
    EXPECT_EQ(videosurface->format->BitsPerPixel, 8);
    EXPECT_EQ(rowbytes, SCREENWIDTH);
    EXPECT_EQ(pagebytes, SCREENWIDTH * SCREENHEIGHT);
    EXPECT_EQ(rowoffsets[SCREENHEIGHT - 1], (SCREENHEIGHT - 1) * SCREENWIDTH);
    // Drawing and showing use the same page; what is drawn stays unseen until it is copied to the
    // surface.
    EXPECT_EQ(drawbuffer, showbuffer);
    EXPECT_EQ(drawpagestart, sparepagestart);
    char *caption = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&caption, &icon);
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption, "Korvane");
    EXPECT_STREQ(icon, "KORV");
}

TEST_F(VideoTest, DrawingShowsOnlyAfterPresent)
{
    VL_SetupScreen();
    VL_ClearScreen(0);
    VL_PresentScreen();
    // The last pixel of the last row, which catches a copy that stops short or uses a wrong row
    // distance.
    drawbuffer[rowoffsets[SCREENHEIGHT - 1] + SCREENWIDTH - 1] = 201;
    drawbuffer[rowoffsets[3] + 5] = 99;
    EXPECT_EQ(*SurfacePixel(5, 3), 0);
    VL_PresentScreen();
    EXPECT_EQ(*SurfacePixel(5, 3), 99);
    EXPECT_EQ(*SurfacePixel(SCREENWIDTH - 1, SCREENHEIGHT - 1), 201);
    drawbuffer[rowoffsets[3] + 5] = 42;
    VL_UpdateVideoSurface();
    EXPECT_EQ(*SurfacePixel(5, 3), 42);
}

// A fade over a page drawn and not presented (the game-over picture comes up out of black so)
// shows that page: new colours show what the page holds now.
TEST_F(VideoTest, NewColoursShowThePageAsItIsNow)
{
    VL_SetupScreen();
    VL_ClearScreen(0);
    VL_PresentScreen();
    drawbuffer[rowoffsets[3] + 5] = 99;
    drawbuffer[rowoffsets[SCREENHEIGHT - 1] + SCREENWIDTH - 1] = 201;
    uint8_t palette[768];
    for (int32_t k = 0; k < 768; k++)
    {
        // Palette bytes have six bits, so they must stay within 0 to 63.
        palette[k] = static_cast<uint8_t>(k % 64);
    }
    VL_SetGammaPalette(palette);
    EXPECT_EQ(*SurfacePixel(5, 3), 99);
    EXPECT_EQ(*SurfacePixel(SCREENWIDTH - 1, SCREENHEIGHT - 1), 201) << "the whole screen";
}

TEST_F(VideoTest, PaletteWithGammaReadsBackFromTheSurface)
{
    VL_SetupScreen();
    for (int32_t c = 0; c < 64; c++)
    {
        // Turns ramp 2, entries 128 to 191, upside down, so a missing or wrong ramp cannot give
        // the expected colours.
        gammatable[2 * 64 + c] = static_cast<uint8_t>(63 - c);
    }
    gammaindex = 2;
    std::vector<uint8_t> palette(768);
    for (int32_t k = 0; k < 768; k++)
    {
        palette[k] = static_cast<uint8_t>(k % 61);
    }
    VL_SetGammaPalette(palette.data());
    const SDL_Palette *shown = videosurface->format->palette;
    ASSERT_NE(shown, nullptr);
    // The red of colour 10 is palette byte 30, which holds 30. The ramp turns it into 33, and the
    // step from six to eight bits multiplies by 4, giving 132.
    EXPECT_EQ(shown->colors[10].r, (63 - 30 % 61) * 4);
    EXPECT_EQ(shown->colors[10].g, (63 - 31 % 61) * 4);
    uint8_t back[768];
    VL_ReadPalette6Bit(back);
    for (int32_t k = 0; k < 768; k++)
    {
        // Reading back divides the scale again but does not undo the gamma.
        ASSERT_EQ(back[k], 63 - palette[k]) << k;
    }
}

TEST_F(VideoTest, ColoursChosenBeforeTheVideoOpensAreShown)
{
    // There is no surface yet, so the colours have to be kept and applied as the video opens: 10
    // shows as 40 and 30 as 120.
    VL_SolidPalette(10, 20, 30);
    VL_SetupScreen();
    const SDL_Palette *shown = videosurface->format->palette;
    EXPECT_EQ(shown->colors[255].r, 40);
    EXPECT_EQ(shown->colors[255].b, 120);
}
