// Hazards, traps and guns on small real levels: the damage they deal, their random start frames,
// the gas trap's rise and fall, the boulder dropper, the wall guns, the springs, and the
// touchplates that arm and disarm them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_hazard.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "kv_testreset.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"
#include "world_fixture.h"

namespace
{

// One room of area 1: interior tiles x 2..9, y 3..5, the player at (2, 3).
const char *const room = "##########\n"
                         "#P.......#\n"
                         "#........#\n"
                         "#........#\n"
                         "##########\n";
// The same room with a bouncing-spring tile s at (2, 5) and a gas grate g at (5, 4).
const char *const traproom = "##########\n"
                             "#P.......#\n"
                             "#...g....#\n"
                             "#s.......#\n"
                             "##########\n";
const char *const traplegend = "s  wall 108 info 3\ng  wall 108 sprite 192\n";

// The helpers work on the game's globals (playerobjects, actorat, actorlisthead, the touchplate
// tables), so a test calls Build first and the helpers act on that level. Spawn functions return
// nothing to these tests: the new actor is picked up from newactor, which has to be read before
// the next spawn replaces it.
struct HazardTest : WorldTest
{
    static actor_t *Player()
    {
        return playerobjects[0];
    }
    static int32_t Health()
    {
        return PlayerStateOf(Player())->health;
    }
    // Puts the player on a tile at once, with no movement code, collision check or trigger in
    // between. Height and area are left as they were, so a test that needs another z sets it
    // itself.
    static void MovePlayer(int32_t tilex, int32_t tiley)
    {
        actor_t *p = Player();
        // The old slot is emptied only if it still holds the player. Another actor may have been
        // entered there since, and clearing it blindly would take that one off the map.
        if (actorat[p->tilex][p->tiley] == p)
        {
            actorat[p->tilex][p->tiley] = nullptr;
        }
        p->tilex = static_cast<uint8_t>(tilex);
        p->tiley = static_cast<uint8_t>(tiley);
        // Positions are 16.16 fixed point with one tile as 0x10000, so adding 0x8000 gives the
        // tile's centre: tile 5 becomes 0x58000.
        p->x = p->drawx = (tilex << 16) + 0x8000;
        p->y = p->drawy = (tiley << 16) + 0x8000;
        // Whatever the slot of the new tile held is overwritten without a check.
        actorat[tilex][tiley] = p;
    }
    // Runs this one actor for a number of tics. The player and the other actors get no tic of
    // their own, so a change seen afterwards comes from the ticked actor, and a boulder or flame
    // it releases waits where it appeared.
    static void Tick(actor_t *actor, int32_t tics)
    {
        for (int32_t i = 0; i < tics; i++)
        {
            ActorTick(actor);
        }
    }
    // Returns the first actor of the class in list order, or null if there is none. The second
    // argument leaves one actor out, which is needed where a trap and what it emits share a class,
    // as the wall fire shooter and its flame do.
    static actor_t *First(int32_t obclass, const actor_t *besides = nullptr)
    {
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == obclass && a != besides)
            {
                return a;
            }
        }
        return nullptr;
    }
    static int32_t Count(int32_t obclass)
    {
        int32_t n = 0;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            n += a->obclass == obclass ? 1 : 0;
        }
        return n;
    }
    // The map stores a plate's index plus one, with 0 for no plate. A tile without a plate
    // therefore gives -1, which callers rule out before they use the result as an index.
    static int32_t PlateAt(int32_t tilex, int32_t tiley)
    {
        return touchplateat[tilex][tiley] - 1;
    }
    // Fires a plate as a step on it would, and runs the touchplates once.
    static void FirePlate(int32_t plate)
    {
        // The flag stays set after the run while the plate is spent. Firing the same plate again
        // takes another RunTouchplates in between, which clears the flag once the plate is ready.
        touchtriggered[plate] = 1;
        RunTouchplates();
    }
};

// Each class has a full value at difficulty 3 and half of it, rounded down, at the lower
// difficulties tried here: the spear's 7 becomes 3 and the pillar's 1 becomes 0. The lowguard row
// shows that a class that is no hazard gets 1.
TEST_F(HazardTest, DamageFollowsTheClassTheDifficultyAndTheBattleOption)
{
    Build("", room);
    struct
    {
        int32_t obclass;
        int32_t difficulty;
        bool battle;
        int32_t dangerdamage;
        int32_t damage;
    } const cases[] = {
        {firejet, 3, false, -1, 6},
        {firejet, 2, false, -1, 3},
        {blade, 3, false, -1, 6},
        {blade, 0, false, -1, 3},
        {crushcol, 3, false, -1, 10},
        {crushcol, 1, false, -1, 5},
        {boulder, 3, false, -1, 50},
        {boulder, 2, false, -1, 25},
        {spear, 3, false, -1, 7},
        {spear, 0, false, -1, 3},
        {gasgrate, 3, false, -1, 20},
        {gasgrate, 0, false, -1, 10},
        {pillar, 3, false, -1, 1},
        {pillar, 2, false, -1, 0},
        {lowguard, 3, false, -1, 1},
        // A battle's own danger damage stands whatever the class and difficulty.
        {spear, 0, true, 40, 40},
        {boulder, 3, true, 2, 2},
        {wallfire, 1, true, 0, 0},
        // -1 leaves it to the class; outside a battle the option is not read.
        {gasgrate, 1, true, -1, 10},
        {spear, 3, false, 40, 7},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "class " << c.obclass << " difficulty " << c.difficulty
                                        << " battle " << c.battle);
        // A zeroed actor on the stack is enough: it is never linked into the level, and the class
        // is the one field given a value.
        actor_t hazard = {};
        hazard.obclass = c.obclass;
        gamestate.difficulty = c.difficulty;
        battleactive = c.battle ? 1 : 0;
        gamestate.battleoptions[BO_DANGERDAMAGE] = c.dangerdamage;
        // The random index must stand still. The wallfire row is the telling one, since wall fire
        // outside a battle does draw a byte; with the battle's own damage set it must not.
        const int32_t before = GetGameRandomIndex();
        EXPECT_EQ(HazardDamage(&hazard), c.damage);
        EXPECT_EQ(GetGameRandomIndex(), before) << "no game random number drawn";
    }
    // battleactive is a global, so it is put back to 0 here whatever the last row of the table
    // was.
    battleactive = 0;
}

