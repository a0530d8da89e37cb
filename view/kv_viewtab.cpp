/*
 * Works out the play window and its projection from the chosen view size, and draws the parts of
 * the screen around the view. InitViewTables must run first, since it reads the sines, pitch
 * values and gamma ramps from the "tables" lump and checks them. SetViewSize then derives the
 * window, horizon, weapon scale, focal values and column angles in that order, each step using
 * globals set by earlier ones. DrawPlayScreen runs that whole chain again before it fills the
 * border, draws the bars and, if asked, renders a frame.
 */
#include "view/kv_viewtab.h"

#include <cinttypes>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"

// The gamma block is copied as one flat run, so the table must be exactly its ramps of 64 entries
// each.
static_assert(GAMMATABLESIZE == NUMGAMMARAMPS * 64);

int16_t columnangle[MAXVIEWWIDTH];
int16_t pitchtable[PITCHTABLESIZE];
// Entries of pitchtable that were really loaded. The lump may hold fewer than the table has room
// for.
int32_t pitchcount = 0;

#if KORV_SCREEN_ID == 1
// Wanted width and height before the bars take their share. The last two sizes have the same
// window and differ only in the HUD flags: size 9 draws inside the view, size 10 does not.
const int32_t viewsizetable[NUMVIEWSIZES][2] = {
    {80, 48},   {128, 72},  {160, 88},  {192, 104}, {224, 120}, {256, 136},
    {288, 152}, {320, 168}, {320, 184}, {320, 200}, {320, 200},
};
#elif KORV_SCREEN_ID == 2
const int32_t viewsizetable[NUMVIEWSIZES][2] = {
    {80, 48},
    {128, 72},
    {160, 88},
    {192, 104},
    {256, 136},
    {288, 152},
    // Two sizes between the 320 by 200 window and the whole screen, as the larger build has.
    {320, 168},
    {320, 184},
    {320, 200},
    {400, 300},
    {512, 384},
    {640, 480},
};
#else
const int32_t viewsizetable[NUMVIEWSIZES][2] = {
    {80, 48},   {128, 72},  {160, 88},  {192, 104}, {256, 136}, {288, 152},
    {320, 168}, {320, 184}, {320, 200}, {640, 480}, {800, 600}, {1024, 768},
};
#endif

int32_t viewwidth = 320, viewheight = 200;
int32_t viewcenterx = 160, viewcentery = 100, viewcenteryfrac = 100 << 16;
int32_t pitchscale = 0;
int32_t viewoffset = 0;
int32_t viewleft = 0, viewtop = 0;
int32_t focalwidth = 160;
int32_t projscale = 160;
uint32_t wallheightscale = 0;
int32_t weaponscale = 0x10000;
int32_t hudflags = 0;

namespace
{
constexpr int32_t NORMALFOCALWIDTH = 160;
constexpr int32_t BARHEIGHT = 16;
constexpr int32_t KILLSBARHEIGHT = 24;
// The weapon is never scaled taller than the screen less two bars.
constexpr int32_t WEAPONHEIGHTCAP = SCREENHEIGHT - 2 * BARHEIGHT;

// The two bar rules must match the table heights. On the 320 wide screen size 7 is 168 high,
// leaving room for two 16-row bars, and size 8 is 184, leaving room for the top bar only. Wider
// screens keep the bottom bar longest instead.
bool HasTopBar(int32_t size)
{
    return SCREENWIDTH == 320 ? size <= 8 : size <= 7;
}

bool HasBottomBar(int32_t size)
{
    return SCREENWIDTH == 320 ? size <= 7 : size <= 8;
}

// The largest size shows the view alone.
bool IsInViewSize(int32_t size)
{
    return SCREENWIDTH == 320 ? size >= 8 && size <= 9 : size >= 9 && size <= 10;
}

// The "tables" lump, read block by block with every count checked before use.
struct tablesreader_t
{
    const uint8_t *data;
    int32_t length;
    // Byte offset of the next unread item. ReadBlockCount moves it past the count only, and the
    // caller must move it past the values.
    int32_t position;
};

tablesreader_t OpenTablesLump(int32_t tag)
{
    int32_t lump = W_GetNumForName("tables");
    tablesreader_t reader;
    reader.length = W_LumpLength(lump);
    reader.data = static_cast<const uint8_t *>(W_CacheLumpNum(lump, tag, nullptr, 1));
    reader.position = 0;
    return reader;
}

// Caching the lump again as PU_CACHE lets the zone purge it, so a reader's data must not be used
// afterwards.
void ReleaseTablesLump()
{
    W_CacheLumpNum(W_GetNumForName("tables"), PU_CACHE, nullptr, 1);
}

// Returns a count whose values are known to fit both the destination and the rest of the lump, and
// leaves position on the first value. Zero is accepted, so callers that need values must test for
// it.
int32_t ReadBlockCount(tablesreader_t &reader, const char *what, int32_t capacity,
                       int32_t valuesize)
{
    if (reader.length - reader.position < 4)
    {
        FatalError("InitViewTables: the \"tables\" lump ends before its %s\n", what);
    }
    int32_t count = ReadLES32(reader.data + reader.position);
    reader.position += 4;
    if (count < 0 || count > capacity)
    {
        FatalError("InitViewTables: %" PRId32 " %s in \"tables\", not 0 to %" PRId32 "\n", count,
                   what, capacity);
    }
    // Multiplied in 64 bits so that a large count cannot wrap and pass the test.
    if (static_cast<int64_t>(count) * valuesize > reader.length - reader.position)
    {
        FatalError("InitViewTables: the %s run past the end of \"tables\"\n", what);
    }
    return count;
}

// Fills the page outside the window with the background tile, in screen coordinates so the
// pattern lines up across the strips, whatever the previous window left there.
void FillAroundView()
{
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    uint8_t *saved = drawbuffer;
    // Tiling is relative to the page, not the window, so drawbuffer is moved to the page start and
    // put back at the end.
    drawbuffer = drawpagestart;
    int32_t right = viewleft + viewwidth;
    int32_t bottom = viewtop + viewheight;
    // The strips above and below take the full width and the side strips only the window's rows,
    // so they do not overlap.
    TilePlanarPic(0, 0, SCREENWIDTH, viewtop, 0, 0, backtile);
    TilePlanarPic(0, bottom, SCREENWIDTH, SCREENHEIGHT - bottom, 0, bottom, backtile);
    TilePlanarPic(0, viewtop, viewleft, viewheight, 0, viewtop, backtile);
    TilePlanarPic(right, viewtop, SCREENWIDTH - right, viewheight, right / 4, viewtop, backtile);
    drawbuffer = saved;
}
} // namespace

