// View tables from the "tables" lump, the view window of every size, the projection and the
// play screen around a smaller window.
#include <cstring>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testarchive.h"
#include "kv_viewtest.h"
#include "lib/mk_art.h"
#include "lib/mk_viewart.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_viewtab.h"

namespace
{
using ViewTables = ViewTest;

// Checks the view code through the globals it fills: the angle tables, the window's size and
// offset, the projection scales and the pixels of the draw page. Tests that load nothing
// themselves rely on the fixture having set up tables and archive. The malformed-lump tests
// instead build a "tables" lump block by block, put it in a throwaway archive and run
// InitViewTables on that. The window tests call SetViewSize first and then read the globals, which
// persist between calls, so hudflags and viewsize are put back after being changed.
TEST_F(ViewTables, SinesCosinesAndDirectionsComeFromTheSampleLump)
{
    EXPECT_EQ(sintable[0], 0);
    EXPECT_EQ(sintable[512], 0x10000);
    EXPECT_EQ(sintable[1536], -0x10000);
    // The cosine table is the sine table a quarter turn in, so its last entry, 2047, is sine 2559.
    // That overlap is why 2560 sines are needed for a turn of 2048.
    EXPECT_EQ(costable, sintable + 512);
    EXPECT_EQ(costable[2047], sintable[2559]);
    EXPECT_EQ(pitchcount, 512);
    // The gamma block lands in the palette code's ramps; ramp 0 is the identity.
    EXPECT_EQ(gammatable[63], 63);
    struct
    {
        // Each direction covers 256 angle units centred on its heading, so the switch comes 128
        // units off it: 127 is still 0 and 128 is 1. The last half sector, from 1920, wraps round
        // to 0.
        int32_t angle, dir;
    } cases[] = {{0, 0}, {127, 0}, {128, 1}, {383, 1}, {384, 2}, {1919, 7}, {1920, 0}, {2047, 0}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(angletodir8[c.angle], c.dir) << c.angle;
    }
    EXPECT_EQ(netoverlaylump, W_GetNumForName("net1"));
    EXPECT_EQ(gasmasklump, W_GetNumForName("p_gmask"));
    EXPECT_EQ(detailringindex, 0);
}

// A "tables" lump: the four blocks with the given counts and as many values as each says,
// unless a block is cut short.
std::vector<uint8_t> TablesLump(int32_t columns, int32_t sines, int32_t pitches, int32_t gammas,
                                int32_t cutbytes = 0)
{
    std::vector<uint8_t> out;
    // Counts go out exactly as given, so -1 becomes four 0xFF bytes with no values after it.
    auto put32 = [&](int32_t v)
    {
        uint8_t b[4];
        WriteLE32(b, static_cast<uint32_t>(v));
        out.insert(out.end(), b, b + 4);
    };
    put32(columns);
    for (int32_t i = 0; i < columns; i++)
    {
        put32(i / 4);
    }
    put32(sines);
    for (int32_t i = 0; i < sines; i++)
    {
        put32(i);
    }
    put32(pitches);
    // Pitch values take two bytes each and gamma values one; resize fills both with zeros.
    out.resize(out.size() + 2 * (pitches > 0 ? pitches : 0));
    put32(gammas);
    out.resize(out.size() + (gammas > 0 ? gammas : 0));
    // The cut comes off the end of the whole lump, so shortening an early block means cutting away
    // every later block too.
    out.resize(out.size() - cutbytes);
    return out;
}

// Opens an archive holding only the given tables and the lumps InitViewTables looks up.
void OpenArchiveWithTables(const TempDir &dir, const std::vector<uint8_t> &tables)
{
    // "net1" stands for the thrown net's first frame of the sprite range.
    std::vector<MkLump> lumps = {{"WALLSTRT", {}}, {"TABLES", tables}, {"NET1", {}}};
    std::string error;
    // ASSERT_TRUE leaves only this helper when it fails, which is why the helper returns void.
    ASSERT_TRUE(MakeViewLumps(MakePalette(), &lumps, &error)) << error;
    OpenTestArchive(dir, lumps);
}

TEST_F(ViewTables, BadCountsAndShortBlocksAreFatal)
{
    // The order of the loader's checks matters here. The 40000-angle lump is cut from 160016 bytes
    // to 24, yet the range message is expected, so the count must be tested before the length. The
    // 512-angle lump keeps 448 bytes, its count and 111 angles, so there the length check must
    // fire. A count can also be in range and still be refused, as with 0 column angles or 100
    // sines.
    struct
    {
        const char *what;
        std::vector<uint8_t> lump;
        const char *message;
    } cases[] = {
        {"empty", {}, "ends before its column angles"},
        {"no column angles", TablesLump(0, 2560, 0, 0), "holds no column angles"},
        {"too many column angles", TablesLump(40000, 0, 0, 0, 4 * 40000 - 8),
         "40000 column angles in \"tables\", not 0 to 32767"},
        {"column angles cut short", TablesLump(512, 2560, 0, 0, 2 * 4 + 4 * 2560 + 8 + 4 * 400),
         "column angles run past the end"},
        {"short sine table", TablesLump(16, 100, 0, 0), "holds 100 sines, not 2560"},
        {"too many sines", TablesLump(16, 2561, 0, 0), "2561 sines in \"tables\", not 0 to 2560"},
        {"too many pitch values", TablesLump(16, 2560, 1025, 0),
         "1025 pitch values in \"tables\", not 0 to 1024"},
        {"negative gamma count", TablesLump(16, 2560, 512, -1),
         "-1 gamma values in \"tables\", not 0 to 512"},
        {"gamma ramps cut short", TablesLump(16, 2560, 512, 512, 10), "gamma values run past"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        EXPECT_FATAL(
            {
                OpenArchiveWithTables(dir, c.lump);
                InitViewTables();
            },
            c.message);
    }
}

TEST_F(ViewTables, FullCapacitiesAreAccepted)
{
    TempDir dir;
    // The statement runs in a child process, so these oversized tables never replace the ones the
    // other tests use. It has to end in exit, with 2 marking a wrong pitch count.
    EXPECT_EXIT(
        {
            OpenArchiveWithTables(dir, TablesLump(MAXCOLUMNANGLESOURCE, 2560, 1024, 512));
            InitViewTables();
            SetViewSize(LARGESTVIEWSIZE);
            exit(pitchcount == 1024 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// One expected window: size and top left corner in screen pixels, and the complete hudflags value,
// not a mask.
struct windowcase_t
{
    int32_t size;
    int32_t width, height, left, top;
    int32_t flags;
};

// The window of every size of this build, without the kills bar.
#if KORV_SCREEN_ID == 1
const windowcase_t windows[] = {
    {0, 80, 48, 120, 76, HUD_TOPBAR | HUD_BOTTOMBAR},
    {3, 192, 104, 64, 48, HUD_TOPBAR | HUD_BOTTOMBAR},
    {7, 320, 168, 0, 16, HUD_TOPBAR | HUD_BOTTOMBAR},
    {8, 320, 184, 0, 16, HUD_TOPBAR | HUD_INVIEW},
    {9, 320, 200, 0, 0, HUD_INVIEW},
    {10, 320, 200, 0, 0, 0},
};
#elif KORV_SCREEN_ID == 2
// Windows are centred in the rows left by a lone bottom bar: size 8 starts at (480 - 16 - 200) / 2
// = 132. With both bars or none the full height counts, so size 7 starts at (480 - 184) / 2 = 148.
const windowcase_t windows[] = {
    {0, 80, 48, 280, 216, HUD_TOPBAR | HUD_BOTTOMBAR},
    {7, 320, 184, 160, 148, HUD_TOPBAR | HUD_BOTTOMBAR},
    {8, 320, 200, 160, 132, HUD_BOTTOMBAR},
    {9, 400, 300, 120, 90, HUD_INVIEW},
    {10, 512, 384, 64, 48, HUD_INVIEW},
    {11, 640, 480, 0, 0, 0},
};
#else
const windowcase_t windows[] = {
    {0, 80, 48, 472, 360, HUD_TOPBAR | HUD_BOTTOMBAR},
    {8, 320, 200, 352, 276, HUD_BOTTOMBAR},
    {9, 640, 480, 192, 144, HUD_INVIEW},
    {10, 800, 600, 112, 84, HUD_INVIEW},
    {11, 1024, 768, 0, 0, 0},
};
#endif

TEST_F(ViewTables, EverySizeHasItsWindowAndBars)
{
    for (const windowcase_t &c : windows)
    {
        SetViewSize(c.size);
        EXPECT_EQ(viewwidth, c.width) << c.size;
        EXPECT_EQ(viewheight, c.height) << c.size;
        // The offset is a linear pixel index; on a 640 wide screen, row 216 and column 280 give
        // 138520.
        EXPECT_EQ(viewoffset, c.top * SCREENWIDTH + c.left) << c.size;
        EXPECT_EQ(hudflags, c.flags) << c.size;
        EXPECT_EQ(viewcenterx, c.width / 2) << c.size;
    }
}

TEST_F(ViewTables, TheKillsBarCutsTheFullWindowButNotItsHorizon)
{
    // SetViewSize takes the kills bar bit as input and keeps it, so it must be set before the
    // call. The 24 rows come off the bottom: a 200 row screen keeps 176, with the horizon still at
    // 100 rather than 88.
    hudflags = HUD_KILLSBAR;
    SetViewSize(LARGESTVIEWSIZE);
    EXPECT_EQ(viewheight, SCREENHEIGHT - 24);
    EXPECT_EQ(viewoffset, 0);
    EXPECT_EQ(viewcentery, SCREENHEIGHT / 2);
    EXPECT_EQ(hudflags & HUD_KILLSBAR, HUD_KILLSBAR);
    // Left set, the bit would cut the windows of later SetViewSize calls as well.
    hudflags = 0;
}

TEST_F(ViewTables, ASizeTheBuildLacksIsFatalAndClampsForOutsideValues)
{
    // SetViewSize does not clamp, so a value from outside has to pass through ClampViewSize first.
    EXPECT_FATAL(SetViewSize(NUMVIEWSIZES),
                 "Illegal screen size = " + std::to_string(NUMVIEWSIZES));
    EXPECT_FATAL(SetViewSize(-1), "Illegal screen size = -1");
    EXPECT_EQ(ClampViewSize(12), LARGESTVIEWSIZE);
    EXPECT_EQ(ClampViewSize(-3), 0);
    EXPECT_EQ(ClampViewSize(5), 5);
}

TEST_F(ViewTables, ProjectionFollowsTheFocalWidth)
{
    SetViewSize(LARGESTVIEWSIZE);
    EXPECT_EQ(projscale, viewcenterx);
    EXPECT_EQ(wallheightscale, static_cast<uint32_t>(16 * viewcenterx) << 18);
    // The offset is added to the base 160, giving 200. Both scales grow by 200 / 160, which turns
    // the wall factor 16 into 20.
    SetFocalWidthOffset(40);
    EXPECT_EQ(projscale, viewcenterx * 200 / 160);
    EXPECT_EQ(wallheightscale, static_cast<uint32_t>(20 * viewcenterx) << 18);
    ResetFocalWidth();
    EXPECT_EQ(focalwidth, 160);
    if (SCREENWIDTH == 1024)
    {
        // 16 * 512 is 2^13, and shifted by 18 it reaches 2^31, one more than a signed 32-bit value
        // holds; hence the unsigned type.
        EXPECT_EQ(wallheightscale, 0x80000000u);
    }
}

TEST_F(ViewTables, ColumnAnglesSampleTheSourceAtTheirMiddlesAntisymmetrically)
{
    const uint8_t *lump =
        static_cast<const uint8_t *>(W_CacheLumpByName("tables", PU_CACHE, nullptr, 1));
    int32_t count = ReadLES32(lump);
    for (int32_t size : {0, 4, LARGESTVIEWSIZE})
    {
        SetViewSize(size);
        // The step is 16.16 fixed point, and a count of 32767 is the largest whose shift still
        // fits in int32_t. With 512 source angles and a half width of 160 the step is 209715;
        // starting half a step in, columns 0 and 1 read entries 1 and 4, and column 159 reads 510,
        // still inside the table.
        int32_t step = (count << 16) / viewcenterx;
        for (int32_t i = 0; i < viewcenterx; i++)
        {
            int32_t source = ReadLES32(lump + 4 + 4 * (((step >> 1) + i * step) >> 16));
            // The centre lies between two columns, so each pair mirrored about it shares one
            // source angle, negative on the right and positive on the left.
            ASSERT_EQ(columnangle[viewcenterx + i], -source) << size << " " << i;
            ASSERT_EQ(columnangle[viewcenterx - 1 - i], source) << size << " " << i;
        }
        // Out at the edge the view is 45 degrees wide on each side.
        EXPECT_NEAR(columnangle[0], 256, 2);
    }
}

TEST_F(ViewTables, ShrinkingTheViewRepaintsEverythingOutsideTheNewWindow)
{
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    // The picture's width counts the bytes of one plane's row, and four planes interleave into a
    // row of pixels.
    int32_t tilew = backtile->width * 4;
    const uint8_t *planes = PlanarPicPixels(backtile);
    int32_t saved = viewsize;
    for (int32_t size : {0, 3, 7, 8})
    {
        // The sentinel exposes both mistakes: a pixel missed outside the window and one painted
        // inside it.
        FillPage(SENTINEL);
        viewsize = size;
        DrawPlayScreen(0);
        // Splitting the linear offset recovers the corner, read after the draw so that it belongs
        // to this size.
        int32_t left = viewoffset % SCREENWIDTH;
        int32_t top = viewoffset / SCREENWIDTH;
        for (int32_t y = 0; y < SCREENHEIGHT; y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH; x++)
            {
                bool inside = x >= left && x < left + viewwidth && y >= top && y < top + viewheight;
                // The status bar's strips are the bar's own.
                bool barx = x >= HUDOFFSETX && x < HUDOFFSETX + 320;
                bool topbar = (hudflags & HUD_TOPBAR) && y < 16;
                bool bottombar = (hudflags & HUD_BOTTOMBAR) && y >= SCREENHEIGHT - 16;
                if (barx && (topbar || bottombar))
                {
                    continue;
                }
                uint8_t pixel = drawpagestart[y * SCREENWIDTH + x];
                if (inside)
                {
                    ASSERT_EQ(pixel, SENTINEL) << size << " (" << x << ", " << y << ")";
                    continue;
                }
                // Tiling starts at the screen's corner, not the window's, so the pattern stays put
                // as the size changes.
                int32_t tx = x % tilew;
                int32_t ty = y % backtile->height;
                // Pixel 5 of a tile row, for example, is byte 1 of that row in plane 1.
                uint8_t expected = planes[(tx % 4) * backtile->width * backtile->height +
                                          ty * backtile->width + tx / 4];
                ASSERT_EQ(pixel, expected) << size << " (" << x << ", " << y << ")";
            }
        }
    }
    viewsize = saved;
}
} // namespace
