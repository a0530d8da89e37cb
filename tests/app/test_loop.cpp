/*
 * Checks how elapsed tics drive the world and how keys polled once a frame change the game's
 * settings, against a fake clock. The world tests put one actor on the active list with a think
 * function that logs each step, choose how many tics have elapsed, run WorldTicUpdate and compare
 * the log with the global counters. The key tests write key and button state directly, call the
 * poll functions once per simulated frame and read the globals that change. Both fixtures work on
 * the game's own globals, so SetUp must bring these to known values before each test.
 */
#include <cstring>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "app/kv_frameloop.h"
#include "app/kv_gamekeys.h"
#include "app/kv_gameloop.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_shot.h"
#include "kv_fakeclock.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// What one world tic looked like from inside the actor step.
struct ticrecord_t
{
    // Holds oldpolltime as the actor step sees it, before the tic is counted: the first step after
    // ElapseTics logs 100, and the counter reaches 101 only when that tic is done.
    int32_t polltime;
    int32_t leveltime;
    // Value of touchtriggered[3], the plate the clock tests aim at. A 1 means a clock fired it
    // earlier in the same tic, before the actors ran.
    uint8_t touchplate;
    uint8_t weaponnoise;
};

// One entry per actor step since SetUp. It is not cleared between two WorldTicUpdate calls in one
// test, so its size adds up across frames.
std::vector<ticrecord_t> tics;
int32_t endbattleontic = -1; // the step of this tic (1-based) sets the battle-over state
// The step, also counted from 1, that sets gamepaused. A value of -1 matches no step.
int32_t pauseontic = -1;

// Think function of the test's actor. The record is taken first, so it shows the state the tic had
// when its actors started; the writes after it prepare the next step or ask the frame to stop.
void RecordTic(actor_t *)
{
    tics.push_back({oldpolltime, gamestate.leveltime, touchtriggered[3], actorvars->weaponnoise});
    // Without this reset a plate fired once would show in all later records, and the tests could
    // not tell in which tic a clock fired.
    touchtriggered[3] = 0;
    // A weapon fires every tic: the noise must be gone by the next one.
    actorvars->weaponnoise = 1;
    int32_t n = static_cast<int32_t>(tics.size());
    if (n == endbattleontic)
    {
        RunState = RUN_BATTLE_DONE;
    }
    if (n == pauseontic)
    {
        gamepaused = 1;
    }
}

// The state names TH_Stand, and SetUp points that slot of thinkfunctions at RecordTic, so an actor
// in this state logs its steps.
const state_t recordstates[] = {{0, 5, 0, TH_Stand, 0, 0, 0}};

// Sets up play with a single logging actor and no clocks, time limit or pause. As only one actor
// is on the active list, each world step adds one entry and tics.size() counts the steps.
class WorldTicTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        StartTestZones();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        ResetActorLists();
        // The statics of a level an earlier test of the binary built went with its zone.
        ResetStatics();
        // The whole table is saved before one slot is replaced. TearDown copies it back, or later
        // tests in the same binary would call RecordTic for TH_Stand.
        memcpy(savedthinks, thinkfunctions, sizeof(savedthinks));
        thinkfunctions[TH_Stand] = RecordTic;
        tics.clear();
        endbattleontic = -1;
        pauseontic = -1;
        groundz = 32;

        actor_t *actor = GetNewActor();
        actor->which = WHICH_ACTOR;
        actor->obclass = inerttype;
        actor->z = groundz;
        actor->flags = FL_ACTIVE | FL_NOTINMAP;
        SetActorState(actor, &recordstates[0]);
        AddToActiveList(actor);

        // The frame's wait reads this clock, which only the test moves.
        StartFakeClock();
        fakeclock.frozen = true;
        RunState = RUN_PLAYING;
        controlsstarted = 1;
        gamepaused = 0;
        demoplayback = 0;
        timelimitmode = 0;
        maxtimelimit = 0;
        gamestate.leveltime = 0;
        clockcount = 0;
        memset(clocks, 0, sizeof(clocks));
        memset(touchtriggered, 0, sizeof(touchtriggered));
        localplayer = nullptr;
        localplayerstate = &playerstates[0];
        // Starting from 3, a later count of -1 shows that the time limit sets the lives outright
        // instead of taking one away.
        playerstates[0].lives = 3;
    }

    void TearDown() override
    {
        memcpy(thinkfunctions, savedthinks, sizeof(savedthinks));
        ResetActorLists();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        controlsstarted = 0;
        gamepaused = 0;
        timelimitmode = 0;
        maxtimelimit = 0;
        timelimit = -1;
        RunState = RUN_TITLES;
        StopFakeClock();
    }

    // The frame's wait will find the clock this many tics past the last command tic executed.
    static void ElapseTics(int32_t count)
    {
        // For a count of 3, oldpolltime is 100, frametic 102 and the clock 103, so tics 100, 101
        // and 102 are due. A count of 0 leaves the clock at 100 and nothing to run. A second call
        // in the same test starts again from 100.
        oldpolltime = 100;
        frametic = oldpolltime + count - 1;
        SetGameClock(oldpolltime + count);
    }

    thinkfunction_t savedthinks[NUMTHINKS];
};
} // namespace

