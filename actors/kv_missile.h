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
void T_FlamewallPiece(actor_t *actor);
