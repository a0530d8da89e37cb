#pragma once
// Player movement and the player's thinks.
#include <cstdint>

struct actor_t;

void T_Player(actor_t *actor);
void T_DeadWait(actor_t *actor);
void T_Tag(actor_t *actor);
