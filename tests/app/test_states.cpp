#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "app/kv_frameloop.h"
#include "app/kv_gamekeys.h"
#include "app/kv_gameloop.h"
#include "app/kv_main.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_font.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_savegame.h"
#include "frontend/kv_titles.h"
#include "kv_fakeclock.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "program_fixture.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// A key is pressed once the clock reaches this (0: never).
uint32_t keypressms = 0;
// After that key, the reader of the tally clicks the mouse on every other sleep: a click leaves
// no key code behind for the next level.
bool clickafterkey = false;
bool clicking = false;
// N is held, for the yes/no questions.
bool holdn = false;
// Y is held: every question is answered yes.
bool holdy = false;

void PressKeyInTime()
{
    if (keypressms != 0 && fakeclock.now >= keypressms)
    {
        lastkeycode = 57;
        keypressms = 0;
        clicking = clickafterkey;
    }
    if (clicking)
    {
        mousebuttons ^= 1;
    }
    if (holdn)
    {
        keystate[sc_N] = 1;
    }
    if (holdy)
    {
        keystate[sc_Y] = 1;
    }
}

int32_t presents = 0;
std::vector<uint8_t> firstpresented, lastpresented;
// Every frame shown while keepshown is set, and whether a turned screen was drawn before it
// (rotationlastscale set back to -1 first).
bool keepshown = false;
std::vector<std::vector<uint8_t>> shownframes;
std::vector<bool> shownturned;

// Above 0: the frame that makes this many presents ends the play.
int32_t stopafterpresents = 0;

void CountPresent(const uint8_t *page, const uint8_t *)
{
    presents++;
    if (stopafterpresents > 0 && presents >= stopafterpresents)
    {
        RunState = RUN_TITLES;
    }
    if (firstpresented.empty())
    {
        firstpresented.assign(page, page + pagebytes);
    }
    lastpresented.assign(page, page + pagebytes);
    if (keepshown)
    {
        shownframes.emplace_back(page, page + pagebytes);
        shownturned.push_back(rotationlastscale >= 0);
    }
}

// What the player saw of the screen at each present or change of colours, while the boss
// screen waits for its key.
struct seen_t
{
    std::vector<uint8_t> screen;
    bool black; // every pixel shown in black
};
bool watchboss = false;
std::vector<seen_t> bossseen;

void SeeScreen(const uint8_t *screen, const uint8_t *colours)
{
    if (!watchboss || keypressms == 0)
    {
        return;
    }
    seen_t seen;
    seen.screen.assign(screen, screen + pagebytes);
    seen.black = true;
    for (uint8_t p : seen.screen)
    {
        seen.black &= colours[3 * p] == 0 && colours[3 * p + 1] == 0 && colours[3 * p + 2] == 0;
    }
    bossseen.push_back(seen);
}

void SeePresent(const uint8_t *page, const uint8_t *colours)
{
    CountPresent(page, colours);
    SeeScreen(page, colours);
}

void SeeColours(const uint8_t *colours)
{
    SeeScreen(VL_ComposeScreen(), colours);
}

uint8_t testpalette[768];

// The world step of the play tests: the first tic ends the level.
int32_t endingstate = RUN_LEVEL_COMPLETED;
void EndLevelThink(actor_t *)
{
    RunState = endingstate;
}
const state_t endstates[] = {{0, 5, 0, TH_Stand, 0, 0, 0}};

// The world step of the pause test: the first tic pauses, and the spinner is looked at then.
static_t *spinner = nullptr;
struct spinnerlook_t
{
    int32_t shapenum, frame, ticcount;
    int32_t clock;
} spinneratpause;
void PauseThink(actor_t *)
{
    if (!gamepaused)
    {
        gamepaused = 1;
        spinneratpause = {spinner->shapenum, spinner->frame, spinner->ticcount, ReadGameClock()};
    }
}

class GameStateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A forked child can inherit a lock another thread held at the fork and hang on it; the
        // exits below run in a fresh process instead.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ResetGameGlobals();
        // The level set-up reads the level file and the lumps from the current directory.
        ASSERT_NE(getcwd(startcwd, sizeof(startcwd)), nullptr);
        LinkSampleData(data.path);
        ASSERT_EQ(chdir(data.path.c_str()), 0);
        const char *files[] = {"ashfall.wad", "remote1.kvs", nullptr};
        W_InitFiles(files);
        smallfontdata = US_CacheFont("smallfont", PU_STATIC);
        activefont = smallfontdata;
        StartFakeClock();
        fakeclock.onsleep = PressKeyInTime;
        keypressms = 0;
        clickafterkey = false;
        clicking = false;
        presents = 0;
        VL_SetPresentHook(CountPresent);
        memcpy(savedthinks, thinkfunctions, sizeof(savedthinks));
        basepalette = testpalette;
        gameinprogress = 1;
    }

    void TearDown() override
    {
        clicking = false;
        mousebuttons = 0;
        VL_SetPresentHook(nullptr);
        VL_SetColoursHook(nullptr);
        watchboss = false;
        FreeCommandRings();
        EXPECT_EQ(chdir(startcwd), 0);
        memcpy(thinkfunctions, savedthinks, sizeof(savedthinks));
        StopFakeClock();
        basepalette = nullptr;
        RunState = RUN_TITLES;
        ResetGameGlobals();
    }

    static void Turn(int32_t state)
    {
        RunState = state;
        RunGameStateTurn();
    }

    // A level whose first world tic sets the run state.
    static void StartEndingLevel(int32_t state)
    {
        endingstate = state;
        thinkfunctions[TH_Stand] = EndLevelThink;
        actor_t *actor = GetNewActor();
        actor->which = WHICH_ACTOR;
        actor->obclass = inerttype;
        actor->z = groundz;
        actor->flags = FL_ACTIVE | FL_NOTINMAP;
        SetActorState(actor, &endstates[0]);
        AddToActiveList(actor);
        // Real rings, so a stop of the command clock (the zoom-in of a restored game) can be
        // started again.
        FreeCommandRings();
        InitCommandRings();
        controlsstarted = 1;
        oldpolltime = 0;
        // The frame's wait finds one tic to run.
        frametic = 0;
        SetGameClock(1);
    }

    thinkfunction_t savedthinks[NUMTHINKS];
    TempDir data;
    char startcwd[4096];
};
} // namespace

TEST_F(GameStateTest, DeathDuringDemoPlaybackEndsTheDemo)
{
    demoplayback = 1;
    playerstates[0].lives = 2;
    Turn(RUN_DIED);
    EXPECT_EQ(RunState, RUN_DEMO_DONE);
}

// The frame whose command finds the demo's last record runs its other world tics too; a death
// or a level's end among them still ends the demo.
TEST_F(GameStateTest, ADemoThatRanOutInTheFrameOfADeathOrALevelsEndEnds)
{
    for (int32_t state : {RUN_DIED, RUN_LEVEL_COMPLETED})
    {
        SCOPED_TRACE(state);
        uint8_t header[GAMESTATE_BYTES];
        WriteGameStateRecord(&gamestate, header);
        ASSERT_TRUE(LoadDemoBytes(header, sizeof(header)));
        SetupDemoPlayback();
        CheckDemoEnd();
        ASSERT_EQ(demoplayback, 0);
        playerstates[0].lives = 2;
        Turn(state);
        EXPECT_EQ(RunState, RUN_TITLES);
        EXPECT_EQ(gameinprogress, 0);
        EXPECT_EQ(demoplaybackended, 0);
    }
}

TEST_F(GameStateTest, DeathWithALifeLeftRebuildsTheLevel)
{
    playerstates[0].lives = 0;
    Turn(RUN_DIED);
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(levelfirstframe, 1);
}

TEST_F(GameStateTest, GameOverResetsThePlayerForTheNextGame)
{
    playerstates[0].lives = -1;
    playerstates[0].weapon = 5;
    playerstates[0].lifepoints = 40;
    gamestate.score = 5000;
    Turn(RUN_DIED);
    EXPECT_EQ(RunState, RUN_TITLES);
    EXPECT_EQ(gameinprogress, 0);
    EXPECT_EQ(gamestate.score, 0);
    EXPECT_EQ(playerstates[0].lives, 3);
    EXPECT_EQ(playerstates[0].weapon, 0);
    EXPECT_EQ(playerstates[0].lifepoints, 0);
}

TEST_F(GameStateTest, GameOverInTimeLimitModeEndsTheProgram)
{
    playerstates[0].lives = -1;
    timelimitmode = 1;
    EXPECT_EXIT(Turn(RUN_DIED), ::testing::ExitedWithCode(0), "");
}

