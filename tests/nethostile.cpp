// The hostile peer of the network runs. It stands where the relay stands, between the host and
// the nodes, passes the game's own datagrams on unchanged, and around them sends what a
// stranger who knows our framing but not the game key could: datagrams of any size, a flood,
// headers of every kind with any sender, session, sequence and MAC, game packets of every type
// with wild fields, hellos and answers for every seat, and copies of the real datagrams again,
// late and out of order, from the right addresses and from its own.
//
//   korvnethostile LISTENPORT HOSTPORT SECONDS [--wild | --crossseat | --jump |
//                  --forgehellos CALLERS | --challenges | --race [lost] |
//                  --nearer all|sync|forged|none]
//
// --wild, for a game without a key: some of each node's own packets are changed on the way into
// wild ones, so the host's game itself reads them.
// --crossseat: only this, for SECONDS: every datagram the game sends is also sent at once to
// another seat the same way (the host's to one node to the next node, a node's to the host from
// the next node's address) and back to where it came from, as one who sees the traffic can.
// --jump: only this, for a game without a key: once, when the host has sent the nodes
// JUMPAFTER datagrams of play (server packets, which only play sends), one datagram numbered
// 0xFFFFFFFF in the first node's name from its own address, and one in the host's name to that
// node.
// --forgehellos CALLERS: only this, for a keyed game whose players call before the host
// listens: the host hears nothing until each of the CALLERS nodes has said hello, and then,
// before anything else, each node's hello, unchanged, from the next node's address.
// --challenges: only this: each node's hello is sent again to the host from the peer's own
// address, right after it; each challenge that draws is passed to the node in the host's name,
// right after the host's own challenge of that hello; the node's answer to it is sent back
// from the peer's address, right after the node's own; and each node's first answer is lost.
// --race [lost]: only this, from an address of its own for each node: each node's hello is
// copied to the host from there, first; the challenge that draws is passed to the node before
// the host's own, which waits for it (with lost, the host's first challenge to each node is
// lost instead); the node's answer is sent back to the host from there, first; and whatever
// the host sends there is passed on to the node in the host's name.
// --nearer WHAT[,nohold]: only this, for SECONDS: the nodes' datagrams are held 1..5 ms on
// their way to the host (nohold: not at all), so one who sees them stands nearer the host than
// they do and re-sends them byte for byte from a socket of his own, first; what the host sends
// there is read and dropped. all: every datagram of every node; sync: one only, player 2's
// first clock-sync packet; forged: every datagram of every node from a third address whose
// received bytes are counted; none: nothing, the same game with no stranger. For measuring:
// two, every datagram of player 2; syncs, the first clock-sync packet of each player but 1;
// twolate, every datagram of player 2 from 6 s into play; twothird, every third datagram of
// player 2 in play; twoforged, every datagram of player 2 from the third address.
// forward: every datagram of player 2 (forwardall: of every player) re-sent first from each of
// four addresses of the seat's own, and each probe the host sends to one of the first three
// passed on to the node in the host's name, so the node answers it (the rest is dropped); with
// nohold his copies come after the node's own, as from one no nearer the host. replay: the same
// from one address, for player 2, until the node's PLAYCOPIES-th datagram of play, and from
// then on only the oldest answer the node gave to what went there (else its answer of the
// handshake) again, every 1.9 s. Each address's bytes, sent in its name and got back, count.
#include <array>
// Without either, the flood (20,000 datagrams a second to the host from strangers) lasts ten
// seconds from the game's FLOODAFTER-th datagram of play, even past SECONDS.
// At the end it says what it sent, and what of it in play.
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_crc.h"
#include "core/kv_util.h"
#include "kv_netrelay.h"
#include "play/kv_cmd.h"
#include "play/kv_netdrv.h"

