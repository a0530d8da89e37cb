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
    // A port written in host ("host name:port"), 0 none: it wins over a port setting, whichever
    // of the two came first.
    int32_t hostport;
    int32_t faults; // faults: percent of sent datagrams dropped, doubled, held or damaged
    char key[128];  // key: the game's passphrase, "" none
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

constexpr uint32_t NETMAGIC = 0x344E524Bu;
// What a datagram is: a packet of the game, or a step of the handshake that binds a seat to an
// address (hello, the host's challenge, the node's answer, the host's welcome).
enum
{
    DG_DATA,
    DG_HELLO,
    DG_CHALLENGE,
    DG_ANSWER,
    DG_WELCOME,
    // Under a key, the host's check that a seat's node receives at an address its authentic
    // datagrams came from, and the node's answer: an earlier build ignores both kinds.
    DG_PROBE,
    DG_PROBEANSWER,
    NUMDATAGRAMKINDS
};
// Header: magic, kind, copies, sender, recipient, session (64 bits), sequence, the copies'
// lengths (uint16 each), check; the payload follows, then the copies, then the MAC when the game
// has a key. The header carries its own check: a damaged sender, sequence number or length would
// otherwise be charged to the wrong sender's window or cut the payloads wrongly, where a damaged
// payload only costs the packet, which the program's own check finds and asks for again.
// A game packet also carries copies of the packets sent to the same node just before it, the
// one numbered sequence - 1 first, so a lost datagram costs nothing while the next one arrives;
// a resend would cost a round trip, in which every player waits.
constexpr int32_t DATAGRAMCOPIES = 3;
constexpr int32_t DATAGRAM_KIND = 4;
constexpr int32_t DATAGRAM_COPIES = 5;
constexpr int32_t DATAGRAM_SENDER = 6;
constexpr int32_t DATAGRAM_RECIPIENT = 8;
constexpr int32_t DATAGRAM_SESSION = 10;
constexpr int32_t DATAGRAM_SEQUENCE = 18;
constexpr int32_t DATAGRAM_COPYLENGTHS = 22;
constexpr int32_t DATAGRAMCHECK = DATAGRAM_COPYLENGTHS + 2 * DATAGRAMCOPIES;
constexpr int32_t DATAGRAMHEADERBYTES = DATAGRAMCHECK + 2;
// The recipient of a hello: a joining node does not know yet which number the host plays as.
constexpr int32_t DG_ANYHOST = 0xFFFF;
// The copies of one datagram stay within this, so the game's usual packets with their copies
// fit one frame of an ordinary network; a longer packet is not copied.
constexpr int32_t DATAGRAMCOPYBYTES = 1024;
constexpr int32_t DATAGRAMMACBYTES = 32;
constexpr int32_t MAXDATAGRAMBYTES =
    DATAGRAMHEADERBYTES + 2048 + DATAGRAMCOPYBYTES + DATAGRAMMACBYTES;
constexpr int32_t NONCEBYTES = 16;
// The calls of a joining node whose challenge may still come: hellos go every 500 ms, so these
// cover a round trip of four seconds.
constexpr int32_t NONCECALLS = 8;
// A hello is as long as the challenge it draws: the host never answers a stranger with more
// bytes than it was sent, so it cannot be used to multiply a flood at a forged address.
constexpr int32_t HELLOBYTES = 2 * NONCEBYTES;
constexpr int32_t GAMEKEYBYTES = 32;
// Late datagrams are taken while they are fewer than this behind the newest.
constexpr int32_t SEQUENCEWINDOW = 1024;

// An IPv4 address and port as the socket layer gives them.
struct netaddress_t
{
    uint32_t host;
    uint16_t port;
};

