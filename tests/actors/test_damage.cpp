// Damage, pain and death: the difficulty rules for players, double damage to the unaware, the
// deaths of each violence level, the death bookkeeping and the level end it can trigger,
// corpses, the blitzguard's playing dead, destroyed statics and items dropped.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"
#include "world_fixture.h"

namespace
{

// One room of area 1: interior tiles x 2..8, y 3..5, the player at (2, 3).
const char *const room = "#########\n"
                         "#P......#\n"
                         "#.......#\n"
                         "#.......#\n"
                         "#########\n";

// Damage is tested in two steps. ApplyDamage lowers the health or hit points, and a later
// Collision call turns the result into pain or death. Tests that need just one of the steps set
// the other's outcome by hand.
struct DamageTest : WorldTest
{
    void SetUp() override
    {
        WorldTest::SetUp();
        Build("", room);
    }
    // An enemy that has seen the player, with the hit points given.
    actor_t *Awake(int32_t obclass, int32_t tilex, int32_t tiley, int16_t hitpoints)
    {
        // FL_ATTACKMODE is what counts as being aware, so hits on this enemy are not doubled. The
        // hit points given replace those the spawn set.
        actor_t *actor = Enemy(obclass, tilex, tiley);
        actor->flags |= FL_ATTACKMODE;
        actor->hitpoints = hitpoints;
        return actor;
    }
    static playerstate_t *Player()
    {
        return PlayerStateOf(playerobjects[0]);
    }
};

TEST_F(DamageTest, DifficultyEasesTheDamagePlayersTake)
{
    // Level 0 cuts 5 to 2, level 1 cuts 5 to 4 and 40 to 30, and levels 2 and 3 let the amount
    // through whole. A hit costs at least 1, even an amount of 0 on level 0.
    struct
    {
        int32_t difficulty;
        int32_t amount;
        int32_t loss;
    } const cases[] = {
        {0, 5, 2}, {1, 5, 4}, {2, 5, 5}, {3, 5, 5}, {0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 40, 30},
    };
    actor_t *p = playerobjects[0];
    ASSERT_NE(p, nullptr);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.difficulty * 1000 + c.amount);
        gamestate.difficulty = c.difficulty;
        Player()->health = 100;
        ApplyDamage(p, c.amount);
        EXPECT_EQ(Player()->health, 100 - c.loss);
        // A player's health is kept in the player state and again in the actor's hit points, and
        // the two must agree after a hit.
        EXPECT_EQ(p->hitpoints, Player()->health);
    }
    // The difficulty is still 1 from the last case. Even eased, 50 is far more than 3, and both
    // copies must stop at 0 and not go negative.
    Player()->health = 3;
    ApplyDamage(p, 50);
    EXPECT_EQ(Player()->health, 0);
    EXPECT_EQ(p->hitpoints, 0);
}

TEST_F(DamageTest, APlayerThatCannotBeHurtTakesNeitherDamageNorDeath)
{
    actor_t *p = playerobjects[0];
    struct
    {
        uint32_t flags;
        uint8_t cheat;
        int32_t battlemode;
    } const cases[] = {
        {FL_GODMODE, 0, BATTLE_NONE},
        {FL_DOGMODE, 0, BATTLE_NONE},
        {0, 1, BATTLE_NONE},
        {0, 0, BATTLE_ELUDER},
    };
    for (const auto &c : cases)
    {
        // The flags are assigned whole, not added to, so the protection of one case cannot leak
        // into the next. The cheat and the battle mode are set again for the same reason.
        p->flags = FL_SHOOTABLE | FL_SOLID | FL_ACTIVE | c.flags;
        woundless = c.cheat;
        gamestate.battlemode = c.battlemode;
        Player()->health = 10;
        ApplyDamage(p, 20);
        EXPECT_EQ(Player()->health, 10);
        // With the health forced to 0, Collision would normally start the death. The protection
        // therefore has to hold there as well as in ApplyDamage.
        Player()->health = 0;
        Collision(p, nullptr, 0, 0);
        EXPECT_FALSE(p->flags & FL_DYING);
    }
}

