// The dark monk boss on tiny levels: its body and two parts, the order it turns in, the fan of
// detours, the ram, the aim wiggle, the missile sequence, the fireball spray and its death, and
// long fights against a scripted player.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "enemy_fixture.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{

constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

struct DarkmonkTest : EnemyTest
{
    void TearDown() override
    {
        woundless = 0;
        EnemyTest::TearDown();
    }
    static void WorldTic()
    {
        RunDoors();
        RunElevators();
        RunPushWalls();
        TickActiveActors();
        // Once a frame in the game; the fire trails of the missiles end in it.
        elapsedtics = 1;
        AnimateStatics();
        elapsedtics = 0;
        gamestate.leveltime++;
        actorvars->weaponnoise = 0;
        oldpolltime++;
    }
    // The boss as the map places it, woken into the active list as the level start does.
    static actor_t *Boss(int32_t tilex, int32_t tiley, int32_t direction = 0)
    {
        SpawnDarkmonkBoss(b_darkmonk, tilex, tiley, direction);
        actor_t *body = newactor;
        RecomputeActiveAreas();
        return body;
    }
    static actor_t *Link(const actor_t *body)
    {
        return static_cast<actor_t *>(body->link);
    }
    static actor_t *Target(const actor_t *body)
    {
        return static_cast<actor_t *>(body->target);
    }
    // All three face one direction.
    static void Face(actor_t *body, int32_t dir)
    {
        body->movedir = Link(body)->movedir = Target(body)->movedir = dir;
    }
    void PutPlayer(int32_t x, int32_t y)
    {
        actor_t *pl = Player();
        if (actorat[pl->tilex][pl->tiley] == pl)
        {
            actorat[pl->tilex][pl->tiley] = nullptr;
        }
        pl->x = pl->drawx = x;
        pl->y = pl->drawy = y;
        pl->tilex = static_cast<uint8_t>(x >> 16);
        pl->tiley = static_cast<uint8_t>(y >> 16);
        actorat[pl->tilex][pl->tiley] = pl;
    }
    int32_t CountWith(int32_t obclass, int32_t temp1) const
    {
        int32_t n = 0;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            n += a->obclass == obclass && a->temp1 == temp1 ? 1 : 0;
        }
        return n;
    }
};

bool LowByte(const uint8_t *b)
{
    return b[0] < 120;
}

bool HighByte(const uint8_t *b)
{
    return b[0] >= 128;
}

// A room of 11 by 7 tiles, the player at its west wall (tile 2, 5).
const char *const room = "#############\n"
                         "#...........#\n"
                         "#...........#\n"
                         "#P..........#\n"
                         "#...........#\n"
                         "#...........#\n"
                         "#...........#\n"
                         "#############\n";

// A hall 70 tiles long; the player at its west end, tile (2, 3).
std::string LongHall()
{
    return "#" + std::string(70, '#') + "#\n#P" + std::string(69, '.') + "#\n#" +
           std::string(70, '#') + "#\n";
}

TEST_F(DarkmonkTest, ABossIsABodyAndTwoPartsWithTheHitPointsOfItsDifficulty)
{
    struct
    {
        int32_t difficulty, hitpoints;
    } const cases[] = {{0, 3000}, {1, 4500}, {2, 5000}, {3, 5900}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        Build("", room);
        gamestate.difficulty = c.difficulty;
        const int32_t placed = gamestate.levelstats[2]; // enemies placed, for the tally
        actor_t *body = Boss(9, 5, 1);
        EXPECT_EQ(gamestate.levelstats[2], placed + 1);
        EXPECT_EQ(body->state, &states[S_DARKMONK_STAND]);
        EXPECT_EQ(body->hitpoints, c.hitpoints);
        EXPECT_EQ(body->movedir, 4);
        EXPECT_EQ(body->speed, 0x2A00);
        EXPECT_EQ(body->temp1, -1);
        EXPECT_EQ(body->flags & 0x800101u, 0x800101u);
        const struct
        {
            actor_t *part;
            int16_t state;
        } parts[] = {{Link(body), S_DARKMONK_LINKIDLE0}, {Target(body), S_DARKMONK_TARGETIDLE}};
        for (const auto &p : parts)
        {
            ASSERT_NE(p.part, nullptr);
            EXPECT_EQ(p.part->state, &states[p.state]);
            EXPECT_EQ(p.part->hitpoints, c.hitpoints);
            EXPECT_EQ(p.part->movedir, 4);
            EXPECT_EQ(p.part->flags & 0x40105u, 0x40105u);
            EXPECT_EQ(p.part->obclass, b_darkmonk);
            EXPECT_TRUE(p.part->flags & FL_ACTIVE);
        }
        EXPECT_EQ(actorat[9][5], nullptr) << "the body enters its cell at the end of its tic";
        WorldTic();
        EXPECT_EQ(actorat[9][5], body);
    }
}

