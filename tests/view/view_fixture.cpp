#include "view_fixture.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "lib/mk_wad.h"
#include "view/kv_frame.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
uint16_t planes[3][PLANEWORDS];

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

} // namespace

void OpenSampleArchive(const std::vector<MkLump> &front)
{
    StartTestZones();
    quietstartup = 1;
    // A fatal child exits through the static destructors; only this process removes the
    // directory.
    static const pid_t owner = getpid();
    static struct frontdir_t
    {
        TempDir dir;
        ~frontdir_t()
        {
            if (getpid() != owner)
            {
                dir.path = "/nonexistent";
            }
        }
    } front_dir;
    TempDir &dir = front_dir.dir;
    static int32_t serial = 0;
    std::string wad = std::string(KORV_DATA_DIR) + "/ashfall.wad";
    std::string extra;
    std::vector<const char *> files;
    if (!front.empty())
    {
        extra = dir.File(("front" + std::to_string(serial++) + ".wad").c_str());
        WriteBytes(extra, WriteArchive(front));
        files.push_back(extra.c_str());
    }
    files.push_back(wad.c_str());
    files.push_back(nullptr);
    W_InitFiles(files.data());
    InitViewTables();
}

void LoadSampleColourMaps()
{
    StartViewSceneData();
}

void MakeTestLevel()
{
    memset(planes, 0, sizeof(planes));
    for (int32_t p = 0; p < 3; p++)
    {
        levelplanes[p] = planes[p];
    }
    gamestate.level = 4;
    SetLevelIcons(levelicons_t());
}

void SetLevelIcons(const levelicons_t &icons)
{
    planes[PLANE_WALLS][0] = icons.floor;
    planes[PLANE_WALLS][1] = icons.ceiling;
    planes[PLANE_WALLS][2] = icons.darkness;
    planes[PLANE_WALLS][3] = icons.fade;
    planes[PLANE_SPRITES][0] = 90; // one floor
    planes[PLANE_SPRITES][1] = icons.horizon;
    planes[PLANE_SPRITES][2] = icons.fog;
    planes[PLANE_SPRITES][3] = icons.lightsource;
    planes[PLANE_SPRITES][4] = icons.lightning;
}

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
    wallheightscale = static_cast<uint32_t>(16 * viewcenterx) << 18;
    int32_t top = (SCREENHEIGHT - height) / 2;
    viewoffset = rowoffsets[top] + (SCREENWIDTH - width) / 2;
    drawbuffer = drawpagestart + viewoffset;
    BuildColumnAngles();
}

void SetTestEye(int32_t angle)
{
    viewx = 8 * 0x10000 + 0x8000;
    viewy = 8 * 0x10000 + 0x8000;
    viewz = 32;
    viewangle = angle & (FINEANGLES - 1);
    viewsin = sintable[viewangle];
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
    return all - CountInView(colour);
}

int32_t LockedMainBytes()
{
    int32_t total = 0;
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
    static uint8_t map[MINSHADEROWS * SHADEROWBYTES];
    for (int32_t r = 0; r < MINSHADEROWS; r++)
    {
        memset(map + r * SHADEROWBYTES, r, SHADEROWBYTES);
    }
    return map;
}