TEST_F(DamageTest, AHurtPlayerIsMarkedAndAKilledOneFalls)
{
    actor_t *p = playerobjects[0];
    // Level 2 passes damage on unchanged, so the health goes from 10 to 6, which is pain, and then
    // to 0, which is death.
    gamestate.difficulty = 2;
    Player()->health = 10;
    // Starts with a real weapon number, so that the -1 checked at the end can be seen to come from
    // the death.
    Player()->weapon = 1;
    ApplyDamage(p, 4);
    Collision(p, nullptr, 0, 0);
    EXPECT_TRUE(p->flags & FL_HURT);
    EXPECT_FALSE(p->flags & FL_DYING);
    ApplyDamage(p, 6);
    Collision(p, nullptr, 0, 0);
    EXPECT_TRUE(p->flags & FL_DYING);
    EXPECT_EQ(p->state, &states[S_PLAYER_DEATHFALL]);
    EXPECT_EQ(Player()->weapon, -1);
}

TEST_F(DamageTest, AnUnawareEnemyTakesDoubleDamage)
{
    // An unaware guard loses 20 for a hit of 10 and keeps 80. A hit of 20000 doubles to 40000, and
    // 100 - 40000 = -39900 lies below the 16-bit minimum of -32768, so it is held there.
    struct
    {
        bool aware;
        int32_t amount;
        int32_t left;
    } const cases[] = {
        {false, 10, 80},
        {true, 10, 90},
        // A huge hit stops at the bottom of the hit points instead of wrapping round.
        {false, 20000, INT16_MIN},
    };
    for (const auto &c : cases)
    {
        actor_t *guard = Enemy(lowguard, 5, 4);
        guard->hitpoints = 100;
        guard->flags |= c.aware ? FL_ATTACKMODE : 0;
        // Cleared for each case, so the 1 checked below comes from this hit and not from an
        // earlier one.
        actorvars->weaponnoise = 0;
        ApplyDamage(guard, c.amount);
        EXPECT_EQ(guard->hitpoints, c.left);
        EXPECT_EQ(actorvars->weaponnoise, 1);
    }
}

TEST_F(DamageTest, TheViolenceLevelChoosesTheDeath)
{
    // At levels 0 and 1 the gib and burning flags shown give way to the plain death with low gore,
    // while from level 2 a gib death is allowed. Disintegration happens even at level 0. Burning
    // and disintegration are counted at once; the other deaths are counted later, when the fall is
    // finished.
    struct
    {
        int32_t violence;
        uint32_t flags;
        int16_t state;
        bool lowgore;
        bool recorded; // the death is counted at once
    } const cases[] = {
        {0, 0, S_LOWGUARD_DIE, true, false},
        {1, FL_GIBDEATH, S_LOWGUARD_DIE, true, false},
        {1, FL_BURNING, S_LOWGUARD_DIE, true, false},
        {2, 0, S_LOWGUARD_DIE, false, false},
        {2, FL_GIBDEATH, S_GIBDEATH, false, false},
        {3, FL_GIBDEATH, S_GIBDEATH, false, false},
        {3, FL_BURNING, S_BURNDEATH, false, true},
        {0, FL_DISINTEGRATE, S_DISINTEGRATE, false, true},
    };
    // The score follows the class's starting hit points for the difficulty, not the single hit
    // point the guard is given below.
    const int32_t points = 5 * starthitpoints[gamestate.difficulty][lowguard];
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.violence * 0x10000000 + c.flags);
        gamestate.violence = c.violence;
        actor_t *guard = Awake(lowguard, 5, 4, 1);
        guard->flags |= c.flags;
        const int32_t score = gamestate.score;
        const int32_t killed = gamestate.levelstats[5];
        ApplyDamage(guard, 10);
        Collision(guard, playerobjects[0], 0, 0);
        EXPECT_EQ(guard->state, &states[c.state]);
        EXPECT_TRUE(guard->flags & FL_DYING);
        EXPECT_EQ((guard->flags & FL_LOWGORE) != 0, c.lowgore);
        EXPECT_EQ(guard->shapedelta, c.lowgore ? LowGoreShapeDelta(lowguard) : 0);
        // A death recorded at once also takes away FL_SHOOTABLE. In the other cases the flag
        // remains and the kill count stands still, though the score is paid in both.
        EXPECT_EQ((guard->flags & FL_SHOOTABLE) == 0, c.recorded);
        EXPECT_EQ(gamestate.levelstats[5], killed + (c.recorded ? 1 : 0));
        EXPECT_EQ(gamestate.score, score + points);
    }
}

