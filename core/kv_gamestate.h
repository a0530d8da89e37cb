#pragma once
// The game-state record, the run states and the option globals every floor reads.
#include <cstddef>
#include <cstdint>

// Slots of the game state's level statistics that play counts.
enum levelstat_t : int32_t
{
    LS_SECRETSFOUND = 3,
    LS_MISSILESDROPPED = 8,
    LS_POWERUPSTAKEN = 9,
    LS_HEALTHTAKEN = 10,
    LS_MISSILESTAKEN = 11,
    LS_ITEMSTAKEN = 14,
};

struct gamestate_t
{
    int32_t version;
    int32_t edition;
    int32_t leveltime;
    int32_t framecount;
    int32_t levelstats[16]; // by levelstat_t
    int32_t bonusitems;
    int32_t difficulty;
    int32_t violence;
    int32_t level;
    int32_t score;
    int32_t episode;
    int32_t battlemode;
    int32_t unused108;
    int32_t randomindex;
    uint8_t teamplay;
    uint8_t pistolsunfired;
    uint8_t groundzerohit;
    uint8_t pad119;
    int32_t autorun;
    int32_t battleoptions[17];
    uint8_t collectormode;
    uint8_t eludermode;
    uint8_t deludermode;
    uint8_t showpoints;
    uint8_t armed[11];
    uint8_t pad207;
    int32_t poweruptimes[16];
};
static_assert(offsetof(gamestate_t, levelstats) == 16);
static_assert(offsetof(gamestate_t, bonusitems) == 80);
static_assert(offsetof(gamestate_t, randomindex) == 112);
static_assert(offsetof(gamestate_t, teamplay) == 116);
static_assert(offsetof(gamestate_t, autorun) == 120);
static_assert(offsetof(gamestate_t, battleoptions) == 124);
static_assert(offsetof(gamestate_t, collectormode) == 192);
static_assert(offsetof(gamestate_t, armed) == 196);
static_assert(offsetof(gamestate_t, poweruptimes) == 208);
static_assert(sizeof(gamestate_t) == 272);

constexpr int32_t GAMESTATE_BYTES = 272;

enum runstate_t : int32_t
{
    RUN_PLAYING = 0,
    RUN_LEVEL_COMPLETED = 1,
    RUN_DIED = 2,
    RUN_WARPED = 3,
    RUN_NEW_GAME = 4,
    RUN_DEMO_DONE = 8,
    RUN_LEVEL_SKIPPED = 9,
    RUN_SECRET_EXIT = 10,
    RUN_SECRET_LEVEL_DONE = 11,
    RUN_TITLES = 12,
    RUN_RECORD_DEMO = 13,
    RUN_PLAY_DEMO = 14,
    RUN_BOSS_DEFEATED = 15,
    RUN_GAME_COMPLETED = 16,
    RUN_BATTLE_DONE = 17,
};

extern gamestate_t gamestate;
extern int32_t RunState;
// Set when a new game starts; the level set-up clears it.
extern uint8_t newgamestarted;

constexpr int32_t GAMESTATEVERSION = 14; // 1.4
constexpr int32_t GAMEEDITION = 2;
constexpr int32_t MAJORVERSION = 1;
constexpr int32_t MINORVERSION = 4;

// The stored record: every field at its fixed offset, padding written as zero.
void WriteGameStateRecord(const gamestate_t *state, uint8_t *out);
void ReadGameStateRecord(const uint8_t *in, gamestate_t *state);

extern int32_t commandargcount;
extern char **commandargs;

// The option words in table order, ended by a null.
constexpr int32_t NUMOPTIONWORDS = 22;
extern const char *const optionwords[NUMOPTIONWORDS + 1];

extern int32_t nowaitoption, nosoundoption;
extern uint8_t quickstartoption, transportoption, glumfinnmode, screenshotsoption, monooption;
extern uint8_t mapstatsoption, tilestatsoption, pauseoption, soundsetupmode, is8250option;
extern uint8_t vrmode, timelimitmode, noechooption, demoexitoption, quietstartup;
extern uint8_t networkgame, networkmode, tedlevelmode;
extern int32_t consoleplayer, numplayers, timelimit;
extern int32_t warplevel, maxtimelimit, transportvalues[3];

constexpr size_t DATADIRECTORYSIZE = 8;
constexpr size_t STARTDIRECTORYSIZE = 4096;
extern char datadirectory[DATADIRECTORYSIZE];
// The whole current directory at start-up.
extern char startdirectory[STARTDIRECTORYSIZE];
