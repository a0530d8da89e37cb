// The delaying relay of the network runs: korvnetrelay LISTENPORT HOSTPORT MINMS MAXMS LOSS
// [REBIND] passes every datagram between the nodes and the host after its own random delay,
// dropping LOSS percent, until it is stopped. REBIND, "PLAYER:COUNT": after that player's
// COUNT-th datagram of play (as the datagrams name him), his datagrams go to the host from a new
// port, as when a router maps a node anew mid-game, and what the host sends to the old one is
// lost.
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/kv_bytes.h"
#include "kv_netrelay.h"
#include "play/kv_cmd.h"
#include "play/kv_netdrv.h"

namespace
{
volatile sig_atomic_t stopped = 0;
relay_t relay;
int32_t rebindplayer = -1;
int32_t rebindafter = 0;
int32_t playdatagrams = 0;
bool rebound = false;

void Stop(int)
{
    stopped = 1;
}

// Play is counted in the commands a player sends, which only play sends.
void Watch(relayed_t &d)
{
    if (rebound || !d.tohost || d.data.size() <= static_cast<size_t>(DATAGRAMHEADERBYTES) ||
        d.data[DATAGRAM_KIND] != DG_DATA ||
        ReadLE16(d.data.data() + DATAGRAM_SENDER) != static_cast<uint16_t>(rebindplayer))
    {
        return;
    }
    const uint8_t type = d.data[DATAGRAMHEADERBYTES];
    playdatagrams += type == PKT_CONTROL || type == PKT_NO_CONTROL ? 1 : 0;
    if (playdatagrams >= rebindafter)
    {
        rebound = RL_Rebind(&relay, d.client);
        printf("korvnetrelay: player %" PRId32 "'s datagrams go out from a new port from his "
               "%" PRId32 "th of play%s\n",
               rebindplayer, playdatagrams, rebound ? "" : ": no port opened");
        fflush(stdout);
        rebound = true;
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 6 && argc != 7)
    {
        fprintf(stderr,
                "usage: korvnetrelay LISTENPORT HOSTPORT MINMS MAXMS LOSS [PLAYER:COUNT]\n");
        return 2;
    }
    if (argc == 7 && (sscanf(argv[6], "%" SCNd32 ":%" SCNd32, &rebindplayer, &rebindafter) != 2 ||
                      rebindplayer < 0 || rebindafter < 1))
    {
        fprintf(stderr, "korvnetrelay: PLAYER:COUNT, a player number and a count from 1\n");
        return 2;
    }
    const relayoptions_t options = {
        atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), 1, false};
    if (!RL_Open(&relay, &options))
    {
        fprintf(stderr, "korvnetrelay: cannot open port %d: %s\n", options.listenport,
                SDLNet_GetError());
        return 1;
    }
    relay.tap = rebindplayer >= 0 ? Watch : nullptr;
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    while (!stopped)
    {
        RL_Step(&relay, 5);
    }
    printf("korvnetrelay: %" PRId64 " datagrams passed, %" PRId64 " dropped\n", relay.forwarded,
           relay.dropped);
    for (int32_t c = 0; c < relay.numclients; c++)
    {
        printf("korvnetrelay: node %" PRId32 " (by first datagram): %" PRId64
               " bytes to the host, %" PRId64 " back\n",
               c + 1, relay.tohostbytes[c], relay.fromhostbytes[c]);
    }
    RL_Close(&relay);
    return 0;
}
