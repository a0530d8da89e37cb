// The 2-D screens on a larger screen: each shown scaled by the largest whole factor that fits,
// centred, every pixel repeated and nothing around it, whatever the page held before; golden
// per screen size.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames shown now.
// KORV_VIEW_SHOTS=DIR writes the frames as pictures into DIR.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_score.h"
#include "frontend/kv_shot.h"
#include "frontend/kv_titles.h"
#include "kv_testlevel.h"
#include "menu_fixture.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "world/kv_mapfile.h"

namespace
{
// What the page held before the screen: two old frames of the view, which must not show.
constexpr uint8_t STALEFILLS[2] = {0xFE, 0x01};

struct shown_t
{
    std::vector<uint8_t> screen;
    std::vector<uint8_t> layout; // the page's layout corner when it was shown
    int32_t presents = 0;
};
shown_t shown;

void KeepLastShown(const uint8_t *screen, const uint8_t *)
{
    shown.screen.assign(screen, screen + SCREENBYTES);
    shown.layout.resize(LAYOUTWIDTH * LAYOUTHEIGHT);
    for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
    {
        memcpy(shown.layout.data() + y * LAYOUTWIDTH, drawpagestart + y * rowbytes, LAYOUTWIDTH);
    }
    shown.presents++;
}

// "" when the screen is the layout with each pixel repeated LAYOUTSCALE times each way from
// (LAYOUTLEFT, LAYOUTTOP) and colour 0 everywhere else; else the first pixel that is not.
std::string ScaledLayoutMismatch()
{
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            const int32_t lx = x - LAYOUTLEFT;
            const int32_t ly = y - LAYOUTTOP;
            const bool inside = lx >= 0 && ly >= 0 && lx < LAYOUTWIDTH * LAYOUTSCALE &&
                                ly < LAYOUTHEIGHT * LAYOUTSCALE;
            const uint8_t expected =
                inside ? shown.layout[(ly / LAYOUTSCALE) * LAYOUTWIDTH + lx / LAYOUTSCALE] : 0;
            if (shown.screen[y * SCREENWIDTH + x] != expected)
            {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

std::string HashText(const std::vector<uint8_t> &pixels)
{
    uint64_t h = 1469598103934665603ULL;
    for (uint8_t p : pixels)
    {
        h = (h ^ p) * 1099511628211ULL;
    }
    char text[24];
    snprintf(text, sizeof(text), "%016" PRIx64, h);
    return text;
}

std::string GoldenPath()
{
    return std::string(KORV_SOURCE_DIR) + "/tests/frontend/golden/scaled-" +
           std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) + ".txt";
}

std::string DumpShown(const std::string &name)
{
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    std::string ppm = name + ".ppm";
    if (!WritePaletteImage(ppm, shown.screen.data(), SCREENWIDTH, SCREENHEIGHT, SCREENWIDTH,
                           palette))
    {
        return "";
    }
    std::string png = name + ".png";
    if (system(("convert '" + ppm + "' '" + png + "' 2>/dev/null").c_str()) == 0)
    {
        remove(ppm.c_str());
        return png;
    }
    return ppm;
}

void ShowPackedLump(const char *name)
{
    const int32_t lump = W_GetNumForName(name);
    ShowPackedPicture(
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, PackedPicEndianConverter, 1)),
        W_LumpLength(lump), 1);
}

struct ScaledScreenTest : MenuTest
{
    actor_t hero = {};

    void SetUp() override
    {
        MenuTest::SetUp();
        // The screens come from play: the page holds the view, shown whole.
        CloseMenuBuf();
        VL_SetScreenMode(SCREEN_WHOLE);
        gamestate = {};
        gamestate.episode = 1;
        gamestate.level = 1;
        memset(playerstates, 0, sizeof(playerstates));
        localplayerstate = &playerstates[0];
        playerstates[0].health = 100;
        playerstates[0].lives = 2;
        hero.obclass = player;
        localplayer = &hero;
        actorlisthead = nullptr;
        LoadTestPlanes(CompileTestMap(
            MapText("X  wall 108 sprite 107 info 0xE203\n", "#####\n#P.X#\n#####\n")));
        demoexitoption = 1; // nobody at the keys: the tally does not wait
    }
    void TearDown() override
    {
        demoexitoption = 0;
        localplayer = nullptr;
        gamestate = {};
        for (uint16_t *&plane : levelplanes)
        {
            if (plane != nullptr)
            {
                Z_Free(plane);
            }
            plane = nullptr;
        }
        VL_SetScreenMode(SCREEN_WHOLE);
        MenuTest::TearDown();
    }
};

