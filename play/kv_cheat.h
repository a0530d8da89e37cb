#pragma once
// Cheat codes: words typed during play, matched against the end of the typed-letter ring.
#include <array>
#include <cstdint>

struct actor_t;

// The first entry of each code's action; the entries of a pair share it.
enum cheatentry_t : int32_t
{
    CHEAT_TOGGLE = 0,
    CHEAT_SLACKER = 2,
    CHEAT_WOUNDLESS = 4,
    CHEAT_WARP = 6,
    CHEAT_ITEMS = 8,
    CHEAT_GODMODE = 10,
    CHEAT_DOGMODE = 12,
    CHEAT_MERCURY = 14,
    CHEAT_SHROOMS = 16,
    CHEAT_ELASTO = 18,
    CHEAT_NEWGAME = 20,
    CHEAT_HURT = 22,
    CHEAT_AUTORUN = 24,
    CHEAT_NORMAL = 26,
    CHEAT_DIMON = 28,
    CHEAT_DIMOFF = 30,
    CHEAT_FOGON = 32,
    CHEAT_FOGOFF = 34,
    CHEAT_QUIT = 36,
    CHEAT_ENDLEVEL = 38,
    CHEAT_FLOOROFF = 40,
    CHEAT_FLOORON = 42,
    CHEAT_BULLETPROOF = 44,
    CHEAT_ASBESTOS = 46,
    CHEAT_GASMASK = 48,
    CHEAT_OUTFIT = 50,
    CHEAT_DIE = 52,
    CHEAT_RESTARTLEVEL = 54,
    CHEAT_FIRSTWEAPON = 56, // two entries for each of weapons 1..12
    CHEAT_MISSILECAM = 80,
    CHEAT_POSITION = 82,
    CHEAT_ROTATEVIEW = 84,
    CHEAT_RECORDDEMO = 85,
    CHEAT_SAVEDEMO = 86,
    CHEAT_PLAYDEMO = 87,
    CHEAT_EKG = 88,
    CHEAT_JUKEBOX = 89,
    CHEAT_REVEALMAP = 91,
    NUMCHEATS = 93,
};

// One stored code: its letters last typed first, upper case, and how many there are.
struct cheatcode_t
{
    char letters[15];
    uint8_t length;
};
static_assert(sizeof(cheatcode_t) == 16);
extern const std::array<cheatcode_t, NUMCHEATS> cheatcodes;

// The full cheat table is active.
extern uint8_t cheatsenabled;
// The player takes no damage from hits.
extern uint8_t woundless;
// A missile the local player fires takes over the view.
extern uint8_t missilecamcheat;

// What the codes ask of the floors above, filled at start-up: the view's calls by
// InstallViewCalls, the menus' and the program's by the program. A null call is skipped.
struct cheatcalls_t
{
    void (*healplayer)(int32_t amount, actor_t *player);
    void (*addscore)(int32_t points);
    void (*drawkeys)(int32_t drawpageonly);
    void (*drawstatusbars)(int32_t drawpageonly);
    void (*drawplayscreen)(uint8_t render);
    void (*setuplightlevels)();
    void (*revealwholemap)();
    // Flips the position readout; returns its new state.
    int32_t (*toggleposition)();
    // The control panel around a code's menu, with its menu page.
    void (*openpanel)();
    void (*closepanel)();
    // The level selection menu: the level chosen, or -1.
    int32_t (*chooselevel)();
    void (*freerotateview)();
    void (*exitprogram)();
};
extern cheatcalls_t cheatcalls;

// Once per frame during play: runs the code just completed in the typed-letter ring.
void ScanCheatEntries();
// True when the ring ends with the entry's code; the action has then run.
bool MatchCheatEntry(int32_t entry);
void ToggleCheatCodes();
// Places an item of a static kind at the local player's feet; the next tic picks it up.
void GiveCheatItem(int32_t kind);
void CheatKeyHook();