// The player in one of four directions from the boss, which faces east: the link part turns
// toward the player one step a call the shorter way (clockwise on a tie), then the body follows
// it, taking the target part along and showing it busy; then the body moves.
TEST_F(DarkmonkTest, TheLinkTurnsFirstThenTheBodyFollowsThenItMoves)
{
    struct
    {
        const char *what;
        int32_t playerx, playery;
        std::vector<int32_t> steps;
    } const cases[] = {
        {"north", 7, 3, {1, 2, 3, 4}},
        {"south", 7, 8, {15, 14, 13, 12}},
        {"west", 2, 6, {15, 14, 13, 12, 11, 10, 9, 8}},
        {"north-west", 4, 3, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", room);
        actor_t *body = Boss(7, 6, 0);
        PutPlayer(Centre(c.playerx), Centre(c.playery));
        actor_t *link = Link(body);
        actor_t *target = Target(body);
        const int32_t x = body->x, y = body->y;
        for (int32_t dir : c.steps)
        {
            DarkmonkSelectDir(body);
            EXPECT_EQ(link->movedir, dir);
            EXPECT_EQ(body->movedir, 0);
            EXPECT_EQ(target->movedir, 0);
        }
        for (int32_t dir : c.steps)
        {
            DarkmonkSelectDir(body);
            EXPECT_EQ(body->movedir, dir);
            EXPECT_EQ(target->movedir, dir);
            EXPECT_EQ(target->state, &states[S_DARKMONK_TARGETBUSY]);
            EXPECT_EQ(body->x, x);
            EXPECT_EQ(body->y, y);
        }
        DarkmonkSelectDir(body);
        EXPECT_TRUE(body->x != x || body->y != y) << "it never moved";
        EXPECT_EQ(target->state, &states[S_DARKMONK_TARGETIDLE]);
        EXPECT_EQ(link->x, body->x);
        EXPECT_EQ(link->y, body->y);
    }
}

// The boss in a pocket of one tile, every way out walled: it tries the way to the player, then
// the fan w - 2, w + 2, w - 4, w + 4, w - 6, and then the way to the player again.
TEST_F(DarkmonkTest, ABlockedBossTriesAFanOfDetoursAndThenTheWayToThePlayer)
{
    Build("", "###########\n"
              "#P........#\n"
              "###########\n"
              "#.#########\n"
              "###########\n");
    actor_t *body = Boss(2, 5, 0);
    // Half a tile a step: from the centre of the pocket every step reaches a wall.
    body->speed = 0x8000;
    std::vector<int32_t> tried;
    for (int32_t call = 0; call < 200 && tried.size() < 7; call++)
    {
        body->flags &= ~FL_BLOCKED;
        DarkmonkSelectDir(body);
        if (body->flags & FL_BLOCKED)
        {
            tried.push_back(body->movedir);
        }
    }
    // The player due north: w = 4.
    EXPECT_EQ(tried, (std::vector<int32_t>{4, 2, 6, 0, 8, 14, 4}));
    EXPECT_EQ(body->x, Centre(2));
    EXPECT_EQ(body->y, Centre(5));
    EXPECT_EQ(body->temp1, 0xAE8062) << "the fan planned again from w = 4";
}

// The body moves off in each of the 16 directions across the room; its parts keep its position,
// tile, draw position and area every tic, into the eastern part of the room, another area.
TEST_F(DarkmonkTest, ThePartsFollowTheBodyInAllSixteenDirections)
{
    const char *const halves = "#############\n"
                               "#P###########\n"
                               "#############\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#......22222#\n"
                               "#############\n";
    for (int32_t dir = 0; dir < 16; dir++)
    {
        SCOPED_TRACE(dir);
        Build("2  wall 109\n", halves);
        actor_t *body = Boss(7, 9, 0);
        SetActorState(body, &states[S_DARKMONK_CHASE]);
        Face(body, dir);
        AddMomentumAtAngle(body, dirangle16[dir]);
        body->counter = 1000;
        const int32_t x = body->x, y = body->y;
        bool crossed = false;
        for (int32_t tic = 0; tic < 24; tic++)
        {
            WorldTic();
            for (const actor_t *part : {Link(body), Target(body)})
            {
                ASSERT_EQ(part->x, body->x) << "tic " << tic;
                ASSERT_EQ(part->y, body->y);
                ASSERT_EQ(part->tilex, body->tilex);
                ASSERT_EQ(part->tiley, body->tiley);
                ASSERT_EQ(part->drawx, body->x);
                ASSERT_EQ(part->drawy, body->y);
                ASSERT_EQ(part->areanumber, body->areanumber);
                bool listed = false;
                for (const actor_t *a = areahead[body->areanumber]; a != nullptr; a = a->areanext)
                {
                    listed = listed || a == part;
                }
                ASSERT_TRUE(listed) << "not in the list of its area";
            }
            crossed = crossed || body->areanumber != 1;
        }
        const int32_t angle = dirangle16[dir];
        const int32_t dx = body->x - x, dy = y - body->y;
        EXPECT_GT(ApproxDistance(dx, dy), 3 << 16) << "it hardly moved";
        const int32_t off = (ApproxAngle(dx, dy) - angle) & 2047;
        EXPECT_LE(off < 1024 ? off : 2048 - off, 32) << "the angle approximates the tangent";
        EXPECT_EQ(crossed, dir <= 3 || dir >= 13) << "into the eastern area";
    }
}

TEST_F(DarkmonkTest, TheAimWigglesTheLinkThenTheBodyAndStartsTheMissiles)
{
    Build("", room);
    actor_t *body = Boss(9, 5, 0);
    SetActorState(body, &states[S_DARKMONK_AIM]);
    body->counter = 2;
    const struct
    {
        int32_t link, body;
    } steps[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0},
                 {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 2}, {0, 1}, {0, 0}};
    for (const auto &s : steps)
    {
        T_DarkmonkAim(body);
        EXPECT_EQ(Link(body)->movedir, s.link);
        EXPECT_EQ(body->movedir, s.body);
        EXPECT_EQ(Target(body)->movedir, s.body);
        EXPECT_EQ(body->state, &states[S_DARKMONK_AIM]);
    }
    T_DarkmonkAim(body);
    EXPECT_EQ(body->state, &states[S_DARKMONK_MISSILES]);
    EXPECT_EQ(Link(body)->state, &states[S_DARKMONK_LINKFIRING0]);
    EXPECT_EQ(Target(body)->state, &states[S_DARKMONK_TARGETIDLE]);
    EXPECT_EQ(actorvars->darkmonkaimstep, 0);
}

