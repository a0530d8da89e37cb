// The world runs the same from the same commands: two runs of one script, a recording and its
// replay, and a replay at one and at ten tics a frame give the same state after every tic.
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"

namespace
{
// Forward, a turn, a run with a strafe and a look up: every kind of motion a command carries.
const std::vector<scriptkey_t> walkscript = {
    {21, 60, sc_UpArrow},   {40, 55, sc_LeftArrow},    {70, 100, sc_DownArrow},
    {75, 90, sc_RShift},    {80, 95, sc_Period},       {100, 110, sc_PgUp},
    {110, 130, sc_UpArrow}, {115, 125, sc_RightArrow},
};

// Shots while turning: the bullets' spread and what they hit draw on the game numbers.
const std::vector<scriptkey_t> shootscript = {
    {21, 70, sc_Control}, {30, 45, sc_LeftArrow}, {50, 65, sc_RightArrow},
    {80, 82, sc_1},       {90, 130, sc_Control},  {100, 120, sc_UpArrow},
};

gamerun_t Walk(gamerunmode_t mode, int32_t ticsperframe = 1)
{
    gamerun_t run;
    run.tics = 140;
    run.keys = walkscript;
    run.mode = mode;
    run.ticsperframe = ticsperframe;
    return run;
}

TEST(Determinism, TheScriptMovesThePlayer)
{
    // Recorded, so both start alike: a plain game seeds from the clock, and the guards of the
    // first room may then end it early.
    std::vector<uint64_t> still = RunSampleGame(Walk(GAMERUN_RECORD));
    gamerun_t idle = Walk(GAMERUN_RECORD);
    idle.keys.clear();
    std::vector<uint64_t> none = RunSampleGame(idle);
    ASSERT_EQ(still.size(), 140u);
    ASSERT_EQ(none.size(), 140u);
    EXPECT_NE(still.back(), none.back()) << "the keys never reached the world";
}

TEST(Determinism, TheSameScriptTwiceGivesTheSameTics)
{
    // Recorded, so both start at the demo's fixed tic and random index; a plain game starts
    // wherever the clock and the level's random seed stand.
    std::vector<uint64_t> first = RunSampleGame(Walk(GAMERUN_RECORD));
    std::vector<uint64_t> second = RunSampleGame(Walk(GAMERUN_RECORD));
    ASSERT_EQ(first.size(), 140u);
    EXPECT_EQ(FirstDifference(first, second), -1);
}

TEST(Determinism, ADemoReplaysItsRecordingTicForTic)
{
    std::vector<uint64_t> recorded = RunSampleGame(Walk(GAMERUN_RECORD));
    std::vector<uint64_t> replayed = RunSampleGame(Walk(GAMERUN_REPLAY));
    ASSERT_EQ(recorded.size(), 140u);
    EXPECT_EQ(FirstDifference(recorded, replayed), -1);

    // The same commands with ten tics a frame: the world steps the same tics.
    std::vector<uint64_t> fast = RunSampleGame(Walk(GAMERUN_REPLAY, 10));
    EXPECT_GT(gamerunframes, 0);
    EXPECT_EQ(FirstDifference(recorded, fast), -1);
}

// A fire monk and a vexil enforcer face the player across a room: fireballs and grenades fly
// while the player walks the script.
const char *const fightgrid = "###########\n"
                              "#..F...G..#\n"
                              "#.........#\n"
                              "#.........#\n"
                              "#.........#\n"
                              "#.........#\n"
                              "#.........#\n"
                              "#....P....#\n"
                              "###########\n";

TEST(Determinism, AFightWithProjectilesReplaysTicForTic)
{
    gamerun_t fight = Walk(GAMERUN_RECORD);
    fight.maptext = MapText("F  wall 108 sprite 399\nG  wall 108 sprite 291\n", fightgrid);
    std::vector<uint64_t> recorded = RunSampleGame(fight);
    ASSERT_EQ(recorded.size(), 140u);
    EXPECT_GT(gamerunprojectiletics, 0) << "nothing was thrown";
    fight.mode = GAMERUN_REPLAY;
    std::vector<uint64_t> replayed = RunSampleGame(fight);
    EXPECT_EQ(FirstDifference(recorded, replayed), -1);
}

// Traps around the player's walk (TrapMapText).
TEST(Determinism, ARoomOfTrapsReplaysTicForTic)
{
    gamerun_t traps = Walk(GAMERUN_RECORD);
    traps.maptext = TrapMapText();
    std::vector<uint64_t> recorded = RunSampleGame(traps);
    ASSERT_GT(recorded.size(), 30u);
    EXPECT_GT(gamerunprojectiletics, 0) << "the wall spat no fire";
    traps.mode = GAMERUN_REPLAY;
    std::vector<uint64_t> replayed = RunSampleGame(traps);
    EXPECT_EQ(FirstDifference(recorded, replayed), -1);
}

TEST(Determinism, AShootingGameReplaysTicForTic)
{
    gamerun_t run = Walk(GAMERUN_RECORD);
    run.keys = shootscript;
    std::vector<uint64_t> recorded = RunSampleGame(run);
    run.mode = GAMERUN_REPLAY;
    std::vector<uint64_t> replayed = RunSampleGame(run);
    ASSERT_EQ(recorded.size(), 140u);
    EXPECT_EQ(FirstDifference(recorded, replayed), -1);
    gamerun_t unarmed = run;
    unarmed.mode = GAMERUN_RECORD;
    unarmed.keys.clear();
    for (const scriptkey_t &key : shootscript)
    {
        if (key.scancode != sc_Control)
        {
            unarmed.keys.push_back(key);
        }
    }
    EXPECT_NE(RunSampleGame(unarmed).back(), recorded.back()) << "the shots changed nothing";
}
} // namespace

