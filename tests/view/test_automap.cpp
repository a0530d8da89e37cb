// The automap: wall, door and sky tiles scaled at every zoom, the player arrow, the whole-map
// view, the seen-edge fill, the window's zoom arithmetic, the map filling the whole screen and
// the whole-map view staying inside its 320 by 200 layout.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_viewtest.h"
#include "play/kv_playr.h"
#include "view/kv_automap.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view_fixture.h"
#include "world/kv_door.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
uint8_t PagePixel(int32_t x, int32_t y)
{
    return drawpagestart[y * rowbytes + x];
}

struct AutomapTest : ViewTest
{
    actor_t player = {};
    door_t door = {};

    void SetUp() override
    {
        ViewTest::SetUp();
        MakeTestLevel();
        ClearMap();
        player.tilex = 100;
        player.tiley = 100;
        player.shapenum = -1;
        localplayer = &player;
        automapcolour = 8;
        drawbuffer = drawpagestart;
        FillPage(SENTINEL);
    }
    void TearDown() override
    {
        ClearMap();
        localplayer = nullptr;
        SetAutomapZoom(2);
        ViewTest::TearDown();
    }
    void ClearMap()
    {
        memset(tilegrid, 0, sizeof(tilegrid));
        memset(mapseen, 0, sizeof(mapseen));
        memset(actorat, 0, sizeof(actorat));
        memset(staticat, 0, sizeof(staticat));
        doors[0] = nullptr;
    }
    const uint8_t *Block(int32_t lump)
    {
        return static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, nullptr, 1));
    }
    // Pixels of the tile at (col, row) that differ from the lump scaled to the zoom's size.
    int32_t TileMismatches(int32_t col, int32_t row, int32_t lump)
    {
        const uint8_t *block = Block(lump);
        int32_t s = automaptilesize, bad = 0;
        for (int32_t i = 0; i < s; i++)
        {
            for (int32_t j = 0; j < s; j++)
            {
                uint8_t expected = block[(i * 64 / s) * 64 + j * 64 / s];
                bad += PagePixel(col * s + i, row * s + j) != expected;
            }
        }
        return bad;
    }
    // The first pixel the map left as it was, or "".
    std::string StalePixel() const
    {
        for (int32_t y = 0; y < SCREENHEIGHT; y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH; x++)
            {
                if (PagePixel(x, y) == SENTINEL)
                {
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return "";
    }
    std::string WrittenOutsideLayout() const
    {
        for (int32_t y = 0; y < SCREENHEIGHT; y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH; x++)
            {
                if ((x >= 320 || y >= 200) && PagePixel(x, y) != SENTINEL)
                {
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return "";
    }
};

TEST_F(AutomapTest, SeenWallsAreScaledTexturesAtEveryZoom)
{
    int32_t wall = WallTextureLump(2);
    for (int32_t zoom = 0; zoom < 5; zoom++)
    {
        SetAutomapZoom(zoom);
        EXPECT_EQ(automaptilesize, (64 >> zoom) * LAYOUTSCALE);
        EXPECT_EQ(automapacross, SCREENWIDTH / automaptilesize);
        EXPECT_EQ(automapdown, SCREENHEIGHT / automaptilesize);
        ClearMap();
        tilegrid[11][21] = static_cast<uint16_t>(wall);
        mapseen[11][21] = 1;
        tilegrid[12][21] = static_cast<uint16_t>(wall); // never seen
        FillPage(SENTINEL);
        DrawMapTiles(10 << 16, 20 << 16);
        EXPECT_EQ(TileMismatches(1, 1, wall), 0) << "zoom " << zoom;
        uint8_t background = static_cast<uint8_t>(basiccolourmap[8]);
        int32_t s = automaptilesize;
        EXPECT_EQ(PagePixel(2 * s + s / 2, s + s / 2), background);
        EXPECT_EQ(PagePixel(0, 0), background);
        EXPECT_EQ(PagePixel(SCREENWIDTH - 1, SCREENHEIGHT - 1), background);
        EXPECT_EQ(StalePixel(), "") << "the map covers the whole screen";
    }
}

TEST_F(AutomapTest, DoorsShowTheirLockOrTheirTexture)
{
    SetAutomapZoom(1);
    int32_t texture = WallTextureLump(5);
    door.which = WHICH_DOOR;
    door.texture = static_cast<int16_t>(texture);
    door.basetexture = door.texture;
    doors[0] = &door;
    tilegrid[3][2] = TILE_DOOR | 0;
    mapseen[3][2] = 1;
    for (int32_t lock = 0; lock <= 4; lock++)
    {
        door.lock = static_cast<uint8_t>(lock);
        FillPage(SENTINEL);
        DrawMapTiles(0, 0);
        int32_t expected = lock == 0 ? texture : W_GetNumForName("lock1") + lock - 1;
        EXPECT_EQ(TileMismatches(3, 2, expected), 0) << "lock " << lock;
    }
}

TEST_F(AutomapTest, PlayerArrowPointsAlongTheViewAtEveryZoom)
{
    struct arrowcase_t
    {
        int32_t angle;
        int32_t tipx, tipy; // the arrow's tip, 0..4
    };
    const arrowcase_t cases[] = {{0, 4, 2}, {512, 2, 0}, {1024, 0, 2}, {1536, 2, 4}, {2000, 4, 2}};
    player.tilex = 2;
    player.tiley = 1;
    for (int32_t zoom = 0; zoom < 5; zoom++)
    {
        SetAutomapZoom(zoom);
        for (const arrowcase_t &c : cases)
        {
            player.angle = static_cast<int16_t>(c.angle);
            FillPage(SENTINEL);
            DrawMapTiles(0, 0);
            int32_t s = automaptilesize, shift = 4 - zoom;
            int32_t x = 2 * s + (c.tipx << shift) * LAYOUTSCALE;
            int32_t y = s + (c.tipy << shift) * LAYOUTSCALE;
            EXPECT_EQ(PagePixel(x, y), 244) << "zoom " << zoom << " angle " << c.angle;
            // A corner beside the tip stays clear.
            int32_t cx = c.tipx == 2 ? 0 : c.tipx, cy = c.tipy == 2 ? 0 : c.tipy;
            int32_t tx = 2 * s + (cx << shift) * LAYOUTSCALE;
            int32_t ty = s + (cy << shift) * LAYOUTSCALE;
            EXPECT_NE(PagePixel(tx, ty), 244);
            EXPECT_EQ(StalePixel(), "");
        }
    }
}

TEST_F(AutomapTest, WindowBeyondTheMapEdgesDrawsOnlyMapTiles)
{
    int32_t wall = WallTextureLump(1);
    for (int32_t t = 0; t < MAPSIZE; t++)
    {
        tilegrid[t][0] = tilegrid[0][t] = tilegrid[t][127] = tilegrid[127][t] =
            static_cast<uint16_t>(wall);
        mapseen[t][0] = mapseen[0][t] = mapseen[t][127] = mapseen[127][t] = 1;
    }
    for (int32_t zoom = 0; zoom < 5; zoom++)
    {
        SetAutomapZoom(zoom);
        int32_t s = automaptilesize;
        // Half a window before the top-left corner: the corner tile sits mid-window.
        int32_t x = -(automapacross * 0x8000), y = -(automapdown * 0x8000);
        FillPage(SENTINEL);
        DrawMapTiles(x, y);
        int32_t col = -(x >> 16), row = -(y >> 16);
        EXPECT_EQ(TileMismatches(col, row, wall), 0) << "zoom " << zoom;
        EXPECT_NE(PagePixel((col - 1) * s + s / 2, row * s + s / 2), PagePixel(col * s, row * s));
        EXPECT_EQ(StalePixel(), "");
        // The far limit shows the last tiles at the window's top left.
        FillPage(SENTINEL);
        DrawMapTiles(0x7EFFFF, 0x7EFFFF);
        EXPECT_EQ(TileMismatches(1, 1, wall), 0);
        EXPECT_EQ(StalePixel(), "");
    }
}

TEST_F(AutomapTest, ZoomKeepsTheWindowCentre)
{
    SetAutomapZoom(2);
    int32_t x = 40 << 16, y = 30 << 16;
    int32_t centrex = x + automapacross * 0x8000, centrey = y + automapdown * 0x8000;
    for (int32_t zoom : {3, 4, 1, 0, 2})
    {
        ChangeAutomapZoom(&x, &y, zoom);
        EXPECT_EQ(automapzoom, zoom);
        EXPECT_EQ(x + automapacross * 0x8000, centrex);
        EXPECT_EQ(y + automapdown * 0x8000, centrey);
    }
    ChangeAutomapZoom(&x, &y, 6);
    ChangeAutomapZoom(&x, &y, -1);
    EXPECT_EQ(automapzoom, 2);
    EXPECT_EQ(stretchstep * automaptilesize >> 16, 64) << "a tile's rows step over the block";
}

TEST_F(AutomapTest, FullMapShowsOnePixelPerTile)
{
    int32_t wall = WallTextureLump(1);
    tilegrid[0][0] = static_cast<uint16_t>(wall);
    mapseen[0][0] = 1;
    tilegrid[127][127] = static_cast<uint16_t>(wall);
    mapseen[127][127] = 1;
    tilegrid[5][6] = TILE_DOOR | 0;
    mapseen[5][6] = 1;
    tilegrid[7][6] = static_cast<uint16_t>(wall); // unseen
    player.tilex = 40;
    player.tiley = 50;
    SetAutomapZoom(2);
    int32_t x = 0, y = 0;
    FillPage(SENTINEL);
    ChangeAutomapZoom(&x, &y, 5);
    EXPECT_EQ(PagePixel(96, 37), basiccolourmap[7]);
    EXPECT_EQ(PagePixel(96 + 127, 37 + 127), basiccolourmap[7]);
    EXPECT_EQ(PagePixel(96 + 5, 37 + 6), basiccolourmap[3]);
    EXPECT_EQ(PagePixel(96 + 7, 37 + 6), 0);
    EXPECT_EQ(PagePixel(96 + 40, 37 + 50), basiccolourmap[4]);
    EXPECT_EQ(WrittenOutsideLayout(), "");
    EXPECT_EQ(VL_ScreenMode(), SCREEN_LAYOUT) << "the whole map is shown scaled";
}

TEST_F(AutomapTest, SeenEdgesAreFilledIn)
{
    // An inside corner: the wall at (10, 10) touches seen tiles at (11, 10) and (10, 11)
    // and the open tile (11, 11) across the corner.
    tilegrid[10][10] = 1;
    mapseen[11][10] = 1;
    mapseen[10][11] = 1;
    // The same with the diagonal tile a wall: not filled.
    tilegrid[20][20] = 1;
    tilegrid[21][21] = 1;
    mapseen[21][20] = 1;
    mapseen[20][21] = 1;
    // The map's left edge: the tile to the right and one below are seen.
    mapseen[1][40] = 1;
    mapseen[0][41] = 1;
    // The top edge with only the tile below seen.
    mapseen[50][1] = 1;
    FixMapSeenEdges();
    EXPECT_EQ(mapseen[10][10], 1);
    EXPECT_EQ(mapseen[20][20], 0);
    EXPECT_EQ(mapseen[0][40], 1);
    EXPECT_EQ(mapseen[50][0], 0);
}

TEST_F(AutomapTest, SkyWallOnALevelWithoutSkyIsFatal)
{
    SetAutomapZoom(2);
    tilegrid[1][1] = 1;
    mapseen[1][1] = 1;
    MapWord(PLANE_INFO, 1, 1) = INFO_SEETHROUGH;
    skynum = 0;
    EXPECT_FATAL(DrawMapTiles(0, 0), "Trying to draw a sky on a level without sky");
    MapWord(PLANE_INFO, 1, 1) = 0;
}

TEST_F(AutomapTest, DrawnMap)
{
    SetAutomapZoom(2);
    int32_t walls[3] = {WallTextureLump(1), WallTextureLump(4), WallTextureLump(7)};
    for (int32_t t = 2; t < 18; t++)
    {
        tilegrid[t][2] = tilegrid[t][10] = static_cast<uint16_t>(walls[t % 3]);
        tilegrid[2][t % 11] = tilegrid[17][t % 11] = static_cast<uint16_t>(walls[1]);
    }
    for (int32_t tx = 0; tx < 20; tx++)
    {
        for (int32_t ty = 0; ty < 12; ty++)
        {
            mapseen[tx][ty] = tx < 14;
        }
    }
    door.which = WHICH_DOOR;
    door.texture = static_cast<int16_t>(walls[2]);
    door.lock = 1;
    doors[0] = &door;
    tilegrid[9][10] = TILE_DOOR | 0;
    player.tilex = 6;
    player.tiley = 6;
    player.angle = 256;
    FillPage(SENTINEL);
    const font_t *font = tinyfontdata;
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    UL_CopyString(levelname, "TEST ROOM");
    DrawMapTiles(0, 0);
    DrawAutomapTitle();
    tinyfontdata = font;
    EXPECT_FALSE(DumpPageImage("automap").empty());
    EXPECT_EQ(StalePixel(), "") << "the map and its title fill the screen";
    // Golden per screen size; KORV_BLESS_FRAMES=1 takes the frame drawn now.
    const std::string path = std::string(KORV_SOURCE_DIR) + "/tests/view/golden/automap-" +
                             std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) +
                             ".txt";
    char hash[24];
    snprintf(hash, sizeof(hash), "%016" PRIx64, PageHash());
    if (BlessingGoldenFrames())
    {
        BlessGoldenFile(path, std::string("automap ") + hash + "\n");
        return;
    }
    std::string name, golden;
    std::ifstream(path) >> name >> golden;
    EXPECT_EQ(golden, hash) << "the frame is in automap.png";
}
} // namespace

namespace
{
// The keys of a player who holds Tab over several frames to open the map, then again to
// close it, timed by the sleeps of the waits. A wait that never sees a release is let go late.
bool keywaithung = false;

void HoldTabTwice()
{
    switch (fakeclock.sleeps)
    {
    case 5:
        PushKey(SDLK_TAB, false);
        break;
    case 30:
        PushKey(SDLK_TAB, true);
        break;
    case 60:
        PushKey(SDLK_TAB, false);
        break;
    case 5000:
        keywaithung = true;
        keystate[sc_Tab] = 0;
        break;
    default:
        break;
    }
}
} // namespace

TEST_F(AutomapTest, TabHeldForManyFramesOpensAndClosesTheMap)
{
    StartTestInput();
    PushKey(SDLK_TAB, true);
    IN_DrainKeyQueue(); // the frame's keys saw the map key
    ASSERT_EQ(keystate[sc_Tab], 1);
    keywaithung = false;
    fakeclock.onsleep = HoldTabTwice;
    RunAutomap(100, 100);
    EXPECT_FALSE(keywaithung) << "a key wait never saw Tab released";
    EXPECT_GE(fakeclock.sleeps, 60u) << "left before the second Tab was released";
    EXPECT_EQ(keystate[sc_Tab], 0);
    EXPECT_EQ(lastkeycode, 0);
    fakeclock.onsleep = nullptr;
    StopTestInput();
}

TEST_F(AutomapTest, TheFrameWaitSleeps)
{
    frametic = ReadGameClock();
    ExpectWaitSleeps("WaitForTics", [] { WaitForTics(); });
}

namespace
{
// Caps Lock held over C, then over X; a C without Caps Lock takes nothing; Caps Lock pressed and
// let go again over X, as SDL sends it with its lock keys as keys; Escape leaves.
std::vector<bool> screenshots;

void RecordScreenshot(bool lbm)
{
    screenshots.push_back(lbm);
}

void PressScreenshotKeys()
{
    const struct
    {
        uint32_t sleep;
        SDLKey key;
        bool down;
    } steps[] = {
        {3, SDLK_c, true},       {4, SDLK_c, false},         {5, SDLK_CAPSLOCK, true},
        {6, SDLK_c, true},       {7, SDLK_c, false},         {8, SDLK_x, true},
        {9, SDLK_x, false},      {10, SDLK_CAPSLOCK, false}, {11, SDLK_CAPSLOCK, true},
        {12, SDLK_x, true},      {13, SDLK_x, false},        {14, SDLK_CAPSLOCK, false},
        {16, SDLK_ESCAPE, true}, {17, SDLK_ESCAPE, false},
    };
    for (const auto &step : steps)
    {
        if (fakeclock.sleeps == step.sleep)
        {
            PushKey(step.key, step.down);
        }
    }
    if (fakeclock.sleeps == 3000)
    {
        keywaithung = true;
        keystate[sc_Escape] = 0;
    }
}
} // namespace

TEST_F(AutomapTest, CapsLockWithCOrXTakesAScreenshotOfTheMap)
{
    StartTestInput();
    screenshots.clear();
    keywaithung = false;
    automapcalls.screenshot = RecordScreenshot;
    fakeclock.onsleep = PressScreenshotKeys;
    RunAutomap(100, 100);
    fakeclock.onsleep = nullptr;
    automapcalls.screenshot = nullptr;
    EXPECT_FALSE(keywaithung);
    EXPECT_EQ(screenshots, (std::vector<bool>{true, false, false}))
        << "IFF with C, PCX with X, one a press of Caps Lock";
    StopTestInput();
}

namespace
{
// The menu controls of a mouse or joystick, as the automap reads them at each frame: a
// direction, or a button held over a few frames; Escape ends the map after them.
struct controlstep_t
{
    int32_t first, last; // frames
    int32_t dir;
    int32_t button; // -1 none
};
const controlstep_t controlsteps[] = {
    {3, 6, 2, -1}, {10, 13, 4, -1}, {17, 19, 8, 1}, {23, 26, 8, 0}, {30, 40, 8, 0},
};
int32_t controlframe = 0;
std::vector<int32_t> zoomatframe;
// The player arrow's top-left pixel on the frames presented.
std::vector<std::pair<int32_t, int32_t>> arrowatpresent;

void ScriptedControls(inputsample_t *sample)
{
    for (const controlstep_t &s : controlsteps)
    {
        if (controlframe >= s.first && controlframe <= s.last)
        {
            sample->dir = s.dir;
            if (s.button >= 0)
            {
                sample->button[s.button] = 1;
            }
        }
    }
    zoomatframe.push_back(automapzoom);
    if (controlframe == 45)
    {
        PushKey(SDLK_ESCAPE, true);
    }
    else if (controlframe == 46)
    {
        PushKey(SDLK_ESCAPE, false);
    }
    controlframe++;
}

// A map that never reads the controls is left at last.
void EscapeAtLast()
{
    if (fakeclock.sleeps == 20000)
    {
        PushKey(SDLK_ESCAPE, true);
    }
    else if (fakeclock.sleeps == 20010)
    {
        PushKey(SDLK_ESCAPE, false);
    }
}

void FindArrow(const uint8_t *page, const uint8_t *)
{
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            if (page[y * rowbytes + x] == 244)
            {
                arrowatpresent.push_back({x, y});
                return;
            }
        }
    }
    arrowatpresent.push_back({-1, -1});
}
} // namespace

