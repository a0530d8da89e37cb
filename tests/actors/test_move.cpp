// Movement and collision: what moving push walls do to the actors in their way, enemies at
// doors an elevator holds, landing on heads, gibs sticking to walls, springs, and the area an
// actor takes when it moves.
#include <string>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_move.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world_fixture.h"

namespace
{

// One room of area 1: interior tiles x 2..8, y 3..5, the player at (2, 3).
const char *const room = "#########\n"
                         "#P......#\n"
                         "#.......#\n"
                         "#.......#\n"
                         "#########\n";

// Turns a tile number into the 16.16 fixed-point coordinate of its middle: the tile goes in the
// high half and 0x8000 is half a tile, so tile 5 gives 0x58000.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// Fixture that gives each test the small walled room with one player in it. Tests that need
// another map call Build again, which replaces the room.
struct MoveTest : WorldTest
{
    void SetUp() override
    {
        WorldTest::SetUp();
        Build("", room);
        // Set after the base set-up and Build, so the tests start from this value whatever those
        // two leave in gamestate.
        gamestate.difficulty = 2;
    }
    // A wall sliding east at speed 2 whose centre is on the tile given.
    static pushwall_t EastWall(int32_t tilex, int32_t tiley, uint8_t damaging = 0)
    {
        // The wall is a plain local value, zeroed and then filled in by hand. It is handed
        // straight to PushActorsByPushWall, so no map tile has to hold a push wall.
        pushwall_t wall = {};
        wall.which = WHICH_PUSHWALL;
        wall.x = Centre(tilex);
        wall.y = Centre(tiley);
        wall.tilex = static_cast<uint8_t>(tilex);
        wall.tiley = static_cast<uint8_t>(tiley);
        // 2 * 1024 is 0x800, one thirty-second of a tile per step. The tests add it to x
        // themselves to find where the wall will be after its next step.
        wall.momentumx = 2 * 1024;
        wall.dir = 0;
        wall.areanumber = 1;
        wall.state = PW_MOVING;
        wall.damaging = damaging;
        return wall;
    }
};

// The guard stands 0xE000, seven eighths of a tile, ahead of or behind the wall's next position.
// Ahead it must die, and the violence setting picks the gib death or the ordinary one; behind it
// must keep its 20 hit points.
TEST_F(MoveTest, APushWallCrushesAStandardEnemyInItsWay)
{
    struct
    {
        int32_t violence;
        int32_t offset; // from the wall's next position, along its path
        bool crushed;
        int16_t state;
    } const cases[] = {
        {2, 0xE000, true, S_GIBDEATH},
        {1, 0xE000, true, S_LOWGUARD_DIE},
        {2, -0xE000, false, 0}, // behind the wall
    };
    for (const auto &c : cases)
    {
        // Gives 201, 101 and 200 for the three rows, so a failure message tells which case broke.
        SCOPED_TRACE(c.violence * 100 + (c.offset > 0));
        gamestate.violence = c.violence;
        pushwall_t wall = EastWall(5, 4);
        actor_t *guard = Enemy(lowguard, 5, 4);
        guard->flags |= FL_ATTACKMODE;
        // For the wall on tile 5 this is 0x58000 + 0x800 + 0xE000 = 0x66800 in the crushing cases.
        // It replaces the tile centre that Enemy was given.
        guard->x = wall.x + wall.momentumx + c.offset;
        guard->hitpoints = 20;
        PushActorsByPushWall(&wall);
        EXPECT_EQ((guard->flags & FL_DYING) != 0, c.crushed);
        if (c.crushed)
        {
            EXPECT_EQ(guard->hitpoints, 0);
            EXPECT_EQ(guard->state, &states[c.state]);
            EXPECT_EQ((guard->flags & FL_GIBDEATH) != 0, c.violence >= 2);
        }
        else
        {
            EXPECT_EQ(guard->hitpoints, 20);
        }
        // Takes the guard out again, so that the next case does not find a second body in the
        // wall's path.
        RemoveObj(guard);
    }
}

// A roboguard in the way survives and takes over the wall's momentum. With open floor ahead it
// loses nothing; squeezed between the push wall and the room's east wall it loses 30 hit points.
TEST_F(MoveTest, APushWallCarriesWhatItCannotCrushAndHurtsItAgainstAWall)
{
    struct
    {
        int32_t tilex; // the wall's tile; the room's east wall is at x 9
        bool hurt;
    } const cases[] = {{3, false}, {7, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.tilex);
        pushwall_t wall = EastWall(c.tilex, 4);
        actor_t *robot = Enemy(roboguard, c.tilex + 1, 4);
        robot->flags |= FL_ATTACKMODE;
        robot->hitpoints = 100;
        // With the wall on tile 7 this is 0x86800, which leaves 0x9800 to the room's wall at
        // 0x90000. With the wall on tile 3 there are several free tiles ahead.
        robot->x = wall.x + wall.momentumx + 0xE000;
        // A momentum unlike the wall's 0x800, so the check below proves that the push replaces it
        // and does not add to it.
        robot->momx = 0x6000;
        PushActorsByPushWall(&wall);
        EXPECT_EQ(robot->hitpoints, c.hurt ? 70 : 100);
        EXPECT_EQ(robot->momx, wall.momentumx);
        EXPECT_FALSE(robot->flags & FL_DYING);
        RemoveObj(robot);
    }
}

TEST_F(MoveTest, ADamagingPushWallBurnsAPlayerWithoutTheAsbestosVest)
{
    actor_t *p = playerobjects[0];
    playerstate_t *ps = PlayerStateOf(p);
    // The flag is used as the loop value: 0 is a player without the vest, who drops from 50 to 45,
    // and FL_AV is one who keeps 50. Both must end up pushed.
    for (const uint32_t vest : {0u, FL_AV})
    {
        pushwall_t wall = EastWall(4, 4, 1);
        // Assigns the whole flag word, which also clears the FL_PUSHED left by the first pass.
        // Without that the second pass could not tell whether the push happened.
        p->flags = FL_SHOOTABLE | FL_SOLID | FL_ACTIVE | vest;
        p->x = wall.x + wall.momentumx - 0xE000; // behind: pushed, not crushed
        p->y = wall.y;
        ps->health = 50;
        PushActorsByPushWall(&wall);
        EXPECT_EQ(ps->health, vest ? 50 : 45);
        EXPECT_TRUE(p->flags & FL_PUSHED);
    }
}

// Car A at (2, 3) and car B at (9, 3), each behind its door; the hall of area 1 between.
const char *const lifts = "##########\n"
                          "#aLP...Lb#\n"
                          "##########\n";
const char *const liftslegend = "a  wall 109 sprite 90\n"
                                "b  wall 110 sprite 90\n"
                                "L  wall 100\n";

// Walking into the held door is refused, but the attempt records the door in waitdoor and sends
// the car to B. The loop then runs the world until the guard stops waiting, which must happen with
// the door fully open.
TEST_F(MoveTest, AnEnemyCallsTheElevatorAndWaitsForItsDoorToOpen)
{
    Build(liftslegend, lifts);
    ASSERT_EQ(elevatorcount, 1);
    const int32_t door = FindDoor(8, 3);
    ASSERT_EQ(door, elevators[0].door2);
    ASSERT_TRUE(doors[door]->flags & DOORF_ELEVATOR);
    actor_t *guard = Enemy(lowguard, 7, 3);
    EXPECT_FALSE(TryMoveActor(guard, Centre(8), Centre(3), guard->z));
    EXPECT_EQ(guard->waitdoor, door);
    EXPECT_EQ(elevators[0].nextaction, EL_TOB);

    // Stays -1 until the door first loses DOORF_ELEVATOR, then keeps that tic number.
    int32_t opened = -1;
    // The limit of 400 tics makes a lift that does not arrive fail the checks below instead of
    // looping for good.
    for (int32_t tic = 0; tic < 400 && guard->waitdoor != -1; tic++)
    {
        // The car moves first, then the doors, then the guard, so the guard acts on the door as it
        // stands in the same tic.
        RunElevators();
        RunDoors();
        ActorTick(guard);
        if (doors[door]->flags & DOORF_ELEVATOR)
        {
            // The enemy never opens the door before the car is there.
            ASSERT_EQ(doors[door]->action, DOOR_CLOSED) << "tic " << tic;
        }
        else if (opened < 0)
        {
            opened = tic;
        }
    }
    // The car has to travel from A, so a door released within the first hundred tics is wrong. A
    // door that was not released at all fails here too, since opened is still -1.
    EXPECT_GT(opened, 100);
    EXPECT_EQ(guard->waitdoor, -1);
    EXPECT_EQ(doors[door]->action, DOOR_OPEN);
}

// The one underneath loses 5 health, so 10 leaves 5 and 5 leaves 0, which kills. The lander comes
// to rest where it asked to go and its fall stops.
TEST_F(MoveTest, LandingOnAHeadHurtsWhoeverIsUnderneath)
{
    struct
    {
        int32_t obclass;
        int32_t health;
        bool dies;
    } const cases[] = {{player, 10, false}, {player, 5, true}, {lowguard, 10, false}};
    // Two floors: room above a head below the ceiling.
    levelfloors = 2;
    levelmaxz = 96;
    groundz = 64;
    actor_t *lander = playerobjects[0];
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.obclass * 100 + c.health);
        actor_t *under = nullptr;
        if (c.obclass == player)
        {
            under = GetNewActor();
            // Ties the second player to playerstates[1], the entry whose health is set here and
            // read back after the landing.
            under->counter = 1;
            playerstates[1].health = c.health;
            PlacePlayer(6, 4, 0, under);
            SetActorState(under, &states[S_PLAYER_STAND]);
        }
        else
        {
            under = Enemy(c.obclass, 6, 4);
            under->flags |= FL_ATTACKMODE;
            under->hitpoints = static_cast<int16_t>(c.health);
        }
        under->z = groundz;
        lander->x = under->x;
        lander->y = under->y;
        // Smaller z is higher up. With the ground at 64 the lander starts at 4 and asks for 6,
        // which is 58 above the head, and its positive momz means that it is falling.
        lander->z = under->z - 60;
        lander->momz = 2 << 16;
        EXPECT_TRUE(TryMoveActor(lander, lander->x, lander->y, under->z - 58));
        EXPECT_EQ(lander->z, under->z - 58);
        EXPECT_EQ(lander->momz, 0);
        const int32_t left = c.obclass == player ? playerstates[1].health : under->hitpoints;
        EXPECT_EQ(left, c.health - 5);
        EXPECT_EQ((under->flags & FL_DYING) != 0, c.dies);
        // Clears the body away by hand, as it may be a player: no longer solid, off its area's
        // list and off its tile, so the next case can use (6, 4).
        under->flags &= ~FL_SOLID;
        RemoveFromAreaList(under);
        actorat[6][4] = nullptr;
    }
}