TEST_F(HazardTest, WallFireAddsAnEighthOfARandomByte)
{
    Build("", room);
    actor_t flame = {};
    flame.obclass = wallfire;
    for (int32_t difficulty : {3, 1})
    {
        for (int32_t index : {0, 100, 2047})
        {
            SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " index " << index);
            gamestate.difficulty = difficulty;
            SetGameRandomIndex(index);
            // The generator steps its index first and reads afterwards, so the byte used is the
            // one after the index that was set. Masking with the table size less one wraps the
            // index, which works only for a size that is a power of two.
            const int32_t byte = randombytes[(index + 1) & (RANDOMTABLESIZE - 1)];
            // The random part is added before the halving. A byte of 200 gives 10 + 25 = 35 at
            // difficulty 3, and 35 >> 1 = 17 at difficulty 1.
            const int32_t full = 10 + (byte >> 3);
            EXPECT_EQ(HazardDamage(&flame), difficulty == 3 ? full : full >> 1);
            EXPECT_EQ(GetGameRandomIndex(), (index + 1) & (RANDOMTABLESIZE - 1));
        }
    }
}

TEST_F(HazardTest, SpawnersStartOnARandomFrameDrawnInOrder)
{
    Build(traplegend, traproom);
    struct
    {
        const char *what;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own tile and arguments.
        void (*spawn)();
        int32_t first; // the chain's first slot; its frames count down from there
        // The length of the chain is also the modulus of the random skip, so the skip runs from 0
        // to frames - 1 and the start stays inside the chain.
        int32_t frames;
    } const cases[] = {
        {"floor spear", [] { SpawnSpearTrap(3, 3, 1); }, S_SPEAR_FLOOR, 16},
        {"ceiling spear", [] { SpawnSpearTrap(4, 3, 0); }, S_SPEAR_CEILING, 16},
        {"spinning floor blade", [] { SpawnBladeTrap(5, 3, 8, 1, 1); }, S_SPINBLADE_FLOOR, 16},
        {"spinning ceiling blade", [] { SpawnBladeTrap(6, 3, 8, 0, 1); }, S_SPINBLADE_CEILING, 16},
        {"floor blade", [] { SpawnBladeTrap(7, 3, 8, 1, 0); }, S_BLADE_FLOOR, 16},
        {"ceiling blade", [] { SpawnBladeTrap(8, 3, 8, 0, 0); }, S_BLADE_CEILING, 16},
        {"floor firejet", [] { SpawnFirejetTrap(3, 4, 8, 1); }, S_FIREJET_FLOOR, 22},
        {"ceiling firejet", [] { SpawnFirejetTrap(4, 4, 8, 0); }, S_FIREJET_CEILING, 22},
        {"floor column", [] { SpawnCrushColumn(5, 4, 0); }, S_FLOORCOLUMN, 8},
        {"rising column", [] { SpawnCrushColumn(6, 4, 1); }, S_RISINGCOLUMN, 8},
    };
    // Several starts, so that the columns' large skips come up too.
    for (int32_t start : {0, 37, 901, 2040})
    {
        SetGameRandomIndex(start);
        // The index is followed by hand through all ten spawns and the spring, eleven draws from
        // each start. It is not set again between them, so a spawner that drew twice or not at all
        // would put the later rows out of step.
        int32_t index = start;
        for (const auto &c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << " from index " << start);
            index = (index + 1) & (RANDOMTABLESIZE - 1);
            // A byte of 200 with 22 frames gives a skip of 2, and the jet then starts on
            // states[first - 2].
            const int32_t skip = randombytes[index] % c.frames;
            c.spawn();
            EXPECT_EQ(newactor->state, &states[c.first - skip]);
            EXPECT_EQ(GetGameRandomIndex(), index) << "one byte each, in spawn order";
            // A rising column keeps the height it has gained in temp1. One that starts in the
            // middle of its chain needs the value it would have had by then, or it would sink by a
            // different amount than it rose.
            if (c.first == S_RISINGCOLUMN)
            {
                // Frames 1..6 rise, two tics of four each.
                const int32_t risen = skip < 1 ? 0 : (skip > 7 ? 6 : skip - 1);
                // A skip of 0 gives 0, a skip of 3 means two frames risen and 16, and a skip of 7
                // means all six and 48.
                EXPECT_EQ(newactor->temp1, 8 * risen);
            }
        }
        index = (index + 1) & (RANDOMTABLESIZE - 1);
        SpawnSpringPad(2, 5);
        EXPECT_EQ(newactor->state, &states[S_SPRING_BOUNCE]);
        // The spring pad differs from the traps above: its state is fixed and the random byte sets
        // the wait instead, from 1 to 105 tics. A byte of 104 gives 105, and a byte of 105 gives 1
        // again.
        EXPECT_EQ(newactor->ticcount, randombytes[index] % 105 + 1);
        EXPECT_EQ(GetGameRandomIndex(), index);
    }
}

