// The thinks of the standard enemies: bursts and single shots, the stolen weapon, the chase's
// close-range specials and its step, the theft, the drain, and the turn-and-fire patrol.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_enemy.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "enemy_fixture.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"

namespace
{

// In map tiles the floor is x 2 to 9 and y 3 to 5, with the player at (2, 3). The wall in the
// second room stands at x 5, so actors at x 6 and beyond are out of the player's sight.
const char *const room = "##########\n"
                         "#P.......#\n"
                         "#........#\n"
                         "#........#\n"
                         "##########\n";

// The player at (2, 3); a wall hides the east half of the room from it.
const char *const walledroom = "##########\n"
                               "#P..#....#\n"
                               "#...#....#\n"
                               "#...#....#\n"
                               "##########\n";

// Runs an actor's tic steps until its think is `think` or `limit` steps ran; counts the tics in
// which a shot or launch was heard.
struct Firing
{
    int32_t tics = 0;
    int32_t shots = 0;
    std::vector<void *> targets; // the target at each shot
};
// Clears the noise flag before each tic, so that a flag found set afterwards belongs to that tic.
// Several shots within one tic count as one. An actor that already has the wanted think runs no
// tic at all.
Firing RunUntil(actor_t *actor, uint8_t think, int32_t limit = 200)
{
    Firing run;
    while (actor->state->think != think && run.tics < limit)
    {
        actorvars->weaponnoise = 0;
        // Read before the tic, because a shot may drop the target in the same step.
        void *target = actor->target;
        ActorTick(actor);
        run.tics++;
        if (actorvars->weaponnoise)
        {
            run.shots++;
            run.targets.push_back(target);
        }
    }
    return run;
}

// A condition for SetRandomBefore: the next random byte is in the upper half.
bool HighByte(const uint8_t *b)
{
    return b[0] >= 128;
}

// temp3 holds the length of a burst. A burst of 1 and a single shot, temp3 0, both fire once, yet
// only the burst keeps its target for the chase that follows; the last check rests on that
// difference.
TEST_F(EnemyTest, ABurstKeepsItsTargetForEveryShotAndASingleShotLetsItGo)
{
    Build("", room);
    const struct
    {
        int32_t obclass;
        int16_t attack;
        int32_t burst;
        int32_t shots;
    } cases[] = {
        {highguard, S_HIGHGUARD_ATTACK, 1, 1}, {highguard, S_HIGHGUARD_ATTACK, 3, 3},
        {highguard, S_HIGHGUARD_ATTACK, 7, 7}, {vexilenforcer, S_VEXIL_ATTACK, 5, 5},
        {lowguard, S_LOWGUARD_ATTACK, 0, 1},   {strikeguard, S_STRIKEGUARD_ATTACK, 0, 1},
    };
    // The actors stay in the level, so each case stands one tile further east, from x 4 to 9.
    int32_t x = 4;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(x);
        SetRandomBefore(HighByte); // no lowguard becomes a blitzguard
        actor_t *a = Stand(c.obclass, x++, 4, 0, &states[c.attack]);
        ASSERT_EQ(a->obclass, c.obclass);
        a->temp3 = c.burst;
        a->target = Player();
        Firing run = RunUntil(a, TH_Pursue);
        EXPECT_EQ(run.shots, c.shots);
        for (void *target : run.targets)
        {
            EXPECT_EQ(target, Player());
        }
        // The burst count is used up, so the next attack does not carry on with an old one.
        EXPECT_EQ(a->temp3, 0);
        EXPECT_EQ(a->state, ClassState(SK_CHASE, c.obclass));
        EXPECT_EQ(a->target, c.burst != 0 ? Player() : nullptr);
        EXPECT_EQ(a->flags & FL_BRIGHT, 0u) << "bright only while firing";
    }
}

