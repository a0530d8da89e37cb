/*
 * Plays scripted games through the game's own state turns on a fake clock and collects a digest of
 * the world after its tics. RunSampleGame prepares the globals, points current and digests at its
 * run and installs two hooks, then lets RunGameStateTurn do the playing. AdvanceOneFrame, the
 * clock's sleep hook, moves time, keys and the steer on; AfterWorldTic records the world, writes
 * the saves and stops the play by changing RunState. The hooks share file-level state, so runs
 * can't overlap or nest. The map texts at the end are small levels for such runs.
 */
#include "kv_gamerun.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "app/kv_frameloop.h"
#include "app/kv_gameloop.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "frontend/kv_savegame.h"
#include "kv_fakeclock.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

// These results are reset when RunSampleGame has changed to its directory, and stay readable until
// the next run does the same.
int32_t gamerunframes = 0;
std::string gamerunrefusal;
bool gamerunloaded = false;
int32_t gamerunprojectiletics = 0;
// The flight, level and state lists grow together with the digests, so index i in each of them
// speaks of the same tic.
std::vector<uint8_t> gamerunflight;
std::vector<int32_t> gamerunlevels;
std::vector<int32_t> gamerunstates;

namespace
{
// A 64-bit FNV-1a hash: xor a byte in, then multiply. The order of the Add calls matters, so two
// runs compare equal only if they add the same values in the same sequence.
struct digest_t
{
    uint64_t value = 0xcbf29ce484222325ull;
    void Add(int64_t v)
    {
        // Shifts take the low byte first whatever the machine's byte order, and all eight bytes
        // count, so a -1 goes in as eight bytes of 0xff.
        for (int32_t i = 0; i < 8; i++)
        {
            value ^= static_cast<uint8_t>(v >> (8 * i));
            value *= 0x100000001b3ull;
        }
    }
};

// Both point into the running RunSampleGame, digests at its local result. The hooks use them
// unchecked, so they are set before the hooks go in and cleared after the hooks' work is over.
const gamerun_t *current = nullptr;
std::vector<uint64_t> *digests = nullptr;
// World tics of the last level the run plays, -1 before it begins.
int32_t lastleveltics = -1;

// Every script key is released before any is pressed. In one pass, a key listed for tics 10 to 20
// and again for 30 to 40 would be pressed at tic 15 by its first entry and released at once by its
// second.
void HoldScriptKeys(int32_t tic)
{
    for (const scriptkey_t &key : current->keys)
    {
        keystate[key.scancode] = eventkeystate[key.scancode] = 0;
    }
    for (const scriptkey_t &key : current->keys)
    {
        if (tic >= key.from && tic < key.to)
        {
            keystate[key.scancode] = eventkeystate[key.scancode] = 1;
        }
    }
}

// Counts a defeated boss as an ending too, unlike the test after a level in RunSampleGame, which
// decides whether another level follows.
bool LevelEnding()
{
    return RunState == RUN_LEVEL_COMPLETED || RunState == RUN_SECRET_EXIT ||
           RunState == RUN_SECRET_LEVEL_DONE || RunState == RUN_LEVEL_SKIPPED ||
           RunState == RUN_BOSS_DEFEATED;
}

// Every wait of the game ends after exactly the frame's tics; between levels the player at the
// keys presses one for each of the tally's waits.
void AdvanceOneFrame()
{
    gamerunframes++;
    // A new press is given only once the last one has been taken, so a key code still waiting to
    // be read isn't overwritten.
    if (LevelEnding() && lastkeycode == 0)
    {
        lastkeycode = sc_Space;
    }
    // The clock moves before the keys are worked out, so script and steer both see the new tic.
    // The steer comes after the script and can therefore override its keys.
    int32_t tic = ReadGameClock() + current->ticsperframe;
    SetGameClock(tic);
    HoldScriptKeys(tic);
    if (current->steer != nullptr)
    {
        current->steer(tic);
    }
    // Set again at each wait, so the cheat holds even if the game clears it in between.
    if (current->woundless)
    {
        woundless = 1;
    }
}

// Builds the flag byte for one tic. The class test relies on the enum keeping the projectile
// classes between shuriken and p_godball; one of those classes counts only while its state's think
// is one of the two flying ones.
uint8_t InFlight()
{
    uint8_t flight = 0;
    for (const actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->obclass >= shuriken && actor->obclass <= p_godball && actor->state != nullptr &&
            (actor->state->think == TH_FlyProjectile || actor->state->think == TH_FlamewallPiece))
        {
            flight |= FLIGHT_PROJECTILE;
        }
        else if (actor->obclass == inerttype)
        {
            flight |= (actor->flags & FL_PARTICLE) ? FLIGHT_PARTICLE : FLIGHT_EFFECT;
        }
    }
    return flight;
}