// The gib flies at the east or west wall with a little sideways speed. When it sticks, it changes
// state and is set on the wall's face; up at the ceiling the move fails too, but it stays an
// ordinary particle.
TEST_F(MoveTest, AFlyingGibSticksToTheWallItHits)
{
    struct
    {
        int32_t tilex;
        int32_t momx;
        int32_t z;
        // The face is the last coordinate still inside the gib's tile: 0x8FFFF going east from
        // tile 8, 0x20000 going west from tile 2. That is why tilex must not change.
        int32_t facex; // -1: it does not stick
    } const cases[] = {
        {8, 0x6000, 0, (9 << 16) - 1},
        {2, -0x6000, 0, 2 << 16},
        {8, 0x6000, -28, -1}, // up at the ceiling
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.tilex * 100 + c.z);
        actor_t *gib = GetNewActor();
        gib->which = WHICH_ACTOR;
        gib->obclass = inerttype;
        gib->counter = -3;
        gib->flags = FL_NOTINMAP | FL_ACTIVE;
        gib->x = Centre(c.tilex);
        gib->y = Centre(4);
        gib->tilex = static_cast<uint8_t>(c.tilex);
        gib->tiley = 4;
        gib->z = c.z;
        gib->momx = c.momx;
        gib->momy = 0x1000;
        SetActorState(gib, &states[S_PARTICLE]);
        EXPECT_FALSE(TryMoveActor(gib, gib->x + gib->momx, gib->y + gib->momy, c.z));
        if (c.facex < 0)
        {
            EXPECT_EQ(gib->state, &states[S_PARTICLE]);
            continue;
        }
        EXPECT_EQ(gib->state, &states[S_WALLGIB]);
        const int32_t slope = FixedDivide(0x1000, c.momx);
        EXPECT_EQ(gib->x, c.facex);
        // The gib meets the wall where its path crosses the face, not at the point it asked for.
        // Going east the slope is 0x1000 / 0x6000, a sixth, and the way to the face is 0x7FFF, so
        // y moves about 0x1555.
        EXPECT_EQ(gib->y, Centre(4) + FixedMulRound(slope, c.facex - Centre(c.tilex)));
        EXPECT_EQ(gib->tilex, c.tilex);
        EXPECT_EQ(gib->temp1, c.z << 16);
        EXPECT_GE(gib->temp2, 0xC000);
    }
}