// The blocks follow each other without an index, so they must be read in the order of the lump,
// and each one passed over before the next count is read.
void InitViewTables()
{
    tablesreader_t reader = OpenTablesLump(PU_STATIC);
    int32_t columns = ReadBlockCount(reader, "column angles", MAXCOLUMNANGLESOURCE, 4);
    if (columns == 0)
    {
        FatalError("InitViewTables: \"tables\" holds no column angles\n");
    }
    // Only checked and skipped here: BuildColumnAngles reads these values again for each window
    // width.
    reader.position += columns * 4;

    int32_t sines = ReadBlockCount(reader, "sines", SINTABLESIZE, 4);
    // Every cosine reads a quarter turn on, so a short table cannot be used.
    if (sines != SINTABLESIZE)
    {
        FatalError("InitViewTables: \"tables\" holds %" PRId32 " sines, not %" PRId32 "\n", sines,
                   SINTABLESIZE);
    }
    ReadSineTable(reader.data + reader.position);
    reader.position += sines * 4;

    pitchcount = ReadBlockCount(reader, "pitch values", PITCHTABLESIZE, 2);
    for (int32_t i = 0; i < pitchcount; i++)
    {
        pitchtable[i] = ReadLES16(reader.data + reader.position + 2 * i);
    }
    reader.position += pitchcount * 2;

    // A shorter block leaves the remaining entries of gammatable as they were.
    int32_t gammas = ReadBlockCount(reader, "gamma values", GAMMATABLESIZE, 1);
    for (int32_t i = 0; i < gammas; i++)
    {
        gammatable[i] = reader.data[reader.position + i];
    }
    ReleaseTablesLump();

    W_GetNumForName("WALLSTRT");
    netoverlaylump = W_GetNumForName("net1");
    gasmasklump = W_GetNumForName("p_gmask");

    detailringindex = 0;
    for (int32_t &slot : detailring)
    {
        slot = 0x10000;
    }

    BuildAngleToDir8();
}

int32_t ClampViewSize(int32_t size)
{
    return size < 0 ? 0 : (size > LARGESTVIEWSIZE ? LARGESTVIEWSIZE : size);
}

// Changes no globals, so it can be asked about a size that is not in use. On a 320 by 200 screen,
// size 4 is 224 by 120: the two bars leave 168 rows, so top is 16 + 24 = 40 and left is 48. With
// the kills bar, size 7 is cut from 168 to 144 rows.
playwindow_t PlayWindowOfSize(int32_t size, bool killsbar)
{
    size = ClampViewSize(size);
    playwindow_t window = {0, 0, viewsizetable[size][0], viewsizetable[size][1]};
    int32_t avail = SCREENHEIGHT - (killsbar ? KILLSBARHEIGHT : 0);
    int32_t top = 0;
    if (HasTopBar(size))
    {
        avail -= BARHEIGHT;
        top = BARHEIGHT;
    }
    if (HasBottomBar(size))
    {
        avail -= BARHEIGHT;
    }
    if (window.height >= avail)
    {
        window.height = avail;
        window.top = top;
    }
    else
    {
        window.top = top + (avail - window.height) / 2;
    }
    window.left = (SCREENWIDTH - window.width) / 2;
    return window;
}