// Under a key every copy of a seat's datagram is authentic, whoever sends it, and one nearer the
// host sends his first: where a datagram came from proves nothing, nor does the answer to a
// probe, for one who sees the probe can pass it on to the node. So a seat's traffic goes to one
// address, its node's: where the handshake bound it, or where it moved. It leaves that address
// only once it no longer keeps up: nothing authentic has come from there for PATHSILENTMS, or
// it brought less than half the bytes of the seat's new datagrams (not even late copies of the
// rest). While it is in doubt (silent for PATHDOUBTMS, or behind), the other addresses that
// brought the seat's newest datagrams each draw a probe with a fresh nonce, used once: at most
// one probe every PROBEMS for the seat, and never more bytes than came from the address. The
// first whose own answer comes back takes the seat once the doubt has lasted. Any other address
// gets nothing.
constexpr int32_t SEATPATHS = 4;
constexpr uint32_t PATHDOUBTMS = 500;
constexpr uint32_t PATHSILENTMS = 2000;
constexpr uint32_t PROBEMS = 250;
// A path whose probe went unanswered is probed again after this, so an answer on a slow way
// still finds its nonce.
constexpr uint32_t PROBERETRYMS = 1000;
constexpr uint32_t PROBEBYTES = DATAGRAMHEADERBYTES + NONCEBYTES + DATAGRAMMACBYTES;
// The seat's lead over its address: the bytes of its new datagrams, less twice those that came
// from its address. Past PATHBEHINDBYTES the address is behind; its credit stops at the floor.
constexpr int32_t PATHBEHINDBYTES = 4096;
constexpr int32_t PATHLEADFLOOR = -8192;
constexpr int32_t PATHLEADCEILING = 1 << 24;
// Another address the seat's authentic datagrams came from.
struct netpath_t
{
    uint8_t used;
    uint8_t probing;  // a probe's nonce is out, and not yet answered
    uint8_t answered; // its own answer to a probe of this doubt came back
    netaddress_t address;
    uint32_t heard;  // ms, when the last authentic datagram of the seat came from it
    uint32_t newest; // the highest sequence number of those
    uint32_t probed; // ms, when its probe went out
    uint32_t answeredat;
    // Bytes of the seat's authentic datagrams from it, and of the probes sent there.
    uint32_t received;
    uint32_t sent;
    uint8_t nonce[NONCEBYTES];
};
// How a seat's address keeps up, on the host of a keyed game.
struct netseat_t
{
    uint32_t heard;  // ms, when an authentic datagram of the seat last came from its address
    uint32_t newest; // the highest sequence number from there
    int32_t lead;
    uint8_t doubt;
    uint32_t probed; // ms, the seat's last probe
    netpath_t path[SEATPATHS];
};

// What the datagrams a node took met on the way: the faults of a test run show here.
struct netmet_t
{
    uint32_t damaged;   // refused: the header's check, a length or the MAC did not hold
    uint32_t repeats;   // sound and authentic, but all they brought had been taken before
    uint32_t recovered; // packets taken first from the copies a later datagram carried
};

// The sequence numbers taken of one sender: the newest, and which of the ones before it.
struct netwindow_t
{
    uint32_t newest;
    uint64_t seen[SEQUENCEWINDOW / 64];
};
// True once for each sequence number within the window, false for a repeat or one too old. A
// jump of a whole window or more ahead is taken only from a datagram whose MAC held
// (`authentic`): anyone who sees a game without a key could otherwise end a seat with one
// datagram, every real one after it being too old.
bool NET_TakeSequence(netwindow_t *window, uint32_t sequence, bool authentic);