TEST_F(GameStateTest, RefusedQuickLoadIsNotAskedAgain)
{
    EXPECT_EQ(AskQuickLoad(), 0);
    canquickload = 1;
    holdn = true;
    EXPECT_EQ(AskQuickLoad(), 0); // the dialog answers no
    holdn = false;
    keystate[sc_N] = 0;
    EXPECT_EQ(canquickload, 0);
}

TEST_F(GameStateTest, TheQuickLoadQuestionHasItsOwnTitleWhateverMenuCameLast)
{
    for (const char *last : {"Save Game", "Load Game"})
    {
        OpenMenuBuf();
        SetMenuTitle(last);
        CloseMenuBuf();
        canquickload = 1;
        holdn = true;
        EXPECT_EQ(AskQuickLoad(), 0);
        holdn = false;
        keystate[sc_N] = 0;
        EXPECT_STREQ(menutitle, "Quick Load") << "after " << last;
    }
}

// After a death, a quick load of a file that is refused ends the question: the death goes on
// to a new life instead of asking again and again.
TEST_F(GameStateTest, AQuickLoadRefusedAfterADeathIsNotAskedAgain)
{
    // Its checksum right: the file is refused without the question.
    std::vector<uint8_t> damaged(4 + SAVEHEADERBYTES + 40, 0x5A);
    memcpy(damaged.data(), "KORV", 4);
    const int32_t body = static_cast<int32_t>(damaged.size()) - 4;
    WriteLE32(damaged.data() + body, Crc16Block(damaged.data(), body));
    char path[KV_MAXPATH];
    SavedGameName(0, path, sizeof(path));
    FILE *file = fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(damaged.data(), 1, damaged.size(), file), damaged.size());
    fclose(file);
    CP_ScanSavedGames();
    ASSERT_TRUE(savedslotused[0]);
    canquickload = 1;
    holdy = true;
    EXPECT_EQ(AskQuickLoad(), 0);
    holdy = false;
    keystate[sc_Y] = 0;
    EXPECT_EQ(canquickload, 0);
    EXPECT_EQ(AskQuickLoad(), 0);
    remove(path);
}

TEST_F(GameStateTest, WhilePausedNoPickUpSpins)
{
    gamestate.level = 0;
    Turn(RUN_WARPED);
    spinner = SpawnStatic(localplayer->tilex, localplayer->tiley, 15, -1);
    ASSERT_NE(spinner->flags & SF_ANIMATED, 0u);
    AddToActiveStatics(spinner);
    StartEndingLevel(RUN_PLAYING);
    thinkfunctions[TH_Stand] = PauseThink;
    levelfirstframe = 0;
    presents = 0;
    stopafterpresents = 40;
    Turn(RUN_PLAYING);
    stopafterpresents = 0;
    ASSERT_EQ(gamepaused, 1);
    EXPECT_GE(ReadGameClock() - spinneratpause.clock, 20) << "the paused frames took their time";
    EXPECT_EQ(spinner->shapenum, spinneratpause.shapenum);
    EXPECT_EQ(spinner->frame, spinneratpause.frame);
    EXPECT_EQ(spinner->ticcount, spinneratpause.ticcount);
    gamepaused = 0;
    spinner = nullptr;
}

TEST_F(GameStateTest, WarpRebuildsTheLevelFromTheStart)
{
    gamestate.leveltime = 500;
    gamestate.framecount = 90;
    shaketime = 40;
    Turn(RUN_WARPED);
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(gamestate.leveltime, 0);
    EXPECT_EQ(gamestate.framecount, 0);
    EXPECT_EQ(levelfirstframe, 1);
    EXPECT_EQ(shaketime, SHAKE_NONE);
}

TEST_F(GameStateTest, LevelEndGoesToTheMapOfTheExit)
{
    for (int32_t keepclock = 0; keepclock < 2; keepclock++)
    {
        ReadKORVMap("ASHFALL.KVL", 0);
        int32_t next = GetNextMap(0, 0);
        ASSERT_GE(next, 1);
        timelimitmode = static_cast<uint8_t>(keepclock);
        gamestate.level = 0;
        gamestate.leveltime = 300;
        clicking = true;
        Turn(RUN_LEVEL_COMPLETED);
        clicking = false;
        mousebuttons = 0;
        EXPECT_EQ(RunState, RUN_PLAYING);
        EXPECT_EQ(gamestate.level, next);
        EXPECT_EQ(levelfirstframe, 1);
        // The time limit runs on across levels.
        EXPECT_EQ(gamestate.leveltime, keepclock ? 300 : 0);
    }
}