namespace
{
TEST(Determinism, AGameSavedAndLoadedGoesOnAsIfNeverStopped)
{
    // A walk and a turn that end before the save: the load restarts the command clock a few
    // tics later than the straight run reads its keys, so keys held across it would differ.
    gamerun_t straight;
    straight.tics = 100;
    straight.keys = {{21, 40, sc_UpArrow}, {25, 35, sc_LeftArrow}};
    straight.mode = GAMERUN_RECORD;
    std::vector<uint64_t> whole = RunSampleGame(straight);
    ASSERT_EQ(whole.size(), 100u);

    gamerun_t saving = straight;
    saving.saveafter = 50;
    std::vector<uint64_t> before = RunSampleGame(saving);
    ASSERT_EQ(before.size(), 50u);
    EXPECT_EQ(FirstDifference(before, std::vector<uint64_t>(whole.begin(), whole.begin() + 50)),
              -1);

    gamerun_t loading = straight;
    loading.fromsave = true;
    loading.tics = 50;
    std::vector<uint64_t> after = RunSampleGame(loading);
    ASSERT_EQ(after.size(), 50u);
    EXPECT_EQ(FirstDifference(after, std::vector<uint64_t>(whole.begin() + 50, whole.end())), -1)
        << "world tics after the load";
}
} // namespace

namespace
{
// The player shoots the guard before him until tic 60 (bloody, at violence 3) while the monk's
// fireballs and the enforcer's grenades fly; nothing is pressed after that, so a save later on
// loads into the same commands.
TEST(Determinism, AGameSavedWithThingsInFlightGoesOnAsIfNeverStopped)
{
    gamerun_t straight;
    straight.tics = 200;
    straight.keys = {{21, 60, sc_Control}};
    straight.violence = 3;
    straight.mode = GAMERUN_RECORD;
    straight.maptext = CrossfireMapText();
    const std::vector<uint64_t> whole = RunSampleGame(straight);
    const std::vector<uint8_t> flight = gamerunflight;
    ASSERT_GT(whole.size(), 100u);

    // Saved on the first tic after the shots with each mix in the air.
    for (uint8_t wanted : {FLIGHT_PROJECTILE | FLIGHT_EFFECT, FLIGHT_PROJECTILE | FLIGHT_PARTICLE})
    {
        SCOPED_TRACE(static_cast<int>(wanted));
        size_t tic = 66;
        while (tic < flight.size() && (flight[tic] & wanted) != wanted)
        {
            tic++;
        }
        ASSERT_LT(tic, flight.size()) << "never all in the air at once";
        const int32_t saved = static_cast<int32_t>(tic) + 1;

        gamerun_t saving = straight;
        saving.saveafter = saved;
        ASSERT_EQ(RunSampleGame(saving).size(), static_cast<size_t>(saved));
        ASSERT_EQ(gamerunflight[tic], flight[tic]);

        gamerun_t loading = straight;
        loading.fromsave = true;
        loading.tics = static_cast<int32_t>(whole.size()) - saved;
        const std::vector<uint64_t> after = RunSampleGame(loading);
        EXPECT_EQ(after.size(), whole.size() - saved);
        EXPECT_EQ(FirstDifference(after, std::vector<uint64_t>(whole.begin() + saved, whole.end())),
                  -1)
            << "world tics after the load at tic " << saved;
    }
}
} // namespace