TEST_F(EnemyTest, NoShotFromAnInactiveAreaAndNoShotWithoutATarget)
{
    Build("", room);
    actor_t *a = Stand(highguard, 5, 4, 0, &states[S_HIGHGUARD_ATTACK]);
    a->temp3 = 2;
    a->target = Player();
    activeareas[a->areanumber] = 0;
    // Aiming draws from the random table, so an index that has not moved shows that no shot was
    // even worked out.
    const int32_t start = GetGameRandomIndex();
    Firing run = RunUntil(a, TH_Pursue, 40);
    EXPECT_EQ(run.shots, 0);
    EXPECT_EQ(GetGameRandomIndex(), start) << "no aim was drawn";
    EXPECT_EQ(a->target, Player());

    // Only a restored game gives a shooter no target: it holds its fire and gives chase.
    const struct
    {
        int32_t obclass;
        int16_t shot;
        int16_t chase;
    } shooters[] = {{highguard, S_HIGHGUARD_ATTACK - 2, S_HIGHGUARD_CHASE},
                    {strikeguard, S_STRIKEGUARD_ATTACK - 1, S_STRIKEGUARD_CHASE},
                    {blitzguard, S_BLITZGUARD_ATTACK - 1, S_BLITZGUARD_CHASE}};
    int32_t x = 6;
    // Captured across all three shooters, so that the comparison at the end also proves that the
    // second and third add no line.
    testing::internal::CaptureStdout();
    for (const auto &c : shooters)
    {
        SCOPED_TRACE(c.obclass);
        actor_t *b = Stand(c.obclass, x++, 4, 0, &states[c.shot]);
        ASSERT_EQ(b->state->think, TH_Shoot);
        // T_Shoot acts at the end of a frame, which a ticcount of 0 stands for.
        b->ticcount = 0;
        b->target = nullptr;
        const int32_t random = GetGameRandomIndex();
        T_Shoot(b);
        EXPECT_EQ(b->state, &states[c.chase]);
        EXPECT_EQ(b->flags & FL_BRIGHT, 0u);
        EXPECT_EQ(GetGameRandomIndex(), random) << "no aim was drawn";
    }
    // Said once, of the first.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("A ") + ClassName(highguard) +
                  " at x=6 y=4 shoots with no target, as its saved game left it: it gives "
                  "chase instead\n");
}

// What is carried is a code in temp3: 27 and 30 are missile weapons and can be fired, while 77 is
// a stolen protection and 0 is nothing. A launch needs such a weapon, difficulty 2 or more, and
// distance; otherwise the guard fires bullets.
TEST_F(EnemyTest, ABlitzguardFiresAStolenWeaponOnlyOnHardDifficultiesAndFarAway)
{
    Build("", room);
    const struct
    {
        int32_t difficulty;
        int32_t carried;
        bool far;
        bool missile;
    } cases[] = {
        {2, 27, true, true},   {3, 30, true, true},  {1, 27, true, false},
        {2, 27, false, false}, {2, 77, true, false}, {3, 0, true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.difficulty * 1000 + c.carried * 10 + c.far);
        gamestate.difficulty = c.difficulty;
        actor_t *a = Stand(blitzguard, 8, 5, 0, ClassState(SK_ATTACK, blitzguard));
        a->temp3 = c.carried;
        // The shots left in the stolen weapon. The first launch leaves 1, and the second brings it
        // to 0 and empties temp3.
        a->temp2 = 2;
        a->target = Player();
        // Three quarters of a tile off on both axes counts as near; the place where the guard was
        // stood is six tiles east and two south of the player.
        if (!c.far)
        {
            a->x = Player()->x + 0xC000;
            a->y = Player()->y - 0xC000;
        }
        a->ticcount = 0;
        actorvars->weaponnoise = 0;
        const int32_t start = GetGameRandomIndex();
        T_Shoot(a);
        EXPECT_EQ(a->target, nullptr);
        EXPECT_EQ(a->temp2, c.missile ? 1 : 2);
        EXPECT_EQ(a->temp3, c.carried);
        if (c.missile)
        {
            // A launch draws no random byte and bullets do, so the index tells the two kinds of
            // shot apart.
            EXPECT_EQ(GetGameRandomIndex(), start) << "no bullet aimed";
            // The single shot let the target go, and without one the second call would not fire.
            a->target = Player();
            T_Shoot(a);
            EXPECT_EQ(a->temp3, 0) << "the last shot spends the weapon";
        }
        else
        {
            EXPECT_NE(GetGameRandomIndex(), start) << "bullets aimed";
            EXPECT_EQ(actorvars->weaponnoise, 1);
        }
        RemoveObj(a);
    }
}

