#pragma once
// A relay on loopback between the host of a network game and the nodes that call it: each
// node's datagrams go out through a socket of its own, so the host still sees one address per
// node, and every datagram is held for its own random delay or dropped. The hostile peer
// stands in the same place and adds its own datagrams.
#include <SDL/SDL_net.h>
#include <cstdint>
#include <map>
#include <vector>

constexpr int32_t RELAYCLIENTS = 16;

struct relayoptions_t
{
    int32_t listenport;
    int32_t hostport;
    int32_t mindelay; // ms
    int32_t maxdelay;
    int32_t loss; // percent dropped
    uint32_t seed;
    // The delay holds only the nodes' datagrams on their way to the host; the host's pass at once.
    bool holdtohostonly;
};

struct relayed_t
{
    int32_t client; // the node's index
    bool tohost;
    std::vector<uint8_t> data;
};

struct relay_t
{
    relayoptions_t options;
    UDPsocket listen;
    UDPpacket *packet;
    IPaddress host;
    int32_t numclients;
    IPaddress client[RELAYCLIENTS];
    UDPsocket upstream[RELAYCLIENTS];
    SDLNet_SocketSet set;
    std::multimap<uint64_t, relayed_t> due;
    uint64_t random;
    int64_t forwarded, dropped;
    // Bytes each node sent to the host, and the host to it, that passed.
    int64_t tohostbytes[RELAYCLIENTS], fromhostbytes[RELAYCLIENTS];
    // Called with every datagram that passes, before it is delayed; it may change it, or empty
    // it to lose it.
    void (*tap)(relayed_t &datagram);
};

bool RL_Open(relay_t *relay, const relayoptions_t *options);
uint64_t RL_Now();
uint32_t RL_Random(relay_t *relay);
void RL_Close(relay_t *relay);
// Waits at most `ms` for datagrams, passes what is due.
void RL_Step(relay_t *relay, uint32_t ms);
// Sends at once: to the host from the socket of a node (client -1: the relay's own), or to a
// node from the address the node knows as the host's.
void RL_SendToHost(relay_t *relay, int32_t client, const uint8_t *data, int32_t length);
void RL_SendToClient(relay_t *relay, int32_t client, const uint8_t *data, int32_t length);
// The node's datagrams to the host go out from a new port from now on, as when a router maps the
// node anew; what the host sends to the old one is lost. False when no port could be opened.
bool RL_Rebind(relay_t *relay, int32_t client);
