/*
 * Puts the view tests on a known footing and gives them tools to draw into the page and inspect
 * it. SetUp loads the scene, freezes the globals a frame depends on and swaps the shade tables for
 * ones that leave colours alone; TearDown undoes the swap, drops altered lumps and stops the
 * clock. In between, a test fills the page, draws, then reads single pixels, looks for stray
 * writes, hashes the page or dumps it as an image.
 */
#include "kv_viewtest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"

void ViewTest::SetUp()
{
    StartViewSceneData();
    StartFakeClock();
    SetGameClock(0);
    bobbingon = 0;
    gamepaused = 0;
    missilecam = nullptr;
    viewdetailshift = 0;
    currentshade = identityshade;
    drawbuffer = drawpagestart;
    hudflags = 0;
    InitMessageSystem();
    // The level set-up draws the play screen at viewsize.
    viewsize = LARGESTVIEWSIZE;
    SetViewSize(viewsize);
    // Each row is a copy of identityshade, so whichever row the renderer picks, a texel's value
    // reaches the page unchanged. The table is static because shademaps points at it after SetUp
    // returns.
    static uint8_t identity[MINSHADEROWS * SHADEROWBYTES];
    for (int32_t r = 0; r < MINSHADEROWS; r++)
    {
        memcpy(identity + r * SHADEROWBYTES, identityshade, SHADEROWBYTES);
    }
    // Saved before the swap below, since UseSampleShading and TearDown restore from these.
    sampleshademaps = shademaps;
    sampleshaderows = shademaprows;
    shademaps = identity;
    shademaprows = MINSHADEROWS;
}

void ViewTest::UseSampleShading()
{
    shademaps = sampleshademaps;
    shademaprows = sampleshaderows;
}

void ViewTest::TearDown()
{
    for (int32_t lump : codedlumps)
    {
        // Dropped from the cache, the lump is read from the archive again when next used.
        if (lumpcache[lump] != nullptr)
        {
            Z_Free(lumpcache[lump]);
        }
    }
    codedlumps.clear();
    UseSampleShading();
    ClearViewScene();
    drawbuffer = drawpagestart;
    StopFakeClock();
}

void ViewTest::RenderWallsFrom(int32_t x, int32_t y, int32_t angle)
{
    PlaceViewer(x, y, angle);
    // Marks left by an earlier view would otherwise mix with this one's.
    memset(tilevisible, 0, sizeof(tilevisible));
    drawbuffer = drawpagestart + viewoffset;
    RenderWalls();
    drawbuffer = drawpagestart;
}

void ViewTest::FillPage(uint8_t colour)
{
    memset(drawpagestart, colour, SCREENBYTES);
}

uint8_t ViewTest::ViewPixel(int32_t column, int32_t row) const
{
    return drawpagestart[viewoffset + row * SCREENWIDTH + column];
}

std::string ViewTest::WrittenOutsideView() const
{
    // viewoffset is top * SCREENWIDTH + left; at a width of 320, 1608 gives left 8 and top 5.
    int32_t left = viewoffset % SCREENWIDTH;
    int32_t top = viewoffset / SCREENWIDTH;
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            bool inside = x >= left && x < left + viewwidth && y >= top && y < top + viewheight;
            if (!inside && drawpagestart[y * SCREENWIDTH + x] != SENTINEL)
            {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

int32_t ViewTest::CodeTexture(int32_t lump, uint8_t first)
{
    uint8_t *texels = static_cast<uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, nullptr, 1));
    for (int32_t c = 0; c < 64; c++)
    {
        // Texels are stored column by column, 64 bytes each: with first 0x10, column 3 is all
        // 0x13.
        memset(texels + c * 64, first + c, 64);
    }
    codedlumps.push_back(lump);
    return lump;
}

int32_t WallTextureLump(int32_t n)
{
    return W_GetNumForName("WALLSTRT") + n;
}

uint64_t PageHash()
{
    uint64_t h = 1469598103934665603ULL;
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        // Golden files store this result, so changing the constants or the pixel order makes them
        // stale.
        h = (h ^ drawpagestart[i]) * 1099511628211ULL;
    }
    return h;
}

std::string DumpPageImage(const std::string &name)
{
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    std::string ppm = name + ".ppm";
    WritePaletteImage(ppm, drawpagestart, SCREENWIDTH, SCREENHEIGHT, SCREENWIDTH, palette);
    std::string png = name + ".png";
    std::string command = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
    // A missing or failing converter gives a nonzero status, and the PPM already written is
    // returned instead.
    if (system(command.c_str()) == 0)
    {
        return png;
    }
    return ppm;
}