// The whole missile sequence with the player in sight to the west: two homing missiles, a
// saucer and two volleys of difficulty + 2 wobbling missiles; the waits after the second homing
// missile and after the saucer shorten with the difficulty and the damage phase.
TEST_F(DarkmonkTest, TheMissileSequenceByClassAndItsWaitsByDifficultyAndPhase)
{
    struct
    {
        int32_t difficulty, shapedelta, wait;
    } const cases[] = {{0, 0, 35},  {1, 0, 31},  {2, 0, 27},  {3, 0, 23},
                       {0, 16, 31}, {0, 32, 27}, {0, 48, 23}, {3, 48, 11}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << " shapedelta " << c.shapedelta);
        Build("", LongHall());
        gamestate.difficulty = c.difficulty;
        actor_t *body = Boss(10, 3, 2);
        body->shapedelta = static_cast<int16_t>(c.shapedelta);
        SetActorState(body, &states[S_DARKMONK_MISSILES]);
        body->temp3 = 0;
        body->counter = 0;
        struct launch_t
        {
            int32_t tic, homing, saucers, wobbling;
        };
        std::vector<launch_t> launches;
        int32_t seen = 0;
        int32_t tic = 0;
        for (; tic < 400 && body->state == &states[S_DARKMONK_MISSILES]; tic++)
        {
            Tick(body);
            const int32_t homing = CountWith(missile, 2);
            const int32_t wobbling = CountWith(missile, 1);
            const int32_t saucers = Count(ZEKsaucer);
            if (homing + wobbling + saucers != seen)
            {
                launches.push_back({tic, homing, saucers, wobbling});
                seen = homing + wobbling + saucers;
            }
        }
        EXPECT_EQ(body->state, &states[S_DARKMONK_CHASE]);
        EXPECT_EQ(Link(body)->state, &states[S_DARKMONK_LINKIDLE0]);
        const int32_t volley = c.difficulty + 2;
        const int32_t t2 = 21 + c.wait + 1;
        const int32_t t3 = t2 + c.wait + 1;
        const std::vector<launch_t> expected = {{0, 1, 0, 0},
                                                {21, 2, 0, 0},
                                                {t2, 2, 1, 0},
                                                {t3, 2, 1, volley},
                                                {t3 + 21, 2, 1, 2 * volley}};
        ASSERT_EQ(launches.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(launches[i].tic, expected[i].tic);
            EXPECT_EQ(launches[i].homing, expected[i].homing);
            EXPECT_EQ(launches[i].saucers, expected[i].saucers);
            EXPECT_EQ(launches[i].wobbling, expected[i].wobbling);
        }
    }
}

