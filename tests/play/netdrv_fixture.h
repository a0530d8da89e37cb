#pragma once
// Two ends of the UDP driver's framing in memory: a host and one joining node, with the
// addresses the socket layer would report, so tests pass datagrams by hand.
#include <cstdint>
#include <vector>

#include "play/kv_netdrv.h"

struct netend_t
{
    netconfig_t config;
    netpeers_t peers;
    netaddress_t address;
};

// A playing server (player 1) of `players`, or the joining player `player` of that game.
void MakeHostEnd(netend_t *end, int32_t players, const char *key);
void MakeNodeEnd(netend_t *end, int32_t players, int32_t player, const char *key,
                 const netend_t *host, uint16_t port);

// Hands a datagram from `from` to `to`; the sender delivered or -1, and any reply.
int32_t Deliver(netend_t *to, netaddress_t from, const uint8_t *datagram, int32_t length,
                std::vector<uint8_t> *reply = nullptr);
// Runs the handshake to its end: hello, challenge, answer, welcome.
void Handshake(netend_t *host, netend_t *node);
// A game packet of `from` to the other end (a pause, 8 bytes), packed as the driver packs it.
std::vector<uint8_t> DataDatagram(netend_t *from, int32_t to);
