// Packets from peers into a node of a network game over the fake driver. The first byte picks
// the node (a network client or server, the modem host or its peer) and its stage: the game's
// set-up, play, or the clock sync and then play (fuzznet.h); the rest is packets, each from a
// driver number and delivered as the driver delivers it, with a sound CRC so they reach the
// readers behind it. In play the tics whose commands are all here are executed.
#include <cstdint>
#include <cstring>

#include "fuzznet.h"
#include "fuzzsupport.h"
#include "kv_viewscene.h"
#include "play/kv_net.h"

namespace
{
// A fatal error while the node works on a packet that passed the checks of its type is a fault,
// unless it is one of the ends the game gives a peer by design.
bool SoundPacketTaken()
{
    return receivednode >= 0 && !badpacket;
}

bool DesignedEnd(const char *message)
{
    static const char *const ends[] = {
        "has not answered for",                     // the peer fell silent
        "has dropped this player",                  // the server's quit for this node
        "has started the game without this player", // the host gave up on this node
        "The game's master has ended the set-up",
        "The server has ended the set-up", // a standalone server's quit
        "The other player has left the game",
        "is using a different version",
        "You have different maps",
        "is unsynced",
    };
    for (const char *end : ends)
    {
        if (strstr(message, end) != nullptr)
        {
            return true;
        }
    }
    return false;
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
    fuzzaccepted = SoundPacketTaken;
    fuzzdesignedend = DesignedEnd;
    StartFuzzNode(data[0]);
    const std::vector<fuzzpacket_t> packets =
        ReadFuzzPackets(data + 1, size - 1, (data[0] & FUZZNODE_SYNC) != 0);
    if (setjmp(fuzzescape) != 0)
    {
        FuzzAfterFatal(data, size);
        LeaveFuzzNode();
        return 0;
    }
    RunFuzzNode(data[0], packets);
    LeaveFuzzNode();
    return 0;
}
