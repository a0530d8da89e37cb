// Every map of the sample data set builds, and what it builds is what its text source says.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "kv_fakesound.h"
#include "level_fixture.h"
#include "lib/mk_data.h"
#include "play/kv_battle.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_census.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// The tests call this after they have changed directory, so KORV_SOURCE_DIR has to be an absolute
// path.
std::string SourceDir()
{
    return std::string(KORV_SOURCE_DIR) + "/data";
}

// SetUp loads the lumps of ashfall.wad and remembers the current directory, because BuildLevel
// finds its level files in the current directory and each test therefore changes it.
struct SampleMaps : ::testing::Test
{
    TempDir dir;
    std::string startcwd;
    void SetUp() override
    {
        ResetGameGlobals();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        startcwd = here;
        std::string wad = std::string(KORV_DATA_DIR) + "/ashfall.wad";
        quietstartup = 1;
        // W_InitFiles takes no count, so the list ends with a null pointer.
        const char *files[] = {wad.c_str(), nullptr};
        W_InitFiles(files);
    }
    void TearDown() override
    {
        // These options are globals that would otherwise carry over into the next test of the same
        // process. The change back to the starting directory comes before the fixture's
        // destructor, so dir is no longer the current directory when it is destroyed.
        battleactive = 0;
        tilestatsoption = 0;
        mapstatsoption = 0;
        CloseLogFiles();
        EXPECT_EQ(chdir(startcwd.c_str()), 0);
    }
};

// Compiles the text maps of one level file. A failure is recorded but does not stop the test: the
// caller then gets whatever was compiled, and a loop over an empty list does nothing.
std::vector<MkMap> SourcesOf(const MkLevelFile &file)
{
    std::vector<MkMap> maps;
    std::string error;
    EXPECT_TRUE(CompileMapDirectory(SourceDir() + "/" + file.sourcedir, &maps, &error)) << error;
    EXPECT_FALSE(maps.empty()) << file.filename;
    return maps;
}

