#pragma once
// Projectile launch and flight.
#include <cstdint>

struct actor_t;

// A launch starts the class's looping sound only while this is 1.
extern uint8_t launchsounds;

void T_FlyProjectile(actor_t *actor);
void T_FlamewallPiece(actor_t *actor);
