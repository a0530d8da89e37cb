// The titles and the end-game pictures: the rising credit lines and sliding texts take their
// tics (and one for a count of none), the publisher's scale wraps as it should, waits for music
// end without it, and the end-game branch follows the larvae left on the level.
#include <cstring>
#include <functional>
#include <vector>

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
#include "frontend/kv_endgame.h"
#include "frontend/kv_titles.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "world/kv_static.h"

namespace
{
// A key is pressed once the clock reaches this (0: never).
uint32_t keyat = 0;
// Every sleep presses a key.
bool keyalways = false;

void PressKeys()
{
    if (keyalways || (keyat != 0 && fakeclock.now >= keyat))
    {
        lastkeycode = sc_Space;
        keyat = 0;
    }
}

struct EndGameTest : ::testing::Test
{
    void SetUp() override
    {
        StartViewSceneData();
        VL_SetupPage();
        StartFakeClock(1000);
        SetGameClock(0);
        frametic = 0;
        fakeclock.onsleep = PressKeys;
        keyat = 0;
        keyalways = false;
        lastkeycode = 0;
        if (smallfontdata == nullptr)
        {
            smallfontdata = US_CacheFont("smallfont", PU_STATIC);
        }
        activefont = smallfontdata;
        keptpalette = basepalette;
        basepalette = palette;
    }
    void TearDown() override
    {
        FreeScreenCopy();
        FreeRotationScreen();
        StopFakeClock();
        basepalette = keptpalette;
        lastkeycode = 0;
    }
    // Tics of the game clock a call takes.
    template <typename F> static int32_t TicsOf(F f)
    {
        const int32_t start = ReadGameClock();
        f();
        return ReadGameClock() - start;
    }
    uint8_t palette[PALETTEBYTES] = {};
    uint8_t *keptpalette = nullptr;
};

TEST(CreditTimes, EachTableHasItsOwnRise)
{
    struct
    {
        int32_t table, y, tics;
    } const cases[] = {
        {0, 184, 5}, // (7700 - 6440) / 220
        {0, 0, 35},  {0, 10, 33}, {1, 0, 17}, {1, 190, 2}, {1, 76, 11},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(CreditLineTics(c.table, c.y), c.tics) << c.table << " " << c.y;
    }
}

TEST(CreditTables, BeginWithTheTitleAndEndEmptyAtTheTop)
{
    struct
    {
        const creditline_t *lines;
        int32_t count;
    } const tables[] = {{creditlines1, CREDITLINES1}, {creditlines2, CREDITLINES2}};
    for (const auto &t : tables)
    {
        EXPECT_STREQ(t.lines[0].text, "Korvane Credits");
        EXPECT_EQ(t.lines[0].y, 0);
        EXPECT_STREQ(t.lines[t.count - 1].text, "");
        EXPECT_EQ(t.lines[t.count - 1].y, 0);
        for (int32_t i = 1; i + 1 < t.count; i++)
        {
            EXPECT_GT(t.lines[i].y, t.lines[i - 1].y) << i;
            EXPECT_LE(t.lines[i].y, 190) << i;
        }
    }
}

TEST_F(EndGameTest, CreditLinesAndSlidesTakeTheirTicsAndNoneAsOne)
{
    DrawScreenLump(W_GetNumForName("vxllogo"));
    SaveScreenCopy();
    struct
    {
        int32_t tics;
        int32_t least, most;
    } const cases[] = {{5, 5, 7}, {35, 35, 37}, {1, 1, 3}, {0, 1, 3}, {-4, 1, 3}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.tics);
        int32_t credit = TicsOf([&] { EXPECT_FALSE(ScrollCreditLine(c.tics, 3, creditlines1)); });
        EXPECT_GE(credit, c.least);
        EXPECT_LE(credit, c.most);
        int32_t slide = TicsOf([&] { EXPECT_FALSE(SlideStoryText(10, 210, 10, 50, c.tics, "a")); });
        // The slide waits one tic before it starts.
        EXPECT_GE(slide, c.least + 1);
        EXPECT_LE(slide, c.most + 1);
    }
}

TEST_F(EndGameTest, AKeyEndsARisingLineAndASlideAtOnce)
{
    DrawScreenLump(W_GetNumForName("vxllogo"));
    SaveScreenCopy();
    keyalways = true;
    EXPECT_LE(TicsOf([] { EXPECT_TRUE(ScrollCreditLine(35, 0, creditlines1)); }), 2);
    EXPECT_LE(TicsOf([] { EXPECT_TRUE(SlideStoryText(0, 210, 0, 0, 140, "a\nb")); }), 3);
    EXPECT_LE(TicsOf([] { EXPECT_TRUE(ScrollStoryText(100, "a\nb\n", 140, 80)); }), 3);
}

// A key at any moment of the credits, on either page's rise or while a page stands, ends them
// there and is left for the titles, which open the main menu at it.
TEST_F(EndGameTest, AKeyAnywhereInTheCreditsEndsThemAndIsLeftForTheMenu)
{
    const int32_t full = TicsOf([] { ScrollingCredits(); });
    for (const int32_t percent : {10, 45, 80})
    {
        SCOPED_TRACE(percent);
        lastkeycode = 0;
        const int32_t keytic = full * percent / 100;
        keyat = fakeclock.now + static_cast<uint32_t>(keytic * 1000 / TICRATE);
        // The fade to black after it takes its ten steps.
        EXPECT_LE(TicsOf([] { ScrollingCredits(); }), keytic + 20);
        EXPECT_NE(lastkeycode, 0);
    }
}

