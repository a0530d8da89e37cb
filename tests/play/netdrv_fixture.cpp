/*
 * Plays both ends of the driver's handshake and framing in memory, with no socket. The host end is
 * made first, because a node end copies its address; Handshake then passes each reply on as the
 * next datagram, and Deliver returns what the receiving end made of it. Each end keeps its own
 * peers and config, so what one learns reaches the other only in a datagram.
 */
#include "netdrv_fixture.h"

#include <cstring>

#include "play/kv_cmd.h"

void MakeHostEnd(netend_t *end, int32_t players, const char *key)
{
    NET_DefaultConfig(&end->config);
    end->config.server = 1;
    end->config.player = 1;
    end->config.numplayers = players;
    end->address = {0x0100007Fu, 5029};
    NET_StartPeers(&end->peers, &end->config, key, {});
}

void MakeNodeEnd(netend_t *end, int32_t players, int32_t player, const char *key,
                 const netend_t *host, uint16_t port)
{
    NET_DefaultConfig(&end->config);
    end->config.player = player;
    end->config.numplayers = players;
    end->address = {0x0100007Fu, port};
    NET_StartPeers(&end->peers, &end->config, key, host->address);
}

int32_t Deliver(netend_t *to, netaddress_t from, const uint8_t *datagram, int32_t length,
                std::vector<uint8_t> *reply)
{
    netdelivery_t delivery;
    std::vector<uint8_t> back(MAXDATAGRAMBYTES);
    int32_t backlength = 0;
    const int32_t sender = NET_AcceptDatagram(&to->peers, &to->config, from, datagram, length,
                                              &delivery, back.data(), &backlength);
    // The buffer is cut to the reply's length: with no reply it stays 0 and the caller gets an
    // empty vector, never stale bytes.
    back.resize(static_cast<size_t>(backlength));
    if (reply != nullptr)
    {
        *reply = back;
    }
    return sender;
}

// No step is checked here: a refused datagram only makes the next one empty or useless, so a test
// must look at the peers or at a later delivery to know that the handshake held.
void Handshake(netend_t *host, netend_t *node)
{
    std::vector<uint8_t> datagram(MAXDATAGRAMBYTES);
    datagram.resize(
        static_cast<size_t>(NET_JoinDatagram(&node->peers, &node->config, datagram.data())));
    std::vector<uint8_t> challenge, answer, welcome;
    Deliver(host, node->address, datagram.data(), static_cast<int32_t>(datagram.size()),
            &challenge);
    Deliver(node, host->address, challenge.data(), static_cast<int32_t>(challenge.size()), &answer);
    Deliver(host, node->address, answer.data(), static_cast<int32_t>(answer.size()), &welcome);
    Deliver(node, host->address, welcome.data(), static_cast<int32_t>(welcome.size()));
}

std::vector<uint8_t> DataDatagram(netend_t *from, int32_t to)
{
    const uint8_t payload[8] = {PKT_PAUSE, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint8_t> datagram(MAXDATAGRAMBYTES);
    datagram.resize(static_cast<size_t>(
        NET_PackDatagram(&from->peers, &from->config, datagram.data(), DG_DATA, to, payload, 8)));
    return datagram;
}
