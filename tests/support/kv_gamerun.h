#pragma once
// A game on a level of the sample data, run through the real frame loop on the fake clock:
// scripted keys, a digest of the world after every tic, demo recording and playback. The
// determinism tests and the game benchmark stand on it.
#include <cstdint>
#include <string>
#include <vector>

// What every node and every replay must agree on after a tic: each player's position, angle,
// momentum, health and ammunition, the game random index, and each actor's class, position
// and state slot.
uint64_t WorldStateDigest();

// A key held from game-clock tic `from` until before tic `to`.
struct scriptkey_t
{
    int32_t from, to;
    uint8_t scancode;
};

enum gamerunmode_t
{
    GAMERUN_PLAY,   // the script's keys drive the player
    GAMERUN_RECORD, // the same, recorded as demo `demonumber`
    GAMERUN_REPLAY, // demo `demonumber` drives the player; the keys are not read
};

struct gamerun_t
{
    int32_t level = 0;
    int32_t tics = 140; // world tics digested
    int32_t ticsperframe = 1;
    std::vector<scriptkey_t> keys;
    gamerunmode_t mode = GAMERUN_PLAY;
    int32_t demonumber = 1;
    // Map text (kv_testlevel.h) played in place of the sample level file's level, when set.
    std::string maptext;
    // After this many world tics the game is saved in slot `saveslot` and the run ends; -1
    // never.
    int32_t saveafter = -1;
    // After each of these many world tics the game is saved in slot `saveslot` + its index and
    // play goes on. A steer may add tics ahead of the run while it plays.
    std::vector<int32_t> saveat;
    // The run starts from the game saved in slot `saveslot` instead of the level's start.
    bool fromsave = false;
    int32_t saveslot = 0;
    // A save the load refuses ends the run with the reason in gamerunrefusal, not a failure.
    bool refusalok = false;
    // The run ends once its saved game is read, before a frame is drawn.
    bool loadonly = false;
    // The game's violence level (0..3); -1 leaves the one the reset of the globals gives.
    int32_t violence = -1;
    // Called at every frame wait with the new tic, after the script's keys are held: looks at
    // the world and holds the keys it wants (kv_steer.h). It runs in a replay too, where the
    // keys are not read while the demo plays.
    void (*steer)(int32_t tic) = nullptr;
    // The player takes no harm (the woundless cheat) from the first frame of every level on.
    bool woundless = false;
    // Levels the run plays: at the end of a level the next one is built and played while the
    // count allows.
    int32_t levels = 1;
    // World tics digested once the last of those levels has begun; -1 as many as `tics` allows.
    int32_t lastleveltics = -1;
    // The game random index every level starts from; -1 the clock's (a demo starts at 0).
    int32_t randomindex = -1;
    // A battle mode other than 0 plays the battle level file's level with that mode's options,
    // its time limit replaced by this one in minutes.
    int32_t battlemode = 0;
    int32_t battletimelimit = 0;
};

// Runs the level from its start (or from a saved game) in the current directory (demos are written
// and read there) and returns the digest after each of its first run.tics world tics; fewer when
// the level or the demo ended first. The current directory's level file is the sample data's.
std::vector<uint64_t> RunSampleGame(const gamerun_t &run);

// The directory the run plays in, where its saved games are written and read.
std::string GameRunDirectory(const gamerun_t &run);

// Saves the running game in `slot` of that directory as the save menu does, between two tics;
// a steer may call it.
void SaveGameRun(int32_t slot);

// Two busy rooms for maptext, shared by the determinism tests and the fuzz targets' seeds. The
// crossfire: a guard before the player, a fire monk's fireballs and an enforcer's grenades. The
// traps: spears, a crushing column, a fire jet, an armed boulder dropper, a wall fire shooter and
// a four-way gun around the player's walk.
std::string CrossfireMapText();
std::string TrapMapText();
// The push room: a hall with a door linked to a floor plate, a secret wall, a wall that goes any
// way it is pushed, a locked wall on the plate, masked walls, a switch and an elevator; beside it
// a room of move walls: one circling a loop of arrows, a turbo wall that runs into a wall, and
// one the plate starts.
std::string PushRoomMapText();
// The dark monk's hall: the boss up the middle, the player at the foot; with disks, elevator
// disks on his way down to the player and on either side.
std::string DarkmonkHallMapText(bool disks);

// Sets going what a player's uses and steps would, all at once: every door opens but the
// elevators', every elevator is called, every touchplate fires and every push wall that a
// player can push and no trigger starts is pushed.
void SetLevelMoving();
// A steer (gamerun_t::steer) that sets the level going at game-clock tic LEVELMOVINGTIC and
// saves the game in slot i (bit i of levelmovingsaved) levelmovingsaves[i] tics after.
constexpr int32_t LEVELMOVINGTIC = 40;
extern std::vector<int32_t> levelmovingsaves;
extern int32_t levelmovingsaved;
void SteerLevelMoving(int32_t tic);

// The first tic whose digest differs between two runs, -1 when none.
int32_t FirstDifference(const std::vector<uint64_t> &a, const std::vector<uint64_t> &b);

// The last RunSampleGame's saved game or demo passed its reader's checks and was taken.
extern bool gamerunloaded;
// Why the load of the last RunSampleGame was refused; empty when it loaded.
extern std::string gamerunrefusal;
// Frame waits of the last RunSampleGame: its frames.
extern int32_t gamerunframes;
// World tics of the last RunSampleGame on which a projectile was in flight.
extern int32_t gamerunprojectiletics;

// What moved through the air after each digested tic of the last RunSampleGame.
enum gamerunflight_t : uint8_t
{
    FLIGHT_PROJECTILE = 1,
    FLIGHT_EFFECT = 2,   // an explosion, smoke or another inert animation
    FLIGHT_PARTICLE = 4, // a piece of a burst of debris or gibs
};
extern std::vector<uint8_t> gamerunflight;
// The game state's level number after each world tic of the last RunSampleGame, and the run
// state each tic left (a level's end shows on the tic that reached the exit).
extern std::vector<int32_t> gamerunlevels;
extern std::vector<int32_t> gamerunstates;
