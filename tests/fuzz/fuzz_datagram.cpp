// The UDP driver's datagrams as a host and as a joining node take them, in a game without a key
// and in one with a key: the header and its check, the MAC, each step of the handshake, the
// copies' lengths and the packets they cut from the datagram. Each input reaches both ends at
// every step of their handshake (fuzznet.h).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzznet.h"
#include "fuzzsupport.h"

namespace
{
// No datagram may end the game.
bool AlwaysAccepted()
{
    return true;
}

void Take(fuzzend_t *to, netaddress_t from, const uint8_t *d, int32_t length)
{
    netdelivery_t delivery;
    static std::vector<uint8_t> reply(MAXDATAGRAMBYTES);
    int32_t replylength = 0;
    const int32_t sender = NET_AcceptDatagram(&to->peers, &to->config, from, d, length, &delivery,
                                              reply.data(), &replylength);
    // An answer is never longer than what drew it, so a forged address multiplies no flood.
    if (replylength < 0 || replylength > length)
    {
        abort();
    }
    for (int32_t i = 0; sender >= 0 && i < delivery.count; i++)
    {
        // Every packet handed on lies within the datagram and holds at least a type and a check.
        const uint8_t *p = delivery.payload[i];
        if (p < d || delivery.length[i] < 3 || p + delivery.length[i] > d + length)
        {
            abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    fuzzaccepted = AlwaysAccepted;
    static datagramgame_t games[2];
    static bool started = false;
    if (!started)
    {
        StartDatagramGame(&games[0], false);
        StartDatagramGame(&games[1], true);
        started = true;
    }
    const int32_t length = static_cast<int32_t>(size);
    static fuzzend_t end;
    for (const datagramgame_t &game : games)
    {
        for (int32_t state = 0; state < DATAGRAMSTATES; state++)
        {
            end = game.host[state];
            Take(&end, game.node[0].address, data, length);
            end = game.node[state];
            Take(&end, game.host[0].address, data, length);
        }
    }
    return 0;
}
