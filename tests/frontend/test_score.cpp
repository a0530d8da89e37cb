// The high-score table: where a new score goes, the table on the menu page, and entering a
// name from the game and from the control panel.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_score.h"
#include "frontend/kv_tally.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "menu_fixture.h"
#include "view/kv_bosslevel.h"
#include "view/kv_hudstat.h"
#include "world/kv_setup.h"

namespace
{
struct ScoreTest : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        memcpy(saved, highscores, sizeof(saved));
        // Rows of known scores, and names whose every byte is set, so a new row that kept
        // anything of an old one shows it.
        const int32_t scores[NUMHIGHSCORES] = {70000, 60000, 50000, 50000, 30000, 20000, 10000};
        const uint16_t levels[NUMHIGHSCORES] = {7, 6, 5, 3, 3, 2, 1};
        for (int32_t i = 0; i < NUMHIGHSCORES; i++)
        {
            memset(highscores[i].name, 'a' + i, sizeof(highscores[i].name) - 1);
            highscores[i].name[sizeof(highscores[i].name) - 1] = 0;
            highscores[i].score = scores[i];
            highscores[i].completed = levels[i];
            highscores[i].episode = 1;
        }
        gamestate.episode = 2;
    }
    void TearDown() override
    {
        memcpy(highscores, saved, sizeof(saved));
        gamestate = {};
        MenuTest::TearDown();
    }
    highscore_t saved[NUMHIGHSCORES];
};

TEST_F(ScoreTest, ANewScoreGoesAboveTheFirstRowItBeats)
{
    struct insertcase_t
    {
        int32_t score;
        uint16_t completed;
        int32_t row;
    };
    const insertcase_t cases[] = {
        {80000, 1, 0},               // above everything
        {60000, 7, 1},               // equal score, more levels: above
        {60000, 6, 2},               // equal score, equal levels: below
        {50000, 4, 3},               // between the two rows of 50000
        {50000, 2, 4},               // below both
        {10001, 0, 6},               // just beats the last row
        {10000, 1, -1},              // equal to the last row and no further: not entered
        {9999, 9, -1},  {0, 10, -1}, // a score of 0 only shows the table
    };
    for (const insertcase_t &c : cases)
    {
        SCOPED_TRACE(c.score);
        SCOPED_TRACE(c.completed);
        highscore_t before[NUMHIGHSCORES];
        memcpy(before, highscores, sizeof(before));
        ASSERT_EQ(InsertHighScore(c.score, c.completed, 3), c.row);
        if (c.row < 0)
        {
            EXPECT_EQ(memcmp(before, highscores, sizeof(before)), 0);
            continue;
        }
        for (int32_t i = 0; i < c.row; i++)
        {
            EXPECT_EQ(memcmp(&highscores[i], &before[i], sizeof(highscore_t)), 0) << i;
        }
        for (int32_t i = c.row + 1; i < NUMHIGHSCORES; i++)
        {
            EXPECT_EQ(memcmp(&highscores[i], &before[i - 1], sizeof(highscore_t)), 0) << i;
        }
        highscore_t expected = {};
        expected.score = c.score;
        expected.completed = c.completed;
        expected.episode = 3;
        EXPECT_EQ(memcmp(&highscores[c.row], &expected, sizeof(expected)), 0)
            << "the new row is zero past its fields";
        memcpy(highscores, before, sizeof(before));
    }
}

TEST_F(ScoreTest, CompletedLevelsPastTheSixthShowAsLetters)
{
    const std::pair<uint16_t, const char *> cases[] = {
        {1, "1"}, {6, "6"}, {7, "B"}, {8, "S"}, {9, "C"}, {10, "D"}, {11, "11"}, {65535, "65535"},
    };
    for (const auto &[level, text] : cases)
    {
        char shown[16];
        FormatCompletedLevel(shown, sizeof(shown), level);
        EXPECT_STREQ(shown, text) << level;
    }
}