// Digests first, then saves, then decides on the end, so a save made after n tics matches the
// digest at index n - 1. A run continued from that save should match the digests from index n on.
void AfterWorldTic()
{
    // The lists stop at current->tics entries even if the game goes on for more tics, as it may
    // while RunState is something other than RUN_PLAYING.
    if (static_cast<int32_t>(digests->size()) < current->tics)
    {
        digests->push_back(WorldStateDigest());
        gamerunflight.push_back(InFlight());
        gamerunprojectiletics += (gamerunflight.back() & FLIGHT_PROJECTILE) ? 1 : 0;
        gamerunlevels.push_back(gamestate.level);
        gamerunstates.push_back(RunState);
    }
    int32_t done = static_cast<int32_t>(digests->size());
    // With saveafter 70 the save happens once 70 digests are in. Changing RunState here also keeps
    // the tests below from saving again or ending the run a second time.
    if (done == current->saveafter && RunState == RUN_PLAYING)
    {
        SaveGameRun(current->saveslot);
        RunState = RUN_DEMO_DONE;
    }
    // With saveslot 2 and saveat {30, 60}, slot 2 is written after 30 tics and slot 3 after 60.
    // The list is read anew on each tic, which lets a steer append to it during play.
    for (size_t i = 0; i < current->saveat.size() && RunState == RUN_PLAYING; i++)
    {
        if (current->saveat[i] == done)
        {
            SaveGameRun(current->saveslot + static_cast<int32_t>(i));
        }
    }
    // Counting starts when RunSampleGame sets this to 0 for the last level; at -1 it stays put.
    // The tic just finished is included, so a limit of 50 ends the run on the fiftieth.
    if (lastleveltics >= 0)
    {
        lastleveltics++;
    }
    const bool lastdone = current->lastleveltics >= 0 && lastleveltics >= current->lastleveltics;
    // Only a game still playing is stopped, so a level end reached on this same tic keeps its own
    // RunState for the caller to see.
    if ((done >= current->tics || lastdone) && RunState == RUN_PLAYING)
    {
        RunState = RUN_DEMO_DONE;
    }
}

// The sample data files linked into a directory of their own, where demos are written; a run
// of its own map has a directory of its own, with the map's level file in place of the sample
// one.
std::string GameDirectory(bool ownmap)
{
    // One path for each kind of run, filled in on first use and kept for the life of the process.
    // Later runs share the directory, including saves and demos left there by earlier ones.
    static std::string directories[2];
    std::string &directory = directories[ownmap];
    if (directory.empty())
    {
        directory = ProgramTempDir().path + (ownmap ? "/gamerun-map" : "/gamerun");
        mkdir(directory.c_str(), 0755);
        for (const char *name : {"ashfall.wad", "remote1.kvs", "ASHFALL.KVL", "KORVCD.KVC"})
        {
            // Left unlinked because a file written through a link of this name would land in the
            // sample data itself.
            if (ownmap && strcmp(name, "ASHFALL.KVL") == 0)
            {
                continue;
            }
            std::string from = std::string(KORV_DATA_DIR) + "/" + name;
            std::string to = directory + "/" + name;
            // A link that already exists is accepted; another error is reported as a test failure,
            // but the remaining links are still made.
            if (symlink(from.c_str(), to.c_str()) != 0 && errno != EEXIST)
            {
                ADD_FAILURE() << to << ": " << strerror(errno);
            }
        }
    }
    return directory;
}
} // namespace

std::string GameRunDirectory(const gamerun_t &run)
{
    return GameDirectory(!run.maptext.empty());
}

void SaveGameRun(int32_t slot)
{
    // The header is static and so keeps its bytes between calls; clearing it stops remains of an
    // earlier save from reaching the next file.
    static savegameheader_t header;
    memset(&header, 0, sizeof(header));
    UL_CopyString(header.description, "game run");
    header.episode = static_cast<uint8_t>(gamestate.episode);
    header.level = static_cast<uint8_t>(gamestate.level);
    header.version = SAVEGAMEVERSION;
    EXPECT_TRUE(WriteSavedGame(slot, &header));
}