// The spring fires with two floors and temp1 at zero; a nonzero temp1 or a single floor keeps it
// at rest. The guard's step succeeds in each case.
TEST_F(MoveTest, ARestingSpringThrowsWhatStepsOnIt)
{
    struct
    {
        int32_t floors;
        int32_t temp1;
        bool launched;
    } const cases[] = {{2, 0, true}, {2, 3, false}, {1, 0, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.floors * 10 + c.temp1);
        levelfloors = c.floors;
        actor_t *pad = Enemy(lowguard, 5, 4);
        // The pad is made from a guard by changing its class, flags and state. The flags are
        // assigned whole, which drops FL_SOLID, so the pad does not block the guard placed on the
        // same tile.
        pad->obclass = spring;
        pad->flags = FL_ACTIVE | FL_NOTINMAP;
        pad->temp1 = c.temp1;
        pad->z = 64;
        SetActorState(pad, &states[S_SPRING_REST]);
        actor_t *guard = Enemy(lowguard, 5, 4);
        guard->z = 64;
        EXPECT_TRUE(TryMoveActor(guard, guard->x + 0x100, guard->y, guard->z));
        if (c.launched)
        {
            // The speed needed to rise a height h against gravity, the root of 2 * gravity * h,
            // here with h = 54. It is negative because up is toward smaller z.
            EXPECT_EQ(guard->momz, -FixedSqrtPrecise(2 * FixedMulRound(gravity, (64 - 10) << 16)));
            EXPECT_EQ(pad->state, &states[S_SPRING_LAUNCH]);
        }
        else
        {
            EXPECT_EQ(guard->momz, 0);
            EXPECT_EQ(pad->state, &states[S_SPRING_REST]);
        }
        RemoveObj(pad);
        RemoveObj(guard);
    }
}