TEST_F(ScoreTest, ALongNameFromTheFileStaysInItsColumn)
{
    // A name as long as the file's field, in the widest letter.
    memset(highscores[2].name, 'W', sizeof(highscores[2].name) - 1);
    ClearMenuBuf();
    DrawScoreTable();
    const int32_t y = 25 + 16 * 2;
    for (int32_t x = 122; x < 126; x++)
    {
        for (int32_t r = y; r < y + activefont->height; r++)
        {
            EXPECT_EQ(PagePixel(x, r), PlanePixel(x, r)) << x << "," << r;
        }
    }
    bool drawn = false;
    for (int32_t r = y; r < y + activefont->height; r++)
    {
        drawn |= PagePixel(26, r) != PlanePixel(26, r);
    }
    EXPECT_TRUE(drawn) << "the start of the name is there";
}

TEST_F(ScoreTest, ALowScoreShowsTheTableUntilAPressOrItsTime)
{
    // From the game: no key, and the table goes after its time.
    CloseMenuBuf();
    const uint32_t start = fakeclock.now;
    EnterHighScore(5000, 3, 0);
    EXPECT_FALSE(typisthung);
    EXPECT_GE(fakeclock.now - start, 150u * 1000 / 35 - 30);
    EXPECT_LT(fakeclock.now - start, 20000u);
    EXPECT_EQ(highscores[6].score, 10000);
    EXPECT_EQ(menubufstarted, 0) << "the game's call closes the page it opened";

    // From the control panel: until a key, then the back sound.
    OpenMenuBuf();
    Type({{SDLK_SPACE, 40}});
    fakesound.plays.clear();
    EnterHighScore(0, 0, 1);
    EXPECT_FALSE(typisthung);
    EXPECT_EQ(Sounds().back(), 1);
    EXPECT_EQ(menubufstarted, 1);
}

TEST_F(ScoreTest, AWinningScoreTakesTheTypedName)
{
    struct entrycase_t
    {
        int32_t inmenu;
        std::vector<keystep_t> keys;
        const char *name;
    };
    const entrycase_t cases[] = {
        {0, {{SDLK_a, 60}, {SDLK_n, 60}, {SDLK_n, 60}, {SDLK_RETURN, 60}}, "ann"},
        {1, {{SDLK_b, 60}, {SDLK_o, 60}, {SDLK_RETURN, 60}}, "bo"},
        // Eleven letters: the field takes ten.
        {1,
         {{SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_q, 40},
          {SDLK_RETURN, 60}},
         "qqqqqqqqqq"},
        {0, {{SDLK_z, 60}, {SDLK_ESCAPE, 60}}, ""},
    };
    for (const entrycase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        highscore_t before[NUMHIGHSCORES];
        memcpy(before, highscores, sizeof(before));
        if (!c.inmenu)
        {
            CloseMenuBuf();
        }
        Type(c.keys);
        // Level index 9 is the last level: the final level's letter.
        EnterHighScore(55000, 10, c.inmenu);
        EXPECT_FALSE(typisthung);
        EXPECT_STRCASEEQ(highscores[2].name, c.name);
        EXPECT_EQ(highscores[2].score, 55000);
        EXPECT_EQ(highscores[2].completed, 10);
        EXPECT_EQ(highscores[2].episode, 2);
        EXPECT_EQ(memcmp(&highscores[3], &before[2], sizeof(highscore_t)), 0);
        memcpy(highscores, before, sizeof(before));
        OpenMenuBuf();
    }
}

