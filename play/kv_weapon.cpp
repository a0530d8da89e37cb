// Weapons: the missile rows of the weapon table and the item numbers of the weapons.
#include "play/kv_weapon.h"

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_sqrt.h"
#include "world/kv_static.h"

const missileinfo_t weaponmissiles[NUMWEAPONS] = {
    {},
    {},
    {},
    {&states[S_PLAYERMISSILE], 0x6000, p_bazooka, 0x7000, MI_WATCHED},
    {&states[S_PLAYERMISSILE], 0x8000, p_heatseek, 0x7000, MI_WATCHED},
    {&states[S_PLAYERMISSILE], 0x6000, p_drunkmissile, 0x7000, 0},
    {&states[S_PLAYERMISSILE], 0x8000, p_firebomb, 0x7000, MI_WATCHED},
    {&states[S_FLAMEWALL_FLIGHT], 0x4000, p_firewall, 0x8000, 0},
    {&states[S_GODBALL], 0x3800, p_godball, 0x8000, 0},
    {&states[S_PLAYERMISSILE], 0x8000, p_splitmissile, 0x7000, MI_WATCHED},
    {&states[S_STAFFBOLT], 0xC000, p_kes, 0x5000, MI_WATCHED},
    {},
    {},
};

namespace
{
struct weaponitem_t
{
    int32_t item;
    int32_t weapon;
};
constexpr weaponitem_t weaponitems[] = {
    {23, 11}, {25, 1}, {26, 2}, {27, 3},  {28, 6}, {29, 4},
    {30, 5},  {31, 7}, {32, 9}, {33, 10}, {71, 8}, {72, 12},
};
} // namespace

int32_t WeaponForItem(int32_t item)
{
    for (const weaponitem_t &w : weaponitems)
    {
        if (w.item == item)
        {
            return w.weapon;
        }
    }
    return 0;
}

int32_t ItemForWeapon(int32_t weapon)
{
    for (const weaponitem_t &w : weaponitems)
    {
        if (w.weapon == weapon)
        {
            return w.item;
        }
    }
    return -1;
}

bool InFiringCone(const actor_t *shooter, const void *target, int32_t spread)
{
    int32_t tx;
    int32_t ty;
    if (OccupantKind(target) == WHICH_STATIC)
    {
        const static_t *stat = static_cast<const static_t *>(target);
        tx = stat->x;
        ty = stat->y;
    }
    else
    {
        const actor_t *actor = static_cast<const actor_t *>(target);
        tx = actor->x;
        ty = actor->y;
    }
    int32_t diff = shooter->angle - ApproxAngle(tx - shooter->x, shooter->y - ty);
    if (diff < 0)
    {
        diff = -diff;
    }
    diff &= FINEANGLEMASK;
    if (diff > FINEANGLES / 2)
    {
        diff = FINEANGLES - diff;
    }
    return diff < 75 - (spread >> 16);
}
