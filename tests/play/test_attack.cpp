// The attack steps of every weapon with fire held, the spent missile weapon, the aim of bullets
// and aimed missiles, and the melee hits.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "kv_fakesound.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "weapon_fixture.h"
#include "world/kv_setup.h"

namespace
{
// One row of the attack table: what the player starts with, how long fire is held, and what 70
// tics must leave behind.
struct stepcase_t
{
    const char *name;
    int32_t weapon;
    uint8_t ammo;
    int32_t hold; // tics fire is held from the first
    // Tic numbers, counted from 0, at which the weapon made noise. In the pistol row the first
    // step covers tics 0 to 4, so the first shot is at 5, and the cycle of 15 tics puts the next
    // at 20.
    std::vector<int32_t> shots;
    // The weapon frame after each of the 70 tics.
    const char *frames;
    // After three missiles the empty launcher gives way to the pistol, so those rows expect 255
    // here and weapon 0 below.
    uint8_t ammoleft;
    int32_t weaponafter;
    int32_t stateafter;
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const stepcase_t &c, std::ostream *os)
{
    *os << c.name;
}

// A step lasts its tics + 1; its action comes at its end. The missile weapons run out after
// three shots and the pistol comes back and fires on, still held.
const stepcase_t stepcases[] = {
    {"pistol",
     0,
     255,
     70,
     {5, 20, 35, 50, 65},
     "1111122222000001111122222000001111122222000001111122222000001111122222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"pistol released",
     0,
     255,
     3,
     {5},
     "1111122222000000000000000000000000000000000000000000000000000000000000",
     255,
     0,
     S_PLAYER_STAND},
    {"two pistols",
     1,
     255,
     70,
     {3, 12, 21, 30, 39, 48, 57, 66},
     "1112223334445553331112223334445553331112223334445553331112223334445553",
     255,
     1,
     S_PLAYER_BULLETHOLD},
    {"MP40",
     2,
     255,
     70,
     {3, 8, 13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 63, 68},
     "1112211122111221112211122111221112211122111221112211122111221112211122",
     255,
     2,
     S_PLAYER_BULLETHOLD},
    {"bazooka",
     3,
     3,
     70,
     {3, 19, 35, 67},
     "1112223330000000111222333000000011122233300000000000000000000011111222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"heat-seeker",
     4,
     3,
     70,
     {3, 19, 35, 67},
     "1112223330000000111222333000000011122233300000000000000000000011111222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"drunk missile",
     5,
     3,
     70,
     {3, 19, 35, 67},
     "1112223330000000111222333000000011122233300000000000000000000011111222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"firebomb",
     6,
     3,
     70,
     {3, 19, 35, 67},
     "1112223330000000111222333000000011122233300000000000000000000011111222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"flamewall",
     7,
     3,
     70,
     {3, 19, 35, 67},
     "1112222220000000111222222000000011122222200000000000000000000011111222",
     255,
     0,
     S_PLAYER_BULLETHOLD},
    {"god hand",
     8,
     3,
     70,
     {20, 49},
     "1111222233334444555566667777011112222333344445555666677770111122223333",
     1,
     8,
     S_PLAYER_MISSILEHOLD},
    {"split missile, one a press",
     9,
     3,
     70,
     {3},
     "1112223330000000000000000000000000000000000000000000000000000000000000",
     2,
     9,
     S_PLAYER_STAND},
    {"dark staff",
     10,
     3,
     70,
     {35},
     "1111112222223333334444445555555555544444433333322222211111101111112222",
     2,
     10,
     S_PLAYER_MISSILEHOLD},
    // The Excalibat and the dog strike when fire is let go.
    {"Excalibat",
     11,
     3,
     1,
     {},
     "0112233445566000000000000000000000000000000000000000000000000000000000",
     3,
     11,
     S_PLAYER_STAND},
    {"dog",
     12,
     3,
     1,
     {},
     "0111222333000000000000000000000000000000000000000000000000000000000000",
     3,
     12,
     S_DOG_STAND},
};

struct AttackSteps : WeaponTest, testing::WithParamInterface<stepcase_t>
{
    void SetUp() override
    {
        WeaponTest::SetUp();
    }
    void TearDown() override
    {
        WeaponTest::TearDown();
    }
};

// Plays a row tic by tic and records two traces, the shot tics and one digit a tic for the weapon
// frame. Comparing whole traces catches a step that is a tic too long or short even when
// ammunition and final state come out right.
TEST_P(AttackSteps, FireHeldGivesTheShotsFramesAndAmmunitionOfTheWeaponTable)
{
    const stepcase_t &c = GetParam();
    Arm(c.weapon, c.ammo);
    if (c.weapon == WEAPON_DOG)
    {
        // The dog has states of its own, so its row starts from S_DOG_STAND, the state it is also
        // expected to end in.
        SetActorState(pl, &states[S_DOG_STAND]);
    }
    std::vector<int32_t> shots;
    std::string frames;
    for (int32_t t = 0; t < 70; t++)
    {
        // Cleared before each tic, so a non-zero value afterwards means that this tic fired; left
        // set, one shot would be counted again on later tics.
        actorvars->weaponnoise = 0;
        // A hold of 3 presses fire on tics 0, 1 and 2. The released pistol still shoots at 5,
        // since a begun attack step runs to its end.
        Tic(t < c.hold ? FIRE : 0);
        // One character a tic keeps the position in the string equal to the tic number. That works
        // for frames 0 to 9; a frame of 10 would give ':'.
        frames += static_cast<char>('0' + ps->weaponframe);
        if (actorvars->weaponnoise)
        {
            shots.push_back(t);
        }
    }
    EXPECT_EQ(shots, c.shots);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(ps->ammo, c.ammoleft);
    EXPECT_EQ(ps->weapon, c.weaponafter);
    EXPECT_EQ(pl->state->slot, c.stateafter);
}

INSTANTIATE_TEST_SUITE_P(Weapons, AttackSteps, testing::ValuesIn(stepcases),
                         [](const testing::TestParamInfo<stepcase_t> &info)
                         {
                             std::string name = info.param.name;
                             // gtest takes only letters, digits and underscores in a parameter's
                             // name and needs the names to differ, so "split missile, one a press"
                             // becomes "split_missile__one_a_press".
                             for (char &ch : name)
                             {
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                 {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// Follows an attack with nothing to fire until the state's think function is TH_Player again,
// which is how the test tells standing from firing. The weapon must then be given up, with the
// pistol chosen and the old weapon on its way down.
TEST_F(WeaponTest, AMissileStepWithoutAmmunitionSpendsTheWeaponInsteadOfHoldingThePose)
{
    for (int32_t weapon : {3, 8, 10})
    {
        SCOPED_TRACE(weapon);
        Arm(weapon, 0);
        SetActorState(pl, &states[S_PLAYER_STAND]);
        Tic(FIRE);
        ASSERT_NE(pl->state->think, TH_Player) << "the attack began";
        // The bound of 60 tics turns a player stuck in the firing pose into a failed check below
        // instead of an endless loop.
        for (int32_t t = 0; t < 60 && pl->state->think != TH_Player; t++)
        {
            Tic(FIRE);
        }
        EXPECT_EQ(pl->state->think, TH_Player) << "left the firing pose";
        EXPECT_EQ(ps->missileweapon, WEAPON_NONE);
        EXPECT_EQ(ps->newweapon, WEAPON_PISTOL);
        EXPECT_EQ(ps->ammo, NOAMMO);
        EXPECT_GT(ps->weapondowntics, 0) << "the spent weapon goes down";
    }
}

// Each row lets one bazooka shot go and looks at whether it was paid for: 3 rounds become 2 or
// stay 3.
TEST_F(WeaponTest, AmmunitionLastsInGodModeWoundlessAndUnlimitedBattles)
{
    struct
    {
        const char *name;
        uint32_t flags;
        uint8_t woundless;
        uint8_t battle;
        int32_t ammooption;
        uint8_t left;
    } const cases[] = {
        {"plain", 0, 0, 0, 0, 2},
        {"god mode", FL_GODMODE, 0, 0, 0, 3},
        {"woundless", 0, 1, 0, 0, 3},
        {"battle, unlimited", 0, 0, 1, 2, 3},
        {"battle, one shot", 0, 0, 1, 0, 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Arm(WEAPON_BAZOOKA, 3);
        SetActorState(pl, &states[S_PLAYER_STAND]);
        // The flag is cleared before the row's own is added, because the same player serves all
        // the rows and god mode would carry over to the next.
        pl->flags = (pl->flags & ~FL_GODMODE) | c.flags;
        woundless = c.woundless;
        battleactive = c.battle;
        gamestate.armed[0] = 1;
        gamestate.battleoptions[BO_AMMO] = c.ammooption;
        // Five tics take in the shot at tic 3 and stop well before the next at 19, so one round at
        // most is spent.
        for (int32_t t = 0; t < 5; t++)
        {
            Tic(FIRE);
        }
        EXPECT_EQ(ps->ammo, c.left);
    }
}

TEST_F(WeaponTest, AnAttackStepPastTheTableIsFatal)
{
    Arm(WEAPON_PISTOL, 255);
    SetActorState(pl, &states[S_PLAYER_BULLETFIRE]);
    ps->attackframe = 7;
    EXPECT_FATAL(T_Attack(pl), "attackframe 7 for weapon 0 gt numattacks 3");
    SetActorState(pl, &states[S_DOG_SCRATCH]);
    // The scratch is tested right on the edge: steps count from 0, so with 4 attacks index 4 is
    // the first one past the end.
    ps->attackframe = 4;
    EXPECT_FATAL(T_DogScratch(pl), "attackframe 4 for DOGSCRATCH gt numattacks 4");
}

// Each row places guards relative to the player and names by index the one that must be picked. A
// picked target is recorded twice, by FL_GUIDEDTARGET on the actor and by guidedtarget on the
// player, and both are checked.
TEST_F(WeaponTest, AutoAimTakesTheNearestShootableActorStraightAhead)
{
    constexpr int32_t T = 0x10000;
    struct target_t
    {
        // 64 angle units of a 2048-unit circle are 11.25 degrees. An offset of 6 tiles by 1 lies
        // about 9.5 degrees off and is taken; 4 by 2 lies about 26.6 degrees off and is not.
        int32_t dx, dy; // 16.16 from the player
        // Height runs at 64 units to the tile: over 2 tiles 45 degrees is 128, so -130 is just too
        // steep.
        int32_t dz;
        uint32_t clear; // flags taken away
        uint32_t add;   // flags given
    };
    struct
    {
        const char *name;
        std::vector<target_t> targets;
        int32_t chosen; // index, -1 none
    } const cases[] = {
        {"one ahead", {{4 * T, 0, 0, 0, 0}}, 0},
        {"the nearer of two", {{6 * T, 0, 0, 0, 0}, {3 * T, 0, 0, 0, 0}}, 1},
        {"just inside 64 units", {{6 * T, -T, 0, 0, 0}}, 0},
        {"outside 64 units", {{4 * T, -2 * T, 0, 0, 0}}, -1},
        {"behind", {{-T, 0, 0, 0, 0}}, -1},
        {"steeper than 45 degrees", {{2 * T, 0, -130, 0, 0}}, -1},
        {"a dying one is passed over", {{3 * T, 0, 0, FL_SOLID, FL_DYING}, {6 * T, 0, 0, 0, 0}}, 1},
        {"not shootable", {{3 * T, 0, 0, FL_SHOOTABLE, 0}}, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh room for each row, so guards of the row before cannot be chosen.
        Build(weaponroom);
        std::vector<actor_t *> guards;
        for (const target_t &t : c.targets)
        {
            actor_t *g = Guard((pl->x + t.dx) >> 16, (pl->y + t.dy) >> 16);
            g->x = pl->x + t.dx;
            g->y = pl->y + t.dy;
            g->z = pl->z + t.dz;
            g->flags = (g->flags & ~t.clear) | t.add;
            guards.push_back(g);
        }
        // Fixes the clock, so that guidedtime can be checked as 500 + 35, one second of tics
        // later.
        oldpolltime = 500;
        actor_t *chosen = AutoAimTarget(pl);
        EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : guards[static_cast<size_t>(c.chosen)]);
        EXPECT_EQ(ps->guidedtarget, chosen);
        if (chosen != nullptr)
        {
            EXPECT_TRUE(chosen->flags & FL_GUIDEDTARGET);
            EXPECT_EQ(ps->guidedtime, 535);
        }
    }
}

TEST_F(WeaponTest, AutoAimDoesNotSeeThroughWalls)
{
    for (bool wall : {true, false})
    {
        SCOPED_TRACE(wall);
        std::vector<std::string> rows = weaponroom;
        // The pass with the open cell is the control: the same guard is found there, so the null
        // of the first pass is down to the wall and not to distance or angle.
        rows[4][5] = wall ? '#' : '.';
        Build(rows);
        actor_t *guard = Guard(8, 6);
        EXPECT_EQ(AutoAimTarget(pl), wall ? nullptr : guard);
    }
}

// guidedtarget is a bare pointer to an actor. It must be cleared when the actor is removed, when
// the lists are reset and when the player is reset, or it would point at something that is gone.
TEST_F(WeaponTest, AGuidedTargetIsForgottenWhenItsActorGoesOrTheLevelEnds)
{
    actor_t *guard = Guard(6, 6);
    ASSERT_EQ(AutoAimTarget(pl), guard);
    // Another player's guide may have cleared the shared flag: removal still forgets it.
    guard->flags &= ~FL_GUIDEDTARGET;
    RemoveObj(guard);
    EXPECT_EQ(ps->guidedtarget, nullptr);
    EXPECT_EQ(ps->horizon, 512);

    guard = Guard(6, 6);
    ASSERT_EQ(AutoAimTarget(pl), guard);
    ResetActorLists();
    EXPECT_EQ(ps->guidedtarget, nullptr);

    // Put back by hand, as ResetActorLists has just cleared it; only then does the next check show
    // what ResetPlayerState does.
    ps->guidedtarget = guard;
    ResetPlayerState(ps);
    EXPECT_EQ(ps->guidedtarget, nullptr);
}

// The missile half a tile ahead flies at the player, with one guard in front of him and one
// behind. The missile must turn round and the front guard lose 10 hit points, while the rear one
// keeps his.
TEST_F(WeaponTest, TheExcalibatBatsMissilesBackAndStrikesTheFirstBodyInReach)
{
    // The missile comes first in the area's list: a body hit ends the scan.
    actor_t *missile = GetNewActor();
    missile->which = WHICH_ACTOR;
    missile->obclass = p_bazooka;
    missile->x = pl->x + 0x8000;
    missile->y = pl->y;
    missile->z = pl->z;
    missile->angle = 1024;
    missile->speed = 0x6000;
    missile->areanumber = pl->areanumber;
    AddToAreaList(missile);
    actor_t *guard = Guard(4, 6);
    const int16_t hitpoints = guard->hitpoints;
    actor_t *behindplayer = Guard(2, 6);
    const int16_t behindhitpoints = behindplayer->hitpoints;
    gamestate.violence = 1;
    ExcalibatSwing(pl);
    EXPECT_EQ(missile->angle, 0);
    // The batted missile now belongs to the player, and its momentum is expected to follow from
    // its speed of 0x6000 along the new angle 0.
    EXPECT_EQ(missile->link, pl);
    EXPECT_EQ(missile->target, nullptr);
    EXPECT_EQ(missile->momx, FixedMulRound(0x6000, costable[0]));
    EXPECT_EQ(guard->hitpoints, hitpoints - 10);
    EXPECT_EQ(behindplayer->hitpoints, behindhitpoints) << "outside the swing";
}

// A blitzguard the swing kills where it lies playing dead would slide on the ground frame for
// its whole time; the bat lays it down at once with the look that frame gives. Any other hit
// keeps its push.
struct batstaggercase_t
{
    const char *name;
    int32_t slot;
    int16_t hitpoints;
    // Gives the guard FL_LOWGORE and its shapedelta beforehand, to show that the swing does not
    // add the look a second time.
    bool lookbefore;
    int32_t stateafter; // -1: any state of the class's die or pain chains
    bool stopped;
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const batstaggercase_t &c, std::ostream *os)
{
    *os << c.name;
}

// Hit points choose the outcome: a swing takes 10 in the test above, so 5 and 1 are deadly and 40
// leaves the guard hurt.
const batstaggercase_t batstaggercases[] = {
    {"KilledLyingFakeDead", S_BLITZGUARD_FAKEDEAD, 5, false, S_BLITZGUARD_GROUNDLIE, true},
    // Playing dead already put the look on: it is not added twice.
    {"KilledLyingFakeDeadWithTheLook", S_BLITZGUARD_FAKEDEAD, 5, true, S_BLITZGUARD_GROUNDLIE,
     true},
    {"KilledChasing", S_BLITZGUARD_CHASE, 5, false, S_BLITZGUARD_DIE, false},
    {"HurtChasing", S_BLITZGUARD_CHASE, 40, false, -1, false},
    {"KilledBegging", S_BLITZGUARD_BEGLOOP, 1, false, S_BLITZGUARD_BEGDIE, false},
};

struct BatStagger : WeaponTest, testing::WithParamInterface<batstaggercase_t>
{
};

TEST_P(BatStagger, OnlyTheBlitzguardKilledOnTheGroundIsLaidDownStill)
{
    const batstaggercase_t &c = GetParam();
    gamestate.violence = 2;
    actor_t *guard = SpawnActorAtTile(4, 6, ClassState(SK_STAND, blitzguard), blitzguard);
    SetupStandardEnemy(guard, 0);
    guard->flags |= FL_ATTACKMODE;
    AddToActiveList(guard);
    SetActorState(guard, &states[c.slot]);
    // Set after the set-up calls and the state change, so the row's value is what the swing meets.
    guard->hitpoints = c.hitpoints;
    const int16_t look = static_cast<int16_t>(LowGoreShapeDelta(blitzguard));
    if (c.lookbefore)
    {
        guard->flags |= FL_LOWGORE;
        guard->shapedelta = look;
    }
    ExcalibatSwing(pl);
    const int32_t slot = guard->state - states;
    if (c.stateafter >= 0)
    {
        EXPECT_EQ(slot, c.stateafter);
    }
    else
    {
        // A hurt guard may take either pain state, so the row with -1 accepts both.
        EXPECT_TRUE(slot == S_BLITZGUARD_PAIN1 || slot == S_BLITZGUARD_PAIN2) << slot;
    }
    if (c.stopped)
    {
        EXPECT_EQ(guard->momx, 0);
        EXPECT_EQ(guard->momy, 0);
        EXPECT_EQ(guard->momz, 0);
        EXPECT_NE(guard->flags & FL_LOWGORE, 0u);
        EXPECT_EQ(guard->shapedelta, look);
    }
    else
    {
        EXPECT_NE(guard->momx | guard->momy, 0) << "the push stays";
        EXPECT_EQ(guard->flags & FL_LOWGORE, 0u);
        EXPECT_EQ(guard->shapedelta, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Blitzguard, BatStagger, testing::ValuesIn(batstaggercases),
                         [](const testing::TestParamInfo<batstaggercase_t> &info)
                         { return std::string(info.param.name); });

// 0xC000 is three quarters of a tile in 16.16: a victim exactly there is bitten, one unit further
// it is not. The side does not matter, so -0xC000 counts as well, and a bite takes 30 of 100 hit
// points.
TEST_F(WeaponTest, TheDogBitesTheFirstLivingEnemyBesideIt)
{
    struct
    {
        const char *name;
        int32_t dx;
        int32_t obclass;
        bool bitten;
    } const cases[] = {
        {"beside", 0xC000, highguard, true},
        {"behind counts too", -0xC000, highguard, true},
        {"too far", 0xC001, highguard, false},
        {"a roboguard is left alone", 0x8000, roboguard, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(weaponroom);
        actor_t *victim = Guard(c.dx > 0 ? 4 : 2, 6);
        victim->obclass = c.obclass;
        victim->x = pl->x + c.dx;
        victim->hitpoints = 100;
        DogBite(pl);
        EXPECT_EQ(victim->hitpoints, c.bitten ? 70 : 100);
    }
}

TEST_F(WeaponTest, TheDogBlastHurtsEveryEnemyWithinSevenTiles)
{
    // The dog's point is moved to the middle of tile 3 below, which puts these guards 6 and 8
    // tiles away, one on each side of the limit of 7.
    actor_t *near = Guard(9, 6);
    actor_t *far = Guard(11, 6);
    near->hitpoints = far->hitpoints = 200;
    // The blast reaches tiles up to seven whole tiles from the dog's point.
    pl->x = (3 << 16) + 0x8000;
    DogBlast(pl);
    EXPECT_EQ(near->hitpoints, 100);
    EXPECT_EQ(far->hitpoints, 200);
    EXPECT_EQ(playerstates[0].health, MaxHitPoints(ps)) << "not the dog itself";
}
// Runs the weapons with the sound layer started on a fake driver that records plays and pitch
// changes, so a test can match a sound's handle between the two records.
struct ChargeSounds : WeaponTest
{
    void SetUp() override
    {
        WeaponTest::SetUp();
        // The fake driver has to be in place before SD_Startup, and TearDown goes the other way:
        // the sound layer is closed before the driver is removed.
        UseFakeSoundDriver();
        fxmode = 6;
        ASSERT_EQ(SD_Startup(0), 0);
    }
    void TearDown() override
    {
        SD_Close();
        RemoveFakeSoundDriver();
        WeaponTest::TearDown();
    }
    static std::vector<fakeplay_t> PlaysOf(int32_t sound)
    {
        std::vector<fakeplay_t> found;
        for (const fakeplay_t &play : fakesound.plays)
        {
            if (play.sound == sound)
            {
                found.push_back(play);
            }
        }
        return found;
    }
};

TEST_F(ChargeSounds, TheDogsChargeRisesInPitchEverySixteenTics)
{
    Arm(12, 255);
    for (int32_t tic = 0; tic < 100; tic++)
    {
        Tic(FIRE);
    }
    const std::vector<fakeplay_t> plays = PlaysOf(SND_DOGCHARGE);
    ASSERT_EQ(plays.size(), 6u) << "at counts 16, 32 .. 96";
    ASSERT_EQ(fakesound.pitches.size(), plays.size());
    for (size_t n = 0; n < plays.size(); n++)
    {
        EXPECT_EQ(fakesound.pitches[n].handle, plays[n].handle) << n;
        // The pitch grows by 128 a step: the first play, at count 16, gets 16 * 8 - 840 = -712 and
        // the sixth, at 96, gets -72.
        EXPECT_EQ(fakesound.pitches[n].pitch, static_cast<int32_t>(n + 1) * 16 * 8 - 840) << n;
    }
}

TEST_F(ChargeSounds, LettingGoOfTheExcalibatStopsItsChargeSound)
{
    Arm(11, 255);
    for (int32_t tic = 0; tic < 30; tic++)
    {
        Tic(FIRE);
    }
    const std::vector<fakeplay_t> plays = PlaysOf(SND_EXCALIBATCHARGE);
    ASSERT_EQ(plays.size(), 1u);
    // Checked before the release, otherwise a sound that had ended by itself would pass the check
    // after it.
    ASSERT_TRUE(SD_VoicePlaying(plays[0].handle));
    Tic(0);
    EXPECT_FALSE(SD_VoicePlaying(plays[0].handle));
    EXPECT_EQ(ps->chargecount, 0);
}

// What each launcher sends off; a launcher that sends nothing fails, and the others still run.
TEST_F(WeaponTest, EachLauncherSendsItsOwnProjectile)
{
    struct
    {
        int32_t weapon;
        int32_t obclass;
        int32_t speed;
        int32_t state;
        bool watched;
        int32_t count;
    } const cases[] = {
        {3, p_bazooka, 0x6000, S_PLAYERMISSILE, true, 1},
        {4, p_heatseek, 0x8000, S_PLAYERMISSILE, true, 1},
        {5, p_drunkmissile, 0x6000, S_PLAYERMISSILE, false, 5},
        {6, p_firebomb, 0x8000, S_PLAYERMISSILE, true, 1},
        {7, p_firewall, 0x4000, S_FLAMEWALL_FLIGHT, false, 1},
        {8, p_godball, 0x3800, S_GODBALL, false, 1},
        {9, p_splitmissile, 0x8000, S_PLAYERMISSILE, true, 1},
        {10, p_kes, 0xC000, S_STAFFBOLT, true, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.weapon);
        Build(weaponroom);
        Arm(c.weapon, 3);
        // Cleared for each row, since the weapons that are not watched are expected to leave it
        // null.
        lastplayermissile = nullptr;
        FireMissileWeapon(pl);
        int32_t made = 0;
        actor_t *missile = nullptr;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == c.obclass)
            {
                made++;
                // With several matches the last in the list is kept; for the five drunk missiles
                // the checks below look at that one, and made counts them all.
                missile = a;
            }
        }
        if (missile == nullptr)
        {
            ADD_FAILURE() << "no projectile flies";
            continue;
        }
        EXPECT_EQ(made, c.count);
        EXPECT_EQ(missile->speed, c.speed);
        EXPECT_EQ(missile->angle, pl->angle);
        EXPECT_EQ(missile->state, &states[c.state]);
        EXPECT_EQ(missile->counter, 5);
        EXPECT_EQ(missile->link, pl);
        EXPECT_EQ(lastplayermissile, c.watched ? missile : nullptr);
    }
}
} // namespace