namespace
{
volatile sig_atomic_t stopped = 0;
relay_t relay;
UDPsocket stranger = nullptr;
UDPpacket *outpacket = nullptr;
std::deque<relayed_t> copies;
uint64_t session = 0;
bool wild = false;
bool crossseat = false;
bool jump = false;
int64_t sent = 0;
// The driver numbers of the first node and of the host, as their datagrams say.
int32_t firstnode = -1;
int32_t hostnumber = -1;
uint64_t attackuntil = 0;
// The jump lands at a moment of play, the same on every machine: counted in the host's
// datagrams to the nodes from its first server packet on (about a tenth of a 2,000-tic game of
// four), not in seconds, which a slow start spends in the set-up.
constexpr int32_t JUMPAFTER = 600;
int32_t playdatagrams = 0;
int32_t firstplaytic = 0;
int32_t lastplaytic = 0;
// The attacks on the handshake.
int32_t forgehellos = 0;
bool forged = false;
std::vector<std::vector<uint8_t>> heldhellos(RELAYCLIENTS);
bool challenges = false;
UDPpacket *inpacket = nullptr;
using nonce_t = std::array<uint8_t, NONCEBYTES>;
struct call_t
{
    nonce_t nonce;
    int32_t client;
    bool hostchallenged; // the host's own challenge of this hello has gone to the node
};
std::vector<call_t> calls;
std::vector<nonce_t> strangercookies;
std::deque<std::vector<uint8_t>> fromstranger; // to the host, after what is passing now
std::deque<std::vector<uint8_t>> heldchallenges;
bool answerlost[RELAYCLIENTS] = {};
int64_t hellosagain = 0, challengespassed = 0, answersback = 0, answerslost = 0;
// The race for the seats.
bool race = false;
bool racelost = false;
UDPsocket racers[RELAYCLIENTS] = {};
struct racecall_t
{
    nonce_t nonce;
    int32_t client;
    bool passed;                        // the challenge drawn from the peer's address went first
    std::vector<uint8_t> hostchallenge; // the host's own, held until then
    uint64_t heldat;
};
std::vector<racecall_t> racecalls;
bool firstchallengelost[RELAYCLIENTS] = {};
int64_t racehellos = 0, racechallenges = 0, hostchallengesheld = 0, hostchallengeslost = 0,
        raceanswers = 0, racewelcomes = 0, racepassed = 0;
// The stranger nearer the host.
enum
{
    NEARER_NONE,
    NEARER_ALL,
    NEARER_SYNC,
    NEARER_FORGED,
    NEARER_TWO,
    NEARER_SYNCS,
    NEARER_TWOLATE,
    NEARER_TWOTHIRD,
    NEARER_TWOFORGED,
    NEARER_FORWARD,
    NEARER_FORWARDALL,
    NEARER_REPLAY,
    NUMNEARER
};
const char *const nearernames[NUMNEARER] = {"none",      "all",     "sync",       "forged",
                                            "two",       "syncs",   "twolate",    "twothird",
                                            "twoforged", "forward", "forwardall", "replay"};
bool nearer = false;
int32_t nearerwhat = NEARER_NONE;
UDPsocket forgedaddress = nullptr;
bool syncresent[RELAYCLIENTS + 1] = {};
uint64_t playfrom = 0;
int32_t twoinplay = 0;
int64_t nearersent = 0, nearersentbytes = 0, nearerback = 0, nearerbackbytes = 0;
// The addresses of the forwarding stranger, FORWARDERS for each seat attacked (one to replay).
constexpr int32_t FORWARDERS = 4;
constexpr int32_t PLAYCOPIES = 300;
constexpr uint64_t REPLAYMS = 1900;
struct forwarder_t
{
    UDPsocket socket;
    int32_t sender; // the player whose datagrams it sends, as they name him
    int64_t sent, back;
    // From the node's PLAYCOPIES-th datagram of play on: only old answers.
    bool replaying;
    int64_t replaysent, replayback, replays;
    std::vector<nonce_t> probes;    // the nonces of the probes the host sent there
    std::vector<uint8_t> answer;    // the node's oldest answer to one of them
    std::vector<uint8_t> handshake; // else the node's answer of its handshake
    uint64_t replayedat;
};
forwarder_t forwarders[RELAYCLIENTS][FORWARDERS] = {};
int64_t forwardedprobes = 0;
// Without the hold, his copies follow the node's own datagram, AFTERMS after the relay passed
// it, so the host hears them after the node's on its millisecond clock.
bool holding = true;
constexpr uint64_t AFTERMS = 2;
struct aftercopy_t
{
    forwarder_t *from;
    std::vector<uint8_t> data;
    uint64_t due;
};
std::deque<aftercopy_t> aftercopies;
int32_t playcopies[RELAYCLIENTS] = {};
// The flood too lands in play: commands and server packets, which only play sends, counted both
// ways in every kind of game. A flood or copies that never met play prove nothing, so the
// run is told how much of them did.
constexpr int32_t FLOODAFTER = 300;
constexpr uint64_t FLOODMS = 10000;
int32_t gameplaydatagrams = 0;
int64_t floodedinplay = 0;
int64_t crossedinplay = 0;

void Stop(int)
{
    stopped = 1;
}

uint32_t Roll(uint32_t n);
std::vector<uint8_t> WildPacket();
void FromStranger(const IPaddress &to, const std::vector<uint8_t> &d);

void CrossSeats(const relayed_t &d)
{
    const int32_t length = static_cast<int32_t>(d.data.size());
    const int32_t next = (d.client + 1) % relay.numclients;
    if (d.tohost)
    {
        RL_SendToClient(&relay, d.client, d.data.data(), length);
        if (next != d.client)
        {
            RL_SendToHost(&relay, next, d.data.data(), length);
        }
    }
    else
    {
        RL_SendToHost(&relay, d.client, d.data.data(), length);
        if (next != d.client)
        {
            RL_SendToClient(&relay, next, d.data.data(), length);
        }
    }
    const int32_t copies = next != d.client ? 2 : 1;
    sent += copies;
    crossedinplay += gameplaydatagrams > 0 ? copies : 0;
}

nonce_t BodyAt(const std::vector<uint8_t> &d, int32_t offset)
{
    nonce_t n = {};
    memcpy(n.data(), d.data() + DATAGRAMHEADERBYTES + offset, NONCEBYTES);
    return n;
}

void FromRacer(int32_t client, const std::vector<uint8_t> &d)
{
    memcpy(outpacket->data, d.data(), d.size());
    outpacket->len = static_cast<int>(d.size());
    outpacket->address = relay.host;
    SDLNet_UDP_Send(racers[client], -1, outpacket);
    sent++;
}

racecall_t *RaceCall(const nonce_t &nonce)
{
    for (racecall_t &c : racecalls)
    {
        if (c.nonce == nonce)
        {
            return &c;
        }
    }
    return nullptr;
}

// The race for the seats with one datagram of the game on its way.
void Race(relayed_t &d)
{
    if (d.data.size() < static_cast<size_t>(DATAGRAMHEADERBYTES) + NONCEBYTES || d.client < 0 ||
        d.client >= RELAYCLIENTS)
    {
        return;
    }
    const int32_t kind = d.data[DATAGRAM_KIND];
    const bool handshake =
        d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) + 2 * NONCEBYTES;
    if (d.tohost && kind == DG_HELLO && handshake)
    {
        if (RaceCall(BodyAt(d.data, 0)) == nullptr)
        {
            racecalls.push_back({BodyAt(d.data, 0), d.client, false, {}, 0});
        }
        FromRacer(d.client, d.data);
        racehellos++;
    }
    else if (d.tohost && kind == DG_ANSWER && handshake)
    {
        FromRacer(d.client, d.data);
        raceanswers++;
    }
    else if (!d.tohost && kind == DG_CHALLENGE && handshake)
    {
        racecall_t *call = RaceCall(BodyAt(d.data, 0));
        if (racelost && !firstchallengelost[d.client])
        {
            firstchallengelost[d.client] = true;
            hostchallengeslost++;
            d.data.clear();
        }
        else if (!racelost && call != nullptr && !call->passed)
        {
            call->hostchallenge = d.data;
            call->heldat = RL_Now();
            hostchallengesheld++;
            d.data.clear();
        }
    }
}