TEST_F(HazardTest, TheGasRisesOverSeventyTicsAndFallsOverThirtyFive)
{
    // The plate T at (6, 3) lets out the gas of the grate at (4, 4).
    Build("T  wall 108 sprite 68\ng  wall 108 sprite 192 info 0x0603\n", "##########\n"
                                                                         "#P...T...#\n"
                                                                         "#..g.....#\n"
                                                                         "#........#\n"
                                                                         "##########\n");
    actor_t *grate = First(gasgrate);
    ASSERT_NE(grate, nullptr);
    const int32_t plate = PlateAt(6, 3);
    ASSERT_GE(plate, 0);
    // The mask keeps the player's health unchanged through the whole release, and its flag can
    // then be checked for being cleared when the gas ends.
    Player()->flags |= FL_GASMASK;
    const int32_t health = Health();
    FirePlate(plate);
    ASSERT_EQ(actorvars->gasactive, 1);
    ASSERT_EQ(grate->state, &states[S_GASGRATE_WORKING]);
    // The levels follow two straight lines, rounded down. Rising, the level is 16 * tic / 70, so
    // tic 35 gives 8 and tic 69 gives 15. Falling, it is 16 * (1050 - tic) / 35, so tic 1016 gives
    // 15 and tic 1033 gives 7. The rows on either side of 70 and 1015 pin the ends of the plateau.
    struct
    {
        int32_t tic;
        int32_t level;
    } const checks[] = {
        {1, 0},    {5, 1},     {35, 8},    {69, 15},  {70, 16},  {71, 16},
        {500, 16}, {1015, 16}, {1016, 15}, {1033, 7}, {1049, 0},
    };
    int32_t tic = 0;
    for (const auto &c : checks)
    {
        // Only the tics since the last check are run, so the rows have to stand in rising order of
        // tic.
        Tick(grate, c.tic - tic);
        tic = c.tic;
        EXPECT_EQ(actorvars->gaslevel, c.level) << "tic " << tic;
        EXPECT_EQ(actorvars->gasactive, 1) << "tic " << tic;
    }
    // This is tic 1050. The level already reads 0 at tic 1049 while the gas still counts as
    // active; it takes this last tic to clear gasactive, disarm the grate and return it to idle.
    Tick(grate, 1);
    EXPECT_EQ(actorvars->gaslevel, 0);
    EXPECT_EQ(actorvars->gasactive, 0);
    EXPECT_EQ(grate->state, &states[S_GASGRATE_IDLE]);
    EXPECT_FALSE(grate->flags & FL_ARMED);
    EXPECT_EQ(Health(), health) << "the mask kept the gas out";
    EXPECT_FALSE(Player()->flags & FL_GASMASK) << "the mask is spent";
    EXPECT_EQ(PlayerStateOf(Player())->protectiontime, 1);

    // The plate is ready again, and the gas comes again.
    RunTouchplates();
    EXPECT_EQ(touchtriggered[plate], 0);
    FirePlate(plate);
    EXPECT_EQ(actorvars->gasactive, 1);
    EXPECT_EQ(grate->state, &states[S_GASGRATE_WORKING]);
    EXPECT_TRUE(grate->flags & FL_ARMED);
}

TEST_F(HazardTest, TheGasHurtsTheUnmaskedEveryHundredAndSixTics)
{
    struct
    {
        bool mask;
        int32_t loss;
    } const cases[] = {{false, 20}, {true, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.mask ? "masked" : "unmasked");
        Build(traplegend, traproom);
        // Difficulty 3 gives the grate its full damage of 20; at a lower one the expected losses
        // would be 10.
        gamestate.difficulty = 3;
        actor_t *grate = First(gasgrate);
        ASSERT_NE(grate, nullptr);
        actor_t *guard = Enemy(lowguard, 7, 5);
        guard->flags |= FL_ATTACKMODE;
        const int32_t guardhp = guard->hitpoints;
        if (c.mask)
        {
            Player()->flags |= FL_GASMASK;
        }
        const int32_t health = Health();
        // The grate is armed directly, since this room has no touchplate to do it.
        ActivateTrap(grate);
        // The tics are split as 105 and 1 to pin the first hit to tic 106 exactly.
        Tick(grate, 105);
        EXPECT_EQ(Health(), health) << "not before the hiss runs out";
        Tick(grate, 1);
        EXPECT_EQ(Health(), health - c.loss);
        // The guard loses the same 20 in both rows, so the player's mask protects the player
        // alone.
        EXPECT_EQ(guard->hitpoints, guardhp - 20) << "enemies have no masks";
    }
}

// The gun stands at (3, 4) and faces east. A player at x 6 is three tiles away and is hit, while x
// 7 is four away and is not, which fixes the reach from both sides.
TEST_F(HazardTest, AnAimedGunFiresOnlyAlongItsRow)
{
    struct
    {
        const char *where;
        int32_t tilex, tiley;
        bool fires;
    } const cases[] = {
        {"three tiles ahead in its row", 6, 4, true},
        {"four tiles ahead: out of reach", 7, 4, false},
        {"a row aside", 6, 5, false},
        {"behind it", 2, 4, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.where);
        Build("", room);
        gamestate.difficulty = 3;
        SpawnAimedGun(patrolgun, 3, 4, 0);
        actor_t *gun = newactor;
        MovePlayer(c.tilex, c.tiley);
        const int32_t health = Health();
        // Thirty tics leave time to look, open and shoot at least once. Only the gun is ticked, so
        // any loss of health is its doing.
        Tick(gun, 30);
        EXPECT_EQ(Health() < health, c.fires);
        // The target is checked along with the health: a gun that cannot hit the player must not
        // have locked on to the player either.
        EXPECT_EQ(gun->target == Player(), c.fires);
        if (c.fires)
        {
            EXPECT_EQ(Player()->target, gun) << "the player turns on the gun";
            // Out of its row it closes and looks again.
            MovePlayer(6, 5);
            // Twelve tics are enough to finish the shooting frames, drop the target and come back
            // to the looking state.
            Tick(gun, 12);
            EXPECT_EQ(gun->target, nullptr);
            EXPECT_EQ(gun->state, &states[S_GUN_LOOK]);
        }
    }
}

