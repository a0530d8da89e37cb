// The clock sync and the set-up against a peer at the other end of the fake driver: the peer
// keeps a game clock of its own on the same fake time, each datagram takes a one-way delay,
// and any one datagram may be lost.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testsupport.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play_fixture.h"

namespace
{
constexpr int32_t SYNCBYTES = 48;

struct flight_t
{
    uint32_t due; // fake milliseconds
    std::vector<uint8_t> payload;
};

// The other node of a modem game, played by the test: the master's side when the node under
// test is player 1, else the slave's; the set-up's other half likewise.
struct peer_t
{
    bool master = false;
    uint32_t delayms = 0;
    int32_t clockbase = 0; // peer clock = fake tic + clockbase
    int32_t dropnth = 0;
    int32_t dropstarts = 0; // start packets from the node lost on the way
    int32_t datagrams = 0;
    size_t seen = 0; // packets of fakenet.sent already taken
    std::deque<flight_t> topeer, tonode;
    std::vector<uint8_t> masterpacket;

    // Set-up.
    bool described = false, acked = false, havemaster = false, setupdone = false;
    int32_t nextsetup = 0;
    // Sync: the master's record and phase, the slave's progress.
    int32_t stage = 0; // master: 0 handshake, 1 exchange, 2 final wait, 3 start sent, 4 done
    int32_t phase = 0;
    uint8_t record[SYNCBYTES] = {};
    int32_t sendtime = 0, nextsend = 0, samples[5] = {}, agreed = 0, repeat = 0, startat = 0;
    int32_t startcopies = 0;
    // The master's last phase names the tic this far ahead; then it says nothing more.
    int32_t agreedahead = 15;
    bool silentafterlast = false;
    bool slavedone = false;
    int32_t starttic = -1; // the start tic the peer sent or took

    int32_t Now() const
    {
        return static_cast<int32_t>(int64_t{fakeclock.now} * TICRATE / 1000) + clockbase;
    }
    void SetClock(int32_t tic)
    {
        clockbase = tic - static_cast<int32_t>(int64_t{fakeclock.now} * TICRATE / 1000);
    }
    bool Lost()
    {
        return ++datagrams == dropnth;
    }
    void Send(const uint8_t *payload, int32_t length)
    {
        if (!Lost())
        {
            tonode.push_back(
                {fakeclock.now + delayms, std::vector<uint8_t>(payload, payload + length)});
        }
    }
    void SendSync()
    {
        record[0] = PKT_SYNC;
        sendtime = Now();
        Send(record, SYNCBYTES);
    }
    int32_t Field(int32_t offset) const
    {
        return ReadLES32(record + offset);
    }
    void SetField(int32_t offset, int32_t value)
    {
        WriteLE32(record + offset, static_cast<uint32_t>(value));
    }

    void Receive(const std::vector<uint8_t> &p)
    {
        switch (p[0])
        {
        case PKT_GAME_DESCRIPTION:
            described = true;
            break;
        case PKT_GAME_ACK:
            acked = true;
            break;
        case PKT_GAME_MASTER:
            havemaster = true;
            break;
        case PKT_START_GAME:
            setupdone = havemaster;
            break;
        case PKT_START_TIME:
            if (!master && starttic < 0)
            {
                starttic = ReadLES32(p.data() + 8);
            }
            break;
        case PKT_SYNC:
            master ? MasterHears(p) : SlaveHears(p);
            break;
        default:
            break;
        }
    }

    void SlaveHears(const std::vector<uint8_t> &p)
    {
        if (slavedone)
        {
            return;
        }
        memcpy(record, p.data(), SYNCBYTES);
        switch (Field(4))
        {
        case 1:
            SetClock(Field(8));
            break;
        case 2:
            SetField(8, Now());
            break;
        case 3:
            SetClock(Now() - Field(12));
            SetField(8, Now());
            break;
        case 4:
            SetClock(Now() - Field(12));
            slavedone = true;
            return;
        default:
            break;
        }
        SendSync();
    }

    void MasterHears(const std::vector<uint8_t> &p)
    {
        const int32_t echoed = ReadLES32(p.data() + 4);
        if (stage == 0 && echoed == 6)
        {
            stage = 1;
            phase = 0;
            memset(record, 0, sizeof(record));
            nextsend = Now() + 30;
            return;
        }
        if (stage != 1 || echoed != phase || p[0] != PKT_SYNC)
        {
            return;
        }
        memcpy(record, p.data(), SYNCBYTES);
        const int32_t now = Now();
        samples[phase] = now - sendtime;
        int32_t sum = 0;
        for (int32_t i = 0; i <= phase; i++)
        {
            sum += samples[i];
        }
        const int32_t half = (sum / (phase + 1)) >> 1;
        if (phase == 0)
        {
            SetField(8, now + half);
        }
        else if (phase >= 2)
        {
            SetField(12, Field(8) + half - now);
        }
        phase++;
        SetField(4, phase);
        if (phase == 4)
        {
            SetField(8, now + agreedahead);
            agreed = now + 15;
            stage = silentafterlast ? 4 : 2;
            repeat = now + 5;
        }
        SendSync();
        nextsend = now + 15;
    }

