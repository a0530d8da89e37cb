#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_missile.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"

namespace
{

// Test thinks stand in for TH_Stand and TH_Path; each records who ran.
std::vector<actor_t *> ticked;
const state_t *thinktarget; // the state the entering think moves to
actor_t *victims[2];        // actors the removing think takes away
actor_t *respawned;         // the actor the removing think makes in a freed record
const state_t *respawnstate;

void RecordThink(actor_t *actor)
{
    ticked.push_back(actor);
}

void EnterThink(actor_t *actor)
{
    ticked.push_back(actor);
    SetActorState(actor, thinktarget);
}

void RemoveOthersThink(actor_t *actor)
{
    ticked.push_back(actor);
    for (actor_t *&victim : victims)
    {
        if (victim != nullptr)
        {
            RemoveObj(victim);
            victim = nullptr;
        }
    }
    if (respawnstate != nullptr)
    {
        respawned = GetNewActor();
        respawned->which = WHICH_ACTOR;
        respawned->obclass = inerttype;
        respawned->flags = FL_ACTIVE | FL_NOTINMAP;
        SetActorState(respawned, respawnstate);
        AddToActiveList(respawned);
        respawnstate = nullptr;
    }
}

void VanishThink(actor_t *actor)
{
    ticked.push_back(actor);
    actor->state = nullptr;
}

class ActorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        StartTestZones();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        ResetActorLists();
        memset(actorat, 0, sizeof(actorat));
        memcpy(savedthinks, thinkfunctions, sizeof(savedthinks));
        ticked.clear();
        victims[0] = victims[1] = nullptr;
        respawned = nullptr;
        respawnstate = nullptr;
        thinktarget = nullptr;
        groundz = 32;
        gravity = 30000;
        playerobjects[0] = nullptr;
        for (door_t *&door : doors)
        {
            door = nullptr;
        }
    }

    void TearDown() override
    {
        memcpy(thinkfunctions, savedthinks, sizeof(savedthinks));
        ResetActorLists();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    }

    // An active actor of a class on a tile of area 1, standing on the ground.
    static actor_t *Spawn(const state_t *state, int32_t obclass = lowguard, int32_t tilex = 10,
                          int32_t tiley = 10, uint32_t flags = 0)
    {
        actor_t *actor = GetNewActor();
        actor->which = WHICH_ACTOR;
        actor->obclass = obclass;
        actor->tilex = static_cast<uint8_t>(tilex);
        actor->tiley = static_cast<uint8_t>(tiley);
        actor->x = (tilex << 16) + 0x8000;
        actor->y = (tiley << 16) + 0x8000;
        actor->z = groundz;
        actor->areanumber = 1;
        actor->flags = flags | FL_ACTIVE;
        if (obclass != inerttype)
        {
            AddToAreaList(actor);
        }
        SetActorState(actor, state);
        AddToActiveList(actor);
        return actor;
    }

    static bool InActiveList(const actor_t *actor)
    {
        for (actor_t *a = activehead; a != nullptr; a = a->activenext)
        {
            if (a == actor)
            {
                return true;
            }
        }
        return false;
    }

    static bool OnFreeList(const actor_t *actor)
    {
        for (actor_t *a = freeactorhead; a != nullptr; a = a->next)
        {
            if (a == actor)
            {
                return true;
            }
        }
        return false;
    }

    thinkfunction_t savedthinks[NUMTHINKS];
};

// Slot 0 leads into slot 1 (the state measured) either by its think or by running out; slot 2
// is where the measured state goes.
struct EntryCase
{
    int16_t tictime;
    bool fromthink;
    int32_t ticsinstate;
};

// gtest prints a parameter without a printer as its bytes, padding included.
std::string EntryName(const EntryCase &c)
{
    return "tictime" + std::to_string(c.tictime) + (c.fromthink ? "_fromthink" : "_fromstep");
}
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << EntryName(c);
}

class TicTimeTest : public ActorTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(TicTimeTest, StateLastsHalfItsTicTimeFromAThinkAndOneMoreFromTheStep)
{
    const EntryCase c = GetParam();
    const state_t table[] = {
        {0, 5, 0, c.fromthink ? uint8_t(TH_Stand) : uint8_t(TH_NONE), 0, 0, 1},
        {0, 6, c.tictime, TH_NONE, 0, 1, 2},
        {0, 7, 0, TH_NONE, 0, 2, 2},
    };
    thinkfunctions[TH_Stand] = EnterThink;
    thinktarget = &table[1];
    actor_t *actor = Spawn(&table[0], inerttype);

