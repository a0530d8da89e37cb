#pragma once
// The program's side of the network driver's control block: the packets sent and received, and
// how long each node has been silent. The clock sync is kv_clocksync, the game's set-up
// kv_netsetup, what their waits say kv_netwait.
#include <cstddef>
#include <cstdint>

constexpr int32_t NETDATABYTES = 2048;
// The payload of one packet; the CRC-16 takes the last two bytes of the block's data.
constexpr int32_t NETPAYLOADBYTES = NETDATABYTES - 2;
// The clock sync's packets and its start packet.
constexpr int32_t SYNCPACKETBYTES = 48;

// Shared with the driver, so its layout is fixed.
struct netcontrol_t
{
    int16_t firstword;
    int16_t command; // 1 send, 2 receive
    int16_t remotenode;
    int16_t datalength;
    int16_t consoleplayer;
    int16_t numplayers;
    int16_t client;
    int16_t gametype; // 1 network game, else a two-player modem game
    int16_t ticstep;
    uint8_t remoteridicule;
    uint8_t pad19;
    uint8_t data[NETDATABYTES];
};
static_assert(offsetof(netcontrol_t, consoleplayer) == 8);
static_assert(offsetof(netcontrol_t, gametype) == 14);
static_assert(offsetof(netcontrol_t, data) == 20);
static_assert(sizeof(netcontrol_t) == 20 + NETDATABYTES);

constexpr int16_t NETCMD_SEND = 1;
constexpr int16_t NETCMD_GET = 2;

// The driver behind the block: each request carries out the block's command at once. A send
// delivers the packet to remotenode; a receive never blocks and sets remotenode -1 when
// nothing came.
struct netdriver_t
{
    void (*request)(netcontrol_t *block);
    void (*shutdown)();
    // Whether the game's host is one of its players (not a standalone server); null or false
    // where the driver cannot tell.
    bool (*hostplays)();
    // While a joining node's call has drawn no answer from the host: where it calls
    // ("HOST:PORT"); null once the host has answered, on the host, or where the driver cannot
    // tell.
    const char *(*calling)();
};
extern netdriver_t netdriver;

// The driver's block; null while no driver has handed one over.
extern netcontrol_t *netcontrol;
// Fills netcontrol and netdriver when OpenNetControl finds no block yet; set by the driver
// module, null in tests that hand over a block of their own.
extern bool (*netdriverstart)();

// The live voice of remote ridicule travels in the commands; a server always keeps room for it.
extern uint8_t liveremoteridicule;

// The payload of the last packet received, zero past its length.
extern uint8_t packetbuffer[NETDATABYTES];
extern int32_t packetlength;
// The last packet received failed its CRC or its checks and must not be used.
extern uint8_t badpacket;
// Packets the receive path refused since start-up.
extern int32_t droppedpackets;

// A two-player modem game, each player the other's peer; else a network game with a server.
bool ModemGame();
// The node that answers the others' set-up and sets their clocks: a server, or the host (player
// 0) of a modem game.
bool NetHost();
// Every wait of the set-up and the clock sync idles here between its polls: a quit signal ends
// it, though some of them read no keys.
void IdleInNetWait();

void OpenNetControl();
// Hands one payload to the driver for a node.
void WritePacket(const uint8_t *data, int32_t length, int32_t destination);
// One packet from the driver into packetbuffer; the node it came from in receivednode.
bool ReceivePacket();
extern int32_t receivednode;
// The payload passes every check of its type: sizes, counts, ranges.
bool PacketIsSound(const uint8_t *packet, int32_t length);

// A node that sends nothing for this long has gone.
constexpr uint32_t NETTIMEOUTMS = 30000;
// Every node counts its silence from now.
void ResetNetTimeouts();
// A node silent past the time-out: true. Waits that were not looking meanwhile start afresh.
bool NodeTimedOut(int32_t node);
bool NodeSilentFor(int32_t node, uint32_t ms);
// How long the node has been silent, as NodeSilentFor counts it.
uint32_t NodeSilenceMs(int32_t node);
// In play, a command from the node that moves the game on: the node is heard.
void NoteNodeProgress(int32_t node);
// The node is gone for a client or a modem player: ends the program with a clear message.
// A node whose call the host never answered says what to check, on the screen first.
[[noreturn]] void LostContact(int32_t node);
// A node calling a host that has not answered for this long says so, and what to check.
constexpr uint32_t CALLINGSAYMS = 10000;
// While this node's call has drawn no answer from the host: where it calls ("HOST:PORT"); null
// on the host and once the host has answered.
const char *Calling();
// What a node that cannot reach its host names to check: from there a host that is not there
// and one with another passphrase look the same.
extern const char *const CHECKCALL;