// The tables a built level must show for its source: the wall grid, the area tile counts
// and the spawnable tiles (those without a static or an occupant).
void CheckAgainstSource(const MkMap &map, const std::string &what)
{
    // The planes are stored row by row, at y * MAPSIZE + x, while the game's grids are indexed
    // [x][y]. The door keys below follow the grids and use x * MAPSIZE + y, so the two forms must
    // not be mixed.
    const uint16_t *walls = map.planes[PLANE_WALLS].data();
    const uint16_t *info = map.planes[PLANE_INFO].data();
    int counts[AREASLOTS + 1] = {};
    // The scan stops at ten mismatches, so one systematic error does not flood the log with
    // thousands of tiles.
    int mismatches = 0;
    // A door tile holds its door; the walls on a door's axis show the door's side.
    std::map<int, uint16_t> doorwords;
    std::set<int> doorsides;
    for (int32_t d = 0; d < doornum; d++)
    {
        int x = doors[d]->tilex;
        int y = doors[d]->tiley;
        doorwords[x * MAPSIZE + y] = static_cast<uint16_t>(TILE_DOOR | d);
        for (int step : {-1, 1})
        {
            // A vertical door has its side walls above and below it, another door has them left
            // and right. With MAPSIZE 128, a door at (10, 20) has key 1300; its sides are 1299 and
            // 1301 if it is vertical, else 1172 and 1428.
            doorsides.insert(doors[d]->vertical ? x * MAPSIZE + y + step
                                                : (x + step) * MAPSIZE + y);
        }
    }
    for (int y = 0; y < MAPSIZE && mismatches < 10; y++)
    {
        for (int x = 0; x < MAPSIZE && mismatches < 10; x++)
        {
            uint16_t v = walls[y * MAPSIZE + x];
            uint16_t i = info[y * MAPSIZE + x];
            // Counted before the header words are skipped. A word that is no area code adds 0.
            counts[AreaFromCode(v)] += IsAreaCode(v) ? 1 : 0;
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            const wallrow_t *row = RowFor(v);
            uint16_t expected = 0;
            // The picture of a plain wall is a lump number: the row's marker lump plus the wall
            // value plus the row's offset. TILE_ABOVE is added for rows that always have it, or
            // when the info plane holds anything but 0. A value without a row leaves 0, an open
            // tile.
            if (row != nullptr)
            {
                bool upper = row->alwaysupper || i != 0;
                expected = static_cast<uint16_t>(W_GetNumForName(row->marker) + v +
                                                 row->lumpoffset + (upper ? TILE_ABOVE : 0));
                expected |= doorsides.count(x * MAPSIZE + y) != 0 ? TILE_MASKED : 0;
            }
            if (doorwords.count(x * MAPSIZE + y) != 0)
            {
                // The door's word replaces the wall word whole, so this has to follow the row
                // lookup.
                expected = doorwords[x * MAPSIZE + y];
            }
            // Once the level is built, the tile a player stands on takes items again.
            const actor_t *occupant = OccupantActor(actorat[x][y]);
            bool free = actorat[x][y] == nullptr ||
                        (occupant != nullptr && occupant->obclass == player && !levelloading);
            // The limit of 2 for x and y holds for the source's own tiles too: an item is never
            // expected on the two outermost columns and rows at the low edges, even if the word
            // there is floor.
            bool spawnable = IsAreaCode(v) && i != INFO_SEETHROUGH && x >= 2 && y >= 2 &&
                             staticat[x][y] == nullptr && free;
            uint16_t word = tilegrid[x][y];
            if (v == 44 || v == 45 || v == 106 || v == 107 || (v >= 224 && v <= 233) ||
                (v >= 242 && v <= 244))
            {
                // Only the flag is checked here. A word that has it is taken as its own expected
                // value, and one without it cannot equal TILE_ANIMATED, so it fails.
                expected = word & TILE_ANIMATED ? word : TILE_ANIMATED;
            }
            else if ((v >= 157 && v <= 160) || (v >= 162 && v <= 179))
            {
                // The low bits of the word are an index into maskedwalls. It is compared with
                // maskednum before the entry is read, and the entry counts only if it lies on this
                // very tile.
                int32_t index = word & TILE_INDEXMASK;
                bool placed = (word & 0xFC00) == (TILE_DOOR | TILE_MASKED) && index < maskednum &&
                              maskedwalls[index]->tilex == x && maskedwalls[index]->tiley == y;
                expected = placed ? word : static_cast<uint16_t>(TILE_DOOR | TILE_MASKED);
            }
            else if (row != nullptr && (word & TILE_MASKED) != 0 &&
                     (IsMaskedWallTile(x - 1, y) || IsMaskedWallTile(x + 1, y) ||
                      IsMaskedWallTile(x, y - 1) || IsMaskedWallTile(x, y + 1)))
            {
                // The walls beside a masked wall show its side picture.
                expected |= TILE_MASKED;
            }
            if (tilegrid[x][y] != expected || IsSpawnableTile(x, y) != spawnable)
            {
                ADD_FAILURE() << what << " tile " << x << "," << y << " value " << v << ": word "
                              << tilegrid[x][y] << " (expected " << expected << "), spawnable "
                              << IsSpawnableTile(x, y);
                mismatches++;
            }
            // The area is looked up through MapWord in the built level, not in v, which is the
            // word of the source.
            if (i == INFO_SEETHROUGH && !IsAreaCode(MapWord(PLANE_WALLS, x, y)))
            {
                ADD_FAILURE() << what << " see-through tile " << x << "," << y << " has no area";
                mismatches++;
            }
        }
    }
    for (int a = 0; a <= AREASLOTS; a++)
    {
        // Area 0 is expected to stay at zero whatever the source holds. If the scan above stopped
        // early, the source counts are partial and failures here may only follow from that.
        EXPECT_EQ(areatilecount[a], a == 0 ? 0 : counts[a]) << what << " area " << a;
    }
}