// The reach is 0xB000, 11/16 of a tile, and includes its end: 0xB000 starts the drain and 0xB001
// does not. The theft further needs empty hands and a missile weapon that can be taken; with 5 and
// 3 it starts, with 8 and -1 it does not.
TEST_F(EnemyTest, TheChaseDrainsOrStealsAtCloseRange)
{
    Build("", walledroom);
    const struct
    {
        int32_t obclass;
        int32_t carried;
        int32_t missileweapon;
        int32_t dx;
        int16_t expected;
    } cases[] = {
        {deathmonk, 0, -1, 0xB000, S_DEATHMONK_DRAIN},
        {deathmonk, 0, -1, 0xB001, S_DEATHMONK_CHASE},
        {blitzguard, 0, 5, 0x8000, S_BLITZGUARD_THEFT},
        {blitzguard, 0, 3, -0xB000, S_BLITZGUARD_THEFT},
        {blitzguard, 0, 8, 0x8000, S_BLITZGUARD_CHASE},
        {blitzguard, 0, -1, 0x8000, S_BLITZGUARD_CHASE},
        {blitzguard, 27, 5, 0x8000, S_BLITZGUARD_CHASE},
        {blitzguard, 0, 5, 0xC000, S_BLITZGUARD_CHASE},
    };
    playerstate_t *ps = PlayerStateOf(Player());
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.obclass * 100000 + c.dx);
        actor_t *a = Stand(c.obclass, 3, 4, 0, ClassState(SK_CHASE, c.obclass));
        a->x = Player()->x + c.dx;
        a->y = Player()->y;
        a->z = Player()->z;
        // Momentum and counter start at values other than 0, so that the checks below can see them
        // being cleared.
        a->momx = 0x400;
        a->temp3 = c.carried;
        a->counter = 7;
        // In the middle of a frame, so that no ordinary attack is chosen in place of the
        // close-range one.
        a->ticcount = 3;
        ps->missileweapon = c.missileweapon;
        T_Pursue(a);
        EXPECT_EQ(a->state, &states[c.expected]);
        // A special stops the actor and clears its step count. A chase that goes on is not held to
        // this.
        if (c.expected != ClassState(SK_CHASE, c.obclass)->slot)
        {
            EXPECT_EQ(a->momx, 0);
            EXPECT_EQ(a->counter, 0);
        }
        RemoveObj(a);
    }
}

TEST_F(EnemyTest, TheChaseChoosesAgainWhenBlockedOrItsCountRunsOutAndElseWalksOn)
{
    Build("", walledroom);
    const struct
    {
        int16_t counter;
        // The counter is the number of tics left on the present direction. A fresh choice sets it
        // to the tics needed for one tile at speed 0xC00: 0x10000 / 0xC00 = 65536 / 3072 = 21,
        // rounded down. An unblocked walk from 5 just goes on to 4.
        bool blocked;
        int16_t after;
        bool walks;
    } cases[] = {
        {0, false, 0x10000 / 0xC00, false},
        {1, false, 0x10000 / 0xC00, false},
        {5, true, 0x10000 / 0xC00, false},
        {5, false, 4, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.counter * 10 + c.blocked);
        // East of the wall, where the player cannot be seen and the actor keeps to its walk.
        actor_t *a = Stand(highguard, 6, 4, 0, &states[S_HIGHGUARD_CHASE]);
        a->counter = c.counter;
        a->ticcount = 3; // no attack decision this tic
        a->flags |= c.blocked ? FL_BLOCKED : 0;
        const int32_t x = a->x;
        T_Pursue(a);
        EXPECT_EQ(a->counter, c.after);
        if (c.walks)
        {
            EXPECT_GT(a->x, x) << "on along its direction, east";
        }
        RemoveObj(a);
    }
}

// Needs no level: the grid is cleared by hand and holds one tile word at a time. With a door to
// the east or west only the y offset counts, and with one to the north or south only the x offset.
// The limit is 0x2000, an eighth of a tile, and includes its end.
TEST(DoorwayLine, ADoorBesideTheActorCountsNearTheTileCentreLine)
{
    memset(tilegrid, 0, sizeof(tilegrid));
    const struct
    {
        int32_t doorx, doory;
        uint16_t word;
        int32_t offx, offy;
        bool expected;
    } cases[] = {
        {11, 10, TILE_DOOR | 3, 0x7000, 0x2000, true},
        {9, 10, TILE_DOOR | 3, 0, -0x2000, true},
        {11, 10, TILE_DOOR | 3, 0, 0x2001, false},
        {10, 9, TILE_DOOR | 3, 0x2000, 0x7000, true},
        {10, 11, TILE_DOOR | 3, -0x2001, 0, false},
        {11, 10, TILE_DOOR | TILE_MASKED | 3, 0, 0, false},
        {11, 11, TILE_DOOR | 3, 0, 0, false},
        {11, 10, 1, 0, 0, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.doorx * 100 + c.doory);
        tilegrid[c.doorx][c.doory] = c.word;
        actor_t a = {};
        a.tilex = 10;
        a.tiley = 10;
        a.x = (10 << 16) + 0x8000 + c.offx;
        a.y = (10 << 16) + 0x8000 + c.offy;
        EXPECT_EQ(AtDoorwayLine(&a), c.expected);
        // Cleared again so that the door of this case cannot answer for the next.
        tilegrid[c.doorx][c.doory] = 0;
    }
    // On tile (0, 0) two of the four neighbours would lie outside the grid, so the lookup has to
    // stop at the edge.
    actor_t corner = {};
    corner.x = corner.y = 0x8000;
    EXPECT_FALSE(AtDoorwayLine(&corner)) << "the map's edge holds no door";
}

