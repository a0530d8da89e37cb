#pragma once
// Weapons and attacks.
#include <cstdint>

struct actor_t;
struct state_t;

// Weapons 0..2 fire bullets, 3..12 are missile weapons; -1 is none.
constexpr int32_t NUMWEAPONS = 13;

// What a missile weapon launches; the rows of weapons that launch nothing have no state.
struct missileinfo_t
{
    const state_t *state;
    int32_t speed;
    int32_t obclass;
    int32_t offset; // forward from the launcher
    uint8_t flags;  // MI_WATCHED
};
// The projectile becomes `lastplayermissile`, which the dodging enemies watch.
constexpr uint8_t MI_WATCHED = 1;
extern const missileinfo_t weaponmissiles[NUMWEAPONS];

// The weapon an item kind gives (0 for other items), and the item of a weapon (-1 for none).
int32_t WeaponForItem(int32_t item);
int32_t ItemForWeapon(int32_t weapon);

// The projectile a player fired last, watched by the dodging enemies.
extern actor_t *lastplayermissile;

void T_Attack(actor_t *actor);
void T_BatBlast(actor_t *actor);
void T_KnifeAttack(actor_t *actor);
void T_DogScratch(actor_t *actor);
void T_DogLick(actor_t *actor);

// The projectile the view follows, null for none.
extern actor_t *missilecam;

// Re-arms the players when a new Hunter round begins.
void UpdateRoundWeapons();

// Rows of the weapon table that other modules read.
int32_t WeaponScreenHeight(int32_t weapon);
void StartPlayerAttack(actor_t *actor);
void CheckWeaponChange(actor_t *actor);
void UpdateWeaponHeight(actor_t *actor);
// The local player's refusal voice.
void PlayNoWaySound();

// The target, an actor or a static told apart by its `which`, lies in the shooter's line of
// fire; the cone narrows as spread grows (the actor code passes the distance, 16.16).
bool InFiringCone(const actor_t *shooter, const void *target, int32_t spread);
// The smoke of a bullet's impact, with a bullet hole by the side of a wall 1..4, at the point
// itself 5, or none 0.
void SpawnGunSmoke(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t bullethole);
void SpawnBlood(const actor_t *object, int32_t angle);
// object: an actor or a static.
void SpawnMetalSparks(const void *object, int32_t angle);