// The gun stands at (5, 4), and the player is placed directly above it and then directly below it,
// sides that a gun facing east would not cover.
TEST_F(HazardTest, AFourWayGunFiresOnAnySideOnceAFrame)
{
    for (int32_t tiley : {3, 5})
    {
        SCOPED_TRACE(tiley);
        Build("", room);
        // The difficulty has to be set before the spawn, because the gun takes its hit points when
        // it is created and the check below reads the row for difficulty 3.
        gamestate.difficulty = 3;
        SpawnFourWayGun(5, 4);
        actor_t *gun = newactor;
        EXPECT_EQ(gun->hitpoints, 3 * starthitpoints[3][patrolgun]);
        MovePlayer(5, tiley);
        const int32_t health = Health();
        // The first tic finds the player and enters the firing frame. The next four do no harm and
        // the one after them does, so the shot falls on the sixth tic after the spawn.
        Tick(gun, 1);
        ASSERT_EQ(gun->state, &states[S_FOURWAYGUN_FIRE]);
        Tick(gun, 4);
        EXPECT_EQ(Health(), health) << "it fires in the middle of its frame";
        Tick(gun, 1);
        EXPECT_LT(Health(), health);
        // The gun hits to either side without turning, so code that needs the direction of a shot
        // cannot take it from this angle.
        EXPECT_EQ(gun->angle, 0) << "its angle is left as it was";
    }
}

TEST_F(HazardTest, ADropperDropsUnlessABossOrAnotherWeightIsUnderIt)
{
    struct
    {
        const char *what;
        int32_t obclass; // -1 none
        bool drops;
    } const cases[] = {
        {"nothing", -1, true},         {"a guard", lowguard, true},
        {"b_corvel", b_corvel, false}, {"b_roboboss", b_roboboss, false},
        {"a wallop", wallop, false},   {"a pillar", pillar, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", room);
        SpawnBoulderDropper(5, 4, 1);
        actor_t *dropper = newactor;
        // The flag is set by hand in place of ActivateTrap or a plate, so the 36 tics of the pass
        // are counted from the spawn.
        dropper->flags |= FL_ARMED;
        actor_t *under = nullptr;
        // A pillar is no enemy and has a spawn function of its own. The class -1 skips both
        // branches and leaves the tile empty, with under still null.
        if (c.obclass == pillar)
        {
            SpawnMovingPillar(5, 4, 0, 8, 0);
            under = newactor;
        }
        else if (c.obclass >= 0)
        {
            under = Enemy(c.obclass, 5, 4);
        }
        // One pass of the dropper takes 36 tics, and the drop comes on the last of them.
        Tick(dropper, 35);
        EXPECT_EQ(Count(boulder), 0) << "not before the end of its pass";
        Tick(dropper, 1);
        ASSERT_EQ(Count(boulder), c.drops ? 1 : 0);
        if (c.drops)
        {
            actor_t *rock = First(boulder);
            EXPECT_EQ(rock->state, &states[S_BOULDER_FALL]);
            EXPECT_EQ(rock->z, 0);
            // The spawner was given direction 1 of four and the boulder carries movedir 2 of
            // eight: a quarter direction is doubled. The same step turns direction 1 into 2 for
            // the moving firejets.
            EXPECT_EQ(rock->movedir, 2);
            EXPECT_EQ(rock->link, dropper);
            // The boulder remembers who stood under the dropper at the moment of the drop, and
            // null if nobody did. The crush on landing goes by this pointer.
            EXPECT_EQ(rock->target, under);
            EXPECT_TRUE(rock->flags & FL_ACTIVE);
        }
        DeactivateTrap(dropper);
        // Seventy-two tics are two full passes, so a dropper that was still armed would have let
        // go twice more. The first boulder gets no tics here, so it stays in the count.
        Tick(dropper, 72);
        EXPECT_EQ(Count(boulder), c.drops ? 1 : 0) << "a disarmed dropper drops nothing";
    }
}

// In the legend, info 0x0603 names the plate a trap obeys by its tile, x 6 in the high byte and y
// 3 in the low byte. A grid's first character is tile (1, 2), which puts T in the sixth column at
// (6, 3) and the shooter f in the west wall at (1, 4).
TEST_F(HazardTest, ATouchplateArmsItsTrapsAndTheNextStepDisarmsThem)
{
    // The plate T at (6, 3); a dropper, a fixed blade and a wall fire shooter obey it.
    Build("T  wall 108 sprite 68\n"
          "d  wall 108 sprite 278 info 0x0603\n"
          "b  wall 108 sprite 156 info 0x0603\n"
          "f  wall 1 sprite 140 info 0x0603\n",
          "##########\n"
          "#P...T...#\n"
          "f..d...b.#\n"
          "#........#\n"
          "##########\n");
    // The dropper is found under the class inerttype, which says nothing about dropping. The
    // lookup relies on no other actor of that class coming earlier in the list.
    actor_t *dropper = First(inerttype);
    actor_t *blad = First(blade);
    actor_t *shooter = First(wallfire);
    ASSERT_NE(dropper, nullptr);
    ASSERT_NE(blad, nullptr);
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->areanumber, 1) << "it burns into the room in front of it";
    const int32_t plate = PlateAt(6, 3);
    actor_t *const traps[] = {dropper, blad, shooter};
    for (actor_t *t : traps)
    {
        EXPECT_FALSE(t->flags & FL_ARMED) << ClassName(t->obclass);
    }
    FirePlate(plate);
    for (actor_t *t : traps)
    {
        EXPECT_TRUE(t->flags & FL_ARMED) << ClassName(t->obclass);
        EXPECT_TRUE(t->flags & FL_ACTIVE) << ClassName(t->obclass);
    }
    EXPECT_EQ(blad->momx, 0) << "a fixed blade stays where it is";
    EXPECT_EQ(blad->momy, 0);

    Tick(shooter, 26);
    // Shooter and flame are both of class wallfire, so the shooter has to be left out or the
    // search could return it.
    actor_t *flame = First(wallfire, shooter);
    ASSERT_NE(flame, nullptr) << "the armed shooter spits fire at the end of its pass";
    EXPECT_EQ(flame->z, groundz);
    EXPECT_EQ(flame->movedir, 0);

    RunTouchplates(); // the plate is ready again once nobody stands on it
    // The same plate now has the opposite effect: a step toggles the traps rather than setting
    // them, so the number of firings decides whether they end armed.
    FirePlate(plate);
    for (actor_t *t : traps)
    {
        EXPECT_FALSE(t->flags & FL_ARMED) << ClassName(t->obclass);
    }
}

