/*
 * Puts one player with a raised pistol in a small walled room and steps that player by hand. SetUp
 * builds the room and sets pl and ps, which the tests then change directly. Tic runs the think of
 * the player alone, so a guard stays as it was placed unless something else moves it.
 */
#include "weapon_fixture.h"

#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "actors/kv_thinks.h"
#include "core/kv_gamestate.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"

const std::vector<std::string> weaponroom = {
    "############", "#..........#", "#..........#", "#..........#",
    "#.P........#", "#..........#", "#..........#", "############",
};

void WeaponTest::SetUp()
{
    PlayTest::SetUp();
    woundless = 0;
    Build(weaponroom);
}

void WeaponTest::TearDown()
{
    battleactive = 0;
    woundless = 0;
    PlayTest::TearDown();
}

void WeaponTest::Build(const std::vector<std::string> &rows)
{
    Room(rows);
    pl = Spawn(3, 6, 1);
    ps = &playerstates[0];
    Arm(0, 255);
}

// Weapons 0 to 2 are bullet weapons and those from 3 up missile weapons. Arming weapon 2 does not
// mark it as owned, since only entry 0 of hasbulletweapon is set.
void WeaponTest::Arm(int32_t weapon, uint8_t ammo)
{
    ps->weapon = ps->newweapon = weapon;
    ps->bulletweapon = weapon >= 0 && weapon < 3 ? weapon : 0;
    ps->hasbulletweapon[0] = 1;
    ps->missileweapon = weapon >= 3 ? weapon : -1;
    ps->ammo = ammo;
    ps->weapondowntics = ps->weaponuptics = 0;
    ps->weaponheight = 0;
    ps->attackframe = ps->attackcount = ps->weaponframe = 0;
    ps->chargecount = 0;
}

void WeaponTest::Tic(uint16_t buttons)
{
    memcpy(ps->buttonheld, ps->buttonstate, sizeof(ps->buttonheld));
    for (int32_t n = 0; n < 16; n++)
    {
        ps->buttonstate[n] = static_cast<uint8_t>((buttons >> n) & 1);
    }
    thinkfunctions[pl->state->think](pl);
    // A count of 2 here goes down on two tics, and the third moves to the next state.
    if (pl->ticcount != 0)
    {
        pl->ticcount--;
    }
    else
    {
        SetActorState(pl, NextState(pl->state));
    }
    oldpolltime++;
}

actor_t *WeaponTest::Guard(int32_t tilex, int32_t tiley)
{
    actor_t *guard = SpawnActorAtTile(tilex, tiley, ClassState(SK_STAND, highguard), highguard);
    SetupStandardEnemy(guard, 0);
    // Awake: an unaware enemy would take double damage.
    guard->flags |= FL_ATTACKMODE;
    AddToActiveList(guard);
    return guard;
}
