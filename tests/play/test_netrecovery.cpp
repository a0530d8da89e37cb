// Every lost command comes back in the end: whoever still has it answers, every wait asks again
// for as long as it lacks something, and a damaged datagram costs no more than itself.
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "net_fixture.h"
#include "netdrv_fixture.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

namespace
{
constexpr int32_t BARE = 8;

void PutCommand(uint8_t *at, int32_t type, int32_t time)
{
    packetheader_t header = {static_cast<uint8_t>(type), time};
    WritePacketHeader(at, &header);
}

// A server packet of bare commands for every player.
std::vector<uint8_t> ServerPacket(int32_t time)
{
    std::vector<uint8_t> p(static_cast<size_t>(PACKED_COMMANDS + BARE * numplayers), 0);
    PutCommand(p.data(), PKT_SERVER, time);
    p[SERVER_COUNT] = static_cast<uint8_t>(numplayers);
    for (int32_t i = 0; i < numplayers; i++)
    {
        PutCommand(p.data() + PACKED_COMMANDS + BARE * i, PKT_NO_CONTROL, time);
    }
    return p;
}

std::vector<uint8_t> Bare(int32_t time)
{
    std::vector<uint8_t> p(BARE, 0);
    PutCommand(p.data(), PKT_NO_CONTROL, time);
    return p;
}

struct request_t
{
    int32_t node, time, count;
};

// The resend requests sent from the index on.
std::vector<request_t> RequestsSent(size_t from = 0)
{
    std::vector<request_t> out;
    for (size_t i = from; i < fakenet.sent.size(); i++)
    {
        auto p = SentPayload(fakenet.sent[i]);
        if (p[0] == PKT_RESEND_REQUEST)
        {
            out.push_back({fakenet.sent[i].node, PacketTime(p.data()), p[RESEND_COUNT]});
        }
    }
    return out;
}

// The far end of a client or a modem player, played by the driver hook: it drops its first
// `lost` answers, then answers every request with a fix-up of what it asked for, up to `have`.
struct answerer_t
{
    bool server = true; // a network server answers with server packets, a modem peer commands
    int32_t lost = 0;
    int32_t have = 0; // the last tic the far end has
    size_t seen = 0;
    int32_t requests = 0;
    int32_t lastcount = 0;
};
answerer_t answerer;

void AnswerRequests()
{
    while (answerer.seen < fakenet.sent.size())
    {
        auto p = SentPayload(fakenet.sent[answerer.seen++]);
        if (p[0] != PKT_RESEND_REQUEST)
        {
            continue;
        }
        answerer.requests++;
        answerer.lastcount = p[RESEND_COUNT];
        if (answerer.lost > 0)
        {
            answerer.lost--;
            continue;
        }
        const int32_t from = PacketTime(p.data());
        std::vector<uint8_t> fixup(PACKED_COMMANDS, 0);
        PutCommand(fixup.data(), PKT_FIXUP, from);
        int32_t count = 0;
        for (int32_t t = from; t < from + p[RESEND_COUNT] && t <= answerer.have; t++, count++)
        {
            auto entry = answerer.server ? ServerPacket(t) : Bare(t);
            fixup.insert(fixup.end(), entry.begin(), entry.end());
        }
        fixup[FIXUP_COUNT] = static_cast<uint8_t>(count);
        fixup.resize(fixup.size() < 12 ? 12 : fixup.size());
        // The node answers arrive from is the server (driver node 1) or the modem peer.
        DeliverFake(answerer.server ? 1 : 0, fixup.data(), static_cast<int32_t>(fixup.size()));
    }
}

struct NetRecoveryTest : NetNodeTest
{
    void SetUp() override
    {
        NetNodeTest::SetUp();
        answerer = {};
    }
    // The clock runs, so that deadlines pass.
    void Join(int32_t gametype, int32_t players, int32_t driverplayer, bool client)
    {
        NetNodeTest::Join(gametype, players, driverplayer, client);
        StartControlClock();
    }
};

// A node behind asks for tics the answering node has already run, or built longer ago than a
// ring's length after the game began: they are still in its ring, and it answers.
TEST_F(NetRecoveryTest, AnswersComeFromAnywhereInTheRing)
{
    struct
    {
        const char *who;
        int32_t gametype, players, driverplayer;
        int32_t built;       // tics built (server packets on a server, own commands elsewhere)
        int32_t executed;    // tics this node's world has run
        int32_t asked;       // the first tic asked for, from the start
        int32_t asker, node; // the asking player, and the driver node the answer goes to
    } cases[] = {
        {"a modem player, for tics it has run", 2, 2, 0, 10, 6, 2, 1, 1},
        {"a playing server, for tics its own world has run", 1, 3, 1, 10, 6, 2, 2, 3},
        {"a standalone server, a ring's length after the start", 1, 3, 0, 300, 0, 290, 1, 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.who);
        Join(c.gametype, c.players, c.driverplayer, false);
        const int32_t start = oldpolltime;
        for (int32_t t = start; t < start + c.built; t++)
        {
            if (isserver)
            {
                auto p = ServerPacket(t);
                memcpy(serverpackets + CommandSlotIndex(t) * serverslotsize, p.data(), p.size());
            }
            else
            {
                PutCommand(LocalCommand(t), PKT_NO_CONTROL, t);
            }
        }
        (isserver ? serverupdatetime : controlupdatetime) = start + c.built;
        oldpolltime = executetime = start + c.executed;
        fakenet.sent.clear();
        uint8_t request[12] = {};
        PutCommand(request, PKT_RESEND_REQUEST, start + c.asked);
        request[RESEND_COUNT] = 3;
        ProcessResendRequest(request, c.asker);
        ASSERT_EQ(fakenet.sent.size(), 1u);
        auto answer = SentPayload(fakenet.sent[0]);
        EXPECT_EQ(fakenet.sent[0].node, c.node);
        EXPECT_EQ(answer[0], PKT_FIXUP);
        EXPECT_EQ(PacketTime(answer.data()), start + c.asked);
        EXPECT_EQ(answer[FIXUP_COUNT], 3);
        StopControlClock();
        FreeCommandRings();
    }
}

// A playing server looks for missing commands on every call and gives up at once each time:
// its deadline still passes, and it asks again every 11 tics until the command comes.
TEST_F(NetRecoveryTest, PlayingServerAsksAgainUntilTheCommandComes)
{
    Join(1, 3, 1, false);
    const int32_t t = serverupdatetime;
    AddSubPacket(Bare(t).data(), 1);
    fakenet.sent.clear();
    for (int32_t tic = 0; tic < 60; tic++)
    {
        UpdateClientControls();
        PassOneTic();
    }
    const auto requests = RequestsSent();
    ASSERT_GE(requests.size(), 2u) << "asked once, and again when nothing came";
    for (const auto &r : requests)
    {
        EXPECT_EQ(r.node, 3) << "only player 2 is missing";
        EXPECT_EQ(r.time, t);
    }
    // The answer, a fix-up of the one command, completes the tic.
    std::vector<uint8_t> fixup(PACKED_COMMANDS, 0);
    PutCommand(fixup.data(), PKT_FIXUP, t);
    fixup[FIXUP_COUNT] = 1;
    auto command = Bare(t);
    fixup.insert(fixup.end(), command.begin(), command.end());
    DeliverFake(3, fixup.data(), static_cast<int32_t>(fixup.size()));
    fakenet.sent.clear();
    for (int32_t tic = 0; tic < 3 && serverupdatetime == t; tic++)
    {
        UpdateClientControls();
        PassOneTic();
    }
    EXPECT_GT(serverupdatetime, t);
}

// A run of lost packets, the request for them lost too, then the answer lost: the waiting node
// asks again for the whole run, at every deadline, until the answer arrives.
TEST_F(NetRecoveryTest, WaitingNodeAsksAgainForEveryMissingTic)
{
    struct
    {
        const char *who;
        int32_t gametype, players, driverplayer;
        bool client;
        int32_t farnode; // the driver node the far end's packets come from
    } cases[] = {
        {"a network client", 1, 3, 2, true, 1},
        {"a modem player", 2, 2, 1, false, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.who);
        Join(c.gametype, c.players, c.driverplayer, c.client);
        const int32_t t = oldpolltime;
        answerer = {};
        answerer.server = networkmode != 0;
        answerer.lost = 2;
        answerer.have = t + 3;
        // Only the fourth tic arrives; the gap is asked for at once.
        auto fourth = networkmode ? ServerPacket(t + 3) : Bare(t + 3);
        DeliverFake(c.farnode, fourth.data(), static_cast<int32_t>(fourth.size()));
        fakenet.onrequest = AnswerRequests;
        ProcessTicCommands();
        fakenet.onrequest = nullptr;
        EXPECT_GE(answerer.requests, 3) << "the gap, then a deadline each for two lost answers";
        EXPECT_EQ(answerer.lastcount, 3) << "the last request still covers the whole run";
        for (int32_t tic = t + 1; tic <= t + 3; tic++)
        {
            EXPECT_EQ(commandstatus[CommandSlotIndex(tic)], TIC_READY) << tic - t;
        }
        StopControlClock();
        FreeCommandRings();
    }
}

// A damaged header byte, of any field, loses that datagram only: the next one from its sender
// is taken. A damaged payload is the program's to find, so it passes the driver.
TEST_F(NetRecoveryTest, DamagedHeaderCostsOnlyItsDatagram)
{
    netend_t host;
    netend_t node;
    MakeHostEnd(&host, 3, "");
    MakeNodeEnd(&node, 3, 2, "", &host, 40002);
    Handshake(&host, &node);
    for (int32_t at = 0; at < DATAGRAMHEADERBYTES + 8; at++)
    {
        SCOPED_TRACE(at);
        std::vector<uint8_t> datagram = DataDatagram(&node, 1);
        datagram[static_cast<size_t>(at)] ^= 0x5A;
        const int32_t length = static_cast<int32_t>(datagram.size());
        EXPECT_EQ(Deliver(&host, node.address, datagram.data(), length),
                  at < DATAGRAMHEADERBYTES ? -1 : 2);
        datagram = DataDatagram(&node, 1);
        EXPECT_EQ(
            Deliver(&host, node.address, datagram.data(), static_cast<int32_t>(datagram.size())),
            2);
    }
}

// A player silent past the time-out is said to leave once, however often the server looks
// before his quit is built.
TEST_F(NetRecoveryTest, SilentPlayerLeavesWithOneMessage)
{
    Join(1, 3, 1, false);
    const int32_t t = serverupdatetime;
    AddSubPacket(Bare(t).data(), 0);
    testing::internal::CaptureStdout();
    int32_t next = t;
    for (uint32_t waited = 0; waited < NETTIMEOUTMS + 6000; waited += NETTIMEOUTMS / 20)
    {
        // Driver node 2 is player 1, who keeps playing; player 2 says nothing.
        DeliverFake(2, Bare(next++).data(), BARE);
        ReadIncomingPackets();
        DelayMilliseconds(NETTIMEOUTMS / 20);
    }
    fflush(stdout);
    const std::string said = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = said.find("has not answered"); at != std::string::npos;
         at = said.find("has not answered", at + 1))
    {
        lines++;
    }
    EXPECT_EQ(lines, 1u) << said;
    // Counted from 1, as the players read it.
    EXPECT_NE(said.find("player#3 has not answered"), std::string::npos) << said;
}
} // namespace