TEST_F(DarkmonkTest, MissilesLeaveHalfATileToTheRightOfTheLineOfFire)
{
    Build("", LongHall());
    actor_t *body = Boss(10, 3, 2);
    SetActorState(body, &states[S_DARKMONK_MISSILES]);
    body->temp3 = 0;
    Tick(body);
    const actor_t *m = First(missile);
    ASSERT_NE(m, nullptr);
    // Fired west at the player: ahead is -x, the right hand is north, -y.
    EXPECT_NEAR(m->x, body->x - 0x8000, 2);
    EXPECT_NEAR(m->y, body->y - 0x8000, 2);
    EXPECT_EQ(m->tiley, (body->y - 0x8000) >> 16);
    EXPECT_EQ(m->temp1, 2);
    EXPECT_EQ(m->link, body);
}

TEST_F(DarkmonkTest, OutOfSightTheMissileSequenceStops)
{
    // The player's hall, and the boss's below it behind a wall.
    Build("", "############\n"
              "#P.........#\n"
              "############\n"
              "#..........#\n"
              "############\n");
    actor_t *body = Boss(9, 5, 0);
    SetActorState(body, &states[S_DARKMONK_MISSILES]);
    SetActorState(Link(body), &states[S_DARKMONK_LINKFIRING0]);
    body->temp3 = 2;
    Tick(body);
    EXPECT_EQ(body->state, &states[S_DARKMONK_CHASE]);
    EXPECT_EQ(Link(body)->state, &states[S_DARKMONK_LINKIDLE0]);
    EXPECT_EQ(Count(ZEKsaucer), 0);
}

// At the end of a chase frame with the player in sight: no attack within 3 tiles, and beyond
// them only within the reach of the difficulty (any distance on the hardest).
TEST_F(DarkmonkTest, AnAttackStartsOnlyBeyondThreeTilesAndWithinTheReachOfTheDifficulty)
{
    struct
    {
        int32_t difficulty, tiles;
        bool attacks;
    } const cases[] = {{0, 2, false}, {0, 5, true},   {0, 8, false}, {1, 8, true}, {1, 10, false},
                       {2, 11, true}, {2, 14, false}, {3, 3, false}, {3, 60, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << ", " << c.tiles << " tiles");
        Build("", LongHall());
        gamestate.difficulty = c.difficulty;
        actor_t *body = Boss(2 + c.tiles, 3, 2);
        SetActorState(body, &states[S_DARKMONK_CHASE]);
        body->ticcount = 0;
        T_DarkmonkChase(body);
        EXPECT_EQ(body->state == &states[S_DARKMONK_AIM], c.attacks);
        EXPECT_EQ(Target(body)->state == &states[S_DARKMONK_TARGETBUSY], c.attacks);
        EXPECT_EQ(body->destx, 2) << "the player's tile, seen";
    }
}

// Only a boss below 2000 hit points sprays fireballs, and then on a byte below 120; it turns
// toward the player the shorter way first.
TEST_F(DarkmonkTest, AWeakBossSpraysFireballsOnALowByte)
{
    struct
    {
        int32_t hitpoints;
        bool low;
        int16_t state;
    } const cases[] = {{2000, true, S_DARKMONK_AIM},
                       {1999, true, S_DARKMONK_FIREBALLS},
                       {1999, false, S_DARKMONK_AIM}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hitpoints << (c.low ? " low" : " high"));
        Build("", LongHall());
        gamestate.difficulty = 2;
        actor_t *body = Boss(8, 3, 1);
        body->hitpoints = static_cast<int16_t>(c.hitpoints);
        SetActorState(body, &states[S_DARKMONK_CHASE]);
        body->ticcount = 0;
        SetRandomBefore(c.low ? LowByte : HighByte);
        T_DarkmonkChase(body);
        EXPECT_EQ(body->state, &states[c.state]);
        if (c.state == S_DARKMONK_FIREBALLS)
        {
            // Facing north (4), the player west (8): counter-clockwise is nearer.
            EXPECT_EQ(body->destx, 8);
            EXPECT_EQ(body->temp3, 1);
        }
    }
}

// Turning first, one step a tic, then a fireball every second tic; the turning sense left in the
// count makes 20 or 19 of them.
TEST_F(DarkmonkTest, TheSprayTurnsThenFiresEverySecondTic)
{
    struct
    {
        int32_t from, to, sense, turns, fireballs;
    } const cases[] = {{0, 0, 0, 0, 20}, {0, 12, 0, 4, 20}, {4, 8, 1, 4, 19}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Build("", LongHall());
        actor_t *body = Boss(12, 3, 0);
        SetActorState(body, &states[S_DARKMONK_FIREBALLS]);
        Face(body, c.from);
        body->destx = c.to;
        body->temp3 = c.sense;
        std::vector<int32_t> fired;
        int32_t count = 0;
        for (int32_t tic = 0; tic < 200 && body->state == &states[S_DARKMONK_FIREBALLS]; tic++)
        {
            Tick(body);
            if (tic < c.turns)
            {
                EXPECT_EQ(Link(body)->movedir, body->movedir);
            }
            if (Count(fireball) != count)
            {
                count = Count(fireball);
                fired.push_back(tic);
            }
        }
        EXPECT_EQ(body->movedir, c.to);
        EXPECT_EQ(body->state, &states[S_DARKMONK_CHASE]);
        ASSERT_EQ(static_cast<int32_t>(fired.size()), c.fireballs);
        EXPECT_EQ(fired.front(), c.turns);
        for (size_t i = 1; i < fired.size(); i++)
        {
            EXPECT_EQ(fired[i] - fired[i - 1], 2);
        }
        const actor_t *f = First(fireball);
        EXPECT_EQ(f->state->think, TH_FlyProjectile);
        EXPECT_NE(f->momz, 0) << "fired a little up or down";
        EXPECT_EQ(body->yzangle, 0) << "the body's pitch is its own again";
    }
}

