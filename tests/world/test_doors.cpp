// Doors: placement from the wall plane, the open-wait-close cycle, blocking, keys, trigger
// locks, linked groups and the DOOR block of saved games.
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"

namespace
{

// Room of area 1 (left) and area 2 (right) joined by a row of three doors in their wall.
// Grid column c, row r is tile (1 + c, 2 + r): the doors stand at (4, 3), (4, 4), (4, 5).
const char *const tworooms = "#######\n"
                             "#P.Dbb#\n"
                             "#..Dbb#\n"
                             "#..Dbb#\n"
                             "#######\n";
const char *const tworoomslegend = "D  wall 90\nb  wall 109\n";

struct DoorTest : LevelTest
{
    actor_t standers[4] = {};
    int32_t used = 0;

    void BuildRooms(const std::string &extra = "", const char *grid = tworooms)
    {
        Build(MapText(std::string(tworoomslegend) + extra, grid));
        ASSERT_EQ(RunState, RUN_PLAYING);
    }
    // An actor standing at a point, entered as its tile's occupant.
    actor_t *StandAt(int32_t x, int32_t y)
    {
        actor_t *a = &standers[used++];
        a->which = WHICH_ACTOR;
        a->obclass = lowguard;
        a->x = x;
        a->y = y;
        a->tilex = static_cast<uint8_t>(x >> 16);
        a->tiley = static_cast<uint8_t>(y >> 16);
        actorat[a->tilex][a->tiley] = a;
        return a;
    }
    void Run(int32_t tics)
    {
        for (int32_t i = 0; i < tics; i++)
        {
            RunDoors();
        }
    }
};

int32_t Tile(double t)
{
    return static_cast<int32_t>(t * 65536);
}

TEST_F(DoorTest, ARowOfDoorsIsPlacedAsOneVerticalGroup)
{
    BuildRooms();
    ASSERT_EQ(doornum, 3);
    const int32_t frames = W_GetNumForName("RAMDOOR1");
    for (int32_t i = 0; i < 3; i++)
    {
        const door_t *d = doors[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d->tilex, 4);
        EXPECT_EQ(d->tiley, 3 + i);
        EXPECT_EQ(d->which, WHICH_DOOR);
        EXPECT_EQ(d->vertical, 1);
        EXPECT_EQ(d->flags, DOORF_LINKED);
        EXPECT_EQ(d->lock, LOCK_NONE);
        EXPECT_EQ(d->eindex, -1);
        EXPECT_EQ(d->action, DOOR_CLOSED);
        EXPECT_EQ(d->basetexture, frames);
        EXPECT_EQ(d->texture, frames);
        EXPECT_EQ(d->sidepic, W_GetNumForName("SIDE8"));
        EXPECT_EQ(d->alttexture, W_GetNumForName("ABOVEW3"));
        EXPECT_EQ(tilegrid[4][3 + i], TILE_DOOR | i);
        EXPECT_EQ(actorat[4][3 + i], d);
        // The door tile takes the area east of it.
        EXPECT_EQ(MapWord(PLANE_WALLS, 4, 3 + i), 109);
        EXPECT_EQ(FindDoor(4, 3 + i), i);
    }
    // The walls at the ends of the row show the door's side; the walls beside the passage
    // do not.
    EXPECT_NE(tilegrid[4][2] & TILE_MASKED, 0);
    EXPECT_NE(tilegrid[4][6] & TILE_MASKED, 0);
    EXPECT_EQ(tilegrid[3][2] & TILE_MASKED, 0);
    EXPECT_EQ(areaconnections[1][2], 0);
    EXPECT_FATAL(FindDoor(5, 3), "Could not find a door at x=5 y=3");
}

TEST_F(DoorTest, OrientationFollowsTheNeighbours)
{
    // The door is always the middle tile of the 3 x 3 grid above the player's row.
    struct
    {
        const char *grid;
        uint8_t vertical;
    } const cases[] = {
        {".#.\n.D.\n.#.\nP..\n", 1}, // walls north and south
        {"...\n#D#\n...\nP..\n", 0}, // walls west and east
        {".D.\n.D.\n.#.\nP..\n", 1}, // a door north, a wall south
        {"...\n.D#\n...\nP..\n", 0}, // one wall east only
        {".#.\n.D.\n...\nP..\n", 1}, // one wall north only
        {"...\n.D.\n...\nP..\n", 0}, // open all round
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.grid);
        ResetGameGlobals();
        BuildRooms("", c.grid);
        int32_t door = FindDoor(2, 3);
        EXPECT_EQ(doors[door]->vertical, c.vertical);
    }
}