TEST_F(SampleMaps, EveryMapBuildsAndMatchesItsSource)
{
    for (const MkLevelFile &file : mklevelfiles)
    {
        ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
        // BuildLevel takes no arguments: the level number, the battle flag and the current
        // directory must all be set before it. Its result is then compared with the text source
        // compiled here, so a level file that no longer matches its source fails.
        battleactive = strcmp(file.magic, "KVC") == 0 ? 1 : 0;
        for (const MkMap &map : SourcesOf(file))
        {
            std::string what = std::string(file.filename) + " slot " + std::to_string(map.slot);
            gamestate.level = map.slot;
            memset(actorvars, 0, sizeof(*actorvars));
            BuildLevel();
            EXPECT_EQ(RunState, RUN_PLAYING) << what;
            EXPECT_STREQ(levelname, map.name.c_str()) << what;
            CheckAgainstSource(map, what);
        }
    }
}

// A saved game is checked against the counts of its level's map before the level is built, so
// the counts must be what the placements make, and taking them must leave the running level.
TEST_F(SampleMaps, TheCensusOfEachEpisodeMapIsWhatItsSetUpPlaces)
{
    ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
    std::vector<MkMap> maps = SourcesOf(mklevelfiles[0]);
    // Two maps are needed because a census of a different map is taken while each one is running.
    ASSERT_GE(maps.size(), 2u);
    // Large: kept off the stack.
    static levelcensus_t census;
    for (const MkMap &map : maps)
    {
        SCOPED_TRACE(map.slot);
        gamestate.level = map.slot;
        memset(actorvars, 0, sizeof(*actorvars));
        BuildLevel();
        ASSERT_EQ(RunState, RUN_PLAYING);
        std::vector<uint16_t> planes[3];
        for (int32_t p = 0; p < 3; p++)
        {
            planes[p].assign(levelplanes[p], levelplanes[p] + PLANEWORDS);
        }
        std::string name = levelname;
        // Another map first: the running one must come through it unchanged.
        int32_t other = maps[map.slot == maps[0].slot ? 1 : 0].slot;
        ASSERT_TRUE(TakeLevelCensus(nullptr, other, &census));
        // The map's own census comes last, because both calls fill the same structure and the
        // counts below are read from it.
        ASSERT_TRUE(TakeLevelCensus(nullptr, map.slot, &census));
        for (int32_t p = 0; p < 3; p++)
        {
            EXPECT_TRUE(std::equal(planes[p].begin(), planes[p].end(), levelplanes[p])) << p;
        }
        EXPECT_EQ(name, levelname);
        EXPECT_EQ(census.doors, doornum);
        EXPECT_EQ(census.pushwalls, pwallnum);
        EXPECT_EQ(census.maskedwalls, maskednum);
        EXPECT_EQ(census.clocks, clockcount);
        int32_t switchtiles = 0;
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            for (int32_t y = 0; y < MAPSIZE; y++)
            {
                switchtiles += census.switchat[x][y] ? 1 : 0;
            }
        }
        // nextswitch points one past the last switch in use, so the difference is their number.
        // The total shows up surplus flags; the loop below shows up a switch whose tile has none.
        EXPECT_EQ(switchtiles, static_cast<int32_t>(nextswitch - switches));
        for (const switch_t *sw = switches; sw < nextswitch; sw++)
        {
            // The unary plus makes a byte print as a number instead of a character.
            EXPECT_TRUE(census.switchat[sw->tilex][sw->tiley]) << +sw->tilex << "," << +sw->tiley;
        }
    }
    EXPECT_FALSE(TakeLevelCensus(nullptr, NUMMAPS, &census)) << "no such map";
}

