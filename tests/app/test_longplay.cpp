// The long play: the steered player fights through the levels of the sample episode, the game
// is saved at many moments of it (on a clock, and whenever a shot flies, an effect burns or an
// enemy falls), and every save, loaded, plays on to the same world after every tic as the
// straight run; the straight run, recorded, replays to the same world too.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "frontend/kv_savegame.h"
#include "kv_gamerun.h"
#include "kv_steer.h"
#include "kv_testsupport.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "program_fixture.h"
#include "world/kv_mapfile.h"

namespace
{
// The keys are let go this many tics before a save: a command read before it runs after it,
// and a load starts with no commands waiting.
constexpr int32_t LETGO = 4;
// And the player stands this long after it, so the frames a load waits through steer nothing.
constexpr int32_t STAND = 2;
// The most saves of one level (slots 0 up), the tics between two of them at least, and the
// tics of the clock that saves when nothing else has.
constexpr int32_t MAXSAVES = 8;
constexpr int32_t SAVEGAP = 60;
int32_t saveevery = 250;
// Tics a loaded game plays on before it is compared, at most.
constexpr int32_t PLAYON = 240;

// What a save caught in the world, as bits.
enum caught_t : uint8_t
{
    CAUGHT_PROJECTILE = FLIGHT_PROJECTILE,
    CAUGHT_EFFECT = FLIGHT_EFFECT | FLIGHT_PARTICLE,
    CAUGHT_FALLING = 8, // an enemy dying
};

struct savepoint_t
{
    int32_t tic;   // world tics digested before the save
    uint8_t cause; // what the save was chosen for
};

// The save points of the level being played; the straight run chooses them as it goes, a
// loaded run follows them.
std::vector<savepoint_t> points;
std::vector<int32_t> *saveat = nullptr;
bool choosing = false;
// World tics of the straight run before this run's first digest.
int32_t ticbase = 0;
// The next save point whose standing still ends by forgetting what the steer learnt.
size_t nextforget = 0;
steerstats_t steered;

uint8_t FallingNow()
{
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass != player && (a->flags & FL_DYING) != 0)
        {
            return CAUGHT_FALLING;
        }
    }
    return 0;
}

void LetGo()
{
    memset(keystate, 0, sizeof(keystate));
    memset(eventkeystate, 0, sizeof(eventkeystate));
}

void AddSave(int32_t tic, uint8_t cause)
{
    points.push_back({tic, cause});
    saveat->push_back(tic);
}

// Chooses the next save while the straight run plays: what flies or falls now is still about
// a few tics on, when the keys are let go.
void ChooseSave(int32_t tic)
{
    if (static_cast<int32_t>(points.size()) >= MAXSAVES)
    {
        return;
    }
    const int32_t last = points.empty() ? 0 : points.back().tic;
    if (tic - last < SAVEGAP)
    {
        return;
    }
    uint8_t caught = FallingNow();
    if (!gamerunflight.empty())
    {
        caught |= gamerunflight.back();
    }
    uint8_t seen = 0;
    for (const savepoint_t &p : points)
    {
        seen |= p.cause;
    }
    const uint8_t fresh = static_cast<uint8_t>(caught & ~seen);
    if (fresh != 0 || tic - last >= saveevery)
    {
        AddSave(tic + LETGO, fresh);
    }
}

void LongSteer(int32_t)
{
    const int32_t tic = ticbase + static_cast<int32_t>(gamerunlevels.size());
    // A save chosen now lets go of the keys from this frame on.
    if (choosing)
    {
        ChooseSave(tic);
    }
    for (const savepoint_t &p : points)
    {
        if (tic >= p.tic - LETGO && tic < p.tic + STAND)
        {
            LetGo();
            return;
        }
    }
    // The straight run forgets at a save what a load cannot know: the steer's memory of the
    // level's actors.
    while (nextforget < points.size() && tic >= points[nextforget].tic + STAND)
    {
        const steerstats_t sofar = steerstats;
        StartSteering();
        steered.frames += sofar.frames;
        steered.shootingframes += sofar.shootingframes;
        steered.doorsused += sofar.doorsused;
        nextforget++;
    }
    SteerPlayer(tic);
}

