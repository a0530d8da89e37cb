// The loading screen over the pre-cache and the holiday pictures.
#include "frontend/kv_loadscreen.h"

#include <cstring>

#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_testdate.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "world/kv_cache.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
// The battle start's own wait, taken before any test puts its no-wait in.
void (*const realbattlestartwait)() = battlestartwait;

void KeyAfterTwentySleeps()
{
    if (fakeclock.sleeps >= 20)
    {
        lastkeycode = 57;
    }
}

// The sample archive open, the pre-cache's loading screen installed and a single-player level.
struct LoadScreenTest : ::testing::Test
{
    void SetUp() override
    {
        StartTestZones();
        InstallProgramCalls();
        const char *files[] = {KORV_DATA_DIR "/ashfall.wad", nullptr};
        W_InitFiles(files);
        VL_SetupPage();
        smallfontdata = nullptr; // a font cached from another test's archive
        battleactive = 0;
        restoringgame = 0;
    }
    void TearDown() override
    {
        EndPreCache();
        restoringgame = 0;
    }
};

calendardate_t Date(int day, int month, int weekday)
{
    calendardate_t date = {};
    date.day = static_cast<uint8_t>(day);
    date.month = static_cast<uint8_t>(month);
    date.year = 2024;
    date.weekday = static_cast<uint8_t>(weekday);
    return date;
}

// The loading backdrop's pixel at (x, y): four planes of 80 x 200 after two header bytes.
uint8_t BackdropPixel(int32_t x, int32_t y)
{
    const uint8_t *mmbk =
        static_cast<const uint8_t *>(W_CacheLumpByName("mmbk", PU_CACHE, nullptr, 1));
    return mmbk[2 + (x & 3) * 16000 + y * 80 + x / 4];
}
} // namespace

TEST_F(LoadScreenTest, TheLoadingScreenShowsTheLevelAndNothingWhileRestoring)
{
    VL_ClearScreen(0);
    restoringgame = 1;
    BeginPreCache();
    for (int32_t i = 0; i < 320 * 200; i += 97)
    {
        ASSERT_EQ(drawbuffer[rowoffsets[i / 320] + i % 320], 0) << "nothing drawn";
    }
    EndPreCache();
    restoringgame = 0;

    UL_CopyString(levelname, "Ashen Gate");
    BeginPreCache();
    // The backdrop everywhere but where the texts stand: the episode, the area, the name.
    int32_t differs[3] = {};
    const int32_t rows[3] = {8, 8, 144};
    const int32_t lefts[3] = {16, 240, 110};
    const int32_t widths[3] = {60, 60, 100};
    for (int32_t t = 0; t < 3; t++)
    {
        for (int32_t y = rows[t]; y < rows[t] + 6; y++)
        {
            for (int32_t x = lefts[t]; x < lefts[t] + widths[t]; x++)
            {
                differs[t] += drawbuffer[rowoffsets[y] + x] != BackdropPixel(x, y);
            }
        }
        EXPECT_GT(differs[t], 10) << "text " << t;
    }
    EXPECT_EQ(drawbuffer[rowoffsets[100] + 160], BackdropPixel(160, 100));
}

TEST(HolidayPictures, EachHolidayHasItsHatAndOtherDaysNone)
{
    struct
    {
        int day, month, weekday;
        const char *picture;
    } const days[] = {
        {24, 12, 3, "santahat"}, {25, 12, 4, "santahat"}, {26, 12, 5, nullptr},
        {31, 12, 3, nullptr},    {5, 5, 1, "sombrero"},   {4, 7, 5, "amflag"},
        {31, 10, 5, "witchhat"}, {15, 4, 1, "esterhat"},  {21, 4, 1, "esterhat"},
        {14, 4, 1, nullptr},     {22, 4, 1, nullptr},     {16, 4, 2, nullptr},
        {1, 1, 2, nullptr},
    };
    for (const auto &d : days)
    {
        calendardate_t date = Date(d.day, d.month, d.weekday);
        const char *picture = HolidayPictureForDate(&date);
        if (d.picture == nullptr)
        {
            EXPECT_EQ(picture, nullptr) << d.day << "." << d.month;
        }
        else
        {
            ASSERT_NE(picture, nullptr) << d.day << "." << d.month;
            EXPECT_STREQ(picture, d.picture);
        }
        SetCalendarDateOverride(&date);
        EXPECT_EQ(IsChristmasDate(), d.month == 12 && (d.day == 24 || d.day == 25));
    }
    PinOrdinaryDay();
}

TEST(HolidayPictures, EveryHolidayPictureIsInTheSampleData)
{
    StartTestZones();
    const char *files[] = {KORV_DATA_DIR "/ashfall.wad", nullptr};
    W_InitFiles(files);
    for (const char *name : {"santahat", "sombrero", "amflag", "witchhat", "esterhat", "cachebar",
                             "led1", "led2", "mmbk"})
    {
        EXPECT_GE(W_FindLump(name), 0) << name;
    }
}

TEST_F(LoadScreenTest, TheBattleStartWaitSleepsUntilAKey)
{
    StartFakeClock();
    fakeclock.onsleep = KeyAfterTwentySleeps;
    ExpectWaitSleeps("WaitForBattleStart", realbattlestartwait);
    StopFakeClock();
}

// A network game's nodes meet in the clock sync after the level loads; a node waiting at its
// keys here would hold all of them, and a headless one for ever.
TEST_F(LoadScreenTest, TheBattleStartDoesNotWaitInANetworkGame)
{
    StartFakeClock();
    networkgame = 1;
    realbattlestartwait();
    EXPECT_EQ(fakeclock.sleeps, 0);
    networkgame = 0;
    StopFakeClock();
}
