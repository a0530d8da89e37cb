#pragma once
// What the network targets share with the seeds program, so a seed meets the same ends the
// target runs: the datagram target's host and node at each step of their handshake, and the
// packet target's node with the packets of its input.
#include <cstdint>
#include <vector>

#include "play/kv_netdrv.h"

struct fuzzend_t
{
    netconfig_t config;
    netpeers_t peers;
    netaddress_t address;
};

// The host of a game of three (player 1) and its player 2: the host as it starts, after it took
// the hello and after the answer; the node once it said its hello, after the challenge and
// after the welcome. steps[] holds the hello, challenge, answer and welcome as they were sent.
constexpr int32_t DATAGRAMSTATES = 3;
struct datagramgame_t
{
    fuzzend_t host[DATAGRAMSTATES];
    fuzzend_t node[DATAGRAMSTATES];
    std::vector<uint8_t> steps[4];
};
// Without a key, or keyed by a fixed test passphrase; on fixed randomness, so secrets, nonces,
// cookies and the session are the same in every process.
void StartDatagramGame(datagramgame_t *game, bool keyed);

// The packet target's node, from its input's first byte: bits 0-1 choose a network client of
// three, the playing server of three, or the modem game's player 0 or 1; bit 2 set-up or play;
// bit 3 the clock sync, then play, with each packet arriving a wait after the one before.
constexpr uint8_t FUZZNODE_PLAY = 4;
constexpr uint8_t FUZZNODE_SYNC = 8;
struct fuzzrole_t
{
    int32_t gametype, players, driverplayer;
    bool client;
};
extern const fuzzrole_t fuzzroles[4];

// One packet of the input: from this driver node, `wait` tics after the one before.
struct fuzzpacket_t
{
    int32_t node;
    int32_t wait;
    std::vector<uint8_t> payload;
};
// The rest of the input: packets, each a node byte, with `timed` a wait byte, a length (two
// bytes, little-endian) and that many bytes; a short last one takes what is left.
std::vector<fuzzpacket_t> ReadFuzzPackets(const uint8_t *data, size_t size, bool timed);
void WriteFuzzPacket(std::vector<uint8_t> *input, const fuzzpacket_t &packet, bool timed);

// The node of `choice`, on the fake clock and driver, with its rings fresh and nobody described
// or acknowledged yet.
void StartFuzzNode(uint8_t choice);
// Delivers the packets, each with a sound CRC, and runs the node's stage on them.
void RunFuzzNode(uint8_t choice, const std::vector<fuzzpacket_t> &packets);
void LeaveFuzzNode();
// What the node sent, each with the fake milliseconds at which it was sent.
struct fuzzsent_t
{
    uint32_t ms;
    int32_t node;
    std::vector<uint8_t> payload; // without its CRC
};
std::vector<fuzzsent_t> FuzzNodeSent();
// A peer of the seeds program: called after every request of the node, it may queue packets
// (each due at a fake millisecond) with AddFuzzDelivery.
extern void (*fuzzpeer)();
void AddFuzzDelivery(uint32_t due, int32_t node, const std::vector<uint8_t> &payload);
