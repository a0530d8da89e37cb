// Building a level: header icons, the per-level resets, the saved-game path, the plane
// conversions as BuildLevel applies them, the players' reset and the statistics reports.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// The grid's first character lands on map tile (1, 2), so column c of row r is tile (c + 1, r +
// 2). That puts s at tile (4, 3) and e at tile (3, 4), the coordinates the checks below use.
const char *const roomgrid = "#####\n"
                             "#P.s#\n"
                             "#.e.#\n"
                             "#####\n";
// Wall value 108 is floor of area 1, so e is open floor that carries a hiding spot in its info
// word. Wall 7 with info 13 is a real wall picture that the build turns into a see-through one.
const char *const roomlegend = "s  wall 7 info 13\ne  wall 108 info 0xEEEE\n";

using BuildLevelTest = LevelTest;

// The icons form two ranges that join up: 90 to 97 give icon - 89 floors and 450 to 457 give icon
// - 441. Icon 97 is therefore 8 floors and icon 450 is 9.
TEST_F(BuildLevelTest, HeightIconsGiveTheLevelHeight)
{
    struct
    {
        uint16_t icon;
        int floors;
    } const good[] = {{90, 1}, {91, 2}, {97, 8}, {450, 9}, {451, 10}, {457, 16}};
    MkMap map = CompileTestMap(MapText("", "P\n"));
    LoadTestPlanes(map);
    // The planes are loaded once and only the icon word at tile (0, 0) changes. ReadHeightIcon is
    // called directly, so each pass must overwrite the three height globals left by the pass
    // before.
    for (const auto &g : good)
    {
        MapWord(PLANE_SPRITES, 0, 0) = g.icon;
        ReadHeightIcon();
        EXPECT_EQ(levelfloors, g.floors) << g.icon;
        EXPECT_EQ(levelmaxz, 64 * g.floors - 32) << g.icon;
        EXPECT_EQ(groundz, 64 * g.floors - 64) << g.icon;
    }
    // The globals still hold the last row, 16 floors: 64 * 16 - 32 = 992 for the lowest height and
    // 32 less for the ground.
    EXPECT_EQ(levelmaxz, 992);
    EXPECT_EQ(groundz, 960);

    gamestate.level = 7;
    // Zero is a missing icon. The other four are the values just outside the two ranges, so an
    // off-by-one at either end of a range shows up here.
    for (uint16_t bad : {0, 89, 98, 449, 458})
    {
        MapWord(PLANE_SPRITES, 0, 0) = bad;
        // The expected text is a regular expression, which is why the parentheses of the message
        // are escaped. The level number set above must appear at its end.
        EXPECT_FATAL(ReadHeightIcon(), "You must specify a valid level height icon \\(90..97 or "
                                       "450..457, not " +
                                           std::to_string(bad) +
                                           "\\) at \\(0,0\\) in plane 1 on map 7")
            << bad;
    }
}

// Shows that BuildLevel itself reaches the icon check. The word is changed in the compiled map
// before UseMap, because the build reads the planes from there and would not see a change made to
// planes already loaded.
TEST_F(BuildLevelTest, ABadHeightIconStopsTheBuild)
{
    MkMap map = CompileTestMap(MapText("", "P\n"));
    map.planes[PLANE_SPRITES][0] = 98;
    gamestate.level = 4;
    UseMap(map);
    EXPECT_FATAL(BuildLevel(), "valid level height icon .*not 98.* on map 4");
}