// What the host sends to the peer's addresses goes on to the nodes: a challenge before the
// host's own of that hello, which follows it.
void PassRacersDatagrams()
{
    for (int32_t c = 0; c < relay.numclients && c < RELAYCLIENTS; c++)
    {
        while (racers[c] != nullptr && SDLNet_UDP_Recv(racers[c], inpacket) > 0)
        {
            const std::vector<uint8_t> d(inpacket->data, inpacket->data + inpacket->len);
            const int32_t length = static_cast<int32_t>(d.size());
            RL_SendToClient(&relay, c, d.data(), length);
            sent++;
            racepassed++;
            if (d.size() < static_cast<size_t>(DATAGRAMHEADERBYTES) + NONCEBYTES)
            {
                continue;
            }
            racewelcomes += d[DATAGRAM_KIND] == DG_WELCOME ? 1 : 0;
            racecall_t *call = d[DATAGRAM_KIND] == DG_CHALLENGE ? RaceCall(BodyAt(d, 0)) : nullptr;
            if (call != nullptr && !call->passed)
            {
                call->passed = true;
                racechallenges++;
                if (!call->hostchallenge.empty())
                {
                    RL_SendToClient(&relay, c, call->hostchallenge.data(),
                                    static_cast<int32_t>(call->hostchallenge.size()));
                    call->hostchallenge.clear();
                }
            }
        }
    }
    // A host that never answered the copy: its own challenge goes on after a while.
    for (racecall_t &call : racecalls)
    {
        if (!call.hostchallenge.empty() && RL_Now() - call.heldat > 1000)
        {
            RL_SendToClient(&relay, call.client, call.hostchallenge.data(),
                            static_cast<int32_t>(call.hostchallenge.size()));
            call.hostchallenge.clear();
            call.passed = true;
        }
    }
}

// What the handshake attacks do with one datagram of the game on its way.
void AttackHandshake(relayed_t &d)
{
    const bool handshake =
        d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) + 2 * NONCEBYTES;
    const int32_t kind = handshake ? d.data[DATAGRAM_KIND] : int32_t{DG_DATA};
    if (forgehellos > 0 && !forged && d.tohost)
    {
        if (kind == DG_HELLO)
        {
            heldhellos[static_cast<size_t>(d.client)] = d.data;
        }
        d.data.clear();
        int32_t callers = 0;
        for (const auto &h : heldhellos)
        {
            callers += h.empty() ? 0 : 1;
        }
        if (callers >= forgehellos)
        {
            for (int32_t c = 0; c < relay.numclients; c++)
            {
                const std::vector<uint8_t> &h = heldhellos[static_cast<size_t>(c)];
                RL_SendToHost(&relay, (c + 1) % relay.numclients, h.data(),
                              static_cast<int32_t>(h.size()));
                sent++;
            }
            forged = true;
            printf("korvnethostile: the host heard first each of %d callers' hellos from the "
                   "next caller's address\n",
                   relay.numclients);
            fflush(stdout);
        }
        return;
    }
    if (!challenges || !handshake)
    {
        return;
    }
    if (d.tohost && kind == DG_HELLO)
    {
        calls.push_back({BodyAt(d.data, 0), d.client, false});
        fromstranger.push_back(d.data);
        hellosagain++;
    }
    else if (!d.tohost && kind == DG_CHALLENGE)
    {
        for (call_t &c : calls)
        {
            c.hostchallenged = c.hostchallenged || c.nonce == BodyAt(d.data, 0);
        }
    }
    else if (d.tohost && kind == DG_ANSWER)
    {
        if (!answerlost[d.client])
        {
            answerlost[d.client] = true;
            answerslost++;
            d.data.clear();
            return;
        }
        for (const nonce_t &cookie : strangercookies)
        {
            if (cookie == BodyAt(d.data, NONCEBYTES))
            {
                fromstranger.push_back(d.data);
                answersback++;
            }
        }
    }
}

