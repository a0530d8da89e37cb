// The network link: packets through the block, the receive checks, the driver's datagrams and
// node numbers, the set-up's rules, the server's recovery and the sync check.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "net_fixture.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

namespace
{
// Only the header is written, with the type in byte 0 and the time from byte 4. It must come
// before the body fields are filled in, and the buffer must hold at least 8 bytes, even for a type
// whose packet is shorter.
void MakePacket(uint8_t *packet, int32_t type, int32_t time)
{
    packetheader_t header = {static_cast<uint8_t>(type), time};
    WritePacketHeader(packet, &header);
}

using NetTest = NetNodeTest;

TEST_F(NetTest, EveryPacketTypeRoundTripsThroughTheBlock)
{
    Join(2, 2, 0, false);
    const int32_t types[] = {PKT_CONTROL,
                             PKT_RESEND_REQUEST,
                             PKT_TEXT,
                             PKT_PAUSE,
                             PKT_QUIT,
                             PKT_RIDICULE,
                             PKT_RESPAWN,
                             PKT_UNPAUSE,
                             PKT_END_GAME,
                             PKT_SYNC_CHECK,
                             PKT_CONTROL_SOUND,
                             PKT_EXIT,
                             PKT_GAME_OVER,
                             PKT_NO_CONTROL,
                             PKT_GAME_ACK,
                             PKT_START_GAME,
                             PKT_GAME_DESCRIPTION};
    for (int32_t type : types)
    {
        // The eight spare bytes give the header room whatever the size of the type. The packet is
        // then cut to its true size, because the size is part of what the receive checks look at.
        std::vector<uint8_t> packet(static_cast<size_t>(PacketSizeOfType(type)) + 8, 0);
        MakePacket(packet.data(), type, 1234);
        packet.resize(static_cast<size_t>(PacketSizeOfType(type)));
        if (type == PKT_GAME_ACK)
        {
            packet[1] = 1;
        }
        fakenet.sent.clear();
        WritePacket(packet.data(), static_cast<int32_t>(packet.size()), 1);
        ASSERT_EQ(fakenet.sent.size(), 1u);
        EXPECT_EQ(SentPayload(fakenet.sent[0]), packet) << type;
        // The block that was sent is fed back as it is, so writing and reading have to agree on
        // the framing. Comparing the whole payload also catches bytes lost at its end.
        fakenet.inbound.push_back(fakenet.sent[0]);
        ASSERT_TRUE(ReceivePacket());
        EXPECT_EQ(badpacket, 0) << type;
        EXPECT_EQ(receivednode, servernode);
        EXPECT_EQ(0, memcmp(packetbuffer, packet.data(), packet.size())) << type;
    }
}

TEST_F(NetTest, PayloadLimitAndDamage)
{
    Join(2, 2, 0, false);
    std::vector<uint8_t> big(NETPAYLOADBYTES, 0);
    big[0] = PKT_NO_CONTROL;
    // A payload of exactly NETPAYLOADBYTES fills the block to 2048 bytes. One byte more is fatal
    // for the sender and is not cut short.
    WritePacket(big.data(), NETPAYLOADBYTES, 1);
    ASSERT_EQ(fakenet.sent.size(), 1u);
    EXPECT_EQ(fakenet.sent[0].data.size(), 2048u);
    big.push_back(0);
    EXPECT_FATAL(WritePacket(big.data(), NETPAYLOADBYTES + 1, 1), "WritePacket: Overflowed buffer");

    uint8_t pause[8];
    MakePacket(pause, PKT_PAUSE, 5);
    // The last argument damages the packet on its way. ReceivePacket still returns true, because
    // something arrived, and reports the damage in badpacket; false means that nothing is waiting.
    DeliverFake(1, pause, 8, true);
    ASSERT_TRUE(ReceivePacket());
    EXPECT_EQ(badpacket, 1);
    EXPECT_FALSE(ReceivePacket());
}

TEST_F(NetTest, ReceivedDataIsCheckedBeforeUse)
{
    Join(1, 3, 2, true);
    // A server packet has 9 bytes before its commands and needs one command for each player. With
    // three commands of 8 bytes that is 9 + 24 = 33 bytes, so 34 are refused, and so is a packet
    // that is complete in itself but carries 2 commands in a game of 3.
    struct
    {
        const char *what;
        std::vector<uint8_t> payload;
        bool bad;
    } cases[] = {
        {"a pause", {PKT_PAUSE, 0, 0, 0, 1, 0, 0, 0}, false},
        {"shorter than its type", {PKT_CONTROL, 0, 0, 0, 1, 0, 0, 0}, true},
        {"unknown type", {9, 0, 0, 0, 1, 0, 0, 0}, true},
        {"type 0", {0, 0, 0, 0, 1, 0, 0, 0}, true},
        {"ridicule number 10", {PKT_RIDICULE, 0, 0, 0, 1, 0, 0, 0, 1, 10, 255, 0}, true},
        {"ridicule from player 7", {PKT_RIDICULE, 0, 0, 0, 1, 0, 0, 0, 7, 1, 255, 0}, true},
        {"server packet for 2 of 3 players",
         {PKT_SERVER, 0, 0, 0, 1, 0, 0, 0, 2, 25, 0, 0, 0, 1, 0, 0, 0, 25, 0, 0, 0, 1, 0, 0, 0},
         true},
        {"server packet with its commands",
         {PKT_SERVER, 0, 0, 0, 1, 0, 0, 0, 3,  25, 0, 0, 0, 1, 0, 0, 0,
          25,         0, 0, 0, 1, 0, 0, 0, 25, 0,  0, 0, 1, 0, 0, 0},
         false},
        {"server packet longer than its commands",
         {PKT_SERVER, 0, 0, 0, 1, 0, 0, 0, 3,  25, 0, 0, 0, 1, 0, 0, 0,
          25,         0, 0, 0, 1, 0, 0, 0, 25, 0,  0, 0, 1, 0, 0, 0, 0},
         true},
        {"fix-up whose entries overrun it", {PKT_FIXUP, 0, 0, 0, 1, 0, 0, 0, 2, 25, 0, 0}, true},
    };
    for (const auto &c : cases)
    {
        DeliverFake(1, c.payload.data(), static_cast<int32_t>(c.payload.size()));
        // The return value is true for bad packets too, so a caller has to look at badpacket
        // before it uses the contents.
        ASSERT_TRUE(ReceivePacket()) << c.what;
        EXPECT_EQ(badpacket, c.bad ? 1 : 0) << c.what;
    }
    // These blocks go straight into the inbound queue without the usual framing: an empty one, one
    // of 2 bytes, and one that is a byte over the 2048 of the largest block.
    for (int32_t length : {0, 2, 2049})
    {
        fakenet.inbound.push_back({1, std::vector<uint8_t>(static_cast<size_t>(length), 1)});
        ASSERT_TRUE(ReceivePacket());
        EXPECT_EQ(badpacket, 1) << length;
    }
    // A text without its terminator is cut at its last byte.
    std::vector<uint8_t> text(44, 'A');
    MakePacket(text.data(), PKT_TEXT, 1);
    text[TEXT_ADDRESSEE] = 255;
    DeliverFake(1, text.data(), 44);
    ASSERT_TRUE(ReceivePacket());
    EXPECT_EQ(packetbuffer[TEXT_TEXT + TEXTBYTES - 1], 0);
}

TEST_F(NetTest, DriverNodeNumbers)
{
    netconfig_t server, standalone, client, modem;
    NET_DefaultConfig(&server);
    server.server = 1;
    server.player = 1;
    server.numplayers = 4;
    // A standalone server differs from a playing one just in its player number, 0 in place of 1.
    standalone = server;
    standalone.player = 0;
    client = server;
    client.server = 0;
    client.player = 3;
    NET_DefaultConfig(&modem);
    modem.gametype = NETGAME_MODEM;
    modem.player = 1;
    // A server of four reaches nodes 1 to 4 under their own numbers and refuses 0 and 5 with -1. A
    // client can send to node 1 alone, its server, which it keeps as entry 0. A modem game has a
    // single partner, so both nodes lead to entry 0.
    struct
    {
        const netconfig_t *config;
        int32_t node;
        int32_t sender; // where a packet for the node goes
    } sends[] = {{&server, 1, 1},  {&server, 4, 4},     {&server, 5, -1},
                 {&server, 0, -1}, {&standalone, 1, 1}, {&client, 1, 0},
                 {&client, 2, -1}, {&modem, 0, 0},      {&modem, 1, 0}};
    for (const auto &s : sends)
    {
        EXPECT_EQ(NET_SenderOfNode(s.config, s.node), s.sender) << s.node;
    }
    // This is the opposite direction. A client takes both sender 0 and sender 1 for node 1, so the
    // two mappings are not exact inverses of each other; a sender out of range gives -1.
    struct
    {
        const netconfig_t *config;
        int32_t sender;
        int32_t node;
    } receives[] = {{&server, 2, 2},     {&server, 0, -1}, {&server, 5, -1},
                    {&standalone, 4, 4}, {&client, 0, 1},  {&client, 1, 1},
                    {&client, 2, -1},    {&modem, 0, 0},   {&modem, 1, -1}};
    for (const auto &r : receives)
    {
        EXPECT_EQ(NET_NodeOfSender(r.config, r.sender), r.node) << r.sender;
    }
}

TEST_F(NetTest, SettingsLines)
{
    netconfig_t c;
    NET_DefaultConfig(&c);
    char error[120];
    // The lines build up one configuration, so each must leave the settings of the others alone. A
    // comment and an empty line count as success, and the host line is split at the colon into
    // name and port.
    for (const char *line : {"mode modem", "host example.org:6000", "players 2", "player 1",
                             "ticstep 2", "battle 4", "level 1", "# a comment", ""})
    {
        EXPECT_TRUE(NET_ParseConfigLine(&c, line, error, sizeof(error))) << line;
    }
    EXPECT_EQ(c.gametype, NETGAME_MODEM);
    EXPECT_STREQ(c.host, "example.org");
    EXPECT_EQ(c.port, 6000);
    EXPECT_EQ(c.ticstep, 2);
    EXPECT_EQ(c.battle, 4);
    EXPECT_EQ(c.level, 1);
    EXPECT_TRUE(NET_CheckConfig(&c, error, sizeof(error)));
    c.battle = 10;
    EXPECT_FALSE(NET_CheckConfig(&c, error, sizeof(error))) << "battle modes run 0..9";
    // The value is put back so that the next refusal has one cause. A word in place of a number is
    // refused while the line is parsed, but values that do not fit together are found by
    // NET_CheckConfig.
    c.battle = 4;
    EXPECT_FALSE(NET_ParseConfigLine(&c, "players many", error, sizeof(error)));
    c.numplayers = 3;
    EXPECT_FALSE(NET_CheckConfig(&c, error, sizeof(error))) << "a modem game has two players";
    // Three players are allowed once the game is a network game, so what is left to refuse is a
    // server that plays as player 2.
    c.gametype = NETGAME_NETWORK;
    c.server = 1;
    c.player = 2;
    EXPECT_FALSE(NET_CheckConfig(&c, error, sizeof(error))) << "a playing server is player 1";
}

// A description as a player sends it.
std::vector<uint8_t> Description(int32_t player, int32_t violence, int32_t version,
                                 const char *name)
{
    // The zero fill ends the name, which is copied without its terminator. It starts at byte 10 of
    // 20, so up to nine letters stay terminated and more than ten would be written past the
    // vector.
    std::vector<uint8_t> d(20, 0);
    d[0] = PKT_GAME_DESCRIPTION;
    d[1] = static_cast<uint8_t>(player);
    d[2] = static_cast<uint8_t>(violence);
    WriteLE32(d.data() + 4, static_cast<uint32_t>(version));
    memcpy(d.data() + 10, name, strlen(name));
    return d;
}

TEST_F(NetTest, DescriptionsLowerViolenceAndMustBeTheirSenders)
{
    Join(1, 3, 1, false);
    ASSERT_TRUE(isserver);
    gamestate.violence = 3;
    struct
    {
        int32_t player;
        int32_t node;
        int32_t violence;
        bool taken;
    } cases[] = {{1, 1, 1, true}, {2, 1, 0, false}, {7, 7, 0, false}, {0, 0, 0, false}};
    // Only the first case is taken, and it lowers violence from 3 to 1. Player 2 sent from node 1
    // is not its own sender, and player 7 is outside a game of three. The refused ones carry
    // violence 0, so a result of 1 shows that they changed nothing.
    for (const auto &c : cases)
    {
        auto d = Description(c.player, c.violence, GAMESTATEVERSION, "ACE");
        EXPECT_EQ(ProcessGameDescription(d.data(), c.node), c.taken) << c.player;
    }
    EXPECT_EQ(gamestate.violence, 1);
    EXPECT_STREQ(playerstates[1].codename, "ACE");
    // Player and node agree here, so the version is the one thing wrong. A different version ends
    // the game with a message, where a wrong sender is just refused.
    auto old = Description(2, 3, 13, "OLDTIMER");
    EXPECT_FATAL(ProcessGameDescription(old.data(), 2),
                 "Player OLDTIMER is using a different version of KORV");
}

TEST_F(NetTest, PlayersWhoLeftCountAsDescribedAndAcknowledged)
{
    Join(1, 3, 1, false);
    memset(descriptionreceived, 0, sizeof(descriptionreceived));
    memset(acknowledged, 0, sizeof(acknowledged));
    // Players 0 and 1 are described and player 2 is not, so the answer depends on player 2 alone.
    // Once he has left he counts for both questions, and the acknowledgement still missing is that
    // of player 1.
    descriptionreceived[0] = acknowledged[0] = 1;
    descriptionreceived[1] = 1;
    EXPECT_FALSE(AllDescriptionsReceived());
    playerstatus[2] = PLAYER_LEFT;
    EXPECT_TRUE(AllDescriptionsReceived());
    EXPECT_FALSE(AllPlayersAcknowledged());
    acknowledged[1] = 1;
    EXPECT_TRUE(AllPlayersAcknowledged());
}

TEST_F(NetTest, StandaloneServerRelaysTheGameOnlyFromPlayerZero)
{
    Join(1, 3, 0, false);
    ASSERT_TRUE(standaloneserver);
    uint8_t start[20] = {PKT_START_GAME};
    // Driver node 2 is player 1; driver node 1 is player 0, the master.
    DeliverFake(2, start, 20);
    // The start from player 1 is not passed on. The same packet from player 0 gives another return
    // value and goes out three times, once for each player.
    EXPECT_EQ(ProcessSetupPacket(), 2);
    EXPECT_TRUE(fakenet.sent.empty());
    DeliverFake(1, start, 20);
    EXPECT_EQ(ProcessSetupPacket(), 3);
    EXPECT_EQ(fakenet.sent.size(), 3u);
    fakenet.sent.clear();
    // A description travels the other way: player 2, on driver node 3, sends it and just player 0
    // gets it, as the one who sets up the game.
    auto d = Description(2, 0, GAMESTATEVERSION, "BOB");
    DeliverFake(3, d.data(), 20);
    EXPECT_EQ(ProcessSetupPacket(), 2);
    ASSERT_EQ(fakenet.sent.size(), 1u);
    EXPECT_EQ(fakenet.sent[0].node, 1) << "to player 0";
}

TEST_F(NetTest, MasterPacketIsCheckedBeforeUse)
{
    Join(1, 2, 2, true);
    uint8_t packet[296] = {};
    packet[0] = PKT_GAME_MASTER;
    // Byte 6 is the battle mode, which may not be 0 in a network game, so the base packet needs a
    // value here before a case changes another byte.
    packet[6] = 1;
    struct
    {
        const char *what;
        int32_t offset;
        uint8_t value;
    } cases[] = {
        {"battle mode 0 in a network game", 6, 0},
        {"battle mode 10", 6, 10},
        {"violence 4", 4, 4},
        {"level 100", 1, 100},
        {"character 5", 173, 5},
        {"colour 11", 174, 11},
    };
    for (const auto &c : cases)
    {
        uint8_t bad[296];
        // Each case starts from a fresh copy and changes one byte, so faults do not add up. The
        // level name is copied without its terminator and is ended by the zero bytes of the
        // packet.
        memcpy(bad, packet, sizeof(bad));
        memcpy(bad + 148, "ASHFALL.KVL", 11);
        bad[c.offset] = c.value;
        EXPECT_FALSE(ProcessGameMasterPacket(bad)) << c.what;
    }
    // The level must be a plain file name that exists. Parent directories, absolute paths, drive
    // letters, a leading dot, a missing file and an empty name are all refused.
    for (const char *name :
         {"../ASHFALL.KVL", "/etc/passwd", "C:X.KVL", ".hidden", "NOSUCH.KVL", ""})
    {
        uint8_t bad[296];
        memcpy(bad, packet, sizeof(bad));
        memcpy(bad + 148, name, strlen(name));
        EXPECT_FALSE(ProcessGameMasterPacket(bad)) << name;
    }
}

TEST_F(NetTest, GapsAreAskedForwardOnlyAndNeverMoveBack)
{
    Join(2, 2, 0, false);
    StartControlClock();
    const int32_t start = oldpolltime;
    fakenet.sent.clear();
    // A command for start + 3 shows that start, start + 1 and start + 2 are missing, so three tics
    // are asked for, beginning with start. The mark then moves to start + 3, which keeps the same
    // gap from being asked for twice.
    CheckCommandGap(start + 3, 1);
    ASSERT_EQ(fakenet.sent.size(), 1u);
    auto request = SentPayload(fakenet.sent[0]);
    EXPECT_EQ(request[0], PKT_RESEND_REQUEST);
    EXPECT_EQ(PacketTime(request.data()), start);
    EXPECT_EQ(request[RESEND_COUNT], 3);
    EXPECT_EQ(lastcommandtime[1], start + 3);
    fakenet.sent.clear();
    // An older command arriving late is no gap. Were the mark to move back to start + 1, the next
    // command would cause requests for tics already asked for.
    CheckCommandGap(start + 1, 1);
    EXPECT_TRUE(fakenet.sent.empty());
    EXPECT_EQ(lastcommandtime[1], start + 3);
    // A ring's length ahead no node can be: the command is dropped and the mark stays.
    fakenet.sent.clear();
    const int32_t before = droppedpackets;
    // This is 257 past the mark. Slots are reused after 256 tics, so accepting such a time would
    // mix up different tics in one slot.
    EXPECT_FALSE(CheckCommandGap(start + 4 + 256, 1));
    EXPECT_EQ(droppedpackets, before + 1);
    EXPECT_TRUE(fakenet.sent.empty());
    EXPECT_EQ(lastcommandtime[1], start + 3);
}

TEST_F(NetTest, FixupPackingStaysWithinOnePayload)
{
    liveremoteridicule = 1;
    Join(2, 2, 0, false);
    StartControlClock();
    const int32_t start = controlupdatetime;
    // Thirty commands, the first ten with sound, are too much for one payload. Each slot is
    // cleared before its header is written, and controlupdatetime moves on afterwards, so the slot
    // is filled under its own tic.
    for (int32_t i = 0; i < 30; i++)
    {
        uint8_t *slot = LocalCommand(controlupdatetime);
        memset(slot, 0, VOICECOMMANDSLOT);
        MakePacket(slot, i < 10 ? PKT_CONTROL_SOUND : PKT_CONTROL, controlupdatetime);
        controlupdatetime++;
    }
    fakenet.sent.clear();
    uint8_t request[12];
    MakePacket(request, PKT_RESEND_REQUEST, start);
    request[RESEND_COUNT] = 30;
    ProcessResendRequest(request, 1);
    int32_t commands = 0;
    // Each packet must begin at the tic after the last one of the packet before it. If the first
    // held 12 commands, the second would have to start at start + 12, so a tic skipped or sent
    // twice shows up at once.
    int32_t expected = start;
    for (const auto &p : fakenet.sent)
    {
        auto payload = SentPayload(p);
        EXPECT_LE(payload.size(), static_cast<size_t>(NETPAYLOADBYTES));
        EXPECT_EQ(payload[0], PKT_FIXUP);
        EXPECT_EQ(PacketTime(payload.data()), expected);
        commands += payload[FIXUP_COUNT];
        expected += payload[FIXUP_COUNT];
    }
    EXPECT_EQ(commands, 30);
    EXPECT_GE(fakenet.sent.size(), 2u);
}

TEST_F(NetTest, FixupEntryMustCarryItsTic)
{
    Join(2, 2, 0, false);
    StartControlClock();
    const int32_t start = oldpolltime;
    // The request marks start and start + 1 as asked for, so the status later tells which entry
    // was taken.
    RequestPackets(start, 1, 2);
    uint8_t fixup[9 + 16 + 16] = {};
    MakePacket(fixup, PKT_FIXUP, start);
    fixup[FIXUP_COUNT] = 2;
    // An entry's tic follows from its position, so the first one must be start and is refused for
    // saying start + 5. Its size is still used to step on to the second entry at 9 + 16 = 25,
    // which is taken.
    MakePacket(fixup + 9, PKT_CONTROL, start + 5);
    MakePacket(fixup + 25, PKT_CONTROL, start + 1);
    ProcessFixupPacket(fixup, 1);
    EXPECT_EQ(commandstatus[CommandSlotIndex(start)], TIC_REQUESTED);
    EXPECT_EQ(commandstatus[CommandSlotIndex(start + 1)], TIC_READY);
}

TEST_F(NetTest, ServerBroadcastsAQuitInItsTicAndStopsAwaitingThePlayer)
{
    Room({"#####", "#P..#", "#...#", "#####"});
    Join(1, 3, 1, false);
    Spawn(2, 3);
    StartControlClock();
    const int32_t t = serverupdatetime;
    uint8_t control[16] = {};
    MakePacket(control, PKT_NO_CONTROL, t);
    // The server packet of a tic needs a command from each player. The quit is stored as player
    // 2's command for t, which completes the tic along with the other two.
    AddSubPacket(control, 0);
    AddSubPacket(control, 1);
    uint8_t quit[8];
    MakePacket(quit, PKT_QUIT, t);
    AddSubPacket(quit, 2);
    fakenet.sent.clear();
    // The server's own command of the tic is built, so its logic does not wait for it.
    controlupdatetime = t + 2;
    SetGameClock(t);
    UpdateGameServer();
    bool broadcast = false;
    for (const auto &p : fakenet.sent)
    {
        auto payload = SentPayload(p);
        if (payload[0] == PKT_SERVER && PacketTime(payload.data()) == t)
        {
            broadcast = true;
            // Player 2's command comes third, after the 9 leading bytes and two commands of 8
            // bytes, so the quit is at byte 25.
            EXPECT_EQ(payload[9 + 8 + 8], PKT_QUIT);
        }
    }
    EXPECT_TRUE(broadcast);
    // His status changes when the server's own world executes the quit, as on every client.
    EXPECT_FALSE(ServerWaitsFor(2));
    EXPECT_EQ(clientcommands[2][0], 1);
}

// The fixture's fake clock runs; the server keeps looking while one client talks and the other
// says nothing.
TEST_F(NetTest, SilentClientLeavesThroughTheServerPacket)
{
    Join(1, 3, 1, false);
    StartControlClock();
    const int32_t t = serverupdatetime;
    uint8_t control[8];
    MakePacket(control, PKT_NO_CONTROL, t);
    // Player 0's command for t is in place and player 1 sends his in the loop, so player 2 is the
    // one who holds up the tic.
    AddSubPacket(control, 0);
    int32_t next = t;
    // The time passes in tenths of the limit, with a look at the network in each, and goes 3000 ms
    // beyond it. Player 1's packets keep renewing his own time, so the limit is reached for player
    // 2 alone.
    for (uint32_t waited = 0; waited < NETTIMEOUTMS + 3000; waited += NETTIMEOUTMS / 10)
    {
        // Driver node 2 is player 1, who keeps playing: each command is a new tic.
        MakePacket(control, PKT_NO_CONTROL, next++);
        DeliverFake(2, control, sizeof(control));
        ReadIncomingPackets();
        DelayMilliseconds(NETTIMEOUTMS / 10);
    }
    ReadIncomingPackets();
    // The server fills the silent player's missing slot with a quit. The tic can then be
    // completed, and the others learn of his leaving through the ordinary server packet.
    EXPECT_EQ(clientcommands[2][CommandSlotIndex(t) * VOICECOMMANDSLOT], PKT_QUIT);
    EXPECT_EQ(clientcommands[1][CommandSlotIndex(t) * VOICECOMMANDSLOT], PKT_NO_CONTROL);
    EXPECT_EQ(playerstatus[1], PLAYER_IN_GAME);
}

TEST_F(NetTest, ClientWithoutServerEndsWithAClearMessage)
{
    Join(1, 3, 2, true);
    StartControlClock();
    ResetNetTimeouts();
    // Nine tenths of the limit pass without an error. The last step adds another tenth and a
    // second, which takes the silence just over the limit, so the message must come then and not
    // before.
    for (int32_t i = 0; i < 9; i++)
    {
        DelayMilliseconds(NETTIMEOUTMS / 10);
        ReadIncomingPackets();
    }
    DelayMilliseconds(NETTIMEOUTMS / 10 + 1000);
    EXPECT_FATAL(ReadIncomingPackets(), "The server \\(node 1\\) has not answered for 30 seconds");
}

TEST_F(NetTest, ServerPacketFromANonServerIsDropped)
{
    Join(1, 2, 2, true);
    StartControlClock();
    uint8_t server[9 + 16] = {};
    MakePacket(server, PKT_SERVER, oldpolltime);
    server[SERVER_COUNT] = 2;
    MakePacket(server + 9, PKT_NO_CONTROL, oldpolltime);
    MakePacket(server + 17, PKT_NO_CONTROL, oldpolltime);
    const int32_t before = droppedpackets;
    // The same bytes are offered twice and just the node differs. From node 0 the packet is
    // dropped and counted and the tic stays awaited; from node 1, the server, it makes the tic
    // ready.
    AddServerPacket(server, 0);
    EXPECT_EQ(droppedpackets, before + 1);
    EXPECT_EQ(commandstatus[CommandSlotIndex(oldpolltime)], TIC_AWAITED);
    AddServerPacket(server, 1);
    EXPECT_EQ(commandstatus[CommandSlotIndex(oldpolltime)], TIC_READY);
}

// In a game of two the second player is the one who stops: nobody can tell which world is
// wrong, and the first player's is the one kept.
TEST_F(NetTest, OneUnitOfXStopsTheGame)
{
    Room({"#####", "#P..#", "#...#", "#####"});
    Join(2, 2, 1, false);
    actor_t *a = Spawn(2, 3);
    StartControlClock();
    // The poll time is moved to the next sync tic so that CheckPlayerSync acts at once. It has to
    // run before the other player's check is processed, since that is compared with the local
    // state of the same tic.
    oldpolltime = nextsynctime;
    CheckPlayerSync();
    uint8_t check[28] = {};
    MakePacket(check, PKT_SYNC_CHECK, oldpolltime);
    WriteLE32(check + SYNCCHECK_TIME, static_cast<uint32_t>(oldpolltime));
    // Just x is off, by the smallest possible step, while the other fields match the local actor.
    // With x put right, the same packet passes, so none of the other fields caused the stop.
    WriteLE32(check + SYNCCHECK_X, static_cast<uint32_t>(a->x + 1));
    WriteLE32(check + SYNCCHECK_Y, static_cast<uint32_t>(a->y));
    WriteLE32(check + SYNCCHECK_Z, static_cast<uint32_t>(a->z));
    WriteLE16(check + SYNCCHECK_ANGLE, static_cast<uint16_t>(a->angle));
    WriteLE16(check + SYNCCHECK_RANDOMINDEX, static_cast<uint16_t>(GetGameRandomIndex()));
    EXPECT_FATAL(ProcessSyncCheck(check, 0), "Player 0 is unsynced local x=");
    WriteLE32(check + SYNCCHECK_X, static_cast<uint32_t>(a->x));
    ProcessSyncCheck(check, 0);
}

// Late repeats of the clock sync and the set-up's start reach play and change nothing.
TEST_F(NetTest, LateSetupRepeatsAreIgnoredInPlay)
{
    Join(1, 3, 2, true);
    StartControlClock();
    for (int32_t type : {PKT_START_GAME, PKT_START_TIME, PKT_SYNC})
    {
        uint8_t packet[48] = {};
        packet[0] = static_cast<uint8_t>(type);
        ProcessPacket(packet, 1);
        EXPECT_EQ(commandstatus[CommandSlotIndex(oldpolltime)], TIC_AWAITED) << type;
    }
}

TEST_F(NetTest, ClockPacketsAreIgnored)
{
    StartFakeClock();
    Join(2, 2, 1, false);
    SetGameClock(500);
    uint8_t sync[8];
    // A time of 9000 would be obvious in a clock set to 500. The bound of 600 and not 500 leaves
    // room for a clock that runs during the test.
    MakePacket(sync, PKT_SYNC_TIME, 9000);
    ProcessPacket(sync, 0);
    EXPECT_LT(ReadGameClock(), 600);
    StopFakeClock();
}

// Random and mutated packets through a client's receive path: nothing stops the game.
TEST_F(NetTest, FuzzedPacketsNeverStopTheGame)
{
    Join(1, 3, 2, true);
    StartControlClock();
    // The fixed seed makes each run try the same packets, so a failure can be repeated.
    std::mt19937 random(12345);
    std::vector<std::vector<uint8_t>> seeds;
    for (int32_t type : {PKT_SERVER, PKT_FIXUP, PKT_TEXT, PKT_RIDICULE, PKT_RESEND_REQUEST})
    {
        // The 33 bytes have the shape of a server packet for three players, 9 + 3 * 8, with the
        // count in byte 8. Changes to a nearly valid packet get past the first checks more often
        // than pure noise does.
        std::vector<uint8_t> p(33, 0);
        MakePacket(p.data(), type, oldpolltime + 1);
        p[8] = 3;
        for (int32_t i = 0; i < 3; i++)
        {
            MakePacket(p.data() + 9 + 8 * i, PKT_NO_CONTROL, oldpolltime + 1);
        }
        seeds.push_back(p);
    }
    for (int32_t round = 0; round < 3000; round++)
    {
        std::vector<uint8_t> p = seeds[static_cast<size_t>(round) % seeds.size()];
        // A third of the rounds use noise of 1 to 300 bytes. The others overwrite 1 to 3 bytes of
        // a seed, and the copy taken above keeps the seed itself unchanged for later rounds.
        if (round % 3 == 0)
        {
            p.resize(1 + random() % 300);
            for (auto &b : p)
            {
                b = static_cast<uint8_t>(random());
            }
        }
        else
        {
            for (int32_t flips = 1 + random() % 3; flips > 0; flips--)
            {
                p[random() % p.size()] = static_cast<uint8_t>(random());
            }
        }
        // An exit or a quit may rightly end the game, which would look like a failure here, so
        // those types are turned into a pause.
        if (p[0] == PKT_EXIT || p[0] == PKT_QUIT)
        {
            p[0] = PKT_PAUSE;
        }
        // Every seventh packet is also damaged on the way, so the check for damage is exercised
        // along with the checks of the contents.
        DeliverFake(1, p.data(), static_cast<int32_t>(p.size()), round % 7 == 0);
        ReadIncomingPackets();
        // The 3000 rounds add up to 3 seconds of waiting, far below the 30 seconds after which a
        // client gives up on its server.
        DelayMilliseconds(1);
    }
    // Getting here is the result: a fatal error in one of the rounds would have ended the test
    // before.
    SUCCEED();
}
} // namespace
