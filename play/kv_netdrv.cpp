// The UDP driver: the one module that opens sockets.
#include "play/kv_netdrv.h"

#include <SDL/SDL_net.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sodium.h>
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
UDPpacket *sendpacket = nullptr;
IPaddress hostaddress;
std::vector<uint8_t> reply(MAXDATAGRAMBYTES);
std::deque<queued_t> inqueue;
// A datagram held back to be sent after the next one, when faults reorder.
std::vector<uint8_t> heldback;
int32_t heldto = -1;
uint32_t faultseed = 1;
netfaultsmade_t faultsmade = {};
// A joining node says hello until it hears the host, so the host knows where it is even when it
// has nothing to send yet (a master behind a standalone server only listens at first).
uint32_t lasthello = 0;
char calling[160];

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

void SendTo(const uint8_t *data, int32_t length, IPaddress address)
{
    memcpy(sendpacket->data, data, static_cast<size_t>(length));
    sendpacket->len = length;
    sendpacket->address = address;
    SDLNet_UDP_Send(udpsocket, -1, sendpacket);
}

void SendDatagram(const uint8_t *data, int32_t length, int32_t to)
{
    IPaddress address = hostaddress;
    netaddress_t seat;
    if (NET_IsHost(&running))
    {
        if (!NET_SeatAddress(&peers, to, &seat))
        {
            return;
        }
        address.host = seat.host;
        address.port = seat.port;
    }
    SendTo(data, length, address);
}

