// The UDP driver's framing: seats bound by a handshake, sessions nobody guesses, the game key's
// MAC, and late datagrams taken once within a window.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "core/kv_crc.h"
#include "netdrv_fixture.h"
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
std::vector<uint8_t> Forge(int32_t kind, int32_t sender, uint64_t session, uint32_t sequence,
                           std::vector<uint8_t> body = {1, 0, 0})
{
    std::vector<uint8_t> d(DATAGRAMHEADERBYTES);
    WriteLE32(d.data(), NETMAGIC);
    d[4] = static_cast<uint8_t>(kind);
    WriteLE16(d.data() + 6, static_cast<uint16_t>(sender));
    WriteLE32(d.data() + 8, static_cast<uint32_t>(session));
    WriteLE32(d.data() + 12, static_cast<uint32_t>(session >> 32));
    WriteLE32(d.data() + 16, sequence);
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
    DeliverVector(&node, host.address, Forge(DG_CHALLENGE, 1, 1234, 0, std::vector<uint8_t>(32)));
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
        bool taken;
    } const steps[] = {
        {0, false},   {1, true},     {3, true},           {2, true},     {2, false},
        {3, false},   {1000, true},  {4, true},           {4, false},    {1023, true},
        {2023, true}, {1000, false}, {999, false},        {3048, true},  {2024, false},
        {3047, true}, {3047, false}, {0xFFFFFFFFu, true}, {3048, false},
    };
    for (const auto &s : steps)
    {
        EXPECT_EQ(NET_TakeSequence(&window, s.sequence), s.taken) << s.sequence;
    }
    // In order, past the window's size many times over, and each pair swapped.
    for (const bool swapped : {false, true})
    {
        window = {};
        for (uint32_t seq = 1; seq < 5 * SEQUENCEWINDOW; seq += 2)
        {
            EXPECT_TRUE(NET_TakeSequence(&window, swapped ? seq + 1 : seq)) << seq;
            EXPECT_TRUE(NET_TakeSequence(&window, swapped ? seq : seq + 1)) << seq;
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
} // namespace