// Players go in first, then the random index, then the actors in list order, so two worlds with
// the same actors linked differently give different digests. A player without an object still adds
// health and ammunition.
uint64_t WorldStateDigest()
{
    digest_t d;
    for (int32_t p = 0; p < numplayers && p < MAXPLAYERS; p++)
    {
        const actor_t *actor = playerobjects[p];
        if (actor != nullptr)
        {
            d.Add(actor->x);
            d.Add(actor->y);
            d.Add(actor->z);
            d.Add(actor->angle);
            d.Add(actor->momx);
            d.Add(actor->momy);
            d.Add(actor->momz);
        }
        d.Add(playerstates[p].health);
        d.Add(playerstates[p].ammo);
    }
    // Catches a random number drawn once too often or too seldom on the tic it happens, even if
    // nothing visible has changed yet.
    d.Add(gamerandomindex);
    int32_t count = 0;
    for (const actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        count++;
        d.Add(actor->obclass);
        d.Add(actor->x);
        d.Add(actor->y);
        d.Add(actor->z);
        // The slot number stands for the state because a pointer's value could differ from one
        // process to the next; -1 marks an actor without a state.
        d.Add(actor->state != nullptr ? actor->state->slot : -1);
    }
    d.Add(count);
    return d.value;
}

std::vector<uint64_t> RunSampleGame(const gamerun_t &run)
{
    std::vector<uint64_t> result;
    char here[4096];
    // The run changes directory, so the present one is kept for the way back. Failing here returns
    // an empty result before any global is touched.
    if (getcwd(here, sizeof(here)) == nullptr)
    {
        ADD_FAILURE() << "getcwd";
        return result;
    }
    StartViewSceneData();
    // The reset comes before the run's own settings are applied below, which it would otherwise
    // wipe out.
    ResetGameGlobals();
    InstallProgramCalls();
    InitCommandRings();
    const std::string directory = GameDirectory(!run.maptext.empty());
    EXPECT_EQ(chdir(directory.c_str()), 0);

    current = &run;
    digests = &result;
    gamerunframes = 0;
    gamerunrefusal.clear();
    gamerunloaded = false;
    gamerunprojectiletics = 0;
    gamerunflight.clear();
    gamerunlevels.clear();
    gamerunstates.clear();
    StartFakeClock(1000);
    // With the clock frozen, time passes through AdvanceOneFrame alone, so the machine's speed
    // can't change how many tics a frame covers.
    fakeclock.frozen = true;
    fakeclock.onsleep = AdvanceOneFrame;
    // Every run starts at the same tic, with the polls' memory of the last run gone.
    SetGameClock(0);
    ResetControlPollState();
    afterworldtic = AfterWorldTic;
    // The first frame wait already moves the clock on, so keys held from tic 0 have to be down
    // before it.
    HoldScriptKeys(0);

    gamestate.level = run.level;
    // A new game starts on the level the player warps to.
    warplevel = run.level;
    gamestate.battlemode = run.battlemode;
    if (run.battlemode > 0 && run.battlemode < NUMBATTLEMODES)
    {
        battlemodeoptions[run.battlemode].timelimit = run.battletimelimit;
        // A battle takes its random index from the game state, as every node of a network
        // game does; a plain game would seed from the time of day.
        gamestate.randomindex = 0;
    }
    if (run.violence >= 0)
    {
        gamestate.violence = run.violence;
    }
    gamestate.randomindex = run.randomindex;
    // Runs with their own map share one directory, so each writes its level before the game loads
    // it, replacing the map of the run before.
    if (!run.maptext.empty())
    {
        WriteTestLevelFile(directory, CompileTestMap(run.maptext));
    }
    savegameheader_t header;
    if (run.fromsave)
    {
        // A restored game goes straight to its frames, as the load menu leaves it.
        quickstartoption = 1;
        if (!ReadSavedGame(run.saveslot, &header))
        {
            // The fallback word keeps gamerunrefusal from being empty after a refusal, since empty
            // means that the load went through.
            gamerunrefusal = savedgameproblem[0] != '\0' ? savedgameproblem : "refused";
            if (!run.refusalok)
            {
                ADD_FAILURE() << "slot " << run.saveslot << " does not load: " << savedgameproblem;
            }
            RunState = RUN_DEMO_DONE;
        }
        else
        {
            gamerunloaded = true;
            if (run.loadonly)
            {
                RunState = RUN_DEMO_DONE;
            }
        }
    }
    else
    {
        // A run from a saved game doesn't get here: its starting state comes from the load,
        // whatever its mode.
        switch (run.mode)
        {
        case GAMERUN_PLAY:
            quickstartoption = 1;
            RunState = RUN_NEW_GAME;
            break;
        case GAMERUN_RECORD:
            RunState = RUN_RECORD_DEMO;
            break;
        case GAMERUN_REPLAY:
            if (!LoadDemo(run.demonumber))
            {
                ADD_FAILURE() << "demo " << run.demonumber << " does not load";
                RunState = RUN_DEMO_DONE;
            }
            else
            {
                gamerunloaded = true;
            }
            break;
        }
    }
    // The start of the game, then its level's frames until the digests are in; after a
    // level's end the tally and the next level, while the run may play more levels.
    RunGameStateTurn();
    lastleveltics = -1;
    for (int32_t level = 0; level < run.levels && RunState == RUN_PLAYING; level++)
    {
        // With three levels the counter stays at -1 for the first two and starts at 0 for the
        // third, so lastleveltics limits the last level alone.
        lastleveltics = level + 1 == run.levels ? 0 : -1;
        RunGameStateTurn();
        const bool ended = RunState == RUN_LEVEL_COMPLETED || RunState == RUN_SECRET_EXIT ||
                           RunState == RUN_SECRET_LEVEL_DONE || RunState == RUN_LEVEL_SKIPPED;
        // A run stopped by AfterWorldTic, or a level ended by anything outside the list above,
        // plays no further level even if the count allows one.
        if (!ended || level + 1 >= run.levels)
        {
            break;
        }
        // This turn takes the game from the finished level to the next; unless it leaves RunState
        // at RUN_PLAYING, the loop ends.
        RunGameStateTurn();
    }
    // The demo is written before FreeDemo lets go of it and before the directory changes back, so
    // it lands where a replay looks for it.
    if (run.mode == GAMERUN_RECORD && demorecording)
    {
        SaveDemo(run.demonumber);
    }
    FreeDemo();

    // The hook goes first and the pointers last: a tic run after digests is cleared, or after
    // result has gone, would write through a bad pointer.
    afterworldtic = nullptr;
    for (const scriptkey_t &key : run.keys)
    {
        keystate[key.scancode] = eventkeystate[key.scancode] = 0;
    }
    // A steer's keys are its own: none may stay down for the next run.
    if (run.steer != nullptr)
    {
        memset(keystate, 0, sizeof(keystate));
        memset(eventkeystate, 0, sizeof(eventkeystate));
    }
    woundless = 0;
    StopFakeClock();
    current = nullptr;
    digests = nullptr;
    EXPECT_EQ(chdir(here), 0);
    return result;
}

