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
    // Given up on for its silence.
    SEAT_GIVENUP = 3,
    // Heard choosing in the menus, or on a standalone server the master before he fixes the
    // game: no bound runs for it.
    SEAT_CHOOSING = 4,
};
void HostSeatStates(uint8_t *states);
int32_t SeatsAwaited(const uint8_t *states);
// Seats in the state, this node's own left out.
int32_t SeatsIn(const uint8_t *states, uint8_t state);
// Seconds until the host gives up on the last seat it waits for.
int32_t SecondsToGiveUp();
// The bound the waiting host says: its own, or behind a standalone server the server's, as its
// last word said it.
int32_t BoundSeconds();

// Called on every pump of the events: while this node of a network game sits in the menus or on
// the final score, it keeps the link to the others, tells them it is still choosing, and hears
// who leaves.
void KeepSetupLinkInMenus();
// Before play, a node that ends for any reason tells the others once, so they go on without it
// (a player tells its host, a host every player). Nothing in play or without a network.
void SayLeavingBeforePlay();
// Escape held in a wait of the set-up or the clock sync: this node leaves the game, tells the
// others, and ends with status 0 after the text.
void LeaveOnEscape(const char *text);
// The host's quit before play, with the reason its second byte gives: ends this node, saying
// why.
[[noreturn]] void EndOnHostQuit(const uint8_t *packet);
// A standalone server in play hears a node in the menus of the next game: true once every seat
// still in the game has been heard there, and the game is over for all.
bool HeardInTheMenus(const uint8_t *packet, int32_t node);
// A wait of the set-up or the clock sync runs for the life of one of these: it reads the packets
// itself, and the menus leave them be.
struct setupwaitscope_t
{
    setupwaitscope_t();
    ~setupwaitscope_t();
};