// The player against the boss at the end of a chase frame: the ram. Its blow lands once, five
// tics on, for 20 and a push away from the boss; the boss spins two steps every second tic.
TEST_F(DarkmonkTest, ThePlayerAgainstTheBossIsRammed)
{
    struct
    {
        int32_t dx;
        bool rams;
    } const cases[] = {{-0xFFFF, true}, {-0x10000, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dx);
        Build("", room);
        gamestate.difficulty = 2;
        actor_t *body = Boss(7, 5, 0);
        PutPlayer(body->x + c.dx, body->y);
        playerstate_t *ps = PlayerStateOf(Player());
        ps->health = 100;
        Player()->hitpoints = 100;
        SetActorState(body, &states[S_DARKMONK_CHASE]);
        body->ticcount = 0;
        body->counter = 3;
        Tick(body);
        if (!c.rams)
        {
            EXPECT_NE(body->state, &states[S_DARKMONK_RAM]);
            continue;
        }
        ASSERT_EQ(body->state, &states[S_DARKMONK_RAM]);
        EXPECT_EQ(Target(body)->state, &states[S_DARKMONK_TARGETRAM]);
        int32_t blows = 0, blowtic = -1, turns = 0;
        int32_t dir = body->movedir;
        for (int32_t tic = 1; tic < 60 && body->state == &states[S_DARKMONK_RAM]; tic++)
        {
            const int32_t before = ps->health;
            Tick(body);
            if (ps->health != before)
            {
                blows++;
                blowtic = tic;
                EXPECT_EQ(before - ps->health, 20);
                EXPECT_LT(Player()->momx, 0) << "pushed away, west";
            }
            if (body->movedir != dir)
            {
                EXPECT_EQ(body->movedir, (dir + 2) % 16);
                turns++;
                dir = body->movedir;
            }
            EXPECT_EQ(Link(body)->movedir, body->movedir);
            EXPECT_EQ(Target(body)->movedir, body->movedir);
        }
        EXPECT_EQ(blows, 1);
        EXPECT_EQ(blowtic, 5);
        EXPECT_EQ(turns, 17);
        EXPECT_EQ(body->state, &states[S_DARKMONK_CHASE]);
    }
}

TEST_F(DarkmonkTest, TheSaucerTurnsAtOnceWhenFarOffCourseAndSpeedsUpOnIt)
{
    struct
    {
        int32_t angle, speed;
        int32_t wantangle, wantspeed;
    } const cases[] = {
        {1024, 0x1000, 1024, 0x1200},      // on course: faster
        {1024 + 27, 0x3000, 1051, 0x3200}, // just on course
        {1024 + 28, 0x3000, 1024, 4096},   // off course: turned, slowed
        {1024, 0x10000, 1024, 0x10000},    // at top speed
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.angle);
        Build("", LongHall());
        actor_t *body = Boss(20, 3, 0);
        actor_t *saucer =
            LaunchProjectile(body, ZEKsaucer, 0x1000, 1024, &states[S_DARKMONK_SAUCER], 0xC000);
        saucer->angle = static_cast<int16_t>(c.angle);
        saucer->speed = c.speed;
        saucer->ticcount = 0;
        const int32_t x = saucer->x;
        T_ZEKsaucerFly(saucer);
        EXPECT_EQ(saucer->angle, c.wantangle);
        EXPECT_EQ(saucer->speed, c.wantspeed);
        EXPECT_LT(saucer->x, x) << "it flies on toward the player";
    }
}