// T, Y and K carry the same info word, 0x0E06, so an edit that moves what they refer to has to
// change all three. Signs without a legend line, such as # and P, rely on MapText knowing them.
std::string PushRoomMapText()
{
    return MapText(",  wall 109\n"
                   "D  wall 90\n"
                   "T  wall 90 info 0x0E06\n"
                   "t  wall 109 sprite 68\n"
                   "W  wall 1 sprite 72\n"
                   "N  wall 1 sprite 80\n"
                   "Y  wall 1 sprite 74 info 0x0E06\n"
                   "G  wall 158\n"
                   "B  wall 162\n"
                   "S  wall 76\n"
                   "L  wall 108 sprite 28 info 0x0B02\n"
                   "c  wall 108 sprite 57\n"
                   "g  wall 108 sprite 108\n"
                   "a  wall 111 sprite 90\n"
                   "b  wall 112 sprite 90\n"
                   "E  wall 100\n"
                   "M  wall 1 sprite 300\n"
                   "U  wall 1 sprite 256\n"
                   "K  wall 1 sprite 318 info 0x0E06\n"
                   "e  wall 108 sprite 72\n"
                   "n  wall 108 sprite 74\n"
                   "w  wall 108 sprite 76\n"
                   "s  wall 108 sprite 78\n",
                   "##########S#############\n"
                   "#P...g....L....#.eMs...#\n"
                   "#..c..N.Y..W...#.......#\n"
                   "#GGG#B##T##D####.n.w.U.#\n"
                   "#,,,,,,,,,,,,t,#.......#\n"
                   "#aE,,,,,,,,,,Eb#.......#\n"
                   "####################K###\n");
}