// Only a restored game kills a class that has no death: it is passed over and plays on, said
// once.
TEST_F(DamageTest, AKilledClassWithoutADeathPlaysOn)
{
    int32_t x = 5;
    testing::internal::CaptureStdout();
    for (int32_t obclass : {int32_t{wallop}, int32_t{diskobj}})
    {
        SCOPED_TRACE(obclass);
        // The robot is spawned as a wallop with no hit points, and the class is swapped
        // afterwards, so the second pass has a diskobj class on an actor that is still in a wallop
        // state.
        actor_t *robot = Awake(wallop, x++, 4, 0);
        robot->obclass = obclass;
        robot->flags |= FL_SHOOTABLE;
        const state_t *state = robot->state;
        Collision(robot, playerobjects[0], 0, 0);
        EXPECT_EQ(robot->state, state);
        EXPECT_EQ(robot->flags & FL_DYING, 0u);
    }
    // The captured text holds just the wallop at x=5. The diskobj killed at x=6 adds nothing, so
    // the message is given once in total and not once per class.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("A ") + ClassName(wallop) +
                  " at x=5 y=4 was killed, but its class has no death, as its saved game left "
                  "it: it plays on\n");
}

TEST_F(DamageTest, PainHoldsTheEnemyAFewTicsThenItGivesChase)
{
    struct
    {
        int32_t obclass;
        int32_t tics;
    } const cases[] = {{lowguard, 5}, {highguard, 5}, {strikeguard, 2}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.obclass);
        actor_t *guard = Awake(c.obclass, 5, 4, 50);
        ApplyDamage(guard, 10);
        Collision(guard, nullptr, 0, 0);
        // Either of the two pain states may be picked, so the checks accept both.
        const state_t *pain1 = ClassState(SK_PAIN1, c.obclass);
        const state_t *pain2 = ClassState(SK_PAIN2, c.obclass);
        EXPECT_TRUE(guard->state == pain1 || guard->state == pain2);
        for (int32_t tic = 0; tic < c.tics; tic++)
        {
            ActorTick(guard);
        }
        EXPECT_TRUE(guard->state == pain1 || guard->state == pain2);
        // The pain lasts through the tics listed and ends on the next one: the sixth for lowguard
        // and highguard, the third for strikeguard.
        ActorTick(guard);
        EXPECT_EQ(guard->state->think, TH_Pursue);
        RemoveObj(guard);
    }
}

TEST_F(DamageTest, AVexilEnforcerShrugsOffMostHitsOnTheHardestLevel)
{
    gamestate.difficulty = 3;
    actor_t *vexil = Awake(vexilenforcer, 5, 4, 500);
    const state_t *chase = ClassState(SK_CHASE, vexilenforcer);
    int32_t pains = 0;
    int32_t expected = 0;
    for (int32_t index = 0; index < RANDOMTABLESIZE; index++)
    {
        // A draw moves the index on before reading, so the byte used is the one after the index,
        // with the mask wrapping at the table's end. The limit is 3 * 64 + 50 = 242, so bytes 242
        // to 255 cause pain.
        expected += randombytes[(index + 1) & (RANDOMTABLESIZE - 1)] >= 3 * 64 + 50 ? 1 : 0;
        // The chase state is put back before each draw, because a pain from the previous index
        // would otherwise be counted again.
        SetActorState(vexil, chase);
        SetGameRandomIndex(index);
        StartActorPain(vexil);
        pains += vexil->state != chase ? 1 : 0;
    }
    EXPECT_EQ(pains, expected);
    EXPECT_GT(pains, 0);
    EXPECT_LT(pains, RANDOMTABLESIZE / 8);
}

TEST_F(DamageTest, TheLastMustKillDeathEndsTheLevelAfterSeventyTics)
{
    struct
    {
        uint16_t mark;
        int32_t runstate;
    } const cases[] = {{0, RUN_BOSS_DEFEATED}, {459, RUN_GAME_COMPLETED}};
    for (const auto &c : cases)
    {
        RunState = RUN_PLAYING;
        // The info word at (0, 5) chooses how the level ends: 0 gives RUN_BOSS_DEFEATED and 459
        // gives RUN_GAME_COMPLETED.
        MapWord(PLANE_INFO, 0, 5) = c.mark;
        actor_t *guards[2] = {Enemy(lowguard, 4, 4), Enemy(highguard, 6, 4)};
        actor_t *blitz = Enemy(blitzguard, 8, 4);
        for (actor_t *a : {guards[0], guards[1], blitz})
        {
            a->flags |= FL_MUSTKILL;
        }
        // Three actors carry FL_MUSTKILL but the count is 2, because a blitzguard's death does not
        // lower it. The count goes 2, 2, 1, 0 over the three deaths, and the level end starts at
        // 0.
        actorvars->mustkillcount = 2;
        RecordActorDeath(blitz);
        EXPECT_EQ(actorvars->mustkillcount, 2);
        RecordActorDeath(guards[0]);
        EXPECT_EQ(actorvars->mustkillcount, 1);
        RecordActorDeath(guards[1]);
        ASSERT_EQ(actorvars->mustkillcount, 0);
        // The last death spawns the timer, so it is the newest actor. After 70 ticks the game is
        // still playing, and the 71st changes RunState.
        actor_t *timer = newactor;
        ASSERT_EQ(timer->state, &states[S_LEVELENDTIMER]);
        EXPECT_TRUE(timer->flags & FL_ACTIVE);
        for (int32_t tic = 0; tic < 70; tic++)
        {
            ActorTick(timer);
        }
        EXPECT_EQ(RunState, RUN_PLAYING);
        ActorTick(timer);
        EXPECT_EQ(RunState, c.runstate);
    }
}

