/*
 * Turns the map planes of a level into the grids and object lists the game runs on. BuildLevel
 * drives the work in a fixed order: convert the planes, reset the old level, place walls, place
 * objects, link them, then set up lights and view. The steps pass results on through tilegrid,
 * actorat and the planes, which some of them rewrite, so moving one step can change what a later
 * one sees. A restored game skips most placements. Other functions translate between map values,
 * wall lumps and wall numbers, check that lumps fit a grid word, and log statistics.
 */
#include "world/kv_setup.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_collector.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_census.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

// Non-zero while BuildLevel runs; push walls that open a passage in that time do not recompute the
// active areas.
uint8_t levelloading;
int32_t specialmapkind;
int32_t levelfloors = 1;
// The start values match a level of one floor: 64 * 1 - 32 = 32, with the ground 32 below that.
int32_t levelmaxz = 32;
int32_t groundz = 0;
int32_t firstshapelump, lastshapelump, firstgunlump, firstelevatorlump;
// One word per tile, 0 where nothing is placed. A wall's word is its lump number combined with
// flags such as TILE_ABOVE, which is why wall lumps must stay below MAXWALLLUMP.
uint16_t tilegrid[MAPSIZE][MAPSIZE];
// One record per wall number, shared by the tiles that show that wall; actorat points into this
// array.
wallcell_t wallcells[NUMWALLCELLS];
uint8_t tilevisible[MAPSIZE][MAPSIZE];
uint8_t mapseen[MAPSIZE][MAPSIZE];
// Non-zero while a saved game is loaded: BuildLevel then skips the object placements, and
// SpawnPushWall counts no secrets.
uint8_t restoringgame = 0;
int32_t skynum = 0;

namespace
{
// Fills a slot of levelviewcalls by default, so that BuildLevel can call through the table without
// testing for null.
void NoViewCall()
{
}

void NoPlayScreen(uint8_t)
{
}

void NoLightingMode(int32_t)
{
}

// The lumps of the files read before the one a lump comes from: a modder's file in front of the
// game's pushes the game's walls up by as many. The files are named with theirs, so that the
// refusal says which one to take out.
int32_t LumpsBeforeItsFile(int32_t lump, char *files, size_t size)
{
    // Steps over runs of lumps with the same file handle until it reaches the run of the wanted
    // lump. With 10 lumps in the first file and 2500 in the second, a lump of the third returns
    // 2510, and the text lists both counts with their file names. A lump of the first file returns
    // 0 and leaves the text empty.
    int32_t first = 0;
    files[0] = '\0';
    while (lumpentries[first].handle != lumpentries[lump].handle)
    {
        const int32_t start = first;
        while (lumpentries[first].handle == lumpentries[start].handle)
        {
            first++;
        }
        char one[KV_MAXPATH + 32];
        UL_FormatString(one, sizeof(one), "%s%" PRId32 " in %s", start == 0 ? ": " : ", ",
                        first - start, W_GetFileNameForNum(start));
        UL_AppendString(files, size, one);
    }
    return first;
}
} // namespace

// Levels 30, 32 and 33 are special. BuildLevel collects path points for kind 1, which is level 30.
int32_t SpecialMapKindForLevel(int32_t level)
{
    switch (level)
    {
    case 30:
        return 1;
    case 32:
        return 2;
    case 33:
        return 3;
    default:
        return 0;
    }
}

levelviewcalls_t levelviewcalls = {NoViewCall, NoViewCall, NoViewCall, NoPlayScreen,
                                   NoLightingMode};