// The body falls dead; 35 tics before its death frame ends the link part is thrown up, bounces
// five times lower each time and bursts; the target part goes when the body explodes. The
// target part is removed from inside the actor loop just before its own turn: the loop goes on
// with the actors after it.
TEST_F(DarkmonkTest, TheDeathThrowsTheLinkPartAndTheLoopOutlivesTheRemovedTarget)
{
    Build("", room);
    woundless = 1;
    actor_t *body = Boss(8, 5, 0);
    actor_t *link = Link(body);
    actor_t *target = Target(body);
    // The active list as body, target, link, then a sentinel that counts its tics down.
    RemoveFromActiveList(link);
    AddToActiveList(link);
    actor_t *sentinel = SpawnActorAtTile(3, 3, &states[S_DARKMONK_TARGETRAM], inerttype);
    AddToActiveList(sentinel);
    ASSERT_EQ(body->activenext, target);
    body->hitpoints = 0;
    body->flags |= FL_DYING;
    SetActorState(body, &states[S_DARKMONK_DYING]);
    int32_t tic = 0;
    for (; tic < 300 && body->state != &states[S_DARKMONK_DEATH]; tic++)
    {
        WorldTic();
    }
    ASSERT_EQ(body->state, &states[S_DARKMONK_DEATH]);
    EXPECT_FALSE(link->flags & (FL_SHOOTABLE | FL_SOLID));
    EXPECT_EQ(link->temp2, 5);
    int32_t thrown = -1, highest = 1000, bounces = 0;
    int32_t lastmomz = 0;
    for (tic = 0; tic < 200 && link->state != &states[S_DARKMONK_LINKBURST]; tic++)
    {
        const bool ending = body->state == &states[S_DARKMONK_DEATH] && body->ticcount == 0;
        if (ending)
        {
            sentinel->ticcount = 20;
        }
        WorldTic();
        if (thrown < 0 && link->state == &states[S_DARKMONK_LINKTHROWN])
        {
            thrown = tic;
            EXPECT_EQ(body->ticcount, 34);
            EXPECT_TRUE(link->flags & FL_DYING);
        }
        if (ending)
        {
            EXPECT_EQ(body->state, &states[S_EXPLOSION]);
            EXPECT_EQ(body->shapedelta, 0);
            EXPECT_EQ(body->target, nullptr);
            EXPECT_EQ(target->state, nullptr) << "the target part is on the free list";
            EXPECT_EQ(sentinel->ticcount, 19) << "the actors after the removed one still ran";
            EXPECT_EQ(tic - thrown, 35);
        }
        if (thrown >= 0)
        {
            highest = link->z < highest ? link->z : highest;
            bounces += lastmomz > 0 && link->momz < 0 ? 1 : 0;
            lastmomz = link->momz;
        }
    }
    ASSERT_EQ(link->state, &states[S_DARKMONK_LINKBURST]);
    // A one-floor level: its floor is height 0, above height 25, so the part goes 25 up.
    EXPECT_NEAR(highest, groundz - 25, 3) << "thrown 25 up";
    EXPECT_EQ(bounces, 5);
    EXPECT_EQ(link->z, groundz + 45);
    for (tic = 0; tic < 400 && link->state != nullptr; tic++)
    {
        WorldTic();
    }
    EXPECT_EQ(link->state, nullptr) << "the link part ends in its explosion";
}

// A damaged save can name the player where a part belongs: the death neither throws nor
// removes what is not a part, and the real parts still go their way.
TEST_F(DarkmonkTest, TheDeathPassesOverALinkOrTargetThatIsNoPart)
{
    Build("", room);
    woundless = 1;
    for (const bool linkplayer : {false, true})
    {
        SCOPED_TRACE(linkplayer ? "the link word names the player" : "the target word does");
        actor_t *body = Boss(8, 5, 0);
        actor_t *part = linkplayer ? Link(body) : Target(body);
        (linkplayer ? body->link : body->target) = localplayer;
        const state_t *playerstate = localplayer->state;
        SetActorState(body, &states[S_DARKMONK_DEATH]);
        for (int32_t tic = 0; tic < 120 && body->state == &states[S_DARKMONK_DEATH]; tic++)
        {
            WorldTic();
        }
        EXPECT_EQ(body->state, &states[S_EXPLOSION]);
        EXPECT_EQ(localplayer->state, playerstate);
        EXPECT_EQ(playerobjects[0], localplayer);
        // The part the word no longer names stays as it was; the other one went its way.
        EXPECT_NE(part->state, nullptr);
        if (!linkplayer)
        {
            EXPECT_TRUE(Link(body)->flags & FL_DYING) << "the link part was thrown";
        }
        RemoveObj(part);
    }
}