TEST_F(BuildLevelTest, ABuiltLevelHasItsWallsAreasAndFreshState)
{
    // What the level before left behind.
    static wallcell_t stale = {WHICH_WALL, 0, 3};
    // Tile (40, 40) lies well outside the small room, so nothing in the new map writes there. Only
    // a reset of the whole grid can clear these entries.
    actorat[40][40] = &stale;
    tilegrid[40][40] = 7;
    mapseen[2][2] = 1;
    gamestate.levelstats[0] = 5;
    gamestate.levelstats[15] = 9;
    // Each flag starts at the opposite of its reset value: the build must raise pistolsunfired to
    // 1 and drop groundzerohit to 0. Starting at the reset value would let a skipped reset pass.
    gamestate.pistolsunfired = 0;
    gamestate.groundzerohit = 1;
    RunState = RUN_DIED;
    newgamestarted = 1;

    Build(MapText(roomlegend, roomgrid, "height 2\n"));
    EXPECT_EQ(RunState, RUN_PLAYING);
    EXPECT_EQ(levelloading, 0);
    EXPECT_EQ(newgamestarted, 0);
    EXPECT_EQ(levelfloors, 2);
    EXPECT_EQ(actorat[40][40], nullptr);
    EXPECT_EQ(tilegrid[40][40], 0);
    EXPECT_EQ(mapseen[2][2], 0);
    EXPECT_EQ(gamestate.levelstats[0], 0);
    EXPECT_EQ(gamestate.levelstats[15], 0);
    EXPECT_EQ(gamestate.pistolsunfired, 1);
    EXPECT_EQ(gamestate.groundzerohit, 0);
    EXPECT_EQ(firstshapelump, W_GetNumForName("SHAPSTRT"));
    EXPECT_EQ(lastshapelump, W_GetNumForName("SHAPSTOP"));
    EXPECT_EQ(firstgunlump, W_GetNumForName("GUNSTART"));

    int walls = W_GetNumForName("WALLSTRT");
    // A wall's tile entry is the lump number of WALLSTRT plus its map value, so the ring's wall 1
    // gives walls + 1 and the s wall, value 7, gives walls + 7.
    EXPECT_EQ(tilegrid[1][2], walls + 1);
    EXPECT_EQ(actorat[1][2], &wallcells[1]);
    EXPECT_EQ(tilegrid[2][3], 0);
    // The room is three tiles by two, six in all. The s tile is still a wall when the tiles are
    // counted, which leaves five, although it ends up holding area code 108 as well.
    EXPECT_EQ(areatilecount[1], 5) << "counted before the see-through wall takes a code";
    // The e tile at (3, 4) is recorded as x first, then y.
    EXPECT_EQ(actorvars->corvelspotcount, 1);
    EXPECT_EQ(actorvars->corvelspots[0][0], 3);
    EXPECT_EQ(actorvars->corvelspots[0][1], 4);
    // The see-through wall at (4, 3) kept its picture and became floor of area 1.
    EXPECT_EQ(tilegrid[4][3], walls + 7 + TILE_ABOVE);
    EXPECT_EQ(actorat[4][3], nullptr);
    // The build rewrites the map words too: the wall value 7 is replaced by the floor code and the
    // info word 13 is used up. TILE_ABOVE and the lump number in tilegrid are what remains of the
    // wall.
    EXPECT_EQ(MapWord(PLANE_WALLS, 4, 3), 108);
    EXPECT_EQ(MapWord(PLANE_INFO, 4, 3), 0);
}

// Level 30 gives kind 1, level 32 kind 2 and level 33 kind 3. Their neighbours 29, 31 and 34 must
// give 0, so a range test in place of exact numbers would fail. The level must be set before
// Build, which works out the kind.
TEST_F(BuildLevelTest, SpecialMapKindFollowsTheLevelNumber)
{
    const int levels[] = {0, 29, 30, 31, 32, 33, 34};
    const int kinds[] = {0, 0, 1, 0, 2, 3, 0};
    for (int i = 0; i < 7; i++)
    {
        gamestate.level = levels[i];
        Build(MapText("", "P\n"));
        EXPECT_EQ(specialmapkind, kinds[i]) << levels[i];
    }
}