TEST_F(GameStateTest, DefeatedBossShowsItsPortraitUntilAKey)
{
    struct bosscase_t
    {
        int32_t level;
        bool screen;
    };
    // The episode's bosses stand on levels 6 to 9, the final boss on the last; level 3 has no
    // portrait of its own, so it shows the backdrop alone. Where the serpent only flees to its
    // path (a level the sample episode has not got) the tally comes at once.
    const bosscase_t cases[] = {{3, true}, {6, true}, {7, true}, {8, true}, {9, true}, {30, false}};
    std::vector<std::vector<uint8_t>> screens;
    for (const bosscase_t &c : cases)
    {
        SCOPED_TRACE(c.level);
        ReadKORVMap("ASHFALL.KVL", 0);
        gamestate.level = c.level;
        presents = 0;
        firstpresented.clear();
        keypressms = fakeclock.now + 5000;
        clickafterkey = true;
        Turn(RUN_BOSS_DEFEATED);
        clicking = false;
        mousebuttons = 0;
        EXPECT_EQ(RunState, RUN_PLAYING);
        EXPECT_EQ(gamestate.level, 1);
        EXPECT_EQ(lastkeycode, 0) << "the key that ended the screen is used up";
        // The tally that follows presents its own screens in every case; the boss screen comes
        // first.
        ASSERT_GT(presents, 0);
        if (c.screen)
        {
            // The backdrop's glow is lit at the middle of the screen.
            EXPECT_NE(firstpresented[100 * rowbytes + 160], 0);
            screens.push_back(firstpresented);
        }
        else
        {
            EXPECT_NE(firstpresented, screens[0]) << "the backdrop alone was shown";
        }
    }
    // Each boss has a portrait of its own over the backdrop.
    for (size_t i = 0; i < screens.size(); i++)
    {
        for (size_t j = i + 1; j < screens.size(); j++)
        {
            EXPECT_NE(screens[i], screens[j])
                << "levels " << cases[i].level << " and " << cases[j].level;
        }
    }
}

// The boss screen comes in once from black, whole: nothing of its backdrop shows before the
// portrait and caption are on it, and it does not go dark again before its key.
TEST_F(GameStateTest, TheBossScreenFadesInOnceWithItsPortrait)
{
    uint8_t palette[PALETTEBYTES];
    memcpy(palette, W_CacheLumpByName("pal", PU_CACHE, nullptr, 1), sizeof(palette));
    VL_PaletteTo6Bit(palette);
    basepalette = palette;
    VL_SetPresentHook(SeePresent);
    VL_SetColoursHook(SeeColours);
    watchboss = true;
    for (int32_t level : {3, 6, 7, 8, 9})
    {
        SCOPED_TRACE(level);
        ReadKORVMap("ASHFALL.KVL", 0);
        gamestate.level = level;
        // The level's last frame, in its colours.
        memset(drawpagestart, 77, pagebytes);
        VL_SetScreenMode(SCREEN_WHOLE);
        VL_SetGammaPalette(palette);
        palettefaded = 0;
        bossseen.clear();
        keypressms = fakeclock.now + 5000;
        clickafterkey = true;
        Turn(RUN_BOSS_DEFEATED);
        clicking = false;
        mousebuttons = 0;
        ASSERT_FALSE(bossseen.empty());
        // The screen as it stood when the key came.
        const std::vector<uint8_t> &page = bossseen.back().screen;
        ASSERT_FALSE(bossseen.back().black);
        // The first step lit, the first lit with another screen, the first dark after a lit one.
        const size_t none = bossseen.size();
        size_t lit = none, other = none, darkagain = none;
        for (size_t i = 0; i < bossseen.size(); i++)
        {
            const seen_t &seen = bossseen[i];
            lit = !seen.black && lit == none ? i : lit;
            other = !seen.black && seen.screen != page && other == none ? i : other;
            darkagain = seen.black && lit < i && darkagain == none ? i : darkagain;
        }
        EXPECT_EQ(other, none) << "of " << none << " steps, this one shows another screen";
        EXPECT_EQ(darkagain, none)
            << "of " << none << " steps, this one is dark again after " << lit << " was lit";
    }
}

