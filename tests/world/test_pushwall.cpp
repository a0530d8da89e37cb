// Push walls: how far a pushed wall slides, which pushes it takes, arrows that make it pushable
// again or steer a move wall, and the move wall that meets a wall or the edge of the map.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "level_fixture.h"
#include "play/kv_msg.h"
#include "world/kv_area.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

namespace
{
constexpr int32_t SECRETTOTAL = 0;
constexpr int32_t SECRETSFOUND = 3;
constexpr int32_t EAST = 0, NORTH = 2, WEST = 4, SOUTH = 6;

// Grid column c, row r is tile (1 + c, 2 + r).
struct PushWallTest : LevelTest
{
    void BuildRoom(const std::string &legend, const char *grid)
    {
        Build(MapText(legend, grid));
        ASSERT_EQ(RunState, RUN_PLAYING);
    }
    // Tics until the wall stops sliding, at most limit.
    static int32_t SlideOut(pushwall_t *pw, int32_t limit = 200)
    {
        int32_t tics = 0;
        while (pw->state == PW_PUSHED && tics < limit)
        {
            RunPushWalls();
            tics++;
        }
        return tics;
    }
    static bool HasMessage(const char *text)
    {
        for (const messageslot_t &m : messageslots)
        {
            if (m.active && strcmp(m.text, text) == 0)
            {
                return true;
            }
        }
        return false;
    }
};

int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

TEST_F(PushWallTest, APushedWallSlidesTwoTilesOrStopsBeforeAWall)
{
    const struct
    {
        const char *name;
        const char *grid;
        int32_t tics, endx;
    } cases[] = {
        // The wall W is at (4, 3) and is pushed east.
        {"open floor", "#########\n#P.W....#\n#########\n", 64, 6},
        {"a wall two tiles on", "######\n#P.W.#\n######\n", 32, 5},
        {"a wall three tiles on", "#######\n#P.W..#\n#######\n", 64, 6},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetGameGlobals();
        BuildRoom("W  wall 1 sprite 72\n", c.grid);
        pushwall_t *pw = pushwalls[FindPushWall(4, 3)];
        const int16_t texture = pw->texture;
        EXPECT_EQ(gamestate.levelstats[SECRETTOTAL], 1);
        ASSERT_EQ(UsePushWall(pw->num, EAST, 0), 1);
        EXPECT_EQ(tilegrid[4][3], 0) << "the passage opens at once";
        EXPECT_EQ(SlideOut(pw), c.tics);
        EXPECT_EQ(pw->state, PW_FINISHED);
        EXPECT_EQ(pw->tilex, c.endx);
        EXPECT_EQ(pw->x, Centre(c.endx));
        EXPECT_EQ(pw->y, Centre(3));
        EXPECT_EQ(tilegrid[c.endx][3], static_cast<uint16_t>(texture));
        ASSERT_NE(actorat[c.endx][3], nullptr);
        EXPECT_EQ(OccupantKind(actorat[c.endx][3]), WHICH_WALL);
        for (int32_t x = 4; x < c.endx; x++)
        {
            EXPECT_EQ(actorat[x][3], nullptr) << x;
            EXPECT_EQ(tilegrid[x][3], 0) << x;
        }
        EXPECT_EQ(gamestate.levelstats[SECRETSFOUND], 1);
    }
}

// A wall in the middle of an open room at (5, 5).
const char *const openroom = "#########\n"
                             "#.......#\n"
                             "#.......#\n"
                             "#...W...#\n"
                             "#.......#\n"
                             "#.......#\n"
                             "#P......#\n"
                             "#########\n";

TEST_F(PushWallTest, AWallOfAnyDirectionGoesWhereverItIsPushed)
{
    const struct
    {
        int32_t dir, endx, endy;
    } cases[] = {{EAST, 7, 5}, {NORTH, 5, 3}, {WEST, 3, 5}, {SOUTH, 5, 7}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dir);
        ResetGameGlobals();
        BuildRoom("W  wall 1 sprite 80\n", openroom);
        pushwall_t *pw = pushwalls[FindPushWall(5, 5)];
        ASSERT_EQ(pw->dir, PW_ANYDIR);
        ASSERT_EQ(UsePushWall(pw->num, c.dir, 0), 1);
        SlideOut(pw);
        EXPECT_EQ(pw->tilex, c.endx);
        EXPECT_EQ(pw->tiley, c.endy);
        EXPECT_EQ(pw->state, PW_FINISHED);
    }
}

