/*
 * Puts the view code's globals into a known state without running a game, and reads the drawn page
 * back. The archives are opened first, because the level set-up looks up a lump by name; then come
 * the level's planes, the view window and the eye. The pixel helpers work on the current page
 * through viewoffset, viewwidth and viewheight, so they depend on the window set last.
 */
#include "view_fixture.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "view/kv_frame.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

void OpenSampleArchive(const std::vector<MkLump> &front)
{
    // Each front archive under a name of its own: an opened file stays open.
    static int32_t serial = 0;
    std::vector<std::string> files;
    if (!front.empty())
    {
        // The counter makes the names front0.wad, front1.wad and so on within one process.
        std::string name = "front" + std::to_string(serial++) + ".wad";
        files.push_back(WriteTestArchive(ProgramTempDir(), name.c_str(), front));
    }
    files.push_back(SampleArchivePath());
    OpenLumpFiles(files);
    InitViewTables();
}

void LoadSampleColourMaps()
{
    StartViewSceneData();
}

void MakeTestLevel()
{
    for (int32_t p = 0; p < 3; p++)
    {
        // Zone blocks that a level load may free, but no purge of the level's tags.
        if (levelplanes[p] != nullptr)
        {
            // Z_Malloc below is given the address of the plane pointer and fills it in, so the old
            // block has to be freed before the pointer is overwritten. A null pointer means there
            // is no block to free.
            Z_Free(levelplanes[p]);
        }
        Z_Malloc(PLANEBYTES, PU_STATIC, &levelplanes[p]);
        memset(levelplanes[p], 0, PLANEBYTES);
    }
    gamestate.level = 4;
    // As the level set-up does: the weapon overlay counts its frames from here.
    firstgunlump = W_GetNumForName("GUNSTART");
    SetLevelIcons(levelicons_t());
}

// The icons are the first words of the wall and sprite planes, in the map's top row. Writing them
// changes the planes alone; code that has already read the header does not see new values until it
// reads it again.
void SetLevelIcons(const levelicons_t &icons)
{
    levelplanes[PLANE_WALLS][0] = icons.floor;
    levelplanes[PLANE_WALLS][1] = icons.ceiling;
    levelplanes[PLANE_WALLS][2] = icons.darkness;
    levelplanes[PLANE_WALLS][3] = icons.fade;
    levelplanes[PLANE_SPRITES][0] = 90; // one floor
    levelplanes[PLANE_SPRITES][1] = icons.horizon;
    levelplanes[PLANE_SPRITES][2] = icons.fog;
    levelplanes[PLANE_SPRITES][3] = icons.lightsource;
    levelplanes[PLANE_SPRITES][4] = icons.lightning;
}

// The first ten windows belong to each build. Screen id 2 adds one, and id 3 adds that one and two
// more, 13 in total.
std::vector<viewwindow_t> BuildViewWindows()
{
    std::vector<viewwindow_t> windows = {{80, 48},   {128, 72},  {160, 88},  {192, 104},
                                         {224, 120}, {256, 136}, {288, 152}, {320, 168},
                                         {320, 184}, {320, 200}};
#if KORV_SCREEN_ID >= 2
    windows.push_back({640, 480});
#endif
#if KORV_SCREEN_ID == 3
    windows.push_back({800, 600});
    windows.push_back({1024, 768});
#endif
    return windows;
}

void SetTestView(int32_t width, int32_t height)
{
    VL_SetupPage();
    viewwidth = width;
    viewheight = height;
    viewcenterx = width / 2;
    viewcentery = height / 2;
    viewcenteryfrac = viewcentery << 16;
    projscale = viewcenterx;
    // The shift needs the unsigned type: a half width of 512 gives 8192 << 18 = 2147483648, one
    // more than int32_t holds. A half width of 160 gives 671088640.
    wallheightscale = static_cast<uint32_t>(16 * viewcenterx) << 18;
    int32_t top = (SCREENHEIGHT - height) / 2;
    // A 128 by 72 window on a 320 by 200 screen starts at row 64 and column 96.
    viewoffset = rowoffsets[top] + (SCREENWIDTH - width) / 2;
    drawbuffer = drawpagestart + viewoffset;
    BuildColumnAngles();
}

void SetTestEye(int32_t angle)
{
    viewx = 8 * 0x10000 + 0x8000;
    viewy = 8 * 0x10000 + 0x8000;
    viewz = 32;
    // The mask wraps the angle into one turn, negative ones too, which works as FINEANGLES is a
    // power of two.
    viewangle = angle & (FINEANGLES - 1);
    viewsin = sintable[viewangle];
    // The cosine is the sine a quarter turn further on. The index can pass FINEANGLES, so the
    // table has to hold that extra quarter.
    viewcos = sintable[viewangle + FINEANGLES / 4];
    levelmaxz = 32;
    groundz = 0;
}

void FillPage(uint8_t colour)
{
    memset(drawpagestart, colour, static_cast<size_t>(pagebytes));
}

uint8_t ViewPixel(int32_t x, int32_t y)
{
    return drawpagestart[viewoffset + y * rowbytes + x];
}

int32_t CountInView(uint8_t colour)
{
    int32_t n = 0;
    for (int32_t y = 0; y < viewheight; y++)
    {
        for (int32_t x = 0; x < viewwidth; x++)
        {
            n += ViewPixel(x, y) == colour;
        }
    }
    return n;
}

int32_t CountOutsideView(uint8_t colour)
{
    int32_t all = 0;
    for (int32_t i = 0; i < pagebytes; i++)
    {
        all += drawpagestart[i] == colour;
    }
    // The whole page is counted and the view's share taken off, so borders above, below and beside
    // the window are covered.
    return all - CountInView(colour);
}

int32_t LockedMainBytes()
{
    int32_t total = 0;
    // The block list is a ring whose head sits in the zone itself, so the walk ends on coming back
    // to the head. Blocks with owner 0 are skipped as free.
    for (const zoneblock_t *b = mainzone->blocklist.next; b != &mainzone->blocklist; b = b->next)
    {
        if (b->owner != 0 && b->tag < PU_PURGELEVEL)
        {
            total += b->size;
        }
    }
    return total;
}

const uint8_t *RowRevealingMap()
{
    // The table is static, so the pointer stays good after the return. A pixel drawn through it
    // holds the number of the shade row used, whatever its texel was.
    static uint8_t map[MINSHADEROWS * SHADEROWBYTES];
    for (int32_t r = 0; r < MINSHADEROWS; r++)
    {
        memset(map + r * SHADEROWBYTES, r, SHADEROWBYTES);
    }
    return map;
}