// The save in slot `slot` of the run's directory, restored from the main menu of a program
// started afresh (no level built before it), plays on. The faster its clock, the more of it a
// frame of the menus lasts, as on a busy machine.
void LoadsInAFreshProgram(const gamerun_t &run, int32_t slot, int32_t level,
                          uint32_t clockspeed = 16)
{
    TempDir dir;
    LinkSampleData(dir.path);
    char name[32];
    snprintf(name, sizeof(name), "/korvgam%x.kor", slot);
    WriteTextFile(dir.File("korvgam0.kor"), ReadTextFile(GameRunDirectory(run) + name));
    programoptions_t options;
    options.clockspeed = clockspeed;
    options.environment = {"KORV_RESTORE_TICS=300"};
    const programrun_t program = RunProgram(dir.path, {"NOWAIT"}, options);
    EXPECT_EQ(program.status, 0) << program.output << program.errors;
    EXPECT_NE(program.output.find("Restored level " + std::to_string(level) + ","),
              std::string::npos)
        << program.output;
    EXPECT_NE(program.output.find("Played 300 tics"), std::string::npos) << program.output;
}

struct longlevel_t
{
    int32_t slot;
    // World tics played; a level whose boss bars the exit ends here.
    int32_t tics;
    bool toitsexit;
    bool fights;
    // Tiles the player crosses first, on a level where the steer alone walks into a drop.
    std::vector<routetile_t> waypoints;
    // Tics of the clock that saves when nothing else has: a short level needs a fast one.
    int32_t saveevery = 250;
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const longlevel_t &c, std::ostream *os)
{
    *os << "Level" << c.slot + 1;
}

class LongPlay : public ::testing::TestWithParam<longlevel_t>
{
};

gamerun_t LevelRun(const longlevel_t &level, gamerunmode_t mode, int32_t tics)
{
    gamerun_t run;
    run.level = level.slot;
    run.tics = tics;
    run.mode = mode;
    run.steer = LongSteer;
    run.woundless = true;
    run.randomindex = 0;
    return run;
}

TEST_P(LongPlay, EverySaveOfTheLevelPlaysOnAsTheStraightRunAndTheDemoReplaysIt)
{
    const longlevel_t level = GetParam();
    SCOPED_TRACE("level " + std::to_string(level.slot + 1));

    // The straight run, recorded, saving as it goes.
    gamerun_t straight = LevelRun(level, GAMERUN_RECORD, level.tics);
    points.clear();
    saveat = &straight.saveat;
    choosing = true;
    ticbase = 0;
    nextforget = 0;
    steered = {};
    saveevery = level.saveevery;
    StartSteering(level.waypoints);
    const std::vector<uint64_t> whole = RunSampleGame(straight);
    choosing = false;
    const std::vector<int32_t> states = gamerunstates;
    ASSERT_FALSE(whole.empty());
    if (level.toitsexit)
    {
        EXPECT_EQ(states.back(), RUN_LEVEL_COMPLETED)
            << "the exit was not reached in " << whole.size() << " tics";
    }
    if (level.fights)
    {
        EXPECT_GT(steered.shootingframes + steerstats.shootingframes, 0) << "nothing was fought";
    }
    const int32_t length = static_cast<int32_t>(whole.size());
    std::vector<savepoint_t> saved;
    for (const savepoint_t &p : points)
    {
        if (p.tic < length)
        {
            saved.push_back(p);
        }
    }
    ASSERT_GE(saved.size(), 2u) << "the level was saved too seldom";
    uint8_t caught = 0;
    for (const savepoint_t &p : saved)
    {
        caught |= p.cause;
    }
    if (level.fights && level.toitsexit)
    {
        EXPECT_NE(caught & (CAUGHT_PROJECTILE | CAUGHT_FALLING), 0)
            << "no save caught a shot in flight or an enemy falling";
    }

    // The demo replays the straight run, saves and all.
    gamerun_t replay = LevelRun(level, GAMERUN_REPLAY, level.tics);
    ticbase = 0;
    nextforget = 0;
    StartSteering(level.waypoints);
    EXPECT_EQ(FirstDifference(RunSampleGame(replay), whole), -1) << "the demo's world tics";

    // One save of each kind, restored from the main menu of a program of its own.
    uint8_t kinds = 0;
    for (size_t i = 0; i < saved.size(); i++)
    {
        if (i == 0 || (saved[i].cause & ~kinds) != 0)
        {
            SCOPED_TRACE("a fresh program restores the save after tic " +
                         std::to_string(saved[i].tic));
            LoadsInAFreshProgram(straight, static_cast<int32_t>(i), level.slot);
            kinds |= saved[i].cause;
        }
    }

    // Each save, loaded, plays on as the straight run.
    for (size_t i = 0; i < saved.size(); i++)
    {
        const savepoint_t &p = saved[i];
        SCOPED_TRACE("saved after tic " + std::to_string(p.tic) + ", caught " +
                     std::to_string(p.cause));
        const int32_t playon = std::min(PLAYON, length - p.tic);
        gamerun_t loading = LevelRun(level, GAMERUN_PLAY, playon);
        loading.fromsave = true;
        loading.saveslot = static_cast<int32_t>(i);
        ticbase = p.tic;
        nextforget = i;
        StartSteering();
        const std::vector<uint64_t> after = RunSampleGame(loading);
        EXPECT_EQ(FirstDifference(after, std::vector<uint64_t>(whole.begin() + p.tic,
                                                               whole.begin() + p.tic + playon)),
                  -1)
            << "world tics after the load";
    }
    saveat = nullptr;
}

