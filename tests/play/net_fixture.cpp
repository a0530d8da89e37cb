/*
 * Runs one node of a network game over a fake driver and clock. A test calls Join, then feeds it
 * packets; TearDown returns the shared globals to a lone player's, since they outlive the test.
 */
#include "net_fixture.h"

#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "kv_fakenet.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

void PassOneTic()
{
    // At 35 tics a second a tic lasts 28.57 ms, so 29 is the smallest whole step sure to cross a
    // tic boundary; after 28 the count could stand still.
    DelayMilliseconds(29);
}

void FeedReceivedPacket(int32_t drivernode, const uint8_t *payload, int32_t length, bool setup)
{
    DeliverFake(drivernode, payload, length);
    if (setup)
    {
        ProcessSetupPacket();
    }
    else
    {
        ReadIncomingPackets();
    }
}

void NetNodeTest::SetUp()
{
    PlayTest::SetUp();
    commandcalls = {PassOneTic, nullptr, nullptr, nullptr, nullptr};
    liveremoteridicule = 0;
    gamestate.version = GAMESTATEVERSION;
}

void NetNodeTest::TearDown()
{
    fakenet.onrequest = nullptr;
    StopControlClock();
    FreeCommandRings();
    StopFakeNet();
    commandcalls = {};
    networkgame = networkmode = 0;
    isserver = standaloneserver = 0;
    numplayers = 1;
    consoleplayer = 0;
    PlayTest::TearDown();
}

void NetNodeTest::Join(int32_t gametype, int32_t players, int32_t driverplayer, bool client)
{
    StartFakeNet(gametype, players, driverplayer, client);
    networkgame = 1;
    networkmode = gametype == 1;
    numplayers = players;
    InitCommandRings();
    ResetNetTimeouts();
}
