// What a node does with packets it cannot use and with peers that fail: nothing from outside is
// used beyond the rings, a player who goes leaves on the same tic everywhere, and no wait lasts
// for ever.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testsupport.h"
#include "net_fixture.h"
#include "netdrv_fixture.h"
#include "play/kv_battle.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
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

std::vector<uint8_t> Bare(int32_t type, int32_t time)
{
    std::vector<uint8_t> p(BARE, 0);
    PutCommand(p.data(), type, time);
    return p;
}

// A server packet of one command per player, player `who` sending `type`.
std::vector<uint8_t> ServerPacket(int32_t time, int32_t who = -1, int32_t type = PKT_NO_CONTROL)
{
    std::vector<uint8_t> p(static_cast<size_t>(PACKED_COMMANDS + BARE * numplayers), 0);
    PutCommand(p.data(), PKT_SERVER, time);
    p[SERVER_COUNT] = static_cast<uint8_t>(numplayers);
    for (int32_t i = 0; i < numplayers; i++)
    {
        PutCommand(p.data() + PACKED_COMMANDS + BARE * i, i == who ? type : PKT_NO_CONTROL, time);
    }
    return p;
}

// Time steps in 32 bits as a sender's would, wrapping.
int32_t After(int32_t time, int32_t tics)
{
    return static_cast<int32_t>(static_cast<uint32_t>(time) + static_cast<uint32_t>(tics));
}

std::vector<uint8_t> Fixup(int32_t time, int32_t count, bool serverentries)
{
    std::vector<uint8_t> p(PACKED_COMMANDS, 0);
    PutCommand(p.data(), PKT_FIXUP, time);
    p[FIXUP_COUNT] = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; i++)
    {
        auto entry =
            serverentries ? ServerPacket(After(time, i)) : Bare(PKT_NO_CONTROL, After(time, i));
        p.insert(p.end(), entry.begin(), entry.end());
    }
    p.resize(p.size() < 12 ? 12 : p.size());
    return p;
}

std::vector<uint8_t> Request(int32_t time, int32_t count)
{
    std::vector<uint8_t> p(12, 0);
    PutCommand(p.data(), PKT_RESEND_REQUEST, time);
    p[RESEND_COUNT] = static_cast<uint8_t>(count);
    return p;
}

std::vector<uint8_t> SyncCheck(int32_t time)
{
    std::vector<uint8_t> p(28, 0);
    PutCommand(p.data(), PKT_SYNC_CHECK, time);
    WriteLE32(p.data() + SYNCCHECK_TIME, static_cast<uint32_t>(time));
    return p;
}

struct role_t
{
    const char *name;
    int32_t gametype, players, driverplayer;
    bool client;
    int32_t from; // the driver node the packets come from
};
const role_t roles[] = {
    {"client", 1, 3, 2, true, 1},
    {"playing server", 1, 3, 1, false, 2},
    {"standalone server", 1, 3, 0, false, 2},
    {"modem player", 2, 2, 1, false, 0},
};

using NetFaultTest = NetNodeTest;

