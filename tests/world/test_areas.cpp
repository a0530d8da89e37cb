// Areas: counting their tiles, connections and the active set, spawnable tiles and the ring
// searches for free tiles.
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "level_fixture.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// The world's globals are pointed at objects owned by the fixture or by a test's stack. TearDown
// therefore clears the player table, actor list, static list and masked walls, or the next test
// would follow pointers to objects that are gone. One player stands in area 1 at the start.
struct Areas : LevelTest
{
    actor_t players[2] = {};
    void SetUp() override
    {
        LevelTest::SetUp();
        ResetAreas();
        numplayers = 1;
        players[0].which = WHICH_ACTOR;
        players[0].obclass = player;
        players[0].areanumber = 1;
        playerobjects[0] = &players[0];
    }
    void TearDown() override
    {
        memset(playerobjects, 0, sizeof(playerobjects));
        ResetActorLists();
        staticlisthead = nullptr;
        memset(maskedwalls, 0, sizeof(maskedwalls));
        maskednum = 0;
        numplayers = 1;
        LevelTest::TearDown();
    }
    // Just the planes are loaded and no level is built from them. The tile, actor and static grids
    // are cleared by hand, so a tile is blocked by its plane values or by what a test puts there
    // itself.
    void Load(const std::string &legend, const std::string &grid)
    {
        LoadTestPlanes(CompileTestMap(MapText(legend, grid)));
        memset(tilegrid, 0, sizeof(tilegrid));
        memset(actorat, 0, sizeof(actorat));
        memset(staticat, 0, sizeof(staticat));
        CountAreaTiles();
    }
};

// The list is in rising order, so tests can compare it with a plain sorted vector.
std::vector<int> ActiveAreas()
{
    std::vector<int> active;
    for (int a = 0; a < AREASLOTS; a++)
    {
        if (activeareas[a] != 0)
        {
            active.push_back(a);
        }
    }
    return active;
}

TEST_F(Areas, TilesAreCountedPerAreaAndDoorType154IsNoArea)
{
    // The player's tile counts as area 1 floor, which with the two dots makes three. Area numbers
    // are the wall code less 107: 109 is area 2 and 153 is area 46, while 154 would be 47 and is
    // no area.
    Load("b  wall 109\nz  wall 153\nd  wall 154\n", "P.bbb\nzdzz.\n");
    EXPECT_EQ(areatilecount[1], 3);
    EXPECT_EQ(areatilecount[2], 3);
    EXPECT_EQ(areatilecount[46], 3);
    EXPECT_EQ(areatilecount[47], 0);
    EXPECT_EQ(AreaFromCode(107), 0);
    EXPECT_EQ(AreaFromCode(108), 1);
    EXPECT_EQ(AreaFromCode(153), 46);
    EXPECT_EQ(AreaFromCode(154), 0);
    EXPECT_EQ(AreaAtTile(2, 3), 0) << "the door tile";
    EXPECT_EQ(AreaAtTile(-1, 3), 0);
    EXPECT_EQ(AreaAtTile(3, MAPSIZE), 0);
}

