#pragma once
// Movement and collision of actors.
#include <cstdint>

struct actor_t;

void MoveActor(actor_t *actor);

struct pushwall_t;
// Pushes, hurts or crushes the actors in front of a moving push wall.
void PushActorsByPushWall(pushwall_t *pushwall);