// Direction 8 means no movement and gives NODIR8. Directions 0 and 1 are east and north, and north
// lowers y, since y grows towards the south.
TEST_F(HazardTest, FixedJetsStandAndMovingOnesGoTheirWay)
{
    Build("", room);
    struct
    {
        int32_t direction;
        int32_t movedir;
        int32_t dx, dy; // the sign of the move
    } const cases[] = {{8, NODIR8, 0, 0}, {0, 0, 1, 0}, {1, 2, 0, -1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.direction);
        SpawnFirejetTrap(5, 4, c.direction, 1);
        actor_t *jet = newactor;
        EXPECT_EQ(jet->movedir, c.movedir);
        const int32_t x = jet->x;
        const int32_t y = jet->y;
        Tick(jet, 6);
        EXPECT_EQ(jet->x > x ? 1 : (jet->x < x ? -1 : 0), c.dx);
        EXPECT_EQ(jet->y > y ? 1 : (jet->y < y ? -1 : 0), c.dy);
        // The rows share one level and one tile, so each jet is taken out before the next one is
        // spawned there.
        RemoveObj(jet);
    }
}

TEST_F(HazardTest, ABouncingSpringThrowsWhatStandsOnItUpToHeightFive)
{
    for (const char *height : {"height 2\n", "height 1\n"})
    {
        SCOPED_TRACE(height);
        Build(traplegend, traproom, height);
        SpawnSpringPad(2, 5);
        actor_t *pad = newactor;
        actor_t *guard = Enemy(lowguard, 2, 5);
        SetActorState(pad, &states[S_SPRING_BOUNCE - 1]);
        // With the bounce frame just past and no tics left on this one, a direct call to T_Spring
        // does the throw at once, without the pad's random wait.
        pad->ticcount = 0;
        T_Spring(pad);
        if (levelfloors < 2)
        {
            // The floor of a one-floor level is above height 5: nothing to throw.
            EXPECT_EQ(guard->momz, 0);
            continue;
        }
        ASSERT_LT(guard->momz, 0);
        // Rising against gravity, that speed runs out after momz^2 / 2 gravity: at height 5.
        const int64_t rise = static_cast<int64_t>(guard->momz) * guard->momz /
                             (2 * static_cast<int64_t>(gravity) * 65536);
        // Z grows downwards, so a negative momz rises and the peak is z less the rise. The rise is
        // speed squared over twice the gravity, with a further 65536 to turn 16.16 into whole
        // units. The square needs 64 bits: a speed of 0x40000 alone gives 2^36. The tolerance of 1
        // takes up the rounding.
        EXPECT_NEAR(guard->z - rise, 5, 1);
        // The smallest speed that is not zero. A second throw would replace it with a much larger
        // one, so finding it unchanged proves that the pad left the guard alone.
        guard->momz = -1;
        T_Spring(pad);
        EXPECT_EQ(guard->momz, -1) << "only what is at rest is thrown";
    }
}

TEST_F(HazardTest, ASpearHurtsAPlayerOnItAtTheEndOfADamagingFrame)
{
    Build("", room);
    gamestate.difficulty = 3;
    SpawnSpearTrap(5, 4, 1);
    actor_t *spike = newactor;
    // The spawner picks a random frame, so the state is set by hand to a known damaging one.
    SetActorState(spike, &states[S_SPEAR_FLOOR]);
    // T_Hazard is called directly here and below. ActorTick would also count the frame down and
    // move on to the next one, while this way the test decides what ticcount the function sees.
    T_Hazard(spike);
    EXPECT_TRUE(spike->flags & FL_SOLID) << "solid while nobody stands on it";
    MovePlayer(5, 4);
    const int32_t health = Health();
    spike->ticcount = 1;
    T_Hazard(spike);
    // The spear gives up being solid while the player is on its tile.
    EXPECT_FALSE(spike->flags & FL_SOLID);
    EXPECT_EQ(Health(), health) << "not before the frame ends";
    spike->ticcount = 0;
    T_Hazard(spike);
    EXPECT_EQ(Health(), health - 7);
    // A lowered frame hurts nobody and lets the way free.
    SetActorState(spike, &states[S_SPEAR_FLOOR - 6]);
    spike->ticcount = 0;
    // The player steps off first. A spear also lets go of FL_SOLID when somebody stands on it, so
    // with the player still there the next check would not show what the lowered frame does.
    MovePlayer(2, 3);
    T_Hazard(spike);
    EXPECT_FALSE(spike->flags & FL_SOLID);
}

