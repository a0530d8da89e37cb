#pragma once
// The player's use button and contacts: items, touchplates, exits.
#include <cstdint>

struct actor_t;
struct playerstate_t;

void PlayerUse(actor_t *actor);
// The battle teleporter: the player goes to the level's start, telefragging who stands there.
void TeleportPlayer(actor_t *actor);
// Moves a living player (through the turn step) and handles what it touches.
void CheckPlayerContacts(actor_t *actor);
// The carrier lets go of the enemy Vexil, which stands again at that team's base.
void ReturnVexil(actor_t *actor, const playerstate_t *ps);

// The battle rules that a player's contacts and pick-ups report to, in one table so that tests
// can record the reports.
struct battlereports_t
{
    int32_t (*event)(int32_t event, int32_t player);
    int32_t (*kill)(int32_t kind, int32_t killer, int32_t victim);
};
extern battlereports_t battlereports;
extern const battlereports_t defaultbattlereports;
