// Hit-scan bullets: the deviation, the damage by distance, the walk to what stops a bullet and
// where its decal goes, the shot that breaks glass only when the random numbers send it
// there, and what a hit does to each kind of victim.
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_playr.h"
#include "room_fixture.h"
#include "world/kv_door.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"

namespace
{

TEST(BulletTest, DeviationGrowsWithSpreadAndStaysWithinBounds)
{
    struct
    {
        int32_t spread;
        int32_t least, most;
    } const cases[] = {
        {0, 0, 0},
        {128, -32, 31},
        {255, -64, 62},
        {1000, -MAXBULLETDEVIATION, MAXBULLETDEVIATION}, // beyond the range weapons use
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.spread);
        int32_t least = 0;
        int32_t most = 0;
        for (int32_t i = 0; i < RANDOMTABLESIZE; i++)
        {
            SetGameRandomIndex(i);
            const int32_t d = BulletDeviation(c.spread);
            EXPECT_EQ(GetGameRandomIndex(), (i + 1) & (RANDOMTABLESIZE - 1)) << "one byte a call";
            least = d < least ? d : least;
            most = d > most ? d : most;
        }
        EXPECT_EQ(least, c.least);
        EXPECT_EQ(most, c.most);
    }
}

TEST(BulletTest, DamageFallsOffWithDistance)
{
    struct
    {
        int32_t damage, spread, distance;
        int32_t expected;
    } const cases[] = {
        {10, 0, 0, 9},         // (511 x 10) >> 9
        {10, 0, 0x2FFFF, 9},   // still close
        {10, 0, 0x30000, 8},   // ((63 - 3) x 9) >> 6
        {10, 0, 40 << 16, 3},  // ((63 - 40) x 9) >> 6
        {10, 0, 0x3FFFFF, 1},  // 63 tiles and a bit: rounds to nothing, at least 1
        {10, 0, 0x400000, 1},  // beyond 64 tiles
        {10, 255, 0, 5},       // the spread takes half
        {200, 0, 0, 64},       // at most 64
        {1, 255, 0x100000, 1}, // at least 1
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(BulletDamage(c.damage, c.spread, c.distance), c.expected)
            << c.damage << " " << c.spread << " " << c.distance;
    }
}

// Ranges one tile wide on a level two floors high, each with one thing half way: a wall, a
// door, glass (162), a peephole that stops weapons (171), a railing (179), and nothing.
const char *const rangeslegend = "D  wall 90\n"
                                 "G  wall 162\n"
                                 "p  wall 171\n"
                                 "R  wall 179\n";
const char *const ranges = "#########\n"
                           "#...#...#\n"
                           "#########\n"
                           "#...D...#\n"
                           "#########\n"
                           "#...G...#\n"
                           "#########\n"
                           "#...p...#\n"
                           "#########\n"
                           "#...R...#\n"
                           "#########\n"
                           "#P......#\n"
                           "#########\n";
enum
{
    WALLROW = 3,
    DOORROW = 5,
    GLASSROW = 7,
    PEEPROW = 9,
    RAILROW = 11,
    OPENROW = 13,
    ENDWALL = 9, // the tile column of the east wall
};

struct BulletWalkTest : RoomTest
{
};