TEST_F(HazardTest, AFallingBoulderCrushesWhatStoodUnderItsDropper)
{
    struct crushcase_t
    {
        const char *name;
        int32_t obclass; // player: the player steps under it
        int32_t violence;
        // The two guard rows at 0x8FFF and 0x9000 fix the reach: a victim is crushed as long as it
        // is less than 0x9000 off the centre, a little over half a tile.
        int32_t awayx; // moved off the tile by this much after the drop
        int32_t rise;  // standing this much higher after the drop
        bool crushed;
        int32_t state; // the victim's state after a crush, -1 the class's crushed row
    };
    const crushcase_t cases[] = {
        {"a player", player, 3, 0, 0, true, -1},
        {"a guard, full violence", lowguard, 3, 0, 0, true, S_FLATTENED},
        {"a guard, no gore", lowguard, 0, 0, 0, true, -1},
        {"a guard that stepped aside", lowguard, 3, 0x9000, 0, false, -1},
        {"a guard just within reach", lowguard, 3, 0x8FFF, 0, true, S_FLATTENED},
        {"a guard 50 up", lowguard, 3, 0, 50, false, -1},
    };
    for (const crushcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        gamestate.violence = c.violence;
        gamestate.difficulty = 3;
        SpawnBoulderDropper(5, 4, 1);
        actor_t *dropper = newactor;
        dropper->flags |= FL_ARMED;
        actor_t *victim = nullptr;
        if (c.obclass == player)
        {
            MovePlayer(5, 4);
            victim = Player();
        }
        else
        {
            victim = Enemy(c.obclass, 5, 4);
        }
        Tick(dropper, 36);
        actor_t *rock = First(boulder);
        ASSERT_NE(rock, nullptr);
        // The aim must be in place before the victim is moved; the rows then test whether the
        // landing checks the position again instead of trusting the pointer.
        ASSERT_EQ(rock->target, victim);
        // Only the exact position moves, while tilex and the map slot stay as they were. The rows
        // thus show that the crush goes by distance and not by tile.
        victim->x += c.awayx;
        victim->z -= c.rise;
        int32_t tics = 0;
        // The loop follows the state's think function and not a tic count, so it ends on landing
        // whatever the length of the fall. The limit of 100 keeps a boulder that never lands from
        // hanging the test.
        while (rock->state->think == TH_BoulderFall && tics < 100)
        {
            ActorTick(rock);
            tics++;
        }
        ASSERT_EQ(rock->state, &states[S_BOULDER_ROLL]) << "the boulder landed and rolls";
        EXPECT_EQ(rock->z, groundz);
        EXPECT_EQ(rock->target == nullptr, c.crushed) << "a crush ends the aim";
        EXPECT_EQ((victim->flags & FL_DYING) != 0, c.crushed);
        if (!c.crushed)
        {
            continue;
        }
        if (c.obclass == player)
        {
            EXPECT_LE(Health(), 0) << "200 hurts more than a whole life";
            continue;
        }
        EXPECT_EQ(victim->hitpoints, 0);
        // The bitwise or is zero only if all three speeds are zero.
        EXPECT_EQ(victim->momx | victim->momy | victim->momz, 0);
        // With full violence the guard ends in the shared S_FLATTENED state. Without gore it takes
        // the crushed state of its own class, looked up through SK_CRUSHED.
        const state_t *expected =
            c.state >= 0 ? &states[c.state] : ClassState(SK_CRUSHED, c.obclass);
        EXPECT_EQ(victim->state, expected);
    }
}

TEST_F(HazardTest, ARollingBoulderSinksIntoAHoleAndIsGone)
{
    // A hole o on the boulder's row.
    struct sinkcase_t
    {
        const char *name;
        const char *grid;
        int32_t sinktilex; // -1: it never sinks
    };
    // The o is the seventh character of its row, and since rows start at tile x 1 the hole lies at
    // x 7.
    const sinkcase_t cases[] = {
        {"a hole ahead", "##########\n#P.......#\n#.....o..#\n#........#\n##########\n", 7},
        {"no hole", "##########\n#P.......#\n#........#\n#........#\n##########\n", -1},
    };
    for (const sinkcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("o  wall 395\n", c.grid);
        SpawnBoulderDropper(3, 4, 0);
        actor_t *dropper = newactor;
        dropper->flags |= FL_ARMED;
        Tick(dropper, 36);
        actor_t *rock = First(boulder);
        ASSERT_NE(rock, nullptr);
        // The loop below runs all active actors, the dropper among them. Still armed, it would
        // drop a second boulder, and First would no longer turn null when the watched one is gone.
        DeactivateTrap(dropper);
        bool sank = false;
        int32_t sinktics = 0;
        int32_t farthest = rock->tilex;
        for (int32_t tic = 0; tic < 200; tic++)
        {
            // This test has to come first in the loop: once the boulder has left the list, rock
            // points to a removed actor and its fields must not be read.
            if (First(boulder) == nullptr)
            {
                break; // sunk, or crumbled at the far wall
            }
            if (!sank && rock->state == &states[S_BOULDER_SINK])
            {
                sank = true;
                EXPECT_EQ(rock->tilex, c.sinktilex);
                EXPECT_EQ(rock->tiley, 4);
            }
            const int32_t x = rock->x;
            farthest = rock->tilex > farthest ? rock->tilex : farthest;
            TickActiveActors();
            if (sank && First(boulder) != nullptr)
            {
                EXPECT_EQ(rock->x, x) << "a sinking boulder rolls no further";
                sinktics++;
            }
        }
        EXPECT_EQ(sank, c.sinktilex >= 0);
        if (sank)
        {
            EXPECT_EQ(First(boulder), nullptr) << "it sank away";
            // Nine frames of two tics, the first begun on the tic it reached the hole.
            EXPECT_EQ(sinktics, 9 * 2 - 2);
        }
        else
        {
            EXPECT_GE(farthest, 8) << "rolled on over the row";
        }
    }
}