struct screencase_t
{
    const char *name;
    std::vector<keystep_t> keys;
    std::function<void()> run;
};

const std::vector<screencase_t> &ScreenCases()
{
    static const std::vector<screencase_t> cases = {
        {"main-menu",
         {},
         []
         {
             OpenMenuBuf();
             SetAlternateMenuBuf();
             ClearMenuBuf();
             CP_DrawMainMenu();
             menuflipspeed = 5;
             FlipMenuBuf();
             CloseMenuBuf();
         }},
        {"save-list",
         {{SDLK_ESCAPE, 0}},
         []
         {
             OpenMenuBuf();
             CP_ScanSavedGames();
             CP_SaveGame();
             CloseMenuBuf();
         }},
        {"high-scores", {{SDLK_SPACE, 100}}, [] { EnterHighScore(0, 0, 0); }},
        {"tally", {}, [] { RunLevelTally(RUN_LEVEL_COMPLETED); }},
        {"story-page", {{SDLK_SPACE, 100}}, [] { ShowStoryPage(); }},
        {"story-caption",
         {{SDLK_SPACE, 100}},
         [] { ShowStoryCaption(20, "binoculr", 10, "The PACK cases an\nancient monastery."); }},
        {"game-over", {}, [] { ShowPackedLump("bootnorm"); }},
        {"loading-screen", {}, [] { DrawLoadingScreen(); }},
    };
    return cases;
}

TEST_F(ScaledScreenTest, EachTwoDScreenFillsTheScreenScaledWithNothingStaleAround)
{
    const bool bless = getenv("KORV_BLESS_FRAMES") != nullptr;
    const char *shots = getenv("KORV_VIEW_SHOTS");
    std::map<std::string, std::string> golden;
    {
        std::ifstream in(GoldenPath());
        std::string name, hash;
        while (in >> name >> hash)
        {
            golden[name] = hash;
        }
    }
    std::ostringstream blessed;
    for (const screencase_t &c : ScreenCases())
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> overstale[2];
        for (int32_t fill = 0; fill < 2; fill++)
        {
            memset(drawpagestart, STALEFILLS[fill], pagebytes);
            VL_SetScreenMode(SCREEN_WHOLE);
            // Both runs start alike: the score the tally adds to, the frame clock.
            gamestate.score = 0;
            frametic = ReadGameClock();
            shown = {};
            Type(c.keys);
            VL_SetPresentHook(KeepLastShown);
            c.run();
            VL_SetPresentHook(nullptr);
            ASSERT_GT(shown.presents, 0);
            EXPECT_EQ(ScaledLayoutMismatch(), "");
            overstale[fill] = shown.screen;
        }
        EXPECT_TRUE(overstale[0] == overstale[1]) << "what the page held before shows through";
        const std::string hash = HashText(shown.screen);
        blessed << c.name << " " << hash << "\n";
        if (shots != nullptr)
        {
            DumpShown(std::string(shots) + "/scaled-" + c.name);
        }
        if (!bless && golden[c.name] != hash)
        {
            ADD_FAILURE() << "hash " << hash << ", golden "
                          << (golden.count(c.name) ? golden[c.name] : "none")
                          << "; the frame is in "
                          << DumpShown(std::string("frame-scaled-") + c.name)
                          << " (KORV_BLESS_FRAMES=1 takes the frames shown now)";
        }
    }
    if (bless)
    {
        std::ofstream out(GoldenPath());
        out << blessed.str();
    }
}

// The menus read the mouse in the layout's pixels: small motions add up to whole pixels.
TEST_F(ScaledScreenTest, MouseMotionOnAScaledScreenIsInLayoutPixels)
{
    for (screenmode_t mode : {SCREEN_WHOLE, SCREEN_LAYOUT})
    {
        VL_SetScreenMode(mode);
        const int32_t scale = mode == SCREEN_LAYOUT ? LAYOUTSCALE : 1;
        int32_t totalx = 0, totaly = 0;
        mousedx = mousedy = 0;
        for (int32_t step = 0; step < 6 * scale + scale - 1; step++)
        {
            mousedx += 1;
            mousedy -= 1;
            int32_t dx = 0, dy = 0;
            IN_TakeLayoutMouseMotion(&dx, &dy);
            totalx += dx;
            totaly += dy;
        }
        EXPECT_EQ(totalx, 6) << mode;
        EXPECT_EQ(totaly, -6) << mode;
        mousedx = mousedy = 0;
    }
}
} // namespace