namespace
{
// The level built last; a death on it keeps its pre-cache list and its song going.
int32_t lastbuiltlevel = -1;

constexpr int32_t BATTLEOPTION_LIGHTLEVEL = 12;
constexpr int32_t WEAPON_GOD = 8;
constexpr int32_t WEAPON_DOG = 12;

// A range of map values and what it becomes: a fixed value, or the value moved by an amount.
struct valuefold_t
{
    // Both ends belong to the range.
    uint16_t low;
    uint16_t high;
    // The new value or, with `relative`, the signed amount to add: {108, 119, 216, true} turns 110
    // into 326.
    int32_t to;
    bool relative;
};

// Maps groups of wall-plane values onto one representative each, so that a level needs fewer
// different lumps.
constexpr valuefold_t lowmemorywallfolds[] = {
    {2, 4, 1, false},       {6, 8, 5, false},       {14, 16, 13, false},    {18, 20, 17, false},
    {22, 24, 21, false},    {228, 232, 21, false},  {242, 244, 21, false},  {26, 28, 25, false},
    {30, 32, 29, false},    {33, 35, 101, false},   {90, 93, 101, false},   {98, 101, 101, false},
    {103, 104, 101, false}, {154, 156, 101, false}, {50, 52, 49, false},    {66, 68, 65, false},
    {70, 71, 69, false},    {81, 82, 83, false},    {84, 84, 83, false},    {158, 160, 177, false},
    {168, 169, 177, false}, {176, 176, 177, false}, {178, 178, 177, false}, {162, 164, 165, false},
    {166, 167, 165, false}, {233, 233, 44, false},
};

// The relative folds shift a whole block, so a value keeps its position within the block: 108 to
// 119 become 324 to 335, and 216 to 227 become 180 to 191.
constexpr valuefold_t lowmemoryspritefolds[] = {
    {42, 43, 43, false},    {63, 64, 43, false},    {108, 119, 216, true},  {126, 137, 216, true},
    {120, 120, 0, false},   {138, 139, 0, false},   {156, 157, 372, false}, {412, 413, 372, false},
    {174, 175, 390, false}, {430, 430, 390, false}, {194, 197, 89, false},  {212, 215, 211, false},
    {216, 227, -36, true},  {234, 245, -36, true},  {246, 248, 266, false}, {264, 265, 266, false},
    {267, 267, 266, false}, {283, 283, 266, false}, {301, 301, 373, false}, {302, 302, 391, false},
    {319, 319, 374, false}, {320, 320, 392, false}, {337, 337, 375, false}, {338, 338, 393, false},
    {355, 355, 376, false}, {356, 356, 394, false}, {377, 377, 0, false},
};

// N comes from the table itself, so a table can grow without a separate count. The first matching
// range wins and a word is folded once; a result that falls into another range is not folded
// again.
template <size_t N> void FoldPlane(uint16_t *plane, const valuefold_t (&folds)[N])
{
    for (int32_t i = 0; i < PLANEWORDS; i++)
    {
        for (const valuefold_t &fold : folds)
        {
            if (plane[i] >= fold.low && plane[i] <= fold.high)
            {
                int32_t to = fold.relative ? plane[i] + fold.to : fold.to;
                plane[i] = static_cast<uint16_t>(to);
                break;
            }
        }
    }
}

bool InRange(int32_t v, int32_t low, int32_t high)
{
    return v >= low && v <= high;
}

// The wall number of a wall-plane value that PlaceWalls makes a wall of.
int32_t WallNumberForValue(int32_t v)
{
    // Values 33 to 35 are no plain walls and get no number, so 36 becomes 33 and 89 becomes 86.
    // WallValueFromLump must arrive at the same numbers, because a push wall that comes to rest
    // picks its wall cell by them.
    return v <= 32 ? v : v - 3;
}

// Walls whose upper part is always drawn: exits and the elevator walls.
bool AlwaysHasUpperPart(int32_t v)
{
    return InRange(v, 47, 48) || InRange(v, 72, 75);
}

// Appends a tile to the list in actorvars, whose size is taken from the array itself. One spot too
// many ends in FatalError with the map and the tile, rather than writing past the array.
void AddHidingSpot(int32_t x, int32_t y)
{
    constexpr int32_t NUMCORVELSPOTS =
        sizeof(actorvars->corvelspots) / sizeof(actorvars->corvelspots[0]);
    if (actorvars->corvelspotcount >= NUMCORVELSPOTS)
    {
        FatalError("PlaceWalls: more than %" PRId32 " hiding spots (info word 0xEEEE) on map "
                   "%" PRId32 ": the one at x=%" PRId32 " y=%" PRId32 " has no room.",
                   NUMCORVELSPOTS, gamestate.level, x, y);
    }
    int32_t *spot = actorvars->corvelspots[actorvars->corvelspotcount];
    spot[0] = x;
    spot[1] = y;
    actorvars->corvelspotcount++;
    actorvars->corvelspotsleft++;
}

// Fills in the shared record again for each tile of that wall, with the same contents each time.
// Callers must pass a number below NUMWALLCELLS, as there is no range check.
void *WallCellFor(int32_t wallnumber)
{
    wallcell_t *cell = &wallcells[wallnumber];
    cell->which = WHICH_WALL;
    cell->wallnumber = static_cast<uint16_t>(wallnumber);
    return cell;
}

void ResetLevelStatistics()
{
    memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
    // The tally's bonus conditions start met (no pistol fired) and unmet.
    gamestate.pistolsunfired = 1;
    gamestate.groundzerohit = 0;
}

// Must run before the placements, which take a zero grid word and a null occupant to mean an empty
// tile.
void ClearLevelGrids()
{
    memset(tilegrid, 0, sizeof(tilegrid));
    memset(actorat, 0, sizeof(actorat));
    memset(staticat, 0, sizeof(staticat));
    memset(mapseen, 0, sizeof(mapseen));
    memset(arealightcount, 0, sizeof(arealightcount));
}

bool IsBattleGame()
{
    return battleactive != 0;
}

// ---- Tile statistics ----

constexpr int32_t MAXCOUNTEDVALUE = 999;

struct valuecounts_t
{
    int32_t count[MAXCOUNTEDVALUE + 1];
};

// Values above 999 would fall outside the table and are not counted.
void CountValue(valuecounts_t *counts, uint16_t value)
{
    if (value <= MAXCOUNTEDVALUE)
    {
        counts->count[value]++;
    }
}

// Both ends are included. With low above high the loop does not run and the sum is 0, which lets
// NONE pad the range lists of the actor groups.
int32_t SumCounts(const valuecounts_t &counts, int32_t low, int32_t high)
{
    int32_t sum = 0;
    for (int32_t v = low; v <= high; v++)
    {
        sum += counts.count[v];
    }
    return sum;
}

void LogSectionTitle(const char *title)
{
    LogMapInfo("=======================\n");
    LogMapInfo("%s", title);
    LogMapInfo("=======================\n");
}

void LogFrequencies(const char *heading, const valuecounts_t &counts)
{
    LogMapInfo("%s", heading);
    LogMapInfo("-----------------------\n");
    for (int32_t v = 0; v <= MAXCOUNTEDVALUE; v++)
    {
        if (counts.count[v] != 0)
        {
            LogMapInfo("  %4" PRId32 "    %4" PRId32 "\n", v, counts.count[v]);
        }
    }
}

struct valuerange_t
{
    int16_t low;
    int16_t high;
};

// An actor group: its easy ranges (any difficulty) and hard ranges (difficulty 3 only);
// a group without hard ranges prints only its total.
struct actorgroup_t
{
    const char *heading;
    valuerange_t easy[5];
    valuerange_t hard[1];
};

constexpr valuerange_t NONE = {0, -1};

constexpr actorgroup_t actorgroups[] = {
    {"\nLowGuards\n", {{108, 119}, NONE, NONE, NONE, NONE}, {{126, 137}}},
    {"\nSneakyLowGuards\n", {{120, 120}, NONE, NONE, NONE, NONE}, {{138, 138}}},
    {"\nHighGuards\n", {{144, 155}, NONE, NONE, NONE, NONE}, {{162, 173}}},
    {"\nOverPatrolGuards\n", {{216, 227}, NONE, NONE, NONE, NONE}, {{234, 245}}},
    {"\nStrikeGuards\n", {{180, 191}, NONE, NONE, NONE, NONE}, {{198, 204}}},
    {"\nVexilEnforcer Guards\n", {{288, 299}, NONE, NONE, NONE, NONE}, {{306, 317}}},
    {"\nLightningGuards\n", {{324, 335}, NONE, NONE, NONE, NONE}, {{342, 353}}},
    {"\nRandom Actors\n", {{122, 125}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nMonks\n", {{360, 371}, NONE, NONE, NONE, NONE}, {{378, 389}}},
    {"\nFire Monks\n", {{396, 407}, NONE, NONE, NONE, NONE}, {{414, 425}}},
    {"\nRoboGuards\n", {{158, 161}, NONE, NONE, NONE, NONE}, {{176, 179}}},
    {"\nBallistikrafts\n", {{408, 411}, NONE, NONE, NONE, NONE}, {{426, 429}}},
};

// Kept apart from actorgroups because LogActorStats prints the boulders between the two.
constexpr actorgroup_t lateactorgroups[] = {
    {"\nPushColumns\n", {{285, 287}, {303, 305}, {321, 323}, {339, 341}, {357, 359}}, {NONE}},
    {"\nGun Emplacements\n", {{194, 197}, NONE, NONE, NONE, NONE}, {{212, 215}}},
    {"\n4-way guns\n", {{89, 89}, NONE, NONE, NONE, NONE}, {{211, 211}}},
    {"\nStabbers from above\n", {{412, 412}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nStabbers from below\n", {{430, 430}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nCrushing pillar from above\n", {{413, 413}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nCrushing pillar from below\n", {{431, 431}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nAbove Spinner\n", {{156, 156}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nGround Spinner\n", {{174, 174}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nSpinner from above\n", {{157, 157}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nSpinner from below\n", {{175, 175}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nBosses\n", {{99, 103}, NONE, NONE, NONE, NONE}, {NONE}},
    {"\nSpring Boards\n", {{193, 193}, NONE, NONE, NONE, NONE}, {NONE}},
};

template <size_t N> int32_t SumRanges(const valuecounts_t &counts, const valuerange_t (&ranges)[N])
{
    int32_t sum = 0;
    for (const valuerange_t &range : ranges)
    {
        sum += SumCounts(counts, range.low, range.high);
    }
    return sum;
}

void LogActorGroup(const actorgroup_t &group, const valuecounts_t &sprites)
{
    LogMapInfo("%s", group.heading);
    LogMapInfo("-----------------------\n");
    int32_t easy = SumRanges(sprites, group.easy);
    // A first hard range of NONE, with high -1 below low 0, marks a group without a split by
    // difficulty.
    if (group.hard[0].high < group.hard[0].low)
    {
        LogMapInfo("    Total=%4" PRId32 "\n", easy);
        return;
    }
    int32_t hard = SumRanges(sprites, group.hard);
    LogMapInfo("EasyTotal=%4" PRId32 "\n", easy);
    LogMapInfo("HardTotal=%4" PRId32 "\n", hard);
    LogMapInfo("    Total=%4" PRId32 "\n", easy + hard);
}

void LogActorStats(const valuecounts_t &sprites)
{
    for (const actorgroup_t &group : actorgroups)
    {
        LogActorGroup(group, sprites);
    }
    LogMapInfo("\nBoulders\n");
    LogMapInfo("-----------------------\n");
    LogMapInfo("Boulders=%4" PRId32 "\n", SumCounts(sprites, 278, 281));
    LogMapInfo("BoulderHoles=%4" PRId32 "\n", SumCounts(sprites, 395, 395));
    for (const actorgroup_t &group : lateactorgroups)
    {
        LogActorGroup(group, sprites);
    }
    LogMapInfo("\nFlameJets\n");
    LogMapInfo("-----------------------\n");
    LogMapInfo("    Above=%4" PRId32 "\n", SumCounts(sprites, 372, 376));
    LogMapInfo("   Ground=%4" PRId32 "\n", SumCounts(sprites, 390, 394));
    LogMapInfo("\nFireChutes\n");
    LogMapInfo("-----------------------\n");
    LogMapInfo("    Total=%4" PRId32 "\n", SumCounts(sprites, 140, 143));
}

bool IsListedSprite(int32_t v)
{
    return InRange(v, 1, 72) || v == 210 || InRange(v, 228, 233) || InRange(v, 246, 255) ||
           InRange(v, 260, 273) || InRange(v, 282, 284);
}

// Indexed by the sprite value less FIRSTWEAPONSPRITE, so 49 is entry 3, the MP40. The
// static_assert below ties the eleven names to the range 46 to 56.
const char *const weaponnames[] = {
    "Bat           ", "Knife         ", "Double Pistol ", "MP40          ",
    "Bazooka       ", "Firebomb      ", "Heatseeker    ", "Drunk Missile ",
    "Flamewall     ", "Split Missile ", "KES           ",
};
constexpr uint16_t FIRSTWEAPONSPRITE = 46;
constexpr uint16_t LASTWEAPONSPRITE = 56;
static_assert(sizeof(weaponnames) / sizeof(weaponnames[0]) ==
              LASTWEAPONSPRITE - FIRSTWEAPONSPRITE + 1);
} // namespace

// The folds change which walls and actors a map has, so they are kept out of network games and
// demos, where each machine, or recording and playback, must work on the same map.
bool InLowMemoryMode()
{
    return lowmemorymode != 0 && networkgame == 0 && demorecording == 0 && demoplayback == 0;
}

void ConvertForLowMemory()
{
    FoldPlane(levelplanes[PLANE_WALLS], lowmemorywallfolds);
    FoldPlane(levelplanes[PLANE_SPRITES], lowmemoryspritefolds);
}

void ConvertForEdition()
{
    uint16_t *walls = levelplanes[PLANE_WALLS];
    uint16_t *sprites = levelplanes[PLANE_SPRITES];
    for (int32_t i = 0; i < PLANEWORDS; i++)
    {
        uint16_t v = walls[i];
        // Value 95 becomes door 101 with sprite 30 on its tile, replacing whatever the sprite
        // plane held there.
        if (InRange(v, 94, 97))
        {
            // A key door: the key on the tile becomes its lock.
            walls[i] = 101;
            sprites[i] = static_cast<uint16_t>(v - 94 + 29);
        }
        else if (v == 228)
        {
            walls[i] = 230;
        }
        else if (v == 232)
        {
            walls[i] = 231;
        }
    }
}

// The sprite-plane word at (0,0) gives the number of floors: 90 to 97 mean 1 to 8, and 450 to 457
// mean 9 to 16. Icon 93 gives 4 floors, so levelmaxz is 64 * 4 - 32 = 224 and groundz is 192.
void ReadHeightIcon()
{
    uint16_t icon = MapWord(PLANE_SPRITES, 0, 0);
    if (InRange(icon, 90, 97))
    {
        levelfloors = icon - 89;
    }
    else if (InRange(icon, 450, 457))
    {
        levelfloors = icon - 441;
    }
    else
    {
        FatalError("You must specify a valid level height icon (90..97 or 450..457, not %d) at "
                   "(0,0) in plane 1 on map %" PRId32 "\n",
                   icon, gamestate.level);
    }
    levelmaxz = 64 * levelfloors - 32;
    groundz = levelmaxz - 32;
}

// Prepares the state of at least one and at most MAXPLAYERS players. Weapons are reset for a new
// game or on level 0; otherwise they carry over from the level before, apart from what
// ResetPlayerState does.
void ResetPlayersForLevel()
{
    int32_t players = numplayers < 1 ? 1 : numplayers > MAXPLAYERS ? MAXPLAYERS : numplayers;
    if (newgamestarted != 0 || gamestate.level == 0)
    {
        for (int32_t p = 0; p < players; p++)
        {
            ResetPlayerWeapons(&playerstates[p]);
        }
    }
    for (int32_t p = 0; p < players; p++)
    {
        playerstate_t *ps = &playerstates[p];
        // God and dog modes end with the level: the weapons kept for them come back.
        if (ps->missileweapon == WEAPON_GOD || ps->missileweapon == WEAPON_DOG)
        {
            ps->newweapon = ps->savedweapon;
            ps->weapon = ps->savedweapon;
            ps->missileweapon = ps->savedmissileweapon;
        }
        ResetPlayerState(ps);
    }
    // Cleared once the weapons have been dealt with, so the next level does not count as a new
    // game.
    newgamestarted = 0;
}

bool IsPlatformCode(uint16_t info)
{
    return info == 1 || InRange(info, 4, 9);
}

// Wider than PlacesWall: it also accepts 33 to 35, 44, 45, 106, 107 and two ranges from 224 up.
// LogTileStats counts with it, but it does not tell whether WallLumpForValue has a lump for the
// value.
bool IsWallValue(uint16_t v)
{
    return InRange(v, 1, 89) || v == 106 || v == 107 || InRange(v, 224, 233) ||
           InRange(v, 242, 244);
}

// Returns 1 when the north and south neighbours decide and 0 when the west and east ones do. Pairs
// equal to 1 come first, then pairs that are merely non-zero, then a single neighbour; with none
// the result is 0. For n=2, s=1, w=1, e=1 the first test fails and the second returns 0, although
// the third would have said 1.
uint8_t OrientationFromNeighbours(int32_t n, int32_t s, int32_t w, int32_t e)
{
    if (n == 1 && s == 1)
    {
        return 1;
    }
    if (w == 1 && e == 1)
    {
        return 0;
    }
    if (n != 0 && s != 0)
    {
        return 1;
    }
    if (w != 0 && e != 0)
    {
        return 0;
    }
    return n != 0 || s != 0 ? 1 : 0;
}

// Accepts a tile by its map value or by its grid word, so a placed door is still found if its map
// word no longer shows one.
bool IsDoorTile(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return false;
    }
    uint16_t v = MapWord(PLANE_WALLS, x, y);
    if (InRange(v, 33, 35) || InRange(v, 90, 104) || InRange(v, 154, 156))
    {
        return true;
    }
    // A masked wall carries TILE_DOOR as well as TILE_MASKED, so the door flag has to stand
    // without the other.
    return (tilegrid[x][y] & (TILE_DOOR | TILE_MASKED)) == TILE_DOOR;
}

// A platform code in the info plane is enough here, whatever the wall plane holds.
bool IsMaskedWallTile(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return false;
    }
    uint16_t v = MapWord(PLANE_WALLS, x, y);
    if (IsPlatformCode(MapWord(PLANE_INFO, x, y)) || InRange(v, 157, 160) || InRange(v, 162, 179))
    {
        return true;
    }
    return (tilegrid[x][y] & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED);
}

// Wall lumps lie in three runs, each counted from its own marker. Values 72 to 79 are lumps 1 to 8
// after ELEVSTRT, and 47 and 48 are lumps 1 and 2 after EXITSTRT. The others follow WALLSTRT, with
// an offset that grows as values outside this run are skipped: 50 gives WALLSTRT + 42 and 80 gives
// WALLSTRT + 64. The result is -1 for a value without a wall lump.
int32_t WallLumpForValue(int32_t v)
{
    if (!InRange(v, 1, 89) || InRange(v, 33, 35))
    {
        return -1;
    }
    // Set here as a side effect for any value that gets past the test above; PlaceWalls uses it
    // for the switch frames right after its call.
    firstelevatorlump = W_GetNumForName("ELEVSTRT");
    if (InRange(v, 72, 79))
    {
        return firstelevatorlump + v - 71;
    }
    if (InRange(v, 47, 48))
    {
        return W_GetNumForName("EXITSTRT") + v - 46;
    }
    int32_t walls = W_GetNumForName("WALLSTRT");
    if (v <= 32)
    {
        return walls + v;
    }
    if (v <= 45)
    {
        return walls + v - 3;
    }
    // Value 46 stands outside the sequence: its lump comes right after that of value 89, which is
    // WALLSTRT + 73.
    if (v == 46)
    {
        return walls + 74;
    }
    if (v <= 71)
    {
        return walls + v - 8;
    }
    return walls + v - 16;
}

// Leads back from a lump to a wall number, not to the map value, so values above 32 return less 3.
// Value 80 has lump WALLSTRT + 64 and comes back as 77, the number WallNumberForValue gives it.
// Animated textures are recognised by their flag and answered by slot. The result 0x8000 means
// that no wall number fits.
int32_t WallValueFromLump(int32_t w)
{
    constexpr int32_t UNKNOWN = 0x8000;
    if ((w & TILE_ANIMATED) != 0)
    {
        int32_t slot = w & ~TILE_ANIMATED;
        switch (slot)
        {
        case 0:
            return 41;
        case 1:
            return 90;
        case 2:
            return 91;
        case 3:
            return 42;
        default:
            // Slots 4 to 16 become 92 to 104, continuing after 90 and 91 for slots 1 and 2.
            return InRange(slot, 4, 16) ? slot + 88 : UNKNOWN;
        }
    }
    int32_t walls = W_GetNumForName("WALLSTRT");
    int32_t exits = W_GetNumForName("EXITSTRT");
    int32_t elevators = W_GetNumForName("ELEVSTRT");
    if (InRange(w, elevators + 1, elevators + 8))
    {
        return w - elevators + 68;
    }
    if (InRange(w, exits + 1, exits + 2))
    {
        return w - exits + 43;
    }
    // Lump 74 is value 46's: counting on from lump 63 would give it the number 87.
    if (w == walls + 74)
    {
        return 43;
    }
    if (InRange(w, walls + 64, walls + 73))
    {
        return w - (walls + 63) + 76;
    }
    if (InRange(w, walls + 41, walls + 63))
    {
        return w - (walls + 40) + 45;
    }
    if (InRange(w, walls + 1, walls + 40))
    {
        return w - walls;
    }
    return UNKNOWN;
}

// Tries all non-zero 16-bit values without reading a map, so a missing lump or one numbered too
// high is reported whichever level is played. Values that place no wall give -1 and pass both
// tests.
void CheckWallLumps()
{
    for (int32_t v = 1; v < 0x10000; v++)
    {
        const int32_t lump = PlacesWall(v) ? WallLumpForValue(v) : -1;
        if (lump >= numlumps)
        {
            FatalError("Wall value %" PRId32 " needs lump %" PRId32
                       ", but the archives hold %" PRId32 " lumps.",
                       v, lump, numlumps);
        }
        if (lump >= MAXWALLLUMP)
        {
            const char *file = W_GetFileNameForNum(lump);
            char files[3 * KV_MAXPATH];
            const int32_t before = LumpsBeforeItsFile(lump, files, sizeof(files));
            FatalError("Wall value %" PRId32 " needs lump %" PRId32 " (%.8s of %s), which does not "
                       "fit a wall word: wall lumps must be numbered below %" PRId32
                       ", and the files read before %s hold %" PRId32 " lumps%s.",
                       v, lump, W_GetNameForNum(lump), file, MAXWALLLUMP, file, before, files);
        }
    }
}

// Writes the lump of each wall tile into tilegrid, puts the matching wall cell into actorat and
// queues the lumps for pre-caching. Hiding spots are collected in the same pass, before the test
// for a wall value, so they can lie on open floor.
void PlaceWalls()
{
    memset(wallcells, 0, sizeof(wallcells));
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            // A reference, because walls with a forced upper part write INFO_UPPERWALL back into
            // the map.
            uint16_t &info = MapWord(PLANE_INFO, x, y);
            if (restoringgame == 0 && info == INFO_HIDINGSPOT)
            {
                AddHidingSpot(x, y);
            }
            int32_t v = MapWord(PLANE_WALLS, x, y);
            if (!PlacesWall(v))
            {
                continue;
            }
            int32_t lump = WallLumpForValue(v);
            if (lump < 0 || lump >= numlumps)
            {
                FatalError("PlaceWalls: wall value %" PRId32 " at x=%" PRId32 " y=%" PRId32
                           " needs lump %" PRId32 ", but the archives hold %" PRId32 " lumps.",
                           v, x, y, lump, numlumps);
            }
            if (lump >= MAXWALLLUMP)
            {
                const char *file = W_GetFileNameForNum(lump);
                char files[3 * KV_MAXPATH];
                const int32_t before = LumpsBeforeItsFile(lump, files, sizeof(files));
                FatalError("PlaceWalls: wall value %" PRId32 " at x=%" PRId32 " y=%" PRId32
                           " needs lump %" PRId32 " (%.8s of %s), which does not fit a wall "
                           "word: wall lumps must be numbered below %" PRId32
                           ", and the files read before %s hold %" PRId32 " lumps%s.",
                           v, x, y, lump, W_GetNameForNum(lump), file, MAXWALLLUMP, file, before,
                           files);
            }
            // Assigned whole, so TILE_ABOVE can only be added after this line.
            tilegrid[x][y] = static_cast<uint16_t>(lump);
            AddPreCacheLump(lump, PRECACHE_WALLTAG);
            // Values 76 to 79 queue lumps 5 to 7 after ELEVSTRT whichever of them stands here.
            // firstelevatorlump is valid at this point because the WallLumpForValue call above has
            // set it.
            if (InRange(v, 76, 79))
            {
                // The switch record becomes the occupant when the switches are placed.
                for (int32_t frame = 5; frame <= 7; frame++)
                {
                    AddPreCacheLump(firstelevatorlump + frame, PRECACHE_WALLTAG);
                }
                tilegrid[x][y] |= TILE_ABOVE;
                if (info == 0)
                {
                    info = INFO_UPPERWALL;
                }
                continue;
            }
            actorat[x][y] = WallCellFor(WallNumberForValue(v));
            if (AlwaysHasUpperPart(v))
            {
                tilegrid[x][y] |= TILE_ABOVE;
                // An info word the map already holds is left as it is; an empty one is marked.
                if (info == 0)
                {
                    info = INFO_UPPERWALL;
                }
            }
            else if (info != 0)
            {
                tilegrid[x][y] |= TILE_ABOVE;
            }
        }
    }
}

// Leaves out 33 to 35 as well as 44 and 45. WallLumpForValue would still answer for 44 with
// WALLSTRT + 41, the lump of value 49, so this test has to come before a lump is asked for.
bool PlacesWall(int32_t v)
{
    return InRange(v, 1, 32) || InRange(v, 36, 43) || InRange(v, 46, 89);
}

// Folding comes first. It turns 228 to 232 into 21, so ConvertForEdition finds none of those left
// to swap, and it leaves the key doors 94 to 97 for ConvertForEdition to handle.
void ConvertMapPlanes()
{
    if (InLowMemoryMode())
    {
        ConvertForLowMemory();
    }
    ConvertForEdition();
}

// Tries the tile itself, then its east, west, north and south neighbours, and falls back on
// LASTAREACODE when none of them has an area code.
uint16_t AreaCodeNear(int32_t x, int32_t y)
{
    static constexpr int32_t offsets[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (const auto &offset : offsets)
    {
        int32_t nx = x + offset[0];
        int32_t ny = y + offset[1];
        if (IsInsideMap(nx, ny) && IsAreaCode(MapWord(PLANE_WALLS, nx, ny)))
        {
            return MapWord(PLANE_WALLS, nx, ny);
        }
    }
    return LASTAREACODE;
}

bool LevelHasSky()
{
    // The ceiling icon is header word 1 of the wall plane.
    return levelplanes[PLANE_WALLS] != nullptr && MapWord(PLANE_WALLS, 1, 0) >= 234;
}

// Takes the occupant off tiles with info word 13 and gives them an area code. Under a sky they get
// TILE_ABOVE and keep the 13; without one the info word is cleared.
void ResolveInfoCode13()
{
    bool sky = LevelHasSky();
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS) || MapWord(PLANE_INFO, x, y) != 13)
            {
                continue;
            }
            actorat[x][y] = nullptr;
            if (sky)
            {
                tilegrid[x][y] |= TILE_ABOVE;
            }
            else
            {
                MapWord(PLANE_INFO, x, y) = 0;
            }
            // Written during the scan, so a tile settled here can lend its code to the next one to
            // the east or south.
            MapWord(PLANE_WALLS, x, y) = AreaCodeNear(x, y);
        }
    }
}