TEST_F(EndGameTest, CreditTextBelowTheLayoutIsClipped)
{
    // The rising line starts 224 rows down: in the smallest build that is below the page.
    VL_ClearBuffer(drawpagestart, 0);
    SaveScreenCopy();
    std::vector<uint8_t> before(drawpagestart, drawpagestart + pagebytes);
    DrawStoryText(10, SCREENHEIGHT - 2, "Korvane\nCredits\nbelow");
    int32_t changedbelow = 0;
    for (int32_t i = 0; i < pagebytes; i++)
    {
        changedbelow += drawpagestart[i] != before[i] && i >= (SCREENHEIGHT - 2) * rowbytes;
    }
    // Only the two rows left on the page take ink; nothing past its end.
    EXPECT_GT(changedbelow, 0);
    for (int32_t i = 0; i < (SCREENHEIGHT - 2) * rowbytes; i++)
    {
        ASSERT_EQ(drawpagestart[i], before[i]) << i;
    }
}

TEST_F(EndGameTest, RisingTextsLeaveNoTrailBelowTheLayout)
{
    DrawScreenLump(W_GetNumForName("vxllogo"));
    SaveScreenCopy();
    const std::vector<uint8_t> backdrop(drawpagestart, drawpagestart + pagebytes);
    // Each ends well above row 200, after rising through the rows below it.
    const std::function<void()> risers[] = {
        [] { ScrollCreditLine(20, 3, creditlines1); },
        [] { SlideStoryText(10, 210, 10, 50, 20, "a rising\ntext"); },
    };
    for (const auto &rise : risers)
    {
        rise();
        for (int32_t i = 200 * rowbytes; i < pagebytes; i++)
        {
            ASSERT_EQ(drawpagestart[i], backdrop[i]) << "row " << i / rowbytes;
        }
    }
}

TEST_F(EndGameTest, StoryTextLongerThanTheWorkBufferIsDrawnWhole)
{
    VL_ClearBuffer(drawpagestart, 0);
    std::string text;
    for (int32_t line = 0; line < 12; line++)
    {
        text += "The world will not be safe\n";
    }
    DrawStoryText(0, 0, text.c_str());
    const int32_t lastrow = 11 * activefont->height;
    bool ink = false;
    for (int32_t r = lastrow; r < lastrow + activefont->height; r++)
    {
        for (int32_t x = 0; x < 200; x++)
        {
            ink |= drawpagestart[r * rowbytes + x] != 0;
        }
    }
    EXPECT_TRUE(ink) << "the twelfth line is drawn";
}

TEST(TitleScale, WrapsFromTheBottomOfTheRangeToFullSize)
{
    constexpr uint32_t rate = static_cast<uint32_t>(-16367503);
    struct
    {
        uint32_t tics;
        int32_t scale;
    } const cases[] = {{0, -32768}, {1, 32518}, {2, 32268}, {123, 2048}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(TitleScale(0x80000000u + rate * c.tics), c.scale) << c.tics;
    }
}

TEST_F(EndGameTest, WaitsForMusicEndWithoutItAndAreCapped)
{
    UseFakeSoundDriver();
    struct
    {
        int32_t started;
        bool playing;
        int32_t least, most;
    } const cases[] = {
        {0, false, 0, 0},                                  // no music device
        {1, false, 0, 0},                                  // nothing plays
        {1, true, MAXTITLEWAITTICS, MAXTITLEWAITTICS + 2}, // a song that never ends
    };
    for (const auto &c : cases)
    {
        musicstarted = c.started;
        fakesound.musicplaying = c.playing;
        const int32_t tics = TicsOf([] { WaitForSongOrKey(MAXTITLEWAITTICS); });
        EXPECT_GE(tics, c.least);
        EXPECT_LE(tics, c.most);
    }
    musicstarted = 0;
    RemoveFakeSoundDriver();
}

TEST_F(EndGameTest, PublisherTitleRunsItsTimeOrEndsAtAKey)
{
    // The fade in takes its time first; without music nothing is waited for after the turn.
    const int32_t full = TicsOf([] { PublisherTitle(); });
    EXPECT_GE(full, PUBLISHERTITLETICS);
    EXPECT_LE(full, PUBLISHERTITLETICS + 35);
    EXPECT_EQ(rotationscreenactive, 0);
    // A key a second in, while the mark turns.
    keyat = fakeclock.now + 1000;
    EXPECT_LE(TicsOf([] { PublisherTitle(); }), 40);
    EXPECT_EQ(rotationscreenactive, 0) << "the copy is freed";
}

TEST_F(EndGameTest, LarvaeLeftSendThePlayerBackToTheLevel)
{
    static_t larva = {};
    larva.itemnumber = LARVAITEM;
    static_t other = {};
    other.itemnumber = LARVAITEM + 1;
    static_t *keptstatics = staticlisthead;
    struct
    {
        std::vector<static_t *> statics;
        bool keys; // keys keep the long waits short, and skip the real end
        int32_t runstate;
    } const cases[] = {
        {{}, false, RUN_GAME_COMPLETED}, // every scene and picture of the good ending
        {{&other}, true, RUN_GAME_COMPLETED},
        {{&other, &larva}, true, RUN_WARPED},
        {{&larva}, false, RUN_WARPED},
    };
    for (const auto &c : cases)
    {
        staticlisthead = nullptr;
        for (static_t *s : c.statics)
        {
            s->statnext = staticlisthead;
            staticlisthead = s;
        }
        RunState = RUN_GAME_COMPLETED;
        gamestate.level = 8;
        keyalways = c.keys;
        PlayEndGameSequence();
        EXPECT_EQ(RunState, c.runstate);
        EXPECT_EQ(gamestate.level, c.runstate == RUN_WARPED ? 9 : 8)
            << "the bad ending sends the player back to the last level";
        EXPECT_EQ(screencopy, nullptr);
    }
    staticlisthead = keptstatics;
    RunState = RUN_TITLES;
}
} // namespace
