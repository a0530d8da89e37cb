// Changing weapons, lowering and raising, the knife in the net, the Tag and Hunter rules, the
// item numbers of weapons and what bullets leave behind.
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "weapon_fixture.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
TEST_F(WeaponTest, SelectingAndSwappingChangeOnlyToAWeaponThatCanBeHad)
{
    struct
    {
        const char *name;
        int32_t weapon;   // in hand
        int32_t missile;  // held, or -1
        uint8_t owned[3]; // bullet weapons held
        int32_t button;
        int32_t newweapon;   // -1: no change
        int32_t downtics;    // the lowering started
        int32_t bulletafter; // the bullet weapon afterwards
    } const cases[] = {
        {"the pistol in hand", 0, -1, {1, 0, 0}, bt_selpistol, -1, 0, 0},
        {"an unowned second pistol", 0, -1, {1, 0, 0}, bt_seldualpistol, -1, 0, 0},
        {"an owned MP40", 0, -1, {1, 0, 1}, bt_selmp40, 2, 100 / 8, 2},
        {"back to the pistol", 2, -1, {1, 0, 1}, bt_selpistol, 0, 70 / 8, 0},
        {"no missile weapon", 0, -1, {1, 0, 0}, bt_selmissile, -1, 0, 0},
        {"the missile weapon", 0, 4, {1, 0, 0}, bt_selmissile, 4, 100 / 8, 0},
        {"swap to the missile weapon", 0, 6, {1, 0, 0}, bt_swap, 6, 100 / 8, 0},
        {"swap back", 6, 6, {1, 0, 0}, bt_swap, 0, 80 / 8, 0},
        {"nothing to swap to", 0, -1, {1, 0, 0}, bt_swap, -1, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Arm comes first because it derives the bullet and missile weapons from the one in hand;
        // the row then overrides them, so that weapon 0 can be in hand while missile weapon 4 is
        // held.
        Arm(c.weapon, 3);
        // With missile weapon 6 in hand the bullet weapon is 0, which is what the "swap back" row
        // returns to.
        ps->bulletweapon = c.weapon < 3 ? c.weapon : 0;
        ps->missileweapon = c.missile;
        memcpy(ps->hasbulletweapon, c.owned, 3);
        memset(ps->buttonstate, 0, sizeof(ps->buttonstate));
        ps->buttonstate[c.button] = 1;
        CheckWeaponChange(pl);
        // Arm leaves newweapon equal to the weapon in hand, so a row with -1 expects that same
        // number again.
        EXPECT_EQ(ps->newweapon, c.newweapon < 0 ? c.weapon : c.newweapon);
        EXPECT_EQ(ps->weapondowntics, c.downtics);
        EXPECT_EQ(ps->bulletweapon, c.bulletafter);
    }
}

// Each row sets up one obstacle to a change that would otherwise go through, since the MP40 is
// owned and its button is down.
TEST_F(WeaponTest, NoChangeWhileTheWeaponMovesOrInGodAndDogModes)
{
    struct
    {
        const char *name;
        int16_t downtics, uptics;
        uint32_t flags;
        uint8_t battle, armed;
    } const cases[] = {
        {"lowering", 3, 0, 0, 0, 1},     {"raising", 0, 3, 0, 0, 1},
        {"god", 0, 0, FL_GODMODE, 0, 1}, {"dog", 0, 0, FL_DOGMODE, 0, 1},
        {"disarmed", 0, 0, 0, 1, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Arm(0, 255);
        ps->hasbulletweapon[2] = 1;
        ps->weapondowntics = c.downtics;
        ps->weaponuptics = c.uptics;
        // Both mode bits are cleared before the row's own is set, or the god row would leave its
        // flag on for the dog row and hide a missing check there.
        pl->flags = (pl->flags & ~(FL_GODMODE | FL_DOGMODE)) | c.flags;
        battleactive = c.battle;
        // Being disarmed is tried together with an active battle; the other rows run armed and
        // outside battle, so armed cannot be what stops them.
        gamestate.armed[0] = c.armed;
        ps->buttonstate[bt_selmp40] = 1;
        CheckWeaponChange(pl);
        EXPECT_EQ(ps->newweapon, 0);
    }
}

TEST_F(WeaponTest, TheCheatKeyCyclesWeaponsOnlyInSinglePlayOutsideDemos)
{
    woundless = 1;
    // SetUp has left the pistol, weapon 0, in hand and only that one armed, so one press of the
    // key must both give weapon 1 and start the change to it.
    keystate[sc_Insert] = 1;
    CheckWeaponChange(pl);
    EXPECT_EQ(ps->newweapon, 1);
    EXPECT_EQ(ps->bulletweapon, 1);
    EXPECT_EQ(ps->hasbulletweapon[1], 1);
    EXPECT_EQ(ps->weapondowntics, 100 / 8);

    // The key belongs to this machine: a recording or a network game must not see it.
    for (int32_t setting = 0; setting < 2; setting++)
    {
        // Arming again puts weapon 0 back and clears the 12 lowering tics of the first change,
        // which would block a second one by themselves and make this check pass for the wrong
        // reason.
        Arm(0, 255);
        demorecording = setting == 0;
        networkgame = setting == 1;
        CheckWeaponChange(pl);
        EXPECT_EQ(ps->newweapon, 0) << setting;
    }
    // These are globals, so they are put back for the tests that run afterwards.
    demorecording = 0;
    networkgame = 0;
    keystate[sc_Insert] = 0;
}

TEST_F(WeaponTest, ALoweredWeaponComesBackAsTheNewOne)
{
    Arm(0, 255);
    ps->hasbulletweapon[2] = 1;
    ps->buttonstate[bt_selmp40] = 1;
    CheckWeaponChange(pl);
    ps->buttonstate[bt_selmp40] = 0;
    std::vector<int32_t> heights;
    // The height is back at 0 from the nineteenth tic on; the tics after it show that the new
    // weapon stays at rest.
    for (int32_t t = 0; t < 25; t++)
    {
        Tic(0);
        heights.push_back(ps->weaponheight);
    }
    // Down 8 a tic through the pistol's 12 lowering tics, the swap on the last of them, then
    // up 8 a tic for the MP40's 8.
    const std::vector<int32_t> expected = {8,  16, 24, 32, 40, 48, 56, 64, 72, 80, 64, 56, 48,
                                           40, 32, 24, 16, 8,  0,  0,  0,  0,  0,  0,  0};
    EXPECT_EQ(heights, expected);
    EXPECT_EQ(ps->weapon, WEAPON_MP40);
}

TEST_F(WeaponTest, InTagTheLoweredHandLeavesNoWeapon)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_TAG;
    gamestate.armed[0] = 1;
    Arm(WEAPON_GOD_HAND, 255);
    // Two calls finish this lowering: the weapon is still in hand after the first, with one tic
    // left, and is gone only after the second.
    ps->weapondowntics = 2;
    UpdateWeaponHeight(pl);
    EXPECT_EQ(ps->weapon, WEAPON_GOD_HAND);
    UpdateWeaponHeight(pl);
    EXPECT_EQ(ps->weapon, WEAPON_NONE);
    EXPECT_EQ(ps->missileweapon, WEAPON_NONE);
    EXPECT_EQ(ps->savedweapon, WEAPON_NONE);
    EXPECT_EQ(ps->weaponheight, 16) << "heights stay where they are in Tag";
}

TEST_F(WeaponTest, ANettedPlayerCutsFourTimesWithTheKnifeAndStowsIt)
{
    ps->netstate = 1;
    ps->hasknife = 0;
    StartPlayerAttack(pl);
    EXPECT_EQ(pl->state->slot, S_PLAYER_STAND) << "no knife, no attack";

    ps->hasknife = 1;
    StartPlayerAttack(pl);
    ASSERT_EQ(pl->state->slot, S_PLAYER_KNIFE);
    std::vector<int32_t> netstates;
    // The limit of 40 tics ends the test with a failure, not a hang, if the knife state never
    // leads back to standing.
    for (int32_t t = 0; t < 40 && pl->state->slot == S_PLAYER_KNIFE; t++)
    {
        Tic(0);
        // Only changes are kept, so the list shows the order of the net's states however many tics
        // each of them lasts.
        if (netstates.empty() || netstates.back() != ps->netstate)
        {
            netstates.push_back(ps->netstate);
        }
    }
    // Starting from 1, the four cuts count up to 5, and 254 is in place by the tic that ends the
    // attack.
    EXPECT_EQ(netstates, (std::vector<int32_t>{1, 2, 3, 4, 5, 254}));
    EXPECT_EQ(pl->state->slot, S_PLAYER_STAND);
    // The count is still the full 84 / 8 = 10, so the lowering began only as the attack ended.
    EXPECT_EQ(ps->weapondowntics, 84 / 8);
}

TEST_F(WeaponTest, TagPassesToWhoeverIsTouchedByItWhilePressingUse)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_TAG;
    numplayers = 2;
    actor_t *other = Spawn(4, 6, 1, 1);
    playerstate_t *victim = &playerstates[1];
    pl->flags |= FL_TAGGED;
    TouchPlayerInTag(pl, other);
    EXPECT_FALSE(other->flags & FL_TAGGED) << "no tag without Use";

    ps->buttonstate[bt_use] = 1;
    // The players are passed the other way round here: the tag must go from the tagged player to
    // the other whichever of them is the first argument.
    TouchPlayerInTag(other, pl);
    EXPECT_TRUE(other->flags & FL_TAGGED);
    EXPECT_FALSE(pl->flags & FL_TAGGED);
    EXPECT_TRUE(pl->flags & FL_LOWERWEAPON);
    EXPECT_EQ(victim->weapon, WEAPON_GOD_HAND);
    EXPECT_EQ(victim->savedmissileweapon, WEAPON_GOD_HAND);
    EXPECT_EQ(victim->weaponheight, 144);
    EXPECT_EQ(victim->weaponuptics, 13);
    EXPECT_EQ(battlehudchanged, 1);

    // Use is still down and the first player is tagged again, so the battle mode is the only thing
    // left that can stop this pass.
    gamestate.battlemode = BATTLE_NORMAL;
    other->flags &= ~FL_TAGGED;
    pl->flags |= FL_TAGGED;
    TouchPlayerInTag(pl, other);
    EXPECT_FALSE(other->flags & FL_TAGGED) << "only in Tag";
    numplayers = 1;
}