    // The peer's own turn: timers of the set-up and the sync.
    void Step()
    {
        const int32_t now = Now();
        if (master && !setupdone && now >= nextsetup)
        {
            nextsetup = now + 15;
            if (described)
            {
                Send(masterpacket.data(), static_cast<int32_t>(masterpacket.size()));
            }
            if (acked)
            {
                uint8_t start[20] = {PKT_START_GAME};
                Send(start, 20);
                Send(start, 20);
                setupdone = true;
            }
        }
        if (!master && !setupdone && now >= nextsetup)
        {
            nextsetup = now + 15;
            uint8_t packet[20] = {};
            packet[0] = havemaster ? PKT_GAME_ACK : PKT_GAME_DESCRIPTION;
            packet[1] = 1;
            WriteLE32(packet + 4, static_cast<uint32_t>(GAMESTATEVERSION));
            Send(packet, havemaster ? 2 : 20);
        }
        if (!master || !setupdone)
        {
            return;
        }
        if ((stage == 0 || stage == 1) && now >= nextsend)
        {
            SetField(4, stage == 0 ? 6 : phase);
            SendSync();
            nextsend = now + 15;
        }
        if (stage == 2)
        {
            if (now >= repeat)
            {
                Send(record, SYNCBYTES);
                repeat = now + 5;
            }
            if (now >= agreed + 15)
            {
                stage = 3;
                starttic = now;
                startat = now;
            }
        }
        if (stage == 3 && now >= startat)
        {
            uint8_t start[SYNCBYTES] = {PKT_START_TIME};
            WriteLE32(start + 8, static_cast<uint32_t>(starttic));
            Send(start, SYNCBYTES);
            startat = now + 8;
            stage = ++startcopies == 2 ? 4 : 3;
        }
    }
};

peer_t *peer = nullptr;

void PumpPeer()
{
    if (peer == nullptr)
    {
        return;
    }
    if (fakeclock.now > 900000u)
    {
        ADD_FAILURE() << "the exchange never ended";
        _exit(1);
    }
    while (peer->seen < fakenet.sent.size())
    {
        const fakepacket_t &sent = fakenet.sent[peer->seen++];
        if (sent.data[0] == PKT_START_TIME && peer->dropstarts > 0)
        {
            peer->dropstarts--;
            continue;
        }
        if (!peer->Lost())
        {
            peer->topeer.push_back({fakeclock.now + peer->delayms, SentPayload(sent)});
        }
    }
    while (!peer->topeer.empty() && peer->topeer.front().due <= fakeclock.now)
    {
        std::vector<uint8_t> p = peer->topeer.front().payload;
        peer->topeer.pop_front();
        peer->Receive(p);
    }
    peer->Step();
    while (!peer->tonode.empty() && peer->tonode.front().due <= fakeclock.now)
    {
        flight_t f = peer->tonode.front();
        peer->tonode.pop_front();
        DeliverFake(0, f.payload.data(), static_cast<int32_t>(f.payload.size()));
    }
}

struct NetSyncTest : PlayTest
{
    char here[4096] = {};
    void SetUp() override
    {
        PlayTest::SetUp();
        commandcalls = {};
        liveremoteridicule = 0;
        gamestate.version = GAMESTATEVERSION;
        StartFakeClock(100000);
        // The set-up names the sample data's level file, which must be at hand.
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
    }
    void TearDown() override
    {
        peer = nullptr;
        fakenet.onrequest = nullptr;
        FreeCommandRings();
        StopFakeNet();
        StopFakeClock();
        networkgame = networkmode = 0;
        isserver = standaloneserver = 0;
        numplayers = 1;
        consoleplayer = 0;
        EXPECT_EQ(chdir(here), 0);
        // The master packet named a battle level file of the data directory.
        battlelevelfile.usefile = 0;
        PlayTest::TearDown();
    }
    // This node as driver player `driverplayer` of a game, with the test's peer (if any) at
    // the other end.
    void JoinGame(int32_t gametype, int32_t players, int32_t driverplayer, bool client,
                  peer_t *other)
    {
        FreeCommandRings();
        StartFakeNet(gametype, players, driverplayer, client);
        networkgame = 1;
        networkmode = gametype == 1;
        numplayers = players;
        InitCommandRings();
        ResetNetTimeouts();
        peer = other;
        fakenet.onrequest = PumpPeer;
    }
    // This node as player `me` of a modem game, the test's peer as the other.
    void Join(int32_t me, peer_t *other)
    {
        JoinGame(2, 2, me, false, other);
    }
    // The master packet this sample data gives, as the master would send it.
    std::vector<uint8_t> MasterPacket()
    {
        Join(0, nullptr);
        gamestate.battlemode = 1;
        SendGameMasterPacket();
        std::vector<uint8_t> packet = SentPayload(fakenet.sent.back());
        fakenet.sent.clear();
        return packet;
    }
};

// With the same delay each way the slave's clock ends within one tic of the master's, whichever
// side this node plays.
TEST_F(NetSyncTest, ClocksAgreeUnderOneWayDelays)
{
    for (int32_t delay : {0, 3, 7})
    {
        for (int32_t me : {0, 1})
        {
            SCOPED_TRACE(::testing::Message() << "delay " << delay << " tics, player " << me);
            peer_t other;
            other.master = me == 1;
            other.delayms = static_cast<uint32_t>(delay * 1000 / TICRATE);
            other.clockbase = 5000 * (me + 1);
            other.setupdone = true;
            Join(me, &other);
            SetGameClock(300);
            ComSetTime();
            const int32_t mine = ReadGameClock();
            EXPECT_LE(abs(mine - other.Now()), 1) << "mine " << mine << " peer " << other.Now();
            EXPECT_EQ(gamestarttime, other.starttic);
            // The slave measures the round trip it keeps ahead by in play.
            if (me == 1)
            {
                EXPECT_LE(abs(syncroundtrip - 2 * delay), 1) << "round trip " << syncroundtrip;
            }
        }
    }
}

// Any one datagram of the set-up or the sync may be lost: both ends still reach play, agree
// on the clock and (from this node's side) on the start tic.
TEST_F(NetSyncTest, EverySingleLossStillReachesPlay)
{
    const std::vector<uint8_t> masterpacket = MasterPacket();
    for (int32_t me : {0, 1})
    {
        for (int32_t lost = 1; lost <= 40; lost++)
        {
            SCOPED_TRACE(::testing::Message() << "player " << me << ", datagram " << lost);
            peer_t other;
            other.master = me == 1;
            other.delayms = 2 * 1000 / TICRATE;
            other.clockbase = 777;
            other.dropnth = lost;
            other.masterpacket = masterpacket;
            Join(me, &other);
            gamestate.battlemode = 1;
            if (me == 0)
            {
                SetupGameMaster();
            }
            else
            {
                SetupGamePlayer();
            }
            ComSetTime();
            EXPECT_LE(abs(ReadGameClock() - other.Now()), 1);
            EXPECT_GE(ReadGameClock(), gamestarttime + 35);
            EXPECT_EQ(gamestarttime, other.starttic);
        }
    }
}
// The master says the start again until play is about to begin: a slave that lost the first
// copies still starts at the same tic.
TEST_F(NetSyncTest, LostStartPacketsAreSaidAgain)
{
    for (int32_t lost : {2, 3})
    {
        SCOPED_TRACE(::testing::Message() << lost << " start packets lost");
        peer_t other;
        other.delayms = 2 * 1000 / TICRATE;
        other.setupdone = true;
        other.dropstarts = lost;
        Join(0, &other);
        SetGameClock(300);
        ComSetTime();
        EXPECT_EQ(other.starttic, gamestarttime);
    }
}

// Every wait of the set-up and the sync gives up on a node silent for the time-out: a client
// or a modem player ends with a clear message, a server goes on without the silent players.
TEST_F(NetSyncTest, SilentNodesEndEveryWait)
{
    struct
    {
        const char *wait;
        int32_t gametype, players, driverplayer;
        bool client;
        void (*run)();
        const char *message;
    } fatal[] = {
        {"modem slave's sync", 2, 2, 1, false, ComSetTime, "The other player has not answered"},
        {"modem master's sync", 2, 2, 0, false, ComSetTime, "The other player has not answered"},
        {"modem master's set-up", 2, 2, 0, false, SetupGameMaster,
         "The other player has not answered"},
        {"client's set-up", 1, 3, 2, true, SetupGamePlayer, "The server \\(node 1\\) has not"},
        {"client's sync", 1, 3, 3, true, ComSetTime, "The server \\(node 1\\) has not"},
        {"client master's set-up", 1, 3, 1, true, SetupGameMaster, "The server \\(node 1\\)"},
    };
    for (const auto &c : fatal)
    {
        SCOPED_TRACE(c.wait);
        JoinGame(c.gametype, c.players, c.driverplayer, c.client, nullptr);
        gamestate.battlemode = 1;
        EXPECT_FATAL(c.run(), c.message);
    }
    // The slave's last wait, for a start its master put far ahead and never sends.
    peer_t far;
    far.master = true;
    far.setupdone = true;
    far.agreedahead = 100000;
    far.silentafterlast = true;
    Join(1, &far);
    SetGameClock(300);
    EXPECT_FATAL(ComSetTime(), "The other player has not answered");
    struct
    {
        const char *wait;
        void (*run)();
    } server[] = {{"server's set-up", SetupGameMaster}, {"server's sync", ComSetTime}};
    for (const auto &c : server)
    {
        SCOPED_TRACE(c.wait);
        JoinGame(1, 3, 1, false, nullptr);
        gamestate.battlemode = 1;
        const uint32_t before = fakeclock.now;
        c.run();
        EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
        EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
        EXPECT_LT(fakeclock.now - before, NETTIMEOUTMS + 10000);
    }
}

// When the host's packets to the one player who described himself went, while it waited out
// the other, who never came.
std::vector<uint32_t> heardat;
size_t sentseen = 0;
void NoteSentToPlayerOne()
{
    for (; sentseen < fakenet.sent.size(); sentseen++)
    {
        // On the server, player 1 is driver node 2.
        if (fakenet.sent[sentseen].node == 2)
        {
            heardat.push_back(fakeclock.now);
        }
    }
}
void SayQuitsSent()
{
    for (const fakepacket_t &p : fakenet.sent)
    {
        if (!p.data.empty() && p.data[0] == PKT_QUIT)
        {
            printf("a quit to node %d\n", static_cast<int>(p.node));
        }
    }
    fflush(stdout);
}

// A host that waits for an absent player is heard all the while by the players already in, so
// their own silence limit measures the host and not the last player to join; and a player
// that gives up on the set-up tells the host, who then waits for him no longer.
TEST_F(NetSyncTest, TheWaitingHostIsHeardAndAPlayerWhoGivesUpSaysSo)
{
    JoinGame(1, 3, 1, false, nullptr);
    gamestate.battlemode = 1;
    uint8_t description[20] = {PKT_GAME_DESCRIPTION, 1};
    WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
    DeliverFake(2, description, sizeof(description));
    heardat.assign(1, fakeclock.now);
    sentseen = 0;
    fakenet.onrequest = NoteSentToPlayerOne;
    SetupGameMaster();
    uint32_t longest = 0;
    for (size_t i = 1; i < heardat.size(); i++)
    {
        longest = heardat[i] - heardat[i - 1] > longest ? heardat[i] - heardat[i - 1] : longest;
    }
    EXPECT_GT(heardat.size(), 1u) << "the host said nothing to the player in";
    EXPECT_LT(longest, CALLINGSAYMS / 10) << "the longest silence toward the player in";

    for (void (*wait)() : {SetupGamePlayer, ComSetTime})
    {
        JoinGame(1, 3, 2, true, nullptr);
        gamestate.battlemode = 1;
        EXPECT_FATAL(
            {
                atexit(SayQuitsSent);
                wait();
            },
            "has not answered for 30 seconds.*\na quit to node 1\n");
    }
}

// then the lines age, as a frame ages them.
std::string shownlines;
void RecordShownLines()
{
    std::string lines;
    for (int32_t line = 0; line < messagesshown; line++)
    {
        const messageslot_t &m = messageslots[messageorder[line]];
        if (m.active && m.type == MSG_SYSTEM)
        {
            lines += std::string(lines.empty() ? "" : " / ") + m.text;
        }
    }
    if (lines != shownlines)
    {
        shownlines = lines;
        printf("frame: %s\n", lines.c_str());
    }
    UpdateMessages();
}
uint32_t calledat = 0;
bool saidat15 = false;
void SayAt15Seconds()
{
    if (!saidat15 && fakeclock.now - calledat >= 15000)
    {
        saidat15 = true;
        printf("at 15 seconds\n");
    }
}

// A node whose call the host never answers (a host not there, or one with another key, which
// drops its hellos unread) says so on the screen and on standard output within 15 seconds,
// naming what to check, and says it again as its last words at the time-out; a long host name
// keeps its port and the end of each sentence.
TEST_F(NetSyncTest, AnUnansweredCallSaysWhatToCheck)
{
    const char *check = "Check that it runs there, at that port, with this node's key\\.";
    const char *hosts[] = {"10.0.0.5:5029",
                           "the-long-name-of-a-friends-machine-across-the-town.home.lan:6760"};
    for (const char *host : hosts)
    {
        std::string where = host;
        for (size_t at = where.find('.'); at != std::string::npos; at = where.find('.', at + 2))
        {
            where.insert(at, "\\");
        }
        const std::string waiting =
            "Network: no answer yet from the host at " + where + "\\. " + check;
        const std::string last = "The host at " + where +
                                 " has not answered for 30 seconds: the game has ended\\. " + check;
        std::string slashed = waiting;
        slashed.replace(slashed.find(" Check"), 1, " / ");
        std::string lastslashed = last;
        lastslashed.replace(lastslashed.find(" the game"), 1, " / ");
        lastslashed.replace(lastslashed.find(" Check"), 1, " / ");
        for (void (*wait)() : {SetupGamePlayer, SetupGameMaster})
        {
            SCOPED_TRACE(host);
            JoinGame(1, 3, wait == SetupGamePlayer ? 2 : 1, true, nullptr);
            gamestate.battlemode = 1;
            InitMessageSystem();
            fakenet.calling = host;
            commandcalls.drawframe = RecordShownLines;
            shownlines.clear();
            calledat = fakeclock.now;
            saidat15 = false;
            fakenet.onrequest = SayAt15Seconds;
            EXPECT_FATAL(wait(), waiting + "\nframe: " + slashed +
                                     "\n.*at 15 seconds\n.*frame: " + lastslashed + "\n" + last);
        }
    }
}

// A host that waits for its players says how many it still waits for, on the screen as on
// standard output, and so does it say whom it starts without.
TEST_F(NetSyncTest, TheWaitingHostShowsWhatItPrints)
{
    JoinGame(1, 3, 1, false, nullptr);
    gamestate.battlemode = 1;
    InitMessageSystem();
    commandcalls.drawframe = RecordShownLines;
    shownlines.clear();
    testing::internal::CaptureStdout();
    SetupGameMaster();
    const std::string out = testing::internal::GetCapturedStdout();
    // The first line comes at once, and each says what follows and when.
    ASSERT_EQ(out.find("Set-up: waiting for 2 players to join, 30 seconds at most."), 0u) << out;
    const char *said[] = {
        "Set-up: waiting for 2 players to join, 30 seconds at most. Each calls this host at its "
        "address and port, with the same key as this host.",
        "Set-up: player#2 does not answer; the game starts without him, once 1 more player has "
        "joined or been given up on, within 1 second.",
        "Set-up: player#3 does not answer; the game starts without him, now.",
    };
    const char *shown[] = {
        "frame: Set-up: waiting for 2 players to join, 30 seconds at most. / Each calls this host "
        "at its address and port, / with the same key as this host.",
        "frame: Set-up: player#2 does not answer; the game starts without him, / once 1 more "
        "player has joined or been given up on, within 1 second.",
        "frame: Set-up: player#3 does not answer; the game starts without him, now.",
    };
    // The screen counts the bound down; standard output has each count once.
    EXPECT_NE(out.find("frame: Set-up: waiting for 2 players to join, 15 seconds at most. /"),
              std::string::npos);
    EXPECT_EQ(out.find("\nSet-up: waiting for 2 players to join, 15"), std::string::npos);
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_NE(out.find(std::string(said[i]) + "\n"), std::string::npos) << said[i] << "\n"
                                                                            << out;
        EXPECT_NE(out.find(std::string(shown[i]) + "\n"), std::string::npos) << shown[i];
    }
    // The host of a modem game waits for the other player alone, and ends without him.
    JoinGame(2, 2, 0, false, nullptr);
    InitMessageSystem();
    shownlines.clear();
    EXPECT_FATAL(SetupGameMaster(),
                 "Set-up: waiting for 1 player to join, 30 seconds at most\\. Each calls this host "
                 "at its address and port, with the same key as this host\\.\nframe: Set-up: "
                 "waiting for 1 player to join, 30 seconds at most\\. / .*frame: The other player "
                 "has not answered for 30 seconds: / the game has ended\\.\n");
}