TEST_F(DoorTest, AGroupOpensWaitsAndClosesOnItsOwn)
{
    BuildRooms();
    const int32_t frames = doors[0]->basetexture;
    OpenDoorGroup(1);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(doors[i]->action, DOOR_OPENING);
    }
    Run(1);
    EXPECT_EQ(areaconnections[1][2], 3) << "each door of the row is a passage";
    EXPECT_EQ(areaconnections[2][1], 3);
    EXPECT_EQ(doors[0]->position, 4096);
    Run(14);
    EXPECT_EQ(doors[0]->action, DOOR_OPENING);
    EXPECT_EQ(doors[0]->texture, frames + (15 * 4096 + 1) / 8192);
    EXPECT_EQ(actorat[4][3], doors[0]);
    Run(1);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(doors[i]->action, DOOR_OPEN);
        EXPECT_EQ(doors[i]->position, 0xFFFF);
        EXPECT_EQ(doors[i]->texture, frames + 8);
        EXPECT_EQ(actorat[4][3 + i], nullptr);
    }
    Run(164);
    EXPECT_EQ(doors[0]->action, DOOR_OPEN);
    Run(1);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(doors[i]->action, DOOR_CLOSING);
        EXPECT_EQ(actorat[4][3 + i], doors[i]);
    }
    // The doors after the first in index order took their first closing step in the tic
    // that closed the group, so they shut one tic earlier.
    Run(14);
    EXPECT_EQ(doors[2]->action, DOOR_CLOSING);
    EXPECT_EQ(areaconnections[1][2], 3);
    Run(1);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSING);
    EXPECT_EQ(doors[2]->action, DOOR_CLOSED);
    EXPECT_EQ(areaconnections[1][2], 1);
    Run(1);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(doors[i]->action, DOOR_CLOSED);
        EXPECT_EQ(doors[i]->position, 0);
        EXPECT_EQ(doors[i]->texture, frames);
    }
    EXPECT_EQ(areaconnections[1][2], 0);
}

TEST_F(DoorTest, AnActorInOneDoorKeepsTheWholeGroupOpen)
{
    BuildRooms();
    OpenDoorGroup(0);
    Run(16);
    actor_t *a = StandAt(Tile(4.5), Tile(5.5));
    Run(400);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(doors[i]->action, DOOR_OPEN) << i;
    }
    EXPECT_FALSE(CanCloseDoorGroup(0));
    CloseDoorGroup(0);
    EXPECT_EQ(doors[0]->action, DOOR_OPEN) << "a blocked group refuses to close";
    actorat[a->tilex][a->tiley] = nullptr;
    Run(1);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSING) << "the blocked door tries every tic";
}

TEST_F(DoorTest, AnActorReachingIntoTheDoorTileBlocksIt)
{
    BuildRooms();
    // Door 1 is at tile x 4; the actor stands on the tile west (3) or east (5) of it.
    struct
    {
        double x;
        bool blocks;
    } const cases[] = {
        {3.7, true},                             // 0.3 tile from the door: its radius reaches in
        {3.6, false},                            // 0.4 tile away
        {5.3, true},  {5.4, false}, {4.5, true}, // in the door tile itself
    };
    for (const auto &c : cases)
    {
        used = 0;
        actor_t *a = StandAt(Tile(c.x), Tile(4.5));
        EXPECT_EQ(CheckDoorClear(1), !c.blocks) << c.x;
        actorat[a->tilex][a->tiley] = nullptr;
    }
    // Only actors count: a wall cell or a static beside the door does not.
    EXPECT_TRUE(CheckDoorClear(1));
}

TEST_F(DoorTest, UseTogglesAndAClosingDoorReversesWhereItIs)
{
    BuildRooms();
    ToggleDoor(0);
    EXPECT_EQ(doors[2]->action, DOOR_OPENING);
    Run(16);
    ToggleDoor(2);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSING);
    Run(4);
    const int32_t position = doors[0]->position;
    EXPECT_EQ(position, 0xFFFF - 4 * 4096);
    TryDoorWithKeys(0, 0, 1);
    EXPECT_EQ(doors[0]->action, DOOR_OPENING);
    Run(1);
    EXPECT_EQ(doors[0]->position, position + 4096) << "reopens from where it was";
    EXPECT_EQ(areaconnections[1][2], 3) << "a reversing door connects nothing twice";
    // An open door used again only restarts its wait.
    Run(3);
    doors[1]->ticcount = 100;
    OpenDoor(1);
    EXPECT_EQ(doors[1]->ticcount, 0);
}