struct netpeers_t
{
    uint64_t session; // a joining node learns it from the challenge
    uint8_t host;
    uint8_t keyed;
    uint8_t joined; // a joining node: the host has welcomed it
    int32_t hostsender;
    uint8_t basekey[GAMEKEYBYTES];  // from the passphrase alone
    uint8_t hellokey[GAMEKEYBYTES]; // before the session is known
    uint8_t gamekey[GAMEKEYBYTES];  // from the passphrase and the session
    // From the game key, one for each seat and direction: a datagram a seat takes checks under
    // no other seat's key, nor under its sender's for the way back.
    uint8_t tohost[MAXPLAYERS + 1][GAMEKEYBYTES];
    uint8_t fromhost[MAXPLAYERS + 1][GAMEKEYBYTES];
    uint8_t secret[GAMEKEYBYTES]; // the host's, for its challenges
    // A joining node's calls: each hello has a nonce of its own, and the first challenge that
    // echoes one is answered, once. The host's own challenge comes first, straight back; one
    // that a stranger drew with a copy of the hello from another address comes after it, and
    // draws nothing he could send back from there to bind the seat at his address.
    uint8_t nonce[NONCECALLS][NONCEBYTES];
    uint8_t answered[NONCECALLS];
    uint32_t calls; // hellos sent; the newest nonce is nonce[(calls - 1) % NONCECALLS]
    netaddress_t hostaddress;
    // A seat is bound to the address its answer came from, and that address takes no other
    // seat. A hello binds and marks nothing: it proves nothing about where it came from.
    uint8_t bound[MAXPLAYERS + 1];
    netaddress_t address[MAXPLAYERS + 1];
    // Under a key: a new packet of the game under the seat's key has come. Until then a call
    // and its answer from elsewhere bind the seat there, as a stranger can send the node's
    // answer back from his own address first; after, the seat moves only as netseat_t says.
    uint8_t confirmed[MAXPLAYERS + 1];
    netseat_t seats[MAXPLAYERS + 1];
    netmet_t met;
    uint32_t now; // ms, as the driver last read its clock
    netwindow_t window[MAXPLAYERS + 1];
    uint32_t sent[MAXPLAYERS + 1]; // the last sequence number sent to each
    // The last packets sent to each, the newest first; length 0: too long to copy.
    uint16_t recentlength[MAXPLAYERS + 1][DATAGRAMCOPIES];
    uint8_t recent[MAXPLAYERS + 1][DATAGRAMCOPIES][DATAGRAMCOPYBYTES];
};

// The packets one datagram brings that were not taken before, the oldest first.
struct netdelivery_t
{
    int32_t count;
    const uint8_t *payload[DATAGRAMCOPIES + 1];
    int32_t length[DATAGRAMCOPIES + 1];
};

// Sets up a host, with a fresh session, or a joining node that calls hostaddress; a passphrase
// of "" plays without a key.
bool NET_StartPeers(netpeers_t *peers, const netconfig_t *config, const char *passphrase,
                    netaddress_t hostaddress);
// The keys of a seat's two directions under a game key.
void NET_SeatKeys(const uint8_t *gamekey, int32_t seat, uint8_t *tohost, uint8_t *fromhost);
// Whether the game's host is one of its players: a modem host always is, a network server when
// it plays as player 1; false for a joining node that has not heard the host yet.
bool NET_HostPlays(const netpeers_t *peers, const netconfig_t *config);
// A datagram of this node to driver number `to`: header, payload, MAC; its length.
int32_t NET_PackDatagram(netpeers_t *peers, const netconfig_t *config, uint8_t *out, int32_t kind,
                         int32_t to, const uint8_t *data, int32_t length);
// What a joining node sends until the host welcomes it: a hello with a fresh nonce, each time;
// 0 nothing.
int32_t NET_JoinDatagram(netpeers_t *peers, const netconfig_t *config, uint8_t *out);
// The datagram starts with our magic and its header check holds.
bool NET_HeaderIsSound(const uint8_t *datagram);
// The sender's driver number when the datagram brings packets to be delivered (then in
// `delivery`, pointing into the datagram), else -1. A handshake step may leave a datagram to
// send back to `from` in reply (replylength bytes, 0 none).
int32_t NET_AcceptDatagram(netpeers_t *peers, const netconfig_t *config, netaddress_t from,
                           const uint8_t *datagram, int32_t length, netdelivery_t *delivery,
                           uint8_t *reply, int32_t *replylength);

// Where the host sends a seat's traffic; false for a seat not bound.
bool NET_SeatAddress(const netpeers_t *peers, int32_t seat, netaddress_t *out);

// Starts the UDP driver from the settings: the block and the driver are handed over.
bool NET_StartDriver();
void NET_StopDriver();
// The datagrams the `faults` setting has dropped, doubled, held back and damaged so far.
struct netfaultsmade_t
{
    int32_t dropped, doubled, held, damaged;
};
netfaultsmade_t NET_FaultsMade();
// What the datagrams the running driver took met on the way.
netmet_t NET_DatagramsMet();
// The settings the driver runs with; null before it has started.
const netconfig_t *NET_RunningConfig();