// Killed by the player, the boss plays its whole death before the level ends: the body's blast,
// the link part's bounces and its burst, whose explosion runs out on screen.
TEST_F(DarkmonkTest, TheLevelEndsOnlyAfterTheLinkPartHasBurst)
{
    Build("", room);
    woundless = 1;
    actor_t *body = Boss(8, 5, 0);
    actor_t *link = Link(body);
    actor_t *bolt =
        LaunchProjectile(Player(), p_bazooka, 0x6000, 0, &states[S_PLAYERMISSILE], 0x7000);
    ProjectileHitActor(Player(), bolt, body, 20000, 0, 0);
    ASSERT_TRUE(body->flags & FL_DYING);
    int32_t bodyblast = -1, burst = -1, gone = -1, end = -1;
    for (int32_t tic = 0; tic < 1000 && end < 0; tic++)
    {
        WorldTic();
        if (bodyblast < 0 && body->state == &states[S_EXPLOSION])
        {
            bodyblast = tic;
        }
        if (burst < 0 && link->state == &states[S_DARKMONK_LINKBURST])
        {
            burst = tic;
        }
        if (gone < 0 && (link->state == nullptr || link->obclass != b_darkmonk))
        {
            gone = tic;
        }
        if (RunState != 0)
        {
            end = tic;
        }
    }
    ASSERT_GE(end, 0) << "the level never ended";
    EXPECT_EQ(RunState, RUN_BOSS_DEFEATED);
    EXPECT_GE(bodyblast, 0);
    EXPECT_LT(bodyblast, end) << "the body's blast was cut off";
    EXPECT_GE(burst, 0) << "the link part never burst before the level ended";
    EXPECT_GE(gone, 0) << "the link part's explosion was cut off";
    EXPECT_LT(gone, end);
}

// The body's blast and the link part's burst come after "ZEK defeated!", while play goes on,
// and so do the blasts its death scatters round it: a weak player beside the boss lives to see
// the level end, whichever way the blasts fall.
TEST_F(DarkmonkTest, TheBlastsOfItsDeathSpareAWeakPlayerBesideIt)
{
    for (const int32_t seed : {0, 61, 130, 201})
    {
        SCOPED_TRACE("random index " + std::to_string(seed));
        Build("", room);
        RunState = 0;
        gamestate.difficulty = 3;
        actor_t *pl = Player();
        actor_t *body = Boss(3, 5, 0);
        PlayerStateOf(pl)->health = 10;
        pl->hitpoints = 10;
        gamerandomindex = seed;
        actor_t *bolt =
            LaunchProjectile(pl, p_bazooka, 0x6000, 0, &states[S_PLAYERMISSILE], 0x7000);
        ProjectileHitActor(pl, bolt, body, 20000, 0, 0);
        RemoveObj(bolt);
        ASSERT_TRUE(body->flags & FL_DYING);
        bool blast = false, burst = false;
        for (int32_t tic = 0; tic < 1000 && RunState == 0; tic++)
        {
            WorldTic();
            for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
            {
                blast = blast || (a->obclass == b_darkmonk && a->state == &states[S_EXPLOSION]);
                burst = burst || a->state == &states[S_DARKMONK_LINKBURST];
            }
            ASSERT_EQ(PlayerStateOf(pl)->health, 10) << "tic " << tic;
        }
        EXPECT_TRUE(blast && burst) << "the death did not play out";
        EXPECT_EQ(RunState, RUN_BOSS_DEFEATED);
        EXPECT_FALSE(pl->flags & FL_DYING);
    }
}

// A disk that runs under the boss lifts it, but the body keeps its two parts: they follow it
// every tic, and its death still throws the link part and bursts it.
TEST_F(DarkmonkTest, ADiskThatRunsUnderItLeavesItsPartsInPlace)
{
    Build("e  wall 108 sprite 462\n", "#############\n"
                                      "#...........#\n"
                                      "#...........#\n"
                                      "#P.e.e.e....#\n"
                                      "#...........#\n"
                                      "#...........#\n"
                                      "#...........#\n"
                                      "#############\n");
    woundless = 1;
    actor_t *body = Boss(10, 5, 0);
    actor_t *link = Link(body);
    actor_t *target = Target(body);
    body->flags |= FL_ATTACKMODE;
    SetActorState(body, &states[S_DARKMONK_CHASE]);
    bool lifted = false;
    for (int32_t tic = 0; tic < 400; tic++)
    {
        WorldTic();
        ASSERT_EQ(body->link, link) << "tic " << tic;
        ASSERT_EQ(body->target, target) << "tic " << tic;
        ASSERT_EQ(link->x, body->x) << "tic " << tic;
        lifted = lifted || body->z != groundz;
    }
    EXPECT_TRUE(lifted) << "no disk ran under the boss";
    actor_t *bolt =
        LaunchProjectile(Player(), p_bazooka, 0x6000, 0, &states[S_PLAYERMISSILE], 0x7000);
    ProjectileHitActor(Player(), bolt, body, 20000, 0, 0);
    bool thrown = false, burst = false;
    for (int32_t tic = 0; tic < 1000 && RunState == 0; tic++)
    {
        WorldTic();
        thrown = thrown || link->state == &states[S_DARKMONK_LINKTHROWN];
        burst = burst || link->state == &states[S_DARKMONK_LINKBURST];
    }
    EXPECT_TRUE(thrown) << "the link part was not thrown";
    EXPECT_TRUE(burst) << "the link part did not burst";
    EXPECT_EQ(RunState, RUN_BOSS_DEFEATED);
}