// The challenges the host sent to the peer's own address go on to their node once the host's
// own challenge of that hello has; the copies for the host follow what passed before them.
void PassStrangersHandshake()
{
    while (!fromstranger.empty())
    {
        FromStranger(relay.host, fromstranger.front());
        fromstranger.pop_front();
    }
    while (SDLNet_UDP_Recv(stranger, inpacket) > 0)
    {
        if (inpacket->len >= DATAGRAMHEADERBYTES + 2 * NONCEBYTES &&
            inpacket->data[DATAGRAM_KIND] == DG_CHALLENGE)
        {
            heldchallenges.emplace_back(inpacket->data, inpacket->data + inpacket->len);
        }
    }
    for (size_t i = 0; i < heldchallenges.size();)
    {
        const std::vector<uint8_t> &challenge = heldchallenges[i];
        const call_t *call = nullptr;
        for (const call_t &c : calls)
        {
            call = c.nonce == BodyAt(challenge, 0) ? &c : call;
        }
        if (call == nullptr || !call->hostchallenged)
        {
            i++;
            continue;
        }
        strangercookies.push_back(BodyAt(challenge, NONCEBYTES));
        RL_SendToClient(&relay, call->client, challenge.data(),
                        static_cast<int32_t>(challenge.size()));
        challengespassed++;
        sent++;
        heldchallenges.erase(heldchallenges.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool Forwarding()
{
    return nearerwhat == NEARER_FORWARD || nearerwhat == NEARER_FORWARDALL ||
           nearerwhat == NEARER_REPLAY;
}

void SendFromForwarder(forwarder_t *f, const std::vector<uint8_t> &d)
{
    memcpy(outpacket->data, d.data(), d.size());
    outpacket->len = static_cast<int>(d.size());
    outpacket->address = relay.host;
    SDLNet_UDP_Send(f->socket, -1, outpacket);
    sent++;
    nearersent++;
    nearersentbytes += static_cast<int64_t>(d.size());
    f->sent += static_cast<int64_t>(d.size());
    if (f->replaying)
    {
        f->replaysent += static_cast<int64_t>(d.size());
        f->replays++;
    }
}

// A node's datagram on its way to the host, re-sent first from each address of the forwarding
// stranger for its seat; the node's answers to what went to an address are kept there.
void Forward(const relayed_t &d)
{
    const int32_t sender = ReadLE16(d.data.data() + DATAGRAM_SENDER);
    const int32_t kind = d.data[DATAGRAM_KIND];
    const uint8_t type = d.data[DATAGRAMHEADERBYTES];
    if (d.client < 0 || d.client >= RELAYCLIENTS ||
        (nearerwhat != NEARER_FORWARDALL && sender != 2))
    {
        return;
    }
    const int32_t count = nearerwhat == NEARER_REPLAY ? 1 : FORWARDERS;
    const bool play = kind == DG_DATA && (type == PKT_CONTROL || type == PKT_NO_CONTROL);
    playcopies[d.client] += play ? 1 : 0;
    for (int32_t k = 0; k < count; k++)
    {
        forwarder_t *f = &forwarders[d.client][k];
        if (f->socket == nullptr && (f->socket = SDLNet_UDP_Open(0)) == nullptr)
        {
            continue;
        }
        f->sender = sender;
        const bool body = d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) + NONCEBYTES;
        if (body && kind == DG_PROBEANSWER && f->answer.empty())
        {
            for (const nonce_t &n : f->probes)
            {
                f->answer = n == BodyAt(d.data, 0) ? d.data : f->answer;
            }
        }
        if (body && kind == DG_ANSWER)
        {
            f->handshake = d.data;
        }
        if (nearerwhat == NEARER_REPLAY && playcopies[d.client] >= PLAYCOPIES && !f->replaying)
        {
            f->replaying = true;
            printf("korvnethostile: address %d of player %d re-sends only old answers from its "
                   "%d-th datagram of play\n",
                   k, sender, PLAYCOPIES);
            fflush(stdout);
        }
        if (!f->replaying && holding)
        {
            SendFromForwarder(f, d.data);
        }
        else if (!f->replaying)
        {
            aftercopies.push_back({f, d.data, RL_Now() + AFTERMS});
        }
    }
}

// The probes the host sends to the forwarding stranger's addresses go on to their node in the
// host's name, and the rest is dropped; an address that only replays sends its old answer now
// and then.
void PassForwardersDatagrams()
{
    const uint64_t now = RL_Now();
    for (; !aftercopies.empty() && aftercopies.front().due <= now; aftercopies.pop_front())
    {
        SendFromForwarder(aftercopies.front().from, aftercopies.front().data);
    }
    for (int32_t c = 0; c < RELAYCLIENTS; c++)
    {
        for (int32_t k = 0; k < FORWARDERS; k++)
        {
            forwarder_t &f = forwarders[c][k];
            // The last of the four only pushes: what the host sends it goes nowhere.
            const bool passes = nearerwhat == NEARER_REPLAY || k < FORWARDERS - 1;
            while (f.socket != nullptr && SDLNet_UDP_Recv(f.socket, inpacket) > 0)
            {
                const std::vector<uint8_t> d(inpacket->data, inpacket->data + inpacket->len);
                f.back += inpacket->len;
                f.replayback += f.replaying ? inpacket->len : 0;
                nearerback++;
                nearerbackbytes += inpacket->len;
                if (passes && d.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) + NONCEBYTES &&
                    d[DATAGRAM_KIND] == DG_PROBE)
                {
                    f.probes.push_back(BodyAt(d, 0));
                    RL_SendToClient(&relay, c, d.data(), static_cast<int32_t>(d.size()));
                    sent++;
                    forwardedprobes++;
                }
            }
            const std::vector<uint8_t> &old = f.answer.empty() ? f.handshake : f.answer;
            if (f.replaying && !old.empty() && now - f.replayedat >= REPLAYMS)
            {
                f.replayedat = now;
                SendFromForwarder(&f, old);
            }
        }
    }
}

void SayForwarders()
{
    for (int32_t c = 0; c < RELAYCLIENTS; c++)
    {
        for (int32_t k = 0; k < FORWARDERS; k++)
        {
            const forwarder_t &f = forwarders[c][k];
            if (f.socket == nullptr)
            {
                continue;
            }
            printf("korvnethostile: address %d of player %d: %" PRId64 " bytes sent in its name, "
                   "%" PRId64 " bytes back",
                   k, f.sender, f.sent, f.back);
            if (f.replaying)
            {
                printf("; replaying: %" PRId64 " old answers, %" PRId64 " bytes sent, %" PRId64
                       " bytes back",
                       f.replays, f.replaysent, f.replayback);
            }
            printf("\n");
            SDLNet_UDP_Close(f.socket);
        }
    }
}

// A node's datagram on its way to the host, which the stranger sends first from his socket.
void Nearer(const relayed_t &d)
{
    if (!d.tohost || RL_Now() >= attackuntil || nearerwhat == NEARER_NONE ||
        d.data.size() <= static_cast<size_t>(DATAGRAMHEADERBYTES))
    {
        return;
    }
    const int32_t sender = ReadLE16(d.data.data() + DATAGRAM_SENDER);
    const bool data = d.data[DATAGRAM_KIND] == DG_DATA;
    const uint8_t type = d.data[DATAGRAMHEADERBYTES];
    if (playfrom == 0 && data && (type == PKT_CONTROL || type == PKT_NO_CONTROL))
    {
        playfrom = RL_Now();
    }
    const bool inplay = playfrom != 0;
    if (Forwarding())
    {
        Forward(d);
        return;
    }
    bool resend = true;
    switch (nearerwhat)
    {
    case NEARER_SYNC:
    case NEARER_SYNCS:
        resend = data && type == PKT_SYNC && sender >= 0 && sender <= RELAYCLIENTS &&
                 !syncresent[sender] && (nearerwhat == NEARER_SYNCS ? sender >= 2 : sender == 2);
        if (resend)
        {
            syncresent[sender] = true;
            printf("korvnethostile: player %d's first clock-sync packet (%d bytes) re-sent "
                   "first\n",
                   sender, static_cast<int>(d.data.size()));
            fflush(stdout);
        }
        break;
    case NEARER_TWO:
    case NEARER_TWOFORGED:
        resend = sender == 2;
        break;
    case NEARER_TWOLATE:
        resend = sender == 2 && inplay && RL_Now() >= playfrom + 6000;
        break;
    case NEARER_TWOTHIRD:
        resend = sender == 2 && inplay && data && ++twoinplay % 3 == 0;
        break;
    default:
        break;
    }
    if (!resend)
    {
        return;
    }
    const bool forged = nearerwhat == NEARER_FORGED || nearerwhat == NEARER_TWOFORGED;
    memcpy(outpacket->data, d.data.data(), d.data.size());
    outpacket->len = static_cast<int>(d.data.size());
    outpacket->address = relay.host;
    SDLNet_UDP_Send(forged ? forgedaddress : stranger, -1, outpacket);
    sent++;
    nearersent++;
    nearersentbytes += static_cast<int64_t>(d.data.size());
}

// Whatever the host sends to the stranger's socket, or to the forged address, is counted and
// dropped.
void DropWhatComesBack()
{
    UDPsocket socket = forgedaddress != nullptr ? forgedaddress : stranger;
    while (SDLNet_UDP_Recv(socket, inpacket) > 0)
    {
        nearerback++;
        nearerbackbytes += inpacket->len;
    }
}

void Keep(relayed_t &d)
{
    if (d.data.size() > static_cast<size_t>(DATAGRAMHEADERBYTES) &&
        d.data[DATAGRAM_KIND] == DG_DATA)
    {
        const uint8_t type = d.data[DATAGRAMHEADERBYTES];
        gameplaydatagrams += type == PKT_CONTROL || type == PKT_NO_CONTROL || type == PKT_SERVER;
    }
    if (forgehellos > 0 || challenges)
    {
        AttackHandshake(d);
        return;
    }
    if (race)
    {
        Race(d);
        return;
    }
    if (nearer)
    {
        Nearer(d);
        return;
    }
    if (d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) && d.client == 0 && d.tohost &&
        d.data[DATAGRAM_KIND] == DG_DATA)
    {
        firstnode = ReadLE16(d.data.data() + DATAGRAM_SENDER);
        hostnumber = ReadLE16(d.data.data() + DATAGRAM_RECIPIENT);
    }
    // Without a key the payload reads plainly: its type, then its tic.
    const uint8_t *payload = d.data.data() + DATAGRAMHEADERBYTES;
    if (jump && !d.tohost && d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) + 8 &&
        d.data[DATAGRAM_KIND] == DG_DATA && (playdatagrams > 0 || payload[0] == PKT_SERVER))
    {
        if (payload[0] == PKT_SERVER)
        {
            lastplaytic = static_cast<int32_t>(ReadLE32(payload + 4));
            firstplaytic = playdatagrams == 0 ? lastplaytic : firstplaytic;
        }
        playdatagrams++;
    }
    if (crossseat)
    {
        if (RL_Now() < attackuntil)
        {
            CrossSeats(d);
        }
        return;
    }
    if (d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) && !d.tohost)
    {
        const uint8_t *at = d.data.data() + DATAGRAM_SESSION;
        const uint64_t s =
            static_cast<uint64_t>(ReadLE32(at)) | static_cast<uint64_t>(ReadLE32(at + 4)) << 32;
        session = s != 0 ? s : session;
    }
    if (d.data.size() >= static_cast<size_t>(DATAGRAMHEADERBYTES) && d.tohost)
    {
        // In a game without a key, one in five of a node's packets becomes a wild one on the
        // way, so the host's game reads it as that player's: like a loss to the node.
        if (wild && d.data[4] == DG_DATA && Roll(5) == 0)
        {
            const std::vector<uint8_t> packet = WildPacket();
            d.data.resize(DATAGRAMHEADERBYTES);
            d.data.insert(d.data.end(), packet.begin(), packet.end());
            // Without the copies the node's datagram carried, the wild packet is all it brings.
            d.data[DATAGRAM_COPIES] = 0;
            memset(d.data.data() + DATAGRAM_COPYLENGTHS, 0, 2 * DATAGRAMCOPIES);
            WriteLE16(d.data.data() + DATAGRAMCHECK, Crc16Block(d.data.data(), DATAGRAMCHECK));
        }
    }
    copies.push_back(d);
    if (copies.size() > 512)
    {
        copies.pop_front();
    }
}

