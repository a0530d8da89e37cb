#pragma once
// Ridicule sounds, live and remote.
#include <cstdint>

struct actor_t;
struct playerstate_t;

void CheckLiveRidiculeButton(actor_t *actor, playerstate_t *ps);
