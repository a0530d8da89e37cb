// The enemy modules together on tiny levels, the world stepped tic by tic as the game does:
// waking, chasing, shooting, being crushed, dying, and the level end a death can bring.
#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_damage.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "enemy_fixture.h"
#include "kv_gamerun.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{

struct TogetherTest : EnemyTest
{
    void TearDown() override
    {
        woundless = 0;
        EnemyTest::TearDown();
    }
    // One world tic in the order of the game's tic loop.
    static void WorldTic()
    {
        RunDoors();
        RunElevators();
        RunPushWalls();
        TickActiveActors();
        gamestate.leveltime++;
        actorvars->weaponnoise = 0;
        oldpolltime++;
    }
    // An enemy placed as the map would and woken into the active list as the level start does.
    actor_t *Guard(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                   const state_t *state = nullptr)
    {
        actor_t *a = Stand(obclass, tilex, tiley, direction, state);
        RecomputeActiveAreas();
        return a;
    }
    static bool Awake(const actor_t *a)
    {
        return (a->flags & FL_ATTACKMODE) && a->state != nullptr && a->state->think != TH_Stand;
    }
};

bool HighByte(const uint8_t *b)
{
    return b[0] >= 128;
}

// The player at tile (2, 3) at the west end of a hall.
const char *const hall = "############\n"
                         "#P.........#\n"
                         "############\n";

