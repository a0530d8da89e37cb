// The command path: packet sizes, single play through the rings, the ring window, the clock
// of a demo and a peer leaving.
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play_fixture.h"
#include "world/kv_place.h"

namespace
{
// Exercises the command path on a fake clock: control values become packets in per-tic ring slots,
// and the world tic takes them out and applies them to the player actors. controlupdatetime marks
// the next tic to build and oldpolltime the next to play, so most tests compare slots at offsets
// from oldpolltime. The later tests add a peer whose packets are fed in by hand. A test has to
// start the control clock before it builds or runs tics. These counters record what the replaced
// callbacks were asked to do.
int32_t exits;
int32_t revived;
int32_t framesetto;

void CountExit()
{
    exits++;
}

// Hands back the actor it was given, so the test's pointer stays good through a respawn.
actor_t *CountRevive(int32_t, int32_t, int32_t, actor_t *actor)
{
    revived++;
    return actor;
}

// A frame wait that lets one tic pass on the fake clock.
void PassOneTic()
{
    DelayMilliseconds(29);
}

void RecordFrameTic(int32_t tic)
{
    framesetto = tic;
}

// Fills in the type and the time and nothing else; the caller has to clear or write the rest of
// the packet.
void MakePacket(uint8_t *packet, int32_t type, int32_t time)
{
    packetheader_t header = {static_cast<uint8_t>(type), time};
    WritePacketHeader(packet, &header);
}

// Fixture for single play with one actor. Rings are set up last, once the room and the player
// exist, and on the way out the clock is stopped before the rings it fills are freed.
struct CmdTest : PlayTest
{
    void SetUp() override
    {
        PlayTest::SetUp();
        commandcalls = {PassOneTic, RecordFrameTic, CountExit, nullptr, nullptr};
        exits = revived = 0;
        // No tic is negative here, so -1 shows that the frame tic has not been set yet.
        framesetto = -1;
        RunState = RUN_PLAYING;
        liveremoteridicule = 0;
        netcontrol = nullptr;
        Room({"#####", "#P..#", "#...#", "#####"});
        actor = Spawn(2, 3);
        InitCommandRings();
    }
    void TearDown() override
    {
        StopControlClock();
        FreeCommandRings();
        commandcalls = {};
        networkgame = networkmode = 0;
        numplayers = 1;
        netcontrol = nullptr;
        demorecording = demoplayback = 0;
        placespawners = defaultplacespawners;
        spawnpointcount = 0;
        PlayTest::TearDown();
    }
    // Builds the command of the next tic from these control values, as a poll would.
    void BuildTic(int32_t x, int32_t y, int32_t angle, uint16_t buttons)
    {
        controlx = x;
        controly = y;
        controlangle = angle;
        controlbuttons = buttons;
        // Marks the controls as just polled for the tic about to be built, so the values above are
        // the ones packed.
        lastpolltime = controlupdatetime;
        // Moving the clock exactly to the next tic due makes the update build one step; a clock
        // further ahead would make it build several.
        SetGameClock(controlupdatetime);
        UpdateClientControls();
    }
    // The world tic of oldpolltime for these player actors.
    void RunTic(std::initializer_list<actor_t *> actors)
    {
        for (actor_t *a : actors)
        {
            ApplyPlayerCommand(a);
        }
        // Commands are consumed after every listed actor has had its own, and oldpolltime moves
        // last because it names the tic being played.
        ConsumeTicCommands();
        oldpolltime++;
    }
    void RunTic()
    {
        RunTic({actor});
    }
    // Gives player 0's command for a tic. The pointer leads into the ring, so what it shows
    // changes when the slot is written again.
    const uint8_t *Command(int32_t time)
    {
        return PlayerCommand(0, time);
    }
    actor_t *actor = nullptr;
};

TEST(PacketSize, EveryTypeByteHasItsSizeOrNone)
{
    const int32_t sizes[][2] = {{1, 16},   {2, 12}, {3, 12}, {4, 44},  {5, 8},   {6, 8},
                                {8, 12},   {10, 8}, {11, 8}, {12, 11}, {15, 20}, {16, 20},
                                {17, 296}, {18, 2}, {19, 8}, {20, 8},  {21, 28}, {22, 273},
                                {23, 8},   {24, 8}, {25, 8}};
    for (const auto &entry : sizes)
    {
        // Eight bytes are enough even for types of 296 bytes, since the size comes from the type
        // byte alone.
        uint8_t packet[8] = {static_cast<uint8_t>(entry[0])};
        EXPECT_EQ(PacketSizeOfType(entry[0]), entry[1]) << "type " << entry[0];
        EXPECT_EQ(GetPacketSize(packet), entry[1]) << "type " << entry[0];
    }
}

TEST(PacketSizeDeathTest, TypesWithoutSizeAreFatal)
{
    // These are the gaps in the table of sizes, together with the values just below and above it
    // and the largest a byte can hold.
    for (int32_t type : {0, 7, 9, 13, 14, 26, 255})
    {
        uint8_t packet[8] = {static_cast<uint8_t>(type)};
        std::string text = "Unhandled packet type in GetPacketSize type=" + std::to_string(type);
        EXPECT_FATAL(GetPacketSize(packet), text);
    }
}

TEST(PacketSize, ServerPacketCountsItsCommands)
{
    uint8_t packet[128] = {};
    MakePacket(packet, PKT_SERVER, 40);
    packet[SERVER_COUNT] = 3;
    MakePacket(packet + 9, PKT_CONTROL, 40);
    MakePacket(packet + 25, PKT_NO_CONTROL, 40);
    MakePacket(packet + 33, PKT_TEXT, 40);
    // The commands follow a 9-byte head without gaps: 16 bytes from 9, 8 from 25 and 44 from 33,
    // which ends at 77.
    EXPECT_EQ(ServerPacketSize(packet), 9 + 16 + 8 + 44);

    // A packet of another type has no commands to count, so it keeps the plain size of its type.
    uint8_t text[44] = {PKT_TEXT};
    EXPECT_EQ(ServerPacketSize(text), 44);
}

TEST(PacketSizeDeathTest, ServerPacketMayNotOverrunTheLink)
{
    static uint8_t packet[4096];
    MakePacket(packet, PKT_SERVER, 40);
    packet[SERVER_COUNT] = 11;
    for (int32_t p = 0; p < 11; p++)
    {
        // Eleven commands of 273 bytes behind the 9-byte head come to 3012 bytes. The array holds
        // them all, so it is the size check that stops the walk and not the end of the array.
        MakePacket(packet + 9 + p * 273, PKT_CONTROL_SOUND, 40);
    }
    EXPECT_FATAL(ServerPacketSize(packet), "ServerPacketSize: commands overrun the packet");
}

TEST_F(CmdTest, SinglePlayCommandIsReadyAtOnce)
{
    // Zeroed first, so the value checked below must have come from starting the clock.
    playerstates[0].topspeed = 0;
    StartControlClock();
    EXPECT_EQ(playerstates[0].topspeed, PlayerTopSpeed(&playerstates[0]));
    EXPECT_NE(playerstates[0].topspeed, 0);
    const int32_t start = oldpolltime;
    EXPECT_EQ(controlupdatetime, start + 1);
    EXPECT_EQ(commandstatus[CommandSlotIndex(start)], TIC_READY);
    // The first command after a start always counts as changed.
    EXPECT_EQ(Command(start)[0], PKT_CONTROL);
    EXPECT_EQ(PacketTime(Command(start)), start);
    // Starting builds exactly one command; the following slot still waits for its own.
    EXPECT_EQ(commandstatus[CommandSlotIndex(start + 1)], TIC_AWAITED);
}

TEST_F(CmdTest, UnchangedControlsRepeatLastMotion)
{
    StartControlClock();
    const int32_t start = oldpolltime;
    BuildTic(0x1000, -0x800, 0, 0);
    BuildTic(0x1000, -0x800, 0, 0);
    EXPECT_EQ(Command(start + 1)[0], PKT_CONTROL);
    // The values equal those of the tic before, so the shorter packet without motion is enough.
    EXPECT_EQ(Command(start + 2)[0], PKT_NO_CONTROL);

    // Motion adds to the momentum tic by tic. The first tic carries no motion, the second adds
    // 0x1000, and the third, whose packet holds no values, repeats the last ones and reaches
    // 0x2000. Momentum is cleared so that these sums start from nothing.
    actor->momx = actor->momy = 0;
    RunTic();
    RunTic();
    EXPECT_EQ(actor->momx, 0x1000);
    RunTic();
    EXPECT_EQ(actor->momx, 0x2000);
    EXPECT_EQ(actor->momy, -0x1000);
}

TEST_F(CmdTest, ActionTakesThePlaceOfThatTicsControl)
{
    StartControlClock();
    const int32_t start = oldpolltime;
    BuildTic(0x1000, 0, 0, 0);
    // The second argument is the text length: five characters keep "hello" and drop the rest. The
    // command takes the next free tic, start + 2, and the pause takes the one after.
    AddTextCommand("hello there", 5, 3);
    AddPauseCommand(PKT_PAUSE);
    BuildTic(0x1000, 0, 0, 0);

    const uint8_t *text = Command(start + 2);
    EXPECT_EQ(text[0], PKT_TEXT);
    EXPECT_EQ(text[TEXT_ADDRESSEE], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + TEXT_TEXT)), "hello");
    EXPECT_EQ(Command(start + 3)[0], PKT_PAUSE);
    EXPECT_EQ(PacketTime(Command(start + 3)), start + 3);
    // Controls are compared with the last motion sent, at start + 1, and not with the text or
    // pause in between, so the same values count as unchanged.
    EXPECT_EQ(Command(start + 4)[0], PKT_NO_CONTROL);

    actor->momx = 0;
    RunTic();
    RunTic();
    RunTic();
    EXPECT_EQ(actor->momx, 0x2000) << "the text tic repeats the motion";
    // The pause is already in the ring but takes effect only when its own tic is played.
    EXPECT_EQ(gamepaused, 0);
    RunTic();
    EXPECT_EQ(actor->momx, 0x3000) << "and so does the pause tic";
    EXPECT_EQ(gamepaused, 1);
    EXPECT_EQ(pausetime, start + 3);
}