// What counts is the distance between the two after the step. From (0, 0x3000) a step to 0x4000 is
// allowed and one to 0x2000 is not; going from (0x4000, 0x1000) to (0x2000, 0x1800) gains on y but
// loses more on x, so it is refused.
TEST_F(MoveTest, AnActorInsideAnotherMayMoveAwayFromItButNoNearer)
{
    struct
    {
        const char *what;
        int32_t startdx, startdy; // the mover's offset from the other
        int32_t momx, momy;
        bool moves;
    } const cases[] = {
        {"straight away", 0, 0x3000, 0, 0x1000, true},
        {"aside, no nearer", 0, 0x3000, 0x1000, 0, true},
        {"from the very same spot", 0, 0, -0x1000, 0x1000, true},
        {"nearer", 0, 0x3000, 0, -0x1000, false},
        {"across, nearer on the whole", 0x4000, 0x1000, -0x2000, 0x800, false},
        {"from outside its reach into it", 0, 0x9800, 0, -0x1000, false},
    };
    for (int32_t moverclass : {player, lowguard})
    {
        for (const auto &c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (moverclass == player ? ", player" : ", guard"));
            actor_t *other = Enemy(lowguard, 5, 4);
            actor_t *mover = moverclass == player ? playerobjects[0] : Enemy(lowguard, 2, 5);
            // The player is the same actor in all its cases, so its place is kept here and put
            // back after the move; a guard is removed instead.
            const int32_t homex = mover->x;
            const int32_t homey = mover->y;
            mover->x = other->x + c.startdx;
            mover->y = other->y + c.startdy;
            mover->z = other->z;
            mover->momz = 0;
            EXPECT_EQ(TryMoveActor(mover, mover->x + c.momx, mover->y + c.momy, mover->z), c.moves);
            RemoveObj(other);
            mover->x = homex;
            mover->y = homey;
            if (mover != playerobjects[0])
            {
                RemoveObj(mover);
            }
        }
    }
}