// One whole cycle of a column from its rest frame, the player's height moved as its own tic
// would move it. Returns the tics on which the player was hurt.
struct columnrun_t
{
    std::vector<int32_t> hurttics;
    std::vector<int32_t> damageends; // tics that ended a damaging frame
    int32_t highest = 0;             // the player's smallest z
    int32_t lastz = 0;
    bool linked = false;
    int32_t pressedtics = 0; // tics the player was recorded as standing on it
};

TEST_F(HazardTest, ARisingColumnLiftsItsRiderAndCrushesOnlyOnASingleFloor)
{
    struct risecase_t
    {
        const char *name;
        int32_t floors;
        int32_t besidex; // the player stands this far off the column's centre
        int32_t hurts;   // hits in one cycle
        bool rides;
    };
    const risecase_t cases[] = {
        {"one floor: lifted and crushed twice", 1, 0, 2, true},
        {"more floors: a ride up and down", 3, 0, 0, true},
        {"just off it: untouched", 1, 0x7800, 0, false},
    };
    for (const risecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        gamestate.difficulty = 3;
        // The floor count is overridden after Build, so the same room serves both as a
        // single-floor level and as one with floors above.
        levelfloors = c.floors;
        SpawnCrushColumn(5, 4, 1);
        actor_t *col = newactor;
        SetActorState(col, &states[S_RISINGCOLUMN]);
        // State and temp1 have to agree: the spawner may have started the column partly raised,
        // and a leftover height would upset the check that it ends at 0.
        col->temp1 = 0;
        MovePlayer(5, 4);
        actor_t *pl = Player();
        pl->x += c.besidex;
        pl->z = groundz;
        // A large reserve lets the player live through both hits of 10, so the whole cycle runs on
        // a living rider.
        PlayerStateOf(pl)->health = 1000;
        columnrun_t run;
        run.highest = pl->z;
        // One cycle comes to 15 + 1 + 26 = 42 tics. A change to the length of the column's frames
        // has to be carried over here, or the state check after the loop fails.
        const int32_t cycle = 30 / 2 + 1 + 13 * 2;
        for (int32_t tic = 1; tic <= cycle; tic++)
        {
            const int16_t before = PlayerStateOf(pl)->health;
            // This is read before the tick, because the tick may already move the column to its
            // next frame. Condition bit 0x02 marks a damaging frame, and a ticcount of 0 its last
            // tic.
            if (col->ticcount == 0 && (col->state->condition & 0x02))
            {
                run.damageends.push_back(tic);
            }
            ActorTick(col);
            // Only the column is ticked, so the player's height is brought up to date by hand
            // after each step; without this the rider would not follow the column.
            UpdatePlayerHeight(pl, PlayerStateOf(pl));
            if (PlayerStateOf(pl)->health < before)
            {
                run.hurttics.push_back(tic);
                EXPECT_EQ(before - PlayerStateOf(pl)->health, 10);
            }
            run.highest = pl->z < run.highest ? pl->z : run.highest;
            // The ride ties both together, each linked to the other. The result is gathered over
            // the cycle, so it still holds after the rider is let go.
            run.linked = run.linked || (pl->link == col && col->link == pl);
        }
        EXPECT_EQ(col->state, &states[S_RISINGCOLUMN]) << "a whole cycle ran";
        EXPECT_EQ(col->temp1, 0) << "it rose as far as it fell";
        ASSERT_EQ(static_cast<int32_t>(run.hurttics.size()), c.hurts);
        for (const int32_t t : run.hurttics)
        {
            EXPECT_NE(std::find(run.damageends.begin(), run.damageends.end(), t),
                      run.damageends.end())
                << "hurt at tic " << t << ", not the end of a damaging frame";
        }
        EXPECT_EQ(run.linked, c.rides);
        if (c.rides)
        {
            EXPECT_LT(run.highest, groundz - 16) << "carried up";
        }
        else
        {
            EXPECT_EQ(run.highest, groundz);
        }
        EXPECT_EQ(pl->z, groundz) << "back on the floor";
    }
}

TEST_F(HazardTest, AFloorColumnHurtsWhoStandsOnItAndPressesHimWhileItIsDown)
{
    struct floorcase_t
    {
        const char *name;
        int32_t besidex;
        int32_t rise; // the player stands this much higher
        int32_t hurts;
        bool pressed;
    };
    const floorcase_t cases[] = {
        {"on it", 0, 0, 2, true},
        {"just off it", 0x5000, 0, 0, false},
        {"20 above it", 0, 20, 0, false},
    };
    for (const floorcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        gamestate.difficulty = 3;
        SpawnCrushColumn(5, 4, 0);
        actor_t *col = newactor;
        SetActorState(col, &states[S_FLOORCOLUMN]);
        MovePlayer(5, 4);
        actor_t *pl = Player();
        pl->x += c.besidex;
        // The player's height is taken from the column, not from the floor, so the 20 in the last
        // row is the gap between the two.
        pl->z = col->z - c.rise;
        // Starting from HM_NORMAL makes sure that an HM_PRESSED seen later was set by the column.
        pl->temp2 = HM_NORMAL;
        PlayerStateOf(pl)->health = 1000;
        int32_t hurts = 0;
        int32_t firstpress = -1;
        const int32_t cycle = 30 / 2 + 1 + 13 * 2;
        for (int32_t tic = 1; tic <= cycle; tic++)
        {
            const int16_t before = PlayerStateOf(pl)->health;
            // Condition bit 0x08 marks a lowered frame. Like the state below, it is read before
            // the tick, because it has to describe the frame the tick runs in.
            const bool lowered = (col->state->condition & 0x08) != 0;
            const bool settling =
                col->state == &states[S_FLOORCOLUMN] || col->state == &states[S_FLOORCOLUMN - 1];
            ActorTick(col);
            hurts += PlayerStateOf(pl)->health < before;
            // Only the first press is examined. It must not come in the rest frame or the one
            // after it, even if those count as lowered.
            if (pl->temp2 == HM_PRESSED && firstpress < 0)
            {
                firstpress = tic;
                EXPECT_TRUE(lowered && !settling) << "pressed only in a later lowered frame";
                EXPECT_EQ(pl->link, col);
            }
        }
        EXPECT_EQ(col->state, &states[S_FLOORCOLUMN]) << "a whole cycle ran";
        EXPECT_EQ(hurts, c.hurts);
        EXPECT_EQ(firstpress > 0, c.pressed);
    }
}

} // namespace