// With a tic step of two a command is built for every second tic and acts on both tics of its
// pair. Slots of odd tics stay unfilled, which must not be taken for a missing command.
TEST_F(CmdTest, TicStepTwoActsForTwoTics)
{
    ticstep = 2;
    StartControlClock();
    const int32_t start = oldpolltime;
    EXPECT_EQ(start % 2, 0);
    EXPECT_EQ(controlupdatetime, start + 2);
    BuildTic(0x1000, 0, 0, 0);
    EXPECT_EQ(controlupdatetime, start + 4);
    EXPECT_EQ(commandstatus[CommandSlotIndex(start + 1)], TIC_AWAITED);
    EXPECT_EQ(commandstatus[CommandSlotIndex(start + 2)], TIC_READY);

    // Tics start and start + 1 share the first command, which has no motion. The next two share
    // the one built for start + 2, and each adds 0x1000.
    actor->momx = 0;
    RunTic();
    RunTic();
    EXPECT_EQ(actor->momx, 0);
    RunTic();
    EXPECT_EQ(actor->momx, 0x1000);
    RunTic();
    EXPECT_EQ(actor->momx, 0x2000);
    EXPECT_EQ(executetime, start + 4);
}

TEST_F(CmdTest, RespawnIsAskedOnceUntilExecuted)
{
    placespawners.reviveplayer = CountRevive;
    spawnpoints[0] = {2, 2, 0};
    spawnpointcount = 1;
    StartControlClock();
    const int32_t start = oldpolltime;
    AddRespawnCommand();
    AddRespawnCommand();
    // Two requests but one command: the clock has moved on by a single tic.
    EXPECT_EQ(controlupdatetime, start + 2);
    EXPECT_EQ(Command(start + 1)[0], PKT_RESPAWN);

    RunTic();
    RunTic();
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(respawnrequested, 0);
    // Playing the command cleared the request, so a new one is accepted and goes into the next
    // free slot.
    AddRespawnCommand();
    EXPECT_EQ(Command(start + 2)[0], PKT_RESPAWN);
}