// Sends, with the faults of a test run, each counted as it is made.
void SendWithFaults(std::vector<uint8_t> &datagram, int32_t to)
{
    if (running.faults > 0 && FaultRoll() < running.faults)
    {
        switch (FaultRoll() % 4)
        {
        case 0:
            faultsmade.dropped++;
            return;
        case 1:
            faultsmade.doubled++;
            SendDatagram(datagram.data(), static_cast<int32_t>(datagram.size()), to);
            break;
        case 2:
            if (heldback.empty())
            {
                faultsmade.held++;
                heldback = datagram;
                heldto = to;
                return;
            }
            break;
        default:
            faultsmade.damaged++;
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

// A joining node calls the host with a hello every 500 ms until the host welcomes it, so the
// host knows where it is even when it has nothing to send yet (a master behind a standalone
// server only listens at first); each hello draws a challenge of its own, which it answers.
void Join()
{
    if (NET_IsHost(&running) || peers.joined || SDL_GetTicks() - lasthello < 500)
    {
        return;
    }
    lasthello = SDL_GetTicks();
    uint8_t hello[MAXDATAGRAMBYTES];
    const int32_t length = NET_JoinDatagram(&peers, &running, hello);
    if (length > 0)
    {
        SendTo(hello, length, hostaddress);
    }
}

// Everything waiting on the socket goes into the queue, so the kernel's buffer never fills.
void DrainSocket()
{
    Join();
    int32_t received;
    while ((received = SDLNet_UDP_Recv(udpsocket, udppacket)) != 0)
    {
        if (received < 0)
        {
            break;
        }
        // The buffer is a byte longer than any of ours, so a longer datagram shows as too long
        // rather than cut to a length we take.
        netdelivery_t delivery;
        int32_t replylength = 0;
        const netaddress_t from = {udppacket->address.host, udppacket->address.port};
        peers.now = SDL_GetTicks();
        const int32_t sender =
            NET_AcceptDatagram(&peers, &running, from, udppacket->data, udppacket->len, &delivery,
                               reply.data(), &replylength);
        if (replylength > 0)
        {
            SendTo(reply.data(), replylength, udppacket->address);
        }
        for (int32_t i = 0; sender >= 0 && i < delivery.count; i++)
        {
            Enqueue(static_cast<int16_t>(NET_NodeOfSender(&running, sender)), delivery.payload[i],
                    delivery.length[i]);
        }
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
        if (NET_IsHost(&running) ? !peers.bound[to] : !peers.joined)
        {
            return;
        }
        std::vector<uint8_t> datagram(MAXDATAGRAMBYTES);
        const int32_t length = NET_PackDatagram(&peers, &running, datagram.data(), DG_DATA, to,
                                                b->data, b->datalength);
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

bool RunningHostPlays()
{
    return NET_HostPlays(&peers, &running);
}

// A challenge that passed this node's checks is the host's answer: it runs, there, under this
// node's key.
const char *RunningCalling()
{
    if (NET_IsHost(&running) || peers.session != 0 || peers.joined)
    {
        return nullptr;
    }
    UL_FormatString(calling, sizeof(calling), "%s:%" PRId32, running.host, running.port);
    return calling;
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
    if (strcmp(key, "key") == 0)
    {
        // A passphrase may hold spaces: it is the rest of the line.
        const char *rest = strstr(line, "key") + 3;
        rest += strspn(rest, " \t");
        size_t length = strlen(rest);
        while (length > 0 && (rest[length - 1] == '\n' || rest[length - 1] == '\r' ||
                              rest[length - 1] == ' ' || rest[length - 1] == '\t'))
        {
            length--;
        }
        if (length >= sizeof(config->key))
        {
            UL_FormatString(error, size, "the key is longer than %d characters",
                            static_cast<int>(sizeof(config->key) - 1));
            return false;
        }
        memcpy(config->key, rest, length);
        config->key[length] = '\0';
        return true;
    }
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
        config->hostport = 0;
        if (colon != nullptr)
        {
            *colon = '\0';
            if (!ReadNumberValue(colon + 1, &config->hostport) || config->hostport == 0)
            {
                UL_FormatString(error, size, "bad port in host \"%s\"", value);
                return false;
            }
            config->port = config->hostport;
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
                          "ticstep", "faults", "remoteridicule", "key",     "battle", "level"};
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
    if (config->hostport != 0)
    {
        config->port = config->hostport;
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

namespace
{
void DeriveKey(uint8_t *key, const uint8_t *base, uint64_t session)
{
    uint8_t bytes[8];
    WriteLE32(bytes, static_cast<uint32_t>(session));
    WriteLE32(bytes + 4, static_cast<uint32_t>(session >> 32));
    crypto_generichash(key, GAMEKEYBYTES, bytes, sizeof(bytes), base, GAMEKEYBYTES);
}

} // namespace

void NET_SeatKeys(const uint8_t *gamekey, int32_t seat, uint8_t *tohost, uint8_t *fromhost)
{
    static_assert(crypto_kdf_KEYBYTES == GAMEKEYBYTES && crypto_kdf_BYTES_MIN <= GAMEKEYBYTES);
    const uint64_t id = static_cast<uint64_t>(seat) * 2;
    crypto_kdf_derive_from_key(tohost, GAMEKEYBYTES, id, "korvseat", gamekey);
    crypto_kdf_derive_from_key(fromhost, GAMEKEYBYTES, id + 1, "korvseat", gamekey);
}

namespace
{
// The host's answer to a hello: only the node at that address, with that nonce, can repeat it,
// and the host keeps nothing until it does.
void MakeCookie(const netpeers_t *peers, int32_t seat, netaddress_t from, const uint8_t *nonce,
                uint8_t *cookie)
{
    uint8_t message[8 + NONCEBYTES];
    WriteLE16(message, static_cast<uint16_t>(seat));
    WriteLE32(message + 2, from.host);
    WriteLE16(message + 6, from.port);
    memcpy(message + 8, nonce, NONCEBYTES);
    crypto_generichash(cookie, NONCEBYTES, message, sizeof(message), peers->secret, GAMEKEYBYTES);
}

bool SameAddress(netaddress_t a, netaddress_t b)
{
    return a.host == b.host && a.port == b.port;
}

uint64_t ReadSession(const uint8_t *d)
{
    return static_cast<uint64_t>(ReadLE32(d + DATAGRAM_SESSION)) |
           static_cast<uint64_t>(ReadLE32(d + DATAGRAM_SESSION + 4)) << 32;
}

// The keys of every seat, once the game key is known: a host checks any seat, a joining node
// only its own.
void KeySeats(netpeers_t *peers, const netconfig_t *config)
{
    for (int32_t seat = 0; seat <= MAXPLAYERS; seat++)
    {
        if (peers->host || seat == config->player)
        {
            NET_SeatKeys(peers->gamekey, seat, peers->tohost[seat], peers->fromhost[seat]);
        }
    }
}

bool SeatsAddress(const netpeers_t *peers, int32_t seat, netaddress_t from)
{
    return peers->bound[seat] && SameAddress(peers->address[seat], from);
}

bool AnotherSeatsAddress(const netpeers_t *peers, int32_t seat, netaddress_t from)
{
    for (int32_t t = 0; t <= MAXPLAYERS; t++)
    {
        if (t != seat && SeatsAddress(peers, t, from))
        {
            return true;
        }
    }
    return false;
}

void BindSeat(netpeers_t *peers, int32_t seat, netaddress_t at)
{
    peers->bound[seat] = 1;
    peers->address[seat] = at;
    peers->seats[seat] = {};
    peers->seats[seat].heard = peers->now;
}

// The seat's path at `at`, made if it has none. One that answered in this doubt, or whose probe
// is out, gives way last, then the one heard longest ago.
netpath_t *SeatPath(netseat_t *seat, netaddress_t at, uint32_t now)
{
    for (netpath_t &p : seat->path)
    {
        if (p.used && SameAddress(p.address, at))
        {
            return &p;
        }
    }
    netpath_t *pick = &seat->path[0];
    for (netpath_t &p : seat->path)
    {
        const bool busy = p.answered || p.probing;
        const bool pickbusy = pick->answered || pick->probing;
        if (!pick->used)
        {
            break;
        }
        if (!p.used || (pickbusy && !busy) ||
            (pickbusy == busy && now - p.heard > now - pick->heard))
        {
            pick = &p;
        }
    }
    *pick = {};
    pick->used = 1;
    pick->address = at;
    pick->heard = now;
    return pick;
}

void EndDoubt(netseat_t *seat)
{
    seat->doubt = 0;
    for (netpath_t &p : seat->path)
    {
        p.probing = 0;
        p.answered = 0;
    }
}

// A doubt starts when the seat's address has been silent for a while or has fallen behind, and
// ends when it keeps up again: what its paths were sent and answered until then counts no more.
void ReviewSeat(netseat_t *seat, uint32_t now)
{
    const bool keepsup = seat->lead <= PATHBEHINDBYTES && now - seat->heard < PATHDOUBTMS;
    if (!keepsup && !seat->doubt)
    {
        seat->doubt = 1;
    }
    else if (keepsup && seat->doubt)
    {
        EndDoubt(seat);
    }
}

// Once the address has been silent long enough or is behind, the path whose own answer came
// back first takes the seat. The address it leaves becomes a path, which a doubt of its own can
// bring back.
void MoveSeat(netpeers_t *peers, int32_t seat)
{
    netseat_t *s = &peers->seats[seat];
    const uint32_t now = peers->now;
    if (!s->doubt || (s->lead <= PATHBEHINDBYTES && now - s->heard < PATHSILENTMS))
    {
        return;
    }
    netpath_t *to = nullptr;
    for (netpath_t &p : s->path)
    {
        if (p.used && p.answered && (to == nullptr || now - p.answeredat > now - to->answeredat))
        {
            to = &p;
        }
    }
    if (to == nullptr)
    {
        return;
    }
    const netaddress_t left = peers->address[seat];
    const uint32_t leftheard = s->heard;
    const uint32_t leftnewest = s->newest;
    peers->address[seat] = to->address;
    s->heard = now;
    s->newest = to->newest;
    s->lead = 0;
    *to = {};
    to->used = 1;
    to->address = left;
    to->heard = leftheard;
    to->newest = leftnewest;
    EndDoubt(s);
}

// An authentic datagram of the seat, new or a copy, from `from`; `brought` it brought a packet
// not taken before. From anywhere but the seat's address it may draw a probe.
void FollowSeat(netpeers_t *peers, const netconfig_t *config, int32_t seat, netaddress_t from,
                uint32_t sequence, int32_t length, bool brought, uint8_t *reply,
                int32_t *replylength)
{
    netseat_t *s = &peers->seats[seat];
    const uint32_t now = peers->now;
    if (brought)
    {
        s->lead = s->lead + length < PATHLEADCEILING ? s->lead + length : PATHLEADCEILING;
    }
    if (SeatsAddress(peers, seat, from))
    {
        s->heard = now;
        s->newest = sequence > s->newest ? sequence : s->newest;
        s->lead = s->lead - 2 * length > PATHLEADFLOOR ? s->lead - 2 * length : PATHLEADFLOOR;
        ReviewSeat(s, now);
        return;
    }
    netpath_t *p = SeatPath(s, from, now);
    p->heard = now;
    p->newest = sequence > p->newest ? sequence : p->newest;
    p->received += p->received < 0x7FFFFFFFu ? static_cast<uint32_t>(length) : 0;
    ReviewSeat(s, now);
    // Only the seat's newest datagrams, and only in a doubt: while its address keeps up, the
    // copies a stranger sends from elsewhere draw nothing at all.
    const bool due = s->probed == 0 || now - s->probed >= PROBEMS;
    if (s->doubt && sequence > s->newest && !p->answered && due &&
        (!p->probing || now - p->probed >= PROBERETRYMS) && p->received - p->sent >= PROBEBYTES)
    {
        randombytes_buf(p->nonce, NONCEBYTES);
        *replylength = NET_PackDatagram(peers, config, reply, DG_PROBE, seat, p->nonce, NONCEBYTES);
        p->sent += static_cast<uint32_t>(*replylength);
        p->probing = 1;
        p->probed = now;
        s->probed = now != 0 ? now : 1;
    }
    MoveSeat(peers, seat);
}

int32_t AcceptAtHost(netpeers_t *peers, netaddress_t from, int32_t kind, int32_t sender,
                     uint64_t session, const uint8_t *body, int32_t bodylength,
                     const netconfig_t *config, uint8_t *reply, int32_t *replylength)
{
    const bool elsewhere = peers->bound[sender] && !SeatsAddress(peers, sender, from);
    // Under a key, until a new packet of the game has come, a call and its answer from
    // elsewhere bind the seat there, for a stranger can send a node's answer back from his own
    // address first; packets of the game and answers to probes may come from anywhere.
    const bool movable =
        peers->keyed && (!peers->confirmed[sender] || kind == DG_DATA || kind == DG_PROBEANSWER);
    if (elsewhere && !movable)
    {
        return -1;
    }
    if (kind == DG_HELLO && session == 0 && bodylength == HELLOBYTES)
    {
        if (AnotherSeatsAddress(peers, sender, from))
        {
            return -1;
        }
        uint8_t challenge[2 * NONCEBYTES];
        memcpy(challenge, body, NONCEBYTES);
        MakeCookie(peers, sender, from, body, challenge + NONCEBYTES);
        *replylength = NET_PackDatagram(peers, config, reply, DG_CHALLENGE, sender, challenge,
                                        sizeof(challenge));
        return -1;
    }
    if (session != peers->session)
    {
        return -1;
    }
    if (kind == DG_ANSWER && bodylength == 2 * NONCEBYTES)
    {
        uint8_t cookie[NONCEBYTES];
        MakeCookie(peers, sender, from, body, cookie);
        if (sodium_memcmp(cookie, body + NONCEBYTES, NONCEBYTES) != 0 ||
            ((!peers->bound[sender] || elsewhere) && AnotherSeatsAddress(peers, sender, from)))
        {
            return -1;
        }
        if (!peers->bound[sender])
        {
            peers->window[sender] = {};
        }
        // The cookie went to this address and came back under the seat's key. The same answer
        // again only asks for the welcome again.
        if (!peers->bound[sender] || elsewhere)
        {
            BindSeat(peers, sender, from);
        }
        *replylength = NET_PackDatagram(peers, config, reply, DG_WELCOME, sender, body, NONCEBYTES);
        return -1;
    }
    if (kind == DG_PROBEANSWER && peers->keyed && peers->bound[sender] && bodylength == NONCEBYTES)
    {
        // Its own answer, from the address the nonce went to, once: one passed on from elsewhere
        // shows only that the node got the probe, not that the address is its own.
        netseat_t *s = &peers->seats[sender];
        ReviewSeat(s, peers->now);
        for (netpath_t &p : s->path)
        {
            if (p.used && p.probing && SameAddress(p.address, from) &&
                sodium_memcmp(p.nonce, body, NONCEBYTES) == 0)
            {
                p.probing = 0;
                p.answered = s->doubt;
                p.answeredat = peers->now;
            }
        }
        MoveSeat(peers, sender);
        return -1;
    }
    if (kind == DG_DATA && peers->bound[sender] &&
        !(elsewhere && AnotherSeatsAddress(peers, sender, from)))
    {
        return sender;
    }
    return -1;
}

// The call whose nonce the body echoes first, -1 none.
int32_t CallOfNonce(const netpeers_t *peers, const uint8_t *body, int32_t bodylength)
{
    const uint32_t made = peers->calls < NONCECALLS ? peers->calls : NONCECALLS;
    for (uint32_t call = 0; bodylength >= NONCEBYTES && call < made; call++)
    {
        if (sodium_memcmp(body, peers->nonce[call], NONCEBYTES) == 0)
        {
            return static_cast<int32_t>(call);
        }
    }
    return -1;
}

int32_t AcceptAtJoiner(netpeers_t *peers, netaddress_t from, int32_t kind, int32_t sender,
                       uint64_t session, const uint8_t *body, int32_t bodylength,
                       const netconfig_t *config, uint8_t *reply, int32_t *replylength)
{
    if (!SameAddress(from, peers->hostaddress) || session == 0 ||
        (peers->session != 0 && (session != peers->session || sender != peers->hostsender)))
    {
        return -1;
    }
    const int32_t call = CallOfNonce(peers, body, bodylength);
    if (kind == DG_CHALLENGE && bodylength == 2 * NONCEBYTES && call >= 0 && !peers->joined)
    {
        // The first challenge of a call is answered with its own cookie, and any later one of
        // that call draws nothing: a stranger's, drawn at his address, comes after the host's.
        // A call whose answer was lost is made again, by the next hello.
        if (peers->answered[call])
        {
            return -1;
        }
        peers->answered[call] = 1;
        if (peers->session == 0)
        {
            peers->session = session;
            peers->hostsender = sender;
            if (peers->keyed)
            {
                DeriveKey(peers->gamekey, peers->basekey, session);
                KeySeats(peers, config);
            }
        }
        *replylength = NET_PackDatagram(peers, config, reply, DG_ANSWER, -1, body, 2 * NONCEBYTES);
        return -1;
    }
    if (peers->session == 0)
    {
        return -1;
    }
    if (kind == DG_WELCOME && bodylength == NONCEBYTES && call >= 0 && peers->answered[call])
    {
        peers->joined = 1;
        return -1;
    }
    if (kind == DG_PROBE && peers->keyed && bodylength == NONCEBYTES)
    {
        // Only a bound seat is probed, so the welcome was lost.
        peers->joined = 1;
        *replylength = NET_PackDatagram(peers, config, reply, DG_PROBEANSWER, -1, body, NONCEBYTES);
        return -1;
    }
    if (kind == DG_DATA)
    {
        // The host sends packets only to a seat it has bound, so the welcome was lost.
        peers->joined = 1;
        return sender;
    }
    return -1;
}
} // namespace

bool NET_TakeSequence(netwindow_t *w, uint32_t seq, bool authentic)
{
    constexpr uint32_t size = SEQUENCEWINDOW;
    if (seq == 0)
    {
        return false;
    }
    if (seq > w->newest)
    {
        if (seq - w->newest >= size)
        {
            if (!authentic)
            {
                return false;
            }
            memset(w->seen, 0, sizeof(w->seen));
        }
        else
        {
            for (uint32_t s = w->newest + 1; s != seq + 1; s++)
            {
                w->seen[(s % size) / 64] &= ~(uint64_t{1} << (s % 64));
            }
        }
        w->newest = seq;
    }
    else if (w->newest - seq >= size)
    {
        return false;
    }
    uint64_t &word = w->seen[(seq % size) / 64];
    const uint64_t bit = uint64_t{1} << (seq % 64);
    if ((word & bit) != 0)
    {
        return false;
    }
    word |= bit;
    return true;
}

namespace
{
// Remembers a game packet sent to `to`, the newest of its recent ones.
void KeepRecent(netpeers_t *peers, int32_t to, const uint8_t *data, int32_t length)
{
    for (int32_t k = DATAGRAMCOPIES - 1; k > 0; k--)
    {
        peers->recentlength[to][k] = peers->recentlength[to][k - 1];
        memcpy(peers->recent[to][k], peers->recent[to][k - 1], peers->recentlength[to][k]);
    }
    const bool fits = length > 0 && length <= DATAGRAMCOPYBYTES;
    peers->recentlength[to][0] = static_cast<uint16_t>(fits ? length : 0);
    if (fits)
    {
        memcpy(peers->recent[to][0], data, static_cast<size_t>(length));
    }
}
} // namespace

bool NET_HostPlays(const netpeers_t *peers, const netconfig_t *config)
{
    // The host's sender number is its player number, which a joining node learns from the
    // challenge: 0 stands alone.
    return config->gametype != NETGAME_NETWORK || (peers->session != 0 && peers->hostsender == 1);
}

int32_t NET_PackDatagram(netpeers_t *peers, const netconfig_t *config, uint8_t *out, int32_t kind,
                         int32_t to, const uint8_t *data, int32_t length)
{
    const uint64_t session = kind == DG_HELLO ? 0 : peers->session;
    const bool toseat = kind == DG_DATA && to >= 0 && to <= MAXPLAYERS;
    const uint32_t seq = toseat ? ++peers->sent[to] : 0;
    // The copies follow the payload back to back, as long as they are there and fit.
    int32_t copies = 0;
    int32_t copybytes = 0;
    while (toseat && copies < DATAGRAMCOPIES && static_cast<uint32_t>(copies) + 1 < seq)
    {
        const int32_t size = peers->recentlength[to][copies];
        if (size == 0 || copybytes + size > DATAGRAMCOPYBYTES)
        {
            break;
        }
        copybytes += size;
        copies++;
    }
    memset(out, 0, DATAGRAMHEADERBYTES);
    WriteLE32(out, NETMAGIC);
    out[DATAGRAM_KIND] = static_cast<uint8_t>(kind);
    out[DATAGRAM_COPIES] = static_cast<uint8_t>(copies);
    // A joining node writes to the host only, by the number the challenge gave it.
    const int32_t recipient = peers->host ? to : kind == DG_HELLO ? DG_ANYHOST : peers->hostsender;
    WriteLE16(out + DATAGRAM_SENDER, static_cast<uint16_t>(config->player));
    WriteLE16(out + DATAGRAM_RECIPIENT, static_cast<uint16_t>(recipient));
    WriteLE32(out + DATAGRAM_SESSION, static_cast<uint32_t>(session));
    WriteLE32(out + DATAGRAM_SESSION + 4, static_cast<uint32_t>(session >> 32));
    WriteLE32(out + DATAGRAM_SEQUENCE, seq);
    int32_t total = DATAGRAMHEADERBYTES;
    if (length > 0)
    {
        memcpy(out + total, data, static_cast<size_t>(length));
        total += length;
    }
    for (int32_t k = 0; k < copies; k++)
    {
        const int32_t size = peers->recentlength[to][k];
        WriteLE16(out + DATAGRAM_COPYLENGTHS + 2 * k, static_cast<uint16_t>(size));
        memcpy(out + total, peers->recent[to][k], static_cast<size_t>(size));
        total += size;
    }
    WriteLE16(out + DATAGRAMCHECK, Crc16Block(out, DATAGRAMCHECK));
    if (toseat)
    {
        KeepRecent(peers, to, data, length);
    }
    if (peers->keyed)
    {
        const uint8_t *key = kind == DG_HELLO ? peers->hellokey
                             : peers->host    ? peers->fromhost[to]
                                              : peers->tohost[config->player];
        crypto_auth(out + total, out, static_cast<uint64_t>(total), key);
        total += DATAGRAMMACBYTES;
    }
    return total;
}

int32_t NET_JoinDatagram(netpeers_t *peers, const netconfig_t *config, uint8_t *out)
{
    if (peers->host || peers->joined)
    {
        return 0;
    }
    const uint32_t call = peers->calls++ % NONCECALLS;
    randombytes_buf(peers->nonce[call], NONCEBYTES);
    peers->answered[call] = 0;
    uint8_t hello[HELLOBYTES] = {};
    memcpy(hello, peers->nonce[call], NONCEBYTES);
    return NET_PackDatagram(peers, config, out, DG_HELLO, -1, hello, sizeof(hello));
}

bool NET_HeaderIsSound(const uint8_t *d)
{
    return ReadLE32(d) == NETMAGIC && ReadLE16(d + DATAGRAMCHECK) == Crc16Block(d, DATAGRAMCHECK);
}

int32_t NET_AcceptDatagram(netpeers_t *peers, const netconfig_t *config, netaddress_t from,
                           const uint8_t *d, int32_t length, netdelivery_t *delivery,
                           uint8_t *reply, int32_t *replylength)
{
    *replylength = 0;
    delivery->count = 0;
    const int32_t macbytes = peers->keyed ? DATAGRAMMACBYTES : 0;
    if (length < DATAGRAMHEADERBYTES + macbytes || length > MAXDATAGRAMBYTES ||
        !NET_HeaderIsSound(d))
    {
        peers->met.damaged++;
        return -1;
    }
    const int32_t kind = d[DATAGRAM_KIND];
    const uint64_t session = ReadSession(d);
    const int32_t sender = ReadLE16(d + DATAGRAM_SENDER);
    const int32_t recipient = ReadLE16(d + DATAGRAM_RECIPIENT);
    const int32_t copies = d[DATAGRAM_COPIES];
    // A datagram names both ends: one taken for another seat, or sent by this node, is not ours.
    const bool tome =
        recipient == config->player || (peers->host && kind == DG_HELLO && recipient == DG_ANYHOST);
    if (kind >= NUMDATAGRAMKINDS || sender > MAXPLAYERS || sender == config->player || !tome ||
        NET_NodeOfSender(config, sender) < 0 || copies > DATAGRAMCOPIES ||
        (kind != DG_DATA && copies != 0))
    {
        return -1;
    }
    if (peers->keyed)
    {
        // The key is the one of this seat's way: the host's of the sender's seat to it, a
        // joining node's of its own seat from the host. Before the session is settled a joining
        // node checks a challenge under the keys of the session it names; nothing is kept
        // unless the MAC holds.
        uint8_t candidate[GAMEKEYBYTES];
        uint8_t up[GAMEKEYBYTES];
        uint8_t down[GAMEKEYBYTES];
        const uint8_t *key = peers->host ? peers->tohost[sender] : peers->fromhost[config->player];
        if (kind == DG_HELLO)
        {
            key = peers->hellokey;
        }
        else if (!peers->host && peers->session == 0)
        {
            DeriveKey(candidate, peers->basekey, session);
            NET_SeatKeys(candidate, config->player, up, down);
            key = down;
        }
        const int32_t signedbytes = length - DATAGRAMMACBYTES;
        if (crypto_auth_verify(d + signedbytes, d, static_cast<uint64_t>(signedbytes), key) != 0)
        {
            peers->met.damaged++;
            return -1;
        }
    }
    const uint8_t *body = d + DATAGRAMHEADERBYTES;
    int32_t bodylength = length - DATAGRAMHEADERBYTES - macbytes;
    // The least packet is its type and its check; the copies must leave the payload one.
    int32_t copylength[DATAGRAMCOPIES];
    for (int32_t k = 0; k < copies; k++)
    {
        copylength[k] = ReadLE16(d + DATAGRAM_COPYLENGTHS + 2 * k);
        if (copylength[k] < 3 || copylength[k] > bodylength - 3)
        {
            peers->met.damaged++;
            return -1;
        }
        bodylength -= copylength[k];
    }
    const int32_t taken = peers->host ? AcceptAtHost(peers, from, kind, sender, session, body,
                                                     bodylength, config, reply, replylength)
                                      : AcceptAtJoiner(peers, from, kind, sender, session, body,
                                                       bodylength, config, reply, replylength);
    if (taken < 0 || bodylength < 3)
    {
        return -1;
    }
    // The copies are older than the payload: each is taken the first time any datagram brings
    // it, oldest first, so the packets reach the program in the order they were sent.
    const uint32_t seq = ReadLE32(d + DATAGRAM_SEQUENCE);
    int32_t offsets[DATAGRAMCOPIES];
    int32_t at = DATAGRAMHEADERBYTES + bodylength;
    for (int32_t k = 0; k < copies; k++)
    {
        offsets[k] = at;
        at += copylength[k];
    }
    for (int32_t k = copies - 1; k >= 0; k--)
    {
        // Copies number from seq - 1 down; none is ever sent before sequence number 1.
        const uint32_t copyseq = seq - static_cast<uint32_t>(k) - 1;
        if (copyseq < seq && NET_TakeSequence(&peers->window[sender], copyseq, peers->keyed))
        {
            delivery->payload[delivery->count] = d + offsets[k];
            delivery->length[delivery->count] = copylength[k];
            delivery->count++;
            peers->met.recovered++;
        }
    }
    if (NET_TakeSequence(&peers->window[sender], seq, peers->keyed))
    {
        delivery->payload[delivery->count] = body;
        delivery->length[delivery->count] = bodylength;
        delivery->count++;
    }
    peers->met.repeats += delivery->count == 0 ? 1 : 0;
    if (peers->host && peers->keyed)
    {
        // A packet of the game that is new and holds its MAC only the seat's node could have
        // made, though anyone may have sent this copy of it.
        peers->confirmed[sender] |= delivery->count > 0 ? 1 : 0;
        FollowSeat(peers, config, sender, from, seq, length, delivery->count > 0, reply,
                   replylength);
    }
    return delivery->count > 0 ? sender : -1;
}

bool NET_SeatAddress(const netpeers_t *peers, int32_t seat, netaddress_t *out)
{
    if (seat < 0 || seat > MAXPLAYERS || !peers->bound[seat])
    {
        return false;
    }
    *out = peers->address[seat];
    return true;
}

bool NET_StartPeers(netpeers_t *peers, const netconfig_t *config, const char *passphrase,
                    netaddress_t hostaddress)
{
    if (sodium_init() < 0)
    {
        return false;
    }
    *peers = {};
    peers->host = NET_IsHost(config);
    peers->keyed = passphrase[0] != '\0';
    peers->hostaddress = hostaddress;
    randombytes_buf(peers->secret, sizeof(peers->secret));
    if (peers->host)
    {
        while (peers->session == 0)
        {
            randombytes_buf(&peers->session, sizeof(peers->session));
        }
        peers->hostsender = config->player;
    }
    if (peers->keyed)
    {
        // Slow on purpose: a recorded datagram lets anyone try passphrases at leisure.
        static const uint8_t salt[crypto_pwhash_SALTBYTES] = {'k', 'o', 'r', 'v', ' ', 'g', 'a',
                                                              'm', 'e', ' ', 'k', 'e', 'y'};
        uint8_t base[GAMEKEYBYTES];
        if (crypto_pwhash(base, sizeof(base), passphrase, strlen(passphrase), salt,
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                          crypto_pwhash_ALG_ARGON2ID13) != 0)
        {
            return false;
        }
        memcpy(peers->basekey, base, GAMEKEYBYTES);
        DeriveKey(peers->hellokey, base, 0);
        if (peers->host)
        {
            DeriveKey(peers->gamekey, base, peers->session);
            KeySeats(peers, config);
        }
        sodium_memzero(base, sizeof(base));
    }
    return true;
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
    if (!host &&
        SDLNet_ResolveHost(&hostaddress, running.host, static_cast<uint16_t>(running.port)) < 0)
    {
        FatalError("Network: cannot find the host \"%s\"\n", running.host);
    }
    // The key takes a while to make: an open port would fill with whatever comes meanwhile, and
    // a node's own hello of that moment be lost behind a stranger's copies.
    udppacket = SDLNet_AllocPacket(MAXDATAGRAMBYTES + 1);
    sendpacket = SDLNet_AllocPacket(MAXDATAGRAMBYTES);
    const netaddress_t hostat = {hostaddress.host, hostaddress.port};
    if (udppacket == nullptr || sendpacket == nullptr ||
        !NET_StartPeers(&peers, &running, running.key, hostat))
    {
        FatalError("Network: cannot start the driver\n");
    }
    udpsocket = SDLNet_UDP_Open(static_cast<uint16_t>(host ? running.port : 0));
    if (udpsocket == nullptr)
    {
        FatalError("Network: cannot open port %" PRId32 ": %s\n", running.port, SDLNet_GetError());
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
    netdriver = {Request, NET_StopDriver, RunningHostPlays, RunningCalling};
    return true;
}

netfaultsmade_t NET_FaultsMade()
{
    return faultsmade;
}

netmet_t NET_DatagramsMet()
{
    return peers.met;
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
        SDLNet_FreePacket(sendpacket);
        sendpacket = nullptr;
        SDLNet_Quit();
    }
}