// Dravos crushes what he stands on and a pusher pushes what it runs into: a player inside
// one stays there while it moves, as he stays inside nothing else.
TEST_F(MoveTest, WhatCrushesOrPushesHoldsThePlayerInsideIt)
{
    struct
    {
        const char *what;
        int32_t obclass;
        int32_t momx; // of the other
        bool dying;
        bool held;
    } const cases[] = {
        {"Dravos standing", b_dravos, 0, false, true},
        {"Dravos walking", b_dravos, 0x800, false, true},
        {"Dravos dying", b_dravos, 0, true, false},
        {"a pillar sliding", pillar, 0x800, false, true},
        {"a pillar at rest", pillar, 0, false, false},
        {"a wallop on its way", wallop, -0x800, false, true},
        {"a rolling boulder", boulder, 0x2000, false, true},
        {"a blade running", blade, 0x1000, false, true},
        {"a blade at rest", blade, 0, false, false},
        {"a disk on its way", diskobj, 0x1000, false, true},
        {"a walking guard", lowguard, 0x800, false, false},
        {"the serpent", b_darksnake, 0x800, false, false},
    };
    actor_t *pl = playerobjects[0];
    const int32_t homex = pl->x;
    const int32_t homey = pl->y;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        actor_t *other = Enemy(c.obclass, 5, 4);
        // The momentum marks a pusher as moving: the same pillar or blade holds the player with a
        // nonzero value and lets him go with zero.
        other->momx = c.momx;
        other->flags |= c.dying ? FL_DYING : 0;
        // The serpent is also reached through this global, so it has to point at the actor under
        // test. It is cleared again before RemoveObj, so that it does not outlive the actor.
        snakehead = c.obclass == b_darksnake ? other : nullptr;
        pl->x = other->x;
        // The player starts 0x3000 south of the other's centre and steps 0x1000 farther south.
        // Moving away like this is allowed from an ordinary actor, so a refusal comes from the
        // hold alone.
        pl->y = other->y + 0x3000;
        pl->z = other->z;
        pl->momz = 0;
        EXPECT_EQ(TryMoveActor(pl, pl->x, pl->y + 0x1000, pl->z), !c.held);
        snakehead = nullptr;
        RemoveObj(other);
        pl->x = homex;
        pl->y = homey;
    }
}

// A rider takes the platform it lands on into its link; the dark monk's body, the serpent and
// the hovering machine stand on it and keep theirs: their parts, the segment behind, the trap.
TEST_F(MoveTest, LandingOnAPlatformRidesItUnlessTheLinkIsTheRidersOwn)
{
    levelfloors = 2;
    levelmaxz = 96;
    groundz = 64;
    for (int32_t obclass : {lowguard, b_darkmonk, b_darksnake, b_roboboss})
    {
        for (int32_t platform : {diskobj, blade})
        {
            SCOPED_TRACE(obclass * 100 + platform);
            actor_t *disk = Enemy(platform, 6, 4);
            disk->flags |= FL_ARMED;
            disk->z = groundz;
            actor_t *own = Enemy(lowguard, 3, 3);
            actor_t *rider = Enemy(obclass, 2, 5);
            const bool rides = obclass == lowguard;
            // The bosses start with a link to an unrelated actor, which shows whether the landing
            // overwrites it. The guard starts with none and must get the platform.
            rider->link = rides ? nullptr : own;
            rider->x = disk->x;
            rider->y = disk->y;
            rider->z = disk->z - 60;
            rider->momz = 2 << 16;
            TryMoveActor(rider, rider->x, rider->y, disk->z - 58);
            // The rider asked for 58 above the platform but is set exactly ACTORHEIGHT above it,
            // whether or not it gets linked.
            EXPECT_EQ(rider->z, disk->z - ACTORHEIGHT) << "it stands on the platform";
            EXPECT_EQ(rider->link, rides ? disk : own);
            EXPECT_EQ((rider->flags & FL_RIDING) != 0, rides);
            // Riding links both ways, so a rider that keeps its own link must leave the platform's
            // link empty as well.
            EXPECT_EQ(disk->link, rides ? rider : nullptr);
            for (actor_t *a : {disk, own, rider})
            {
                RemoveObj(a);
            }
        }
    }
}

// A wall tile with area 2 on its west and area 1 on its east.
const char *const split = "#######\n"
                          "#,,#P.#\n"
                          "#######\n";

// CommitActorMove applies the momentum without a collision test, so the guard can be put on the
// wall tile (4, 3). East offers area 1 and west, looked at later, offers area 2, so 2 wins.
TEST_F(MoveTest, AnActorOnATileWithoutAreaTakesItsNeighboursOrIsFatal)
{
    Build(",  wall 109\n", split);
    actor_t *guard = Enemy(lowguard, 6, 3);
    ASSERT_EQ(guard->areanumber, 1);
    // Onto (4, 3): the last area of the neighbours east, west, south, north is the one taken.
    guard->momx = Centre(4) - guard->x;
    CommitActorMove(guard);
    EXPECT_EQ(guard->areanumber, 2);
    // The guard must also have moved to the new area's list, not just carry its number.
    EXPECT_EQ(areahead[2], guard);
    // Tile (60, 60) lies far outside the small map, so neither it nor its neighbours can supply an
    // area, and the move ends in the fatal error.
    guard->momx = Centre(60) - guard->x;
    guard->momy = Centre(60) - guard->y;
    EXPECT_FATAL(CommitActorMove(guard), "lowguard at 60,60 has illegal areanumber");
}

} // namespace