TEST_F(CmdTest, ControlValuesPackAndUnpackOnTheRingPath)
{
    // Momentum travels as half its value, rounded down and clamped to 16 bits: 3 becomes 1 and
    // returns as 2, -3 becomes -2 and returns as -4. The largest value is held at 32767 and
    // returns as 65534.
    struct
    {
        int32_t control;
        int16_t packed;
        int32_t unpacked;
    } motions[] = {
        {3, 1, 2}, {-3, -2, -4}, {0x7FFFFFFF, 32767, 65534}, {INT32_MIN, -32768, -65536}, {0, 0, 0},
    };
    // Turns travel in units of 0x800 and keep the low 16 bits: 0x1000 becomes 2, and -0x800
    // becomes -1, which is 0xFFFF and comes back as 0x7FFF800.
    struct
    {
        int32_t control;
        uint16_t packed;
        int32_t unpacked;
    } turns[] = {
        {0x1000, 2, 0x1000},
        {-0x800, 0xFFFF, 0x7FFF800},     // a negative turn wraps in the accumulator
        {0x7FFF800, 0xFFFF, 0x7FFF800},  // a demo's zero-extended turn packs to its bits
        {0x7FFFFFFF, 0xFFFF, 0x7FFF800}, // whole circles drop out, exactly
        {INT32_MIN, 0, 0},
    };
    StartControlClock();
    // Plays the command made at the start, so that every command built in the loop is played in
    // the same pass.
    RunTic();
    for (size_t i = 0; i < std::size(motions); i++)
    {
        const int32_t tic = controlupdatetime;
        // Halving before negating keeps the smallest value in range, as -INT32_MIN does not fit an
        // int32_t. The buttons 0x8001 set the first and the last of the 16 bits.
        BuildTic(motions[i].control, -(motions[i].control / 2), turns[i].control,
                 static_cast<uint16_t>(0x8001));
        const uint8_t *command = Command(tic);
        EXPECT_EQ(ReadLES16(command + CONTROL_MOMX), motions[i].packed);
        EXPECT_EQ(ReadLE16(command + CONTROL_ANGLE), turns[i].packed);
        RunTic();
        const playerstate_t &ps = playerstates[0];
        EXPECT_EQ(ps.dmx, motions[i].unpacked) << motions[i].control;
        EXPECT_EQ(ps.dmy, ReadLES16(command + CONTROL_MOMY) * 2);
        EXPECT_EQ(ps.da, turns[i].unpacked) << turns[i].control;
        EXPECT_EQ(ps.buttonstate[0], 1);
        EXPECT_EQ(ps.buttonstate[1], 0);
        EXPECT_EQ(ps.buttonstate[15], 1);
        EXPECT_EQ(ps.topspeed, PlayerTopSpeed(&ps));
    }
}