// A player who walks round the boss's hall and fires at it: the boss goes through its whole
// fight and its death without a fatal error, from several random indexes.
TEST_F(DarkmonkTest, TheBossFightsAScriptedPlayerForTenThousandTics)
{
    const char *const arena = "###################\n"
                              "#.................#\n"
                              "#..##.........##..#\n"
                              "#..##.........##..#\n"
                              "#.................#\n"
                              "#P................#\n"
                              "#.................#\n"
                              "#..##.........##..#\n"
                              "#..##.........##..#\n"
                              "#.................#\n"
                              "###################\n";
    // The corners of the player's round, walked one after another.
    const int32_t wayx[4] = {2, 18, 18, 2};
    const int32_t wayy[4] = {3, 3, 11, 11};
    for (int32_t index : {0, 700, 1500})
    {
        SCOPED_TRACE(index);
        Build("", arena);
        woundless = 1;
        gamestate.difficulty = 3;
        actor_t *body = Boss(10, 7, 0);
        SetGameRandomIndex(index);
        actor_t *pl = Player();
        std::set<int32_t> seen;
        int32_t way = 0, stuck = 0;
        bool died = false;
        for (int32_t tic = 0; tic < 10000; tic++)
        {
            const int32_t gx = Centre(wayx[way]), gy = Centre(wayy[way]);
            if (std::abs(pl->x - gx) < 0x4000 && std::abs(pl->y - gy) < 0x4000)
            {
                way = (way + 1) % 4;
            }
            const int32_t x = pl->x, y = pl->y;
            pl->speed = 0x1800;
            pl->momx = pl->momy = 0;
            AddMomentumAtAngle(pl, ApproxAngle(gx - pl->x, pl->y - gy));
            MoveActor(pl);
            pl->momx = pl->momy = 0;
            // Pinned against the boss for a second: off to the corner across the room.
            stuck = pl->x == x && pl->y == y ? stuck + 1 : 0;
            if (stuck == 35)
            {
                way = (way + 2) % 4;
                PutPlayer(Centre(wayx[way]), Centre(wayy[way]));
                stuck = 0;
            }
            if (!died && tic % 130 == 0)
            {
                LaunchProjectile(pl, p_bazooka, 0x6000, AngleToTarget(pl, body),
                                 &states[S_PLAYERMISSILE], 0x8000);
            }
            WorldTic();
            if (died)
            {
                continue;
            }
            ASSERT_NE(body->state, nullptr) << "tic " << tic;
            seen.insert(body->state->slot);
            if (!(body->flags & FL_DYING))
            {
                ASSERT_EQ(Link(body)->x, body->x) << "tic " << tic;
                ASSERT_EQ(Target(body)->y, body->y) << "tic " << tic;
            }
            // Its record goes back to the free list once the explosion ends.
            died = body->state == &states[S_EXPLOSION];
        }
        EXPECT_TRUE(died) << "the boss outlived the fight";
        for (int16_t slot :
             {S_DARKMONK_CHASE, S_DARKMONK_AIM, S_DARKMONK_MISSILES, S_DARKMONK_FIREBALLS,
              S_DARKMONK_RAM, S_DARKMONK_DYING, S_DARKMONK_DEATH})
        {
            EXPECT_TRUE(seen.count(slot)) << "never in slot " << slot;
        }
    }
}

// The boss's hall as a whole game: the player walks, turns and fires while the boss chases and
// shoots; the recording replays tic for tic.
TEST(DarkmonkGame, AFightWithTheBossReplaysFromItsDemo)
{
    // The easiest difficulty, so the player lives long in the recording.
    const int32_t saved = defaultdifficulty;
    defaultdifficulty = 0;
    gamerun_t fight;
    fight.mode = GAMERUN_RECORD;
    fight.tics = 420;
    fight.keys = {{21, 60, sc_UpArrow},     {40, 55, sc_LeftArrow},    {60, 200, sc_Control},
                  {120, 160, sc_DownArrow}, {200, 230, sc_RightArrow}, {230, 400, sc_Control},
                  {260, 300, sc_UpArrow}};
    fight.maptext = DarkmonkHallMapText(false);
    std::vector<uint64_t> recorded = RunSampleGame(fight);
    // The player may fall before the end; the replay must fall on the same tic.
    ASSERT_GE(recorded.size(), 200u);
    EXPECT_GT(gamerunprojectiletics, 0) << "nothing was fired";
    fight.mode = GAMERUN_REPLAY;
    std::vector<uint64_t> replayed = RunSampleGame(fight);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); i++)
    {
        ASSERT_EQ(recorded[i], replayed[i]) << "tic " << i;
    }
    defaultdifficulty = saved;
}

} // namespace