TEST_F(BuildLevelTest, ARestoredGameGetsWallsButLeavesTheRestToItsBlocks)
{
    // With this flag up the build places walls but leaves alone what a saved game carries itself.
    // The bottom row adds sprite 141 twice, on wall 3 at tile (2, 5) and on floor at tile (3, 5),
    // to compare the two cases.
    restoringgame = 1;
    Build(MapText(std::string(roomlegend) + "f  wall 3 sprite 141\nF  wall 108 sprite 141\n",
                  "#####\n"
                  "#P.s#\n"
                  "#.e.#\n"
                  "#fF##\n"));
    restoringgame = 0;
    EXPECT_EQ(actorvars->corvelspotcount, 0) << "the actor block brings the hiding spots";
    // Info 13 is still in the map and the tile still has its solid wall cell, unlike after a
    // normal build, where the word is 0 and the cell is gone.
    EXPECT_EQ(MapWord(PLANE_INFO, 4, 3), 13) << "resolved by the saved-game reader";
    EXPECT_NE(actorat[4][3], nullptr);
    EXPECT_EQ(MapWord(PLANE_INFO, 2, 5), INFO_UPPERWALL) << "a fire chute on a wall";
    EXPECT_EQ(MapWord(PLANE_INFO, 3, 5), 0) << "one on the floor";

    // The same map built for play resolves the see-through wall; the hazard placement marks
    // the chute's wall itself.
    Build(MapText(std::string(roomlegend) + "f  wall 3 sprite 141\nF  wall 108 sprite 141\n",
                  "#####\n"
                  "#P.s#\n"
                  "#.e.#\n"
                  "#fF##\n"));
    EXPECT_EQ(MapWord(PLANE_INFO, 4, 3), 0);
    EXPECT_EQ(MapWord(PLANE_INFO, 2, 5), INFO_UPPERWALL);
    EXPECT_EQ(MapWord(PLANE_INFO, 3, 5), 0);
}

// The conversion needs low memory mode with network, recording and playback all off. The table
// turns on each of the three in turn, so a check that misses one of them fails on its own row.
TEST_F(BuildLevelTest, LowMemoryConversionOnlyInPlainLocalGames)
{
    struct
    {
        int32_t lowmemory;
        uint8_t network;
        uint8_t recording;
        uint8_t playback;
        bool converted;
    } const cases[] = {
        {0, 0, 0, 0, false}, {1, 0, 0, 0, true},  {1, 1, 0, 0, false},
        {1, 0, 1, 0, false}, {1, 0, 0, 1, false},
    };
    int walls = -1;
    for (const auto &c : cases)
    {
        lowmemorymode = c.lowmemory;
        networkgame = c.network;
        demorecording = c.recording;
        demoplayback = c.playback;
        EXPECT_EQ(InLowMemoryMode(), c.converted);
        Build(MapText("3  wall 3\n", "P3\n"));
        walls = W_GetNumForName("WALLSTRT");
        // A converted level shows wall 3 with the picture of wall 1; otherwise the tile keeps
        // walls + 3. The lump number is looked up after Build on each pass.
        EXPECT_EQ(tilegrid[2][2], walls + (c.converted ? 1 : 3)) << c.lowmemory << c.network;
    }
    // These are globals that outlive the test, so they go back to 0 here. Left set, they would
    // change which walls a later build places.
    lowmemorymode = 0;
    networkgame = demorecording = demoplayback = 0;
}

// Wall value 96 is a door with its key requirement folded in. The conversion splits it into door
// value 101 and key sprite 31 at the same tile, and the door code then reads both. Were the walls
// placed first, tile (2, 2) would not yet hold a door value.
TEST_F(BuildLevelTest, KeyDoorsAreConvertedBeforeTheWallsArePlaced)
{
    Build(MapText("K  wall 96\n", "#K#\n.P.\n"));
    EXPECT_EQ(MapWord(PLANE_SPRITES, 2, 2), 31);
    // Value 101 is door type 11; the key on it locks it.
    ASSERT_EQ(doornum, 1);
    EXPECT_EQ(doors[0]->basetexture, W_GetNumForName("SDOOR4"));
    EXPECT_EQ(doors[0]->lock, LOCK_IRON);
    EXPECT_EQ(tilegrid[2][2], TILE_DOOR | 0);
    // The door tile takes the area across its passage.
    EXPECT_EQ(MapWord(PLANE_WALLS, 2, 2), 108);
}