TEST_F(CmdTest, BuildingStopsAtTheRingWindow)
{
    StartControlClock();
    const int32_t start = oldpolltime;
    SetGameClock(start + 1000);
    UpdateClientControls();
    // The clock asks for 1000 tics, but building stops a full window ahead of the tic to be
    // played.
    EXPECT_EQ(controlupdatetime, start + COMMANDWINDOW);
    RunTic();
    UpdateClientControls();
    // One tic played makes room for exactly one more command.
    EXPECT_EQ(controlupdatetime, start + 1 + COMMANDWINDOW);
    for (int32_t t = oldpolltime; t < controlupdatetime; t++)
    {
        // Every waiting slot still holds its own time, so no unplayed command was overwritten.
        ASSERT_EQ(PacketTime(Command(t)), t);
    }
}

TEST_F(CmdTest, PacketOutsideTheRingWindowIsDropped)
{
    StartControlClock();
    const int32_t now = oldpolltime + 10;
    // Plays ten tics first, so that offset -1 names a tic that was really played.
    while (oldpolltime < now)
    {
        BuildTic(0, 0, 0, 0);
        RunTic();
    }
    struct
    {
        int64_t offset;
        bool stored;
    } cases[] = {{5, true}, {255, true}, {-1, false}, {256, false}, {300, false}, {-256, false}};
    // Offsets 5 and 255 are inside the window, while -1 and 256 lie just outside its two ends. The
    // slot's content and status are saved first, because a dropped packet must leave both as they
    // were.
    for (const auto &c : cases)
    {
        const int32_t time = static_cast<int32_t>(oldpolltime + c.offset);
        const int32_t slot = CommandSlotIndex(time);
        uint8_t before[CONTROLPACKETBYTES];
        memcpy(before, Command(time), sizeof(before));
        const uint8_t statusbefore = commandstatus[slot];

        uint8_t packet[CONTROLPACKETBYTES] = {};
        MakePacket(packet, PKT_CONTROL, time);
        // A motion value that the zero controls built above do not contain, so a stored packet
        // differs visibly from the old one.
        WriteLE16(packet + CONTROL_MOMX, 77);
        AcceptPeerCommand(packet);
        if (c.stored)
        {
            EXPECT_EQ(memcmp(Command(time), packet, sizeof(packet)), 0) << c.offset;
            EXPECT_EQ(commandstatus[slot], TIC_READY) << c.offset;
        }
        else
        {
            EXPECT_EQ(memcmp(Command(time), before, sizeof(before)), 0) << c.offset;
            EXPECT_EQ(commandstatus[slot], statusbefore) << c.offset;
        }
    }
}