// Corvel keeps the seventh level's exit and the boss of the ninth bars its exit until he
// dies: those are fought for a while, as is the last level; Corvel, faced from the start, falls
// to the steered player before tic 1,400, so his level is played for less, and a fresh program
// still plays 300 tics on from each of its saves. The fog hall is crossed without a
// fight; the smoke yard's fence stands over a drop, passed through its gap. In the storm court
// enemies woken in another order than they were placed race for the same shots, so a load
// must wake them in the order they think in.
const longlevel_t longlevels[] = {
    {0, 4000, true, true, {}},
    {1, 4000, true, true, {}},
    {2, 4000, true, true, {{9, 6}, {12, 6}}},
    {3, 4000, true, true, {}},
    {4, 4000, true, false, {}, 70},
    {5, 4000, true, true, {}},
    {6, 900, false, true, {}},
    {7, 4000, true, true, {}},
    {8, 1500, false, true, {}},
    {9, 1500, false, false, {}},
};

INSTANTIATE_TEST_SUITE_P(SampleEpisode, LongPlay, ::testing::ValuesIn(longlevels),
                         [](const ::testing::TestParamInfo<longlevel_t> &info)
                         { return "Level" + std::to_string(info.param.slot + 1); });

// The episode played through in one game, each level begun as the one before left the player:
// what he carries, his score and his health. A save of each level after the first loads from
// the main menu of a program started afresh and plays on: a level built earlier in the same
// run must leave the file nothing it needs. Each level is saved at the first moment of a kind
// no save caught yet, or else late, once its walls, lifts, switches and plates have been used.
enum episodecaught_t : uint8_t
{
    EPISODE_FALLING = 1,   // an enemy dying
    EPISODE_KILLED = 2,    // an enemy's fall just ended
    EPISODE_INFLIGHT = 4,  // a shot in flight
    EPISODE_HIT = 8,       // the player just hurt by a shot
    EPISODE_LOWHEALTH = 16 // the player near death
};
constexpr uint8_t EPISODEKINDS = 31;
constexpr int32_t EPISODELEVELS = 10;
constexpr int32_t EPISODETICSPERLEVEL = 4000;
// The player is unharmed but while a level's save waits for the first shot to hurt him; then,
// on a later level, a hurt like the cheat's brings him near death.
constexpr int32_t LOWHEALTH = 20;
// The dark monk bars the ninth level's exit: fought this long, then the level is ended as the
// End Level cheat ends it. The last level is played this long.
constexpr int32_t BOSSLEVEL = 8;
constexpr int32_t BOSSFIGHT = 900;
constexpr int32_t LASTLEVELTICS = 700;
// Saves are made this far into a level, in play; a level no moment was saved on is saved
// again on this clock, so its last save is late.
constexpr int32_t INSIDE = 35;
constexpr int32_t LEVELSAVEEVERY = 100;
constexpr uint16_t EXITTILESPRITE = 107;

struct episodewatch_t
{
    int32_t level = -1;
    int32_t levelstart = 0;
    int32_t dying = 0;
    int32_t health = 0;
    // World tics at the last frame that saw a world tic.
    int32_t seen = -1;
    uint8_t covered = 0;
    // By level, in the slot of its number: what its save caught, and whether it was saved.
    uint8_t caught[EPISODELEVELS] = {};
    bool saved[EPISODELEVELS] = {};
};
episodewatch_t watch;

int32_t DyingEnemies()
{
    int32_t dying = 0;
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        dying += a->obclass != player && (a->flags & FL_DYING) != 0 ? 1 : 0;
    }
    return dying;
}

