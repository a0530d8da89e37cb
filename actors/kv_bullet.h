#pragma once
// Hit-scan bullets.
#include <cstdint>

struct actor_t;

// damage is the base damage; spread 0..255 widens the random deviation.
void TraceBullet(actor_t *shooter, int32_t damage, int32_t spread);