// At namespace scope because the callbacks below are lambdas without captures, which cannot reach
// a test's local variables.
std::vector<actor_t *> timersrefreshed;
std::vector<actor_t *> displaysrefreshed;

// One theft takes one thing, in a fixed order: the gas mask, then FL_BPV, then FL_AV, and the
// missile weapon only from a player without any of them. The codes 76, 77 and 78 in temp3 stand
// for the three protections.
TEST_F(EnemyTest, TheTheftTakesAProtectionFirstThenTheMissileWeapon)
{
    Build("", room);
    enemyviewcalls.protectiontimer = [](actor_t *p) { timersrefreshed.push_back(p); };
    enemyviewcalls.weapondisplay = [](actor_t *p) { displaysrefreshed.push_back(p); };
    const struct
    {
        uint32_t flags;
        int32_t missileweapon;
        int32_t weapon;
        int32_t carried;
        uint32_t kept;
        // The weapon display is refreshed only if the stolen weapon was the one in hand: with 5
        // carried and 5 up it is, with 3 carried and 2 up it is not.
        bool display;
    } cases[] = {
        {FL_GASMASK | FL_BPV | FL_AV, 5, 5, 76, FL_BPV | FL_AV, false},
        {FL_BPV | FL_AV, 5, 5, 77, FL_AV, false},
        {FL_AV, -1, 2, 78, 0, false},
        {0, 5, 5, 30, 0, true},
        {0, 3, 2, 27, 0, false},
        {0, -1, 2, 0, 0, false},
    };
    actor_t *pl = Player();
    playerstate_t *ps = PlayerStateOf(pl);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.carried);
        timersrefreshed.clear();
        displaysrefreshed.clear();
        // Replaces only the protection bits; the player's other flags stay as they are.
        pl->flags = (pl->flags & ~FL_PROTECTIONS) | c.flags;
        // 500 here and 99 below are marks: finding them unchanged afterwards shows that the theft
        // left the field alone.
        ps->protectiontime = 500;
        ps->missileweapon = c.missileweapon;
        ps->weapon = c.weapon;
        ps->bulletweapon = 2;
        ps->newweapon = c.weapon;
        ps->ammo = 6;
        ps->weapondowntics = 99;
        actor_t *a = Stand(blitzguard, 3, 3, 0, &states[S_BLITZGUARD_THEFT]);
        a->x = pl->x + 0x8000;
        a->y = pl->y;
        a->z = pl->z;
        // The thief must come empty-handed, or what it already carries would decide the outcome.
        a->temp3 = 0;
        a->temp2 = 0;
        a->ticcount = 0;
        T_StealWeapon(a);
        EXPECT_EQ(a->temp3, c.carried);
        EXPECT_EQ(pl->flags & FL_PROTECTIONS, c.kept);
        const bool protection = c.flags != 0;
        const bool weapon = !protection && c.missileweapon != -1;
        EXPECT_EQ(ps->protectiontime, protection ? 1 : 500);
        EXPECT_EQ(timersrefreshed.size(), protection ? 1u : 0u);
        // -1 means no missile weapon, so the last case expects -1 although nothing was taken.
        EXPECT_EQ(ps->missileweapon, protection ? c.missileweapon : -1);
        // The player's 6 rounds become the thief's shots, which T_Shoot later counts down.
        EXPECT_EQ(a->temp2, weapon ? 6 : 0) << "the shots go with the weapon";
        EXPECT_EQ(ps->ammo, weapon ? 255 : 6);
        EXPECT_EQ(ps->newweapon, weapon ? 2 : c.weapon) << "the bullet weapon comes up";
        EXPECT_EQ(displaysrefreshed.size(), c.display ? 1u : 0u);
        EXPECT_EQ(ps->weapondowntics, c.display ? WeaponScreenHeight(c.weapon) / 8 : 99);
        if (weapon)
        {
            EXPECT_EQ(pl->state, &states[S_PLAYER_STAND]);
        }
        RemoveObj(a);
    }

    // Out of reach it gives up and chases.
    ps->missileweapon = 5;
    // Four tiles from the player, and at the end of its frame, when the theft is tried.
    actor_t *a = Stand(blitzguard, 6, 4, 0, &states[S_BLITZGUARD_THEFT]);
    a->ticcount = 0;
    T_StealWeapon(a);
    EXPECT_EQ(a->state, &states[S_BLITZGUARD_CHASE]);
    EXPECT_EQ(ps->missileweapon, 5);
}

