#pragma once
// The players: records, actors and life cycle.
#include <cstdint>

struct actor_t;

extern actor_t *localplayer;