    int32_t inmeasured = 0;
    for (int32_t tic = 0; tic < 10; tic++)
    {
        ActorTick(actor);
        if (actor->state == &table[1])
        {
            inmeasured++;
        }
    }
    EXPECT_EQ(inmeasured, c.ticsinstate);
    EXPECT_EQ(actor->state, &table[2]);
    EXPECT_EQ(actor->shapenum, 7);
}

INSTANTIATE_TEST_SUITE_P(Entries, TicTimeTest,
                         ::testing::Values(EntryCase{0, false, 1}, EntryCase{1, false, 1},
                                           EntryCase{2, false, 2}, EntryCase{5, false, 3},
                                           EntryCase{0, true, 0}, EntryCase{1, true, 0},
                                           EntryCase{2, true, 1}, EntryCase{5, true, 2}),
                         [](const ::testing::TestParamInfo<EntryCase> &info)
                         { return EntryName(info.param); });

TEST_F(ActorTest, SelfLoopingStateOfTicTimeZeroHoldsTheActor)
{
    const state_t table[] = {
        {0, 5, 0, TH_Stand, 0, 0, 0},
        {0, 6, 0, TH_NONE, 0, 1, 1},
    };
    thinkfunctions[TH_Stand] = EnterThink;
    thinktarget = &table[1];
    actor_t *actor = Spawn(&table[0], inerttype);
    for (int32_t tic = 0; tic < 5; tic++)
    {
        ActorTick(actor);
    }
    EXPECT_EQ(actor->state, &table[1]);
    EXPECT_EQ(actor->ticcount, 0);
    EXPECT_EQ(ticked.size(), 1u);
}

TEST_F(ActorTest, SetActorStateTakesDrawPositionTicsAndShape)
{
    const state_t table[] = {{1, 40, 7, TH_NONE, 0, 0, -1}};
    actor_t *actor = GetNewActor();
    actor->x = 0x123456;
    actor->y = 0x654321;
    actor->shapedelta = 9;
    SetActorState(actor, &table[0]);
    EXPECT_EQ(actor->state, &table[0]);
    EXPECT_EQ(actor->drawx, 0x123456);
    EXPECT_EQ(actor->drawy, 0x654321);
    EXPECT_EQ(actor->ticcount, 3);
    EXPECT_EQ(actor->shapenum, 49);
}

TEST_F(ActorTest, NullNextRemovesTheActorAtTheEndOfItsState)
{
    const state_t table[] = {{0, 5, 2, TH_NONE, 0, 0, -1}};
    actor_t *actor = Spawn(&table[0]);
    EXPECT_EQ(actorcount, 1);
    ActorTick(actor);
    EXPECT_EQ(actor->state, &table[0]) << "tic time 2 leaves one tic to run";
    ActorTick(actor);
    EXPECT_EQ(actor->state, nullptr);
    EXPECT_FALSE(InActiveList(actor));
    EXPECT_TRUE(OnFreeList(actor));
    EXPECT_EQ(areahead[1], nullptr);
    EXPECT_EQ(actorlisthead, nullptr);
    EXPECT_EQ(actorcount, 0);
    EXPECT_NE(actor->flags & FL_NOTINMAP, 0u);
    EXPECT_EQ(actorat[10][10], nullptr);
}

TEST_F(ActorTest, ThinkThatClearsItsStateRemovesItsActorBeforeOccupancy)
{
    const state_t table[] = {{0, 5, 0, TH_Stand, 0, 0, 0}};
    thinkfunctions[TH_Stand] = VanishThink;
    actor_t *actor = Spawn(&table[0]);
    ActorTick(actor);
    EXPECT_TRUE(OnFreeList(actor));
    EXPECT_EQ(actorat[10][10], nullptr);
}

