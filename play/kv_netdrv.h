#pragma once
// Our network driver behind the control block: UDP datagrams through SDL_net, one packet each
// behind a small header, and the settings that say how a node joins a game.
#include <cstddef>
#include <cstdint>

#include "play/kv_playr.h"

constexpr int32_t NETGAME_NETWORK = 1;
constexpr int32_t NETGAME_MODEM = 2;

// How this node takes part: from the file named by KORV_NET (else "korvnet.cfg"), each line
// "key value", then from the environment (KORV_NET_PLAYERS and so on), which wins.
struct netconfig_t
{
    int32_t gametype;   // mode: network or modem
    int32_t numplayers; // players
    int32_t player;     // this node's number: 0 a standalone server, players from 1 (modem 0, 1)
    uint8_t server;     // server: this node is the network server (and the host)
    int32_t ticstep;    // ticstep
    uint8_t remoteridicule;
    char host[128]; // host: where a joining node finds the host
    int32_t port;   // port: the host's port
    int32_t faults; // faults: percent of sent datagrams dropped, doubled, held or damaged
    uint32_t session;
    // battle: a game of this battle mode starts at once, on battle level `level`; 0 waits in
    // the menus. The master's mode and level are the game's.
    int32_t battle;
    int32_t level;
};

void NET_DefaultConfig(netconfig_t *config);
// One "key value" line; false with the reason in error.
bool NET_ParseConfigLine(netconfig_t *config, const char *line, char *error, size_t size);
bool NET_CheckConfig(const netconfig_t *config, char *error, size_t size);
bool NET_ReadConfig(netconfig_t *config, char *error, size_t size);

// The host of a game: the server of a network game, player 0 of a modem game.
bool NET_IsHost(const netconfig_t *config);
// The driver number a node's packets go to (the node's own number loops back), -1 none.
int32_t NET_SenderOfNode(const netconfig_t *config, int32_t node);
// The node a datagram from this driver number is reported as, -1 for a stranger.
int32_t NET_NodeOfSender(const netconfig_t *config, int32_t sender);

constexpr uint32_t NETMAGIC = 0x564E524Bu;
// The header carries its own check: a damaged sender or sequence number would otherwise
// silence every later datagram of a sender as "not newer", where a damaged payload only costs
// the packet, which the program's own check finds and asks for again.
constexpr int32_t DATAGRAMCHECK = 14;
constexpr int32_t DATAGRAMHEADERBYTES = 16;
constexpr int32_t MAXDATAGRAMBYTES = DATAGRAMHEADERBYTES + 2048;

// The datagram starts with our magic and its header check holds.
bool NET_HeaderIsSound(const uint8_t *datagram);
int32_t NET_PackDatagram(uint8_t *out, uint32_t session, int32_t sender, uint32_t sequence,
                         const uint8_t *data, int32_t length);

// What a receiver knows of the senders: in-order-or-lost delivery per sender.
struct netpeers_t
{
    uint32_t session; // 0 until a joining node hears the host
    uint8_t host;
    int32_t hostsender; // the driver number of the host, for a joining node
    uint32_t lastsequence[MAXPLAYERS + 1];
};
// The sender's driver number when the datagram is to be delivered (payload and its length
// then set), else -1.
int32_t NET_AcceptDatagram(netpeers_t *peers, const netconfig_t *config, const uint8_t *datagram,
                           int32_t length, const uint8_t **payload, int32_t *payloadlength);

// Starts the UDP driver from the settings: the block and the driver are handed over.
bool NET_StartDriver();
void NET_StopDriver();
// The settings the driver runs with; null before it has started.
const netconfig_t *NET_RunningConfig();
