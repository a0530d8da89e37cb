// Packets from peers into a node of a network game over the fake driver. The first byte picks
// the node (a network client or server, the modem host or its peer) and whether the packets
// come during the game's set-up or in play; the rest is packets, each a node byte, a length
// (two bytes, little-endian) and that many bytes, delivered with a sound CRC so they reach the
// readers behind it.
#include <cstdint>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "fuzzsupport.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

namespace
{
void PassOneTic()
{
    DelayMilliseconds(29);
}

struct role_t
{
    int32_t gametype, players, driverplayer;
    bool client;
};
constexpr role_t roles[] = {{1, 3, 2, true}, {1, 3, 1, false}, {2, 2, 0, false}, {2, 2, 1, false}};

void LeaveGame()
{
    StopControlClock();
    FreeCommandRings();
    StopFakeNet();
    commandcalls = {};
    networkgame = networkmode = 0;
    isserver = standaloneserver = 0;
    numplayers = 1;
    consoleplayer = 0;
    StopFakeClock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    StartViewSceneData();
    if (size < 1)
    {
        return 0;
    }
    StartFakeClock(1000);
    SetGameClock(0);
    DefaultMainSettings();
    ResetGameGlobals();
    commandcalls = {PassOneTic, nullptr, nullptr, nullptr, nullptr};
    liveremoteridicule = 0;
    gamestate.version = GAMESTATEVERSION;
    const role_t &role = roles[data[0] % 4];
    const bool inplay = (data[0] & 4) != 0;
    StartFakeNet(role.gametype, role.players, role.driverplayer, role.client);
    networkgame = 1;
    networkmode = role.gametype == 1;
    numplayers = role.players;
    InitCommandRings();
    ResetNetTimeouts();
    // What a set-up starts from: nobody described or acknowledged yet.
    memset(descriptionreceived, 0, sizeof(descriptionreceived));
    memset(acknowledged, 0, sizeof(acknowledged));
    descriptionreceived[consoleplayer] = 1;
    for (size_t at = 1; at + 3 <= size;)
    {
        const int32_t node = data[at] % (MAXPLAYERS + 1);
        const size_t length = (data[at + 1] | data[at + 2] << 8) % (NETDATABYTES + 1);
        at += 3;
        const size_t n = length < size - at ? length : size - at;
        DeliverFake(node, data + at, static_cast<int32_t>(n));
        at += n;
    }
    if (setjmp(fuzzescape) != 0)
    {
        FuzzAfterFatal(data, size);
        LeaveGame();
        return 0;
    }
    if (inplay)
    {
        ReadIncomingPackets();
    }
    else
    {
        while (!fakenet.inbound.empty())
        {
            ProcessSetupPacket();
        }
    }
    LeaveGame();
    return 0;
}