TEST_F(CmdTest, DemoClockResumesWithinPlayAndStartsAt20BetweenLevels)
{
    struct
    {
        uint8_t recording, playback;
        bool resumes;
    } modes[] = {{1, 0, true}, {0, 1, true}, {0, 0, false}};
    for (const auto &mode : modes)
    {
        demorecording = mode.recording;
        demoplayback = mode.playback;
        if (mode.playback)
        {
            // A demo whose only record lies far ahead, so playback lasts the whole test.
            demobuffer = static_cast<uint8_t *>(SafeMalloc(GAMESTATE_BYTES + DEMOCOMMANDBYTES));
            memset(demobuffer, 0, GAMESTATE_BYTES + DEMOCOMMANDBYTES);
            WriteLE32(demobuffer + GAMESTATE_BYTES, 100000);
            demoptr = demobuffer + GAMESTATE_BYTES;
            demoend = demoptr + DEMOCOMMANDBYTES;
        }
        // Stopping the clock with the level completed makes the next start count as a new level,
        // which begins at 20 for a demo.
        RunState = RUN_LEVEL_COMPLETED;
        StopControlClock();
        RunState = RUN_PLAYING;
        SetGameClock(500);
        StartControlClock();
        const int32_t start = oldpolltime;
        if (mode.recording || mode.playback)
        {
            EXPECT_EQ(start, 20);
            EXPECT_EQ(framesetto, 20);
        }
        // Ten tics further on, commands are built up to start + 10; five of them are then played,
        // which leaves the rest waiting in the ring.
        SetGameClock(start + 10);
        UpdateClientControls();
        for (int32_t i = 0; i < 5; i++)
        {
            RunTic();
        }
        // A marker: a real restart clears dmx to 0, while a resumed clock leaves it alone.
        playerstates[0].dmx = 0x345;

        // A menu: the clock stops while time goes by.
        StopControlClock();
        SetGameClock(start + 5000);
        StartControlClock();
        if (mode.resumes)
        {
            // The 5000 tics spent in the menu are taken back. The clock returns to where it
            // stopped, and the commands built but not yet played, such as the one for start + 7,
            // are still ready.
            EXPECT_EQ(ReadGameClock(), start + 10);
            EXPECT_EQ(framesetto, start + 10);
            EXPECT_EQ(oldpolltime, start + 5);
            EXPECT_EQ(controlupdatetime, start + 11);
            EXPECT_EQ(commandstatus[CommandSlotIndex(start + 7)], TIC_READY);
            EXPECT_EQ(playerstates[0].dmx, 0x345) << "the world sees no restart";
        }
        else
        {
            EXPECT_GE(oldpolltime, start + 5000);
            EXPECT_EQ(playerstates[0].dmx, 0);
        }
        StopControlClock();
    }
}

// A two-player modem game, the peer as player 1; its command clock starts at tic 70.
actor_t *StartModemGame(CmdTest &test, netcontrol_t *block)
{
    // The fixture's rings were set up for single play, so they are dropped and built again once
    // the player count and the network block are in place.
    StopControlClock();
    FreeCommandRings();
    *block = {};
    block->numplayers = 2;
    block->ticstep = 1;
    netcontrol = block;
    networkgame = 1;
    numplayers = 2;
    InitCommandRings();
    EXPECT_EQ(servernode, 1);
    actor_t *peer = test.Spawn(4, 4, 1, 1);
    gamestarttime = 0;
    StartControlClock();
    EXPECT_EQ(oldpolltime, 70);
    return peer;
}

// Sends a control packet as if from node 1. The momentum is the packed half, so 0x800 here moves
// the peer by 0x1000.
void SendPeerControl(int32_t time, int32_t momx)
{
    uint8_t control[CONTROLPACKETBYTES] = {};
    MakePacket(control, PKT_CONTROL, time);
    WriteLE16(control + CONTROL_MOMX, static_cast<uint16_t>(momx));
    ProcessPacket(control, 1);
}

