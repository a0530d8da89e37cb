#pragma once
// A node of a network game over the fake driver, with its command rings.
#include <cstdint>

#include "play_fixture.h"

// The frame's wait for the next tic: the fake clock moves on by one tic.
void PassOneTic();

struct NetNodeTest : PlayTest
{
    void SetUp() override;
    void TearDown() override;
    // This node as driver player `driverplayer` of a game of `players` (game type 1 the
    // network, 2 the modem), its rings fresh and nobody timed out.
    void Join(int32_t gametype, int32_t players, int32_t driverplayer, bool client);
};