// A name entered reaches "scores.kor" as the entry ends, from the game and from the control
// panel alike: a program killed or crashing afterwards keeps it. A score that enters no row
// writes nothing, and neither does a run whose settings were never read (the file on the disk
// was not taken in, and is left as it is).
TEST_F(ScoreTest, AnEnteredScoreIsOnTheDiskAsTheEntryEnds)
{
    struct diskcase_t
    {
        const char *what;
        int32_t score;
        int32_t inmenu;
        uint8_t settings;
        std::vector<keystep_t> keys;
        const char *name; // the name in the file's row 2; nullptr: no file
    };
    const diskcase_t cases[] = {
        {"from the game", 55000, 0, 1, {{SDLK_a, 60}, {SDLK_l, 60}, {SDLK_RETURN, 60}}, "al"},
        {"from the panel", 55000, 1, 1, {{SDLK_b, 60}, {SDLK_RETURN, 60}}, "b"},
        {"a name given up", 55000, 0, 1, {{SDLK_z, 60}, {SDLK_ESCAPE, 60}}, ""},
        {"no row entered", 5000, 1, 1, {{SDLK_SPACE, 60}}, nullptr},
        {"settings never read", 55000, 0, 0, {{SDLK_c, 60}, {SDLK_RETURN, 60}}, nullptr},
    };
    TempDir dir;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    for (const diskcase_t &c : cases)
    {
        SCOPED_TRACE(c.what);
        highscore_t before[NUMHIGHSCORES];
        memcpy(before, highscores, sizeof(before));
        remove("scores.kor");
        settingsread = c.settings;
        if (!c.inmenu)
        {
            CloseMenuBuf();
        }
        Type(c.keys);
        EnterHighScore(c.score, 3, c.inmenu);
        EXPECT_FALSE(typisthung);
        if (c.name == nullptr)
        {
            EXPECT_FALSE(FileExists("scores.kor"));
        }
        else
        {
            uint8_t data[NUMHIGHSCORES * HIGHSCOREBYTES + 1] = {};
            FILE *file = fopen("scores.kor", "rb");
            EXPECT_NE(file, nullptr) << "the table is not on the disk";
            if (file != nullptr)
            {
                EXPECT_EQ(fread(data, 1, sizeof(data), file), sizeof(data) - 1);
                fclose(file);
            }
            const uint8_t *row = data + 2 * HIGHSCOREBYTES;
            EXPECT_STRCASEEQ(reinterpret_cast<const char *>(row), c.name);
            EXPECT_EQ(ReadLES32(row + 60), c.score);
            EXPECT_FALSE(FileExists("scores.kor.tmp"));
        }
        memcpy(highscores, before, sizeof(before));
        OpenMenuBuf();
    }
    settingsread = 0;
    EXPECT_EQ(chdir(here), 0);
}

// The screens that name a level agree on its area: the tally, a saved game's slot and the
// high-score table give its number within its episode (the table writes 7 to 10 as letters),
// and the last level, whose tally shows no number, has none on the slot either and is the final
// level's letter in the table.
TEST(LevelWords, TheTallyTheSaveSlotAndTheHighScoresNameTheSameArea)
{
    struct wordscase_t
    {
        int32_t level;
        const char *slot;  // the area after "E n A"
        const char *table; // episode, "-" and the completed column
    };
    const wordscase_t cases[] = {
        {0, "1", "1-1"}, {bosslevels[0].level, "7", "1-B"}, {7, "8", "1-S"},
        {8, "1", "2-1"}, {LASTBOSSLEVEL, "", "2-D"},
    };
    for (const wordscase_t &c : cases)
    {
        SCOPED_TRACE(c.level);
        SetEpisodeFromLevel(c.level);
        const int32_t episode = gamestate.episode;
        char slot[16];
        CP_FormatSlotArea(slot, sizeof(slot), episode, c.level);
        EXPECT_STREQ(slot, c.slot);
        char tally[16] = "";
        if (TallyShowsAreaNumber(c.level))
        {
            snprintf(tally, sizeof(tally), "%d",
                     static_cast<int>(GetLevelInEpisode(episode, c.level)));
        }
        EXPECT_STREQ(tally, c.slot) << "the tally's area";
        char level[16];
        FormatCompletedLevel(level, sizeof(level), HighScoreLevel(episode, c.level));
        EXPECT_EQ(std::to_string(episode) + "-" + level, c.table);
    }
    gamestate = {};
}
} // namespace