TEST_F(DamageTest, AFinishedCorpseBecomesASpriteUnlessItHangsInTheAir)
{
    // A body on the floor becomes a static. One 20 above it does so just where the info word is 1
    // or 6, and with 0 it leaves none. Smaller z is higher, hence groundz - above.
    struct
    {
        int32_t above; // height over the floor
        uint16_t info;
        bool corpse;
    } const cases[] = {{0, 0, true}, {20, 0, false}, {20, 1, true}, {20, 6, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.above * 100 + c.info);
        MapWord(PLANE_INFO, 5, 4) = c.info;
        actor_t *guard = Enemy(lowguard, 5, 4);
        guard->z = groundz - c.above;
        guard->hitpoints = 0;
        guard->flags |= FL_DYING;
        SetActorState(guard, &states[S_LOWGUARD_DIE - 4]); // the last frame, looping
        const int32_t statics = staticcount;
        const int32_t killed = gamestate.levelstats[5];
        T_Stagger(guard);
        // A null state marks the actor as finished whether or not a static took its place, and the
        // kill is counted in both cases.
        EXPECT_EQ(guard->state, nullptr);
        EXPECT_EQ(gamestate.levelstats[5], killed + 1);
        // An actorat entry can hold a static as well as an actor, so the which field is checked
        // before the rest of the body is trusted to be a static.
        const static_t *body = static_cast<const static_t *>(actorat[5][4]);
        if (c.corpse)
        {
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->which, WHICH_STATIC);
            EXPECT_EQ(body->flags & SF_BLOCKING, SF_BLOCKING);
            // The static takes over the actor's shape and height, so the body looks the same and
            // stays where it was when the actor goes.
            EXPECT_EQ(body->shapenum, guard->shapenum);
            EXPECT_EQ(body->z, guard->z);
            EXPECT_EQ(staticcount, statics + 1);
            // Frees the tile for the next case, which would otherwise find this body in actorat.
            DeleteStatic(const_cast<static_t *>(body));
        }
        else
        {
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(staticcount, statics);
        }
        RemoveObj(guard);
    }
}