TEST_F(ActorTest, OccupancyRules)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    // A plain actor takes its cell even from another occupant.
    int32_t wall = WHICH_WALL;
    actorat[3][3] = &wall;
    actor_t *plain = Spawn(&table[0], lowguard, 3, 3);
    ActorTick(plain);
    EXPECT_EQ(actorat[3][3], plain);
    EXPECT_EQ(OccupantActor(actorat[3][3]), plain);

    // 0x80 enters only an empty cell: the first of two keeps it, a wall stays.
    actorat[4][4] = &wall;
    actor_t *polite = Spawn(&table[0], lowguard, 4, 4, FL_MAPIFEMPTY);
    ActorTick(polite);
    EXPECT_EQ(actorat[4][4], &wall);
    EXPECT_EQ(OccupantActor(actorat[4][4]), nullptr);
    actor_t *first = Spawn(&table[0], lowguard, 5, 5, FL_MAPIFEMPTY);
    actor_t *second = Spawn(&table[0], lowguard, 5, 5, FL_MAPIFEMPTY);
    ActorTick(first);
    ActorTick(second);
    EXPECT_EQ(actorat[5][5], first);

    // 0x4 is never entered.
    actor_t *ghost = Spawn(&table[0], lowguard, 6, 6, FL_NOTINMAP);
    ActorTick(ghost);
    EXPECT_EQ(actorat[6][6], nullptr);

    // Removing an actor leaves another occupant of its cell in place.
    actorat[5][5] = first;
    RemoveObj(second);
    EXPECT_EQ(actorat[5][5], first);
    RemoveObj(first);
    EXPECT_EQ(actorat[5][5], nullptr);
}

TEST_F(ActorTest, LoopSkipsActorsRemovedBeforeTheirTurn)
{
    const state_t table[] = {
        {0, 5, 0, TH_Path, 0, 0, 0},
        {0, 6, 0, TH_Stand, 0, 1, 1},
    };
    thinkfunctions[TH_Path] = RemoveOthersThink;
    thinkfunctions[TH_Stand] = RecordThink;
    actor_t *a = Spawn(&table[0]);
    actor_t *b = Spawn(&table[1]);
    actor_t *c = Spawn(&table[1]);
    actor_t *d = Spawn(&table[1]);
    victims[0] = b; // the loop's saved next actor
    victims[1] = c;
    TickActiveActors();
    ASSERT_EQ(ticked.size(), 2u);
    EXPECT_EQ(ticked[0], a);
    EXPECT_EQ(ticked[1], d);
    EXPECT_FALSE(InActiveList(b));
    EXPECT_FALSE(InActiveList(c));
}

TEST_F(ActorTest, ReusedRecordRunsAsTheNewActorAtTheTail)
{
    const state_t table[] = {
        {0, 5, 0, TH_Path, 0, 0, 0},
        {0, 6, 0, TH_Stand, 0, 1, 1},
        {0, 7, 0, TH_Stand, 0, 2, 2},
    };
    thinkfunctions[TH_Path] = RemoveOthersThink;
    thinkfunctions[TH_Stand] = RecordThink;
    actor_t *a = Spawn(&table[0]);
    actor_t *b = Spawn(&table[1]);
    actor_t *c = Spawn(&table[1]);
    victims[0] = b;
    respawnstate = &table[2];
    TickActiveActors();
    EXPECT_EQ(respawned, b) << "the last removed record is reused first";
    ASSERT_EQ(ticked.size(), 3u);
    EXPECT_EQ(ticked[0], a);
    EXPECT_EQ(ticked[1], c);
    EXPECT_EQ(ticked[2], respawned);
    EXPECT_EQ(activetail, respawned);
    EXPECT_EQ(respawned->state, &table[2]);
}

TEST_F(ActorTest, ActorRemovingItselfKeepsTheLoopGoing)
{
    const state_t table[] = {
        {0, 5, 0, TH_Path, 0, 0, 0},
        {0, 6, 0, TH_Stand, 0, 1, 1},
    };
    thinkfunctions[TH_Path] = VanishThink;
    thinkfunctions[TH_Stand] = RecordThink;
    actor_t *a = Spawn(&table[0]);
    actor_t *b = Spawn(&table[1]);
    TickActiveActors();
    ASSERT_EQ(ticked.size(), 2u);
    EXPECT_EQ(ticked[0], a);
    EXPECT_EQ(ticked[1], b);
    EXPECT_TRUE(OnFreeList(a));
}

TEST_F(ActorTest, FreeRecordsAreReusedLastInFirstOutAndZeroed)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    actor_t *x = Spawn(&table[0]);
    actor_t *y = Spawn(&table[0]);
    x->temp1 = 77;
    y->hitpoints = 12;
    RemoveObj(x);
    RemoveObj(y);
    EXPECT_EQ(actorcount, 0);
    EXPECT_EQ(freeactorhead, x);
    EXPECT_EQ(freeactortail, y);

    actor_t *first = GetNewActor();
    actor_t *second = GetNewActor();
    actor_t *fresh = GetNewActor();
    EXPECT_EQ(first, y);
    EXPECT_EQ(second, x);
    EXPECT_NE(fresh, x);
    EXPECT_NE(fresh, y);
    EXPECT_EQ(freeactorhead, nullptr);
    EXPECT_EQ(newactor, fresh);
    EXPECT_EQ(actorcount, 3);
    EXPECT_EQ(first->hitpoints, 0);
    EXPECT_EQ(second->temp1, 0);
    EXPECT_EQ(second->flags, 0u);
    EXPECT_EQ(second->state, nullptr);
    EXPECT_EQ(second->waitdoor, -1);
    EXPECT_EQ(second->voicehandle, -1);
    EXPECT_EQ(actorlisthead, first);
    EXPECT_EQ(actorlisttail, fresh);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(fresh->prev, second);
}

