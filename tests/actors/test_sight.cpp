// Sight: the line of sight through walls, doors and masked walls in its three modes, the look
// of a waiting enemy, the chase step that tries directions by moving, and the dodge roll.
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_sight.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_rand.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "room_fixture.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"

namespace
{

// Corridors one tile wide, each with one thing half way: a door, glass (162), a pane that
// cannot be broken (163), a dog-only mask (170), a railing (179) and a wall. The wide room at
// the bottom holds a door with floor on all four sides, so it runs along x.
const char *const corridorslegend = "D  wall 90\n"
                                    "G  wall 162\n"
                                    "g  wall 163\n"
                                    "d  wall 170\n"
                                    "R  wall 179\n";
const char *const corridors = "#########\n"
                              "#...D...#\n"
                              "#########\n"
                              "#...G...#\n"
                              "#########\n"
                              "#...g...#\n"
                              "#########\n"
                              "#...d...#\n"
                              "#########\n"
                              "#...R...#\n"
                              "#########\n"
                              "#P..#...#\n"
                              "#.......#\n"
                              "#...D...#\n"
                              "#.......#\n"
                              "#########\n";
// Tile rows of the corridors, and of the door in the wide room.
enum
{
    DOORROW = 3,
    GLASSROW = 5,
    PANEROW = 7,
    DOGROW = 9,
    RAILROW = 11,
    WALLROW = 13,
    OPENDOORROW = 15,
};

struct SightTest : RoomTest
{
    actor_t *Player()
    {
        return playerobjects[0];
    }
};

TEST_F(SightTest, LinesOfSightThroughDoorsAndMaskedWallsByMode)
{
    Build(corridorslegend, corridors);
    struct
    {
        const char *what;
        int32_t row;
        int32_t doorposition; // of the corridor door
        bool shot, sight, glass;
    } const cases[] = {
        {"closed door", DOORROW, 0, false, false, false},
        {"door just under half open", DOORROW, 0x7FFF, false, false, false},
        {"door half open", DOORROW, 0x8000, true, true, true},
        {"glass", GLASSROW, 0, false, true, false},
        {"unbreakable pane", PANEROW, 0, true, true, false},
        {"dog mask", DOGROW, 0, false, true, true},
        {"railing", RAILROW, 0, true, true, true},
        {"wall", WALLROW, 0, false, false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        doors[FindDoor(5, DOORROW)]->position = c.doorposition;
        actor_t *from = Place(lowguard, Centre(2), Centre(c.row));
        actor_t *to = Place(lowguard, Centre(8), Centre(c.row));
        EXPECT_EQ(HasLineOfSight(from, to, SIGHT_SHOT), c.shot);
        EXPECT_EQ(HasLineOfSight(from, to, SIGHT_MAP), c.sight);
        EXPECT_EQ(HasLineOfSight(from, to, SIGHT_GLASS), c.glass);
        EXPECT_EQ(HasLineOfSight(to, from, SIGHT_MAP), c.sight) << "the other way";
    }
}

TEST_F(SightTest, AClosedDoorBlocksOnlyALineThatCrossesItsCentre)
{
    Build(corridorslegend, corridors);
    const door_t *door = doors[FindDoor(5, OPENDOORROW)];
    ASSERT_EQ(door->vertical, 0);
    ASSERT_LT(door->position, 0x8000);
    const int32_t row = OPENDOORROW << 16;
    actor_t *from = Place(lowguard, Centre(4), row + 0x3333);
    // Both lines pass through the door's tile; only the second reaches its centre line.
    actor_t *along = Place(lowguard, Centre(6), row + 0x4CCC);
    actor_t *across = Place(lowguard, Centre(6), row + 0xE666);
    EXPECT_TRUE(HasLineOfSight(from, along, SIGHT_MAP));
    EXPECT_FALSE(HasLineOfSight(from, across, SIGHT_MAP));
}

TEST_F(SightTest, ShotsAreBlockedBySolidActorsButNotByTheEnds)
{
    Build(corridorslegend, corridors);
    actor_t *from = Place(lowguard, Centre(6), Centre(WALLROW));
    actor_t *to = Place(lowguard, Centre(8), Centre(WALLROW));
    EXPECT_TRUE(HasLineOfSight(from, to, SIGHT_SHOT));
    actor_t *between = Place(lowguard, Centre(7), Centre(WALLROW));
    EXPECT_FALSE(HasLineOfSight(from, to, SIGHT_SHOT));
    EXPECT_TRUE(HasLineOfSight(from, to, SIGHT_MAP));
    between->flags &= ~FL_SOLID;
    EXPECT_TRUE(HasLineOfSight(from, to, SIGHT_SHOT));
}

TEST_F(SightTest, TooSteepALineIsNeverClear)
{
    Build(corridorslegend, corridors);
    actor_t *from = Place(lowguard, Centre(2), Centre(RAILROW));
    actor_t *to = Place(lowguard, Centre(4), Centre(RAILROW));
    // A line may climb or fall 170 fine angles at most: about 82 units over these two tiles.
    to->z = from->z - 73;
    EXPECT_TRUE(HasLineOfSight(from, to, SIGHT_MAP));
    to->z = from->z - 90;
    EXPECT_FALSE(HasLineOfSight(from, to, SIGHT_MAP));
    to->z = from->z + 90;
    EXPECT_FALSE(HasLineOfSight(from, to, SIGHT_MAP));
}

TEST_F(SightTest, TheWalkEndsAtTheEdgeOfAMapWithoutBorderWalls)
{
    Build("", "P..\n", "border 0\n");
    actor_t *from = Place(lowguard, Centre(2), Centre(2));
    // Open floor runs to the grid's edge; the target stands beyond it.
    actor_t *far = Place(lowguard, -5 * 0x10000, Centre(2));
    EXPECT_FALSE(HasLineOfSight(from, far, SIGHT_MAP));
    actor_t *farther = Place(lowguard, Centre(MAPSIZE + 3), Centre(2));
    EXPECT_FALSE(HasLineOfSight(from, farther, SIGHT_SHOT));
}

// A long hall: the player at its west end, the enemy seven tiles east of it.
const char *const hall = "##########\n"
                         "#P.......#\n"
                         "##########\n";

TEST_F(SightTest, AWaitingEnemyNoticesByFacingNoiseAndNearness)
{
    struct
    {
        const char *what;
        int32_t tilex;
        int32_t movedir;
        bool ambush, noise, inactive;
        bool noticed;
    } const cases[] = {
        {"facing away", 9, 0, false, false, false, false},
        {"facing the player", 9, 4, false, false, false, true},
        {"facing away, a shot anywhere", 9, 0, false, true, false, true},
        {"ambush facing away, a shot", 9, 0, true, true, false, false},
        {"ambush facing the player", 9, 4, true, false, false, true},
        {"facing away, within reach", 3, 0, false, false, false, true},
        {"facing away, four tiles off", 6, 0, false, false, false, true},
        {"inactive area, a shot", 9, 4, false, true, true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", hall);
        ASSERT_NE(Player(), nullptr);
        actor_t *enemy = Place(lowguard, Centre(c.tilex), Centre(3));
        enemy->movedir = c.movedir;
        enemy->flags |= c.ambush ? FL_AMBUSH : 0;
        actorvars->weaponnoise = c.noise;
        activeareas[enemy->areanumber] = !c.inactive;
        EXPECT_EQ(LookForPlayer(enemy), c.noticed);
        if (c.noticed)
        {
            EXPECT_EQ(enemy->state, ClassState(SK_CHASE, lowguard));
            EXPECT_EQ(enemy->flags & 0x30, 0x30u) << "attack mode";
            EXPECT_EQ(enemy->flags & FL_AMBUSH, 0u);
        }
        else
        {
            EXPECT_EQ(enemy->state, ClassState(SK_STAND, lowguard));
        }
    }
}

TEST_F(SightTest, AHiddenLowguardRisesOnlyForAPlayerNearIt)
{
    Build("", hall);
    actor_t *far = Place(lowguard, Centre(6), Centre(3));
    actor_t *near = Place(lowguard, Centre(4), Centre(3));
    for (actor_t *a : {far, near})
    {
        a->temp3 = -3;
        a->movedir = 4;
    }
    actorvars->weaponnoise = 1;
    EXPECT_FALSE(LookForPlayer(far));
    EXPECT_TRUE(LookForPlayer(near));
    EXPECT_EQ(near->state, &states[S_LOWGUARD_RISE]);
    EXPECT_EQ(near->temp3, 0);
}

// A corridor under the player's room, open to it only at its east end.
const char *const corner = "#########\n"
                           "#P......#\n"
                           "#####...#\n"
                           "#.......#\n"
                           "#.......#\n"
                           "#.......#\n"
                           "#########\n";

TEST_F(SightTest, AChaserGoesRoundACornerTowardItsWaypoint)
{
    // Whatever the random numbers say, the blocked diagonal and the blocked north give way
    // to east.
    for (int32_t index : {0, 37, 500, 1234, 2047})
    {
        SCOPED_TRACE(index);
        Build("", corner);
        // Against the wall to its north; the player was last seen at the corner.
        actor_t *enemy = Place(lowguard, Centre(3), (5 << 16) + 0x4900);
        enemy->movedir = 2;
        enemy->destx = Centre(6);
        enemy->desty = Centre(3);
        const int32_t x = enemy->x;
        SetGameRandomIndex(index);
        ChooseChaseDirection(enemy);
        EXPECT_EQ(enemy->movedir, 0);
        EXPECT_GT(enemy->momx, 0);
        EXPECT_EQ(enemy->momy, 0);
        EXPECT_GT(enemy->x, x);
        EXPECT_EQ(enemy->y, (5 << 16) + 0x4900);
    }
}

TEST_F(SightTest, AChaserHemmedInOnAllSidesKeepsItsDirection)
{
    // Without a direction the sweep still goes round once only.
    for (int32_t old : {3, 8})
    {
        SCOPED_TRACE(old);
        Build("", corner);
        actor_t *enemy = Place(lowguard, Centre(5), Centre(6));
        enemy->movedir = old;
        for (int32_t side = 0; side < 4; side++)
        {
            // Just out of reach: any step brings it within 0x9000 of one of them.
            const int32_t dx[4] = {0x9800, -0x9800, 0, 0};
            const int32_t dy[4] = {0, 0, 0x9800, -0x9800};
            Place(lowguard, enemy->x + dx[side], enemy->y + dy[side]);
        }
        const int32_t x = enemy->x;
        const int32_t y = enemy->y;
        ChooseChaseDirection(enemy);
        EXPECT_EQ(enemy->movedir, old);
        EXPECT_EQ(enemy->momx, 0);
        EXPECT_EQ(enemy->momy, 0);
        EXPECT_NE(enemy->flags & FL_BLOCKED, 0u);
        EXPECT_EQ(enemy->x, x);
        EXPECT_EQ(enemy->y, y);
    }
}

TEST_F(SightTest, AChaserThatSeesThePlayerTurnsTowardItOneStepAtATime)
{
    struct
    {
        const char *what;
        const char *grid;
        int32_t movedir;
    } const cases[] = {
        {"in sight", "#########\n#.......#\n#.....P.#\n#.......#\n#########\n", 1},
        {"behind a pillar", "#########\n#.......#\n#...#.P.#\n#.......#\n#########\n", 0},
    };
    for (const auto &c : cases)
    {
        for (int32_t index : {0, 700, 1500})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(index);
            Build("", c.grid);
            // Facing north with the player due east: two steps of turn.
            actor_t *enemy = Place(lowguard, Centre(3), Centre(4));
            enemy->movedir = 2;
            SetGameRandomIndex(index);
            ChooseChaseDirection(enemy);
            EXPECT_EQ(enemy->movedir, c.movedir);
        }
    }
}

TEST_F(SightTest, AChaserBesideThePlayerStands)
{
    Build("", corner);
    actor_t *enemy = Place(lowguard, Player()->x + 0xA000, Player()->y + 0x4000);
    enemy->movedir = 4;
    enemy->momx = 0x800;
    const int32_t x = enemy->x;
    ChooseChaseDirection(enemy);
    EXPECT_EQ(enemy->x, x);
    EXPECT_EQ(enemy->momx, 0);
    EXPECT_EQ(enemy->movedir, 4);
}

// A path with an arrow north (74) on the tile east of its bend.
const char *const path = "########\n"
                         "#P.....#\n"
                         "#......#\n"
                         "##.N..##\n"
                         "########\n";

TEST_F(SightTest, AnArrowTurnsAPathFollowerOnItsTileCentre)
{
    struct
    {
        int32_t obclass;
        int32_t turned; // north, in its own directions
    } const cases[] = {
        {lowguard, 2}, {wallop, 4}, // sixteen directions
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.obclass);
        Build("N  wall 108 sprite 74\n", path);
        actor_t *walker = Place(c.obclass, Centre(4) - 0x3000, Centre(5) + 0x2000);
        walker->movedir = 0;
        PathStep(walker);
        EXPECT_EQ(walker->movedir, c.turned);
        EXPECT_EQ(walker->x, Centre(4)) << "set on the centre before it turns";
        EXPECT_LT(walker->y, Centre(5));
        EXPECT_EQ(walker->momx, 0);
        EXPECT_LT(walker->momy, 0);
        RemoveObj(walker);
        // Farther from the centre the arrow waits.
        actor_t *early = Place(c.obclass, Centre(4) - 0x5000, Centre(5));
        early->movedir = 0;
        PathStep(early);
        EXPECT_EQ(early->movedir, 0);
        EXPECT_GT(early->x, Centre(4) - 0x5000);
    }
}

// The first game random index after `from` whose next byte passes the test.
template <typename Test> int32_t IndexBefore(int32_t from, Test test)
{
    for (int32_t i = from; i < from + RANDOMTABLESIZE; i++)
    {
        if (test(randombytes[(i + 1) & (RANDOMTABLESIZE - 1)]))
        {
            return i & (RANDOMTABLESIZE - 1);
        }
    }
    ADD_FAILURE() << "no such byte";
    return 0;
}

TEST_F(SightTest, AStrikeguardRollsAwayFromAMissileHeadingAtIt)
{
    Build("", corner);
    const int32_t dodge = IndexBefore(0, [](int32_t b) { return b <= 160; });
    const int32_t stay = IndexBefore(0, [](int32_t b) { return b > 160; });
    struct
    {
        const char *what;
        int32_t index;
        int32_t heading;
        int32_t chain; // -1 no roll
        bool north;
    } const cases[] = {
        {"a little north of straight", dodge, 10, S_STRIKEGUARD_ROLLLEFT, false},
        {"a little south of straight", dodge, FINEANGLES - 10, S_STRIKEGUARD_ROLLRIGHT, true},
        {"straight on: the tie rolls south", dodge, 0, S_STRIKEGUARD_ROLLLEFT, false},
        {"wide of it", dodge, 60, -1, false},
        {"the byte says no", stay, 10, -1, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        actor_t *guard = Place(strikeguard, Centre(6), Centre(6));
        actor_t *missile = Place(inerttype, Centre(3), Centre(6));
        missile->flags = FL_NOTINMAP;
        missile->angle = static_cast<int16_t>(c.heading);
        lastplayermissile = missile;
        SetGameRandomIndex(c.index);
        DodgeMissile(guard);
        if (c.chain < 0)
        {
            EXPECT_EQ(guard->state, ClassState(SK_STAND, strikeguard));
            EXPECT_EQ(guard->momy, 0);
            continue;
        }
        EXPECT_EQ(guard->state, &states[c.chain]);
        EXPECT_EQ(guard->momy < 0, c.north);
        EXPECT_NE(guard->momy, 0);
        EXPECT_NE(guard->flags & 0x100, 0u);
        EXPECT_EQ(guard->target, Player());
        EXPECT_EQ(guard->speed, 0x1000) << "its own speed comes back";
        RemoveObj(guard);
    }
    lastplayermissile = nullptr;
}

TEST_F(SightTest, AStrikeguardInPainRollsOnlyWhereThereIsRoom)
{
    // The guard stands by the south wall; the player is up to its west and north.
    struct
    {
        int32_t chain;
        bool rolls;
    } const cases[] = {
        {S_STRIKEGUARD_ROLLLEFT, false}, // a quarter turn left of the player: the wall
        {S_STRIKEGUARD_ROLLRIGHT, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.chain);
        Build("", corner);
        actor_t *guard = Place(strikeguard, Centre(6), Centre(7));
        SetActorState(guard, &states[c.chain]);
        guard->counter = 3;
        DodgeRoll(guard);
        EXPECT_EQ(guard->counter, c.rolls ? 5 : 0);
        EXPECT_EQ(guard->momy < 0, c.rolls) << "up the room, away from the wall";
        EXPECT_EQ((guard->flags & 0x100) != 0, c.rolls);
        EXPECT_EQ(guard->speed, 0x1000);
    }
}

} // namespace
