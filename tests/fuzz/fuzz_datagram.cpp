// The UDP driver's datagrams as a host and as a joining node take them: the header and its
// check, the copies' lengths and the packets they cut from the datagram.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzzsupport.h"
#include "play/kv_netdrv.h"

namespace
{
struct end_t
{
    netconfig_t config;
    netpeers_t peers;
    netaddress_t address;
};

// Inputs reach the seats only under the session the host drew, so it is fixed here.
constexpr uint64_t SESSION = 0x0706050403020100ull;

int32_t Take(end_t *to, netaddress_t from, const uint8_t *d, int32_t length,
             std::vector<uint8_t> *reply)
{
    netdelivery_t delivery;
    reply->resize(MAXDATAGRAMBYTES);
    int32_t replylength = 0;
    const int32_t sender = NET_AcceptDatagram(&to->peers, &to->config, from, d, length, &delivery,
                                              reply->data(), &replylength);
    reply->resize(static_cast<size_t>(replylength));
    for (int32_t i = 0; sender >= 0 && i < delivery.count; i++)
    {
        // Every packet handed on lies within the datagram and holds at least a type and a check.
        const uint8_t *p = delivery.payload[i];
        if (p < d || delivery.length[i] < 3 || p + delivery.length[i] > d + length)
        {
            abort();
        }
    }
    return sender;
}

void Start(end_t *host, end_t *node)
{
    NET_DefaultConfig(&host->config);
    host->config.server = 1;
    host->config.player = 1;
    host->config.numplayers = 3;
    host->address = {0x0100007Fu, 5029};
    NET_StartPeers(&host->peers, &host->config, "", {});
    host->peers.session = SESSION;
    NET_DefaultConfig(&node->config);
    node->config.player = 2;
    node->config.numplayers = 3;
    node->address = {0x0100007Fu, 40002};
    NET_StartPeers(&node->peers, &node->config, "", host->address);
    std::vector<uint8_t> datagram(MAXDATAGRAMBYTES), back;
    datagram.resize(
        static_cast<size_t>(NET_JoinDatagram(&node->peers, &node->config, datagram.data())));
    for (int32_t step = 0; step < 4 && !datagram.empty(); step++)
    {
        end_t *to = step % 2 == 0 ? host : node;
        const netaddress_t from = step % 2 == 0 ? node->address : host->address;
        Take(to, from, datagram.data(), static_cast<int32_t>(datagram.size()), &back);
        datagram = back;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    static end_t host;
    static end_t node;
    Start(&host, &node);
    if (!host.peers.bound[2] || !node.peers.joined)
    {
        abort();
    }
    const int32_t length = static_cast<int32_t>(size);
    std::vector<uint8_t> reply;
    Take(&host, node.address, data, length, &reply);
    Take(&node, host.address, data, length, &reply);
    return 0;
}