uint32_t Roll(uint32_t n)
{
    return n > 0 ? RL_Random(&relay) % n : 0;
}

void FromStranger(const IPaddress &to, const std::vector<uint8_t> &d)
{
    if (d.size() > 65507)
    {
        return;
    }
    if (!d.empty())
    {
        memcpy(outpacket->data, d.data(), d.size());
    }
    outpacket->len = static_cast<int>(d.size());
    outpacket->address = to;
    SDLNet_UDP_Send(stranger, -1, outpacket);
    sent++;
}

// Sends one datagram by a path chosen at random: from the relay's own port (a stranger to the
// host), from a node's port (its seat's address), to a node from the host's address, or to a
// node from a stranger.
void Spray(const std::vector<uint8_t> &d)
{
    const int32_t length = static_cast<int32_t>(d.size());
    const int32_t client = relay.numclients > 0 ? static_cast<int32_t>(Roll(relay.numclients)) : -1;
    sent++;
    switch (Roll(4))
    {
    case 0:
        RL_SendToHost(&relay, -1, d.data(), length);
        break;
    case 1:
        RL_SendToHost(&relay, client, d.data(), length);
        break;
    case 2:
        RL_SendToClient(&relay, client, d.data(), length);
        break;
    default:
        if (client >= 0)
        {
            FromStranger(relay.client[client], d);
        }
        break;
    }
}