TEST_F(DoorTest, KeysOpenTheirDoorsOnly)
{
    // Door keys lie on the door tiles: gold 29, silver 30, iron 31, villain key 32.
    const char *grid = "#####\n"
                       "#P..#\n"
                       "##G##\n"
                       "#...#\n"
                       "##S##\n"
                       "#...#\n"
                       "##I##\n"
                       "#...#\n"
                       "##M##\n"
                       "#...#\n"
                       "#####\n";
    BuildRooms("G  wall 90 sprite 29\nS  wall 90 sprite 30\nI  wall 90 sprite 31\n"
               "M  wall 90 sprite 32\n",
               grid);
    ASSERT_EQ(doornum, 4);
    const int32_t lock1 = W_GetNumForName("LOCK1");
    struct
    {
        int32_t keys;
        bool opens[4];
    } const cases[] = {
        {0, {false, false, false, false}}, {1, {true, false, false, false}},
        {2, {false, true, false, false}},  {4, {false, false, true, false}},
        {8, {false, false, false, true}},  {15, {true, true, true, true}},
    };
    for (int32_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(doors[i]->lock, LOCK_GOLD + i);
        EXPECT_EQ(doors[i]->sidepic, lock1 + i);
    }
    for (const auto &c : cases)
    {
        for (int32_t i = 0; i < 4; i++)
        {
            doors[i]->action = DOOR_CLOSED;
            TryDoorWithKeys(c.keys, i, i % 2);
            EXPECT_EQ(doors[i]->action, c.opens[i] ? DOOR_OPENING : DOOR_CLOSED)
                << "keys " << c.keys << " door " << i;
        }
    }
}

TEST_F(DoorTest, ATriggerLockSpreadsOverItsGroupButKeepsKeyLocks)
{
    // The top door names a trigger in its info word; the bottom one has the gold key.
    // Its floor trigger stands at (2, 4).
    BuildRooms("T  wall 90 info 0x0204\nK  wall 90 sprite 29\nt  wall 108 sprite 68\n",
               "#######\n"
               "#P.Tbb#\n"
               "#t.Dbb#\n"
               "#..Kbb#\n"
               "#######\n");
    EXPECT_EQ(doors[0]->lock, LOCK_TRIGGER);
    EXPECT_EQ(doors[1]->lock, LOCK_TRIGGER);
    EXPECT_EQ(doors[2]->lock, LOCK_GOLD);
    EXPECT_TRUE(IsTriggerLockedDoor(1));
    EXPECT_FALSE(IsTriggerLockedDoor(2));
    TryDoorWithKeys(15, 0, 0);
    TryDoorWithKeys(15, 1, 1);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSED);
    EXPECT_EQ(doors[1]->action, DOOR_CLOSED);
    // The trigger's action opens the group.
    OpenDoorGroup(1);
    EXPECT_EQ(doors[2]->action, DOOR_OPENING);
}

TEST_F(DoorTest, DoorsHeldByAnElevatorOrShutByGasRefuseUse)
{
    BuildRooms("g  wall 90 sprite 192\n", "#####\n"
                                          "#P..#\n"
                                          "##D##\n"
                                          "#...#\n"
                                          "##g##\n"
                                          "#...#\n"
                                          "#####\n");
    doors[0]->flags |= DOORF_ELEVATOR;
    TryDoorWithKeys(15, 0, 0);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSED);
    TryDoorWithKeys(15, 1, 0);
    EXPECT_EQ(doors[1]->action, DOOR_OPENING) << "no gas yet";
    doors[1]->action = DOOR_CLOSED;
    actorvars->gasactive = 1;
    TryDoorWithKeys(15, 1, 0);
    EXPECT_EQ(doors[1]->action, DOOR_CLOSED);
}

TEST_F(DoorTest, SetDoorGroupVisibleMarksTheWholeRow)
{
    BuildRooms();
    memset(tilevisible, 0, sizeof(tilevisible));
    SetDoorGroupVisible(2);
    for (int32_t y = 3; y <= 5; y++)
    {
        EXPECT_EQ(tilevisible[4][y], 1) << y;
    }
    EXPECT_EQ(tilevisible[4][2], 0);
    EXPECT_EQ(tilevisible[4][6], 0);
}