// The story page before a boss level tells of that boss's level: the keep's before Dravos's
// foundry, the machinery before the dark monk's engine cloister, the undead before the last
// level's undercroft.
TEST_F(GameStateTest, EachBossLevelIsIntroducedByItsOwnStoryPage)
{
    struct introcase_t
    {
        int32_t level;
        int32_t y;
        const char *lump; // nullptr: no page
        const char *text;
    } const cases[] = {
        {5, 0, nullptr, nullptr},
        {6, 0, nullptr, nullptr},
        {7, 0, "epi12", "The PACK makes their way\ninto the main keep."},
        {8, 20, "epi23",
         "The PACK stands before a pair\nof ominous wooden doors.\nThe sounds of machinery and\n"
         "servomotors fill the air.\n"},
        {9, 0, "epi34",
         "Stairs lead down beneath the\nkeep.  From behind the doors\ncome the moans of the "
         "undead."},
    };
    quickstartoption = 0;
    for (const introcase_t &c : cases)
    {
        SCOPED_TRACE(c.level);
        gamestate.level = c.level;
        presents = 0;
        lastpresented.clear();
        keypressms = fakeclock.now + 100;
        EpisodeIntro();
        EXPECT_EQ(lastkeycode, 0);
        if (c.lump == nullptr)
        {
            EXPECT_EQ(presents, 0);
            continue;
        }
        ASSERT_GT(presents, 0);
        const std::vector<uint8_t> shown = lastpresented;
        keypressms = fakeclock.now + 100;
        ShowStoryCaption(c.y, c.lump, 10, c.text);
        EXPECT_EQ(shown, lastpresented);
        lastkeycode = 0;
    }
}

TEST_F(GameStateTest, DemoEndReturnsToTheTitles)
{
    demoplayback = 1;
    gamestate.leveltime = 77;
    Turn(RUN_DEMO_DONE);
    EXPECT_EQ(RunState, RUN_TITLES);
    EXPECT_EQ(demoplayback, 0);
    EXPECT_EQ(gameinprogress, 0);
    EXPECT_EQ(gamestate.leveltime, 0);
}

TEST_F(GameStateTest, DemoExitLeavesWhenADemoEnds)
{
    demoexitoption = 1;
    EXPECT_EXIT(Turn(RUN_DEMO_DONE), ::testing::ExitedWithCode(0), "");
}

TEST_F(GameStateTest, AttractLoopPassesOverADamagedDemo)
{
    uint8_t header[GAMESTATE_BYTES];
    WriteGameStateRecord(&gamestate, header);
    WriteTextFile("demo2_0.dmo", std::string(reinterpret_cast<char *>(header), sizeof(header)));
    WriteTextFile("demo1_0.dmo", "not a demo");
    attractdemo = 3; // demo 1 is tried first
    Turn(RUN_TITLES);
    EXPECT_EQ(RunState, RUN_PLAY_DEMO);
    EXPECT_EQ(attractdemo, 1);
    EXPECT_NE(demobuffer, nullptr);
    FreeDemo();
    attractdemo = -1;
}

std::vector<uint32_t> presenttimes;

void RecordPresentTime(const uint8_t *, const uint8_t *)
{
    presenttimes.push_back(fakeclock.now);
}

// A key in any wait of the titles ends them there and is left for the main menu: the cinematics,
// the thunder's dark, the rating mark, a credits page, the scores, the story page.
TEST_F(GameStateTest, AKeyAnywhereInTheTitlesEndsThemThereAndIsLeftForTheMenu)
{
    // With no demo to end on, DEMOEXIT makes it one round.
    demoexitoption = 1;
    VL_SetPresentHook(RecordPresentTime);
    presenttimes.clear();
    const uint32_t begun = fakeclock.now;
    AttractLoop();
    const std::vector<uint32_t> shown = presenttimes;
    ASSERT_GT(shown.size(), 10u);
    std::vector<uint32_t> moments;
    for (size_t i = 1; i < shown.size(); i++)
    {
        if (shown[i] - shown[i - 1] >= 1000)
        {
            moments.push_back((shown[i - 1] + shown[i]) / 2 - begun);
        }
    }
    ASSERT_GE(moments.size(), 4u) << "the round has its waits";
    // In the two title cinematics, which end at a press: the first runs about 9 s after its
    // fade, the second about 7 s after it.
    moments.insert(moments.end(), {2000u, 6000u, 11000u, 14000u});
    for (uint32_t moment : moments)
    {
        SCOPED_TRACE("a key " + std::to_string(moment) + " ms in");
        presenttimes.clear();
        lastkeycode = 0;
        const uint32_t start = fakeclock.now;
        keypressms = start + moment;
        AttractLoop();
        EXPECT_NE(lastkeycode, 0);
        // The fade to black it may be in goes on to its end, and no further.
        EXPECT_LE(fakeclock.now, start + moment + 1000);
    }
    demoexitoption = 0;
    lastkeycode = 0;
}