TEST_F(BulletWalkTest, BulletsStopAtWallsDoorsGlassFloorAndCeiling)
{
    Build(rangeslegend, ranges, "height 2\n");
    ASSERT_EQ(levelmaxz, 96);
    // Bullets leave a muzzle at the ground 7 units up (57); 23 is above an open door's top.
    const int32_t high = 30;
    struct
    {
        const char *what;
        int32_t row;
        int32_t doorposition, dooraction;
        int32_t z;       // of the shooter, 0 the ground
        int32_t yoffset; // from the tile centre
        int32_t pitch;
        int32_t stop, tilex, hole;
    } const cases[] = {
        {"wall", WALLROW, 0, DOOR_CLOSED, 0, 0, 0, BULLET_WALL, 5, 1},
        {"wall near the face's end", WALLROW, 0, DOOR_CLOSED, 0, -0x7D00, 0, BULLET_WALL, 5, 0},
        {"pitch 2048 is level", WALLROW, 0, DOOR_CLOSED, 0, 0, FINEANGLES, BULLET_WALL, 5, 1},
        {"closed door", DOORROW, 0, DOOR_CLOSED, 0, 0, 0, BULLET_DOORPLANE, 5, 0},
        {"half open door", DOORROW, 0x8000, DOOR_OPENING, 0, 0, 0, BULLET_DOORPLANE, 5, 0},
        {"door open further", DOORROW, 0x8001, DOOR_OPENING, 0, 0, 0, BULLET_WALL, ENDWALL, 1},
        {"over an open door", DOORROW, 0xFFFF, DOOR_OPEN, high, 0, 0, BULLET_DOORPLANE, 5, 0},
        {"glass", GLASSROW, 0, DOOR_CLOSED, 0, 0, 0, BULLET_GLASS, 5, 0},
        {"over glass", GLASSROW, 0, DOOR_CLOSED, high, 0, 0, BULLET_WALL, ENDWALL, 1},
        {"peephole", PEEPROW, 0, DOOR_CLOSED, 0, 0, 0, BULLET_DOORPLANE, 5, 0},
        {"railing", RAILROW, 0, DOOR_CLOSED, 0, 0, 0, BULLET_WALL, ENDWALL, 1},
        {"down to the floor", OPENROW, 0, DOOR_CLOSED, 0, 0, FINEANGLES - 40, BULLET_FLOOR, -1, 5},
        {"up to the ceiling", OPENROW, 0, DOOR_CLOSED, 0, 0, 100, BULLET_CEILING, -1, 5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        door_t *door = doors[FindDoor(5, DOORROW)];
        door->position = c.doorposition;
        door->action = c.dooraction;
        actor_t *shooter = Place(lowguard, Centre(2), Centre(c.row) + c.yoffset);
        shooter->z = c.z != 0 ? c.z : groundz;
        bullettrace_t trace;
        WalkBullet(shooter, 0, c.pitch, &trace);
        EXPECT_EQ(trace.stop, c.stop);
        EXPECT_EQ(trace.tiley, c.row);
        if (c.tilex >= 0)
        {
            EXPECT_EQ(trace.tilex, c.tilex);
        }
        EXPECT_EQ(trace.hole, c.hole);
        EXPECT_EQ(trace.smoke, c.stop != BULLET_GLASS) << "a broken pane is all a bullet does";
        if (c.stop == BULLET_GLASS)
        {
            continue;
        }
        // The decal's point lies in the tile that stopped the bullet, on the face it crossed.
        EXPECT_EQ(trace.x >> 16, trace.tilex);
        EXPECT_EQ(trace.y, shooter->y);
        switch (c.stop)
        {
        case BULLET_WALL:
            EXPECT_EQ(trace.x, trace.tilex << 16);
            break;
        case BULLET_DOORPLANE:
            EXPECT_EQ(trace.x, (5 << 16) + 0x5FFF) << "just short of the centre plane";
            break;
        case BULLET_FLOOR:
            EXPECT_EQ(trace.z, levelmaxz);
            break;
        case BULLET_CEILING:
            EXPECT_EQ(trace.z, -32);
            break;
        default:
            break;
        }
        if (c.pitch % FINEANGLES == 0)
        {
            EXPECT_EQ(trace.z, shooter->z - 7) << "level flight";
        }
        RemoveObj(shooter);
    }
}

TEST_F(BulletWalkTest, ABulletStopsAtTheEdgeOfAMapWithoutBorderWalls)
{
    Build("", "P..\n", "border 0\n");
    for (int32_t angle : {FINEANGLES / 2, 0, FINEANGLES / 4 + 40})
    {
        SCOPED_TRACE(angle);
        actor_t *shooter = Place(lowguard, Centre(2), Centre(2));
        bullettrace_t trace;
        WalkBullet(shooter, angle, 0, &trace);
        EXPECT_EQ(trace.stop, BULLET_LEFTMAP);
        EXPECT_FALSE(IsInsideMap(trace.tilex, trace.tiley));
        EXPECT_EQ(trace.smoke, 0);
        RemoveObj(shooter);
    }
}

// A room whose only glass stands in the south-east corner, off the line straight east.
const char *const glassroom = "#######\n"
                              "#P....#\n"
                              "#.....#\n"
                              "#....G#\n"
                              "#######\n";

TEST_F(BulletWalkTest, ASpreadShotBreaksTheGlassTheRandomNumbersSendItTo)
{
    // The first byte turns the shot about ten degrees south, the second keeps it near level.
    int32_t index = -1;
    for (int32_t i = 0; i < RANDOMTABLESIZE && index < 0; i++)
    {
        const int32_t turn = randombytes[(i + 1) & (RANDOMTABLESIZE - 1)];
        const int32_t lift = randombytes[(i + 2) & (RANDOMTABLESIZE - 1)];
        index = turn <= 30 && lift >= 96 && lift <= 160 ? i : -1;
    }
    ASSERT_GE(index, 0);
    for (int32_t spread : {0, 255})
    {
        SCOPED_TRACE(spread);
        Build("G  wall 162\n", glassroom);
        const maskedwall_t *glass = maskedwalls[tilegrid[6][5] & TILE_INDEXMASK];
        ASSERT_NE(glass->flags & MW_SHOOTABLE, 0);
        actor_t *shooter = Place(lowguard, Centre(2), Centre(4));
        // As an enemy's aim leaves it for a target at its own height.
        shooter->yzangle = FINEANGLES;
        SetGameRandomIndex(index);
        TraceBullet(shooter, 10, spread);
        EXPECT_EQ(GetGameRandomIndex(), (index + 2) & (RANDOMTABLESIZE - 1));
        EXPECT_EQ((glass->flags & MW_SHOOTABLE) == 0, spread == 255);
    }
}

struct BulletHitTest : RoomTest
{
    actor_t *shooter = nullptr;
    void SetUp() override
    {
        RoomTest::SetUp();
        Build(rangeslegend, ranges);
        shooter = Place(lowguard, Centre(2), Centre(OPENROW));
    }
};

TEST_F(BulletHitTest, AVestWearsDownInsteadOfThePlayer)
{
    struct
    {
        int16_t before, after;
    } const cases[] = {
        {100, 80},
        {15, 1},
    };
    actor_t *victim = playerobjects[0];
    ASSERT_NE(victim, nullptr);
    for (const auto &c : cases)
    {
        victim->flags |= FL_BPV;
        PlayerStateOf(victim)->protectiontime = c.before;
        victim->target = nullptr;
        BulletHitActor(shooter, victim, 10, 0, 0);
        EXPECT_EQ(PlayerStateOf(victim)->protectiontime, c.after);
        EXPECT_EQ(victim->target, shooter);
    }
}

TEST_F(BulletHitTest, EachKindOfVictimReactsInItsOwnWay)
{
    actor_t *guard = Place(strikeguard, Centre(5), Centre(OPENROW));
    BulletHitActor(shooter, guard, 10, 0, 0);
    EXPECT_EQ(guard->target, shooter) << "a strikeguard turns on its attacker";

    actor_t *corvel = Place(b_corvel, Centre(5), Centre(OPENROW));
    actorvars->corvelrising = 1;
    BulletHitActor(shooter, corvel, 10, 0, 0);
    EXPECT_EQ(actorvars->corvelrising, 0);

    actor_t *saucer = Place(ZEKsaucer, Centre(5), Centre(OPENROW));
    saucer->momx = 0x800;
    saucer->momz = 0x100;
    BulletHitActor(shooter, saucer, 10, 0, 0);
    EXPECT_EQ(saucer->state, &states[S_EXPLOSION]);
    EXPECT_EQ(saucer->flags & FL_SHOOTABLE, 0u);
    EXPECT_EQ(saucer->momx, 0);
    EXPECT_EQ(saucer->momz, 0);

    actor_t *dying = Place(ZEKsaucer, Centre(5), Centre(OPENROW));
    dying->flags |= FL_DYING;
    const state_t *state = dying->state;
    BulletHitActor(shooter, dying, 10, 0, 0);
    EXPECT_EQ(dying->state, state) << "nothing happens to the dying";
}

TEST_F(BulletHitTest, OnlyTheHighestViolenceDrawsForGore)
{
    // The hit's pain draws too: only the gore draw may differ between violence levels.
    int32_t draws[4] = {};
    for (int32_t violence = 0; violence <= 3; violence++)
    {
        gamestate.violence = violence;
        actor_t *victim = Place(lowguard, Centre(5), Centre(OPENROW));
        SetGameRandomIndex(100);
        BulletHitActor(shooter, victim, 10, 0, 0);
        draws[violence] = GetGameRandomIndex() - 100;
        RemoveObj(victim);
    }
    EXPECT_EQ(draws[1], draws[0]);
    EXPECT_EQ(draws[2], draws[0]);
    EXPECT_EQ(draws[3], draws[0] + 1);
}

} // namespace