TEST_F(ActorTest, RemovalClearsLinksAndTargetsThatNamedTheActor)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    actor_t *owner = Spawn(&table[0]);
    actor_t *hunter = Spawn(&table[0]);
    actor_t *gone = Spawn(&table[0]);
    int32_t somestatic = WHICH_STATIC;
    owner->link = gone;
    owner->target = &somestatic;
    hunter->target = gone;
    lastplayermissile = gone;
    RemoveObj(gone);
    EXPECT_EQ(owner->link, nullptr);
    EXPECT_EQ(owner->target, &somestatic);
    EXPECT_EQ(hunter->target, nullptr);
    EXPECT_EQ(lastplayermissile, nullptr);
    // The record comes back as another actor; nothing follows it there.
    actor_t *other = Spawn(&table[0]);
    EXPECT_EQ(other, gone);
    EXPECT_EQ(owner->link, nullptr);
    EXPECT_EQ(hunter->target, nullptr);
}

TEST_F(ActorTest, ActiveAndAreaListsIgnoreDoubleAddsAndStrayRemoves)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    actor_t *a = Spawn(&table[0]);
    actor_t *b = Spawn(&table[0]);
    AddToActiveList(a);
    AddToAreaList(a);
    EXPECT_EQ(activehead, a);
    EXPECT_EQ(activetail, b);
    EXPECT_EQ(a->activeprev, nullptr);
    EXPECT_EQ(areatail[1], b);

    RemoveFromActiveList(a);
    RemoveFromActiveList(a);
    EXPECT_EQ(activehead, b);
    EXPECT_EQ(b->activeprev, nullptr);
    RemoveFromAreaList(b);
    RemoveFromAreaList(b);
    EXPECT_EQ(areahead[1], a);
    EXPECT_EQ(areatail[1], a);
    EXPECT_EQ(a->areanext, nullptr);

    // An actor whose area lies outside the table is in no area list.
    b->areanumber = 200;
    RemoveFromAreaList(b);
    EXPECT_EQ(areahead[1], a);
}

TEST_F(ActorTest, ListFaultsAreFatalAndNameTheClass)
{
    actor_t *actor = GetNewActor();
    actor->obclass = diskobj;
    actor->tilex = 7;
    actor->tiley = 9;
    actor->areanumber = 48;
    EXPECT_FATAL(AddToAreaList(actor), "ob type diskobj at 7,9 has illegal areanumber of 48");
    actor->obclass = 200;
    EXPECT_FATAL(AddToAreaList(actor), "ob type unknown class at 7,9 has illegal areanumber");
    actor->obclass = spear;
    EXPECT_FATAL(RemoveObj(actor), "tried to remove an instance of spear with invalid areanumber "
                                   "48");
    playerobjects[0] = actor;
    EXPECT_FATAL(RemoveObj(actor), "RemoveObj: Tried to remove the player!");
}

TEST_F(ActorTest, WaitingForAHighNumberedDoorHoldsTheActorUntilItIsOpen)
{
    const state_t table[] = {{0, 5, 4, TH_Stand, 0, 0, 0}};
    thinkfunctions[TH_Stand] = RecordThink;
    door_t door = {};
    door.which = WHICH_DOOR;
    door.action = DOOR_CLOSED;
    doors[140] = &door;
    doornum = 141;
    actor_t *actor = Spawn(&table[0]);
    actor->waitdoor = 140;
    ActorTick(actor);
    ActorTick(actor);
    EXPECT_TRUE(ticked.empty());
    EXPECT_EQ(actor->ticcount, 2);
    EXPECT_EQ(actor->waitdoor, 140);
    door.action = DOOR_OPEN;
    ActorTick(actor);
    EXPECT_EQ(ticked.size(), 1u);
    EXPECT_EQ(actor->waitdoor, -1);
    EXPECT_EQ(actor->ticcount, 1);
    doors[140] = nullptr;
    doornum = 0;
}

TEST_F(ActorTest, ProjectileWaitingForADoorIsFatal)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    actor_t *actor = Spawn(&table[0], grenade);
    actor->waitdoor = 3;
    EXPECT_FATAL(ActorTick(actor), "you got it !!!");
}

