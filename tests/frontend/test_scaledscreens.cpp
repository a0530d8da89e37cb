// The 2-D screens on a larger screen: each shown scaled by the largest whole factor that fits,
// centred, every pixel repeated and nothing around it, whatever the page held before; golden
// per screen size.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames shown now, and fails
// saying so.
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
#include "kv_testdate.h"
#include "kv_testlevel.h"
#include "menu_fixture.h"
#include "play/kv_playr.h"
#include "view/kv_automap.h"
#include "view/kv_bosslevel.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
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
                char where[32];
                snprintf(where, sizeof(where), "(%" PRId32 ", %" PRId32 ")", x, y);
                return where;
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

struct screencase_t
{
    const char *name;
    std::vector<keystep_t> keys;
    std::function<void()> run;
};

struct ScaledScreenTest : MenuTest
{
    actor_t hero = {};

    // Shows the screen of C as play reaches it, over a page of FILL; what it shows last is in
    // shown.
    void ShowScreen(const screencase_t &c, uint8_t fill)
    {
        memset(drawpagestart, fill, pagebytes);
        VL_SetScreenMode(SCREEN_WHOLE);
        // Every run starts alike: the score the tally adds to, the frame clock.
        gamestate.score = 0;
        frametic = ReadGameClock();
        shown = {};
        Type(c.keys);
        VL_SetPresentHook(KeepLastShown);
        c.run();
        VL_SetPresentHook(nullptr);
    }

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
    const bool bless = BlessingGoldenFrames();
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
            ShowScreen(c, STALEFILLS[fill]);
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
        BlessGoldenFile(GoldenPath(), blessed.str());
    }
}

// What the layout holds where the picture NAME drawn at (0, 0) covers it, and which pixels it
// covers: those that come out alike over two different fills.
struct picturemask_t
{
    std::vector<uint8_t> pixels;
    std::vector<bool> covered;
    int32_t count = 0;
};

picturemask_t PictureAtCorner(const char *name)
{
    picturemask_t mask;
    std::vector<uint8_t> over[2];
    VL_SetScreenMode(SCREEN_LAYOUT);
    for (int32_t fill = 0; fill < 2; fill++)
    {
        memset(drawpagestart, STALEFILLS[fill], pagebytes);
        DrawNormalSprite(0, 0, W_GetNumForName(name));
        over[fill].resize(LAYOUTWIDTH * LAYOUTHEIGHT);
        for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
        {
            memcpy(over[fill].data() + y * LAYOUTWIDTH, drawpagestart + y * rowbytes, LAYOUTWIDTH);
        }
    }
    mask.pixels = over[0];
    mask.covered.resize(over[0].size());
    for (size_t i = 0; i < over[0].size(); i++)
    {
        mask.covered[i] = over[0][i] == over[1][i];
        mask.count += mask.covered[i] ? 1 : 0;
    }
    return mask;
}