// Unlike PlayWindowOfSize, which clamps, this treats a size outside the table as fatal.
void SetViewSize(int32_t size)
{
    if (size < 0 || size > LARGESTVIEWSIZE)
    {
        FatalError("Illegal screen size = %" PRId32 "\n", size);
    }
    viewwidth = viewsizetable[size][0];
    viewheight = viewsizetable[size][1];

    // Only the three flags that depend on the size are cleared. HUD_KILLSBAR must survive, as it
    // is read below.
    hudflags &= ~(HUD_TOPBAR | HUD_BOTTOMBAR | HUD_INVIEW);
    if (HasTopBar(size))
    {
        hudflags |= HUD_TOPBAR;
    }
    if (HasBottomBar(size))
    {
        hudflags |= HUD_BOTTOMBAR;
    }
    else if (IsInViewSize(size))
    {
        hudflags |= HUD_INVIEW;
    }

    int32_t weaponheight = viewheight < WEAPONHEIGHTCAP ? viewheight : WEAPONHEIGHTCAP;
    // 16.16 fixed point, where a height of 168 is full size, 0x10000. A 480-row view is capped at
    // 448 rows and gives 174762, about 2.67 times.
    weaponscale = (weaponheight << 16) / 168;

    // From the table height: a window cut by the bars keeps its horizon until the next frame.
    viewcenterx = viewwidth >> 1;
    viewcentery = viewheight >> 1;
    viewcenteryfrac = viewcentery << 16;
    pitchscale = viewheight * 44933 / 200;

    const playwindow_t window = PlayWindowOfSize(size, (hudflags & HUD_KILLSBAR) != 0);
    viewheight = window.height;
    viewtop = window.top;
    viewleft = window.left;
    // Offset of the window's top left pixel from the start of the page.
    viewoffset = rowoffsets[viewtop] + viewleft;

    // Both calls depend on viewcenterx and so come after it is set. An offset from
    // SetFocalWidthOffset does not outlast a change of size.
    ResetFocalWidth();
    BuildColumnAngles();
}

void ResetFocalWidth()
{
    focalwidth = NORMALFOCALWIDTH;
    CalcProjection();
}

void SetFocalWidthOffset(int32_t offset)
{
    focalwidth = NORMALFOCALWIDTH + offset;
    CalcProjection();
}

// Must run after each change of focalwidth or viewcenterx, since the sprite projection reads both
// results.
void CalcProjection()
{
    projscale = viewcenterx * focalwidth / NORMALFOCALWIDTH;
    // Unsigned because a 1024 wide view at the normal focal width gives (16 * 512) << 18 =
    // 0x80000000, one more than int32_t can hold.
    wallheightscale = static_cast<uint32_t>((focalwidth / 10) * viewcenterx) << 18;
}

// Samples the source angles evenly over half the view and mirrors them with opposite sign. If the
// block is empty or the view has no width, the old angles stay.
void BuildColumnAngles()
{
    tablesreader_t reader = OpenTablesLump(PU_STATIC);
    int32_t count = ReadBlockCount(reader, "column angles", MAXCOLUMNANGLESOURCE, 4);
    if (count > 0 && viewcenterx > 0)
    {
        const uint8_t *source = reader.data + reader.position;
        // A 16.16 step, started half a step in so that each sample is taken from the middle of its
        // stretch. With 640 source angles and 160 columns the step is 4, and entries 2, 6, 10 and
        // so on are read, entry 2 for the two middle columns.
        int32_t step = (count << 16) / viewcenterx;
        // 64 bits: after the last column the position passes 2^31 for the largest blocks.
        int64_t position = step >> 1;
        for (int32_t i = 0; i < viewcenterx; i++)
        {
            int32_t v = ReadLES32(source + 4 * (position >> 16));
            columnangle[viewcenterx - 1 - i] = static_cast<int16_t>(v);
            columnangle[viewcenterx + i] = static_cast<int16_t>(-v);
            position += step;
        }
    }
    ReleaseTablesLump();
}

void DrawPlayScreen(uint8_t render)
{
    // The border and the bars are drawn for the whole screen.
    VL_SetScreenMode(SCREEN_WHOLE);
    // Must come before the tests below, which read the window it computes. It also brings back a
    // focal width that an effect had changed.
    SetViewSize(viewsize);
    if (viewwidth < SCREENWIDTH || viewheight < SCREENHEIGHT)
    {
        FillAroundView();
    }
    if (viewsize == 0)
    {
        DrawSmallViewText();
    }
    // Drawn after the border fill, which would otherwise cover the bars.
    DrawStatusBars(1);
    // For any other value the border and bars are drawn, but this function neither renders the
    // view nor shows the page.
    if (render == 1)
    {
        RenderFrame();
        VL_ShowDisplayPage();
    }
}

void DrawSmallViewText()
{
    static const char text[] = "Buy a 486! :)";
    // Set before measuring, as the text is measured in the active font. It stays the active font
    // after the return.
    activefont = tinyfontdata;
    if (activefont == nullptr)
    {
        return;
    }
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    // Centred under the window; in the 320 by 200 build this is (160 - w / 2, 126).
    DrawHudText(viewleft + viewwidth / 2 - w / 2, viewtop + viewheight + 2, text, 1);
}