namespace
{
TEST(Determinism, AOnePlayerBattleRunsToItsTimeLimitTheSameTwice)
{
    gamerun_t run = Walk(GAMERUN_PLAY);
    run.battlemode = 1;
    run.battletimelimit = 1;
    run.randomindex = 0;
    run.tics = 3000;
    gamerun_t still = run;
    still.keys.clear();
    // The program's first game parts from later ones at its first keys; the idle run takes
    // that turn.
    std::vector<uint64_t> idle = RunSampleGame(still);
    std::vector<uint64_t> first = RunSampleGame(run);
    EXPECT_EQ(RunState, RUN_BATTLE_DONE);
    // One minute of tics; the battle is over on the tic the clock passes it.
    EXPECT_EQ(battleclock, 2101);
    EXPECT_EQ(first.size(), 2100u);
    std::vector<uint64_t> second = RunSampleGame(run);
    EXPECT_EQ(FirstDifference(first, second), -1);
    ASSERT_EQ(idle.size(), first.size());
    EXPECT_NE(idle[200], first[200]) << "the keys never reached the battle";
}
} // namespace

namespace
{
// The device inputs of a replay case, held by the steer hook each frame, in the recording and
// the replay alike (where the polls are not read).
void MouseFlick(int32_t tic)
{
    mousepresent = 1;
    // Counts far beyond what a command can carry: the motion clamps, in the record too.
    if (tic >= 30 && tic < 34)
    {
        mousedy = -8000;
        mousedx = 3000;
    }
    if (tic >= 50 && tic < 53)
    {
        mousedy = 9000;
        mousedx = -4000;
    }
}

void JoystickAxes(int32_t, uint16_t *x, uint16_t *y)
{
    *x = ReadGameClock() < 80 ? 1000 : 0;
    *y = 0;
}

void FullJoystick(int32_t tic)
{
    if (joystickaxessource != JoystickAxes)
    {
        IN_CalibrateJoystick(0, 0, 1000, 0, 1000);
        joystickaxessource = JoystickAxes;
    }
    joystickenabled = tic >= 25 && tic < 130 ? 1 : 0;
}

// Netted at tic 30 by the world (as a net hits), then wiggling free by alternate turns.
void NettedThenWiggling(int32_t tic)
{
    if (tic == 30 && localplayerstate->netstate == 0)
    {
        localplayerstate->netstate = 1;
        localplayerstate->hasknife = 0;
    }
    const bool wiggling = tic >= 40 && tic < 260;
    keystate[sc_LeftArrow] = eventkeystate[sc_LeftArrow] = wiggling && (tic / 4) % 2 == 0;
    keystate[sc_RightArrow] = eventkeystate[sc_RightArrow] = wiggling && (tic / 4) % 2 == 1;
    keystate[sc_UpArrow] = eventkeystate[sc_UpArrow] = tic >= 21;
}

bool nettedseen = false;
bool freedseen = false;
void WatchNet(int32_t tic)
{
    NettedThenWiggling(tic);
    nettedseen = nettedseen || localplayerstate->netstate == 1;
    freedseen = freedseen || (nettedseen && localplayerstate->netstate == 0);
}
} // namespace

// Control values at the ends of their ranges and a net escape: the replay steps the same tics.
TEST(Determinism, RecordingsOfExtremeControlsAndANetEscapeReplayTicForTic)
{
    struct replaycase_t
    {
        const char *name;
        void (*steer)(int32_t tic);
    };
    const replaycase_t cases[] = {
        {"a fast mouse flick", MouseFlick},
        {"the joystick pushed full right", FullJoystick},
        {"netted, wiggling free", WatchNet},
    };
    for (const replaycase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        gamerun_t run;
        run.tics = 300;
        run.mode = GAMERUN_RECORD;
        run.steer = c.steer;
        run.woundless = true;
        nettedseen = freedseen = false;
        std::vector<uint64_t> recorded = RunSampleGame(run);
        ASSERT_EQ(recorded.size(), 300u);
        if (c.steer == WatchNet)
        {
            EXPECT_TRUE(freedseen) << "the player never wiggled free";
        }
        run.mode = GAMERUN_REPLAY;
        std::vector<uint64_t> replayed = RunSampleGame(run);
        EXPECT_EQ(FirstDifference(recorded, replayed), -1);
        // The net is cast at a frame, so its tic follows the frame's length: only the device
        // cases replay at ten tics a frame too.
        if (c.steer != WatchNet)
        {
            run.ticsperframe = 10;
            std::vector<uint64_t> fast = RunSampleGame(run);
            EXPECT_EQ(FirstDifference(recorded, fast), -1);
        }
        joystickaxessource = nullptr;
        joystickenabled = 0;
        mousedx = mousedy = 0;
    }
}