int32_t sleepsuntilarrival;

void DeliverPeerCommandLate()
{
    // Counts down once per sleep and delivers the command on the last one. Further sleeps take the
    // counter below zero, so nothing is sent twice.
    if (--sleepsuntilarrival == 0)
    {
        SendPeerControl(oldpolltime, 0x800);
    }
}

TEST_F(CmdTest, WaitForThePeerSleepsUntilItsCommandArrives)
{
    netcontrol_t block;
    actor_t *peer = StartModemGame(*this, &block);
    BuildTic(0, 0, 0, 0);
    sleepsuntilarrival = 100;
    fakeclock.onsleep = DeliverPeerCommandLate;
    const uint32_t sleepsbefore = fakeclock.sleeps;
    peer->momx = 0;
    RunTic({actor, peer});
    fakeclock.onsleep = nullptr;
    // The exact count shows that the wait looks again after each sleep and ends as soon as the
    // command is there.
    EXPECT_EQ(fakeclock.sleeps - sleepsbefore, 100u);
    EXPECT_EQ(peer->momx, 0x1000);
}

TEST_F(CmdTest, PeerWhoQuitsStaysStillAndIsNotAwaited)
{
    netcontrol_t block;
    actor_t *peer = StartModemGame(*this, &block);
    const int32_t start = oldpolltime;
    BuildTic(0, 0, 0, 0);
    BuildTic(0, 0, 0, 0);
    BuildTic(0, 0, 0, 0);

    // The peer supplies a control for start and a quit for start + 1, and nothing afterwards. The
    // local player's commands for the three tics after start are already built.
    SendPeerControl(start, 0x800);
    uint8_t quit[8];
    MakePacket(quit, PKT_QUIT, start + 1);
    ProcessPacket(quit, 1);

    peer->momx = 0;
    RunTic({actor, peer});
    EXPECT_EQ(peer->momx, 0x1000);
    RunTic({actor, peer});
    // The quit counts from the tic it is stamped with, so the peer still moved in the tic before.
    EXPECT_EQ(playerstatus[1], PLAYER_LEFT);
    EXPECT_FALSE(PlayerInGame(1));
    const int32_t left = peer->momx;
    RunTic({actor, peer});
    BuildTic(0, 0, 0, 0);
    RunTic({actor, peer});
    // These two tics have no command from the peer: they finish without waiting, and the motion is
    // not repeated as it would be for a player still in the game.
    EXPECT_EQ(peer->momx, left);
    EXPECT_EQ(oldpolltime, start + 4);
}

TEST_F(CmdTest, QuitOfTheLocalPlayerAndExitEndTheProgram)
{
    StartControlClock();
    AddQuitCommand();
    AddExitCommand();
    RunTic();
    RunTic();
    // The first tic plays the command made at the start, the second the quit and the third the
    // exit. The callback only counts, so play goes on after the quit.
    EXPECT_EQ(exits, 1);
    RunTic();
    EXPECT_EQ(exits, 2);
}

using CmdDeathTest = CmdTest;

TEST_F(CmdDeathTest, PacketsWithoutMeaningAreFatal)
{
    // ProcessPacket is given types that have no size either. AddClientPacket is given two that do
    // have one, yet it still refuses them. The route is a function pointer, so both functions
    // share the table and the loop.
    struct
    {
        void (*route)(const uint8_t *packet, int32_t node);
        int32_t type;
        const char *text;
    } cases[] = {
        {ProcessPacket, 9, "ProcessPacket: Unknown packet type=9"},
        {ProcessPacket, 14, "ProcessPacket: Unknown packet type=14"},
        {ProcessPacket, 26, "ProcessPacket: Unknown packet type=26"},
        {AddClientPacket, PKT_GAME_OVER, "AddClientPacket: Unknown packet type = 24"},
        {AddClientPacket, PKT_FIXUP, "AddClientPacket: Unknown packet type = 3"},
    };
    for (const auto &c : cases)
    {
        uint8_t packet[16] = {};
        MakePacket(packet, c.type, oldpolltime);
        EXPECT_FATAL(c.route(packet, 0), c.text);
    }
}
} // namespace