// Accepts the bytes 96 to 103, which give 12 when shifted right by 3; 12 is then the strength of
// the drain.
bool DrainOfTwelve(const uint8_t *b)
{
    return b[0] >> 3 == 12;
}

TEST_F(EnemyTest, TheDrainHealsTheMonkUpToItsStartAndEndsOutOfReach)
{
    gamestate.difficulty = 1;
    Build("", room);
    const int32_t full = starthitpoints[1][deathmonk];
    const struct
    {
        int32_t hitpoints;
        int32_t after;
    } cases[] = {{100, 112}, {full - 5, full}, {full, full}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.hitpoints);
        actor_t *a = Stand(deathmonk, 3, 3, 0, &states[S_DEATHMONK_DRAIN]);
        a->x = Player()->x;
        a->y = Player()->y + 0xB000;
        a->z = Player()->z;
        a->hitpoints = static_cast<int16_t>(c.hitpoints);
        a->ticcount = 0;
        SetRandomBefore(DrainOfTwelve);
        const int32_t start = GetGameRandomIndex();
        T_DrainLife(a);
        EXPECT_EQ(a->hitpoints, c.after);
        // One random byte a drain: the strength is its only draw.
        EXPECT_EQ(GetGameRandomIndex(), start + 1);
        // Only the height changes, so the monk is still close on the map but too far above to
        // reach.
        a->z = Player()->z - 45;
        T_DrainLife(a);
        EXPECT_EQ(a->state, &states[S_DEATHMONK_CHASE]);
        RemoveObj(a);
    }
}

// temp3 is the number of volleys to fire, and temp2 tells which of the two missiles is next. Two
// volleys change temp2 twice and leave it at 0 where it began.
TEST_F(EnemyTest, TheWallopFiresItsVolleysAlternatingThenTurnsBack)
{
    Build("", room);
    actor_t *w = nullptr;
    SpawnPatrollingEnemy(wallop, 6, 4, 0);
    // The spawn function hands its actor over in newactor, which has to be read before the next
    // spawn.
    w = newactor;
    ASSERT_EQ(w->obclass, wallop);
    SetActorState(w, &states[S_WALLOP_ATTACK]);
    w->temp3 = 2;
    // A pitch other than 0, so that the check at the end can tell it restored from merely cleared.
    w->yzangle = 12;
    const int32_t x = w->x;
    const int32_t start = GetGameRandomIndex();
    Firing run = RunUntil(w, TH_TurnToPath);
    EXPECT_EQ(run.shots, 2);
    EXPECT_EQ(GetGameRandomIndex(), start + 2) << "one pitch byte a volley";
    EXPECT_EQ(w->temp2, 0) << "missile, big shuriken, and back";
    EXPECT_EQ(w->yzangle, 12);
    EXPECT_EQ(w->x, x) << "a wallop stands while it fires";
}

// At x 7 the wall at x 5 stands between it and the player, so the launch must turn into a chase
// without any weapon noise.
TEST_F(EnemyTest, ACorvelWithoutALineOfFireChasesInstead)
{
    Build("", walledroom);
    actor_t *a = Stand(b_corvel, 7, 4, 0, &states[S_CORVEL_ATTACK]);
    a->ticcount = 0;
    T_LaunchAttack(a);
    EXPECT_EQ(a->state, ClassState(SK_CHASE, b_corvel));
    EXPECT_EQ(actorvars->weaponnoise, 0);
}