// A playing server of four: player 2 (driver node 2) has described himself, player 3 (node 3)
// describes himself and then leaves with Esc, player 4 never calls.
bool quitsent = false;
void OneDescribesOneLeavesOneNeverCalls()
{
    if (!quitsent)
    {
        for (int32_t node : {2, 3})
        {
            uint8_t description[20] = {PKT_GAME_DESCRIPTION, static_cast<uint8_t>(node - 1)};
            WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
            DeliverFake(node, description, sizeof(description));
        }
        const uint8_t quit[8] = {PKT_QUIT};
        DeliverFake(3, quit, sizeof(quit));
        quitsent = true;
    }
    for (; sentseen < fakenet.sent.size(); sentseen++)
    {
        const std::vector<uint8_t> payload = SentPayload(fakenet.sent[sentseen]);
        // What the host tells the one still in: the seats' states, player 3's left.
        if (fakenet.sent[sentseen].node == 2 && payload.size() == 7 && payload[0] == PKT_GAME_ACK &&
            payload[5] == 2)
        {
            heardat.push_back(fakeclock.now);
        }
        if (payload.size() > 0 && payload[0] == PKT_GAME_MASTER)
        {
            const uint8_t ack[2] = {PKT_GAME_ACK, 1};
            DeliverFake(2, ack, sizeof(ack));
        }
    }
}