TEST_F(WorldTicTest, ThreeElapsedTicsRunThreeWorldStepsInOrder)
{
    gamestate.leveltime = 7;
    ElapseTics(3);
    WorldTicUpdate();
    ASSERT_EQ(tics.size(), 3u);
    for (int32_t i = 0; i < 3; i++)
    {
        // Both counters move after the actors of a tic have run, so step i sees 100 + i and 7 + i.
        // The totals 103 and 10 are reached only after the last step.
        EXPECT_EQ(tics[i].polltime, 100 + i);
        EXPECT_EQ(tics[i].leveltime, 7 + i);
        EXPECT_EQ(tics[i].weaponnoise, 0) << "tic " << i;
    }
    EXPECT_EQ(oldpolltime, 103);
    EXPECT_EQ(gamestate.leveltime, 10);
    EXPECT_EQ(RunState, RUN_PLAYING);
}

TEST_F(WorldTicTest, NoElapsedTicRunsNoStep)
{
    ElapseTics(0);
    WorldTicUpdate();
    EXPECT_TRUE(tics.empty());
    EXPECT_EQ(oldpolltime, 100);
}

TEST_F(WorldTicTest, StoppedCommandClockRunsNoStep)
{
    // The clock still shows two tics due, but with controlsstarted at 0 they are neither run nor
    // counted.
    controlsstarted = 0;
    ElapseTics(2);
    WorldTicUpdate();
    EXPECT_TRUE(tics.empty());
    EXPECT_EQ(oldpolltime, 100);
}

TEST_F(WorldTicTest, BattleEndInTheSecondTicStopsTheFrame)
{
    endbattleontic = 2;
    ElapseTics(3);
    WorldTicUpdate();
    EXPECT_EQ(tics.size(), 2u);
    EXPECT_EQ(RunState, RUN_BATTLE_DONE);
    // The rest of the second tic is not run either.
    EXPECT_EQ(oldpolltime, 101);
    // Only the first tic reached its end and moved the level time from 0 to 1. The second ran its
    // actor but advanced neither counter.
    EXPECT_EQ(gamestate.leveltime, 1);
}

TEST_F(WorldTicTest, PauseStopsAfterTheTicThatPaused)
{
    pauseontic = 1;
    ElapseTics(3);
    WorldTicUpdate();
    EXPECT_EQ(tics.size(), 1u);
    // Unlike the end of a battle, a pause lets its own tic finish, so the counter reads 101 after
    // one step. The two tics still due are not run.
    EXPECT_EQ(oldpolltime, 101);
}

TEST_F(WorldTicTest, ClocksFireTheirTouchplateBeforeTheActorsAtStartAndEnd)
{
    clockcount = 3;
    // The first two numbers are the level times at which the clock fires, the last is the plate.
    // With 2 and 4, the third and fifth of the records for level times 0 to 5 hold a 1.
    clocks[0] = {2, 4, 1, 1, 3};
    clocks[1] = {0, 1, 1, 1, 3};  // a start time of 0 never fires
    clocks[2] = {1, 1, 1, 1, 64}; // no such touchplate: nothing is written
    ElapseTics(6);
    WorldTicUpdate();
    ASSERT_EQ(tics.size(), 6u);
    const uint8_t fired[6] = {0, 0, 1, 0, 1, 0};
    for (int32_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(tics[i].touchplate, fired[i]) << "level time " << tics[i].leveltime;
    }
}