// On a holiday the loading screen, the tally, the title sequence's story page and the automap's
// whole map show the day's picture at (0, 0) over what they show on an ordinary day, and only
// that; on other days nothing. The other screens show none.
TEST_F(ScaledScreenTest, EachHolidayShowsItsPictureOnTheScreensThatDrawIt)
{
    struct
    {
        calendardate_t date;
        const char *picture;
    } const days[] = {
        {{24, 12, 2026, 5}, "santahat"}, {{25, 12, 2026, 6}, "santahat"},
        {{26, 12, 2026, 7}, nullptr},    {{5, 5, 2026, 3}, "sombrero"},
        {{4, 7, 2026, 7}, "amflag"},     {{31, 10, 2026, 7}, "witchhat"},
        {{20, 4, 2025, 1}, "esterhat"},  {{16, 4, 2028, 1}, "esterhat"},
        {{18, 4, 2027, 1}, "esterhat"},  {{13, 4, 2025, 1}, nullptr},
        {{22, 4, 2029, 1}, nullptr},     {{17, 4, 2025, 5}, nullptr},
    };
    // The automap's whole map is drawn straight onto the page, not shown through a screen run.
    const auto drawfullmap = []
    {
        VL_SetScreenMode(SCREEN_LAYOUT);
        memset(drawpagestart, STALEFILLS[0], pagebytes);
        DrawFullMapBackground();
        shown.layout.assign(LAYOUTWIDTH * LAYOUTHEIGHT, 0);
        for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
        {
            memcpy(shown.layout.data() + y * LAYOUTWIDTH, drawpagestart + y * rowbytes,
                   LAYOUTWIDTH);
        }
    };
    for (const char *screen : {"tally", "story-page", "loading-screen", "full-map"})
    {
        SCOPED_TRACE(screen);
        const bool fullmap = strcmp(screen, "full-map") == 0;
        screencase_t run = {};
        for (const screencase_t &c : ScreenCases())
        {
            run = strcmp(c.name, screen) == 0 ? c : run;
        }
        ASSERT_TRUE(fullmap || run.name != nullptr);
        // A key skips the tally's long count.
        run.keys = {{SDLK_SPACE, 100}};
        const auto show = [&]
        {
            if (fullmap)
            {
                drawfullmap();
            }
            else
            {
                ShowScreen(run, STALEFILLS[0]);
            }
        };
        show();
        const std::vector<uint8_t> ordinary = shown.layout;
        for (const auto &d : days)
        {
            SCOPED_TRACE(testing::Message()
                         << int{d.date.day} << "." << int{d.date.month} << "." << d.date.year);
            SetCalendarDateOverride(&d.date);
            show();
            PinOrdinaryDay();
            if (d.picture == nullptr)
            {
                EXPECT_TRUE(shown.layout == ordinary) << "a picture on an ordinary day";
                continue;
            }
            const std::vector<uint8_t> holiday = shown.layout;
            const picturemask_t hat = PictureAtCorner(d.picture);
            ASSERT_GT(hat.count, 0);
            // Where the screen changed, the picture covers it; and it fits its corner: no text,
            // panel or plaque of the screen lies over any of it.
            int32_t outside = 0, hidden = 0;
            for (size_t i = 0; i < holiday.size(); i++)
            {
                const bool differs = holiday[i] != ordinary[i];
                outside += differs && !hat.covered[i] ? 1 : 0;
                hidden += hat.covered[i] && holiday[i] != hat.pixels[i] ? 1 : 0;
            }
            EXPECT_EQ(outside, 0) << "pixels changed where " << d.picture << " does not cover";
            EXPECT_EQ(hidden, 0) << hidden << " of " << hat.count << " pixels of " << d.picture
                                 << " lie under what the screen draws";
        }
    }
    // The story pictures before the boss levels and the high scores keep their own corner.
    for (const screencase_t &c : ScreenCases())
    {
        if (strcmp(c.name, "story-caption") != 0 && strcmp(c.name, "high-scores") != 0)
        {
            continue;
        }
        SCOPED_TRACE(c.name);
        ShowScreen(c, STALEFILLS[0]);
        const std::vector<uint8_t> ordinary = shown.layout;
        SetCalendarDateOverride(&days[0].date);
        ShowScreen(c, STALEFILLS[0]);
        PinOrdinaryDay();
        EXPECT_TRUE(shown.layout == ordinary) << "a holiday picture";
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

// The story page before each boss level shows its caption below its picture: no line of the
// text is drawn over the picture.
TEST_F(ScaledScreenTest, EachBossStoryCaptionLiesBelowItsPicture)
{
    for (const bosslevel_t &boss : bosslevels)
    {
        if (boss.lump == nullptr)
        {
            continue;
        }
        SCOPED_TRACE(boss.lump);
        const auto page = [&](const char *text)
        {
            const screencase_t c = {"story", {{SDLK_SPACE, 100}}, [&] {
                                        ShowStoryCaption(boss.y, boss.lump, 10, text);
                                    }};
            ShowScreen(c, STALEFILLS[0]);
            return shown.layout;
        };
        const std::vector<uint8_t> bare = page("");
        const std::vector<uint8_t> captioned = page(boss.text);
        const picturemask_t picture = PictureAtCorner(boss.lump);
        ASSERT_GT(picture.count, 0);
        int32_t picturebottom = -1;
        int32_t texttop = LAYOUTHEIGHT;
        for (int32_t y = 0; y < LAYOUTHEIGHT; y++)
        {
            for (int32_t x = 0; x < LAYOUTWIDTH; x++)
            {
                const size_t i = static_cast<size_t>(y * LAYOUTWIDTH + x);
                if (picture.covered[i] && y + boss.y > picturebottom)
                {
                    picturebottom = y + boss.y;
                }
                if (bare[i] != captioned[i] && y < texttop)
                {
                    texttop = y;
                }
            }
        }
        ASSERT_LT(texttop, LAYOUTHEIGHT) << "no caption drawn";
        EXPECT_GT(texttop, picturebottom) << "the caption's first line is over the picture";
    }
}
} // namespace