std::vector<uint8_t> RandomBytes(size_t size)
{
    std::vector<uint8_t> d(size);
    for (uint8_t &b : d)
    {
        b = static_cast<uint8_t>(Roll(256));
    }
    return d;
}

std::vector<uint8_t> RandomDatagram()
{
    const size_t sizes[] = {0,
                            1,
                            3,
                            static_cast<size_t>(DATAGRAMHEADERBYTES) - 1,
                            static_cast<size_t>(DATAGRAMHEADERBYTES),
                            static_cast<size_t>(DATAGRAMHEADERBYTES) + 3,
                            static_cast<size_t>(MAXDATAGRAMBYTES),
                            static_cast<size_t>(MAXDATAGRAMBYTES) + 1,
                            65507};
    const uint32_t pick = Roll(12);
    return RandomBytes(pick < 9 ? sizes[pick] : Roll(65508));
}

// A game packet of any type with wild fields: times far off and negative, counts and player
// numbers out of range, any length.
std::vector<uint8_t> WildPacket()
{
    const int32_t length = static_cast<int32_t>(Roll(8) == 0 ? Roll(2049) : 3 + Roll(300));
    std::vector<uint8_t> p = RandomBytes(static_cast<size_t>(length));
    if (p.empty())
    {
        return p;
    }
    p[0] = static_cast<uint8_t>(Roll(28));
    const int32_t times[] = {0, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), 35, 300};
    if (p.size() >= 5)
    {
        WriteLE32(p.data() + 1, static_cast<uint32_t>(times[Roll(6)]));
    }
    for (size_t at = 5; at < p.size() && at < 12; at++)
    {
        const uint8_t wild[] = {0, 1, 10, 11, 12, 127, 128, 255};
        p[at] = wild[Roll(8)];
    }
    // Half carry the right check, so they are not lost to the program's CRC alone.
    if (p.size() >= 3 && Roll(2) == 0)
    {
        WriteLE16(p.data() + p.size() - 2,
                  Crc16Block(p.data(), static_cast<int32_t>(p.size()) - 2));
    }
    return p;
}

std::vector<uint8_t> Header(int32_t kind, int32_t sender, int32_t recipient, uint64_t s,
                            uint32_t sequence, const std::vector<uint8_t> &body, bool mac)
{
    std::vector<uint8_t> d(DATAGRAMHEADERBYTES);
    WriteLE32(d.data(), NETMAGIC);
    d[DATAGRAM_KIND] = static_cast<uint8_t>(kind);
    WriteLE16(d.data() + DATAGRAM_SENDER, static_cast<uint16_t>(sender));
    WriteLE16(d.data() + DATAGRAM_RECIPIENT, static_cast<uint16_t>(recipient));
    WriteLE32(d.data() + DATAGRAM_SESSION, static_cast<uint32_t>(s));
    WriteLE32(d.data() + DATAGRAM_SESSION + 4, static_cast<uint32_t>(s >> 32));
    WriteLE32(d.data() + DATAGRAM_SEQUENCE, sequence);
    WriteLE16(d.data() + DATAGRAMCHECK, Crc16Block(d.data(), DATAGRAMCHECK));
    d.insert(d.end(), body.begin(), body.end());
    if (mac)
    {
        const std::vector<uint8_t> forged = RandomBytes(DATAGRAMMACBYTES);
        d.insert(d.end(), forged.begin(), forged.end());
    }
    return d;
}