// Works through the game's own calls for elevators, doors and push walls, but sets the touchplate
// flags directly. Without a player the elevators are skipped, as their switch needs an actor, and
// the rest still moves.
void SetLevelMoving()
{
    actor_t *player = playerobjects[0];
    for (int32_t e = 0; e < elevatorcount && player != nullptr; e++)
    {
        UseElevatorSwitch(player, e, elevators[e].esx, elevators[e].esy);
    }
    for (int32_t d = 0; d < doornum; d++)
    {
        bool elevator = false;
        for (int32_t e = 0; e < elevatorcount; e++)
        {
            // A door belongs to an elevator if it is either end of any one; such doors are left to
            // the elevator calls above.
            elevator = elevator || elevators[e].door1 == d || elevators[e].door2 == d;
        }
        if (!elevator)
        {
            OpenDoor(d);
        }
    }
    for (int32_t plate = 0; plate < touchplatecount && plate < MAXTOUCHPLATES; plate++)
    {
        touchtriggered[plate] = 1;
    }
    // A wall the map links to a trigger is left to it: a move wall waiting for its plate.
    for (int32_t i = 0; i < pwallnum; i++)
    {
        const pushwall_t *pw = pushwalls[i];
        if (pw->state == PW_IDLE && !pw->locked && MapWord(PLANE_INFO, pw->tilex, pw->tiley) == 0)
        {
            // A wall that goes any way has no direction of its own to pass on, so it is given the
            // fixed direction 2; others get theirs.
            UsePushWall(i, pw->dir == PW_ANYDIR ? 2 : pw->dir, 0);
        }
    }
}

// Offsets from LEVELMOVINGTIC, with the index as slot: {5, 60} saves slot 0 at tic 45 and slot 1
// at tic 100.
std::vector<int32_t> levelmovingsaves;
int32_t levelmovingsaved = 0;

// Tics are compared for equality, so the frame step must land on them exactly. At three tics a
// frame the clock goes from 39 to 42, and nothing is set going at 40.
void SteerLevelMoving(int32_t tic)
{
    if (RunState != RUN_PLAYING || playerobjects[0] == nullptr)
    {
        return;
    }
    if (tic == LEVELMOVINGTIC)
    {
        SetLevelMoving();
    }
    for (size_t i = 0; i < levelmovingsaves.size(); i++)
    {
        if (tic == LEVELMOVINGTIC + levelmovingsaves[i])
        {
            SaveGameRun(static_cast<int32_t>(i));
            // Bits are only added here, so a caller that makes several runs clears the mask
            // between them. An int has room for indices up to 30.
            levelmovingsaved |= 1 << i;
        }
    }
}

// When one run is a prefix of the other, the first tic the shorter one lacks counts as the
// difference: 140 digests against an equal 120 give 120.
int32_t FirstDifference(const std::vector<uint64_t> &a, const std::vector<uint64_t> &b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
    {
        if (a[i] != b[i])
        {
            return static_cast<int32_t>(i);
        }
    }
    return a.size() == b.size() ? -1
                                : static_cast<int32_t>(a.size() < b.size() ? a.size() : b.size());
}

std::string CrossfireMapText()
{
    return MapText("F  wall 108 sprite 399\nG  wall 108 sprite 291\ng  wall 108 sprite 108\n",
                   "###########\n"
                   "#..F...G..#\n"
                   "#.........#\n"
                   "#....g....#\n"
                   "#.........#\n"
                   "#.........#\n"
                   "#.........#\n"
                   "#....P....#\n"
                   "###########\n");
}

// The two pictures differ in depth as well as in disks: the player starts five rows below the boss
// with them and four without.
std::string DarkmonkHallMapText(bool disks)
{
    const char *const hall = disks ? "###############\n"
                                     "#.............#\n"
                                     "#.............#\n"
                                     "#......D......#\n"
                                     "#.............#\n"
                                     "#......e......#\n"
                                     "#......e......#\n"
                                     "#.e....e....e.#\n"
                                     "#......P......#\n"
                                     "###############\n"
                                   : "###############\n"
                                     "#.............#\n"
                                     "#.............#\n"
                                     "#......D......#\n"
                                     "#.............#\n"
                                     "#.............#\n"
                                     "#.............#\n"
                                     "#......P......#\n"
                                     "###############\n";
    return MapText("D  wall 108 sprite 102\ne  wall 108 sprite 462\n", hall);
}

// W sits in the border itself, in column 0 of row 5, so it shoots across the row just above the
// player's start.
std::string TrapMapText()
{
    return MapText("u  wall 108 sprite 430\nK  wall 108 sprite 413\n"
                   "Z  wall 108 sprite 89\nj  wall 108 sprite 391\n"
                   ">  wall 108 sprite 72\n<  wall 108 sprite 76\n"
                   "o  wall 108 sprite 278\nW  wall 1 sprite 140\n",
                   "###########\n"
                   "#u..K...Z.#\n"
                   "#.........#\n"
                   "#>.j....<.#\n"
                   "#.o.......#\n"
                   "W.........#\n"
                   "#....P....#\n"
                   "###########\n");
}