TEST_F(PushWallTest, AWallWithADirectionTakesOnlyThatPushAndOnlyOnce)
{
    BuildRoom("W  wall 1 sprite 72\n", openroom);
    pushwall_t *pw = pushwalls[FindPushWall(5, 5)];
    for (int32_t dir : {NORTH, WEST, SOUTH, 1, 7})
    {
        EXPECT_EQ(UsePushWall(pw->num, dir, 1), 0) << dir;
        EXPECT_EQ(pw->state, PW_IDLE) << dir;
    }
    EXPECT_NE(tilegrid[5][5] & TILE_PUSHWALL, 0);
    EXPECT_EQ(UsePushWall(pw->num, EAST, 0), 1);
    RunPushWalls();
    EXPECT_EQ(UsePushWall(pw->num, EAST, 0), 0) << "already sliding";
    EXPECT_EQ(gamestate.levelstats[SECRETSFOUND], 1);
}

TEST_F(PushWallTest, ALinkedWallRefusesThePlayerButItsTouchplateStartsIt)
{
    // The switch S at (3, 2) is the touchplate of the wall at (5, 5); the arrow n at (7, 5)
    // points north.
    BuildRoom("S  wall 78\nW  wall 1 sprite 72 info 0x0302\nn  wall 108 sprite 74\n",
              "##S######\n"
              "#.......#\n"
              "#.......#\n"
              "#...W.n.#\n"
              "#.......#\n"
              "#P......#\n"
              "#########\n");
    pushwall_t *pw = pushwalls[FindPushWall(5, 5)];
    ASSERT_EQ(pw->locked, 1);
    EXPECT_EQ(UsePushWall(pw->num, EAST, 1), 0);
    EXPECT_EQ(pw->state, PW_IDLE);
    EXPECT_TRUE(HasMessage("This push wall appears to be locked..."));

    const int32_t plate = touchplateat[3][2];
    ASSERT_GT(plate, 0);
    touchtriggered[plate - 1] = 1;
    RunTouchplates();
    EXPECT_EQ(pw->state, PW_PUSHED);
    EXPECT_EQ(gamestate.levelstats[SECRETSFOUND], 1);
    for (int32_t tic = 0; tic < 64; tic++)
    {
        RunPushWalls();
    }
    EXPECT_EQ(pw->tilex, 7);
    EXPECT_EQ(pw->state, PW_PUSHED) << "a linked wall goes on from the arrow at once";
    EXPECT_EQ(pw->dir, NORTH);
    SlideOut(pw);
    EXPECT_EQ(pw->state, PW_FINISHED);
    EXPECT_EQ(pw->tilex, 7);
    EXPECT_EQ(pw->tiley, 3);
    EXPECT_EQ(gamestate.levelstats[SECRETTOTAL], 1) << "no new secret to find";
}

TEST_F(PushWallTest, AWallComingToRestOnAnArrowIsASecretWallAgain)
{
    // The wall W at (4, 5) slides east onto the arrow at (6, 5), which points north.
    const char *grid = "#######\n"
                       "#.....#\n"
                       "#.....#\n"
                       "#..W.n#\n"
                       "#.....#\n"
                       "#P....#\n"
                       "#######\n";
    BuildRoom("W  wall 1 sprite 72\nn  wall 108 sprite 74\n", grid);
    pushwall_t *pw = pushwalls[FindPushWall(4, 5)];
    ASSERT_EQ(UsePushWall(pw->num, EAST, 0), 1);
    EXPECT_EQ(SlideOut(pw), 64);
    EXPECT_EQ(pw->state, PW_IDLE);
    EXPECT_EQ(pw->tilex, 6);
    EXPECT_EQ(pw->dir, NORTH);
    EXPECT_EQ(tilegrid[6][5], static_cast<uint16_t>(pw->texture | TILE_PUSHWALL));
    EXPECT_EQ(actorat[6][5], pw);
    EXPECT_EQ(gamestate.levelstats[SECRETTOTAL], 2);

    EXPECT_EQ(UsePushWall(pw->num, EAST, 0), 0);
    EXPECT_EQ(UsePushWall(pw->num, NORTH, 0), 2);
    SlideOut(pw);
    EXPECT_EQ(pw->state, PW_FINISHED);
    EXPECT_EQ(pw->tilex, 6);
    EXPECT_EQ(pw->tiley, 3);
}

