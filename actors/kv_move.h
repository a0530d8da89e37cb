#pragma once
// Movement and collision of actors.
#include <cstdint>

struct actor_t;

void MoveActor(actor_t *actor);
