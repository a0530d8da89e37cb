/*
 * Lets the two ends of a datagram game shake hands, and plays an input's packets to a single game
 * node on a fake clock and driver. For the latter, StartFuzzNode sets the node up, RunFuzzNode
 * queues the packets in `pending`, and the hooks OnRequest and OnSleep hand them over and move
 * time while the clock sync runs. FuzzNodeSent pairs `senttimes` with the driver's sent list, so
 * it is called before LeaveFuzzNode stops the driver.
 */
#include "fuzznet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sodium.h>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testreset.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

namespace
{
const char *FixedName()
{
    return "korvfuzz";
}

uint32_t FixedRandom()
{
    return 0;
}

// Each draw counts up from 0: the seeds kept in the tree name session 0x0706050403020100 and
// the nonce 00..0f.
void FixedBytes(void *const buf, const size_t size)
{
    uint8_t *bytes = static_cast<uint8_t *>(buf);
    for (size_t i = 0; i < size; i++)
    {
        bytes[i] = static_cast<uint8_t>(i);
    }
}

randombytes_implementation fixedbytes = {FixedName, FixedRandom, nullptr,
                                         nullptr,   FixedBytes,  nullptr};

// Hands one datagram to an end and returns its answer, empty when the reply length is 0; whatever
// was delivered is dropped.
std::vector<uint8_t> TakeStep(fuzzend_t *to, netaddress_t from, const std::vector<uint8_t> &d)
{
    netdelivery_t delivery;
    std::vector<uint8_t> reply(MAXDATAGRAMBYTES);
    int32_t replylength = 0;
    NET_AcceptDatagram(&to->peers, &to->config, from, d.data(), static_cast<int32_t>(d.size()),
                       &delivery, reply.data(), &replylength);
    reply.resize(static_cast<size_t>(replylength));
    return reply;
}

void StartEnd(fuzzend_t *end, int32_t player, uint16_t port, const char *key,
              netaddress_t hostaddress)
{
    NET_DefaultConfig(&end->config);
    end->config.server = player == 1;
    end->config.player = player;
    end->config.numplayers = 3;
    end->address = {0x0100007Fu, port};
    if (!NET_StartPeers(&end->peers, &end->config, key, hostaddress))
    {
        fprintf(stderr, "fuzz: the datagram ends do not start\n");
        abort();
    }
}
} // namespace

void StartDatagramGame(datagramgame_t *game, bool keyed)
{
    // This comes before either end starts, as anything drawn earlier would differ from one process
    // to the next.
    randombytes_set_implementation(&fixedbytes);
    const char *key = keyed ? "fuzz table key" : "";
    static fuzzend_t host;
    static fuzzend_t node;
    StartEnd(&host, 1, 5029, key, {});
    StartEnd(&node, 2, 40002, key, host.address);
    // Each state is a copy taken between steps, because `host` and `node` go on changing with
    // every datagram they take.
    game->host[0] = host;
    std::vector<uint8_t> &hello = game->steps[0];
    hello.resize(MAXDATAGRAMBYTES);
    hello.resize(static_cast<size_t>(NET_JoinDatagram(&node.peers, &node.config, hello.data())));
    // A node answers only a challenge of a hello it said.
    game->node[0] = node;
    game->steps[1] = TakeStep(&host, node.address, hello);
    game->host[1] = host;
    game->steps[2] = TakeStep(&node, host.address, game->steps[1]);
    game->node[1] = node;
    game->steps[3] = TakeStep(&host, node.address, game->steps[2]);
    game->host[2] = host;
    TakeStep(&node, host.address, game->steps[3]);
    game->node[2] = node;
    if (!host.peers.bound[2] || !node.peers.joined)
    {
        fprintf(stderr, "fuzz: the datagram ends' handshake did not end\n");
        abort();
    }
}

// Indexed by the low two bits of the choice. Roles 0 and 1 are the ends of one game, 2 and 3 of
// another; the seeds count on `role ^ 1` being the opposite end.
const fuzzrole_t fuzzroles[4] = {
    {NETGAME_NETWORK, 3, 2, true},
    {NETGAME_NETWORK, 3, 1, false},
    {NETGAME_MODEM, 2, 0, false},
    {NETGAME_MODEM, 2, 1, false},
};