TEST_F(WeaponTest, ANewHunterRoundDisarmsTheHuntedAndRearmsTheEmptyHanded)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_HUNTER;
    numplayers = 2;
    Spawn(4, 6, 1, 1);
    playerstate_t *empty = &playerstates[1];
    // Player 0 is the hunted one and still holds an MP40; player 1 may be armed but has neither a
    // bullet weapon nor ammo for the missile weapon.
    gamestate.armed[0] = 0;
    gamestate.armed[1] = 1;
    Arm(WEAPON_MP40, 255);
    empty->weapon = empty->newweapon = WEAPON_NONE;
    empty->missileweapon = WEAPON_FIREBOMB;
    empty->ammo = 0;
    empty->bulletweapon = WEAPON_NONE;
    UpdateRoundWeapons();
    // Only newweapon is cleared at once. The MP40 goes down first, for 70 / 8 = 8 tics, as in any
    // other change.
    EXPECT_EQ(ps->newweapon, WEAPON_NONE);
    EXPECT_EQ(ps->weapondowntics, 70 / 8);
    EXPECT_EQ(empty->weapon, WEAPON_PISTOL) << "no shots left in the firebomb";
    EXPECT_EQ(empty->hasbulletweapon[0], 1);
    EXPECT_EQ(empty->ammo, NOAMMO);
    // 100 / 8 gives 12 raising tics, and 12 steps of 8 make the starting height of 96, so the
    // pistol arrives at height 0 just as its tics run out.
    EXPECT_EQ(empty->weaponuptics, 100 / 8);
    EXPECT_EQ(empty->weaponheight, 96);
    numplayers = 1;
}