TEST_F(WorldTicTest, ClockWithItsEndAtItsStartFiresOnce)
{
    clockcount = 1;
    clocks[0] = {3, 3, 1, 1, 3};
    ElapseTics(6);
    WorldTicUpdate();
    int32_t firings = 0;
    for (const ticrecord_t &tic : tics)
    {
        // The plate reads 1 in the tic where it was fired and 0 elsewhere, so the sum counts the
        // tics with a firing. Start and end meet in the one tic at level time 3.
        firings += tic.touchplate;
    }
    EXPECT_EQ(firings, 1);
}

// A maximum of 0 (no MAXTIMELIMIT given) pulls the limit down to the level time at once.
TEST_F(WorldTicTest, TimeLimitWithoutMaximumEndsAtTheFirstTic)
{
    timelimitmode = 1;
    timelimit = 60 * 35;
    maxtimelimit = 0;
    gamestate.leveltime = 0;
    ElapseTics(5);
    WorldTicUpdate();
    EXPECT_EQ(RunState, RUN_DIED);
    EXPECT_EQ(localplayerstate->lives, -1);
}

TEST_F(WorldTicTest, MaximumCapsTheCountdownAndTheLimitKillsThePlayer)
{
    timelimitmode = 1;
    timelimit = 600 * 35;
    maxtimelimit = 120 * 35;
    gamestate.leveltime = 1000;
    ElapseTics(1);
    WorldTicUpdate();
    // The limit of 600 * 35 = 21000 lies beyond level time 1000 plus the maximum of 4200, so it is
    // pulled in to 5200.
    EXPECT_EQ(timelimit, 1000 + 120 * 35);

    // This limit is well inside the maximum, which leaves it alone. The three tics run at level
    // times 1001, 1002 and 1003, and the last one meets it. With the step logged by the first
    // call, the log grows to 4.
    timelimit = 1003;
    gamestate.leveltime = 1001;
    ElapseTics(3);
    WorldTicUpdate();
    EXPECT_EQ(RunState, RUN_DIED);
    EXPECT_EQ(localplayerstate->lives, -1);
    // The tic of the limit still counts; nothing stops the frame.
    EXPECT_EQ(tics.size(), 4u);
}

namespace
{
// A clock that stands still between the test's own steps.

class GameKeyTest : public ::testing::Test
{
  protected:
    // Keys, buttons, prompts and the autorun latch start at rest. View size 8 and detail level 2
    // are the values from which several tests count their expected results.
    void SetUp() override
    {
        // The view-size keys redraw the play screen from the sample lumps.
        StartTestZones();
        quietstartup = 1;
        const char *files[] = {KORV_DATA_DIR "/ashfall.wad", nullptr};
        W_InitFiles(files);
        VL_SetupPage();
        StartFakeClock();
        memset(keystate, 0, sizeof(keystate));
        memset(buttonpoll, 0, sizeof(buttonpoll));
        localplayerstate = &playerstates[0];
        memset(localplayerstate->buttonstate, 0, sizeof(localplayerstate->buttonstate));
        battleactive = 0;
        typingmessage = 0;
        endgameprompt = 0;
        autorunlatch = 0;
        lastkeycode = 0;
        demoplayback = 0;
        gamestate.autorun = 0;
        viewsize = 8;
        detaillevel = 2;
        localplayer = nullptr;
        InitMessageSystem();
    }

    void TearDown() override
    {
        StopFakeClock();
        battleactive = 0;
        endgameprompt = 0;
        memset(keystate, 0, sizeof(keystate));
    }
};
} // namespace

