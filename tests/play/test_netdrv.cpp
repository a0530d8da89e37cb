// The UDP driver's framing: seats bound by a handshake, sessions nobody guesses, the game key's
// MAC, and late datagrams taken once within a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "core/kv_crc.h"
#include "netdrv_fixture.h"
#include "play/kv_cmd.h"
#include "play/kv_netdrv.h"

namespace
{
constexpr netaddress_t STRANGER = {0x0100007Fu, 40999};

int32_t DeliverVector(netend_t *to, netaddress_t from, const std::vector<uint8_t> &datagram,
                      std::vector<uint8_t> *reply = nullptr)
{
    return Deliver(to, from, datagram.data(), static_cast<int32_t>(datagram.size()), reply);
}

// A datagram of any header: what a stranger who knows the framing can send.
// It is addressed to the playing server (player 1) unless it says otherwise.
std::vector<uint8_t> Forge(int32_t kind, int32_t sender, uint64_t session, uint32_t sequence,
                           std::vector<uint8_t> body = {1, 0, 0}, int32_t recipient = 1)
{
    std::vector<uint8_t> d(DATAGRAMHEADERBYTES);
    WriteLE32(d.data(), NETMAGIC);
    d[DATAGRAM_KIND] = static_cast<uint8_t>(kind);
    WriteLE16(d.data() + DATAGRAM_SENDER, static_cast<uint16_t>(sender));
    WriteLE16(d.data() + DATAGRAM_RECIPIENT, static_cast<uint16_t>(recipient));
    WriteLE32(d.data() + DATAGRAM_SESSION, static_cast<uint32_t>(session));
    WriteLE32(d.data() + DATAGRAM_SESSION + 4, static_cast<uint32_t>(session >> 32));
    WriteLE32(d.data() + DATAGRAM_SEQUENCE, sequence);
    WriteLE16(d.data() + DATAGRAMCHECK, Crc16Block(d.data(), DATAGRAMCHECK));
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

struct NetDriverTest : testing::Test
{
    netend_t host;
    netend_t node;
    void SetUpGame(const char *hostkey, const char *nodekey)
    {
        MakeHostEnd(&host, 3, hostkey);
        MakeNodeEnd(&node, 3, 2, nodekey, &host, 40002);
    }
};

TEST_F(NetDriverTest, SeatIsBoundOnlyByTheHandshake)
{
    SetUpGame("", "");
    EXPECT_EQ(DeliverVector(&host, node.address, DataDatagram(&node, 0)), -1)
        << "a packet before the handshake";
    // A stranger says hello as player 2, then answers with the real node's challenge.
    std::vector<uint8_t> hello(MAXDATAGRAMBYTES), challenge, welcome;
    hello.resize(static_cast<size_t>(NET_JoinDatagram(&node.peers, &node.config, hello.data())));
    DeliverVector(&host, node.address, hello, &challenge);
    ASSERT_FALSE(challenge.empty());
    std::vector<uint8_t> answer;
    DeliverVector(&node, host.address, challenge, &answer);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(node.peers.session, host.peers.session);
    DeliverVector(&host, STRANGER, answer, &welcome);
    EXPECT_TRUE(welcome.empty()) << "an answer from another address";
    EXPECT_FALSE(host.peers.bound[2]);

    DeliverVector(&host, node.address, answer, &welcome);
    EXPECT_TRUE(host.peers.bound[2]);
    DeliverVector(&node, host.address, welcome);
    EXPECT_TRUE(node.peers.joined);
    EXPECT_EQ(DeliverVector(&host, node.address, DataDatagram(&node, 1)), 2);

    // Once bound, the seat answers nobody else, and the real node's answer may come again.
    std::vector<uint8_t> reply;
    DeliverVector(&host, STRANGER, hello, &reply);
    EXPECT_TRUE(reply.empty()) << "a challenge for a taken seat";
    DeliverVector(&host, node.address, answer, &reply);
    EXPECT_FALSE(reply.empty()) << "a welcome lost on the way is sent again";
    EXPECT_EQ(host.peers.address[2].port, node.address.port);
}

// A joining node learns from the host's challenge whether the host plays: only then has the
// host a world of its own to settle a tie of sync checks by.
TEST(NetHost, TheHostSaysWhetherItPlays)
{
    for (int32_t hostplayer : {1, 0})
    {
        SCOPED_TRACE(hostplayer == 1 ? "a playing server" : "a standalone server");
        netend_t host;
        netend_t node;
        MakeHostEnd(&host, 3, "");
        host.config.player = hostplayer;
        NET_StartPeers(&host.peers, &host.config, "", {});
        MakeNodeEnd(&node, 3, 2, "", &host, 40002);
        EXPECT_EQ(NET_HostPlays(&host.peers, &host.config), hostplayer == 1);
        EXPECT_FALSE(NET_HostPlays(&node.peers, &node.config)) << "before the challenge";
        Handshake(&host, &node);
        ASSERT_TRUE(node.peers.joined);
        EXPECT_EQ(NET_HostPlays(&node.peers, &node.config), hostplayer == 1);
    }
    for (int32_t player : {0, 1})
    {
        netend_t modem;
        NET_DefaultConfig(&modem.config);
        modem.config.gametype = NETGAME_MODEM;
        modem.config.player = player;
        NET_StartPeers(&modem.peers, &modem.config, "", {});
        EXPECT_TRUE(NET_HostPlays(&modem.peers, &modem.config)) << "modem player " << player;
    }
}

// Nothing a stranger sends in a seat's name moves its window: the seat's next packet is taken.
TEST_F(NetDriverTest, ForgedDatagramsLeaveTheSeatAlone)
{
    SetUpGame("", "");
    Handshake(&host, &node);
    ASSERT_TRUE(host.peers.bound[2]);
    const uint64_t s = host.peers.session;
    struct
    {
        const char *what;
        netaddress_t from;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"session 0, newest sequence, from elsewhere", STRANGER, Forge(DG_DATA, 2, 0, 0xFFFFFFFFu)},
        {"the session, from elsewhere", STRANGER, Forge(DG_DATA, 2, s, 0xFFFFFFFFu)},
        {"session 0 from the seat's address", node.address, Forge(DG_DATA, 2, 0, 0xFFFFFFFFu)},
        {"another session", node.address, Forge(DG_DATA, 2, s ^ 1, 0xFFFFFFFFu)},
        {"a free seat", STRANGER, Forge(DG_DATA, 3, s, 5)},
        {"not a seat", STRANGER, Forge(DG_DATA, 9, s, 5)},
        {"an unknown kind", node.address, Forge(NUMDATAGRAMKINDS, 2, s, 0xFFFFFFFFu)},
        {"a welcome to the host", node.address,
         Forge(DG_WELCOME, 2, s, 0, std::vector<uint8_t>(16))},
        {"too short", node.address, Forge(DG_DATA, 2, s, 0xFFFFFFFFu, {1, 0})},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(DeliverVector(&host, c.from, c.datagram), -1) << c.what;
        EXPECT_EQ(DeliverVector(&host, node.address, DataDatagram(&node, 1)), 2) << c.what;
    }
    EXPECT_FALSE(host.peers.bound[3]);
}

TEST_F(NetDriverTest, JoiningNodeHearsOnlyTheHost)
{
    SetUpGame("", "");
    // A challenge that does not echo the node's nonce is not the host's answer to it.
    DeliverVector(&node, host.address,
                  Forge(DG_CHALLENGE, 1, 1234, 0, std::vector<uint8_t>(32), 2));
    EXPECT_EQ(node.peers.session, 0u);
    Handshake(&host, &node);
    ASSERT_TRUE(node.peers.joined);
    const std::vector<uint8_t> packet = DataDatagram(&host, 2);
    netaddress_t elsewhere = host.address;
    elsewhere.port++;
    EXPECT_EQ(DeliverVector(&node, elsewhere, packet), -1);
    EXPECT_EQ(DeliverVector(&node, host.address, packet), 1);
    EXPECT_EQ(DeliverVector(&node, host.address, packet), -1) << "a copy";
}

TEST_F(NetDriverTest, SessionsAreDrawnFresh)
{
    std::set<uint64_t> sessions;
    bool highbits = false;
    for (int32_t i = 0; i < 16; i++)
    {
        MakeHostEnd(&host, 2, "");
        EXPECT_NE(host.peers.session, 0u);
        sessions.insert(host.peers.session);
        highbits = highbits || (host.peers.session >> 32) != 0;
    }
    EXPECT_EQ(sessions.size(), 16u);
    EXPECT_TRUE(highbits) << "a session of 64 bits";
}

// Where each framing of the driver put its fields: the magic first, its header check last.
struct framing_t
{
    const char *what;
    uint32_t magic;
    int32_t headerbytes;
    int32_t kindat; // -1: the first framing had only game packets
    int32_t senderat;
    int32_t recipientat; // -1: before datagrams named their recipient
    int32_t sessionat;
    int32_t sessionbytes;
    int32_t sequenceat;
};

std::vector<uint8_t> Framed(const framing_t &f, int32_t kind, int32_t sender, int32_t recipient,
                            uint64_t session, const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> d(static_cast<size_t>(f.headerbytes), 0);
    WriteLE32(d.data(), f.magic);
    if (f.kindat >= 0)
    {
        d[static_cast<size_t>(f.kindat)] = static_cast<uint8_t>(kind);
    }
    WriteLE16(d.data() + f.senderat, static_cast<uint16_t>(sender));
    if (f.recipientat >= 0)
    {
        WriteLE16(d.data() + f.recipientat, static_cast<uint16_t>(recipient));
    }
    WriteLE32(d.data() + f.sessionat, static_cast<uint32_t>(session));
    if (f.sessionbytes == 8)
    {
        WriteLE32(d.data() + f.sessionat + 4, static_cast<uint32_t>(session >> 32));
    }
    WriteLE32(d.data() + f.sequenceat, 1);
    WriteLE16(d.data() + f.headerbytes - 2, Crc16Block(d.data(), f.headerbytes - 2));
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

// A node of an earlier build, whose datagrams are framed as that build framed them: each is
// refused unread, and none draws an answer. This build's own framing, laid out the same way,
// is taken, so the refusals are the framings' and not the test's.
TEST_F(NetDriverTest, EarlierFramingsAreRefusedWithoutAReply)
{
    SetUpGame("", "");
    Handshake(&host, &node);
    ASSERT_TRUE(host.peers.bound[2] && node.peers.joined);
    const framing_t framings[] = {
        {"the first, of 16 bytes", 0x564E524Bu, 16, -1, 8, -1, 4, 4, 10},
        {"the handshake's, of 22 bytes", 0x324E524Bu, 22, 4, 6, -1, 8, 8, 16},
        {"the copies', of 28 bytes", 0x334E524Bu, 28, 4, 6, -1, 8, 8, 16},
        {"this build's", NETMAGIC, DATAGRAMHEADERBYTES, DATAGRAM_KIND, DATAGRAM_SENDER,
         DATAGRAM_RECIPIENT, DATAGRAM_SESSION, 8, DATAGRAM_SEQUENCE},
    };
    const std::vector<uint8_t> nonce(HELLOBYTES, 7);
    const std::vector<uint8_t> pause = {PKT_PAUSE, 0, 0, 0, 1, 0, 0, 0};
    for (const framing_t &f : framings)
    {
        SCOPED_TRACE(f.what);
        const bool ours = f.magic == NETMAGIC;
        const uint64_t session = host.peers.session;
        std::vector<uint8_t> reply;
        EXPECT_EQ(DeliverVector(&host, node.address, Framed(f, DG_HELLO, 2, DG_ANYHOST, 0, nonce),
                                &reply),
                  -1);
        EXPECT_EQ(reply.empty(), !ours) << "a hello";
        EXPECT_EQ(
            DeliverVector(&host, node.address, Framed(f, DG_DATA, 2, 1, session, pause), &reply),
            ours ? 2 : -1)
            << "a game packet to the host";
        EXPECT_TRUE(reply.empty());
        EXPECT_EQ(
            DeliverVector(&node, host.address, Framed(f, DG_DATA, 1, 2, session, pause), &reply),
            ours ? 1 : -1)
            << "a game packet to the node";
        EXPECT_TRUE(reply.empty());
    }
}

TEST_F(NetDriverTest, KeyedGameTakesOnlyDatagramsWithTheMac)
{
    SetUpGame("red fox", "red fox");
    Handshake(&host, &node);
    ASSERT_TRUE(host.peers.bound[2]);
    ASSERT_TRUE(node.peers.joined);
    // Any byte changed, header, payload or MAC, loses the datagram; the intact one is taken.
    const std::vector<uint8_t> packet = DataDatagram(&node, 1);
    for (size_t at = 0; at < packet.size(); at++)
    {
        std::vector<uint8_t> damaged = packet;
        damaged[at] ^= 0x01;
        EXPECT_EQ(DeliverVector(&host, node.address, damaged), -1) << at;
    }
    EXPECT_EQ(DeliverVector(&host, node.address, packet), 2);

    struct
    {
        const char *hostkey;
        const char *nodekey;
    } const mismatches[] = {{"red fox", "blue fox"}, {"red fox", ""}, {"", "red fox"}};
    for (const auto &m : mismatches)
    {
        SetUpGame(m.hostkey, m.nodekey);
        Handshake(&host, &node);
        EXPECT_FALSE(host.peers.bound[2]) << m.hostkey << " / " << m.nodekey;
        EXPECT_FALSE(node.peers.joined) << m.hostkey << " / " << m.nodekey;
    }
}

// Two games with one passphrase have different session keys: a datagram of one is nothing in
// the other.
TEST_F(NetDriverTest, GameKeyIsBoundToTheSession)
{
    SetUpGame("red fox", "red fox");
    Handshake(&host, &node);
    const std::vector<uint8_t> packet = DataDatagram(&node, 1);
    netend_t other;
    MakeHostEnd(&other, 3, "red fox");
    netend_t othernode;
    MakeNodeEnd(&othernode, 3, 2, "red fox", &other, 40002);
    Handshake(&other, &othernode);
    ASSERT_TRUE(other.peers.bound[2]);
    EXPECT_EQ(DeliverVector(&other, node.address, packet), -1);
}

// A game packet of `length` bytes stamped with `time`, packed by the driver for the host.
std::vector<uint8_t> Packet(netend_t *from, int32_t time, int32_t length = 8)
{
    std::vector<uint8_t> payload(static_cast<size_t>(length), 0);
    payload[0] = 5;
    WriteLE32(payload.data() + 4, static_cast<uint32_t>(time));
    std::vector<uint8_t> datagram(MAXDATAGRAMBYTES);
    datagram.resize(static_cast<size_t>(NET_PackDatagram(
        &from->peers, &from->config, datagram.data(), DG_DATA, 1, payload.data(), length)));
    return datagram;
}

// The times of the packets a datagram brings, in the order they are delivered.
std::vector<int32_t> Brought(netend_t *to, netaddress_t from, const std::vector<uint8_t> &d)
{
    netdelivery_t delivery;
    std::vector<uint8_t> reply(MAXDATAGRAMBYTES);
    int32_t replylength = 0;
    const int32_t sender =
        NET_AcceptDatagram(&to->peers, &to->config, from, d.data(), static_cast<int32_t>(d.size()),
                           &delivery, reply.data(), &replylength);
    std::vector<int32_t> times;
    for (int32_t i = 0; sender >= 0 && i < delivery.count; i++)
    {
        times.push_back(static_cast<int32_t>(ReadLE32(delivery.payload[i] + 4)));
    }
    return times;
}

// Each datagram carries the packets sent just before it: up to three lost in a row arrive with
// the next one, in the order they were sent and once each; a packet too long to copy is not.
TEST_F(NetDriverTest, LostDatagramsArriveWithTheNextOne)
{
    for (const char *key : {"", "red fox"})
    {
        SCOPED_TRACE(key);
        SetUpGame(key, key);
        Handshake(&host, &node);
        std::vector<std::vector<uint8_t>> sent;
        for (int32_t time = 1; time <= 14; time++)
        {
            sent.push_back(Packet(&node, time, time == 12 ? 1500 : 8));
        }
        const struct
        {
            int32_t time; // the datagram delivered; the others are lost
            std::vector<int32_t> brought;
        } steps[] = {
            {1, {1}},
            {5, {2, 3, 4, 5}},   // three lost: all come with the next
            {10, {7, 8, 9, 10}}, // four lost: the oldest only by a resend
            {3, {}},             // late, and everything in it taken already
            {6, {6}},            // late, with copies already taken
            {13, {13}},          // the long packet was not copied: it and 11 are lost
            {14, {14}},
        };
        for (const auto &step : steps)
        {
            EXPECT_EQ(Brought(&host, node.address, sent[static_cast<size_t>(step.time - 1)]),
                      step.brought)
                << "datagram " << step.time;
        }
    }
}

// The faults a datagram met on the way show at the side that takes it: a damaged one is refused
// (by its header's check, or under a key by its MAC), a second copy brings nothing new, and the
// packet of a lost one comes with the next.
TEST_F(NetDriverTest, WhatTheDatagramsMetIsCounted)
{
    for (const char *key : {"", "red fox"})
    {
        SCOPED_TRACE(key);
        SetUpGame(key, key);
        Handshake(&host, &node);
        const netmet_t clean = host.peers.met;
        std::vector<std::vector<uint8_t>> sent;
        for (int32_t time = 1; time <= 3; time++)
        {
            sent.push_back(Packet(&node, time));
        }
        std::vector<uint8_t> damaged = sent[1];
        damaged[key[0] != '\0' ? DATAGRAMHEADERBYTES + 1 : DATAGRAM_SEQUENCE] ^= 0x5A;
        EXPECT_EQ(Brought(&host, node.address, sent[0]), std::vector<int32_t>({1}));
        EXPECT_EQ(Brought(&host, node.address, damaged), std::vector<int32_t>());
        EXPECT_EQ(Brought(&host, node.address, sent[0]), std::vector<int32_t>());
        EXPECT_EQ(Brought(&host, node.address, sent[2]), std::vector<int32_t>({2, 3}));
        const netmet_t &met = host.peers.met;
        EXPECT_EQ(met.damaged - clean.damaged, 1u);
        EXPECT_EQ(met.repeats - clean.repeats, 1u);
        EXPECT_EQ(met.recovered - clean.recovered, 1u);
    }
}

// Copies a datagram cannot hold are refused with it, and a copy numbered before the first
// packet is never taken: the window stays where the node's packets put it.
TEST_F(NetDriverTest, DamagedCopiesAreRefused)
{
    SetUpGame("", "");
    Handshake(&host, &node);
    const uint64_t s = host.peers.session;
    auto withcopies = [](std::vector<uint8_t> d, int32_t copies, std::vector<uint16_t> lengths)
    {
        d[DATAGRAM_COPIES] = static_cast<uint8_t>(copies);
        for (size_t k = 0; k < lengths.size(); k++)
        {
            WriteLE16(d.data() + DATAGRAM_COPYLENGTHS + 2 * k, lengths[k]);
        }
        WriteLE16(d.data() + DATAGRAMCHECK, Crc16Block(d.data(), DATAGRAMCHECK));
        return d;
    };
    const std::vector<uint8_t> six(6, 1);
    struct
    {
        const char *what;
        std::vector<uint8_t> datagram;
        int32_t sender;
    } cases[] = {
        {"more copies than carried", withcopies(Forge(DG_DATA, 2, s, 50, six), 4, {3, 3, 3}), -1},
        {"a copy shorter than a packet", withcopies(Forge(DG_DATA, 2, s, 51, six), 1, {2}), -1},
        {"copies longer than the datagram", withcopies(Forge(DG_DATA, 2, s, 52, six), 2, {3, 3}),
         -1},
        {"a copy leaving the payload too short", withcopies(Forge(DG_DATA, 2, s, 53, six), 1, {4}),
         -1},
        {"copies on a handshake step",
         withcopies(Forge(DG_ANSWER, 2, s, 0, std::vector<uint8_t>(35)), 1, {3}), -1},
        {"a copy before the first packet", withcopies(Forge(DG_DATA, 2, s, 1, six), 1, {3}), 2},
        {"copies before the first packet", withcopies(Forge(DG_DATA, 2, s, 0, six), 1, {3}), -1},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(DeliverVector(&host, node.address, c.datagram), c.sender) << c.what;
    }
    EXPECT_EQ(DeliverVector(&host, node.address, Forge(DG_DATA, 2, s, 60, six)), 2)
        << "the next packet is still taken";
}

TEST(NetWindow, LateDatagramsAreTakenOnce)
{
    netwindow_t window = {};
    struct
    {
        uint32_t sequence;
        bool authentic; // the datagram's MAC held
        bool taken;
    } const steps[] = {
        {0, false, false},   {1, false, true},           {3, false, true},
        {2, false, true},    {2, false, false},          {3, false, false},
        {1000, false, true}, {4, false, true},           {4, false, false},
        {1023, false, true}, {2023, false, true},        {1000, false, false},
        {999, false, false}, {3047, false, false},       {0xFFFFFFFFu, false, false},
        {3046, false, true}, {4070, true, true},         {3046, false, false},
        {3047, false, true}, {3047, true, false},        {0xFFFFFFFFu, true, true},
        {4071, true, false}, {0xFFFFFFFFu, true, false},
    };
    for (const auto &s : steps)
    {
        EXPECT_EQ(NET_TakeSequence(&window, s.sequence, s.authentic), s.taken)
            << s.sequence << (s.authentic ? " authentic" : "");
    }
    // In order, past the window's size many times over, and each pair swapped.
    for (const bool swapped : {false, true})
    {
        window = {};
        for (uint32_t seq = 1; seq < 5 * SEQUENCEWINDOW; seq += 2)
        {
            EXPECT_TRUE(NET_TakeSequence(&window, swapped ? seq + 1 : seq, false)) << seq;
            EXPECT_TRUE(NET_TakeSequence(&window, swapped ? seq : seq + 1, false)) << seq;
        }
    }
}

// Every seat and each of its two ways has a key of its own, and another game key gives others.
TEST(NetKeys, EachSeatAndWayHasItsOwnKey)
{
    std::set<std::vector<uint8_t>> keys;
    for (uint8_t game : {1, 2})
    {
        uint8_t gamekey[GAMEKEYBYTES];
        memset(gamekey, game, sizeof(gamekey));
        for (int32_t seat = 0; seat <= MAXPLAYERS; seat++)
        {
            uint8_t up[GAMEKEYBYTES];
            uint8_t down[GAMEKEYBYTES];
            NET_SeatKeys(gamekey, seat, up, down);
            keys.emplace(up, up + GAMEKEYBYTES);
            keys.emplace(down, down + GAMEKEYBYTES);
            keys.emplace(gamekey, gamekey + GAMEKEYBYTES);
        }
    }
    EXPECT_EQ(keys.size(), 2u * (2 * (MAXPLAYERS + 1) + 1));
}

// Four players: the playing server and the seats 2 and 3, each seen on the wire by a stranger
// who sends what one seat was sent to the other, and back to where it came from.
struct NetSeatsTest : testing::TestWithParam<const char *>
{
    netend_t host;
    netend_t two;
    netend_t three;
    void SetUp() override
    {
        MakeHostEnd(&host, 4, GetParam());
        MakeNodeEnd(&two, 4, 2, GetParam(), &host, 40002);
        MakeNodeEnd(&three, 4, 3, GetParam(), &host, 40003);
        Handshake(&host, &two);
        Handshake(&host, &three);
        ASSERT_TRUE(host.peers.bound[2] && host.peers.bound[3]);
        ASSERT_TRUE(two.peers.joined && three.peers.joined);
    }
};

// A playing server of four and its three other players, none of them in yet.
struct NetCallersTest : testing::TestWithParam<const char *>
{
    netend_t host;
    std::vector<netend_t> nodes = std::vector<netend_t>(3);
    void SetUp() override
    {
        MakeHostEnd(&host, 4, GetParam());
        for (int32_t i = 0; i < 3; i++)
        {
            MakeNodeEnd(&nodes[static_cast<size_t>(i)], 4, i + 2, GetParam(), &host,
                        static_cast<uint16_t>(40002 + i));
        }
    }
};

TEST_P(NetSeatsTest, ADatagramTakenForOneSeatIsRefusedEverywhereElse)
{
    // What the stranger saw: a few datagrams each way of seat 2, numbered ahead of seat 3's.
    std::vector<std::vector<uint8_t>> down, up;
    for (int32_t i = 0; i < 4; i++)
    {
        down.push_back(DataDatagram(&host, 2));
        up.push_back(DataDatagram(&two, 1));
    }
    for (size_t i = 0; i < 2; i++)
    {
        ASSERT_EQ(DeliverVector(&two, host.address, down[i]), 1);
        ASSERT_EQ(DeliverVector(&host, two.address, up[i]), 2);
    }
    for (const auto &d : down)
    {
        EXPECT_EQ(DeliverVector(&three, host.address, d), -1) << "seat 2's, to seat 3";
        EXPECT_EQ(DeliverVector(&host, two.address, d), -1) << "the host's own, back to it";
        EXPECT_EQ(DeliverVector(&host, three.address, d), -1) << "the host's own, from seat 3";
    }
    for (const auto &d : up)
    {
        EXPECT_EQ(DeliverVector(&three, host.address, d), -1) << "seat 2's to the host, to seat 3";
        EXPECT_EQ(DeliverVector(&two, host.address, d), -1) << "seat 2's own, back to it";
        EXPECT_EQ(DeliverVector(&host, three.address, d), -1) << "seat 2's, from seat 3";
    }
    // Seat 3 loses nothing of its own: its next packets each way are taken.
    EXPECT_EQ(DeliverVector(&three, host.address, DataDatagram(&host, 3)), 1);
    EXPECT_EQ(DeliverVector(&host, three.address, DataDatagram(&three, 1)), 3);
    EXPECT_EQ(DeliverVector(&two, host.address, down[2]), 1) << "still new to seat 2";
}

TEST_P(NetSeatsTest, HandshakeStepsOfOneSeatAreNothingToAnother)
{
    netend_t four;
    MakeNodeEnd(&four, 4, 4, GetParam(), &host, 40004);
    std::vector<uint8_t> hello(MAXDATAGRAMBYTES), challenge, answer, welcome, reply;
    hello.resize(static_cast<size_t>(NET_JoinDatagram(&four.peers, &four.config, hello.data())));
    DeliverVector(&host, four.address, hello, &challenge);
    ASSERT_FALSE(challenge.empty());
    // The challenge, echoed nonce and all, said to seat 3 from the host's address.
    DeliverVector(&three, host.address, challenge, &reply);
    EXPECT_TRUE(reply.empty());
    netend_t fresh;
    MakeNodeEnd(&fresh, 4, 3, GetParam(), &host, 40003);
    memcpy(fresh.peers.nonce, four.peers.nonce, sizeof(four.peers.nonce));
    fresh.peers.calls = four.peers.calls;
    DeliverVector(&fresh, host.address, challenge, &reply);
    EXPECT_TRUE(reply.empty()) << "a challenge for seat 4 to a seat 3 that says the same nonce";
    EXPECT_EQ(fresh.peers.session, 0u);
}

// The node's calls until the host welcomes it, each hello from its own address and every step
// delivered; at most `calls` of them.
void CallUntilWelcomed(netend_t *host, netend_t *node, int32_t calls)
{
    for (int32_t i = 0; i < calls && !node->peers.joined; i++)
    {
        std::vector<uint8_t> hello(MAXDATAGRAMBYTES), challenge, answer, welcome;
        hello.resize(
            static_cast<size_t>(NET_JoinDatagram(&node->peers, &node->config, hello.data())));
        DeliverVector(host, node->address, hello, &challenge);
        DeliverVector(node, host->address, challenge, &answer);
        DeliverVector(host, node->address, answer, &welcome);
        DeliverVector(node, host->address, welcome);
    }
}

// One who sees a node's hello sends it to the host from another address and passes on the
// challenge that draws, which echoes the node's nonce but holds for that address only. After
// the host's own challenge it draws nothing, even when the node's answer to the host was lost,
// so the stranger has no answer to send back from his address; the node's next call takes its
// seat. From another seat's address the hello draws nothing at all.
TEST_P(NetSeatsTest, AStrangersChallengeAfterALostAnswerDoesNotKeepTheNodeOut)
{
    netend_t four;
    MakeNodeEnd(&four, 4, 4, GetParam(), &host, 40004);
    std::vector<uint8_t> hello(MAXDATAGRAMBYTES), elsewhere, real, answer, welcome;
    hello.resize(static_cast<size_t>(NET_JoinDatagram(&four.peers, &four.config, hello.data())));
    DeliverVector(&host, three.address, hello, &elsewhere);
    EXPECT_TRUE(elsewhere.empty()) << "a hello from seat 3's address";
    DeliverVector(&host, four.address, hello, &real);
    DeliverVector(&host, STRANGER, hello, &elsewhere);
    ASSERT_FALSE(elsewhere.empty());
    DeliverVector(&four, host.address, real, &answer);
    ASSERT_FALSE(answer.empty()) << "the host's challenge is answered; the answer is lost";
    DeliverVector(&four, host.address, elsewhere, &answer);
    EXPECT_TRUE(answer.empty()) << "the stranger's challenge, after the host's";
    if (!answer.empty())
    {
        DeliverVector(&host, four.address, answer, &welcome);
        EXPECT_TRUE(welcome.empty()) << "the cookie holds for the stranger's address only";
        DeliverVector(&host, STRANGER, answer, &welcome);
        EXPECT_FALSE(host.peers.bound[4] && host.peers.address[4].port == STRANGER.port)
            << "the seat bound at the stranger's address";
    }
    CallUntilWelcomed(&host, &four, 3);
    EXPECT_TRUE(four.peers.joined);
    EXPECT_TRUE(host.peers.bound[4]);
    EXPECT_EQ(host.peers.address[4].port, four.address.port);
}

// A stranger's challenge that reaches the node before the host's (the host's lost, or the
// stranger on the way) is the one answered; the host's of that call draws nothing then, and
// the node's next call takes its seat.
TEST_P(NetSeatsTest, TheNextCallFollowsAChallengeForAnotherAddress)
{
    netend_t four;
    MakeNodeEnd(&four, 4, 4, GetParam(), &host, 40004);
    std::vector<uint8_t> hello(MAXDATAGRAMBYTES), elsewhere, real, answer, welcome;
    hello.resize(static_cast<size_t>(NET_JoinDatagram(&four.peers, &four.config, hello.data())));
    DeliverVector(&host, STRANGER, hello, &elsewhere);
    DeliverVector(&host, four.address, hello, &real);
    DeliverVector(&four, host.address, elsewhere, &answer);
    DeliverVector(&host, four.address, answer, &welcome);
    EXPECT_TRUE(welcome.empty()) << "the cookie holds for the stranger's address only";
    DeliverVector(&four, host.address, real, &answer);
    EXPECT_TRUE(answer.empty()) << "a second challenge of one call";
    CallUntilWelcomed(&host, &four, 1);
    EXPECT_TRUE(host.peers.bound[4]);
    EXPECT_TRUE(four.peers.joined);
}

// One on the way between the node and the host copies its hello from his own address, passes
// the challenge that draws to the node before the host's own, and sends the node's answer back
// from his address, so the host binds the seat there. Under a key the seat goes to the node's
// own address: at once when he keeps the welcome and the node calls again, before any packet of
// the game; else once his address has been silent for a while and the node has answered the
// probe its packets from its own address drew. Without a key nothing tells the node from the
// stranger, and the seat stays where the handshake bound it.
TEST_P(NetSeatsTest, ASeatBoundAtAStrangersAddressGoesWhereTheKeyIs)
{
    const bool keyed = GetParam()[0] != '\0';
    for (const bool welcomepassed : {true, false})
    {
        SCOPED_TRACE(welcomepassed ? "the welcome passed on" : "the welcome kept");
        MakeHostEnd(&host, 4, GetParam());
        netend_t four;
        MakeNodeEnd(&four, 4, 4, GetParam(), &host, 40004);
        std::vector<uint8_t> hello(MAXDATAGRAMBYTES), elsewhere, real, answer, welcome, reply;
        hello.resize(
            static_cast<size_t>(NET_JoinDatagram(&four.peers, &four.config, hello.data())));
        DeliverVector(&host, STRANGER, hello, &elsewhere);
        DeliverVector(&host, four.address, hello, &real);
        DeliverVector(&four, host.address, elsewhere, &answer);
        ASSERT_FALSE(answer.empty());
        DeliverVector(&host, four.address, answer, &welcome);
        EXPECT_TRUE(welcome.empty()) << "the cookie holds for the stranger's address only";
        DeliverVector(&host, STRANGER, answer, &welcome);
        ASSERT_TRUE(host.peers.bound[4]);
        ASSERT_EQ(host.peers.address[4].port, STRANGER.port) << "the race was not won";
        if (welcomepassed)
        {
            DeliverVector(&four, host.address, welcome);
            ASSERT_TRUE(four.peers.joined);
            std::vector<uint8_t> probe, probeanswer;
            EXPECT_EQ(DeliverVector(&host, four.address, DataDatagram(&four, 1), &probe),
                      keyed ? 4 : -1);
            EXPECT_TRUE(probe.empty()) << "while the stranger's address is not in doubt";
            if (keyed)
            {
                host.peers.now += PATHDOUBTMS;
                EXPECT_EQ(DeliverVector(&host, four.address, DataDatagram(&four, 1), &probe), 4);
                ASSERT_FALSE(probe.empty());
                DeliverVector(&four, host.address, probe, &probeanswer);
                DeliverVector(&host, four.address, probeanswer);
                EXPECT_EQ(host.peers.address[4].port, STRANGER.port) << "a doubt not yet long";
                host.peers.now += PATHSILENTMS;
                EXPECT_EQ(DeliverVector(&host, four.address, DataDatagram(&four, 1)), 4);
            }
        }
        else
        {
            CallUntilWelcomed(&host, &four, 1);
            EXPECT_EQ(four.peers.joined != 0, keyed);
            if (keyed)
            {
                EXPECT_EQ(DeliverVector(&host, four.address, DataDatagram(&four, 1)), 4);
            }
        }
        EXPECT_EQ(host.peers.address[4].port, keyed ? four.address.port : STRANGER.port);
        // Once at the node's own address, nothing the stranger re-sends takes the seat from it:
        // not his old answer, nor a packet he holds back and sends first from his address, which
        // draws nothing there.
        DeliverVector(&host, STRANGER, answer, &reply);
        EXPECT_EQ(reply.empty(), keyed) << "the welcome again, to the seat's address alone";
        if (keyed)
        {
            const std::vector<uint8_t> held = DataDatagram(&four, 1);
            EXPECT_EQ(DeliverVector(&host, STRANGER, held, &reply), 4);
            EXPECT_TRUE(reply.empty());
            EXPECT_EQ(DeliverVector(&host, four.address, held), -1) << "a second time";
            EXPECT_EQ(DeliverVector(&host, four.address, DataDatagram(&four, 1)), 4);
            EXPECT_EQ(host.peers.address[4].port, four.address.port);
        }
    }
}

// One nearer the host than seat 2's node sends each of its datagrams first, byte for byte, from
// addresses of his own, and passes on to the node, in the host's name, whatever comes back
// there, so the node would answer any probe sent there. Being first proves nothing: under a key
// his copies are taken, yet the seat's traffic stays with its node, which keeps up, and his
// addresses get nothing at all. Without a key the seat is where the handshake bound it, and
// his copies are refused.
TEST_P(NetSeatsTest, CopiesSentFirstFromElsewhereLeaveTheSeatWithItsNode)
{
    const bool keyed = GetParam()[0] != '\0';
    // From one address, then from four after each datagram, then from many in turn.
    for (const uint16_t addresses : {1, 4, 6})
    {
        SCOPED_TRACE(addresses);
        size_t tostranger = 0;
        for (int32_t i = 0; i < 200; i++)
        {
            host.peers.now += 20;
            const std::vector<uint8_t> d = DataDatagram(&two, 1);
            std::vector<uint8_t> reply;
            for (uint16_t a = 0; a < (addresses == 4 ? 4 : 1); a++)
            {
                const uint16_t at = addresses == 4 ? a : static_cast<uint16_t>(i % addresses);
                const netaddress_t from = {STRANGER.host,
                                           static_cast<uint16_t>(STRANGER.port + at)};
                EXPECT_EQ(DeliverVector(&host, from, d, &reply), keyed && a == 0 ? 2 : -1) << i;
                tostranger += reply.size();
                if (!reply.empty())
                {
                    std::vector<uint8_t> answer;
                    DeliverVector(&two, host.address, reply, &answer);
                    DeliverVector(&host, from, answer);
                }
            }
            EXPECT_EQ(DeliverVector(&host, two.address, d, &reply), keyed ? -1 : 2)
                << "the node's own, second";
            EXPECT_TRUE(reply.empty());
            netaddress_t to;
            ASSERT_TRUE(NET_SeatAddress(&host.peers, 2, &to));
            EXPECT_EQ(to.port, two.address.port) << i;
        }
        EXPECT_EQ(tostranger, 0u);
    }
}

// The node whose packets come from an address and its answers to probes sent there.
struct movingnode_t
{
    netend_t *host;
    netend_t *node;
    netaddress_t at;
};

// One packet of the node from where it is now; a probe it draws is answered from there.
int32_t SendFrom(movingnode_t *m, std::vector<uint8_t> *probe = nullptr)
{
    std::vector<uint8_t> reply, answer;
    const int32_t sender = DeliverVector(m->host, m->at, DataDatagram(m->node, 1), &reply);
    if (!reply.empty())
    {
        DeliverVector(m->node, m->host->address, reply, &answer);
        EXPECT_EQ(answer.size(), reply.size());
        DeliverVector(m->host, m->at, answer);
    }
    if (probe != nullptr)
    {
        *probe = reply;
    }
    return sender;
}

netaddress_t SeatAt(const netend_t &host, int32_t seat)
{
    netaddress_t to = {};
    EXPECT_TRUE(NET_SeatAddress(&host.peers, seat, &to));
    return to;
}

// A node whose address changes under a key (a router that maps it anew) is followed once the
// address it left has been silent for a while and it has answered, from its new address, a
// probe sent there; until then the host goes on sending where it was. An answer passed on
// from elsewhere validates nothing. When the new address falls silent in turn and the node is
// heard at the old one again, the seat goes back there the same way.
TEST_P(NetSeatsTest, ANodeThatMovesIsFollowedOnceItsAddressFallsSilent)
{
    const netaddress_t moved = {0x0100007Fu, 41002};
    movingnode_t node = {&host, &two, two.address};
    host.peers.now = 100;
    EXPECT_EQ(SendFrom(&node), 2);
    node.at = moved;
    std::vector<uint8_t> probe, answer;
    if (GetParam()[0] == '\0')
    {
        // Without a key a seat never moves.
        host.peers.now += 10 * PATHSILENTMS;
        EXPECT_EQ(SendFrom(&node, &probe), -1);
        EXPECT_TRUE(probe.empty());
        EXPECT_EQ(SeatAt(host, 2).port, two.address.port);
        return;
    }
    host.peers.now += PATHDOUBTMS - 1;
    EXPECT_EQ(SendFrom(&node, &probe), 2);
    EXPECT_TRUE(probe.empty()) << "while the seat's address keeps up";
    host.peers.now += 1;
    EXPECT_EQ(DeliverVector(&host, moved, DataDatagram(&two, 1), &probe), 2);
    ASSERT_FALSE(probe.empty()) << "in doubt";
    // The node's answer passed on by a stranger, from his address or from another the host
    // probed, shows only that the node got the probe: the host probes again later.
    DeliverVector(&two, host.address, probe, &answer);
    DeliverVector(&host, STRANGER, answer);
    EXPECT_EQ(SeatAt(host, 2).port, two.address.port);
    // A packet from the new address every 100 ms: the node answers what it draws, from there.
    int32_t probes = 1;
    for (uint32_t ms = PATHDOUBTMS; ms < PATHSILENTMS - 100; ms += 100)
    {
        host.peers.now += 100;
        EXPECT_EQ(SendFrom(&node, &probe), 2);
        probes += probe.empty() ? 0 : 1;
        EXPECT_EQ(SeatAt(host, 2).port, two.address.port) << "before the silence has lasted";
    }
    EXPECT_EQ(probes, 2) << "the one passed on, then the one answered from there; no more";
    host.peers.now += 100;
    EXPECT_EQ(SendFrom(&node), 2);
    EXPECT_EQ(SeatAt(host, 2).port, moved.port);
    // The old address back, the new one silent: the seat goes back once that has lasted.
    node.at = two.address;
    host.peers.now += PATHDOUBTMS;
    EXPECT_EQ(SendFrom(&node, &probe), 2);
    EXPECT_FALSE(probe.empty());
    EXPECT_EQ(SeatAt(host, 2).port, moved.port);
    host.peers.now += PATHSILENTMS;
    EXPECT_EQ(SendFrom(&node), 2);
    EXPECT_EQ(SeatAt(host, 2).port, two.address.port);
}

// A node that really moves, with a stranger who sends each of its datagrams again from six
// addresses of his own, passes the probes sent there to the node and sends its answers back
// from where they went: the seat's probes stay at four a second whatever the addresses, none of
// them gets more bytes than came from it, and the node, whose own answer came first, takes the
// seat where it now is.
TEST_P(NetSeatsTest, ProbesInADoubtStayFewWhateverTheAddresses)
{
    if (GetParam()[0] == '\0')
    {
        return;
    }
    const netaddress_t moved = {0x0100007Fu, 41002};
    movingnode_t node = {&host, &two, two.address};
    host.peers.now = 100;
    EXPECT_EQ(SendFrom(&node), 2);
    node.at = moved;
    size_t from[6] = {}, to[6] = {};
    int32_t probes = 0;
    for (uint32_t ms = 0; ms < PATHSILENTMS + PATHDOUBTMS && SeatAt(host, 2).port != moved.port;
         ms += 20)
    {
        host.peers.now += 20;
        std::vector<uint8_t> probe;
        const std::vector<uint8_t> d = DataDatagram(&two, 1);
        std::vector<std::pair<netaddress_t, std::vector<uint8_t>>> sent = {{moved, d}};
        for (uint16_t a = 0; a < 6; a++)
        {
            sent.push_back({{STRANGER.host, static_cast<uint16_t>(STRANGER.port + a)}, d});
        }
        for (size_t i = 0; i < sent.size(); i++)
        {
            DeliverVector(&host, sent[i].first, sent[i].second, &probe);
            probes += probe.empty() ? 0 : 1;
            if (i > 0)
            {
                from[i - 1] += d.size();
                to[i - 1] += probe.size();
            }
            if (!probe.empty())
            {
                std::vector<uint8_t> answer;
                DeliverVector(&two, host.address, probe, &answer);
                DeliverVector(&host, sent[i].first, answer);
            }
        }
    }
    EXPECT_EQ(SeatAt(host, 2).port, moved.port);
    EXPECT_LE(probes, static_cast<int32_t>(PATHSILENTMS / PROBEMS) + 1);
    for (size_t a = 0; a < 6; a++)
    {
        EXPECT_LE(to[a], from[a]) << "address " << a;
    }
}

// A probe's nonce is used once, in the doubt it was sent in: the answer again, or kept until the
// seat's address falls silent another time, keeps no address live and moves nothing, while
// answers to old probes, re-sent every 1.9 s from where the seat was, keep it there no longer.
TEST_P(NetSeatsTest, ReplayedAnswersKeepNoAddressLive)
{
    if (GetParam()[0] == '\0')
    {
        return;
    }
    const netaddress_t moved = {0x0100007Fu, 41002};
    movingnode_t atnode = {&host, &two, two.address};
    host.peers.now = 100;
    EXPECT_EQ(SendFrom(&atnode), 2);
    // A doubt, in which a copy from elsewhere draws a probe and its answer; then the node's
    // address is heard again, and the doubt ends.
    host.peers.now += PATHDOUBTMS;
    std::vector<uint8_t> probe, answer, none;
    EXPECT_EQ(DeliverVector(&host, moved, DataDatagram(&two, 1), &probe), 2);
    ASSERT_FALSE(probe.empty());
    DeliverVector(&two, host.address, probe, &answer);
    DeliverVector(&host, moved, answer);
    EXPECT_EQ(SendFrom(&atnode), 2);
    // A new doubt: the old answer, again and again, moves nothing.
    for (uint32_t ms = 0; ms < 3 * PATHSILENTMS; ms += 1900)
    {
        host.peers.now += 1900;
        EXPECT_EQ(DeliverVector(&host, moved, answer, &none), -1);
        EXPECT_TRUE(none.empty());
    }
    EXPECT_EQ(SeatAt(host, 2).port, two.address.port);
    // The node moves there for real, and then back; the answers it gave there, re-sent from
    // there, do not keep the seat there once the address has gone silent.
    movingnode_t node = {&host, &two, moved};
    for (uint32_t ms = 0; ms <= PATHSILENTMS; ms += 100)
    {
        host.peers.now += 100;
        SendFrom(&node, &probe);
        answer = probe.empty() ? answer : probe;
    }
    ASSERT_EQ(SeatAt(host, 2).port, moved.port);
    DeliverVector(&two, host.address, answer, &answer);
    node.at = two.address;
    for (uint32_t ms = 0; ms <= PATHSILENTMS + PATHDOUBTMS; ms += 100)
    {
        host.peers.now += 100;
        SendFrom(&node);
        if (ms % 1900 < 100)
        {
            DeliverVector(&host, moved, answer);
        }
    }
    EXPECT_EQ(SeatAt(host, 2).port, two.address.port);
}

// One who won the race for the seat's handshake holds its address with a copy of one of the
// node's packets every 1.9 s, and sends the node nothing: his address is never silent for long,
// but it falls behind the packets coming from the node's own, which then takes the seat. Until
// then the node's address draws only probes, fewer bytes than came from it.
TEST_P(NetSeatsTest, AnAddressHeldWithAFewCopiesLosesTheSeat)
{
    if (GetParam()[0] == '\0')
    {
        return;
    }
    const netaddress_t real = {0x0100007Fu, 41002};
    size_t fromnode = 0, tonode = 0;
    int32_t sent = 0;
    for (; sent < 500 && SeatAt(host, 2).port != real.port; sent++)
    {
        host.peers.now += 20;
        std::vector<uint8_t> probe;
        const std::vector<uint8_t> d = DataDatagram(&two, 1);
        EXPECT_EQ(DeliverVector(&host, real, d, &probe), 2);
        fromnode += d.size();
        tonode += probe.size();
        if (!probe.empty())
        {
            std::vector<uint8_t> answer;
            DeliverVector(&two, host.address, probe, &answer);
            DeliverVector(&host, real, answer);
        }
        if (sent % 95 == 0)
        {
            DeliverVector(&host, two.address, d);
        }
    }
    EXPECT_EQ(SeatAt(host, 2).port, real.port);
    EXPECT_LT(sent, 2 * (PATHBEHINDBYTES - PATHLEADFLOOR) / 70) << "a few seconds' packets";
    EXPECT_LE(tonode, fromnode);
}

// Every player calls before the host listens; one who saw their hellos sends each, unchanged,
// from the next player's address as the host opens. A hello binds and marks nothing, so each
// player still takes his own seat from his own address.
TEST_P(NetCallersTest, HellosFromANeighboursAddressKeepNobodyOut)
{
    std::vector<std::vector<uint8_t>> hellos;
    for (netend_t &node : nodes)
    {
        hellos.emplace_back(MAXDATAGRAMBYTES);
        hellos.back().resize(
            static_cast<size_t>(NET_JoinDatagram(&node.peers, &node.config, hellos.back().data())));
    }
    for (size_t i = 0; i < nodes.size(); i++)
    {
        DeliverVector(&host, nodes[(i + 1) % nodes.size()].address, hellos[i]);
    }
    for (netend_t &node : nodes)
    {
        CallUntilWelcomed(&host, &node, 1);
    }
    for (netend_t &node : nodes)
    {
        SCOPED_TRACE(node.config.player);
        EXPECT_TRUE(node.peers.joined);
        EXPECT_TRUE(host.peers.bound[node.config.player]);
        EXPECT_EQ(host.peers.address[node.config.player].port, node.address.port);
    }
}

// A stranger who saw the session sends one datagram as seat 2 from its own address, numbered
// as far ahead as can be: without a key it is refused, so the seat's real ones still count.
// With a key only the seat itself could have sent it, so a long loss is taken up again.
TEST_P(NetSeatsTest, OneDatagramFarAheadDoesNotEndTheSeat)
{
    const bool keyed = GetParam()[0] != '\0';
    if (!keyed)
    {
        const std::vector<uint8_t> jump =
            Forge(DG_DATA, 2, host.peers.session, 0xFFFFFFFFu, {PKT_PAUSE, 0, 0}, 1);
        EXPECT_EQ(DeliverVector(&host, two.address, jump), -1);
        EXPECT_EQ(DeliverVector(&host, two.address, DataDatagram(&two, 1)), 2);
        return;
    }
    for (int32_t lost = 0; lost < 2 * SEQUENCEWINDOW; lost++)
    {
        DataDatagram(&two, 1);
    }
    EXPECT_EQ(DeliverVector(&host, two.address, DataDatagram(&two, 1)), 2);
}

std::string KeyName(const testing::TestParamInfo<const char *> &info)
{
    return info.param[0] != '\0' ? "Keyed" : "NoKey";
}
INSTANTIATE_TEST_SUITE_P(KeyOrNone, NetSeatsTest, testing::Values("", "red fox"), KeyName);
INSTANTIATE_TEST_SUITE_P(KeyOrNone, NetCallersTest, testing::Values("", "red fox"), KeyName);

// No reply, to a datagram of any kind, real or forged, is longer than what drew it: nobody can
// aim more bytes than he sends at a forged address through the host or a joining node.
TEST(NetReflection, NoReplyIsLongerThanItsDatagram)
{
    for (const char *key : {"", "red fox"})
    {
        SCOPED_TRACE(key);
        netend_t host;
        netend_t node;
        MakeHostEnd(&host, 3, key);
        MakeNodeEnd(&node, 3, 2, key, &host, 40002);
        // The real handshake, step by step, and every step again.
        std::vector<uint8_t> step(MAXDATAGRAMBYTES);
        step.resize(static_cast<size_t>(NET_JoinDatagram(&node.peers, &node.config, step.data())));
        std::vector<std::vector<uint8_t>> steps;
        for (int32_t i = 0; i < 4 && !step.empty(); i++)
        {
            steps.push_back(step);
            std::vector<uint8_t> reply;
            DeliverVector(i % 2 == 0 ? &host : &node, i % 2 == 0 ? node.address : host.address,
                          step, &reply);
            EXPECT_LE(reply.size(), step.size()) << "step " << i;
            step = reply;
        }
        ASSERT_EQ(steps.size(), 4u);
        ASSERT_TRUE(node.peers.joined);
        steps.push_back(DataDatagram(&node, 1));
        steps.push_back(DataDatagram(&host, 2));
        const uint64_t s = host.peers.session;
        for (int32_t kind = 0; kind < NUMDATAGRAMKINDS; kind++)
        {
            for (size_t body : {0, 3, 16, 32, 33, 64})
            {
                for (int32_t recipient : {1, 2, DG_ANYHOST})
                {
                    steps.push_back(Forge(kind, 2, kind == DG_HELLO ? 0 : s, 0,
                                          std::vector<uint8_t>(body), recipient));
                    steps.push_back(Forge(kind, 1, s, 0, std::vector<uint8_t>(body), recipient));
                }
            }
        }
        for (const auto &d : steps)
        {
            for (netend_t *to : {&host, &node})
            {
                std::vector<uint8_t> reply;
                DeliverVector(to, to == &host ? node.address : host.address, d, &reply);
                EXPECT_LE(reply.size(), d.size())
                    << "kind " << static_cast<int32_t>(d[DATAGRAM_KIND]) << " of " << d.size();
            }
        }
    }
}

TEST(NetSettings, KeyIsTheRestOfTheLine)
{
    netconfig_t c;
    NET_DefaultConfig(&c);
    char error[120];
    EXPECT_TRUE(NET_ParseConfigLine(&c, "key   a red fox\tat dawn  \n", error, sizeof(error)));
    EXPECT_STREQ(c.key, "a red fox\tat dawn");
    const std::string longkey = "key " + std::string(128, 'k');
    EXPECT_FALSE(NET_ParseConfigLine(&c, longkey.c_str(), error, sizeof(error)));
    EXPECT_FALSE(NET_ParseConfigLine(&c, "session 5", error, sizeof(error)))
        << "the host draws the session";

    setenv("KORV_NET", "/nonexistent-korvnet.cfg", 1);
    EXPECT_FALSE(NET_ReadConfig(&c, error, sizeof(error)));
    unsetenv("KORV_NET");
    setenv("KORV_NET_PLAYERS", "2", 1);
    setenv("KORV_NET_KEY", "from the environment", 1);
    EXPECT_TRUE(NET_ReadConfig(&c, error, sizeof(error))) << error;
    EXPECT_STREQ(c.key, "from the environment");
    unsetenv("KORV_NET_KEY");
    unsetenv("KORV_NET_PLAYERS");
}

// A port written in the host's address wins over a port setting, whichever of the file and
// the environment says either, and in whatever order.
TEST(NetSettings, APortInTheHostWinsOverThePortSetting)
{
    struct
    {
        const char *file, *host, *port;
        int32_t called;
    } const cases[] = {
        {"", "127.0.0.1:6761", "6760", 6761},
        {"host 127.0.0.1:6761\nport 6760\n", nullptr, nullptr, 6761},
        {"port 6760\nhost 127.0.0.1:6761\n", nullptr, nullptr, 6761},
        {"host 127.0.0.1:6761\n", nullptr, "6760", 6761},
        {"port 6761\n", "127.0.0.1", nullptr, 6761},
        {"host 127.0.0.1\nport 6760\n", nullptr, nullptr, 6760},
    };
    const std::string path = testing::TempDir() + "korvnet-ports.cfg";
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + (c.host ? c.host : "-") + " " + (c.port ? c.port : "-"));
        FILE *file = fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(c.file, file);
        fclose(file);
        setenv("KORV_NET", path.c_str(), 1);
        c.host != nullptr ? setenv("KORV_NET_HOST", c.host, 1) : unsetenv("KORV_NET_HOST");
        c.port != nullptr ? setenv("KORV_NET_PORT", c.port, 1) : unsetenv("KORV_NET_PORT");
        netconfig_t config;
        char error[120] = {};
        EXPECT_TRUE(NET_ReadConfig(&config, error, sizeof(error))) << error;
        EXPECT_EQ(config.port, c.called);
    }
    unsetenv("KORV_NET");
    unsetenv("KORV_NET_HOST");
    unsetenv("KORV_NET_PORT");
    remove(path.c_str());
}
} // namespace