TEST_F(PushWallTest, AMoveWallOnALoopOfArrowsCirclesForEver)
{
    // The move wall M at (3, 3) heads east; arrows at the corners of the square from (2, 3)
    // to (4, 5) turn it: eight tiles of 32 tics a round.
    const char *grid = "#####\n"
                       "#eMs#\n"
                       "#...#\n"
                       "#n.w#\n"
                       "#P..#\n"
                       "#####\n";
    BuildRoom("M  wall 1 sprite 300\ne  wall 108 sprite 72\nn  wall 108 sprite 74\n"
              "w  wall 108 sprite 76\ns  wall 108 sprite 78\n",
              grid);
    pushwall_t *pw = pushwalls[FindPushWall(3, 3)];
    ASSERT_EQ(pw->state, PW_MOVING);
    const struct
    {
        int32_t tic, x, y;
    } path[] = {{32, 4, 3}, {96, 4, 5}, {160, 2, 5}, {224, 2, 3}, {256, 3, 3}, {512, 3, 3}};
    int32_t tic = 0;
    for (const auto &p : path)
    {
        SCOPED_TRACE(p.tic);
        for (; tic < p.tic; tic++)
        {
            RunPushWalls();
        }
        EXPECT_EQ(pw->state, PW_MOVING);
        EXPECT_EQ(pw->x, Centre(p.x));
        EXPECT_EQ(pw->y, Centre(p.y));
        EXPECT_EQ(actorat[p.x][p.y], pw);
    }
}

