#pragma once
// An in-process driver for the network tests: what the node sends is kept, what it receives
// comes from a queue the test (or a scripted peer) fills, with faults by rule.
#include <cstdint>
#include <deque>
#include <vector>

#include "play/kv_net.h"

struct fakepacket_t
{
    int32_t node;
    std::vector<uint8_t> data; // payload and CRC, as in the block
};

struct fakenet_t
{
    netcontrol_t block;
    std::vector<fakepacket_t> sent;
    std::deque<fakepacket_t> inbound;
    // Called before every request, so a scripted peer can answer what was sent.
    void (*onrequest)();
    // Drops the n-th packet sent (1 the first), 0 none; drops every sent packet of a type.
    int32_t dropnth;
    int32_t droptype;
    int32_t sentcount;
    // What the driver says of the host: whether it is one of the game's players.
    bool hostplays;
    // Where a joining node calls while the host has not answered it; null: answered.
    const char *calling;
};
extern fakenet_t fakenet;

// Hands the fake block over to the program: a node of this game.
void StartFakeNet(int32_t gametype, int32_t players, int32_t driverplayer, bool client);
void StopFakeNet();
// Queues a payload from a node, with its CRC (damaged when asked).
void DeliverFake(int32_t node, const uint8_t *payload, int32_t length, bool damage = false);
// The payload of a sent packet, without its CRC.
std::vector<uint8_t> SentPayload(const fakepacket_t &packet);