std::vector<fuzzpacket_t> ReadFuzzPackets(const uint8_t *data, size_t size, bool timed)
{
    std::vector<fuzzpacket_t> packets;
    const size_t head = timed ? 4 : 3;
    for (size_t at = 0; at + head <= size;)
    {
        fuzzpacket_t packet;
        packet.node = data[at] % (MAXPLAYERS + 1);
        packet.wait = timed ? data[at + 1] : 0;
        // The remainder keeps the length within NETDATABYTES, and `n` then cuts it to the bytes
        // left: untimed, 02 03 00 AA BB is node 2 with length 3 and payload AA BB.
        const size_t length = (data[at + head - 2] | data[at + head - 1] << 8) % (NETDATABYTES + 1);
        at += head;
        const size_t n = length < size - at ? length : size - at;
        packet.payload.assign(data + at, data + at + n);
        packets.push_back(packet);
        at += n;
    }
    return packets;
}

// The reverse of ReadFuzzPackets for the same `timed`. A packet reads back unchanged only if its
// node is at most MAXPLAYERS, its wait fits a byte and its payload is no longer than NETDATABYTES.
void WriteFuzzPacket(std::vector<uint8_t> *input, const fuzzpacket_t &packet, bool timed)
{
    input->push_back(static_cast<uint8_t>(packet.node));
    if (timed)
    {
        input->push_back(static_cast<uint8_t>(packet.wait));
    }
    input->push_back(static_cast<uint8_t>(packet.payload.size()));
    input->push_back(static_cast<uint8_t>(packet.payload.size() >> 8));
    input->insert(input->end(), packet.payload.begin(), packet.payload.end());
}

void (*fuzzpeer)() = nullptr;

namespace
{
struct due_t
{
    uint32_t due;
    int32_t node;
    std::vector<uint8_t> payload;
};
// Packets still on their way, sorted by due time, so DeliverDue need only look at the front.
std::deque<due_t> pending;
// One entry for each NETCMD_SEND, in order, so that entry i belongs to fakenet.sent[i].
std::vector<uint32_t> senttimes;

void PassOneTic()
{
    DelayMilliseconds(29);
}

void DeliverDue()
{
    while (!pending.empty() && pending.front().due <= fakeclock.now)
    {
        const due_t &next = pending.front();
        DeliverFake(next.node, next.payload.data(), static_cast<int32_t>(next.payload.size()));
        pending.pop_front();
    }
}

// The peer runs before the delivery, so an answer it queues for this very millisecond arrives with
// this request.
void OnRequest()
{
    if (fakenet.block.command == NETCMD_SEND)
    {
        senttimes.push_back(fakeclock.now);
    }
    if (fuzzpeer != nullptr)
    {
        fuzzpeer();
    }
    DeliverDue();
}

// A node that waits with nothing in its queue sleeps to its next tic, or to the next packet if
// that comes sooner: every decision of the sync is taken at a tic, so none is skipped. When no
// packet is to come, time runs on a second a sleep, and its time-outs end the wait soon.
void OnSleep()
{
    if (!fakenet.inbound.empty())
    {
        return;
    }
    if (pending.empty() && fuzzpeer == nullptr)
    {
        fakeclock.now += 1000;
        return;
    }
    uint32_t next = fakeclock.now + MillisecondsToNextTic();
    if (!pending.empty() && pending.front().due < next)
    {
        // An overdue packet must not turn the clock back: at 1000, one due at 1010 sets 1010,
        // while one due at 990 keeps 1000 and goes out with the next request.
        next = pending.front().due > fakeclock.now ? pending.front().due : fakeclock.now;
    }
    fakeclock.now = next;
}

// The node a datagram from this driver number reaches this node as, -1 for one the driver
// never delivers: a stranger's, or one naming this node itself.
int32_t DeliveredNode(const fuzzrole_t &role, int32_t sender)
{
    netconfig_t config;
    NET_DefaultConfig(&config);
    config.gametype = role.gametype;
    config.numplayers = role.players;
    config.player = role.driverplayer;
    config.server = role.gametype == NETGAME_NETWORK && !role.client;
    return sender == role.driverplayer ? -1 : NET_NodeOfSender(&config, sender);
}

// The tics whose commands are all here run as the paused loop runs them, without the world;
// the first of them opens a sync check.
void PlayReadyTics()
{
    ReadIncomingPackets();
    nextsynctime = oldpolltime;
    ResetSyncCheck();
    // The count ends the loop after one round of the ring; beyond that the same slots would come
    // up again.
    for (int32_t n = 0;
         n < COMMANDRINGSLOTS && commandstatus[CommandSlotIndex(oldpolltime)] == TIC_READY; n++)
    {
        ProcessTicCommands();
        CheckPlayerSync();
        oldpolltime++;
    }
}
} // namespace