// The host says whom it starts without and what it still waits for, with the bound, and the
// player still in is told who has left; the host starts once it waits for nobody else.
TEST_F(NetSyncTest, APlayerWhoLeavesTheSetUpIsSaidToTheHostAndTheOthers)
{
    JoinGame(1, 4, 1, false, nullptr);
    gamestate.battlemode = 1;
    quitsent = false;
    sentseen = 0;
    heardat.clear();
    fakenet.onrequest = OneDescribesOneLeavesOneNeverCalls;
    InitMessageSystem();
    commandcalls.drawframe = RecordShownLines;
    shownlines.clear();
    const uint32_t before = fakeclock.now;
    testing::internal::CaptureStdout();
    SetupGameMaster();
    const std::string out = testing::internal::GetCapturedStdout();
    commandcalls.drawframe = nullptr;
    // The word on who left stays on the screen above the count as it goes down.
    EXPECT_NE(out.find("frame: Set-up: player#3 has left; the game starts without him, / once 1 "
                       "more player has joined or been given up on, within 30 seconds. / Set-up: "
                       "waiting for 1 player to join, 20 seconds at most. /"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Set-up: player#3 has left; the game starts without him, once 1 more "
                       "player has joined or been given up on, within 30 seconds.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Set-up: player#4 does not answer; the game starts without him, now.\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(heardat.empty()) << "player 2 was not told that player 3 has left";
    EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
    EXPECT_LT(fakeclock.now - before, NETTIMEOUTMS + 2000);

    // The player still in says it.
    JoinGame(1, 4, 2, true, nullptr);
    testing::internal::CaptureStdout();
    const uint8_t waiting[7] = {PKT_GAME_ACK, 0, 21, 0, 0, 2, 1};
    DeliverFake(1, waiting, sizeof(waiting));
    while (ProcessSetupPacket() != 0)
    {
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "Set-up: player#3 has left; the game starts without him.\nSet-up: in the "
                    "game. The host waits for 1 more player to join, 21 seconds at most.\n");
}

// A seat the host gave up on that calls after all is told so, and ends saying why; a host's
// plain quit still says that the master ended the set-up.
TEST_F(NetSyncTest, ASeatCallingAfterTheHostGaveUpOnHimIsToldSo)
{
    for (bool standalone : {false, true})
    {
        SCOPED_TRACE(standalone ? "a standalone server" : "a playing server");
        JoinGame(1, 3, standalone ? 0 : 1, false, nullptr);
        memset(descriptionreceived, 0, sizeof(descriptionreceived));
        playerstatus[2] = PLAYER_LEFT;
        uint8_t description[20] = {PKT_GAME_DESCRIPTION, 2};
        WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
        DeliverFake(3, description, sizeof(description));
        fakenet.sent.clear();
        while (ProcessSetupPacket() != 0)
        {
        }
        ASSERT_EQ(fakenet.sent.size(), 1u);
        EXPECT_EQ(fakenet.sent[0].node, 3);
        const std::vector<uint8_t> told = SentPayload(fakenet.sent[0]);
        EXPECT_EQ(told[0], PKT_QUIT);
        EXPECT_EQ(told[1], 1);
        EXPECT_EQ(descriptionreceived[2], 0);
    }
    struct
    {
        uint8_t why;
        const char *said;
    } ends[] = {
        {1, "The host has started the game without this player: it had not heard him for 30 "
            "seconds\\."},
        {0, "The game's master has ended the set-up\\."},
    };
    for (const auto &e : ends)
    {
        JoinGame(1, 3, 3, true, nullptr);
        const uint8_t quit[8] = {PKT_QUIT, e.why};
        DeliverFake(1, quit, sizeof(quit));
        EXPECT_FATAL(ProcessSetupPacket(), e.said);
    }
}

// Behind a standalone server: the master (driver node 1) and player 2 (node 2) call, player 3
// never does. The master stays away a while first, saying or not that he chooses in the menus;
// he fixes the game with his waiting word, and starts it once the server says it gave up on the
// third seat. One who falls silent after fixing the game starts nothing.
struct masterscript_t
{
    const char *name;
    uint32_t awayms;
    bool choosing;
    bool fallssilent;
};
masterscript_t masterscript = {};
uint32_t masterlastsaid = 0, playerlastsaid = 0, scriptbegan = 0, masterfixedat = 0;
uint32_t givenupat = 0;
bool playertwoleft = false;
void MasterAndOnePlayerCallTheServer()
{
    const uint32_t now = fakeclock.now;
    if (now - masterlastsaid >= 400)
    {
        masterlastsaid = now;
        if (now - scriptbegan < masterscript.awayms)
        {
            if (masterscript.choosing)
            {
                const uint8_t choosing[2] = {PKT_GAME_ACK, 0x80};
                DeliverFake(1, choosing, sizeof(choosing));
            }
        }
        else if (masterfixedat == 0 || !masterscript.fallssilent)
        {
            masterfixedat = masterfixedat == 0 ? now : masterfixedat;
            const uint8_t ack[2] = {PKT_GAME_ACK, 0};
            DeliverFake(1, ack, sizeof(ack));
        }
    }
    if (now - playerlastsaid >= 400)
    {
        playerlastsaid = now;
        uint8_t description[20] = {PKT_GAME_DESCRIPTION, 1};
        WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
        DeliverFake(2, description, sizeof(description));
    }
    for (; sentseen < fakenet.sent.size(); sentseen++)
    {
        const std::vector<uint8_t> payload = SentPayload(fakenet.sent[sentseen]);
        if (payload.empty() || payload[0] != PKT_GAME_ACK)
        {
            continue;
        }
        if (fakenet.sent[sentseen].node == 2)
        {
            heardat.push_back(now);
        }
        playertwoleft = playertwoleft || (payload.size() == 6 && payload[4] != SEAT_IN);
        if (fakenet.sent[sentseen].node == 1 && payload.size() == 6 && payload[5] == SEAT_GIVENUP &&
            givenupat == 0)
        {
            givenupat = now;
            if (!masterscript.fallssilent)
            {
                const uint8_t start[20] = {PKT_START_GAME};
                DeliverFake(1, start, sizeof(start));
            }
        }
    }
}

// The server told player 2 that the master was lost, before it ended.
void SayMasterLostTold(const char *)
{
    for (const fakepacket_t &p : fakenet.sent)
    {
        const std::vector<uint8_t> payload = SentPayload(p);
        if (p.node == 2 && payload.size() >= 2 && payload[0] == PKT_QUIT && payload[1] == 2)
        {
            fprintf(stderr, "player 2 heard the master was lost\n");
            return;
        }
    }
}

// The standalone server is the one node that knows who has called: it keeps those it heard
// hearing it, and gives up on the seat that never called, telling the master, so the game
// starts without him. A group takes as long as it likes in the menus: no bound runs before the
// master has fixed the game, however long he chooses or stays away. One who fixed it and then
// fell silent has gone, and the server ends the set-up, saying so to the players.
TEST_F(NetSyncTest, TheStandaloneServerGivesUpOnAnAbsentSeatOnceTheMasterHasFixedTheGame)
{
    const masterscript_t cases[] = {
        {"the master calls at once", 0, false, false},
        {"the master chooses in the menus for twice the bound", 2 * NETTIMEOUTMS, true, false},
        {"the master is not heard for twice the bound", 2 * NETTIMEOUTMS, false, false},
        {"the master falls silent once he has fixed the game", 0, false, true},
    };
    for (const masterscript_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        JoinGame(1, 3, 0, false, nullptr);
        ASSERT_TRUE(standaloneserver);
        gamestate.battlemode = 1;
        heardat.assign(1, fakeclock.now);
        sentseen = 0;
        masterscript = c;
        masterlastsaid = playerlastsaid = scriptbegan = fakeclock.now;
        masterfixedat = givenupat = 0;
        playertwoleft = false;
        fakenet.onrequest = MasterAndOnePlayerCallTheServer;
        if (c.fallssilent)
        {
            EXPECT_FATAL(
                {
                    fatalhooks.escape = SayMasterLostTold;
                    RelayGameSetup();
                },
                "player 2 heard the master was lost(.|\n)*The game's master \\(player#1\\) has "
                "not answered for 30 seconds");
            continue;
        }
        RelayGameSetup();
        EXPECT_EQ(playerstatus[0], PLAYER_IN_GAME);
        EXPECT_EQ(playerstatus[1], PLAYER_IN_GAME);
        EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
        EXPECT_FALSE(playertwoleft) << "the player who came was given up on";
        // The third seat's bound ran from when the master fixed the game.
        ASSERT_NE(masterfixedat, 0u);
        EXPECT_GE(givenupat - masterfixedat, NETTIMEOUTMS - 1000);
        EXPECT_LT(givenupat - masterfixedat, NETTIMEOUTMS + 2000);
        uint32_t longest = 0;
        for (size_t i = 1; i < heardat.size(); i++)
        {
            longest = heardat[i] - heardat[i - 1] > longest ? heardat[i] - heardat[i - 1] : longest;
        }
        EXPECT_GT(heardat.size(), 1u) << "the server said nothing to the player who called";
        EXPECT_LT(longest, CALLINGSAYMS / 10) << "the longest silence toward the player";
    }
}

// The master behind a standalone server, told by it that the third seat has left: it fixes the
// game with the one player who came, and enters play with every seat as the others do (the
// server's first packet says who left).
bool mastersent = false;
uint32_t setupbegan = 0;
void ServerRelaysOnePlayerAndALeftSeat()
{
    if (fakeclock.now - masterlastsaid >= 400)
    {
        masterlastsaid = fakeclock.now;
        const uint8_t waiting[6] = {PKT_GAME_ACK, 0, 20, 0, 0, 2};
        DeliverFake(1, waiting, sizeof(waiting));
        uint8_t description[20] = {PKT_GAME_DESCRIPTION, 1};
        WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
        DeliverFake(1, description, sizeof(description));
    }
    for (; sentseen < fakenet.sent.size(); sentseen++)
    {
        const std::vector<uint8_t> payload = SentPayload(fakenet.sent[sentseen]);
        if (!payload.empty() && payload[0] == PKT_GAME_MASTER && !mastersent)
        {
            mastersent = true;
            const uint8_t ack[2] = {PKT_GAME_ACK, 1};
            DeliverFake(1, ack, sizeof(ack));
        }
    }
    // A master that waits on past the server's bound is stuck: it is made to end.
    if (fakeclock.now - setupbegan > NETTIMEOUTMS * 2)
    {
        fakenet.onrequest = nullptr;
    }
}

TEST_F(NetSyncTest, TheMasterBehindAStandaloneServerCountsASeatItSaysHasLeft)
{
    JoinGame(1, 3, 1, true, nullptr);
    gamestate.battlemode = 1;
    sentseen = 0;
    mastersent = false;
    masterlastsaid = setupbegan = fakeclock.now;
    fakenet.onrequest = ServerRelaysOnePlayerAndALeftSeat;
    EXPECT_EXIT(
        {
            SetupGameMaster();
            exit(playerstatus[2] != PLAYER_IN_GAME           ? 3
                 : fakeclock.now - setupbegan > NETTIMEOUTMS ? 4
                                                             : 0);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace

namespace
{
int32_t SyncAnnouncements(int32_t node, int32_t player)
{
    int32_t count = 0;
    for (const fakepacket_t &p : fakenet.sent)
    {
        const std::vector<uint8_t> payload = SentPayload(p);
        if (p.node == node && payload.size() == SYNCBYTES && payload[0] == PKT_SYNC &&
            ReadLES32(payload.data() + 4) == 99 && ReadLES32(payload.data() + 8) == player)
        {
            count++;
        }
    }
    return count;
}

// A server that syncs player 2 for longer than the time-out, then starts the game.
uint32_t nextannouncement = 0, startat = 0;
void ServerAnnouncesPlayer2()
{
    if (fakeclock.now < nextannouncement)
    {
        return;
    }
    nextannouncement = fakeclock.now + 1000;
    uint8_t packet[SYNCBYTES] = {PKT_SYNC};
    WriteLE32(packet + 4, 99);
    WriteLE32(packet + 8, 2);
    if (fakeclock.now >= startat)
    {
        packet[0] = PKT_START_TIME;
        WriteLE32(packet + 8, static_cast<uint32_t>(ReadGameClock()));
    }
    DeliverFake(1, packet, SYNCBYTES);
}

// A player who never answers holds the server's sync for the whole time-out: the server keeps
// telling the waiting player, and a waiting player answers, so neither gives up on the other.
TEST_F(NetSyncTest, OnePlayerHoldingTheSyncIsNoSilenceToTheOthers)
{
    JoinGame(1, 3, 1, false, nullptr);
    ComSetTime();
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    // Player 2 is driver node 3 of the server.
    EXPECT_GE(SyncAnnouncements(3, 1), static_cast<int32_t>(NETTIMEOUTMS / 2000));

    JoinGame(1, 3, 2, true, nullptr);
    nextannouncement = fakeclock.now;
    fakenet.onrequest = ServerAnnouncesPlayer2;
    startat = fakeclock.now + NETTIMEOUTMS + 10000;
    ComSetTime();
    EXPECT_GE(fakeclock.now, startat);
    EXPECT_GE(SyncAnnouncements(1, 2), static_cast<int32_t>(NETTIMEOUTMS / 2000));
}

// The packets sent to a driver node since the index, as payloads.
std::vector<std::vector<uint8_t>> SentTo(int32_t node, size_t from = 0)
{
    std::vector<std::vector<uint8_t>> payloads;
    for (size_t i = from; i < fakenet.sent.size(); i++)
    {
        if (fakenet.sent[i].node == node)
        {
            payloads.push_back(SentPayload(fakenet.sent[i]));
        }
    }
    return payloads;
}

// A node of a network game in the menus keeps its link: a player tells its host every 15 tics
// that it still chooses, a host tells the players already in their set-up whom it waits for (its
// own seat choosing), and hears who chooses, who has come and who leaves.
TEST_F(NetSyncTest, ANodeInTheMenusSaysItChoosesAndHearsWhoLeaves)
{
    RunState = RUN_TITLES;
    JoinGame(1, 3, 2, true, nullptr);
    ASSERT_EQ(consoleplayer, 1);
    KeepSetupLinkInMenus();
    const std::vector<std::vector<uint8_t>> choosing = {{PKT_GAME_ACK, 0x81}};
    EXPECT_EQ(SentTo(servernode), choosing);
    fakeclock.now += 200;
    KeepSetupLinkInMenus();
    EXPECT_EQ(SentTo(servernode).size(), 1u) << "said again before 15 tics";
    fakeclock.now += 300;
    KeepSetupLinkInMenus();
    EXPECT_EQ(SentTo(servernode).size(), 2u);

    JoinGame(1, 3, 1, false, nullptr);
    ASSERT_TRUE(isserver && !standaloneserver);
    // Seat 1 (driver node 2) chooses in the menus; seat 2 (node 3) is in its set-up.
    const uint8_t seatchooses[2] = {PKT_GAME_ACK, 0x81};
    DeliverFake(2, seatchooses, sizeof(seatchooses));
    uint8_t description[20] = {PKT_GAME_DESCRIPTION, 2};
    WriteLE32(description + 4, static_cast<uint32_t>(gamestate.version));
    DeliverFake(3, description, sizeof(description));
    KeepSetupLinkInMenus();
    fakeclock.now += 500;
    KeepSetupLinkInMenus();
    uint8_t states[MAXPLAYERS];
    HostSeatStates(states);
    EXPECT_EQ(states[0], SEAT_CHOOSING);
    EXPECT_EQ(states[1], SEAT_CHOOSING);
    EXPECT_EQ(states[2], SEAT_IN);
    const std::vector<std::vector<uint8_t>> waiting = {
        {PKT_GAME_ACK, 0, 0, SEAT_CHOOSING, SEAT_CHOOSING, SEAT_IN}};
    EXPECT_EQ(SentTo(3, 0).back(), waiting.back());
    EXPECT_TRUE(SentTo(2).empty()) << "a seat in the menus needs no word";
    const uint8_t quit[8] = {PKT_QUIT};
    DeliverFake(2, quit, sizeof(quit));
    KeepSetupLinkInMenus();
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    RunState = RUN_PLAYING;
}

// A host that ends before play says why, and a player it ends says so in the host's words: that
// it started without him, that the master or the server ended the set-up, or that the server
// lost the master.
TEST_F(NetSyncTest, APlayerEndedByItsHostSaysWhy)
{
    struct
    {
        uint8_t why;
        int32_t driverplayer;
        const char *said;
    } const cases[] = {
        {0, 2, "The game's master has ended the set-up"},
        {1, 2, "The host has started the game without this player: it had not heard him"},
        {2, 2,
         "The server has ended the set-up: the game's master \\(player#1\\) has not answered"},
        {3, 2, "The server has ended the set-up\\."},
        {0, 1, "The server has ended the set-up\\."},
    };
    RunState = RUN_TITLES;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.said);
        JoinGame(1, 3, c.driverplayer, true, nullptr);
        const uint8_t quit[8] = {PKT_QUIT, c.why};
        DeliverFake(1, quit, sizeof(quit));
        EXPECT_FATAL(KeepSetupLinkInMenus(), c.said);
    }
    RunState = RUN_PLAYING;
}

// The server's sync hears a player leave: it goes on without him at once, where it would
// otherwise wait out his silence.
void TwoPlayersLeaveInTheSync()
{
    static uint32_t said = 0;
    if (fakenet.sentcount > 0 && said != fakeclock.now / 100000 + 1)
    {
        said = fakeclock.now / 100000 + 1;
        const uint8_t quit[8] = {PKT_QUIT};
        DeliverFake(2, quit, sizeof(quit));
        DeliverFake(3, quit, sizeof(quit));
    }
}

TEST_F(NetSyncTest, TheServersSyncGoesOnAtOnceWithoutAPlayerWhoLeaves)
{
    JoinGame(1, 3, 1, false, nullptr);
    gamestate.battlemode = 1;
    fakenet.onrequest = TwoPlayersLeaveInTheSync;
    const uint32_t before = fakeclock.now;
    ComSetTime();
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    EXPECT_EQ(playerstatus[2], PLAYER_LEFT);
    EXPECT_LT(fakeclock.now - before, 5000u);
}

// A player whose host leaves in the clock sync ends with the host's word.
void HostLeavesInTheSync()
{
    const uint8_t quit[8] = {PKT_QUIT, 0};
    DeliverFake(1, quit, sizeof(quit));
    fakenet.onrequest = nullptr;
}

TEST_F(NetSyncTest, APlayerWhoseHostLeavesInTheSyncEnds)
{
    JoinGame(1, 3, 2, true, nullptr);
    fakenet.onrequest = HostLeavesInTheSync;
    EXPECT_FATAL(ComSetTime(), "The game's master has ended the set-up");
}

// Escape in a wait of the set-up or the sync leaves the game, as asked: the host is told first,
// and the program ends with status 0.
void SayHostTold()
{
    for (const fakepacket_t &p : fakenet.sent)
    {
        if (p.node == servernode && SentPayload(p)[0] == PKT_QUIT)
        {
            fprintf(stderr, "the host was told\n");
        }
    }
    fflush(nullptr);
    _exit(0);
}

TEST_F(NetSyncTest, EscapeInTheSetUpOrTheSyncLeavesTellingTheHost)
{
    struct
    {
        const char *wait;
        void (*run)();
        const char *said;
    } const cases[] = {
        {"the set-up", SetupGamePlayer, "SetupGamePlayer aborted: this player leaves the game"},
        {"the sync", ComSetTime, "aborted as slave: this player leaves the game"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.wait);
        JoinGame(1, 3, 2, true, nullptr);
        EXPECT_EXIT(
            {
                RedirectStdoutToStderr();
                commandcalls.exitprogram = SayHostTold;
                keystate[sc_Escape] = 1;
                c.run();
            },
            testing::ExitedWithCode(0), std::string(c.said) + "(.|\n)*the host was told");
    }
}
} // namespace