// An actor taken out of the level (an Eluder a collector takes, a body removed) leaves the gun
// that aimed at it with no target in the middle of its shooting frames.
TEST_F(HazardTest, AGunWhoseTargetIsRemovedGoesBackToLooking)
{
    struct
    {
        const char *gun;
        bool fourway;
    } const cases[] = {{"aimed gun", false}, {"four-way gun", true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.gun);
        Build("", room);
        gamestate.difficulty = 3;
        // Tile (9, 3) is outside the aimed gun's row and outside both the row and the column of
        // the four-way gun, so the guard is the one target either gun can take.
        MovePlayer(9, 3);
        if (c.fourway)
        {
            SpawnFourWayGun(5, 4);
        }
        else
        {
            SpawnAimedGun(patrolgun, 3, 4, 0);
        }
        actor_t *gun = newactor;
        // At (6, 4) the guard is three tiles ahead of the aimed gun, just within its reach, and
        // right beside the four-way gun.
        SpawnStandingEnemy(lowguard, 6, 4, 0, false);
        actor_t *victim = newactor;
        // The loop stops on the tic the gun takes its target, so the guard is removed in the
        // middle of the shooting frames and not after them.
        for (int32_t tic = 0; tic < 40 && gun->target != victim; tic++)
        {
            Tick(gun, 1);
        }
        ASSERT_EQ(gun->target, victim);
        RemoveObj(victim);
        // RemoveObj has to clear the gun's pointer itself. Otherwise the tics that follow would
        // have the gun read an actor that is no longer in the level.
        ASSERT_EQ(gun->target, nullptr);
        Tick(gun, 30);
        EXPECT_EQ(gun->target, nullptr);
        EXPECT_EQ(gun->state, &states[c.fourway ? S_FOURWAYGUN_LOOK : S_GUN_LOOK]);
    }
}

TEST_F(HazardTest, AnArmedPillarSlidesTwoTilesUnlessAWallOrAnArrowStopsItFirst)
{
    // The pillar starts at (3, 3) heading east; c is a wall, a an arrow pointing south.
    const struct
    {
        const char *name;
        const char *grid;
        int32_t keepmoving;
        int32_t endx, endy;
        bool stays, armed;
        int32_t secrets; // to find on the level at the end
    } cases[] = {
        {"open floor", room, 0, 5, 3, true, false, 1},
        {"a wall two tiles on", "##########\n#P..c....#\n#........#\n#........#\n##########\n", 0,
         4, 3, true, false, 1},
        {"an arrow turns it and it waits",
         "##########\n#P..a....#\n#........#\n#........#\n"
         "##########\n",
         0, 5, 3, false, false, 2},
        {"an arrow turns it and it goes on",
         "##########\n#P..a....#\n#........#\n#........#\n"
         "##########\n",
         1, 5, 5, true, false, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs fresh globals. A touchtriggered[0] left at 1 by the row before would let
        // the check on the plate succeed without the pillar having touched it.
        ResetGameGlobals();
        Build("c  wall 1\na  wall 108 sprite 78\n", c.grid);
        // Cleared after Build and before the spawn, so the count at the end comes from the pillar
        // alone: one for its spawn, and a second in the row where it turns and waits.
        memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
        SpawnMovingPillar(3, 3, 0, 0, c.keepmoving);
        actor_t *column = newactor;
        // At 2048 a tic, the two tiles of 0x20000 take 64 tics. Even the row with two such slides
        // stays well below the limit of 300.
        ASSERT_EQ(column->momx, 2048);
        ActivateTrap(column);
        // A touchplate on its way is stepped on.
        touchplateat[4][3] = 1;
        // The plate is made by hand. The map value 1 stands for plate 0, which is why
        // touchtriggered[0] is the flag checked below.
        touchplatecount = 1;
        int32_t tics = 0;
        for (; tics < 300 && (column->flags & FL_ARMED); tics++)
        {
            // The think function is called directly, so the pillar moves without its state frames
            // being run.
            T_Pillar(column);
        }
        EXPECT_LT(tics, 300);
        EXPECT_EQ(touchtriggered[0], 1);
        EXPECT_EQ(column->tilex, c.endx);
        EXPECT_EQ(column->tiley, c.endy);
        EXPECT_EQ((column->flags & FL_PILLARSTAYS) != 0, c.stays);
        EXPECT_EQ((column->flags & FL_ARMED) != 0, c.armed);
        EXPECT_EQ(gamestate.levelstats[0], c.secrets);
        if (!c.stays)
        {
            // Movedir counts eighths of a turn from east, so 6 is south, the way the arrow points.
            EXPECT_EQ(column->movedir, 6) << "waits for a push along the arrow";
            // The distance left is back to two whole tiles, ready for the next slide.
            EXPECT_EQ(column->temp1, 0x20000);
        }
    }
}
