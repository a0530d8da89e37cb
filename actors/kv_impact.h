#pragma once
// Projectile impacts and explosions.
#include <cstdint>

struct actor_t;

void T_Explosion(actor_t *actor);
// A projectile may move to the point; false once it has struck something or was removed.
bool TryMoveProjectile(actor_t *projectile, int32_t x, int32_t y, int32_t z);