// Searches from the back and steps only over later packets, so those due together keep the order
// they were added in: with 1000 and 1057 queued, another 1057 goes last and 1028 goes between.
void AddFuzzDelivery(uint32_t due, int32_t node, const std::vector<uint8_t> &payload)
{
    auto at = pending.end();
    while (at != pending.begin() && (at - 1)->due > due)
    {
        --at;
    }
    pending.insert(at, {due, node, payload});
}

void StartFuzzNode(uint8_t choice)
{
    // Game tic 0 falls on fake millisecond 1000; the seeds subtract that 1000 to turn send times
    // back into tics.
    StartFakeClock(1000);
    SetGameClock(0);
    DefaultMainSettings();
    ResetGameGlobals();
    commandcalls = {PassOneTic, nullptr, nullptr, nullptr, nullptr};
    liveremoteridicule = 0;
    gamestate.version = GAMESTATEVERSION;
    const fuzzrole_t &role = fuzzroles[choice % 4];
    StartFakeNet(role.gametype, role.players, role.driverplayer, role.client);
    networkgame = 1;
    networkmode = role.gametype == NETGAME_NETWORK;
    numplayers = role.players;
    InitCommandRings();
    ResetNetTimeouts();
    // What the command clock's start and the server would set, none of it left by the input
    // before.
    for (int32_t &last : lastcommandtime)
    {
        last = -ticstep;
    }
    serveractive = servergameover = 0;
    nextsynctime = 0;
    syncroundtrip = 0;
    ResetSyncCheck();
    memset(descriptionreceived, 0, sizeof(descriptionreceived));
    memset(acknowledged, 0, sizeof(acknowledged));
    descriptionreceived[consoleplayer] = 1;
    pending.clear();
    senttimes.clear();
    fakenet.onrequest = OnRequest;
}

void RunFuzzNode(uint8_t choice, const std::vector<fuzzpacket_t> &packets)
{
    const fuzzrole_t &role = fuzzroles[choice % 4];
    const bool sync = (choice & FUZZNODE_SYNC) != 0;
    int64_t tics = 0;
    for (const fuzzpacket_t &p : packets)
    {
        // The wait counts even when the packet itself is dropped below, so those behind it keep
        // their times.
        tics += p.wait;
        const int32_t node = DeliveredNode(role, p.node);
        if (node >= 0)
        {
            // Scaling the sum and not each wait keeps roundings from adding up: at 35 tics a
            // second, three waits of 1 fall due after 28, 57 and 85 ms, not 28, 56 and 84.
            AddFuzzDelivery(static_cast<uint32_t>(fakeclock.now + tics * 1000 / TICRATE), node,
                            p.payload);
        }
    }
    if (sync)
    {
        fakeclock.onsleep = OnSleep;
        ComSetTime();
        fakeclock.onsleep = nullptr;
    }
    // Without the sync this hands over every packet at once, whatever its due time; after a sync,
    // those it did not wait for.
    for (; !pending.empty(); pending.pop_front())
    {
        DeliverFake(pending.front().node, pending.front().payload.data(),
                    static_cast<int32_t>(pending.front().payload.size()));
    }
    if (sync || (choice & FUZZNODE_PLAY) != 0)
    {
        PlayReadyTics();
        return;
    }
    // The loop ends only because ProcessSetupPacket takes packets off the inbound queue.
    while (!fakenet.inbound.empty())
    {
        ProcessSetupPacket();
    }
}

std::vector<fuzzsent_t> FuzzNodeSent()
{
    std::vector<fuzzsent_t> sent;
    for (size_t i = 0; i < fakenet.sent.size(); i++)
    {
        const uint32_t ms = i < senttimes.size() ? senttimes[i] : fakeclock.now;
        sent.push_back({ms, fakenet.sent[i].node, SentPayload(fakenet.sent[i])});
    }
    return sent;
}

void LeaveFuzzNode()
{
    // The hooks come off first, so that a request made while stopping reaches neither the peer nor
    // the queue.
    fakenet.onrequest = nullptr;
    fakeclock.onsleep = nullptr;
    pending.clear();
    fuzzpeer = nullptr;
    StopControlClock();
    FreeCommandRings();
    StopFakeNet();
    commandcalls = {};
    networkgame = networkmode = 0;
    isserver = standaloneserver = 0;
    numplayers = 1;
    consoleplayer = 0;
    StopFakeClock();
}