TEST(WeaponItems, EveryWeaponItemMapsBothWays)
{
    // Each pair is an item and its weapon. No fixed offset links them: item 27 is weapon 3, but 28
    // is weapon 6 and 29 is weapon 4.
    const int32_t pairs[][2] = {{23, 11}, {25, 1}, {26, 2}, {27, 3},  {28, 6}, {29, 4},
                                {30, 5},  {31, 7}, {32, 9}, {33, 10}, {71, 8}, {72, 12}};
    for (const auto &p : pairs)
    {
        EXPECT_EQ(WeaponForItem(p[0]), p[1]) << p[0];
        EXPECT_EQ(ItemForWeapon(p[1]), p[0]) << p[1];
    }
    // Item 24 answers 0, yet weapon 0 has no item and answers -1, so this one does not map both
    // ways and stays out of the pairs.
    EXPECT_EQ(WeaponForItem(24), 0);
    EXPECT_EQ(ItemForWeapon(0), -1);
    EXPECT_EQ(ItemForWeapon(-1), -1);
}

TEST_F(WeaponTest, BulletHolesGoBesideTheWallInARingOfSixtyFour)
{
    const int32_t x = (1 << 16) + 0xFFFF; // the east face of the west wall
    const int32_t y = (5 << 16) + 0x8000;
    SpawnGunSmoke(x, y, 20, 0, 2);
    const static_t *first = bulletholes[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->itemnumber, STAT_BULLETHOLE);
    // The hole sits 0x700 east of the face, on the room's side of the wall.
    EXPECT_EQ(first->x, x + 0x700);
    EXPECT_EQ(first->linked, 0);
    // With the hole above, this makes 65 in a ring of 64. Each has its own y, so a slot tells
    // which shot filled it: the last, with i at 64, lands in slot 0.
    for (int32_t i = 1; i <= NUMBULLETHOLES; i++)
    {
        SpawnGunSmoke(x, y + i, 20, 0, 2);
    }
    EXPECT_EQ(bulletholes[0]->y, y + NUMBULLETHOLES) << "the 65th took the oldest's place";
    // After 65 holes the next slot to be reused is 65 - 64 = 1.
    EXPECT_EQ(actorvars->playerword, 1);
    // No hole high above the level or at a side that does not exist.
    static_t *last = bulletholes[0];
    // A hole made here would go to slot 1 and change its y from y + 1 to y, so the unchanged slot
    // proves that none was made.
    SpawnGunSmoke(x, y, levelmaxz + 1, 0, 2);
    EXPECT_EQ(bulletholes[1]->y, y + 1);
    EXPECT_EQ(bulletholes[0], last);
    EXPECT_FATAL(SpawnGunSmoke(x, y, 20, 0, 6), "Invalid bullethole value");
}