TEST_F(EnemyTest, RoboguardsTurnOneWayToFireAndTheWaitingGroupFollowsThemBack)
{
    Build("", room);
    SpawnPatrollingEnemy(roboguard, 5, 4, 0);
    actor_t *r = newactor;
    SpawnPatrollingEnemy(roboguard, 7, 4, 0);
    actor_t *waiting = newactor;
    SpawnPatrollingEnemy(roboguard, 8, 4, 0);
    actor_t *turning = newactor;
    SetActorState(waiting, &states[S_ROBOGUARD_WAIT]);
    SetActorState(turning, &states[S_ROBOGUARD_TURNTOFIRE]);
    // Already facing where it wants to fire and never ticked here, so only the group's release
    // could change its state, and that must pick out waiting members alone.
    turning->temp1 = turning->movedir = 3;

    // Directions run from 0 to 15. temp1 is the one to fire in, and destx is the patrol direction
    // to come back to.
    r->movedir = 14;
    r->destx = 14;
    r->temp1 = 1;
    SetActorState(r, &states[S_ROBOGUARD_TURNTOFIRE]);
    std::vector<int32_t> dirs;
    while (r->state->think == TH_TurnToFire && dirs.size() < 20)
    {
        ActorTick(r);
        dirs.push_back(r->movedir);
    }
    // 15 steps on to 0, so the turn goes through the wrap. The repeated 1 is the tic that finds
    // the direction reached and moves on to the attack.
    EXPECT_EQ(dirs, (std::vector<int32_t>{15, 0, 1, 1}));
    EXPECT_EQ(r->state, &states[S_ROBOGUARD_ATTACK]);
    const int32_t x = r->x;
    Firing fire = RunUntil(r, TH_TurnToPath);
    EXPECT_EQ(fire.shots, 1);
    EXPECT_EQ(r->x, x) << "a roboguard stands while it fires";
    Firing back = RunUntil(r, TH_RoboPatrol);
    // 13 steps lead from 1 up to 14, and one more tic finds the direction reached: 14 tics, where
    // turning the shorter way would need only 3 steps.
    EXPECT_EQ(back.tics, 14) << "from 1 on round to 14, the same way";
    EXPECT_EQ(r->movedir, 14);
    EXPECT_EQ(waiting->state, &states[S_ROBOGUARD_PATH]);
    EXPECT_EQ(turning->state, &states[S_ROBOGUARD_TURNTOFIRE]);
}

// Eight directions, two apart for a quarter turn: 0 is east, 2 north, 4 west and 6 south, with
// north as negative y. Only the sign of the momentum is checked, so the patrol speed may change
// freely.
TEST_F(EnemyTest, APatrolThatLostItsMomentumTakesItUpAgainAlongItsDirection)
{
    Build("", room);
    const struct
    {
        int32_t movedir;
        int32_t signx, signy;
    } cases[] = {{0, 1, 0}, {2, 0, -1}, {4, -1, 0}, {6, 0, 1}, {NODIR8, 0, 0}};
    // Without a direction both momenta must stay 0.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.movedir);
        SpawnPatrollingEnemy(highguard, 6, 4, 0);
        actor_t *a = newactor;
        a->momx = a->momy = 0;
        a->movedir = c.movedir;
        a->ticcount = 3; // not the frame's end: no look around
        T_Path(a);
        EXPECT_EQ((a->momx > 0) - (a->momx < 0), c.signx);
        EXPECT_EQ((a->momy > 0) - (a->momy < 0), c.signy);
        RemoveObj(a);
    }
}

TEST_F(EnemyTest, ABladeIsPassableOnItsOpenFramesAndSolidOnItsClosedOnes)
{
    Build("", room);
    const struct
    {
        // Bit 0x08 alone is an open frame. Bit 0x04 makes the blade solid, and it wins when both
        // are set, as in 0x0C.
        uint8_t condition;
        bool solid;
    } cases[] = {{0x08, false}, {0x04, true}, {0x0C, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.condition);
        // The state lives on the stack and the actor points to it, so the blade must be removed
        // before this pass of the loop ends.
        const state_t frame = {0, 1, 0, TH_Path, c.condition, 0, 0};
        actor_t *blade = SpawnActorAtTile(6, 4, &frame, obclass_t::blade);
        // The flag starts as the opposite of what is expected, so the check passes only if T_Path
        // really sets or clears it.
        blade->flags = c.solid ? 0 : FL_SOLID;
        blade->movedir = NODIR8;
        T_Path(blade);
        EXPECT_EQ((blade->flags & FL_SOLID) != 0, c.solid);
        EXPECT_EQ(blade->momx | blade->momy, 0) << "a blade without direction stays put";
        RemoveObj(blade);
    }
}

} // namespace
