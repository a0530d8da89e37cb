/*
 * Passes UDP datagrams between several clients and one host on the same machine, losing and
 * delaying them by a seeded random sequence. Each client address gets an upstream socket of its
 * own, which lets the host tell the clients apart by port. Received datagrams go through Pass into
 * the due queue, sorted by sending time, and leave it in RL_Step. Nothing moves unless RL_Step is
 * called again and again between RL_Open and RL_Close.
 */
#include "kv_netrelay.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
// Sends by way of the one shared packet, overwriting whatever was last received in it; Pass
// therefore copies a datagram out before anything is sent. Data longer than the packet is dropped
// silently.
void SendFrom(relay_t *relay, UDPsocket socket, const IPaddress &to, const uint8_t *data,
              int32_t length)
{
    if (length > relay->packet->maxlen)
    {
        return;
    }
    if (length > 0)
    {
        memcpy(relay->packet->data, data, static_cast<size_t>(length));
    }
    relay->packet->len = length;
    relay->packet->address = to;
    SDLNet_UDP_Send(socket, -1, relay->packet);
}

int32_t ClientOf(relay_t *relay, const IPaddress &address)
{
    for (int32_t i = 0; i < relay->numclients; i++)
    {
        if (relay->client[i].host == address.host && relay->client[i].port == address.port)
        {
            return i;
        }
    }
    if (relay->numclients == RELAYCLIENTS)
    {
        return -1;
    }
    // Port 0 lets the system choose a free port. The socket is opened before the client is
    // counted, so a failure leaves the table as it was and the datagram is ignored.
    UDPsocket socket = SDLNet_UDP_Open(0);
    if (socket == nullptr)
    {
        return -1;
    }
    const int32_t i = relay->numclients++;
    relay->client[i] = address;
    relay->upstream[i] = socket;
    SDLNet_UDP_AddSocket(relay->set, socket);
    return i;
}

void Pass(relay_t *relay, int32_t client, bool tohost)
{
    relayed_t datagram = {
        client, tohost,
        std::vector<uint8_t>(relay->packet->data, relay->packet->data + relay->packet->len)};
    if (relay->tap != nullptr)
    {
        relay->tap(datagram);
    }
    // A datagram the tap emptied is lost on the way.
    if (datagram.data.empty() || static_cast<int32_t>(RL_Random(relay) % 100) < relay->options.loss)
    {
        relay->dropped++;
        return;
    }
    // Delays of 20 to 50 give a span of 31, hence 20 plus 0 to 30. Unequal delays let a later
    // datagram overtake an earlier one.
    const int32_t span = relay->options.maxdelay - relay->options.mindelay + 1;
    uint64_t delay =
        static_cast<uint64_t>(relay->options.mindelay) + (span > 1 ? RL_Random(relay) % span : 0);
    // The delay has been drawn by now even if it is not used, so this option doesn't shift the
    // random sequence.
    if (relay->options.holdtohostonly && !tohost)
    {
        delay = 0;
    }
    relay->due.emplace(RL_Now() + delay, std::move(datagram));
}
} // namespace

// The steady clock doesn't jump when the system time is set; only differences between its values
// mean anything.
uint64_t RL_Now()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// A linear congruential generator. Its low bits repeat after short periods, so the top 31 are
// returned.
uint32_t RL_Random(relay_t *relay)
{
    relay->random = relay->random * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(relay->random >> 33);
}

bool RL_Open(relay_t *relay, const relayoptions_t *options)
{
    *relay = {};
    relay->options = *options;
    relay->random = options->seed * 2654435761ull + 1;
    if (SDLNet_Init() < 0 ||
        SDLNet_ResolveHost(&relay->host, "127.0.0.1", static_cast<uint16_t>(options->hostport)) < 0)
    {
        return false;
    }
    relay->listen = SDLNet_UDP_Open(static_cast<uint16_t>(options->listenport));
    relay->packet = SDLNet_AllocPacket(65536);
    // One place for each possible client and one for the listening socket.
    relay->set = SDLNet_AllocSocketSet(RELAYCLIENTS + 1);
    if (relay->listen == nullptr || relay->packet == nullptr || relay->set == nullptr)
    {
        return false;
    }
    SDLNet_UDP_AddSocket(relay->set, relay->listen);
    return true;
}