TEST_F(WeaponTest, BloodAndSparksOffTheMapAreLeftOut)
{
    actor_t target = {};
    target.which = WHICH_ACTOR;
    // This is 256 of the 65536 units of a tile, right at the west edge of the map's first column.
    target.x = 0x100;
    target.y = (5 << 16);
    // Sparks draw their look from the game numbers, but only where they are made.
    const int32_t index = GetGameRandomIndex();
    SpawnBlood(&target, 0);
    SpawnMetalSparks(&target, 0);
    EXPECT_EQ(GetGameRandomIndex(), index);
    // The same call in the middle of the room does draw a number, which shows that the unchanged
    // index above came from the place and not from sparks that never draw.
    target.x = 5 << 16;
    SpawnMetalSparks(&target, 0);
    EXPECT_NE(GetGameRandomIndex(), index);
}

TEST(Ricochet, ShotsSteepToAFaceRicochetMoreOften)
{
    // The first local byte decides whether, the second which of the three.
    int32_t often = 0;
    int32_t seldom = 0;
    for (int32_t i = 0; i < 256; i++)
    {
        // The call moves the index on, so it is set again before each call; both angles are then
        // tried from the same 256 places in the table.
        localrandomindex = i;
        often += RicochetSound(0x100) >= 0;
        localrandomindex = i;
        seldom += RicochetSound(0x200) >= 0;
    }
    EXPECT_GT(often, 90);
    EXPECT_LT(seldom, 40);
    // The bounds leave room for a start at i - 1 and for the pick at i + 1, so the index never has
    // to wrap.
    for (int32_t i = 1; i < RANDOMTABLESIZE - 1; i++)
    {
        if (randombytes[i] < 20)
        {
            // The index is advanced before a byte is read, so starting at i - 1 makes byte i,
            // below 20 here, decide for a ricochet.
            localrandomindex = i - 1;
            const uint8_t pick = randombytes[i + 1];
            // The pick splits at 80 and 160: 79 gives sound 51, 80 and 159 give 52, and 160 gives
            // 53.
            const int32_t expected = pick < 80 ? 51 : (pick < 160 ? 52 : 53);
            EXPECT_EQ(RicochetSound(0), expected) << i;
        }
    }
}
} // namespace