TEST_F(SampleMaps, TogetherTheyUseEveryKindOfWallPlaneValue)
{
    // Both ends are inclusive, and one value from a range is enough to cover it. Values in the
    // gaps, such as 105 and 161, are not asked for.
    struct
    {
        int low;
        int high;
    } const ranges[] = {
        {1, 32},    {33, 35},   {36, 43},   {44, 45},   {46, 46},   {47, 48},   {49, 71},
        {72, 75},   {76, 79},   {80, 89},   {90, 93},   {94, 97},   {98, 104},  {106, 107},
        {108, 153}, {154, 156}, {157, 160}, {162, 179}, {224, 233}, {242, 244},
    };
    std::set<int> used;
    int multifloor = 0;
    int onefloor = 0;
    int sky = 0;
    int areasjoined = 0;
    for (const MkLevelFile &file : mklevelfiles)
    {
        for (const MkMap &map : SourcesOf(file))
        {
            const std::vector<uint16_t> &walls = map.planes[PLANE_WALLS];
            // Starts after the header, whose words would otherwise pass for wall values.
            for (int i = HEADERWALLWORDS; i < PLANEWORDS; i++)
            {
                used.insert(walls[i]);
            }
            // The first word of the sprite plane: exactly 90 counts as one floor, more as several,
            // and less as neither.
            uint16_t height = map.planes[PLANE_SPRITES][0];
            onefloor += height == 90 ? 1 : 0;
            multifloor += height > 90 ? 1 : 0;
            sky += walls[1] >= 234 ? 1 : 0;
            std::set<uint16_t> areas;
            for (uint16_t v : walls)
            {
                if (IsAreaCode(v))
                {
                    areas.insert(v);
                }
            }
            areasjoined += areas.size() >= 3 ? 1 : 0;
        }
    }
    for (const auto &range : ranges)
    {
        bool found = false;
        for (int v = range.low; v <= range.high; v++)
        {
            found = found || used.count(v) != 0;
        }
        EXPECT_TRUE(found) << range.low << ".." << range.high;
    }
    EXPECT_GE(onefloor, 1);
    EXPECT_GE(multifloor, 1);
    EXPECT_GE(sky, 1);
    EXPECT_GE(areasjoined, 1);
}

// A patrol that follows the arrows from its tile comes round to a tile it walked before, in
// the same direction, without meeting a wall on the way.
bool WalksAClosedPath(const actor_t *a)
{
    // Directions run anticlockwise in eighths from 0, east, with y growing southwards: 2 is north
    // (0, -1) and 6 is south (0, 1).
    constexpr int32_t stepx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int32_t stepy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    // With FL_KEEPMOMENTUM the direction is held in sixteenths of a turn, so it is halved: 4
    // becomes 2, north.
    int32_t dir = (a->flags & FL_KEEPMOMENTUM) ? a->movedir / 2 : a->movedir;
    int32_t x = a->tilex, y = a->tiley;
    std::set<int32_t> walked;
    for (int32_t steps = 0; steps < 4 * MAPSIZE; steps++)
    {
        const uint16_t sprite = MapWord(PLANE_SPRITES, x, y);
        // Sprites 72 to 79 are arrows for directions 0 to 7, so 74 turns the walk north. On other
        // tiles it keeps its direction.
        dir = sprite >= 72 && sprite <= 79 ? sprite - 72 : dir;
        // Tile and direction make one key, so crossing an earlier tile in another direction does
        // not close the path. A path may also lead into a loop that its first tile is not part of.
        if (!walked.insert((x * MAPSIZE + y) * 8 + dir).second)
        {
            return true;
        }
        x += stepx[dir & 7];
        y += stepy[dir & 7];
        // The bounds test comes first because it guards the grid index, and the MapWord call of
        // the next step. Doors have a nonzero word too, so a path through one counts as blocked.
        if (!IsInsideMap(x, y) || tilegrid[x][y] != 0)
        {
            return false;
        }
    }
    return false;
}