TEST_F(GameStateTest, DemoStartsBuildTheirLevel)
{
    for (int32_t state : {RUN_RECORD_DEMO, RUN_PLAY_DEMO})
    {
        levelfirstframe = 0;
        Turn(state);
        EXPECT_EQ(RunState, RUN_PLAYING);
        EXPECT_EQ(levelfirstframe, 1);
    }
}

TEST_F(GameStateTest, CompletedGameEntersTheScoresAndReturnsToTheTitles)
{
    Turn(RUN_GAME_COMPLETED);
    EXPECT_EQ(RunState, RUN_TITLES);
    EXPECT_EQ(gameinprogress, 0);
}

TEST_F(GameStateTest, BattleOverLeadsToTheTitlesInTheSameTurn)
{
    // A DEMOEXIT run has nobody at the keys: the statistics pages do not wait, the titles then
    // run in the same turn, and leave the program at their end instead of the main menu.
    nowaitoption = 1;
    demoexitoption = 1;
    EXPECT_EXIT(Turn(RUN_BATTLE_DONE), ::testing::ExitedWithCode(0), "");
}

// The frames drawn between a battle and the next (the next game's set-up draws them) must find
// no actor of the level the battle's end purged: its player's actor went with the zone.
void SayWhatIsLeftOfTheLevel()
{
    fprintf(stderr,
            localplayer == nullptr && playerobjects[0] == nullptr && actorlisthead == nullptr
                ? "nothing of the level is left\n"
                : "the purged level's actors are still pointed at\n");
}

TEST_F(GameStateTest, TheEndOfABattleLeavesNothingPointingIntoItsLevel)
{
    nowaitoption = 1;
    demoexitoption = 1;
    StartEndingLevel(RUN_BATTLE_DONE);
    localplayer = playerobjects[0] = actorlisthead;
    EXPECT_EXIT(
        {
            atexit(SayWhatIsLeftOfTheLevel);
            Turn(RUN_BATTLE_DONE);
        },
        ::testing::ExitedWithCode(0), "nothing of the level is left");
}

TEST_F(GameStateTest, DemoExitLeavesAtTheTitles)
{
    nowaitoption = 1;
    demoexitoption = 1;
    EXPECT_EXIT(Turn(RUN_TITLES), ::testing::ExitedWithCode(0), "");
}

TEST_F(GameStateTest, UnusedRunStatesDoNothing)
{
    for (int32_t state : {5, 6, 7, 18, -1})
    {
        Turn(state);
        EXPECT_EQ(RunState, state);
    }
}

TEST_F(GameStateTest, NewGameStartsOnTheWarpLevelWithItsLives)
{
    struct newgamecase_t
    {
        int32_t battlemode;
        uint8_t timelimit;
        int32_t level;
        int32_t difficulty;
        int32_t lives;
    };
    defaultdifficulty = 1;
    const newgamecase_t cases[] = {
        {0, 0, 2, 1, 3},
        {0, 1, 2, 1, 1},
        {2, 0, 1, 3, 3}, // battle: the level stays, the difficulty is the hardest
    };
    for (const newgamecase_t &c : cases)
    {
        gamestate.battlemode = c.battlemode;
        gamestate.level = 1;
        gamestate.score = 900;
        timelimitmode = c.timelimit;
        warplevel = 2;
        Turn(RUN_NEW_GAME);
        EXPECT_EQ(RunState, RUN_PLAYING);
        EXPECT_EQ(gamestate.level, c.level);
        EXPECT_EQ(gamestate.difficulty, c.difficulty);
        EXPECT_EQ(gamestate.score, 0);
        EXPECT_EQ(playerstates[0].lives, c.lives);
        // The play screen drawn at the end of the turn was the level's first frame.
        EXPECT_EQ(levelfirstframe, 0);
    }
}

TEST_F(GameStateTest, NewGameRefusesRecordsOutOfRange)
{
    gamestate.battlemode = 10;
    EXPECT_FATAL(Turn(RUN_NEW_GAME), "Battle mode 10 is not one of 0..9");
    gamestate.battlemode = 0;
    playerstates[0].character = 5;
    EXPECT_FATAL(Turn(RUN_NEW_GAME), "NewGameReset: character 5 is not one of 5");
}

