#pragma once
// The program's side of the outside network driver's control block: packets, clock sync and
// the set-up exchange.
#include <cstddef>
#include <cstdint>

constexpr int32_t NETDATABYTES = 2048;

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

// The driver's block; null while no driver has handed one over.
extern netcontrol_t *netcontrol;

// The live voice of remote ridicule travels in the commands; a server always keeps room for it.
extern uint8_t liveremoteridicule;
// The common start tic agreed by ComSetTime.
extern int32_t gamestarttime;

void OpenNetControl();
// Hands one payload to the driver for a node.
void WritePacket(const uint8_t *data, int32_t length, int32_t destination);
void SetupGameMaster();
void SetupGamePlayer();
void ComSetTime();