// The player stands within two tiles of an exit tile: a fresh program, playing a save on
// without keys, may be carried onto it by the step he was taking.
bool BesideAnExit()
{
    for (int32_t y = localplayer->tiley - 2; y <= localplayer->tiley + 2; y++)
    {
        for (int32_t x = localplayer->tilex - 2; x <= localplayer->tilex + 2; x++)
        {
            if (x >= 0 && y >= 0 && x < MAPSIZE && y < MAPSIZE &&
                levelplanes[PLANE_SPRITES][y * MAPSIZE + x] == EXITTILESPRITE)
            {
                return true;
            }
        }
    }
    return false;
}

bool WaitsForAMoment(int32_t level, int32_t into)
{
    return level >= 1 && into >= INSIDE && watch.caught[level] == 0;
}

// What the world shows after `done` world tics; the level saved when it is new.
void SaveEpisodeLevel(int32_t level, int32_t done, int32_t health, int32_t dying)
{
    uint8_t caught = 0;
    caught |= dying > 0 ? EPISODE_FALLING : 0;
    caught |= dying < watch.dying ? EPISODE_KILLED : 0;
    caught |= (gamerunflight.back() & FLIGHT_PROJECTILE) != 0 ? EPISODE_INFLIGHT : 0;
    caught |= health < watch.health ? EPISODE_HIT : 0;
    caught |= health > 0 && health <= LOWHEALTH ? EPISODE_LOWHEALTH : 0;
    const int32_t into = done - watch.levelstart;
    if (!WaitsForAMoment(level, into))
    {
        return;
    }
    if ((caught & ~watch.covered) != 0 ||
        ((into - INSIDE) % LEVELSAVEEVERY == 0 && !BesideAnExit()))
    {
        SaveGameRun(level);
        watch.saved[level] = true;
    }
    if ((caught & ~watch.covered) != 0)
    {
        watch.caught[level] = caught;
        watch.covered |= caught;
    }
}

void EpisodeSteer(int32_t tic)
{
    woundless = 1;
    const int32_t done = static_cast<int32_t>(gamerunlevels.size());
    if (done == 0 || localplayer == nullptr || RunState != RUN_PLAYING)
    {
        SteerPlayer(tic);
        return;
    }
    const int32_t level = gamestate.level;
    const int32_t health = localplayerstate->health;
    const int32_t dying = DyingEnemies();
    if (level != watch.level)
    {
        watch.level = level;
        watch.levelstart = done;
        watch.dying = dying;
        watch.health = health;
    }
    // A frame without a world tic sees what the last one saw.
    if (done != watch.seen)
    {
        watch.seen = done;
        SaveEpisodeLevel(level, done, health, dying);
    }
    watch.dying = dying;
    watch.health = health;
    const bool waiting = WaitsForAMoment(level, done - watch.levelstart);
    if (waiting && (watch.covered & EPISODE_HIT) == 0)
    {
        woundless = 0;
    }
    else if (waiting && (watch.covered & EPISODE_LOWHEALTH) == 0 && health > LOWHEALTH)
    {
        woundless = 0;
        while (localplayerstate->health > LOWHEALTH)
        {
            ApplyDamage(localplayer, 5);
        }
        woundless = 1;
        watch.health = localplayerstate->health;
    }
    if (level == BOSSLEVEL && done - watch.levelstart >= BOSSFIGHT)
    {
        RunState = RUN_LEVEL_SKIPPED;
    }
    SteerPlayer(tic);
}

TEST(LongPlayEpisode, ASaveOfEveryLevelLoadsInAFreshProgramAndPlaysOn)
{
    gamerun_t run;
    run.levels = EPISODELEVELS;
    run.tics = EPISODETICSPERLEVEL * EPISODELEVELS;
    run.lastleveltics = LASTLEVELTICS;
    run.steer = EpisodeSteer;
    run.randomindex = 0;
    watch = {};
    StartSteering();
    RunSampleGame(run);
    ASSERT_FALSE(gamerunlevels.empty());
    EXPECT_EQ(gamerunlevels.back(), EPISODELEVELS - 1) << "the last level was not reached";
    EXPECT_EQ(watch.covered, EPISODEKINDS) << "a kind of moment was never saved";
    for (int32_t level = 1; level < EPISODELEVELS; level++)
    {
        SCOPED_TRACE("the save of level " + std::to_string(level + 1) + ", caught " +
                     std::to_string(watch.caught[level]));
        ASSERT_TRUE(watch.saved[level]) << "the level was not saved";
        LoadsInAFreshProgram(run, level, level);
    }
}