TEST_F(DamageTest, AWoundedBlitzguardBegsThenPlaysDeadAndRisesWhenHit)
{
    gamestate.violence = 3;
    actor_t *blitz = Awake(blitzguard, 5, 4, 10);
    blitz->flags |= FL_EXPLOSIONHURT;
    SetActorState(blitz, ClassState(SK_PAIN1, blitzguard));
    blitz->ticcount = 0;
    // Sets the index so that the next byte drawn is below 128, the outcome under which the wounded
    // blitzguard begs. With ticcount at 0 the pain is over and T_Stagger picks what follows.
    SetGameRandomIndex(IndexBeforeByte([](int32_t b) { return b < 128; }));
    T_Stagger(blitz);
    ASSERT_EQ(blitz->state, &states[S_BLITZGUARD_BEG]);
    EXPECT_EQ(blitz->hitpoints, 1);
    EXPECT_EQ(blitz->counter, 165);
    EXPECT_TRUE(blitz->flags & FL_BEGGING);
    EXPECT_EQ(actorvars->playdeadused, 1);

    // Running the counter out ends the begging. T_PlayDead then starts the collapse and raises the
    // hit points from 1 to half the starting value, so the blitzguard can get up and fight again.
    blitz->counter = 0;
    T_PlayDead(blitz);
    EXPECT_EQ(blitz->state, &states[S_BLITZGUARD_COLLAPSE]);
    EXPECT_EQ(blitz->hitpoints, starthitpoints[gamestate.difficulty][blitzguard] / 2);
    // The mask covers three flags and the expected value has two, so the check also proves that
    // FL_BEGGING was cleared.
    EXPECT_EQ(blitz->flags & (FL_MUSTKILL | FL_LOWGORE | FL_BEGGING), FL_MUSTKILL | FL_LOWGORE);
    EXPECT_GE(blitz->counter, 70);
    EXPECT_LE(blitz->counter, 70 + 63);

    // Lying still until struck: a hit brings it up into its attack at once.
    SetActorState(blitz, &states[S_BLITZGUARD_FAKEDEAD]);
    blitz->temp1 = 0;
    Collision(blitz, playerobjects[0], 0, 0);
    EXPECT_EQ(blitz->state, &states[S_BLITZGUARD_RISE]);
    EXPECT_FALSE(blitz->flags & FL_LOWGORE);
    EXPECT_EQ(blitz->ticcount, 5);

    // Killed while lying there it dies on the ground, and as a must-kill blitzguard it never
    // counts toward the level's end.
    actorvars->mustkillcount = 1;
    // The lying state is put back by hand, since the hit above brought it up. With hit points left
    // a Collision makes it rise; with 0 it goes to the ground death.
    SetActorState(blitz, &states[S_BLITZGUARD_FAKEDEAD]);
    blitz->hitpoints = 0;
    Collision(blitz, playerobjects[0], 0, 0);
    EXPECT_EQ(blitz->state, &states[S_BLITZGUARD_GROUNDDIE]);
    RecordActorDeath(blitz);
    EXPECT_EQ(actorvars->mustkillcount, 1);
}

TEST_F(DamageTest, ADestroyedStaticLeavesWhatItsKindMakes)
{
    struct
    {
        int32_t kind;
        int32_t rubble; // -1 none
        bool explodes;  // an explosion actor on its tile
        int32_t stat;   // level statistic raised, -1 none
    } const cases[] = {
        {57, 81, false, -1},                                          // wood
        {67, 82, false, -1},                                          // metal
        {83, 80, false, -1}, {63, 80, false, 15}, {34, -1, false, 4}, // treasure bursts
        {38, 81, true, -1},  {19, 56, false, -1}, // a light leaves its broken stand
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        static_t *stat = SpawnStatic(6, 4, c.kind, -1);
        ASSERT_NE(stat, nullptr);
        // A stat of -1 means no statistic, so it must not be used as an index.
        const int32_t before = c.stat >= 0 ? gamestate.levelstats[c.stat] : 0;
        actor_t *last = newactor;
        ApplyDamage(stat, 1000);
        EXPECT_EQ(staticat[6][4], nullptr);
        // The broken static leaves staticat at once but stays in the list while it fades. The
        // search below therefore skips it by pointer, or it would be taken for its own rubble.
        EXPECT_TRUE(stat->flags & SF_FADING);
        const static_t *left = nullptr;
        for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
        {
            left = s != stat && s->tilex == 6 && s->tiley == 4 ? s : left;
        }
        if (c.rubble < 0)
        {
            EXPECT_EQ(left, nullptr);
        }
        else
        {
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(left->itemnumber, c.rubble);
            EXPECT_TRUE(left->flags & SF_ACTIVE);
        }
        // newactor changes only when something is spawned, so comparing it with the earlier value
        // tells a new explosion from an actor that was there before.
        EXPECT_EQ(newactor != last && IsExplosionState(newactor->state), c.explodes);
        if (c.explodes)
        {
            EXPECT_EQ(newactor->link, stat);
            EXPECT_EQ(newactor->temp2, 1000);
        }
        if (c.stat >= 0)
        {
            EXPECT_EQ(gamestate.levelstats[c.stat], before + 1);
        }
        // Rubble and fading statics would still be on the tile for the next kind, so the list is
        // emptied.
        ResetStatics();
    }
}

