#pragma once
// The player's use button and contacts: items, touchplates, exits.
#include <cstdint>

struct actor_t;

void PlayerUse(actor_t *actor);
// The battle teleporter: the player goes to the level's start, telefragging who stands there.
void TeleportPlayer(actor_t *actor);
// Moves a living player (through the turn step) and handles what it touches.
void CheckPlayerContacts(actor_t *actor);