TEST_F(DoorTest, TheDoorBlockStoresEachDoorInNineBytes)
{
    BuildRooms();
    doors[0]->action = DOOR_OPENING;
    doors[0]->position = 0x5003; // the two low bits make room for the action
    doors[0]->ticcount = -2;
    doors[1]->action = DOOR_OPEN;
    doors[1]->position = 0xFFFF;
    doors[1]->ticcount = 77;
    doors[1]->flags = DOORF_LINKED | DOORF_NOAUTOCLOSE;
    doors[2]->lock = LOCK_IRON;
    doors[2]->eindex = 3;
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveDoorBlock(&block, &size);
    ASSERT_EQ(size, 27);
    const uint8_t expected[27] = {
        0x02,      0x50, 0,    0,    DOORF_LINKED,
        0,         0xFE, 0xFF, 0xFF, // opening
        0xFC,      0xFF, 0,    0,    DOORF_LINKED | DOORF_NOAUTOCLOSE,
        0,         77,   0,    0xFF, // open
        0x01,      0,    0,    0,    DOORF_LINKED,
        LOCK_IRON, 0,    0,    3, // closed
    };
    EXPECT_EQ(std::vector<uint8_t>(block, block + size),
              std::vector<uint8_t>(expected, expected + 27));

    // Restoring: the level comes up without doors, then the block puts them back.
    restoringgame = 1;
    BuildLevel();
    EXPECT_EQ(doornum, 0);
    LoadDoorBlock(block, size);
    restoringgame = 0;
    ASSERT_EQ(doornum, 3);
    EXPECT_EQ(doors[0]->action, DOOR_OPENING);
    EXPECT_EQ(doors[0]->position, 0x5002);
    EXPECT_EQ(doors[0]->ticcount, -2);
    EXPECT_EQ(actorat[4][3], nullptr) << "an opening door is no occupant";
    EXPECT_EQ(doors[1]->action, DOOR_OPEN);
    EXPECT_EQ(doors[1]->position, 0xFFFF);
    EXPECT_EQ(doors[1]->flags, DOORF_LINKED | DOORF_NOAUTOCLOSE);
    EXPECT_EQ(doors[1]->texture, doors[1]->basetexture + 8);
    EXPECT_EQ(doors[2]->action, DOOR_CLOSED);
    EXPECT_EQ(doors[2]->lock, LOCK_IRON);
    EXPECT_EQ(doors[2]->eindex, 3);
    EXPECT_EQ(actorat[4][5], doors[2]);
    EXPECT_EQ(areaconnections[1][2], 2) << "the two doors that are not closed connect";
    SafeFree(block);

    restoringgame = 1;
    BuildLevel();
    uint8_t shortblock[18] = {};
    EXPECT_FATAL(LoadDoorBlock(shortblock, 18),
                 "Different number of Doors when trying to load a game doornum=3 num=2");
}

TEST_F(DoorTest, ALevelWithoutDoorsSavesAnEmptyBlock)
{
    Build(MapText("", "P.\n"));
    uint8_t *block = nullptr;
    int32_t size = -1;
    SaveDoorBlock(&block, &size);
    EXPECT_EQ(size, 0);
    EXPECT_NE(block, nullptr);
    SafeFree(block);
}

TEST_F(DoorTest, MapErrorsAreFatal)
{
    // Open tiles north and south without an area code leave the door no area.
    EXPECT_FATAL(Build(MapText("D  wall 90\n_  wall 0\n", "P#_#\n.#D#\n.#_#\n")),
                 "FixDoors: Couldn't fix up area at x=3 y=3");
    ResetGameGlobals();
    Build(MapText("", "P.\n"));
    EXPECT_FATAL(SpawnDoor(2, 2, 0, 5), "Illegal door value encountered");
}

TEST_F(DoorTest, ALevelHoldsAtMost149Doors)
{
    // Rows of doors between floor rows: 15 doors to a row.
    auto grid = [](int32_t doorrows, int32_t extra)
    {
        std::string floor(31, '.');
        std::string row;
        for (int32_t i = 0; i < 15; i++)
        {
            row += ".D";
        }
        row += ".";
        std::string text = "P" + floor.substr(1) + "\n";
        for (int32_t r = 0; r < doorrows; r++)
        {
            text += row + "\n" + floor + "\n";
        }
        std::string last = floor;
        for (int32_t i = 0; i < extra; i++)
        {
            last[1 + 2 * i] = 'D';
        }
        return text + last + "\n" + floor + "\n";
    };
    Build(MapText("D  wall 90\n", grid(9, 14)));
    EXPECT_EQ(doornum, 149);
    ResetGameGlobals();
    EXPECT_FATAL(Build(MapText("D  wall 90\n", grid(10, 0))), "Too many doors on level!");
}

} // namespace
