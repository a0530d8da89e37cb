// The delaying relay of the network runs: korvnetrelay LISTENPORT HOSTPORT MINMS MAXMS LOSS
// passes every datagram between the nodes and the host after its own random delay, dropping
// LOSS percent, until it is stopped.
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "kv_netrelay.h"

namespace
{
volatile sig_atomic_t stopped = 0;

void Stop(int)
{
    stopped = 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 6)
    {
        fprintf(stderr, "usage: korvnetrelay LISTENPORT HOSTPORT MINMS MAXMS LOSS\n");
        return 2;
    }
    const relayoptions_t options = {
        atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), 1, false};
    relay_t relay;
    if (!RL_Open(&relay, &options))
    {
        fprintf(stderr, "korvnetrelay: cannot open port %d: %s\n", options.listenport,
                SDLNet_GetError());
        return 1;
    }
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    while (!stopped)
    {
        RL_Step(&relay, 5);
    }
    printf("korvnetrelay: %" PRId64 " datagrams passed, %" PRId64 " dropped\n", relay.forwarded,
           relay.dropped);
    RL_Close(&relay);
    return 0;
}
