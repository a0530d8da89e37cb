// The UDP driver: the one module that opens sockets.
#include "play/kv_netdrv.h"

#include <SDL/SDL_net.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_util.h"
#include "play/kv_net.h"

namespace
{
constexpr int32_t DEFAULTPORT = 5029;
constexpr size_t QUEUEDPACKETS = 4096;

struct queued_t
{
    int16_t node;
    std::vector<uint8_t> data;
};

netcontrol_t block;
netconfig_t running;
netpeers_t peers;
UDPsocket udpsocket = nullptr;
UDPpacket *udppacket = nullptr;
IPaddress hostaddress;
IPaddress senderaddress[MAXPLAYERS + 1];
bool senderknown[MAXPLAYERS + 1];
uint32_t sequence = 0;
std::deque<queued_t> inqueue;
// A datagram held back to be sent after the next one, when faults reorder.
std::vector<uint8_t> heldback;
int32_t heldto = -1;
uint32_t faultseed = 1;
// A joining node says hello until it hears the host, so the host knows where it is even when it
// has nothing to send yet (a master behind a standalone server only listens at first).
uint32_t lasthello = 0;

int32_t FaultRoll()
{
    faultseed = faultseed * 1103515245u + 12345u;
    return static_cast<int32_t>((faultseed >> 16) % 100);
}

bool ReadNumberValue(const char *text, int32_t *value)
{
    char *end = nullptr;
    long long v = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535)
    {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

void SendDatagram(const uint8_t *data, int32_t length, int32_t to)
{
    const IPaddress *address = nullptr;
    if (!NET_IsHost(&running))
    {
        address = &hostaddress;
    }
    else if (to >= 0 && to <= MAXPLAYERS && senderknown[to])
    {
        address = &senderaddress[to];
    }
    if (address == nullptr)
    {
        return;
    }
    memcpy(udppacket->data, data, static_cast<size_t>(length));
    udppacket->len = length;
    udppacket->address = *address;
    SDLNet_UDP_Send(udpsocket, -1, udppacket);
}

// Sends, with the faults of a test run.
void SendWithFaults(std::vector<uint8_t> &datagram, int32_t to)
{
    if (running.faults > 0 && FaultRoll() < running.faults)
    {
        switch (FaultRoll() % 4)
        {
        case 0:
            return;
        case 1:
            SendDatagram(datagram.data(), static_cast<int32_t>(datagram.size()), to);
            break;
        case 2:
            if (heldback.empty())
            {
                heldback = datagram;
                heldto = to;
                return;
            }
            break;
        default:
            datagram[static_cast<size_t>(FaultRoll()) % datagram.size()] ^= 0x5A;
            break;
        }
    }
    SendDatagram(datagram.data(), static_cast<int32_t>(datagram.size()), to);
    if (!heldback.empty())
    {
        SendDatagram(heldback.data(), static_cast<int32_t>(heldback.size()), heldto);
        heldback.clear();
    }
}

void Enqueue(int16_t node, const uint8_t *data, int32_t length)
{
    if (inqueue.size() >= QUEUEDPACKETS)
    {
        inqueue.pop_front();
    }
    inqueue.push_back({node, std::vector<uint8_t>(data, data + length)});
}

// Everything waiting on the socket goes into the queue, so the kernel's buffer never fills.
void SayHello()
{
    if (NET_IsHost(&running) || peers.session != 0 || SDL_GetTicks() - lasthello < 500)
    {
        return;
    }
    lasthello = SDL_GetTicks();
    uint8_t hello[DATAGRAMHEADERBYTES];
    NET_PackDatagram(hello, 0, running.player, ++sequence, nullptr, 0);
    SendDatagram(hello, DATAGRAMHEADERBYTES, 0);
}

// A hello only tells the host where its sender is.
bool TakeHello(const UDPpacket *packet)
{
    if (!NET_IsHost(&running) || packet->len != DATAGRAMHEADERBYTES ||
        !NET_HeaderIsSound(packet->data))
    {
        return false;
    }
    const int32_t sender = ReadLE16(packet->data + 8);
    if (sender != running.player && NET_NodeOfSender(&running, sender) >= 0 && !senderknown[sender])
    {
        senderknown[sender] = true;
        senderaddress[sender] = packet->address;
    }
    return true;
}

void DrainSocket()
{
    SayHello();
    while (SDLNet_UDP_Recv(udpsocket, udppacket) > 0)
    {
        if (TakeHello(udppacket))
        {
            continue;
        }
        const uint8_t *payload = nullptr;
        int32_t length = 0;
        int32_t sender = NET_AcceptDatagram(&peers, &running, udppacket->data, udppacket->len,
                                            &payload, &length);
        if (sender < 0)
        {
            continue;
        }
        if (NET_IsHost(&running))
        {
            if (!senderknown[sender])
            {
                senderknown[sender] = true;
                senderaddress[sender] = udppacket->address;
            }
            else if (senderaddress[sender].host != udppacket->address.host ||
                     senderaddress[sender].port != udppacket->address.port)
            {
                continue;
            }
        }
        Enqueue(static_cast<int16_t>(NET_NodeOfSender(&running, sender)), payload, length);
    }
}

void Request(netcontrol_t *b)
{
    if (b->command == NETCMD_SEND)
    {
        const int32_t to = NET_SenderOfNode(&running, b->remotenode);
        if (to < 0)
        {
            return;
        }
        if (to == running.player && NET_IsHost(&running))
        {
            Enqueue(static_cast<int16_t>(NET_NodeOfSender(&running, to)), b->data, b->datalength);
            return;
        }
        std::vector<uint8_t> datagram(MAXDATAGRAMBYTES);
        int32_t length = NET_PackDatagram(datagram.data(), peers.session, running.player,
                                          ++sequence, b->data, b->datalength);
        datagram.resize(static_cast<size_t>(length));
        SendWithFaults(datagram, to);
        return;
    }
    DrainSocket();
    if (inqueue.empty())
    {
        b->remotenode = -1;
        return;
    }
    queued_t &next = inqueue.front();
    b->remotenode = next.node;
    b->datalength = static_cast<int16_t>(next.data.size());
    memcpy(b->data, next.data.data(), next.data.size());
    inqueue.pop_front();
}
} // namespace

void NET_DefaultConfig(netconfig_t *config)
{
    *config = {};
    config->gametype = NETGAME_NETWORK;
    config->numplayers = 2;
    config->player = 1;
    config->ticstep = 1;
    config->port = DEFAULTPORT;
    UL_CopyString(config->host, "localhost");
}

bool NET_ParseConfigLine(netconfig_t *config, const char *line, char *error, size_t size)
{
    char key[32] = {};
    char value[128] = {};
    if (sscanf(line, " %31s %127s", key, value) < 1 || key[0] == '#')
    {
        return true;
    }
    int32_t number = 0;
    bool isnumber = ReadNumberValue(value, &number);
    if (strcmp(key, "mode") == 0)
    {
        if (strcmp(value, "network") == 0 || strcmp(value, "modem") == 0)
        {
            config->gametype = value[0] == 'n' ? NETGAME_NETWORK : NETGAME_MODEM;
            return true;
        }
    }
    else if (strcmp(key, "host") == 0 && value[0] != '\0')
    {
        char *colon = strrchr(value, ':');
        if (colon != nullptr)
        {
            *colon = '\0';
            if (!ReadNumberValue(colon + 1, &config->port))
            {
                UL_FormatString(error, size, "bad port in host \"%s\"", value);
                return false;
            }
        }
        UL_CopyString(config->host, sizeof(config->host), value);
        return true;
    }
    else if (isnumber)
    {
        struct
        {
            const char *name;
            int32_t *field;
        } const numbers[] = {{"players", &config->numplayers}, {"player", &config->player},
                             {"ticstep", &config->ticstep},    {"port", &config->port},
                             {"faults", &config->faults},      {"battle", &config->battle},
                             {"level", &config->level}};
        for (const auto &n : numbers)
        {
            if (strcmp(key, n.name) == 0)
            {
                *n.field = number;
                return true;
            }
        }
        if (strcmp(key, "server") == 0 || strcmp(key, "remoteridicule") == 0)
        {
            (key[0] == 's' ? config->server : config->remoteridicule) = number != 0;
            return true;
        }
        if (strcmp(key, "session") == 0)
        {
            config->session = static_cast<uint32_t>(number);
            return true;
        }
    }
    UL_FormatString(error, size, "cannot read \"%s %s\"", key, value);
    return false;
}

bool NET_CheckConfig(const netconfig_t *c, char *error, size_t size)
{
    const bool network = c->gametype == NETGAME_NETWORK;
    if (c->numplayers < 2 || c->numplayers > MAXPLAYERS || (!network && c->numplayers != 2))
    {
        UL_FormatString(error, size,
                        "%" PRId32 " players: a network game has 2..11, a modem game 2",
                        c->numplayers);
        return false;
    }
    const int32_t lowest = network ? 0 : 0;
    const int32_t highest = network ? c->numplayers : 1;
    if (c->player < lowest || c->player > highest || (network && c->player == 0 && !c->server))
    {
        UL_FormatString(error, size, "player %" PRId32 " is not a node of this game", c->player);
        return false;
    }
    // A playing server is always the first player, whom the set-up makes the master.
    if (network && c->server && c->player > 1)
    {
        UL_FormatString(error, size, "a playing server must be player 1, not %" PRId32, c->player);
        return false;
    }
    if (c->ticstep < 1 || c->ticstep > 4 || c->port < 1 || c->port > 65535 || c->faults > 50)
    {
        UL_CopyString(error, size, "tic step 1..4, port 1..65535, faults 0..50");
        return false;
    }
    if (c->battle >= NUMBATTLEMODES || c->level > 99)
    {
        UL_FormatString(error, size, "battle 0..%" PRId32 ", level 0..99", NUMBATTLEMODES - 1);
        return false;
    }
    return true;
}

bool NET_ReadConfig(netconfig_t *config, char *error, size_t size)
{
    NET_DefaultConfig(config);
    const char *path = getenv("KORV_NET");
    FILE *file = fopen(path != nullptr ? path : "korvnet.cfg", "r");
    char line[256];
    while (file != nullptr && fgets(line, sizeof(line), file) != nullptr)
    {
        if (!NET_ParseConfigLine(config, line, error, size))
        {
            fclose(file);
            return false;
        }
    }
    if (file != nullptr)
    {
        fclose(file);
    }
    const char *keys[] = {"mode",    "host",   "port",           "players", "player", "server",
                          "ticstep", "faults", "remoteridicule", "session", "battle", "level"};
    for (const char *key : keys)
    {
        char name[40];
        UL_FormatString(name, sizeof(name), "KORV_NET_%s", key);
        for (char *c = name; *c != '\0'; c++)
        {
            *c = static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        }
        const char *value = getenv(name);
        if (value != nullptr)
        {
            UL_FormatString(line, sizeof(line), "%s %s", key, value);
            if (!NET_ParseConfigLine(config, line, error, size))
            {
                return false;
            }
        }
    }
    if (file == nullptr && path != nullptr)
    {
        UL_FormatString(error, size, "cannot open %s", path);
        return false;
    }
    return NET_CheckConfig(config, error, size);
}

bool NET_IsHost(const netconfig_t *c)
{
    return c->gametype == NETGAME_NETWORK ? c->server != 0 : c->player == 0;
}

int32_t NET_SenderOfNode(const netconfig_t *c, int32_t node)
{
    if (c->gametype != NETGAME_NETWORK)
    {
        return 1 - c->player;
    }
    if (c->server)
    {
        return node >= 1 && node <= c->numplayers ? node : -1;
    }
    return node == 1 ? 0 : -1;
}

int32_t NET_NodeOfSender(const netconfig_t *c, int32_t sender)
{
    if (c->gametype != NETGAME_NETWORK)
    {
        return sender == 1 - c->player ? sender : -1;
    }
    if (c->server)
    {
        return sender >= 1 && sender <= c->numplayers ? sender : -1;
    }
    // The server is 0 when it stands alone, else player 1; for a client it is node 1.
    return (sender == 0 || sender == 1) && sender != c->player ? 1 : -1;
}

int32_t NET_PackDatagram(uint8_t *out, uint32_t session, int32_t sender, uint32_t seq,
                         const uint8_t *data, int32_t length)
{
    WriteLE32(out, NETMAGIC);
    WriteLE32(out + 4, session);
    WriteLE16(out + 8, static_cast<uint16_t>(sender));
    WriteLE32(out + 10, seq);
    WriteLE16(out + DATAGRAMCHECK, Crc16Block(out, DATAGRAMCHECK));
    if (length > 0)
    {
        memcpy(out + DATAGRAMHEADERBYTES, data, static_cast<size_t>(length));
    }
    return DATAGRAMHEADERBYTES + length;
}

int32_t NET_AcceptDatagram(netpeers_t *peers, const netconfig_t *config, const uint8_t *d,
                           int32_t length, const uint8_t **payload, int32_t *payloadlength)
{
    if (length < DATAGRAMHEADERBYTES + 3 || length > MAXDATAGRAMBYTES || !NET_HeaderIsSound(d))
    {
        return -1;
    }
    const uint32_t session = ReadLE32(d + 4);
    const int32_t sender = ReadLE16(d + 8);
    const uint32_t seq = ReadLE32(d + 10);
    if (sender > MAXPLAYERS || sender == config->player || NET_NodeOfSender(config, sender) < 0)
    {
        return -1;
    }
    if (peers->host)
    {
        // A joining node sends session 0 until it has heard the host.
        if (session != peers->session && session != 0)
        {
            return -1;
        }
    }
    else if (peers->session == 0)
    {
        if (session == 0)
        {
            return -1;
        }
        peers->session = session;
        peers->hostsender = sender;
    }
    else if (session != peers->session)
    {
        return -1;
    }
    if (seq <= peers->lastsequence[sender])
    {
        return -1;
    }
    peers->lastsequence[sender] = seq;
    *payload = d + DATAGRAMHEADERBYTES;
    *payloadlength = length - DATAGRAMHEADERBYTES;
    return sender;
}

bool NET_HeaderIsSound(const uint8_t *d)
{
    return ReadLE32(d) == NETMAGIC && ReadLE16(d + DATAGRAMCHECK) == Crc16Block(d, DATAGRAMCHECK);
}

// A player who set nothing up has no game to join: the net option then reports no driver.
static bool NetSettingsGiven()
{
    if (getenv("KORV_NET") != nullptr)
    {
        return true;
    }
    FILE *file = fopen("korvnet.cfg", "r");
    if (file != nullptr)
    {
        fclose(file);
        return true;
    }
    const char *keys[] = {"MODE", "HOST", "PORT", "PLAYERS", "PLAYER", "SERVER"};
    for (const char *key : keys)
    {
        char name[40];
        UL_FormatString(name, sizeof(name), "KORV_NET_%s", key);
        if (getenv(name) != nullptr)
        {
            return true;
        }
    }
    return false;
}

bool NET_StartDriver()
{
    char error[160] = {};
    if (!NetSettingsGiven())
    {
        return false;
    }
    if (!NET_ReadConfig(&running, error, sizeof(error)))
    {
        FatalError("Network settings: %s\n", error);
    }
    if (SDLNet_Init() < 0)
    {
        FatalError("Network: %s\n", SDLNet_GetError());
    }
    const bool host = NET_IsHost(&running);
    udpsocket = SDLNet_UDP_Open(static_cast<uint16_t>(host ? running.port : 0));
    if (udpsocket == nullptr)
    {
        FatalError("Network: cannot open port %" PRId32 ": %s\n", running.port, SDLNet_GetError());
    }
    if (!host &&
        SDLNet_ResolveHost(&hostaddress, running.host, static_cast<uint16_t>(running.port)) < 0)
    {
        FatalError("Network: cannot find the host \"%s\"\n", running.host);
    }
    udppacket = SDLNet_AllocPacket(MAXDATAGRAMBYTES);
    peers = {};
    peers.host = host;
    peers.session = host ? running.session : 0;
    if (host && peers.session == 0)
    {
        peers.session = SDL_GetTicks() * 2654435761u ^ static_cast<uint32_t>(running.port) ^ 1u;
    }
    faultseed = static_cast<uint32_t>(running.player) * 7919u + 17u;
    block = {};
    block.consoleplayer = static_cast<int16_t>(running.player);
    block.numplayers = static_cast<int16_t>(running.numplayers);
    block.client = static_cast<int16_t>(running.gametype == NETGAME_NETWORK && !running.server);
    block.gametype = static_cast<int16_t>(running.gametype);
    block.ticstep = static_cast<int16_t>(running.ticstep);
    block.remoteridicule = running.remoteridicule;
    netcontrol = &block;
    netdriver = {Request, NET_StopDriver};
    return true;
}

const netconfig_t *NET_RunningConfig()
{
    return netcontrol == &block ? &running : nullptr;
}

void NET_StopDriver()
{
    if (udpsocket != nullptr)
    {
        SDLNet_UDP_Close(udpsocket);
        udpsocket = nullptr;
        SDLNet_FreePacket(udppacket);
        udppacket = nullptr;
        SDLNet_Quit();
    }
}
