/*
 * Declares the battle collector's two per-actor routines and its random spawn.
 */
#pragma once
// The battle collector.
#include <cstdint>

struct actor_t;

void T_CollectorWander(actor_t *actor);
void T_CollectorSeekDoor(actor_t *actor);
void SpawnCollectorAtRandom();