TEST_F(GameStateTest, NetworkPeerWithAnOlderRecordIsFatal)
{
    networkgame = 1;
    numplayers = 2;
    warplevel = 2; // a level without story pages
    gamestate.version = 13;
    // The message prints word by word.
    EXPECT_FATAL(Turn(RUN_NEW_GAME),
                 "This version of Korvane \\(1\\.4\\) is incompatible with version 1\\.3\\.");
    // Compared unsigned: a negative version is a very new one.
    gamestate.version = -1;
    Turn(RUN_NEW_GAME);
    EXPECT_EQ(RunState, RUN_PLAYING);
}

TEST_F(GameStateTest, TeamPlayNeedsEnoughTeams)
{
    struct teamcase_t
    {
        int32_t battlemode;
        int32_t colours[3];
        int32_t runstate;
    };
    const teamcase_t cases[] = {
        {4, {2, 2, 2}, RUN_TITLES}, // everyone in one colour
        {4, {2, 5, 2}, RUN_PLAYING},
        {9, {1, 2, 3}, RUN_TITLES}, // capture needs exactly two teams
        {9, {1, 2, 1}, RUN_PLAYING},
    };
    networkgame = 1;
    numplayers = 3;
    // A battle that starts waits for a key on its loading screen.
    void (*const savedwait)() = battlestartwait;
    battlestartwait = [] {};
    for (const teamcase_t &c : cases)
    {
        gamestate.battlemode = c.battlemode;
        gamestate.level = 1; // a level without story pages
        gamestate.teamplay = 1;
        for (int32_t i = 0; i < 3; i++)
        {
            playerstates[i].uniformcolor = c.colours[i];
        }
        // The warning waits for a key.
        keypressms = c.runstate == RUN_TITLES ? fakeclock.now + 500 : 0;
        Turn(RUN_NEW_GAME);
        EXPECT_EQ(RunState, c.runstate) << c.battlemode << " " << c.colours[1];
    }
    battlestartwait = savedwait;
    gamestate.battlemode = 0;
    gamestate.teamplay = 0;
    ClearBattleSession();
}

TEST(CountTeams, CountsDistinctColoursOfThePlayersInTheGame)
{
    int32_t savedplayers = numplayers;
    const int32_t colours[] = {3, 3, 0, 10, 0, 7};
    for (int32_t i = 0; i < 6; i++)
    {
        playerstates[i].uniformcolor = colours[i];
    }
    numplayers = 6;
    EXPECT_EQ(CountTeams(), 4);
    numplayers = 2;
    EXPECT_EQ(CountTeams(), 1);
    numplayers = savedplayers;
}

TEST_F(GameStateTest, PlayArmsTheLevelStartZoomOnlyForSinglePlayStartedNormally)
{
    struct playcase_t
    {
        uint8_t quickstart;
        uint8_t network;
        uint8_t zoom;
    };
    const playcase_t cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const playcase_t &c : cases)
    {
        StartEndingLevel(RUN_LEVEL_COMPLETED);
        clockstopatstart = 0;
        quickstartoption = c.quickstart;
        networkgame = c.network;
        gamestate.leveltime = 50;
        Turn(RUN_PLAYING);
        EXPECT_EQ(RunState, RUN_LEVEL_COMPLETED);
        EXPECT_EQ(clockstopatstart, c.zoom);
        EXPECT_EQ(quickstartoption, 0);
        // The level clock starts again with the level, and ran one tic.
        EXPECT_EQ(gamestate.leveltime, 1);
        ResetActorLists();
    }
}

TEST_F(GameStateTest, TimeLimitAndRestoredGamesKeepTheLevelClock)
{
    for (int32_t c = 0; c < 2; c++)
    {
        StartEndingLevel(RUN_LEVEL_COMPLETED);
        timelimitmode = c == 0;
        restoringgame = c == 1;
        gamestate.leveltime = 50;
        Turn(RUN_PLAYING);
        EXPECT_EQ(gamestate.leveltime, 51);
        EXPECT_EQ(restoringgame, 0);
        ResetActorLists();
    }
}