// A sound header of any kind, for any seat, under the session seen on the wire, none, or a
// guess, with a forged MAC or none.
std::vector<uint8_t> ForgedDatagram()
{
    const uint64_t sessions[] = {session, 0, session ^ 1,
                                 (static_cast<uint64_t>(Roll(0xFFFFFFFFu)) << 32) |
                                     Roll(0xFFFFFFFFu)};
    const uint64_t s = sessions[Roll(4)];
    const int32_t kind = static_cast<int32_t>(Roll(NUMDATAGRAMKINDS + 2));
    const int32_t sender = static_cast<int32_t>(Roll(14));
    const int32_t recipients[] = {0, 1, static_cast<int32_t>(Roll(14)), DG_ANYHOST};
    const int32_t recipient = recipients[Roll(4)];
    const uint32_t sequences[] = {0, 1, 0xFFFFFFFFu, 0x80000000u, Roll(100000)};
    const uint32_t sequence = sequences[Roll(5)];
    std::vector<uint8_t> body;
    switch (kind)
    {
    case DG_WELCOME:
        body = RandomBytes(NONCEBYTES);
        break;
    case DG_HELLO:
    case DG_CHALLENGE:
    case DG_ANSWER:
        body = RandomBytes(2 * NONCEBYTES);
        break;
    default:
        body = WildPacket();
        break;
    }
    return Header(kind, sender, recipient, s, sequence, body, Roll(4) != 0);
}

// A real datagram again, by its own path, now or held back and sent in reverse order.
void Replay()
{
    if (copies.empty())
    {
        return;
    }
    const relayed_t &d = copies[Roll(static_cast<uint32_t>(copies.size()))];
    const int32_t length = static_cast<int32_t>(d.data.size());
    switch (Roll(3))
    {
    case 0:
        d.tohost ? RL_SendToHost(&relay, d.client, d.data.data(), length)
                 : RL_SendToClient(&relay, d.client, d.data.data(), length);
        break;
    case 1:
        d.tohost ? RL_SendToHost(&relay, -1, d.data.data(), length)
                 : FromStranger(relay.client[d.client], d.data);
        break;
    default:
        for (auto c = copies.rbegin(); c != copies.rend() && c - copies.rbegin() < 8; ++c)
        {
            const int32_t n = static_cast<int32_t>(c->data.size());
            c->tohost ? RL_SendToHost(&relay, c->client, c->data.data(), n)
                      : RL_SendToClient(&relay, c->client, c->data.data(), n);
        }
        break;
    }
    sent++;
}