TEST_F(TogetherTest, AStandingEnemyWakesOnSightOrOnAShot)
{
    struct
    {
        const char *what;
        int32_t direction; // 0 east, 2 west
        bool noise;
        bool wakes;
    } const cases[] = {
        {"facing away, quiet", 0, false, false},
        {"facing the player", 2, false, true},
        {"facing away, a shot", 0, true, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", hall);
        woundless = 1;
        SetRandomBefore(HighByte);
        actor_t *guard = Guard(highguard, 10, 3, c.direction);
        if (c.noise)
        {
            actorvars->weaponnoise = 1;
        }
        for (int32_t tic = 0; tic < 35 && !Awake(guard); tic++)
        {
            WorldTic();
        }
        EXPECT_EQ(Awake(guard), c.wakes);
    }
}

// The player's room above, a corridor below open to it only at the east end; the player
// starts in the corridor's east end.
const char *const corner = "#########\n"
                           "#.......#\n"
                           "#####...#\n"
                           "#.....P.#\n"
                           "#########\n";

TEST_F(TogetherTest, AChaserFollowsThePlayerRoundACorner)
{
    Build("", corner);
    woundless = 1;
    SetRandomBefore(HighByte);
    actor_t *guard = Guard(highguard, 2, 5, 0);
    for (int32_t tic = 0; tic < 35 && !Awake(guard); tic++)
    {
        WorldTic();
    }
    ASSERT_TRUE(Awake(guard));
    // Out of its sight, up in the room round the corner.
    actor_t *pl = Player();
    actorat[pl->tilex][pl->tiley] = nullptr;
    pl->tilex = 6;
    pl->tiley = 3;
    pl->x = pl->drawx = (6 << 16) + 0x8000;
    pl->y = pl->drawy = (3 << 16) + 0x8000;
    actorat[6][3] = pl;
    int32_t tic = 0;
    for (; tic < 700 && guard->tiley > 4; tic++)
    {
        WorldTic();
    }
    EXPECT_LE(guard->tiley, 4) << "still in the corridor after " << tic << " tics";
    EXPECT_FALSE(guard->flags & FL_DYING);
}

// The player's hall, and a room it cannot see into.
const char *const sealed = "#########\n"
                           "#P......#\n"
                           "#########\n"
                           "##.....##\n"
                           "##.....##\n"
                           "##.....##\n"
                           "#########\n";

TEST_F(TogetherTest, AChaserRefusedEveryWayKeepsItsDirectionAndPlace)
{
    Build("", sealed);
    SetRandomBefore(HighByte);
    actor_t *guard = Guard(highguard, 5, 6, 1);
    SetActorState(guard, ClassState(SK_CHASE, highguard));
    guard->flags |= FL_ATTACKMODE | FL_NOTICED;
    // Sleepers just out of reach on all four sides: any step brings it too near one.
    const int32_t dx[4] = {1, -1, 0, 0};
    const int32_t dy[4] = {0, 0, 1, -1};
    for (int32_t side = 0; side < 4; side++)
    {
        actor_t *s = Guard(highguard, 5 + dx[side], 6 + dy[side], 0);
        s->flags |= FL_AMBUSH;
        s->x = guard->x + dx[side] * 0x9800;
        s->y = guard->y + dy[side] * 0x9800;
    }
    const int32_t dir = guard->movedir;
    const int32_t x = guard->x;
    const int32_t y = guard->y;
    for (int32_t tic = 0; tic < 140; tic++)
    {
        WorldTic();
        ASSERT_EQ(guard->movedir, dir) << "tic " << tic;
    }
    EXPECT_EQ(guard->x, x);
    EXPECT_EQ(guard->y, y);
}

// A hall 70 tiles long; the shooter stands east of the player, facing it.
std::string LongHall()
{
    return "#" + std::string(70, '#') + "#\n#P" + std::string(69, '.') + "#\n#" +
           std::string(70, '#') + "#\n";
}

bool SureShot(const uint8_t *b)
{
    // Accuracy 255, so no spread: a vexil enforcer on the hardest level needs 240 or more.
    return b[0] >= 240;
}

TEST_F(TogetherTest, AShotHurtsThePlayerLessTheFartherItFlies)
{
    struct
    {
        int32_t tiles;
        int32_t damage;
    } const cases[] = {{1, 9}, {2, 9}, {40, 3}, {63, 1}, {65, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.tiles);
        Build("", LongHall());
        gamestate.difficulty = 3;
        gamestate.violence = 0;
        actor_t *pl = Player();
        playerstate_t *ps = PlayerStateOf(pl);
        ps->health = 100;
        SetRandomBefore(HighByte);
        actor_t *guard =
            Guard(vexilenforcer, 2 + c.tiles, 3, 2, ClassState(SK_ATTACK, vexilenforcer));
        guard->flags |= FL_ATTACKMODE | FL_NOTICED;
        guard->target = pl;
        guard->temp3 = 0;
        for (int32_t tic = 0; tic < 100 && ps->health == 100; tic++)
        {
            SetRandomBefore(SureShot);
            WorldTic();
        }
        EXPECT_EQ(100 - ps->health, c.damage);
    }
}

TEST_F(TogetherTest, AThrowersProjectileFliesDownTheHallAndHurtsThePlayer)
{
    struct
    {
        int32_t thrower, projectile;
    } const cases[] = {
        {dfiremonk, fireball},
        {vexilenforcer, grenade},
        {overpatrol, net},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(ClassName(c.thrower));
        Build("", hall);
        gamestate.difficulty = 2;
        playerstate_t *ps = PlayerStateOf(Player());
        ps->health = 100;
        SetRandomBefore(HighByte);
        Guard(c.thrower, 10, 3, 2);
        bool flew = false;
        int32_t farthest = 10 << 16;
        for (int32_t tic = 0; tic < 700 && ps->health == 100; tic++)
        {
            WorldTic();
            for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
            {
                if (a->obclass == c.projectile)
                {
                    flew = true;
                    farthest = a->x < farthest ? a->x : farthest;
                }
            }
        }
        EXPECT_TRUE(flew);
        EXPECT_LT(farthest >> 16, 5) << "it never came near the player";
        EXPECT_LT(ps->health, 100);
        EXPECT_EQ(ps->netstate, c.projectile == net ? 255 : 0);
    }
}

// A push wall that slides east along the player's row into a guard.
const char *const pushroom = "##########\n"
                             "#P.W.....#\n"
                             "#........#\n"
                             "##########\n";

TEST_F(TogetherTest, ASlidingPushWallCrushesTheGuardInItsWay)
{
    for (int32_t violence : {1, 2})
    {
        SCOPED_TRACE(violence);
        Build("W  wall 1 sprite 72\n", pushroom);
        gamestate.violence = violence;
        woundless = 1;
        SetRandomBefore(HighByte);
        actor_t *guard = Guard(highguard, 6, 3, 0);
        const int32_t wall = FindPushWall(4, 3);
        ASSERT_GE(wall, 0);
        UsePushWall(wall, 0, 0);
        for (int32_t tic = 0; tic < 200 && !(guard->flags & FL_DYING); tic++)
        {
            WorldTic();
        }
        ASSERT_TRUE(guard->flags & FL_DYING);
        EXPECT_EQ(guard->hitpoints, 0);
        EXPECT_EQ((guard->flags & FL_GIBDEATH) != 0, violence >= 2);
        EXPECT_EQ(guard->state,
                  violence >= 2 ? &states[S_GIBDEATH] : ClassState(SK_DIE, highguard));
    }
}

// The whole fall of a guard killed by a player's bullet, until its corpse lies on the floor.
TEST_F(TogetherTest, AKilledGuardFallsByTheViolenceLevelAndIsCountedOnce)
{
    for (int32_t violence : {0, 2})
    {
        SCOPED_TRACE(violence);
        Build("", hall);
        gamestate.violence = violence;
        SetRandomBefore(HighByte);
        actor_t *guard = Guard(highguard, 5, 3, 0);
        guard->hitpoints = 1;
        actor_t *pl = Player();
        pl->angle = 0;
        const int32_t killed = gamestate.levelstats[5];
        TraceBullet(pl, 13, 0);
        ASSERT_TRUE(guard->flags & FL_DYING);
        EXPECT_EQ(guard->state, ClassState(SK_DIE, highguard));
        EXPECT_EQ((guard->flags & FL_LOWGORE) != 0, violence == 0);
        int32_t tic = 0;
        for (; tic < 200 && guard->state != nullptr; tic++)
        {
            WorldTic();
        }
        EXPECT_EQ(guard->state, nullptr) << "still falling after " << tic << " tics";
        EXPECT_EQ(gamestate.levelstats[5], killed + 1);
        const void *body = actorat[5][3];
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(OccupantKind(body), WHICH_STATIC);
    }
}

TEST_F(TogetherTest, TheLastMustKillDeathEndsTheLevelSeventyTicsLater)
{
    Build("", hall);
    SetRandomBefore(HighByte);
    actor_t *guards[2] = {Guard(highguard, 5, 3, 0), Guard(highguard, 7, 3, 0)};
    for (actor_t *g : guards)
    {
        g->flags |= FL_MUSTKILL;
    }
    actorvars->mustkillcount = 2;
    for (actor_t *g : guards)
    {
        ApplyDamage(g, 1000);
        Collision(g, Player(), 0, 0);
        ASSERT_TRUE(g->flags & FL_DYING);
    }
    // The death counts when the fall ends; the timer starts from there.
    int32_t counted = -1;
    int32_t tic = 0;
    for (; tic < 300 && RunState == RUN_PLAYING; tic++)
    {
        WorldTic();
        if (counted < 0 && actorvars->mustkillcount == 0)
        {
            counted = tic;
        }
    }
    ASSERT_GT(counted, 0);
    EXPECT_EQ(RunState, RUN_BOSS_DEFEATED);
    EXPECT_EQ(tic - 1 - counted, 71);
}

// The first sample level as a new game, the player standing still: its entry room's guards
// (one more on the hardest difficulty) notice him at once, and their shots hurt him.
TEST(FirstSampleLevel, TheGuardsOfTheEntryRoomFindThePlayerAtTheStart)
{
    const int32_t saved = defaultdifficulty;
    struct
    {
        int32_t difficulty;
        int32_t guards;
    } const cases[] = {{0, 2}, {2, 2}, {3, 3}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        defaultdifficulty = c.difficulty;
        gamerun_t run;
        run.tics = 35;
        ASSERT_EQ(RunSampleGame(run).size(), 35u);
        const actor_t *pl = playerobjects[0];
        int32_t awake = 0;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass >= lowguard && a->obclass <= dfiremonk &&
                a->areanumber == pl->areanumber)
            {
                awake += (a->flags & FL_ATTACKMODE) ? 1 : 0;
            }
        }
        EXPECT_EQ(awake, c.guards) << "awake in the player's area after one second";
        run.tics = 5 * 35;
        RunSampleGame(run);
        EXPECT_LT(PlayerStateOf(playerobjects[0])->health, 100) << "unhurt after five seconds";
    }
    defaultdifficulty = saved;
}

} // namespace