// Runs for a restored game, in which BuildLevel does not call PlaceHazards. A hazard value marks
// its tile only where the grid already holds something, so walls have to be placed first.
void FlagHazardTiles()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            uint16_t s = MapWord(PLANE_SPRITES, x, y);
            bool hazard = InRange(s, 140, 143) || s == 192 || InRange(s, 278, 281);
            if (hazard && tilegrid[x][y] != 0)
            {
                MapWord(PLANE_INFO, x, y) = INFO_UPPERWALL;
            }
        }
    }
}

// Must run before the placements, since some of them replace wall-plane words with area codes.
// BuildLevel has just cleared the grid when it calls this, so IsDoorTile and IsMaskedWallTile
// judge by map values alone.
void LogTileStats()
{
    if (tilestatsoption == 0)
    {
        return;
    }
    OpenMapInfoLog();
    // Static to keep six tables of 4000 bytes each off the stack, which is why they have to be
    // cleared on each call.
    static valuecounts_t walls, doors, maskedwalls, platforms, sprites, listed;
    for (valuecounts_t *counts : {&walls, &doors, &maskedwalls, &platforms, &sprites, &listed})
    {
        memset(counts, 0, sizeof(*counts));
    }

    LogMapInfo("TILE STATS Map Number %" PRId32 "\n", gamestate.level);
    LogMapInfo("=======================\n\n");
    LogSectionTitle("= WEAPONS\n");
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            uint16_t wall = MapWord(PLANE_WALLS, x, y);
            uint16_t sprite = MapWord(PLANE_SPRITES, x, y);
            uint16_t info = MapWord(PLANE_INFO, x, y);
            if (InRange(sprite, FIRSTWEAPONSPRITE, LASTWEAPONSPRITE))
            {
                LogMapInfo("\n %s at %3" PRId32 ",%3" PRId32,
                           weaponnames[sprite - FIRSTWEAPONSPRITE], x, y);
            }
            if (IsWallValue(wall))
            {
                CountValue(&walls, wall);
            }
            if (IsDoorTile(x, y))
            {
                CountValue(&doors, wall);
            }
            // Tested first so that a platform is not counted twice: IsMaskedWallTile would accept
            // its info word too.
            if (IsPlatformCode(info))
            {
                CountValue(&platforms, info);
            }
            else if (IsMaskedWallTile(x, y))
            {
                CountValue(&maskedwalls, wall);
            }
            CountValue(&sprites, sprite);
        }
    }
    LogSectionTitle("= WALLS\n");
    LogFrequencies("Wall #        Frequency\n", walls);
    LogSectionTitle("= DOORS\n");
    LogFrequencies("Door #        Frequency\n", doors);
    LogSectionTitle("= MASKEDWALLS\n");
    LogFrequencies("Mwall #       Frequency\n", maskedwalls);
    LogSectionTitle("= PLATFORMS\n");
    LogFrequencies("Pform #        Frequency\n", platforms);
    LogSectionTitle("= ACTORS\n");
    LogActorStats(sprites);
    LogSectionTitle("= SPRITES\n");
    for (int32_t v = 0; v <= MAXCOUNTEDVALUE; v++)
    {
        listed.count[v] = IsListedSprite(v) ? sprites.count[v] : 0;
    }
    LogFrequencies("Sprite #       Frequency\n", listed);
}