// Netted at tic 30 (as a net hits), wiggling by alternate turns, saved mid-wiggle with the
// energies up and the escape's delay counting, then wiggling on after the save until free.
constexpr int32_t NETSAVE = 120;
constexpr int32_t NETTICS = 400;
bool nettedatsave = false;
int32_t freedat = -1;

void NetSteer(int32_t)
{
    const int32_t tic = ticbase + static_cast<int32_t>(gamerunlevels.size());
    LetGo();
    if (tic == 30 && localplayerstate->netstate == 0)
    {
        localplayerstate->netstate = 1;
        localplayerstate->hasknife = 0;
    }
    if (tic == NETSAVE)
    {
        nettedatsave = localplayerstate->netstate == 1 && localplayerstate->netescapeset == 1 &&
                       localplayerstate->netleftenergy > 0 && localplayerstate->netrightenergy > 0;
    }
    if (tic > 30 && freedat < 0 && localplayerstate->netstate == 0)
    {
        freedat = tic;
    }
    const bool wiggling =
        (tic >= 40 && tic < NETSAVE - LETGO) || (tic >= NETSAVE + STAND && tic < NETTICS);
    keystate[sc_LeftArrow] = eventkeystate[sc_LeftArrow] = wiggling && (tic / 4) % 2 == 0;
    keystate[sc_RightArrow] = eventkeystate[sc_RightArrow] = wiggling && (tic / 4) % 2 == 1;
}

TEST(LongPlaySave, ANettedPlayerSavedMidWiggleWigglesFreeOnTheSameTic)
{
    gamerun_t straight;
    straight.tics = NETTICS;
    straight.steer = NetSteer;
    straight.woundless = true;
    straight.randomindex = 0;
    straight.saveat = {NETSAVE};
    ticbase = 0;
    freedat = -1;
    nettedatsave = false;
    const std::vector<uint64_t> whole = RunSampleGame(straight);
    ASSERT_EQ(whole.size(), static_cast<size_t>(NETTICS));
    EXPECT_TRUE(nettedatsave) << "the save did not catch the player mid-wiggle";
    EXPECT_GT(freedat, NETSAVE) << "the player did not wiggle free after the save";

    gamerun_t loading = straight;
    loading.saveat.clear();
    loading.fromsave = true;
    loading.tics = NETTICS - NETSAVE;
    ticbase = NETSAVE;
    const int32_t straightfree = freedat;
    freedat = -1;
    const std::vector<uint64_t> after = RunSampleGame(loading);
    EXPECT_EQ(freedat, straightfree) << "the loaded player wiggled free on another tic";
    LoadsInAFreshProgram(straight, 0, 0);
    EXPECT_EQ(FirstDifference(after, std::vector<uint64_t>(whole.begin() + NETSAVE, whole.end())),
              -1)
        << "world tics after the load";
}

// The storm court's lightning draws game random numbers every tic: a save between two flashes
// loads with the flash's counters where they were.
TEST(LongPlaySave, ALevelWithLightningLoadsIntoTheSameFlashes)
{
    constexpr int32_t STORMCOURT = 3;
    constexpr int32_t SAVED = 64;
    gamerun_t straight;
    straight.level = STORMCOURT;
    straight.mode = GAMERUN_RECORD;
    straight.tics = 200;
    straight.randomindex = 0;
    straight.saveat = {SAVED};
    const std::vector<uint64_t> whole = RunSampleGame(straight);
    ASSERT_EQ(whole.size(), 200u);

    gamerun_t loading = straight;
    loading.saveat.clear();
    loading.fromsave = true;
    loading.tics = 200 - SAVED;
    const std::vector<uint64_t> after = RunSampleGame(loading);
    EXPECT_EQ(FirstDifference(after, std::vector<uint64_t>(whole.begin() + SAVED, whole.end())), -1)
        << "world tics after the load";
    // The player at the keys goes by what the menus show, however long their frames last.
    for (uint32_t clockspeed : {16u, 1000u})
    {
        SCOPED_TRACE("a clock " + std::to_string(clockspeed) + " times as fast");
        LoadsInAFreshProgram(straight, 0, STORMCOURT, clockspeed);
    }
}
} // namespace