// A level file may aim a move wall at a wall or off the map: it stops on the last tile before
// it, a wall there, and the game plays on.
TEST_F(PushWallTest, AMoveWallStopsBeforeAWallOrTheEdgeOfTheMap)
{
    const struct
    {
        const char *what;
        const char *grid;
        int32_t x, y;         // the move wall
        int32_t stopx, stopy; // where it stops
        int32_t tics;         // the tics it moves for
        bool open;            // its row opened from it to the edge of the map
    } cases[] = {
        {"a wall two tiles on", "#####\n#PM.#\n#####\n", 3, 3, 4, 3, 16, false},
        {"a wall beside it", "#####\n#P.M#\n#####\n", 4, 3, 4, 3, 0, false},
        {"nothing but the edge of the map", "#####\n#P..M\n#####\n", 5, 3, MAPSIZE - 2, 3,
         16 * (MAPSIZE - 2 - 5), true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildRoom("M  wall 1 sprite 256\n", c.grid);
        for (int32_t x = c.x + 1; c.open && x < MAPSIZE; x++)
        {
            tilegrid[x][c.y] = 0;
            actorat[x][c.y] = nullptr;
        }
        pushwall_t *pw = pushwalls[FindPushWall(c.x, c.y)];
        ASSERT_EQ(pw->speed, 4);
        int32_t tics = 0;
        for (; pw->state == PW_MOVING && tics < 4000; tics++)
        {
            RunPushWalls();
        }
        // The tic that finds the way shut stops it.
        EXPECT_EQ(tics, c.tics + 1);
        EXPECT_EQ(pw->state, PW_FINISHED);
        EXPECT_EQ(pw->tilex, c.stopx);
        EXPECT_EQ(pw->tiley, c.stopy);
        EXPECT_EQ(pw->x, Centre(c.stopx));
        EXPECT_EQ(pw->y, Centre(c.stopy));
        EXPECT_EQ(tilegrid[c.stopx][c.stopy], pw->texture);
        EXPECT_NE(actorat[c.stopx][c.stopy], nullptr);
        for (int32_t i = 0; i < 100; i++)
        {
            RunPushWalls();
        }
        EXPECT_EQ(pw->x, Centre(c.stopx));
    }
}

// A wall of the sprite plane on the map's outer ring has no floor beside it to take its area
// from: the set-up ends, saying which wall, where and on which map.
TEST_F(PushWallTest, AWallOnTheMapsOuterRingEndsTheSetUpSayingWhichAndWhere)
{
    const struct
    {
        uint16_t sprite;
        int32_t x, y;
        const char *said;
    } cases[] = {
        {300, 0, 4, "x=0 y=4 It is the move wall on that tile of map 6"},
        {257, 9, MAPSIZE - 1, "x=9 y=127 It is the turbo move wall on that tile of map 6"},
        {72, MAPSIZE - 1, 3, "x=127 y=3 It is the push wall on that tile of map 6"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.said);
        MkMap map = CompileTestMap(MapText("", "###\n#P#\n###\n"));
        map.slot = 6;
        map.planes[PLANE_WALLS][c.y * MAPSIZE + c.x] = 1;
        map.planes[PLANE_SPRITES][c.y * MAPSIZE + c.x] = c.sprite;
        gamestate.level = 6;
        EXPECT_FATAL(BuildTestLevel(map), std::string("Cannot find an area number for tile at ") +
                                              c.said +
                                              " \\(Test\\): no tile beside it is floor of an area");
    }
}

// A saved game may hold a wall past the middle of its tile, heading for the edge of the map:
// it goes no further than that tile.
TEST_F(PushWallTest, AWallHalfWayToTheEdgeOfTheMapStopsOnItsTile)
{
    for (const int32_t state : {PW_PUSHED, PW_MOVING})
    {
        SCOPED_TRACE(state);
        BuildRoom("M  wall 1 sprite 300\n", "#####\n#P..M\n#####\n");
        for (int32_t x = 6; x < MAPSIZE; x++)
        {
            tilegrid[x][3] = 0;
            actorat[x][3] = nullptr;
        }
        pushwall_t *pw = pushwalls[FindPushWall(5, 3)];
        ASSERT_EQ(pw->state, PW_MOVING);
        actorat[5][3] = nullptr;
        tilegrid[5][3] = 0;
        constexpr int32_t LAST = MAPSIZE - 2;
        pw->tilex = LAST;
        pw->x = (LAST << 16) + 0xC000;
        pw->state = state;
        pw->ticsleft = state == PW_PUSHED ? 40 : 10;
        for (int32_t i = 0; i < 100; i++)
        {
            RunPushWalls();
        }
        EXPECT_EQ(pw->state, PW_FINISHED);
        EXPECT_EQ(pw->tilex, LAST);
        EXPECT_EQ(pw->x, Centre(LAST));
        EXPECT_EQ(actorat[MAPSIZE - 1][3], nullptr);
    }
}

TEST_F(PushWallTest, APushJoinsTheAreasOnEitherSideOfTheWall)
{
    // The wall W at (4, 4) in the wall between area 1 (west) and area 2 (east).
    BuildRoom(",  wall 109\nW  wall 1 sprite 72\n", "#######\n"
                                                    "#P.#,,#\n"
                                                    "#..W,,#\n"
                                                    "#..#,,#\n"
                                                    "#######\n");
    pushwall_t *pw = pushwalls[FindPushWall(4, 4)];
    EXPECT_EQ(pw->areanumber, 2) << "the area it is pushed into";
    EXPECT_EQ(areaconnections[1][2], 0);
    ASSERT_EQ(UsePushWall(pw->num, EAST, 0), 1);
    EXPECT_EQ(areaconnections[1][2], 1);
    EXPECT_EQ(areaconnections[2][1], 1);
    SlideOut(pw);
    EXPECT_EQ(pw->tilex, 6);
    EXPECT_EQ(areaconnections[1][2], 1) << "the wall that moved on closes nothing";
}
} // namespace
