#pragma once
// The per-tic command path: command rings and their slots.
#include <cstdint>

struct actor_t;

int32_t CommandSlotSize();
bool IsNetworkServer();
// Unpacks a player's command of this tic into its record; the actor step's player hook.
void ApplyPlayerCommand(actor_t *actor);

extern uint8_t gamepaused;
// The command clock runs: commands are built and the world steps.
extern uint8_t controlsstarted;

void StartControlClock();
void StopControlClock();
void UpdateClientControls();