namespace
{
// A frame of the paused loop: its tic step, then the view or the screen saver.
void PausedFrame()
{
    PausedTicLoop();
    if (screensaverarmed)
    {
        RenderFrame();
    }
    else
    {
        StepScreenSaver();
    }
}

// Into the control panel and out again, as Esc does; a restore then starts the level again
// without an unpause, as the frame loop does.
void VisitPanel(bool restore)
{
    OpenMenuBuf();
    CP_EnterControlPanel();
    CP_LeaveControlPanel();
    CloseMenuBuf();
    if (restore)
    {
        gamepaused = 0;
        ZoomInView();
    }
    else
    {
        DrawPlayScreen(0);
    }
}
} // namespace

// The shrinking picture of a death starts as the screen was shown last: whatever the pause
// before it saw (the view made smaller, the screen saver, the panel, a restore), no copy of an
// older paused screen is turned in its place.
TEST_F(GameStateTest, TheDeathZoomStartsFromTheViewShownLast)
{
    struct
    {
        const char *name;
        bool saver;   // the pause lasted long enough for the screen saver
        bool panel;   // the panel was visited while paused
        bool restore; // a game was restored from it
    } const cases[] = {
        {"the view made smaller while paused", false, false, false},
        {"the same while the screen saver ran", true, false, false},
        {"the panel visited while the screen saver ran", true, true, false},
        {"a game restored while the screen saver ran", true, true, true},
        {"a game restored while paused", false, true, true},
    };
    const controlpanelcalls_t keptpanel = controlpanelcalls;
    void (*const keptunpause)() = commandcalls.unpausescreen;
    controlpanelcalls = {nullptr, ScreenSaverRan, ArmScreenSaver};
    commandcalls.unpausescreen = EndPausedScreenSaver;
    // The turned screen needs the sines.
    InitViewTables();
    const int32_t keptblank = blanktime;
    const int32_t keptviewsize = viewsize;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        gamestate.level = 0;
        Turn(RUN_WARPED);
        levelfirstframe = 0;
        FreeCommandRings();
        InitCommandRings();
        controlsstarted = 1;
        oldpolltime = ReadGameClock();
        frametic = oldpolltime;
        screensaverarmed = 1;
        viewsize = 9;
        DrawPlayScreen(1);

        // Paused (the pause command's effect), for a second or until the screen saver starts.
        gamepaused = 1;
        pausetime = oldpolltime;
        blanktime = 35;
        for (int32_t frame = 0; frame < 200 && (c.saver ? screensaverarmed : frame < 2); frame++)
        {
            PausedFrame();
        }
        EXPECT_EQ(screensaveractive, c.saver ? 1 : 0);
        if (c.panel)
        {
            VisitPanel(c.restore);
            // Whatever comes next, the panel drew over the paused screen: the saver is over, and
            // the next one waits for the blank time again.
            EXPECT_EQ(screensaveractive, 0) << "the screen saver outlived the panel";
            EXPECT_EQ(rotationscreenactive, 0);
        }
        for (int32_t press = 0; press < 3; press++)
        {
            viewsize--;
            DrawPlayScreen(1);
            if (gamepaused)
            {
                PausedFrame();
                EXPECT_EQ(screensaveractive, c.saver && !c.panel ? 1 : 0);
            }
        }
        if (gamepaused)
        {
            gamepaused = 0;
            commandcalls.unpausescreen();
        }
        RenderFrame();

        // Deaths until one shows the view turned away: its first picture is the screen as
        // shown just before it.
        shownframes.clear();
        shownturned.clear();
        keepshown = true;
        size_t turned = 0;
        for (int32_t death = 0; death < 8 && turned == 0; death++)
        {
            localplayer->state = &states[S_PLAYER_STAND];
            localplayer->target = nullptr;
            playerstates[0].lives = 2;
            rotationlastscale = -1;
            RunPlayerDeath();
            for (size_t i = 1; i < shownframes.size() && turned == 0; i++)
            {
                turned = shownturned[i] ? i : 0;
            }
        }
        keepshown = false;
        EXPECT_GT(turned, 0u) << "no death turned the view";
        EXPECT_TRUE(turned == 0 || shownframes[turned] == shownframes[turned - 1])
            << "the zoom turns another picture than the screen shown";
        StopScreenSaver();
        gamepaused = 0;
    }
    blanktime = keptblank;
    viewsize = keptviewsize;
    controlpanelcalls = keptpanel;
    commandcalls.unpausescreen = keptunpause;
    screensaverarmed = 1;
}
