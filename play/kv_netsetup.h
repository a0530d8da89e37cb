#pragma once
// The set-up before each game of a multi-player game: the players describe themselves, the
// master (player 0) fixes the game for everyone and starts it; a standalone server relays
// between them. Its rules on whom the host waits for, and for how long, are here.
#include <cstdint>

// Set-up progress per player, on the master.
extern uint8_t descriptionreceived[11];
extern uint8_t acknowledged[11];

void SetupGameMaster();
void SetupGamePlayer();
int32_t ProcessSetupPacket();
void SendGameDescription();
void SendGameMasterPacket();
// False, with a logged reason, when the packet cannot be used.
bool ProcessGameMasterPacket(const uint8_t *packet);
bool ProcessGameDescription(const uint8_t *packet, int32_t node);
void SendGameAcknowledgement();
void SendStartGamePacket();
bool AllDescriptionsReceived();
bool AllPlayersAcknowledged();
// The standalone server's set-up, until the master's start packet has been relayed.
void RelayGameSetup();

// What the host knows of a seat in its set-up, as its waiting acknowledgement tells the players.
enum : uint8_t
{
    SEAT_IN = 0,
    SEAT_AWAITED = 1,
    SEAT_LEFT = 2,
};
void HostSeatStates(uint8_t *states);
int32_t SeatsAwaited(const uint8_t *states);
// Seconds until the host gives up on the last seat it waits for.
int32_t SecondsToGiveUp();
// The bound the waiting host says: its own, or behind a standalone server the server's, as its
// last word said it.
int32_t BoundSeconds();
