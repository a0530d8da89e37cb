#pragma once
// The per-tic command path: command rings and their slots.
#include <cstdint>

struct actor_t;

int32_t CommandSlotSize();
bool IsNetworkServer();
// Unpacks a player's command of this tic into its record; the actor step's player hook.
void ApplyPlayerCommand(actor_t *actor);

// The tic whose commands the world executes next.
extern int32_t oldpolltime;
extern uint8_t gamepaused;
// oldpolltime when the last pause command was executed.
extern int32_t pausetime;
// The command clock runs: commands are built and the world steps.
extern uint8_t controlsstarted;
// This node is a network server that does not play.
extern uint8_t standaloneserver;

void InitCommandRings();
void FreeCommandRings();
void StartControlClock();
void StopControlClock();
void UpdateClientControls();
void ConsumeTicCommands();
void ProcessTicCommands();
void AddGameOverCommand();
void AddEndGameCommand();
void AddQuitCommand();
// Tic of the next command this node builds.
extern int32_t controlupdatetime;
// 5 pauses, 11 unpauses.
void AddPauseCommand(int32_t type);
void AddRespawnCommand();
void AddExitCommand();
// addressee 255 is every player.
void AddRemoteRidiculeCommand(int32_t from, int32_t addressee, int32_t number);