// The mouse and the joystick scroll the map as the arrows do, and their second and first
// buttons step the zoom up (smaller tiles) and down, one step a press however long it is held. The
// map itself is shown as it was before a frame's controls moved it.
TEST_F(AutomapTest, TheMenuControlsScrollAndZoomTheMap)
{
    StartTestInput();
    controlframe = 0;
    zoomatframe.clear();
    arrowatpresent.clear();
    SetAutomapZoom(2);
    automapcalls.mergecontrols = ScriptedControls;
    VL_SetPresentHook(FindArrow);
    fakeclock.onsleep = EscapeAtLast;
    RunAutomap(100, 100);
    fakeclock.onsleep = nullptr;
    VL_SetPresentHook(nullptr);
    automapcalls.mergecontrols = nullptr;
    StopTestInput();
    ASSERT_GE(zoomatframe.size(), 46u) << "Escape came before the controls' script ended";
    // Presents: the frame before controls n is read is present n.
    ASSERT_GE(arrowatpresent.size(), 17u);
    const auto start = arrowatpresent[3], east = arrowatpresent[8], south = arrowatpresent[15];
    ASSERT_GE(start.first, 0) << "no arrow drawn";
    EXPECT_LT(east.first, start.first) << "east moves the map left";
    EXPECT_EQ(east.second, start.second);
    EXPECT_EQ(south.first, east.first);
    EXPECT_LT(south.second, east.second) << "south moves the map up";
    EXPECT_EQ(zoomatframe[20], 3) << "the second button steps the zoom up once";
    EXPECT_EQ(zoomatframe[27], 2) << "the first button steps it down once";
    EXPECT_EQ(zoomatframe[41], 1) << "and again at its next press";
    EXPECT_EQ(zoomatframe[16], 2);
}