TEST_F(Areas, TwoDoorsBetweenTwoAreasOneClosed)
{
    // Doors: two between areas 1 and 2, one between 2 and 3.
    ConnectAreas(1, 2);
    ConnectAreas(2, 1);
    ConnectAreas(2, 3);
    RecomputeActiveAreas();
    EXPECT_EQ(ActiveAreas(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(areaconnections[1][2], 2);
    EXPECT_EQ(areaconnections[2][1], 2);

    // One door of two shuts: the count drops from 2 to 1, and the areas stay joined until it
    // reaches 0.
    DisconnectAreas(1, 2);
    RecomputeActiveAreas();
    EXPECT_EQ(areaconnections[2][1], 1);
    EXPECT_EQ(ActiveAreas(), (std::vector<int>{1, 2, 3})) << "the other door still joins them";

    // The pair is named the other way round than when it was connected and still finds the same
    // count.
    DisconnectAreas(3, 2);
    RecomputeActiveAreas();
    EXPECT_EQ(ActiveAreas(), (std::vector<int>{1, 2}));
    DisconnectAreas(2, 1);
    RecomputeActiveAreas();
    EXPECT_EQ(ActiveAreas(), (std::vector<int>{1}));
}

TEST_F(Areas, FloodFollowsChainsAndEveryPlayer)
{
    // The 36 links form one chain from 10 to 46, so the flood has to go on through areas it has
    // just reached, not stop at the direct neighbours.
    for (int a = 10; a < 46; a++)
    {
        ConnectAreas(a, a + 1);
    }
    numplayers = 2;
    // The second player starts the flood in area 10. The first one's area 1 has no link to the
    // chain and must still be active on its own.
    players[1] = players[0];
    players[1].areanumber = 10;
    playerobjects[1] = &players[1];
    RecomputeActiveAreas();
    std::vector<int> expected = {1};
    for (int a = 10; a <= 46; a++)
    {
        expected.push_back(a);
    }
    EXPECT_EQ(ActiveAreas(), expected);

    // A player standing in no area (0) or past the last one activates nothing.
    players[0].areanumber = 0;
    players[1].areanumber = 47;
    RecomputeActiveAreas();
    EXPECT_EQ(ActiveAreas(), std::vector<int>{});
}

TEST_F(Areas, ConnectionsStayInsideTheirTableAndNeverWrap)
{
    uint8_t before[AREASLOTS][AREASLOTS];
    memcpy(before, areaconnections, sizeof(before));
    // Areas 0, 47 and -1 are outside the valid 1 to 46, so these calls change nothing.
    // Disconnecting 5 and 6, which have no connection, must leave 0 and not wrap to 255.
    ConnectAreas(0, 5);
    ConnectAreas(5, 47);
    ConnectAreas(-1, 5);
    DisconnectAreas(5, 6);
    EXPECT_EQ(memcmp(before, areaconnections, sizeof(before)), 0);
    // The counts are bytes and stop at 255; a wrapping count would show 300 - 256 = 44.
    for (int i = 0; i < 300; i++)
    {
        ConnectAreas(5, 6);
    }
    EXPECT_EQ(areaconnections[5][6], 255);
    EXPECT_EQ(areaconnections[6][5], 255);
}

TEST_F(Areas, ActorsWokenStayActiveWhileStaticsAndMaskedWallsFollowTheirArea)
{
    actor_t guard = {};
    actor_t sleeper = {};
    actor_t masterdisk = {};
    guard.obclass = 2;
    guard.areanumber = 2;
    sleeper.obclass = 2;
    sleeper.areanumber = 3;
    masterdisk.obclass = diskobj;
    masterdisk.areanumber = 2;
    masterdisk.flags = 0x800; // master of a disk group
    // The lists are linked by hand with objects on the stack. Guard and disk share area 2, so the
    // disk's class and flag are what keep it inactive, while the sleeper's area 3 is not reached.
    guard.next = &sleeper;
    sleeper.next = &masterdisk;
    actorlisthead = &guard;

    static_t lamp = {};
    lamp.areanumber = 2;
    staticlisthead = &lamp;
    maskedwall_t grate = {};
    grate.areanumber = 2;
    maskedwalls[0] = &grate;
    maskednum = 1;

    ConnectAreas(1, 2); // the door opens
    RecomputeActiveAreas();
    EXPECT_NE(guard.flags & FL_ACTIVE, 0u);
    EXPECT_EQ(sleeper.flags & FL_ACTIVE, 0u);
    EXPECT_EQ(masterdisk.flags & FL_ACTIVE, 0u) << "master disks are left to their group";
    EXPECT_NE(lamp.flags & SF_ACTIVE, 0u);
    EXPECT_NE(grate.flags & MW_ACTIVE, 0u);

    DisconnectAreas(1, 2); // and shuts
    // The same call clears the flag of the lamp and the grate but leaves the guard's, so a woken
    // actor goes on acting behind a shut door.
    RecomputeActiveAreas();
    EXPECT_NE(guard.flags & FL_ACTIVE, 0u);
    EXPECT_EQ(lamp.flags & SF_ACTIVE, 0u);
    EXPECT_EQ(grate.flags & MW_ACTIVE, 0u);
}

TEST_F(Areas, SpawnableTiles)
{
    // The rows are y 2 to 5 and the columns x 1 to 5, which puts the info 4 platform at (3, 4) and
    // the info 13 tile at (4, 4).
    Load("p  wall 108 info 4\ns  wall 108 info 13\nb  wall 109\n", "P....\n.....\n..ps.\nbbbbb\n");
    static wallcell_t cell = {WHICH_WALL, 0, 1};
    static static_t lamp = {};
    actor_t other = {};
    other.which = WHICH_ACTOR;
    other.obclass = 2;

    // The grid's top-left is (1, 2): row 0 and column 0 of the map are the border.
    EXPECT_FALSE(IsSpawnableTile(1, 3)) << "column 1";
    EXPECT_FALSE(IsSpawnableTile(3, 1)) << "row 1";
    EXPECT_TRUE(IsSpawnableTile(2, 2));
    EXPECT_TRUE(IsSpawnableTile(5, 3));
    EXPECT_FALSE(IsSpawnableTile(MAPSIZE, 3));
    EXPECT_TRUE(IsSpawnableTile(2, 5)) << "area 2 floor";
    EXPECT_FALSE(IsSpawnableTile(6, 3)) << "the border wall";
    EXPECT_FALSE(IsSpawnableTile(4, 4)) << "a see-through tile";

    // A wall word blocks a tile unless the tile's info makes it a platform. The next check sets a
    // wall word on plain floor at (2, 4), which is then refused.
    tilegrid[3][4] = TILE_DOOR | TILE_MASKED | 2;
    EXPECT_TRUE(IsSpawnableTile(3, 4)) << "a platform with a wall word";
    tilegrid[2][4] = 7;
    EXPECT_FALSE(IsSpawnableTile(2, 4)) << "a wall word without a platform";

    actorat[3][3] = &cell;
    EXPECT_FALSE(IsSpawnableTile(3, 3));
    actorat[3][3] = &other;
    EXPECT_FALSE(IsSpawnableTile(3, 3));
    // The answer depends on what kind of object is in the grid: a wall cell or another actor
    // blocks the tile, while a player blocks it just during the level load.
    actorat[3][3] = &players[0];
    levelloading = 1;
    EXPECT_FALSE(IsSpawnableTile(3, 3)) << "no player on another while the level loads";
    levelloading = 0;
    EXPECT_TRUE(IsSpawnableTile(3, 3)) << "items may drop where a player stands";
    staticat[4][3] = &lamp;
    EXPECT_FALSE(IsSpawnableTile(4, 3));
}

TEST_F(Areas, FreeTilesOfAnAreaAreCountedAroundATile)
{
    Load("b  wall 109\n", "P....\n.....\nbbbbb\n");
    // Area 1 is the ten tiles of the first two rows, two of them in column 1.
    EXPECT_EQ(CountFreeTilesInArea(3, 2), 7) << "nine others, two of them in column 1";
    static static_t lamp = {};
    // The lamp stands on an area 1 tile, so that count falls from 7 to 6 and area 2's is not
    // affected.
    staticat[4][3] = &lamp;
    EXPECT_EQ(CountFreeTilesInArea(3, 2), 6);
    EXPECT_EQ(CountFreeTilesInArea(2, 4), 3) << "area 2: four others, one in column 1";
    EXPECT_EQ(CountFreeTilesInArea(0, 0), 0) << "no area";

    // More tiles counted than the map still holds (codes taken since): the rings end at the
    // map's edges.
    areatilecount[1] = 1000;
    EXPECT_EQ(CountFreeTilesInArea(3, 2), 6);
}

TEST_F(Areas, FreeTileNearIsTheFirstInRingOrderOfTheSameArea)
{
    Load("b  wall 109\n", "P....\n.....\n.....\nb....\n");
    static wallcell_t cell = {WHICH_WALL, 0, 1};
    int x = 4;
    int y = 3;
    EXPECT_TRUE(FindFreeTileNear(&x, &y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3) << "a free tile is kept";

    // x and y still hold the start tile, because a free start is returned unchanged. With that
    // tile blocked, the search moves out to ring 1 and overwrites them.
    actorat[4][3] = &cell;
    EXPECT_TRUE(FindFreeTileNear(&x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2) << "ring 1 starts at its top-left corner";

    // Fill ring 1 but its last tile, (3, 3): the walk goes along the top row, down the right
    // column, back along the bottom row and up the left column.
    const int ring[7][2] = {{3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}, {4, 4}, {3, 4}};
    for (const auto &t : ring)
    {
        actorat[t[0]][t[1]] = &cell;
    }
    // The search before left (3, 2) in x and y, so the start tile is set again. Seven of the eight
    // tiles in ring 1 are now taken.
    x = 4;
    y = 3;
    EXPECT_TRUE(FindFreeTileNear(&x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
}

TEST_F(Areas, FreeTileNearPassesOverOtherAreas)
{
    Load("b  wall 109\n", "Pbbb.\n.....\n");
    static wallcell_t cell = {WHICH_WALL, 0, 1};
    actorat[3][3] = &cell;
    int x = 3;
    int y = 3;
    // Ring 1 runs (2, 2), (3, 2), (4, 2) along the top, which belong to area 2, and then down the
    // right side to (4, 3), the first tile of the start's own area 1.
    EXPECT_TRUE(FindFreeTileNear(&x, &y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3) << "the three area 2 tiles above come first in the ring";
}

TEST_F(Areas, FreeTileNearEndsWhenTheAreaIsFull)
{
    Load("b  wall 109\n", "Pbb\n");
    static wallcell_t cell = {WHICH_WALL, 0, 1};
    // Area 2 has just these two tiles. With both taken the search must end with false and leave x
    // and y as they were, so a caller can still use its start tile.
    actorat[2][2] = &cell;
    actorat[3][2] = &cell;
    int x = 2;
    int y = 2;
    EXPECT_FALSE(FindFreeTileNear(&x, &y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    // At the map's corner the rings are cut by both edges.
    x = MAPSIZE - 1;
    y = MAPSIZE - 1;
    EXPECT_FALSE(FindFreeTileNear(&x, &y));
    // An x of MAPSIZE is past the grid, so the start tile itself has to be checked before anything
    // is looked up there.
    x = MAPSIZE;
    EXPECT_FALSE(FindFreeTileNear(&x, &y));
}
} // namespace