TEST_F(GameKeyTest, EachPressOfMinusOrEqualsStepsTheViewOnceHoweverLongItIsHeld)
{
    // Two presses of Minus held for 5 frames each go from 3 to 2 to 1, although ten polls see
    // them. Sizes 0 and LARGESTVIEWSIZE are the ends, where a further press changes nothing.
    struct
    {
        int32_t key;
        int32_t start;
        int32_t presses;
        int32_t framesheld;
        int32_t result;
    } const cases[] = {
        {sc_Minus, 3, 1, 1, 2},
        {sc_Minus, 3, 1, 5, 2},
        {sc_Minus, 3, 2, 5, 1},
        {sc_Minus, 0, 1, 3, 0},
        {sc_Equals, 5, 1, 5, 6},
        {sc_Equals, 5, 3, 2, 8},
        {sc_Equals, LARGESTVIEWSIZE - 1, 3, 2, LARGESTVIEWSIZE},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.start << ", " << c.presses
                                        << " presses of " << c.framesheld << " frames");
        viewsize = c.start;
        for (int32_t press = 0; press < c.presses; press++)
        {
            // The key state is set by a press in the queue, once, however long the hold.
            keystate[c.key] = 1;
            for (int32_t frame = 0; frame < c.framesheld; frame++)
            {
                PollGameKeys();
            }
            keystate[c.key] = 0;
            // A poll with the key up must leave the size alone.
            PollGameKeys();
        }
        EXPECT_EQ(viewsize, c.result);
    }
}

TEST_F(GameKeyTest, AltCOrVHeldOverFramesWritesOnePicturePerPress)
{
    TempDir dir;
    char here[4096] = {};
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    // Pictures are written to the current directory, so the test works in a temporary one and goes
    // back to the saved path before dir goes out of scope.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    uint8_t palette[768] = {};
    uint8_t *savedpalette = basepalette;
    // The palette is a local array, so basepalette must be pointed back at the saved one before
    // the test returns.
    basepalette = palette;
    shotdisplayedpage = 1;
    struct
    {
        int32_t key;
        int32_t framesheld;
    } const presses[] = {{sc_C, 5}, {sc_V, 3}, {sc_C, 1}};
    // Nine frames hold two presses of C and one of V. The V picture gets number 0000 although a
    // pcx with that number exists, so numbers are chosen per file type.
    for (const auto &press : presses)
    {
        keystate[sc_Alt] = 1;
        keystate[press.key] = 1;
        for (int32_t frame = 0; frame < press.framesheld; frame++)
        {
            PollGameKeys();
        }
        keystate[sc_Alt] = 0;
        keystate[press.key] = 0;
    }
    shotdisplayedpage = 0;
    basepalette = savedpalette;
    EXPECT_TRUE(FileExists("korv0000.pcx"));
    EXPECT_TRUE(FileExists("korv0001.pcx"));
    EXPECT_FALSE(FileExists("korv0002.pcx"));
    EXPECT_TRUE(FileExists("korv0000.lbm"));
    EXPECT_FALSE(FileExists("korv0001.lbm"));
    EXPECT_EQ(chdir(here), 0);
}

TEST_F(GameKeyTest, AutoRunTogglesOncePerPress)
{
    localplayerstate->buttonstate[bt_autorun] = 1;
    PollGameKeys();
    PollGameKeys();
    EXPECT_EQ(gamestate.autorun, 1);
    // The poll with the button up separates the two presses. Without it the last poll would be one
    // more frame of the same hold and autorun would stay 1.
    localplayerstate->buttonstate[bt_autorun] = 0;
    PollGameKeys();
    localplayerstate->buttonstate[bt_autorun] = 1;
    PollGameKeys();
    EXPECT_EQ(gamestate.autorun, 0);
}

TEST_F(GameKeyTest, DetailKeyCyclesOutsideBattleAndNeedsRightShiftInBattle)
{
    keystate[63] = 1;
    lastkeycode = 63;
    PollGameKeys();
    // One press steps detail from 2 round to 0, for which the shift is 2. The press is then used
    // up in both keystate and lastkeycode.
    EXPECT_EQ(detaillevel, 0);
    EXPECT_EQ(viewdetailshift, 2);
    EXPECT_EQ(keystate[63], 0);
    EXPECT_EQ(lastkeycode, 0);

    battleactive = 1;
    keystate[63] = 1;
    // Key 54, the right shift, is up, so the press is refused but stays in keystate[63]. The next
    // poll finds it with the shift down and steps detail from 0 to 1.
    PollGameKeys();
    EXPECT_EQ(detaillevel, 0);
    keystate[54] = 1;
    PollGameKeys();
    EXPECT_EQ(detaillevel, 1);
}