TEST_F(ActorTest, FallingEnemyLandsAndDebrisIsRemovedOnLanding)
{
    const state_t table[] = {
        {0, 5, 0, TH_Path, 0, 0, 0},
        {0, 6, 0, TH_Stand, 0, 1, 1},
    };
    thinkfunctions[TH_Path] = RecordThink;
    actor_t *faller = Spawn(&table[0]);
    faller->z = groundz - 20;
    actor_t *stander = Spawn(&table[1]);
    stander->z = groundz - 20;
    actor_t *debris = Spawn(&table[0], lowguard, 12, 12, FL_REMOVEONLAND);
    debris->z = groundz - 1;
    debris->momz = 0x30000;

    for (int32_t tic = 0; tic < 60 && faller->z != groundz; tic++)
    {
        ActorTick(faller);
    }
    EXPECT_EQ(faller->z, groundz);
    EXPECT_EQ(faller->momz, 0);
    ActorTick(stander);
    EXPECT_EQ(stander->z, groundz - 20) << "a standing enemy does not fall";

    ticked.clear();
    ActorTick(debris);
    EXPECT_TRUE(OnFreeList(debris));
    EXPECT_TRUE(ticked.empty()) << "a record removed on landing takes no further step";
}

struct ShakeCase
{
    int32_t obclass;
    int32_t shaketics;
    int32_t shakeamount;
};

void PrintTo(const ShakeCase &c, std::ostream *os)
{
    *os << ClassName(c.obclass);
}

class BossShakeTest : public ActorTest, public ::testing::WithParamInterface<ShakeCase>
{
};

TEST_P(BossShakeTest, CountdownFollowsTheBossClass)
{
    const ShakeCase c = GetParam();
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    actor_t *boss = Spawn(&table[0], c.obclass, 10, 10, FL_ATTACKMODE | FL_NOTINMAP);
    actorvars->ambiencecount = 5;
    actorvars->shaketics = 10;
    ActorTick(boss);
    EXPECT_EQ(actorvars->shaketics, c.shaketics);
    EXPECT_EQ(actorvars->shakeamount, c.shakeamount);
    EXPECT_EQ(actorvars->ambiencecount, c.obclass == b_darkmonk ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossShakeTest,
                         ::testing::Values(ShakeCase{b_dravos, 8, 8}, ShakeCase{b_corvel, 8, 8},
                                           ShakeCase{b_darkmonk, 9, 9},
                                           ShakeCase{b_darksnake, 9, 4}),
                         [](const ::testing::TestParamInfo<ShakeCase> &info)
                         { return std::string(ClassName(info.param.obclass)); });

TEST_F(ActorTest, ResetForgetsEverythingAndRestoresParticleDefaults)
{
    const state_t table[] = {{0, 5, 0, TH_NONE, 0, 0, 0}};
    Spawn(&table[0]);
    actor_t *gone = Spawn(&table[0]);
    RemoveObj(gone);
    actorvars->mustkillcount = 3;
    SetParticleSpeed(0x4000);
    launchsounds = 0;
    ResetActorLists();
    EXPECT_EQ(actorlisthead, nullptr);
    EXPECT_EQ(freeactortail, nullptr);
    EXPECT_EQ(activehead, nullptr);
    EXPECT_EQ(areahead[1], nullptr);
    EXPECT_EQ(newactor, nullptr);
    EXPECT_EQ(actorcount, 0);
    EXPECT_EQ(actorvars->mustkillcount, 0);
    EXPECT_EQ(actorvars->particlegravity, -1);
    EXPECT_EQ(actorvars->particlespeed, 0x2F00);
    EXPECT_EQ(launchsounds, 1);
}

TEST_F(ActorTest, LowMemorySubstitutionLeavesOtherStatesAlone)
{
    // This build is not in low-memory mode: the three large explosions stay themselves.
    actor_t *actor = GetNewActor();
    for (int16_t slot : {S_EXPLOSION, S_MINEEXPLOSION, S_BIGEXPLOSION})
    {
        SetActorState(actor, &states[slot]);
        EXPECT_EQ(actor->state, &states[slot]);
        EXPECT_TRUE(IsExplosionState(actor->state));
    }
    EXPECT_FALSE(IsExplosionState(&states[S_EXPLOSIONSMALL]));
    EXPECT_FALSE(IsExplosionState(&states[S_EXPLOSION - 1]));
    EXPECT_FALSE(IsExplosionState(nullptr));
}

} // namespace