// Sizes are the count times a figure written in the table, not sizeof: 10 push walls make 480
// bytes. Clocks are listed but add nothing to the total.
void LogMapStats()
{
    if (mapstatsoption == 0)
    {
        return;
    }
    OpenMapInfoLog();
    struct
    {
        const char *label;
        int32_t count;
        int32_t recordsize;
    } const rows[] = {
        {"Number of PushWalls   : ", pwallnum, 48},
        {"Number of MaskedWalls : ", maskednum, 32},
        {"Number of Doors       : ", doornum, 32},
        {"Number of TouchPlates : ", touchplatecount, 28},
        {"Number of Elevators   : ", elevatorcount, 30},
        {"Number of Sprites     : ", staticcount, 72},
        {"Number of Actors      : ", actorcount, 136},
    };
    LogMapInfo("MAP STATS Map Number %" PRId32 "\n", gamestate.level);
    LogMapInfo("=======================\n");
    int32_t total = 0;
    for (const auto &row : rows)
    {
        int32_t size = row.count * row.recordsize;
        total += size;
        LogMapInfo("%s%4" PRId32 " size = %6" PRId32 "\n", row.label, row.count, size);
    }
    LogMapInfo("Number of Clocks      : %4" PRId32 "\n", clockcount);
    LogMapInfo("\nTotal size of level : %6" PRId32 "\n", total);
}