TEST_F(SampleMaps, TheEpisodeShowsEveryStandardEnemyStandingPatrollingAndInAmbushOnEveryDifficulty)
{
    const std::set<int32_t> standard = {lowguard,   highguard,     overpatrol, strikeguard,
                                        blitzguard, vexilenforcer, deathmonk,  dfiremonk,
                                        roboguard,  wallop};
    int32_t placed[4] = {};
    for (int32_t difficulty = 0; difficulty < 4; difficulty++)
    {
        SCOPED_TRACE(difficulty);
        std::set<int32_t> classes;
        int32_t standing = 0, patrolling = 0, ambush = 0, hidden = 0;
        for (const MkMap &map : SourcesOf(mklevelfiles[0]))
        {
            ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
            gamestate.level = map.slot;
            gamestate.difficulty = difficulty;
            // Each build starts at the same place in the random sequence, so the totals of the
            // difficulties can be compared.
            gamestate.randomindex = 0;
            BuildLevel();
            for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
            {
                if (standard.count(a->obclass) == 0)
                {
                    continue;
                }
                classes.insert(a->obclass);
                placed[difficulty]++;
                const uint8_t think = a->state->think;
                standing += think == TH_Stand && !(a->flags & FL_AMBUSH) ? 1 : 0;
                ambush += think == TH_Stand && (a->flags & FL_AMBUSH) ? 1 : 0;
                // Counted apart from the other groups: an enemy can be hidden and also standing,
                // in ambush or patrolling.
                hidden += a->temp3 == -3 ? 1 : 0;
                if (think == TH_Path || think == TH_RoboPatrol)
                {
                    patrolling++;
                    EXPECT_TRUE(WalksAClosedPath(a))
                        << ClassName(a->obclass) << " at " << int(a->tilex) << "," << int(a->tiley)
                        << " of map " << map.slot;
                }
            }
        }
        // Only standard classes were inserted, so equality means that each of them was met on this
        // difficulty.
        EXPECT_EQ(classes, standard);
        EXPECT_GT(standing, 0);
        EXPECT_GT(patrolling, 0);
        EXPECT_GT(ambush, 0);
        EXPECT_GT(hidden, 0);
    }
    EXPECT_EQ(placed[0], placed[2]);
    EXPECT_GT(placed[3], placed[2]) << "the hardest difficulty adds enemies";
}

TEST_F(SampleMaps, TheLevelSongStartsForANewLevelOrANewGameOnly)
{
    ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
    UseFakeSoundDriver();
    int32_t oldmusicmode = musicmode;
    musicmode = 6;
    ASSERT_EQ(MU_Startup(0), 0);
    // The songs column is the running total since the driver was installed, not the number for
    // that build: 1, 1, 2 means that the second build started nothing and the third started one.
    struct
    {
        int level;
        bool newgame;
        size_t songs;
    } const builds[] = {
        {0, true, 1},  // a new game
        {0, false, 1}, // the same level after a death
        {0, true, 2},  // a new game on the same level
        {1, false, 3}, // the next level
        {0, false, 4}, // a warp back
    };
    for (const auto &b : builds)
    {
        gamestate.level = b.level;
        newgamestarted = b.newgame ? 1 : 0;
        BuildLevel();
        EXPECT_EQ(fakesound.songs.size(), b.songs) << b.level << " " << b.newgame;
    }
    MU_Close();
    RemoveFakeSoundDriver();
    musicmode = oldmusicmode;
}

TEST_F(SampleMaps, TileAndMapStatisticsOfTheFirstMap)
{
    // The log is written to the current directory, so the level file is copied to a temporary one
    // and the test runs there, leaving the data directory as it was.
    std::string level = ReadTextFile(std::string(KORV_DATA_DIR) + "/ASHFALL.KVL");
    WriteTextFile(dir.File("ASHFALL.KVL"), level);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    tilestatsoption = 1;
    mapstatsoption = 1;
    gamestate.level = 0;
    BuildLevel();
    LogMapStats();
    // Closing the logs writes out buffered text, so it must come before mapinfo.txt is read back
    // and compared in full.
    CloseLogFiles();
    std::string golden = std::string(KORV_SOURCE_DIR) + "/tests/world/golden/mapinfo.txt";
    EXPECT_EQ(ReadTextFile(dir.File("mapinfo.txt")), ReadTextFile(golden));
}
} // namespace
