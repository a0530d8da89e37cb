// The weapon hand-outs of the HUD statistics: the held lists, the switch to a better bullet
// weapon, the copy left behind under weapon persistence and the missile weapon put down.
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "kv_testlevel.h"
#include "kv_viewtest.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "view/kv_hudstat.h"
#include "world/kv_static.h"

namespace
{
// Hands weapons to player 0 on a small walled map and reads the outcome from the player's state
// and from the static on the player's tile. The fixture loads the scene before each test and keeps
// pointers to that player's actor and state, which the tests prepare by hand before calling
// GiveBulletWeapon or GiveMissileWeapon. The weapon persistence option is global, so it is cleared
// again after each test.
struct HudWeapons : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadViewScene(MapText("", "#####\n#.P.#\n#...#\n#####\n"), &error)) << error;
        pl = playerobjects[0];
        ASSERT_NE(pl, nullptr);
        ps = &playerstates[0];
    }
    void TearDown() override
    {
        gamestate.battleoptions[BO_WEAPONPERSISTENCE] = 0;
        ViewTest::TearDown();
    }
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
};

TEST_F(HudWeapons, ABetterBulletWeaponIsTakenUpOnlyFromTheBestInHand)
{
    struct
    {
        const char *name;
        int32_t weapon, best; // in hand, the best held
        int32_t given;
        int32_t newweapon, downtics, bestafter;
    } const cases[] = {
        {"a better one", 0, 0, 2, 2, 100 / 8, 2},
        {"a worse one is only held", 2, 2, 1, 2, 0, 2},
        {"the one in hand", 1, 1, 1, 1, 0, 1},
        {"while a missile weapon is in hand", 3, 0, 2, 3, 0, 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases run on one player, so the fields are set afresh each time. Without that, the
        // 12 tics (100 / 8) the first case leaves in weapondowntics would fail the second, which
        // expects 0.
        ps->weapon = ps->newweapon = c.weapon;
        ps->bulletweapon = c.best;
        ps->hasbulletweapon[1] = ps->hasbulletweapon[2] = 0;
        ps->weapondowntics = 0;
        GiveBulletWeapon(pl, c.given);
        EXPECT_EQ(ps->newweapon, c.newweapon);
        EXPECT_EQ(ps->weapondowntics, c.downtics);
        EXPECT_EQ(ps->bulletweapon, c.bestafter);
        // Being given the weapon in hand does not touch its held flag: the third case clears flag
        // 1, gives weapon 1 and still expects 0.
        EXPECT_EQ(ps->hasbulletweapon[c.given], c.given != c.weapon ? 1 : 0);
    }
    EXPECT_EQ(staticat[pl->tilex][pl->tiley], nullptr) << "nothing left behind";
}

TEST_F(HudWeapons, WeaponPersistenceLeavesACopyOnThePlayersTile)
{
    gamestate.battleoptions[BO_WEAPONPERSISTENCE] = 1;
    ps->weapon = ps->bulletweapon = 0;
    GiveBulletWeapon(pl, 2);
    static_t *copy = staticat[pl->tilex][pl->tiley];
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->itemnumber, ItemForWeapon(2));
    EXPECT_TRUE(copy->flags & SF_ACTIVE);
    EXPECT_FALSE(copy->flags & SF_RESPAWNS);
    EXPECT_EQ(ps->droppedx, pl->tilex);
    EXPECT_EQ(ps->droppedy, pl->tiley);

    // The missile weapon's copy stands where the item picked up stood.
    copy->z = 7;
    GiveMissileWeapon(pl, WEAPON_FIREBOMB);
    static_t *second = staticat[pl->tilex][pl->tiley];
    // A different pointer shows that the second hand-out made its own static and that the tile's
    // entry now leads to that one.
    ASSERT_NE(second, copy);
    EXPECT_EQ(second->itemnumber, ItemForWeapon(WEAPON_FIREBOMB));
    EXPECT_EQ(second->z, 7);
    EXPECT_EQ(ps->missileweapon, WEAPON_FIREBOMB);
}

TEST_F(HudWeapons, ANewMissileWeaponPutsTheOldOneDownWithItsShots)
{
    ps->weapon = ps->newweapon = ps->missileweapon = WEAPON_BAZOOKA;
    ps->ammo = 2;
    GiveMissileWeapon(pl, WEAPON_HEATSEEKER);
    static_t *dropped = staticat[pl->tilex][pl->tiley];
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->itemnumber, ItemForWeapon(WEAPON_BAZOOKA));
    EXPECT_EQ(dropped->ammo, 2);
    bool active = false;
    // Standing on the tile does not prove that the static is linked into the active list, so the
    // list is walked from its head.
    for (const static_t *s = activestatichead; s != nullptr; s = s->nextactive)
    {
        active = active || s == dropped;
    }
    EXPECT_TRUE(active);
    EXPECT_EQ(ps->missileweapon, WEAPON_HEATSEEKER);
    EXPECT_EQ(ps->newweapon, WEAPON_HEATSEEKER);
    // 10 tics, against the 12 of a bullet weapon.
    EXPECT_EQ(ps->weapondowntics, 80 / 8);

    // The god hand and the dog's teeth are never put down, nor put down the weapon held.
    DeleteStatic(dropped);
    GiveMissileWeapon(pl, WEAPON_GOD_HAND);
    // The tile was emptied just before and the heat seeker was held, so a static here would mean
    // it had been put down.
    EXPECT_EQ(staticat[pl->tilex][pl->tiley], nullptr);
    EXPECT_EQ(ps->missileweapon, WEAPON_GOD_HAND);
}
} // namespace