// Levels up to 7 belong to episode 1, 8 to 15 to episode 2, 16 to 23 to episode 3 and higher ones
// to episode 4.
void SetEpisodeFromLevel(int32_t level)
{
    gamestate.episode = level < 8 ? 1 : level < 16 ? 2 : level < 24 ? 3 : 4;
}

// Builds the level that gamestate.level names. A restored game skips the object placements, the
// pre-cache run and the drawing of the play screen; a battle game places no actors.
void BuildLevel()
{
    levelloading = 1;
    SeedRandomNumbers();
    // The later setting wins: a demo starts the random index at 0, but a stored randomindex other
    // than -1 replaces that.
    if (demorecording != 0 || demoplayback != 0)
    {
        SetGameRandomIndex(0);
    }
    if (gamestate.randomindex != -1)
    {
        SetGameRandomIndex(gamestate.randomindex);
    }

    SetEpisodeFromLevel(gamestate.level);
    LoadMapPlanes(gamestate.level);
    // Comes before anything else here reads the planes, so both the statistics and the placements
    // see the converted values.
    ConvertMapPlanes();

    // This test has to stand before ResetPlayersForLevel, which clears newgamestarted.
    if (newgamestarted != 0 || gamestate.level != lastbuiltlevel)
    {
        BeginPreCache();
        lastbuiltlevel = gamestate.level;
        MU_StartSongOfType(SONG_LEVEL);
    }

    firstshapelump = W_GetNumForName("SHAPSTRT");
    lastshapelump = W_GetNumForName("SHAPSTOP");
    firstgunlump = W_GetNumForName("GUNSTART");
    RunState = RUN_PLAYING;
    specialmapkind = 0;
    pathpointcount = 0;

    ResetPlayersForLevel();
    ResetLevelStatistics();
    specialmapkind = SpecialMapKindForLevel(gamestate.level);

    ResetAreas();
    ResetLevelObjects();
    ResetElevators();
    if (restoringgame == 0)
    {
        ResetStatics();
        ResetActorLists();
    }
    ClearLevelGrids();

    LogTileStats();
    levelviewcalls.setuplightlevels();
    ReadHeightIcon();

    CountAreaTiles();
    PlaceWalls();
    PlaceClocks();
    PlaceAnimatedWalls();

    // A restored game places no push walls here: LoadPushWallBlock calls PlacePushWalls itself
    // before it applies the saved records.
    if (restoringgame != 0)
    {
        FlagHazardTiles();
    }
    else
    {
        PlaceSwitches();
        PlaceStatics();
        PlaceMaskedWalls();
        PlaceDoors();
        // Needs the grid words and occupants left by the walls, doors and masked walls, so it
        // follows them.
        PlacePushWalls();
        PlacePlayers();
        if (!IsBattleGame())
        {
            PlaceActors();
            PlaceRandomActors();
        }
        PlaceElevators();
        LinkDoors();
        // Looks up push walls by tile, so it must come after PlacePushWalls and before
        // StartAllPushWalls sets them going.
        LinkPushWalls();
        FixDoors();
        FixMaskedWalls();
        ResolveInfoCode13();
        LinkLights();
        PlaceHazards();
    }

    if (gamestate.eludermode != 0 || gamestate.deludermode != 0)
    {
        for (int32_t i = 0; i < 25; i++)
        {
            SpawnCollectorAtRandom();
        }
    }
    // Bit 0 of levelflags sets the push walls going at once. As levelloading is still set, their
    // passages join areas without recomputing the active ones; in a new level the
    // RecomputeActiveAreas call below catches up.
    if (IsBattleGame() && (levelflags & 1) != 0)
    {
        StartAllPushWalls();
    }

    if (specialmapkind == 1)
    {
        CollectPathPoints();
    }
    if (restoringgame == 0)
    {
        LoftStatics();
    }
    levelviewcalls.setuplevelplanes();

    if (restoringgame == 0)
    {
        RecomputeActiveAreas();
        // Follows the placements so that the lumps they queued with AddPreCacheLump are on the
        // list.
        RunPreCache();
        levelviewcalls.cachehudpics();
        levelviewcalls.drawplayscreen(0);
    }
    if (IsBattleGame())
    {
        levelviewcalls.setlightingmode(gamestate.battleoptions[BATTLEOPTION_LIGHTLEVEL]);
    }
    // After the lighting mode, which can turn light sourcing on for a level without it.
    if (restoringgame == 0)
    {
        LightUpStatics();
    }
    // Skipped when there is no local player, whose area number the calls need.
    if (localplayer != nullptr)
    {
        for (int32_t i = 0; i < 100; i++)
        {
            AdjustLightForArea(localplayer->areanumber);
        }
    }
    // From here on, a push wall that opens a passage recomputes the active areas itself, unless a
    // saved game is still being restored.
    levelloading = 0;
}