TEST_F(GameKeyTest, PromptOrChatLeavesTheFunctionKeysAlone)
{
    keystate[12] = 1;
    endgameprompt = 1;
    PollGameKeys();
    // The prompt is closed before the second poll, so there typingmessage alone must keep the view
    // at 8.
    endgameprompt = 0;
    typingmessage = 1;
    PollGameKeys();
    EXPECT_EQ(viewsize, 8);
}

TEST_F(GameKeyTest, MapKeyInBattleTogglesTheKillsBarAndItsSetting)
{
    battleactive = 1;
    hudflags = 0;
    showkillcount = 0;
    buttonpoll[bt_map] = 1;
    PollGameKeys();
    EXPECT_EQ(hudflags & HUD_KILLSBAR, HUD_KILLSBAR);
    EXPECT_EQ(showkillcount, 1);
    // The button is still set from the first poll. The map button toggles on each poll that finds
    // it set, unlike autorun, which acts once per press.
    PollGameKeys();
    EXPECT_EQ(hudflags & HUD_KILLSBAR, 0);
    EXPECT_EQ(showkillcount, 0);
}

TEST_F(GameKeyTest, FunctionKeysSendRidiculeExceptDetailAndMessagesWithShift)
{
    struct ridiculecase_t
    {
        int32_t scancode;
        bool rightshift;
        bool sent;
    };
    // Codes 59 and 68 are sent while their outer neighbours 58 and 69 are not. With the right
    // shift down, 63 and 65 are held back but 64 still goes out.
    const ridiculecase_t cases[] = {
        {59, false, true}, {68, false, true}, {63, false, true},  {63, true, false},
        {65, true, false}, {64, true, true},  {58, false, false}, {69, false, false},
    };
    for (const ridiculecase_t &c : cases)
    {
        keystate[54] = c.rightshift ? 1 : 0;
        lastkeycode = c.scancode;
        SendRidiculeKey(c.scancode);
        // A key that is sent is cleared from lastkeycode and one that is not stays there, which is
        // how the test tells them apart.
        EXPECT_EQ(lastkeycode == 0, c.sent) << c.scancode;
    }
}

TEST_F(GameKeyTest, EndOfGamePromptAnswersWhileYIsTheLastKeyAndTimesOut)
{
    battleactive = 1;
    lastkeycode = sc_Escape;
    // The refused Esc must stay in lastkeycode, since the next call opens the prompt from that
    // same key.
    EXPECT_EQ(PollBattleKeys(true), BATTLEKEY_NONE) << "Esc while typing";
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_PROMPT);
    EXPECT_EQ(endgameprompt, 1);
    EXPECT_EQ(lastkeycode, 0);

    // Y stays the last key for many frames: the end command goes out in each.
    lastkeycode = 21;
    for (int32_t frame = 0; frame < 10; frame++)
    {
        EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_ENDGAME) << frame;
    }
    EXPECT_EQ(endgameprompt, 1);
    lastkeycode = 0;
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_NONE);

    SetGameClock(0);
    lastkeycode = sc_Escape;
    // Answering with Y left the prompt open, so it is closed by hand before Esc can open a new
    // one.
    endgameprompt = 0;
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_PROMPT);
    lastkeycode = 49;
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_CANCEL);
    EXPECT_EQ(endgameprompt, 0);
}

TEST_F(GameKeyTest, EndOfGamePromptGoesAwayAfterItsTimeAndStaysAway)
{
    battleactive = 1;
    SetGameClock(1000);
    lastkeycode = sc_Escape;
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_PROMPT);
    // Exactly ENDGAMEPROMPTTICS after it opened the prompt still stands; the timeout needs one tic
    // more.
    SetGameClock(1000 + ENDGAMEPROMPTTICS);
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_NONE);
    SetGameClock(1001 + ENDGAMEPROMPTTICS);
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_TIMEOUT);
    EXPECT_EQ(endgameprompt, 0);
    // The Esc that opened it was used up.
    EXPECT_EQ(PollBattleKeys(false), BATTLEKEY_NONE);
}
