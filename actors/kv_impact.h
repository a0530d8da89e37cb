#pragma once
// Projectile impacts and explosions.
#include <cstdint>

struct actor_t;

// True when the projectile may move to (x, y, z); false once it struck something (the impact
// has run) or was removed.
bool TryMoveProjectile(actor_t *actor, int32_t x, int32_t y, int32_t z);
// hit: the occupant record struck (actor, static, wall cell, door, push wall), or null.
void ProjectileImpact(actor_t *actor, void *hit);
// owner: the projectile's launcher, or null.
void ProjectileHitActor(actor_t *owner, actor_t *projectile, actor_t *victim, int32_t damage,
                        int32_t pushx, int32_t pushy);
// The cross of blasts a firebomb spreads: generations arms at the first impact, else one more
// piece along the source's own arm.
void FirebombRing(actor_t *source, int32_t damage, int32_t generations);

void T_Explosion(actor_t *actor);
// A projectile may move to the point; false once it has struck something or was removed.
bool TryMoveProjectile(actor_t *projectile, int32_t x, int32_t y, int32_t z);