TEST_F(DamageTest, ACrateLeavesAnItemChosenByTheRandomByte)
{
    // The byte's range and its lowest bit choose together. Below 80 odd gives 13 and even 14, an
    // odd byte from 80 to 159 gives 34, and an even one from 160 up gives 29.
    struct
    {
        bool (*byte)(int32_t);
        int32_t item;
    } const cases[] = {
        {[](int32_t b) { return b < 80 && (b & 1); }, 13},
        {[](int32_t b) { return b < 80 && !(b & 1); }, 14},
        {[](int32_t b) { return b >= 80 && b < 160 && (b & 1); }, 34},
        {[](int32_t b) { return b >= 160 && !(b & 1); }, 29},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.item);
        static_t *crate = SpawnStatic(6, 4, 39, -1);
        // The index is set after the crate is spawned and right before the hit, so the byte found
        // is the next one drawn.
        SetGameRandomIndex(IndexBeforeByte(c.byte));
        ApplyDamage(crate, 10);
        static_t *item = staticat[6][4];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemnumber, c.item);
        EXPECT_TRUE(item->flags & SF_ACTIVE);
        // The item takes its respawn flag from its type, except item 29, which must not have it
        // whatever its type says.
        EXPECT_EQ((item->flags & SF_RESPAWNS) != 0,
                  c.item != 29 && (statictypes[c.item].flags & SF_RESPAWNS));
        ResetStatics();
    }
}

TEST_F(DamageTest, ABrokenSwitchableLightLeavesItsTouchplate)
{
    static_t *lamp = SpawnStatic(6, 4, 20, -1);
    // Plate numbers on the map start at 1 while the action lists start at 0, so plate 1 uses list
    // 0. That is also why lamp->linked is 0, with -1 meaning no link.
    touchplateat[7][4] = 1;
    touchplatecount = 1;
    Link_To_Touchplate(7, 4, touchactiontable[TA_SWITCHABLELIGHTOFF],
                       touchactiontable[TA_SWITCHABLELIGHTON], reinterpret_cast<intptr_t>(lamp), 0);
    lamp->linked = 0;
    const int32_t actions = numactions[0];
    ApplyDamage(lamp, 10);
    EXPECT_EQ(numactions[0], actions - 1);
    // The actions keep the lamp as a plain integer made from its pointer. One left behind would
    // still name the broken lamp when the plate is pressed, so the list is searched for it.
    for (const touchaction_t *a = touchactionheads[0]; a != nullptr; a = a->next)
    {
        EXPECT_NE(a->object, reinterpret_cast<intptr_t>(lamp));
    }
    EXPECT_EQ(lamp->linked, -1);
}

// Area 2 is the closet of two tiles (6, 3) and (7, 3).
const char *const closet = "#########\n"
                           "#P..#bb##\n"
                           "#...#####\n"
                           "#########\n";

TEST_F(DamageTest, ADropFindsTheNearestFreeTileOfItsAreaOrNone)
{
    Build("b  wall 109\n", closet);
    static_t *first = SpawnStatic(6, 3, 13, -1);
    SpawnStatic(7, 3, 13, -1);
    const int32_t statics = staticcount;
    // Both closet tiles hold a static, and the rest of the map belongs to another area, so the
    // search ends with null and must leave the static count alone.
    EXPECT_EQ(DropItem(26, 6, 3), nullptr);
    EXPECT_EQ(staticcount, statics);

    // A highguard dying in the full closet drops nothing either.
    actor_t *guard = Enemy(highguard, 6, 3);
    SetGameRandomIndex(IndexBeforeByte([](int32_t b) { return b < 25; }));
    RecordActorDeath(guard);
    EXPECT_EQ(staticcount, statics);

    DeleteStatic(first);
    // The drop is asked for at (7, 3), which is still taken, and must land on (6, 3), the tile
    // just freed.
    static_t *drop = DropItem(26, 7, 3);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->tilex, 6);
    EXPECT_EQ(drop->tiley, 3);
    EXPECT_EQ(drop->itemnumber, 26);
    EXPECT_TRUE(drop->flags & SF_ACTIVE);
    EXPECT_EQ(staticat[6][3], drop);
}

TEST_F(DamageTest, ABlitzguardDropsWhatItStoleWithTheShotsLeft)
{
    actor_t *blitz = Enemy(blitzguard, 5, 4);
    // temp3 holds the item stolen, here 29, and temp2 the shots left in it, here 3. The death must
    // hand both on, as itemnumber and ammo.
    blitz->temp3 = 29;
    blitz->temp2 = 3;
    RecordActorDeath(blitz);
    // The drop is the static added last, so it is read from the tail of the list.
    const static_t *drop = staticlisttail;
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->itemnumber, 29);
    EXPECT_EQ(drop->ammo, 3);
    // Not on the tile the body still held.
    EXPECT_FALSE(drop->tilex == 5 && drop->tiley == 4);
}

} // namespace