// Times, counts and spans from packets stay within the rings' reach whatever they say: the
// sanitizer build stops at the first signed overflow, and the marks never run away.
TEST_F(NetFaultTest, WildTimesAndCountsAreNeverUsedBeyondTheRings)
{
    for (const role_t &role : roles)
    {
        Join(role.gametype, role.players, role.driverplayer, role.client);
        StartControlClock();
        const int32_t base = isserver ? serverupdatetime : oldpolltime;
        const bool serverentries = networkmode && !isserver;
        const int32_t times[] = {INT32_MAX,  INT32_MAX - 1, INT32_MIN,
                                 base - 300, base + 255,    base + 256};
        for (int32_t t : times)
        {
            const std::vector<uint8_t> packets[] = {
                Fixup(t, 2, serverentries), Fixup(t, 30, false), Request(t, 255),
                Bare(PKT_NO_CONTROL, t),    ServerPacket(t),     SyncCheck(t),
            };
            for (const auto &p : packets)
            {
                FeedReceivedPacket(role.from, p.data(), static_cast<int32_t>(p.size()), false);
            }
        }
        // A sender creeping a ring's length ahead each time drags no mark along with it.
        for (int32_t i = 1; i <= 40; i++)
        {
            auto p =
                serverentries ? ServerPacket(base + 255 * i) : Bare(PKT_NO_CONTROL, base + 255 * i);
            FeedReceivedPacket(role.from, p.data(), static_cast<int32_t>(p.size()), false);
        }
        for (int32_t n = 0; n < numplayers; n++)
        {
            const int64_t distance = static_cast<int64_t>(lastcommandtime[n]) - base;
            EXPECT_LT(distance, 2 * COMMANDRINGSLOTS) << role.name << " node " << n;
            EXPECT_GT(distance, -2 * COMMANDRINGSLOTS) << role.name << " node " << n;
        }
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// The server's own world executes a quitting player's last tic as every client does: his last
// motion, the message, and only then his leave. Else the sync check parts them.
TEST_F(NetFaultTest, PlayingServerRunsAQuittersLastTicLikeItsClients)
{
    Room({"#####", "#P..#", "#...#", "#####"});
    Join(1, 3, 1, false);
    ASSERT_TRUE(isserver && !standaloneserver);
    Spawn(2, 3, 1, 0);
    Spawn(3, 3, 1, 1);
    actor_t *quitter = Spawn(3, 2, 1, 2);
    StartControlClock();
    const int32_t t = serverupdatetime;
    AddSubPacket(Bare(PKT_NO_CONTROL, t).data(), 0);
    AddSubPacket(Bare(PKT_NO_CONTROL, t).data(), 1);
    AddSubPacket(Bare(PKT_QUIT, t).data(), 2);
    // His command of the tic before set him moving: he has played.
    playerstates[2].dmx = 0x2000;
    seatplayed[2] = SEAT_PLAYED;
    controlupdatetime = t + 2;
    SetGameClock(t);
    UpdateGameServer();
    // Its own server packet comes back to it through the driver, as to every player.
    UnpackServerPacket(serverpackets + CommandSlotIndex(t) * serverslotsize);
    EXPECT_FALSE(ServerWaitsFor(2));
    EXPECT_EQ(playerstatus[2], PLAYER_IN_GAME);

    oldpolltime = executetime = t;
    const int32_t momx = quitter->momx;
    ApplyPlayerCommand(quitter);
    EXPECT_EQ(quitter->momx, momx + 0x2000);
    EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
    bool said = false;
    for (const messageslot_t &m : messageslots)
    {
        said = said || (m.active && m.text != nullptr && strstr(m.text, "has left the game"));
    }
    EXPECT_TRUE(said);
}

// A quit in this node's place that it did not send: the server dropped it.
TEST_F(NetFaultTest, PlayerDroppedByTheServerSaysWhyAndFails)
{
    Room({"#####", "#P..#", "#...#", "#####"});
    Join(1, 3, 2, true);
    ASSERT_EQ(consoleplayer, 1);
    StartControlClock();
    const int32_t t = oldpolltime;
    AddServerPacket(ServerPacket(t, 1, PKT_QUIT).data(), 1);
    ASSERT_EQ(commandstatus[CommandSlotIndex(t)], TIC_READY);
    EXPECT_FATAL(ExecuteCommand(1), "The server has dropped this player from the game");
}

// Every node says who leaves as it can: a seat the host started without did not join, and a
// player who never chose a code name is his seat's number alone.
TEST_F(NetFaultTest, ALeavingSeatIsNamedAsItCameOrNot)
{
    struct
    {
        const char *codename;
        bool played;
        const char *line;
    } const cases[] = {
        {"FOX", true, "Player #3, FOX has left the game."},
        {"", true, "Player #3 has left the game."},
        {"FOX", false, "Player #3, FOX did not join the game."},
        {"", false, "Player #3 did not join the game."},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.line);
        Join(1, 3, 2, true);
        StartControlClock();
        UL_CopyString(playerstates[2].codename, sizeof(playerstates[2].codename), c.codename);
        seatplayed[2] = c.played ? SEAT_PLAYED : SEAT_NOT_YET;
        const int32_t t = oldpolltime;
        AddServerPacket(ServerPacket(t, 2, PKT_QUIT).data(), 1);
        ExecuteCommand(2);
        EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
        std::string said;
        for (const messageslot_t &m : messageslots)
        {
            said = m.active && m.text != nullptr && strstr(m.text, "Player #3") ? m.text : said;
        }
        EXPECT_EQ(said, c.line);
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// A client notices a server gone silent, whoever has left: the server is a node, not a player.
// A server that answers with packets that move nothing on is as silent.
TEST_F(NetFaultTest, ClientNoticesASilentServerWhoeverHasLeft)
{
    struct
    {
        int32_t left;
        bool chatter;
    } const cases[] = {{-1, false}, {1, false}, {2, false}, {1, true}};
    for (const auto &c : cases)
    {
        Join(1, 3, 1, true);
        StartControlClock();
        if (c.left >= 0)
        {
            playerstatus[c.left] = PLAYER_LEFT;
        }
        EXPECT_FATAL(
            {
                for (uint32_t waited = 0; waited < NETTIMEOUTMS + 2000; waited += 1000)
                {
                    if (c.chatter)
                    {
                        auto r = Request(oldpolltime, 1);
                        DeliverFake(1, r.data(), static_cast<int32_t>(r.size()));
                    }
                    ReadIncomingPackets();
                    DelayMilliseconds(1000);
                }
            },
            "The server \\(node 1\\) has not answered for 30 seconds");
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// A client that only asks and never sends a command of its own is dropped, and sooner than the
// others give up on a server that waits for it.
TEST_F(NetFaultTest, ServerDropsAClientThatSendsNothingUsable)
{
    Join(1, 3, 0, false);
    ASSERT_TRUE(standaloneserver);
    StartControlClock();
    const int32_t t = serverupdatetime;
    int32_t next = t;
    uint8_t &dropped = clientcommands[1][CommandSlotIndex(t) * VOICECOMMANDSLOT];
    uint32_t waited = 0;
    for (; waited < NETTIMEOUTMS + 5000 && dropped != PKT_QUIT; waited += 1000)
    {
        auto mine = Bare(PKT_NO_CONTROL, next++);
        DeliverFake(1, mine.data(), BARE); // player 0 plays on
        auto r = Request(t, 1);
        DeliverFake(2, r.data(), static_cast<int32_t>(r.size())); // player 1 only asks
        ReadIncomingPackets();
        DelayMilliseconds(1000);
    }
    EXPECT_LT(waited, NETTIMEOUTMS);
    EXPECT_EQ(dropped, PKT_QUIT);
}

void ExitSeven()
{
    _exit(7);
}

// A quit signal ends every network wait: set-up, clock sync, the wait for a tic's commands.
TEST_F(NetFaultTest, QuitSignalEndsEveryNetworkWait)
{
    struct
    {
        const char *wait;
        void (*run)();
    } const waits[] = {
        {"set-up", [] { SetupGamePlayer(); }},
        {"clock sync", [] { ComSetTime(); }},
        {"commands", [] { ProcessTicCommands(); }},
    };
    for (const auto &w : waits)
    {
        Join(1, 3, 2, true);
        StartControlClock();
        oldpolltime = executetime;
        EXPECT_EXIT(
            {
                quitsignalcall = ExitSeven;
                quitsignalled = 1;
                w.run();
            },
            testing::ExitedWithCode(7), "")
            << w.wait;
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// What reaches a client through the real framing while it waits: the host's datagrams for its
// own seat, each taken once before the wait, and then only again, with what the host goes on
// sending another seat, which a stranger who sees the traffic sends it from the host's address.
struct replays_t
{
    netend_t host;
    netend_t node;
    netend_t other;
    std::vector<std::vector<uint8_t>> datagrams;
    std::vector<std::vector<uint8_t>> othersays;
    size_t next;
    uint32_t giveup;
};
replays_t replays;

std::vector<uint8_t> WithCheck(std::vector<uint8_t> payload)
{
    const uint16_t crc = Crc16Block(payload.data(), static_cast<int32_t>(payload.size()));
    payload.push_back(static_cast<uint8_t>(crc & 0xFF));
    payload.push_back(static_cast<uint8_t>(crc >> 8));
    return payload;
}

std::vector<uint8_t> Pack(netend_t *from, int32_t to, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> d(MAXDATAGRAMBYTES);
    const std::vector<uint8_t> block = WithCheck(payload);
    d.resize(
        static_cast<size_t>(NET_PackDatagram(&from->peers, &from->config, d.data(), DG_DATA, to,
                                             block.data(), static_cast<int32_t>(block.size()))));
    return d;
}

// Hands what the node's framing takes of one datagram to the fake driver.
void Receive(const std::vector<uint8_t> &d)
{
    netdelivery_t delivery;
    std::vector<uint8_t> reply(MAXDATAGRAMBYTES);
    int32_t replylength = 0;
    const int32_t sender = NET_AcceptDatagram(
        &replays.node.peers, &replays.node.config, replays.host.address, d.data(),
        static_cast<int32_t>(d.size()), &delivery, reply.data(), &replylength);
    for (int32_t i = 0; sender >= 0 && i < delivery.count; i++)
    {
        fakenet.inbound.push_back(
            {NET_NodeOfSender(&replays.node.config, sender),
             std::vector<uint8_t>(delivery.payload[i], delivery.payload[i] + delivery.length[i])});
    }
}

void FeedReplays()
{
    if (fakeclock.now > replays.giveup)
    {
        _exit(3); // still waiting: the replays were taken as hearing from the host
    }
    if (fakenet.block.command == NETCMD_GET && fakenet.inbound.empty())
    {
        const size_t n = replays.next++;
        Receive(n % 2 == 0
                    ? replays.datagrams[n / 2 % replays.datagrams.size()]
                    : Pack(&replays.host, 3, replays.othersays[n / 2 % replays.othersays.size()]));
    }
}

// A client fed only replays hears nothing from its host: every wait ends at the time-out.
TEST_F(NetFaultTest, ReplaysAreNoHearingInAnyWait)
{
    struct
    {
        const char *wait;
        bool play;
        void (*run)();
    } const waits[] = {
        {"set-up", false, [] { SetupGamePlayer(); }},
        {"clock sync", false, [] { ComSetTime(); }},
        {"commands", true, [] { ProcessTicCommands(); }},
    };
    for (const char *key : {"", "red fox"})
    {
        for (const auto &w : waits)
        {
            SCOPED_TRACE(std::string(w.wait) + (key[0] != '\0' ? ", keyed" : ""));
            Join(1, 4, 2, true);
            MakeHostEnd(&replays.host, 4, key);
            MakeNodeEnd(&replays.node, 4, 2, key, &replays.host, 40002);
            MakeNodeEnd(&replays.other, 4, 3, key, &replays.host, 40003);
            Handshake(&replays.host, &replays.node);
            Handshake(&replays.host, &replays.other);
            if (w.play)
            {
                StartControlClock();
                oldpolltime = executetime;
            }
            std::vector<uint8_t> announce(48, 0);
            announce[0] = PKT_SYNC;
            WriteLE32(announce.data() + 4, 99);
            WriteLE32(announce.data() + 8, 3);
            replays.datagrams.clear();
            replays.othersays = {announce};
            for (int32_t i = 0; i < 8; i++)
            {
                replays.datagrams.push_back(Pack(&replays.host, 2, announce));
                Receive(replays.datagrams.back());
                replays.othersays.push_back(ServerPacket(After(oldpolltime, i)));
            }
            fakenet.inbound.clear();
            replays.next = 0;
            replays.giveup = fakeclock.now + NETTIMEOUTMS + 30000;
            fakenet.onrequest = FeedReplays;
            EXPECT_FATAL(w.run(), "The server \\(node 1\\) has not answered for 30 seconds");
            fakenet.onrequest = nullptr;
            StopControlClock();
            FreeCommandRings();
            StopFakeNet();
        }
    }
}

// What a host that talks but says nothing usable sends, one packet a request, whole and checked.
struct unusable_t
{
    std::vector<uint8_t> packet;
    uint32_t giveup;
};
unusable_t unusable;

void FeedUnusable()
{
    if (fakeclock.now > unusable.giveup)
    {
        _exit(3); // still waiting: packets that fail their type's checks were taken as hearing
    }
    if (fakenet.block.command == NETCMD_GET && fakenet.inbound.empty())
    {
        DeliverFake(1, unusable.packet.data(), static_cast<int32_t>(unusable.packet.size()));
    }
}

// A host that goes on sending only packets no wait can use has sent nothing usable: before play
// as in it, a client ends at the time-out with the lost-contact message.
TEST_F(NetFaultTest, UnusablePacketsAreNoHearingBeforePlay)
{
    struct
    {
        const char *wait;
        void (*run)();
    } const waits[] = {
        {"set-up", [] { SetupGamePlayer(); }},
        {"clock sync", [] { ComSetTime(); }},
    };
    struct
    {
        const char *what;
        std::vector<uint8_t> packet;
    } const packets[] = {
        {"a sync packet shorter than a sync", Bare(PKT_SYNC, 0)},
        {"a byte no packet type has", Bare(9, 0)},
        {"a master packet cut short", Bare(PKT_GAME_MASTER, 0)},
    };
    for (const auto &w : waits)
    {
        for (const auto &p : packets)
        {
            SCOPED_TRACE(std::string(w.wait) + ", " + p.what);
            Join(1, 4, 2, true);
            unusable.packet = p.packet;
            unusable.giveup = fakeclock.now + NETTIMEOUTMS + 30000;
            fakenet.onrequest = FeedUnusable;
            EXPECT_FATAL(w.run(), "The server \\(node 1\\) has not answered for 30 seconds");
            fakenet.onrequest = nullptr;
            FreeCommandRings();
            StopFakeNet();
        }
    }
}

std::vector<uint8_t> MasterPacket(const char *levelfile)
{
    std::vector<uint8_t> p(296, 0);
    p[0] = PKT_GAME_MASTER;
    p[6] = 1;
    WriteLE32(p.data() + 8, static_cast<uint32_t>(GAMESTATEVERSION));
    memcpy(p.data() + 148, levelfile, strlen(levelfile));
    memcpy(p.data() + 173 + 2, "HOST", 4);
    return p;
}

// What is sent is said on stderr, so a death test sees what went out before the end.
void SayWhatIsSent()
{
    if (fakenet.block.command == NETCMD_SEND)
    {
        fprintf(stderr, "sent type %d to node %d\n", fakenet.block.data[0],
                fakenet.block.remotenode);
    }
}

// A set-up packet that is sound but cannot be used here ends this node with the game's text,
// and first tells the other side, which ends or goes on without the player instead of waiting.
TEST_F(NetFaultTest, SetupThatCannotGoOnEndsBothSides)
{
    Join(1, 3, 2, true);
    fakenet.onrequest = SayWhatIsSent;
    auto missing = MasterPacket("NOSUCH.KVL");
    EXPECT_FATAL(FeedReceivedPacket(1, missing.data(), 296, true),
                 "sent type 6 to node 1.*You have different maps on your system");
    auto older = MasterPacket("ASHFALL.KVL");
    WriteLE32(older.data() + 8, 13);
    EXPECT_FATAL(FeedReceivedPacket(1, older.data(), 296, true),
                 "sent type 6 to node 1.*Player HOST is using a different version");
    auto quit = Bare(PKT_QUIT, 0);
    // Another seat cannot end this node's set-up in the master's name.
    const int32_t before = droppedpackets;
    FeedReceivedPacket(2, missing.data(), 296, true);
    FeedReceivedPacket(2, quit.data(), BARE, true);
    EXPECT_EQ(droppedpackets, before + 2);
    EXPECT_FATAL(FeedReceivedPacket(1, quit.data(), BARE, true),
                 "The game's master has ended the set-up");
    fakenet.onrequest = nullptr;
    FreeCommandRings();
    StopFakeNet();

    // A playing server goes on without the player; a modem master has nobody left.
    Join(1, 3, 1, false);
    FeedReceivedPacket(2, quit.data(), BARE, true);
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    FreeCommandRings();
    StopFakeNet();
    Join(2, 2, 0, false);
    EXPECT_FATAL(FeedReceivedPacket(1, quit.data(), BARE, true),
                 "The other player has left the game");
    FreeCommandRings();
    StopFakeNet();

    // A standalone server tells the master by the player's acknowledgement.
    Join(1, 3, 0, false);
    fakenet.sent.clear();
    FeedReceivedPacket(2, quit.data(), BARE, true);
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    ASSERT_EQ(fakenet.sent.size(), 1u);
    auto told = SentPayload(fakenet.sent[0]);
    EXPECT_EQ(fakenet.sent[0].node, 1) << "to player 0";
    EXPECT_EQ(told[0], PKT_GAME_ACK);
    EXPECT_EQ(told[1], 1);
}

// A client keeps the measured round trip ahead of the last server packet: pulled back to it,
// every command would reach the server late and the game would crawl.
TEST_F(NetFaultTest, ClientClockStaysARoundTripAhead)
{
    Join(1, 3, 2, true);
    StartControlClock();
    syncroundtrip = 9;
    const int32_t now = ReadGameClock();
    lastcommandtime[servernode] = now - 1 - 9;
    AdjustGameClock();
    EXPECT_EQ(ReadGameClock(), now);
    // Behind the server by four tics more than the trip: it moves on.
    lastcommandtime[servernode] = now - 1 - 9 + 4;
    AdjustGameClock();
    EXPECT_EQ(ReadGameClock(), now + 4);
    syncroundtrip = 0;
}
// Ahead of the server packets heard, a client gives back only what lies beyond a second round
// trip: the packets lag whenever the server waits, and the lead is what ends the wait.
TEST_F(NetFaultTest, ClientKeepsItsLeadWhileTheServerWaits)
{
    Join(1, 3, 2, true);
    StartControlClock();
    syncroundtrip = 9;
    const struct
    {
        int32_t ahead; // tics past the round trip's lead
        int32_t back;  // tics the clock is set back
    } cases[] = {{1, 0}, {9, 0}, {10, 1}, {30, 21}};
    for (const auto &c : cases)
    {
        const int32_t now = ReadGameClock();
        lastcommandtime[servernode] = now - 1 - 9 - c.ahead;
        AdjustGameClock();
        EXPECT_EQ(ReadGameClock(), now - c.back) << c.ahead << " tics ahead";
    }
    syncroundtrip = 0;
}
// A steady round trip of 8 tics (about 250 ms), the far end played by the test: a server that
// builds each tic once its clock is there and the client's command has come, half a trip away
// each way. The client adjusts its clock every frame and must keep the game near full speed.
TEST_F(NetFaultTest, SteadyRoundTripKeepsTheGameNearItsTicRate)
{
    Join(1, 2, 2, true);
    StartControlClock();
    constexpr int32_t HALFTRIP = 4;
    constexpr int32_t FRAMES = 700;
    syncroundtrip = 2 * HALFTRIP;
    auto realtic = []
    { return static_cast<int32_t>(int64_t{ReadMilliseconds()} * TICRATE / 1000); };
    const int32_t first = ReadGameClock();
    struct flight_t
    {
        int32_t due, tic;
    };
    std::vector<flight_t> commands, serverpackets;
    int32_t nextcommand = first, nextbuild = first, built = 0;
    const int32_t offset = first - realtic();
    lastcommandtime[servernode] = first - 1;
    for (int32_t frame = 0; frame < FRAMES; frame++)
    {
        const int32_t now = realtic();
        for (; nextcommand <= ReadGameClock(); nextcommand++)
        {
            commands.push_back({now + HALFTRIP, nextcommand});
        }
        bool arrived = true;
        while (arrived && nextbuild <= now + offset)
        {
            arrived = false;
            for (const flight_t &c : commands)
            {
                arrived = arrived || (c.tic == nextbuild && c.due <= now);
            }
            if (arrived)
            {
                serverpackets.push_back({now + HALFTRIP, nextbuild++});
                built++;
            }
        }
        for (const flight_t &p : serverpackets)
        {
            if (p.due <= now && p.tic > lastcommandtime[servernode])
            {
                lastcommandtime[servernode] = p.tic;
            }
        }
        AdjustGameClock();
        PassOneTic();
    }
    EXPECT_GE(built, FRAMES * 9 / 10);
    syncroundtrip = 0;
}
// Through the relay of the network runs, four players: each datagram 2..7 tics on its way
// (50..200 ms), in either direction, and one command in twenty lost and sent again a round trip
// later. The server waits for each late or lost command; a client pulled back to the server
// packets it hears would stay behind after every wait, and the game would lose pace with each.
TEST_F(NetFaultTest, JitterAndLossLeaveTheGameNearItsTicRate)
{
    Join(1, 2, 2, true);
    StartControlClock();
    constexpr int32_t FRAMES = 1400;
    syncroundtrip = 9;
    uint32_t seed = 12345;
    auto roll = [&seed](uint32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % n);
    };
    auto delay = [&roll] { return 2 + roll(6); };
    auto realtic = []
    { return static_cast<int32_t>(int64_t{ReadMilliseconds()} * TICRATE / 1000); };
    const int32_t first = ReadGameClock();
    const int32_t offset = first - realtic();
    // When each tic's command reaches the server, and each server packet the client.
    std::vector<int32_t> atserver, atclient;
    int32_t nextcommand = first, nextbuild = first;
    lastcommandtime[servernode] = first - 1;
    for (int32_t frame = 0; frame < FRAMES; frame++)
    {
        const int32_t now = realtic();
        for (; nextcommand <= ReadGameClock(); nextcommand++)
        {
            // Three clients alike: the server waits for the last of their commands. A lost one
            // shows by the gap after it, then the request and the answer travel.
            int32_t last = 0;
            for (int32_t client = 0; client < 3; client++)
            {
                const int32_t resend = roll(20) == 0 ? 1 + delay() + delay() : 0;
                const int32_t at = now + delay() + resend;
                last = at > last ? at : last;
            }
            atserver.push_back(last);
        }
        while (nextbuild <= now + offset &&
               nextbuild - first < static_cast<int32_t>(atserver.size()) &&
               atserver[static_cast<size_t>(nextbuild - first)] <= now)
        {
            atclient.push_back(now + delay());
            nextbuild++;
        }
        for (size_t tic = 0; tic < atclient.size(); tic++)
        {
            const int32_t time = first + static_cast<int32_t>(tic);
            if (atclient[tic] <= now && time > lastcommandtime[servernode])
            {
                lastcommandtime[servernode] = time;
            }
        }
        AdjustGameClock();
        PassOneTic();
    }
    EXPECT_GE(nextbuild - first, FRAMES * 9 / 10);
    syncroundtrip = 0;
}
} // namespace
