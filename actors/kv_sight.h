#pragma once
// Sight, first sighting and direction choice.
#include <cstdint>

struct actor_t;

void T_RollEnd(actor_t *actor);
// An unaware enemy that is hit turns to fight without a sound.
void WakeSilently(actor_t *actor);
// The sideways roll that ends a strikeguard's pain; counter is non-zero when it rolls.
void DodgeRoll(actor_t *actor);
