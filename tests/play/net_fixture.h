#pragma once
// A node of a network game over the fake driver, with its command rings.
#include <cstdint>

#include "play_fixture.h"

// The frame's wait for the next tic: the fake clock moves on by one tic.
void PassOneTic();

// One packet received from a driver node and handed to the node as it stands: to the set-up
// receiver when `setup`, else to the packet reader of play.
void FeedReceivedPacket(int32_t drivernode, const uint8_t *payload, int32_t length, bool setup);

struct NetNodeTest : PlayTest
{
    void SetUp() override;
    void TearDown() override;
    // This node as driver player `driverplayer` of a game of `players` (game type 1 the
    // network, 2 the modem), its rings fresh and nobody timed out.
    void Join(int32_t gametype, int32_t players, int32_t driverplayer, bool client);
};