// Players 0 and 1 hold missile weapons 8 and 12 and must get their saved weapon and saved missile
// weapon back. Player 2 holds 6, which is kept, so the saved weapon 0 there must be ignored.
TEST_F(BuildLevelTest, PlayersLeaveGodAndDogModesWithTheLevel)
{
    numplayers = 3;
    playerstates[0] = {};
    playerstates[0].missileweapon = 8;
    playerstates[0].savedweapon = 2;
    playerstates[0].savedmissileweapon = 5;
    playerstates[1] = {};
    playerstates[1].missileweapon = 12;
    playerstates[1].savedweapon = 1;
    playerstates[1].savedmissileweapon = -1;
    playerstates[2] = {};
    playerstates[2].missileweapon = 6;
    playerstates[2].weapon = 6;
    playerstates[2].savedweapon = 0;
    // The next level of a running game: a new game would hand out new weapons.
    newgamestarted = 0;
    // The reset runs with the level number at 1, and the old number is put back at once so that
    // the rest of the test sees what the fixture set.
    const int32_t level = gamestate.level;
    gamestate.level = 1;
    ResetPlayersForLevel();
    gamestate.level = level;
    EXPECT_EQ(newgamestarted, 0);
    EXPECT_EQ(playerstates[0].weapon, 2);
    EXPECT_EQ(playerstates[0].newweapon, 2);
    EXPECT_EQ(playerstates[0].missileweapon, 5);
    EXPECT_EQ(playerstates[1].weapon, 1);
    // A saved value of -1 is copied back as it stands, leaving the player without a missile
    // weapon.
    EXPECT_EQ(playerstates[1].missileweapon, -1);
    EXPECT_EQ(playerstates[2].weapon, 6) << "an ordinary missile weapon stays";
    EXPECT_EQ(playerstates[2].missileweapon, 6);
    numplayers = 1;
}

TEST_F(BuildLevelTest, DemosStartEveryLevelAtTheSameRandomIndex)
{
    std::string text = MapText("", "P\n");
    gamestate.randomindex = 0;
    Build(text);
    // The index after a build depends on where it started and how many bytes the build drew. The
    // text is the same every time, so equal end values mean equal starting points.
    int32_t fromzero = GetGameRandomIndex();
    gamestate.randomindex = 77;
    Build(text);
    EXPECT_NE(GetGameRandomIndex(), fromzero);

    // A demo carrying no index starts at 0, whatever the clock seeded.
    gamestate.randomindex = -1;
    // Recording and playback are tried separately through their flags. The index is moved to 1234
    // before each build, so the result can match fromzero only if the build itself goes back to 0.
    for (uint8_t *demo : {&demorecording, &demoplayback})
    {
        *demo = 1;
        SetGameRandomIndex(1234);
        Build(text);
        EXPECT_EQ(GetGameRandomIndex(), fromzero);
        *demo = 0;
    }
}

TEST_F(BuildLevelTest, MapStatsReportCountsAndSizes)
{
    // The counters are set by hand without building anything, because the report works from the
    // counts alone.
    mapstatsoption = 1;
    gamestate.level = 12;
    pwallnum = 2;
    maskednum = 3;
    doornum = 4;
    touchplatecount = 5;
    elevatorcount = 1;
    staticcount = 10;
    actorcount = 7;
    clockcount = 2;
    LogMapStats();
    // The counts describe objects that were never created, so they are cleared before other code
    // can take them for real ones.
    pwallnum = maskednum = doornum = elevatorcount = staticcount = actorcount = clockcount = 0;
    touchplatecount = 0;
    CloseLogFiles();
    // Each size is the count times a fixed record size: 5 touchplates of 28 bytes make 140 and 7
    // actors of 136 make 952. Clocks are listed without a size, and the total 2162 is the sum of
    // the other seven lines.
    EXPECT_EQ(ReadTextFile(dir.File("mapinfo.txt")), "MAP STATS Map Number 12\n"
                                                     "=======================\n"
                                                     "Number of PushWalls   :    2 size =     96\n"
                                                     "Number of MaskedWalls :    3 size =     96\n"
                                                     "Number of Doors       :    4 size =    128\n"
                                                     "Number of TouchPlates :    5 size =    140\n"
                                                     "Number of Elevators   :    1 size =     30\n"
                                                     "Number of Sprites     :   10 size =    720\n"
                                                     "Number of Actors      :    7 size =    952\n"
                                                     "Number of Clocks      :    2\n"
                                                     "\n"
                                                     "Total size of level :   2162\n");
}

// The test never touches mapstatsoption and relies on it being off on entry. LogMapStats must then
// leave no file behind at all, not an empty one.
TEST_F(BuildLevelTest, StatisticsAreWrittenOnlyWhenAsked)
{
    Build(MapText("", "P\n"));
    LogMapStats();
    CloseLogFiles();
    EXPECT_FALSE(FileExists(dir.File("mapinfo.txt").c_str()));
}
} // namespace