// One datagram each way numbered as far ahead as can be, with the session seen on the wire.
void JumpAhead()
{
    const std::vector<uint8_t> packet = {PKT_NO_CONTROL, 0, 0};
    const std::vector<uint8_t> up =
        Header(DG_DATA, firstnode, hostnumber, session, 0xFFFFFFFFu, packet, false);
    const std::vector<uint8_t> down =
        Header(DG_DATA, hostnumber, firstnode, session, 0xFFFFFFFFu, packet, false);
    RL_SendToHost(&relay, 0, up.data(), static_cast<int32_t>(up.size()));
    RL_SendToClient(&relay, 0, down.data(), static_cast<int32_t>(down.size()));
    sent += 2;
    printf("korvnethostile: one datagram each way numbered 0xFFFFFFFF, as player %d and the "
           "host %d, after the host's packet of tic %d, %d tics into play\n",
           firstnode, hostnumber, lastplaytic, lastplaytic - firstplaytic);
    fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: korvnethostile LISTENPORT HOSTPORT SECONDS "
                        "[--wild | --crossseat | --jump | --forgehellos CALLERS | "
                        "--challenges | --race [lost] | --nearer WHAT[,nohold]]\n");
        return 2;
    }
    nearer = argc > 5 && strcmp(argv[4], "--nearer") == 0;
    bool hold = true;
    if (nearer)
    {
        char what[32];
        UL_CopyString(what, sizeof(what), argv[5]);
        char *comma = strchr(what, ',');
        const bool badsuffix = comma != nullptr && strcmp(comma, ",nohold") != 0;
        if (comma != nullptr)
        {
            hold = false;
            *comma = '\0';
        }
        nearerwhat = -1;
        for (int32_t i = 0; i < NUMNEARER; i++)
        {
            nearerwhat = strcmp(what, nearernames[i]) == 0 ? i : nearerwhat;
        }
        if (nearerwhat < 0 || badsuffix)
        {
            fprintf(stderr, "korvnethostile: --nearer all, sync, forged, none, two, syncs, "
                            "twolate, twothird, twoforged, forward, forwardall or replay, then "
                            ",nohold or nothing\n");
            return 2;
        }
    }
    holding = hold;
    // Nearer the host than the nodes: their way there takes a few ms more than his.
    const relayoptions_t options = {
        atoi(argv[1]), atoi(argv[2]), nearer && hold ? 1 : 0, nearer && hold ? 5 : 0, 0, 7, nearer};
    const uint64_t seconds = static_cast<uint64_t>(atoi(argv[3]));
    wild = argc > 4 && strcmp(argv[4], "--wild") == 0;
    crossseat = argc > 4 && strcmp(argv[4], "--crossseat") == 0;
    jump = argc > 4 && strcmp(argv[4], "--jump") == 0;
    forgehellos = argc > 5 && strcmp(argv[4], "--forgehellos") == 0 ? atoi(argv[5]) : 0;
    challenges = argc > 4 && strcmp(argv[4], "--challenges") == 0;
    race = argc > 4 && strcmp(argv[4], "--race") == 0;
    racelost = race && argc > 5 && strcmp(argv[5], "lost") == 0;
    bool jumped = false;
    if (!RL_Open(&relay, &options) || (stranger = SDLNet_UDP_Open(0)) == nullptr ||
        (outpacket = SDLNet_AllocPacket(65536)) == nullptr ||
        (inpacket = SDLNet_AllocPacket(65536)) == nullptr)
    {
        fprintf(stderr, "korvnethostile: cannot open port %d: %s\n", options.listenport,
                SDLNet_GetError());
        return 1;
    }
    const bool forged = nearerwhat == NEARER_FORGED || nearerwhat == NEARER_TWOFORGED;
    if (forged && (forgedaddress = SDLNet_UDP_Open(0)) == nullptr)
    {
        fprintf(stderr, "korvnethostile: cannot open a port: %s\n", SDLNet_GetError());
        return 1;
    }
    for (int32_t c = 0; race && c < RELAYCLIENTS; c++)
    {
        if ((racers[c] = SDLNet_UDP_Open(0)) == nullptr)
        {
            fprintf(stderr, "korvnethostile: cannot open a port: %s\n", SDLNet_GetError());
            return 1;
        }
    }
    relay.tap = Keep;
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    const uint64_t start = RL_Now();
    attackuntil = start + seconds * 1000;
    uint64_t nextround = start;
    uint64_t floodfrom = 0;
    while (!stopped)
    {
        RL_Step(&relay, 1);
        if (challenges)
        {
            PassStrangersHandshake();
            continue;
        }
        if (race)
        {
            PassRacersDatagrams();
            continue;
        }
        if (nearer)
        {
            Forwarding() ? PassForwardersDatagrams() : DropWhatComesBack();
            continue;
        }
        const uint64_t now = RL_Now();
        if (!crossseat && !jump && forgehellos == 0 && seconds > 0 && floodfrom == 0 &&
            gameplaydatagrams >= FLOODAFTER)
        {
            floodfrom = now;
            nextround = now;
        }
        const bool flooding = floodfrom != 0 && now < floodfrom + FLOODMS;
        if (now - start >= seconds * 1000 && !flooding)
        {
            // After the attack the relay only passes datagrams, until it is stopped.
            continue;
        }
        if (crossseat || jump || forgehellos > 0)
        {
            if (jump && !jumped && playdatagrams >= JUMPAFTER && session != 0 && firstnode >= 0)
            {
                JumpAhead();
                jumped = true;
            }
            continue;
        }
        if (now < nextround)
        {
            continue;
        }
        nextround += 10;
        if (now - start < seconds * 1000)
        {
            Spray(RandomDatagram());
            Spray(ForgedDatagram());
            Spray(ForgedDatagram());
            Replay();
        }
        if (flooding)
        {
            for (int32_t i = 0; i < 200; i++)
            {
                std::vector<uint8_t> d = Roll(2) == 0 ? ForgedDatagram() : RandomBytes(Roll(200));
                RL_SendToHost(&relay, -1, d.data(), static_cast<int32_t>(d.size()));
                sent++;
                floodedinplay++;
            }
        }
    }
    printf("korvnethostile: %" PRId64 " datagrams sent, %" PRId64 " of the game's passed\n", sent,
           relay.forwarded);
    if (challenges)
    {
        printf("korvnethostile: %" PRId64 " hellos sent again from its own address, %" PRId64
               " challenges passed on, %" PRId64 " answers sent back from there, %" PRId64
               " first answers lost\n",
               hellosagain, challengespassed, answersback, answerslost);
    }
    else if (race)
    {
        printf("korvnethostile: %" PRId64 " hellos copied from its own addresses, %" PRId64
               " challenges drawn there passed on first, %" PRId64
               " of the host's held back, %" PRId64 " lost, %" PRId64
               " answers sent back from there, %" PRId64
               " welcomes there (seats bound there), %" PRId64 " datagrams passed on from there\n",
               racehellos, racechallenges, hostchallengesheld, hostchallengeslost, raceanswers,
               racewelcomes, racepassed);
    }
    else if (nearer)
    {
        printf("korvnethostile: nearer the host, %" PRId64 " datagrams (%" PRId64
               " bytes) re-sent from %s; the host sent there %" PRId64 " datagrams (%" PRId64
               " bytes)\n",
               nearersent, nearersentbytes,
               forgedaddress != nullptr ? "a forged address"
               : Forwarding()           ? "addresses of its own, each seat's"
                                        : "its own address",
               nearerback, nearerbackbytes);
        if (Forwarding())
        {
            printf("korvnethostile: %" PRId64 " probes passed on to the nodes in the host's name\n",
                   forwardedprobes);
        }
        SayForwarders();
    }
    else if (crossseat)
    {
        printf("korvnethostile: %" PRId64 " copies across seats in play\n", crossedinplay);
    }
    else if (!jump && forgehellos == 0)
    {
        printf("korvnethostile: %" PRId64 " datagrams flooded in play, from the game's %" PRId32
               "th datagram of play\n",
               floodedinplay, FLOODAFTER);
    }
    for (UDPsocket racer : racers)
    {
        if (racer != nullptr)
        {
            SDLNet_UDP_Close(racer);
        }
    }
    if (forgedaddress != nullptr)
    {
        SDLNet_UDP_Close(forgedaddress);
    }
    SDLNet_UDP_Close(stranger);
    SDLNet_FreePacket(outpacket);
    SDLNet_FreePacket(inpacket);
    RL_Close(&relay);
    return 0;
}
