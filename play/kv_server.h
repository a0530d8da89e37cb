#pragma once
// The game server, packet recovery and the sync check.
#include <cstdint>

#include "play/kv_playr.h"

// The tic of the last command accepted from each node.
extern int32_t lastcommandtime[MAXPLAYERS];
// The tic of the next sync check.
extern int32_t nextsynctime;
// The server logic runs.
extern uint8_t serveractive;
// Ends the standalone server's game.
extern uint8_t servergameover;
// The built server packet of each tic, and each client's command of each tic with its status;
// null except on the server.
extern uint8_t *serverpackets;
extern int32_t serverslotsize;
extern uint8_t *clientcommands[MAXPLAYERS];
extern uint8_t *clientcommandstatus[MAXPLAYERS];

// The server's rings: allocated with the command rings, reset at every clock start.
void InitServerRings();
void FreeServerRings();
void ResetServerRings();
void ReadIncomingPackets();
// The server logic still awaits the player's commands: he is in the game and his quit or drop
// has not been sent.
bool ServerWaitsFor(int32_t player);
void UpdateGameServer();
// Asks a node for the commands of span tics from time.
void RequestPackets(int32_t time, int32_t node, int32_t span);
// Every command accepted from a node: a tic missing before this one is asked for again. False
// for a command further ahead than the rings reach, which no node could have built: it is
// dropped.
bool CheckCommandGap(int32_t time, int32_t node);
void AddSubPacket(const uint8_t *packet, int32_t player);
void AddServerPacket(const uint8_t *packet, int32_t node);
void ProcessResendRequest(const uint8_t *packet, int32_t node);
void ProcessFixupPacket(const uint8_t *packet, int32_t node);
void ProcessClockSync(const uint8_t *packet);
void ProcessSyncCheck(const uint8_t *packet, int32_t player);

// The standalone server's loop.
void SetupGameServer();
void AdjustGameClock();
void CheckPlayerSync();
// A check not yet settled when the command clock starts again is forgotten.
void ResetSyncCheck();
