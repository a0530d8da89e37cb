#pragma once
// Sight, first sighting and direction choice.
#include <cstdint>

struct actor_t;

void T_RollEnd(actor_t *actor);

// mode 0: actors and blocking statics block (shots); 1: only the map (sight); 4: as 1, and
// glass blocks too. `to` is an actor or a static.
bool HasLineOfSight(actor_t *from, void *to, int32_t mode);
bool IsWithinTiles(actor_t *actor, actor_t *other, int32_t n);
// The sight test of a standing or path-following enemy; true when it noticed the player.
bool LookForPlayer(actor_t *actor);
// This tic's step of a chasing enemy.
void ChooseChaseDirection(actor_t *actor);
// The step of a path follower along the arrows of the sprite plane.
void PathStep(actor_t *actor);
