#pragma once
// Projectile impacts and explosions.
#include <cstdint>

struct actor_t;

void T_Explosion(actor_t *actor);
