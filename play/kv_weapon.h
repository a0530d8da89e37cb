#pragma once
// Weapons and attacks.
#include <cstdint>

struct actor_t;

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