void RL_Step(relay_t *relay, uint32_t ms)
{
    uint64_t now = RL_Now();
    // The wait is cut short for the next datagram due: one due in 5 ms turns a wait of 20 into 5,
    // and an overdue one into 0.
    if (!relay->due.empty() && relay->due.begin()->first <= now + ms)
    {
        ms = relay->due.begin()->first > now
                 ? static_cast<uint32_t>(relay->due.begin()->first - now)
                 : 0;
    }
    if (SDLNet_CheckSockets(relay->set, ms) > 0)
    {
        while (SDLNet_UDP_Recv(relay->listen, relay->packet) > 0)
        {
            const int32_t client = ClientOf(relay, relay->packet->address);
            if (client >= 0)
            {
                Pass(relay, client, true);
            }
        }
        for (int32_t i = 0; i < relay->numclients; i++)
        {
            while (SDLNet_UDP_Recv(relay->upstream[i], relay->packet) > 0)
            {
                Pass(relay, i, false);
            }
        }
    }
    // Read again because the wait took time; a datagram queued above without delay can leave in
    // this same step.
    now = RL_Now();
    while (!relay->due.empty() && relay->due.begin()->first <= now)
    {
        const relayed_t &d = relay->due.begin()->second;
        const int32_t length = static_cast<int32_t>(d.data.size());
        if (d.tohost)
        {
            RL_SendToHost(relay, d.client, d.data.data(), length);
            relay->tohostbytes[d.client] += length;
        }
        else
        {
            RL_SendToClient(relay, d.client, d.data.data(), length);
            relay->fromhostbytes[d.client] += length;
        }
        relay->forwarded++;
        // Erased last, since d refers into this entry.
        relay->due.erase(relay->due.begin());
    }
}

void RL_SendToHost(relay_t *relay, int32_t client, const uint8_t *data, int32_t length)
{
    const bool known = client >= 0 && client < relay->numclients;
    // For an unknown client the listening socket sends, so the host sees a sender that is none of
    // the clients.
    SendFrom(relay, known ? relay->upstream[client] : relay->listen, relay->host, data, length);
}

void RL_SendToClient(relay_t *relay, int32_t client, const uint8_t *data, int32_t length)
{
    if (client >= 0 && client < relay->numclients)
    {
        // Sent from the listening socket, so the answer comes from the address the client wrote
        // to.
        SendFrom(relay, relay->listen, relay->client[client], data, length);
    }
}

// Makes the host see this client from a new port. The old socket stays open until the new one
// exists, so the ports differ and a failure leaves the client connected as before.
bool RL_Rebind(relay_t *relay, int32_t client)
{
    if (client < 0 || client >= relay->numclients)
    {
        return false;
    }
    UDPsocket socket = SDLNet_UDP_Open(0);
    if (socket == nullptr)
    {
        return false;
    }
    // Taken out of the set before closing, or the set would keep a pointer to a freed socket.
    SDLNet_UDP_DelSocket(relay->set, relay->upstream[client]);
    SDLNet_UDP_Close(relay->upstream[client]);
    relay->upstream[client] = socket;
    SDLNet_UDP_AddSocket(relay->set, socket);
    return true;
}

void RL_Close(relay_t *relay)
{
    for (int32_t i = 0; i < relay->numclients; i++)
    {
        SDLNet_UDP_Close(relay->upstream[i]);
    }
    SDLNet_UDP_Close(relay->listen);
    SDLNet_FreePacket(relay->packet);
    SDLNet_FreeSocketSet(relay->set);
    // Datagrams still waiting are discarded, not sent.
    relay->due.clear();
    SDLNet_Quit();
}
