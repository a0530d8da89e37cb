#pragma once
// Projectile launch and flight.
#include <cstdint>

struct actor_t;

// A launch starts the class's looping sound only while this is 1.
extern uint8_t launchsounds;

void T_FlyProjectile(actor_t *actor);

struct state_t;
// A projectile of a class from its launcher, `offset` ahead of it; also left in `newactor`.
actor_t *LaunchProjectile(actor_t *launcher, int32_t obclass, int32_t speed, int32_t angle,
                          const state_t *state, int32_t offset);
// One step of flight; false when the step struck something (the impact has run) or the
// projectile was removed.
bool ProjectileMove(actor_t *actor);
// Stops the projectile's looping sound, if it has one.
void StopProjectileSound(actor_t *actor);
// A falling flamewall reaches the floor at height z and spreads into floor flames.
void FlamewallLand(actor_t *actor, int32_t z);
void T_FlamewallPiece(actor_t *actor);
