#pragma once
// Sight, first sighting and direction choice.
#include <cstdint>

struct actor_t;

void T_RollEnd(actor_t *actor);
