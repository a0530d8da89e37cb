// The game server, the recovery of lost commands and the sync check.
#include "play/kv_server.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"

int32_t lastcommandtime[MAXPLAYERS];
int32_t nextsynctime = 0;
uint8_t serveractive = 0;
uint8_t servergameover = 0;
uint8_t *serverpackets = nullptr;
uint8_t *clientcommands[MAXPLAYERS];
uint8_t *clientcommandstatus[MAXPLAYERS];
int32_t serverslotsize = 0;

namespace
{
constexpr int32_t CLIENTSLOTBYTES = VOICECOMMANDSLOT;
constexpr int32_t SYNCCHECKINTERVAL = 140;
constexpr int32_t SERVERDEADLINE = 11;

enum
{
    SYNC_UNHEARD,
    SYNC_AGREES,
    SYNC_DIFFERS
};

struct synccheck_t
{
    int32_t time;
    int32_t randomindex;
    int32_t x[MAXPLAYERS];
    int32_t y[MAXPLAYERS];
    int32_t z[MAXPLAYERS];
    int16_t angle[MAXPLAYERS];
    // What each player's check of this tic said against this node's record; a check speaks
    // only for its sender's player, and only its first one counts.
    uint8_t verdict[MAXPLAYERS];
    uint8_t open;    // recorded and not yet settled
    char fault[256]; // the end this node says if it is the one out of step
    int32_t faulty;  // the player the fault names
};
synccheck_t synccheck = {-1, 0, {}, {}, {}, {}, {}, 0, {}, 0};

uint8_t inserverupdate = 0;
int32_t deadlinetic = 0;
int32_t serverdeadline = 0;
// A silent player whose leave is said and waits for its tic.
uint8_t leaving[MAXPLAYERS];
// Players whose quit or drop a playing server has sent but its own world has not yet run: the
// server logic no longer waits for them, the world still executes their last command.
uint8_t serverleft[MAXPLAYERS];
// The server drops a silent client sooner than its other clients give up on a server that
// waits for him, so they hear from it again first.
constexpr uint32_t SILENTCLIENTMS = NETTIMEOUTMS * 2 / 3;

bool PlayingServer()
{
    return isserver && !standaloneserver;
}

uint8_t *ServerSlot(int32_t time)
{
    return serverpackets + CommandSlotIndex(time) * serverslotsize;
}

uint8_t *ClientSlot(int32_t player, int32_t time)
{
    return clientcommands[player] + CommandSlotIndex(time) * CLIENTSLOTBYTES;
}

uint8_t &ClientStatus(int32_t player, int32_t time)
{
    return clientcommandstatus[player][CommandSlotIndex(time)];
}

bool ValidPlayer(int32_t player)
{
    return player >= 0 && player < numplayers;
}

// A tic taken from a packet is used only within two rings' reach of the tic this node runs:
// then every step from it stays far from overflow and lands in its own slot.
bool TicNearby(int32_t time)
{
    const int32_t base = isserver ? serverupdatetime : oldpolltime;
    const int64_t distance = static_cast<int64_t>(time) - base;
    return distance > -2 * COMMANDRINGSLOTS && distance < 2 * COMMANDRINGSLOTS;
}

bool ServerTicReady(int32_t time)
{
    return serverpackets != nullptr && time < serverupdatetime &&
           static_cast<int64_t>(serverupdatetime) - time <= COMMANDRINGSLOTS &&
           PacketTime(ServerSlot(time)) == time && ServerSlot(time)[0] == PKT_SERVER;
}

bool AllClientCommandsReady()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (ServerWaitsFor(p) && (ClientStatus(p, serverupdatetime) != TIC_READY ||
                                  PacketTime(ClientSlot(p, serverupdatetime)) != serverupdatetime))
        {
            return false;
        }
    }
    return true;
}

void ClearClientRing(int32_t player)
{
    memset(clientcommands[player], 1, static_cast<size_t>(CLIENTSLOTBYTES) * COMMANDRINGSLOTS);
    memset(clientcommandstatus[player], 1, COMMANDRINGSLOTS);
}

void BuildServerPacket()
{
    uint8_t *packet = ServerSlot(serverupdatetime);
    packetheader_t header = {PKT_SERVER, serverupdatetime};
    WritePacketHeader(packet, &header);
    packet[SERVER_COUNT] = static_cast<uint8_t>(numplayers);
    int32_t offset = PACKED_COMMANDS;
    int32_t noted[MAXPLAYERS];
    bool voice = false;
    for (int32_t p = 0; p < numplayers; p++)
    {
        noted[p] = PLAYER_IN_GAME;
        const uint8_t *command = ClientSlot(p, serverupdatetime);
        int32_t size = GetPacketSize(command);
        // The slot keeps room for one voice command; a second one keeps only its motion.
        const bool cut = command[0] == PKT_CONTROL_SOUND && voice;
        if (cut)
        {
            size = CONTROLPACKETBYTES;
        }
        memcpy(packet + offset, command, static_cast<size_t>(size));
        if (cut)
        {
            packet[offset] = PKT_CONTROL;
        }
        voice = voice || command[0] == PKT_CONTROL_SOUND;
        offset += size;
        if (command[0] == PKT_QUIT)
        {
            noted[p] = PLAYER_LEFT;
        }
        else if (command[0] == PKT_END_GAME)
        {
            noted[p] = PLAYER_ENDED;
        }
        ClientStatus(p, serverupdatetime) = TIC_AWAITED;
    }
    BroadcastPacket(packet, offset);
    serverupdatetime += ticstep;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (noted[p] == PLAYER_IN_GAME)
        {
            continue;
        }
        if (PlayingServer() && p == consoleplayer)
        {
            serveractive = 0;
            continue;
        }
        ClearClientRing(p);
        // A playing server's world leaves the player when it executes his quit, as every
        // client's does: sooner, it would skip his last motion and the message.
        if (standaloneserver || noted[p] != PLAYER_LEFT)
        {
            playerstatus[p] = noted[p];
        }
        else
        {
            serverleft[p] = 1;
        }
    }
}

// Packs the commands of count tics from time into fix-up packets for the node.
void ResendCommands(int32_t time, int32_t node, int32_t count, bool server)
{
    const int32_t limit = server ? serverupdatetime : controlupdatetime;
    // The ring keeps the last 256 commands built, executed or not: a node a little behind asks
    // for tics this one has already run.
    if (time >= limit || static_cast<int64_t>(limit) - time > COMMANDRINGSLOTS || count < 1)
    {
        return;
    }
    uint8_t buffer[NETPAYLOADBYTES];
    int32_t sent = 0;
    int32_t t = time;
    while (sent < count && t < limit)
    {
        const uint8_t *first = server ? ServerSlot(t) : LocalCommand(t);
        // Asked by another node, so a slot that lost its command is no reason to stop.
        if (PacketTime(first) != t)
        {
            LogSoftError(server ? "SERVER: Could not find packet to resend\ntime=%" PRId32
                                  " packettime=%" PRId32 " serverupdatetime=%" PRId32 "\n"
                                : "CLIENT: Could not find packet to resend\ntime=%" PRId32
                                  " packettime=%" PRId32 " controlupdatetime=%" PRId32 "\n",
                         t, PacketTime(first), limit);
            return;
        }
        memset(buffer, 0, sizeof(buffer));
        packetheader_t header = {PKT_FIXUP, t};
        WritePacketHeader(buffer, &header);
        int32_t offset = PACKED_COMMANDS;
        int32_t packed = 0;
        while (sent < count && t < limit && packed < 255)
        {
            const uint8_t *command = server ? ServerSlot(t) : LocalCommand(t);
            const int32_t size = server ? ServerPacketSize(command) : GetPacketSize(command);
            if (PacketTime(command) != t || offset + size > NETPAYLOADBYTES)
            {
                break;
            }
            memcpy(buffer + offset, command, static_cast<size_t>(size));
            offset += size;
            packed++;
            sent++;
            t += ticstep;
        }
        if (packed == 0)
        {
            return;
        }
        buffer[FIXUP_COUNT] = static_cast<uint8_t>(packed);
        const int32_t length = offset < PacketSizeOfType(PKT_FIXUP) ? 12 : offset;
        WritePacket(buffer, length, node);
    }
}

void ExpectNextCommand(int32_t time, int32_t node)
{
    if (time == lastcommandtime[node] + ticstep)
    {
        lastcommandtime[node] = time;
        NoteNodeProgress(node);
    }
}

// Every command of the player still missing, from the tic being built to the last one heard,
// is asked for again: the requests or answers of a whole run of tics may have been lost.
void RequestMissingCommands(int32_t player)
{
    const int64_t ahead = static_cast<int64_t>(lastcommandtime[player]) - serverupdatetime;
    const int32_t span =
        ahead < 0 ? ticstep
                  : static_cast<int32_t>(ahead < COMMANDWINDOW ? ahead : COMMANDWINDOW) + ticstep;
    RequestPackets(serverupdatetime, player, span - span % ticstep);
}

// A client silent past the time-out leaves as if it had quit in the next server packet.
void DropSilentPlayers()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (!ServerWaitsFor(p) || (PlayingServer() && p == consoleplayer))
        {
            continue;
        }
        if (!NodeSilentFor(p, SILENTCLIENTMS))
        {
            // Heard again before the quit was built: a later silence is news again.
            leaving[p] = 0;
            continue;
        }
        if (!leaving[p])
        {
            leaving[p] = 1;
            printf("GameServer: player#%" PRId32 " has not answered for %" PRIu32
                   " seconds and leaves the game\n",
                   p + 1, SILENTCLIENTMS / 1000);
        }
        uint8_t *slot = ClientSlot(p, serverupdatetime);
        memset(slot, 0, CLIENTSLOTBYTES);
        packetheader_t header = {PKT_QUIT, serverupdatetime};
        WritePacketHeader(slot, &header);
        ClientStatus(p, serverupdatetime) = TIC_READY;
    }
}

void CheckTimeouts()
{
    if (isserver)
    {
        if (serverpackets != nullptr && serveractive)
        {
            DropSilentPlayers();
        }
    }
    // servernode is a node: in network mode the server, whichever players have left.
    else if (networkgame && (networkmode || PlayerInGame(servernode)) && NodeTimedOut(servernode))
    {
        LostContact(servernode);
    }
}
} // namespace

bool ServerWaitsFor(int32_t player)
{
    return PlayerInGame(player) && !serverleft[player];
}

void InitServerRings()
{
    if (serverpackets != nullptr)
    {
        return;
    }
    serverslotsize = SMALLCOMMANDSLOT * numplayers + VOICECOMMANDSLOT + 11;
    serverpackets = static_cast<uint8_t *>(SafeMalloc(serverslotsize * COMMANDRINGSLOTS));
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        clientcommands[p] = nullptr;
        clientcommandstatus[p] = nullptr;
    }
    for (int32_t p = 0; p < numplayers; p++)
    {
        clientcommands[p] = static_cast<uint8_t *>(SafeMalloc(CLIENTSLOTBYTES * COMMANDRINGSLOTS));
        clientcommandstatus[p] = static_cast<uint8_t *>(SafeMalloc(COMMANDRINGSLOTS));
    }
    ResetServerRings();
}

void FreeServerRings()
{
    if (serverpackets == nullptr)
    {
        return;
    }
    SafeFree(serverpackets);
    serverpackets = nullptr;
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        if (clientcommands[p] != nullptr)
        {
            SafeFree(clientcommands[p]);
            SafeFree(clientcommandstatus[p]);
            clientcommands[p] = nullptr;
            clientcommandstatus[p] = nullptr;
        }
    }
}

void ResetServerRings()
{
    if (serverpackets == nullptr)
    {
        return;
    }
    memset(serverpackets, PKT_NO_CONTROL, static_cast<size_t>(serverslotsize) * COMMANDRINGSLOTS);
    for (int32_t p = 0; p < numplayers; p++)
    {
        memset(clientcommands[p], PKT_NO_CONTROL,
               static_cast<size_t>(CLIENTSLOTBYTES) * COMMANDRINGSLOTS);
        memset(clientcommandstatus[p], TIC_AWAITED, COMMANDRINGSLOTS);
    }
    // Whoever the set-up lost leaves in the first server packet, so every node agrees.
    for (int32_t p = 0; p < numplayers; p++)
    {
        if ((playerstatus[p] == PLAYER_LEFT || serverleft[p]) &&
            !(PlayingServer() && p == consoleplayer))
        {
            serverleft[p] = 0;
            playerstatus[p] = PLAYER_IN_GAME;
            uint8_t *slot = ClientSlot(p, serverupdatetime);
            packetheader_t header = {PKT_QUIT, serverupdatetime};
            WritePacketHeader(slot, &header);
            ClientStatus(p, serverupdatetime) = TIC_READY;
        }
    }
    deadlinetic = serverupdatetime - 1;
    memset(leaving, 0, sizeof(leaving));
    ResetNetTimeouts();
}

void ReadIncomingPackets()
{
    while (ReceivePacket())
    {
        const int32_t node = receivednode;
        if (badpacket)
        {
            RequestPackets(lastcommandtime[node] + ticstep, node, ticstep);
        }
        else
        {
            ProcessPacket(packetbuffer, node);
        }
    }
    CheckTimeouts();
}

void RequestPackets(int32_t time, int32_t node, int32_t span)
{
    if (!ValidPlayer(node) || span < ticstep)
    {
        return;
    }
    if (isserver)
    {
        if (PlayingServer() && node == consoleplayer)
        {
            FatalError("Requesting packet from client on top of server\n");
        }
        if (!ServerWaitsFor(node) || clientcommandstatus[node] == nullptr)
        {
            return;
        }
        for (int64_t t = time; t < static_cast<int64_t>(time) + span; t += ticstep)
        {
            // A command already here is not lost again by asking for it.
            const int32_t tic = static_cast<int32_t>(t);
            if (t >= serverupdatetime && t - serverupdatetime < COMMANDRINGSLOTS &&
                ClientStatus(node, tic) != TIC_READY)
            {
                ClientStatus(node, tic) = TIC_REQUESTED;
            }
        }
    }
    else
    {
        if (ModemGame() && !PlayerInGame(node))
        {
            return;
        }
        for (int64_t t = time; t < static_cast<int64_t>(time) + span; t += ticstep)
        {
            const int32_t tic = static_cast<int32_t>(t);
            if (TicInRingWindow(tic) && commandstatus[CommandSlotIndex(tic)] != TIC_READY)
            {
                commandstatus[CommandSlotIndex(tic)] = TIC_REQUESTED;
            }
        }
    }
    uint8_t packet[12] = {};
    packetheader_t header = {PKT_RESEND_REQUEST, time};
    WritePacketHeader(packet, &header);
    const int32_t count = span / ticstep;
    packet[RESEND_COUNT] = static_cast<uint8_t>(count > 255 ? 255 : count);
    WritePacket(packet, sizeof(packet), node);
}

bool CheckCommandGap(int32_t time, int32_t node)
{
    if (!ValidPlayer(node))
    {
        return true;
    }
    if (!TicNearby(time))
    {
        droppedpackets++;
        LogSoftError("Dropped a command for tic %" PRId32 " from node %" PRId32 "\n", time, node);
        return false;
    }
    const int32_t expected = lastcommandtime[node] + ticstep;
    // An old or repeated command asks for nothing and never moves the mark back.
    if (time <= expected)
    {
        if (time == expected)
        {
            lastcommandtime[node] = expected;
            NoteNodeProgress(node);
        }
        return true;
    }
    // No node builds commands a ring's length past what it has heard from us.
    if (static_cast<int64_t>(time) - expected >= COMMANDRINGSLOTS)
    {
        droppedpackets++;
        LogSoftError("Dropped a command %" PRId32 " tics past the last one from node %" PRId32 "\n",
                     time - expected, node);
        return false;
    }
    const uint8_t status = isserver && clientcommandstatus[node] != nullptr
                               ? ClientStatus(node, expected)
                               : commandstatus[CommandSlotIndex(expected)];
    if (status != TIC_REQUESTED)
    {
        RequestPackets(expected, node, time - expected);
    }
    lastcommandtime[node] = time;
    NoteNodeProgress(node);
    return true;
}

void AddSubPacket(const uint8_t *packet, int32_t player)
{
    if (!networkmode)
    {
        FatalError("Modem game should not be here in AddSubPacket\n");
    }
    const int32_t time = PacketTime(packet);
    if (!ValidPlayer(player) || clientcommands[player] == nullptr || time < serverupdatetime ||
        static_cast<int64_t>(time) - serverupdatetime >= COMMANDRINGSLOTS)
    {
        return;
    }
    ClientStatus(player, time) = TIC_READY;
    memcpy(ClientSlot(player, time), packet, static_cast<size_t>(GetPacketSize(packet)));
}

void AddServerPacket(const uint8_t *packet, int32_t node)
{
    // Only a server sends these, and a standalone server is the only one: a node that sends it
    // one is lost or lying.
    if (standaloneserver)
    {
        droppedpackets++;
        LogSoftError("standalone should not be here: server packet from src=%" PRId32 "\n", node);
        return;
    }
    if (node != servernode)
    {
        droppedpackets++;
        LogSoftError("Received server packet from non-server src=%" PRId32 "\n", node);
        return;
    }
    if (CheckCommandGap(PacketTime(packet), node))
    {
        UnpackServerPacket(packet);
    }
}

void ProcessResendRequest(const uint8_t *packet, int32_t node)
{
    if (ModemGame() && !PlayerInGame(node))
    {
        return;
    }
    const int32_t time = PacketTime(packet);
    const int32_t count = packet[RESEND_COUNT];
    if (!isserver)
    {
        // A request for tics already executed and gone from the ring is stale.
        if (static_cast<int64_t>(controlupdatetime) - time > COMMANDRINGSLOTS)
        {
            LogSoftError("ProcessResendRequest: dropped a late request for tic %" PRId32 "\n",
                         time);
            return;
        }
        ResendCommands(time, node, count, false);
        return;
    }
    if (PlayingServer() && node == consoleplayer)
    {
        FatalError("Trying to resend packets to client on top of server\n");
    }
    if (ServerTicReady(time))
    {
        ResendCommands(time, node, count, true);
    }
}

void ProcessFixupPacket(const uint8_t *packet, int32_t node)
{
    int32_t t = PacketTime(packet);
    if (!ValidPlayer(node) || !TicNearby(t))
    {
        droppedpackets++;
        return;
    }
    int32_t offset = PACKED_COMMANDS;
    const int32_t count = packet[FIXUP_COUNT];
    for (int32_t i = 0; i < count; i++, t += ticstep)
    {
        const uint8_t *entry = packet + offset;
        ExpectNextCommand(t, node);
        if (isserver)
        {
            offset += GetPacketSize(entry);
            if (clientcommandstatus[node] != nullptr && PacketTime(entry) == t &&
                t >= serverupdatetime && ClientStatus(node, t) == TIC_REQUESTED)
            {
                AddSubPacket(entry, node);
                NoteNodeProgress(node);
            }
            continue;
        }
        offset += ServerPacketSize(entry);
        // An entry must carry the tic it is placed at, or it would fill another tic's slot.
        if (PacketTime(entry) != t || !TicInRingWindow(t) ||
            commandstatus[CommandSlotIndex(t)] != TIC_REQUESTED)
        {
            continue;
        }
        if (networkmode)
        {
            UnpackServerPacket(entry);
        }
        else
        {
            AcceptPeerCommand(entry);
        }
        NoteNodeProgress(node);
    }
}

void ProcessClockSync(const uint8_t *packet)
{
    // No node sends this: a clock set from outside would only unsettle the game.
    LogSoftError("ProcessClockSync: ignored a clock packet for tic %" PRId32 "\n",
                 PacketTime(packet));
}

void UpdateGameServer()
{
    if (inserverupdate || serverpackets == nullptr || !serveractive)
    {
        return;
    }
    inserverupdate = 1;
    while (ReadGameClock() >= serverupdatetime)
    {
        // The deadline belongs to the tic being built, not to this call: a playing server gives
        // up on every call until the tic is complete, so a deadline restarted by each call would
        // never pass and a lost command would never be asked for again.
        if (deadlinetic != serverupdatetime)
        {
            deadlinetic = serverupdatetime;
            serverdeadline = ReadGameClock() + SERVERDEADLINE;
        }
        bool gaveup = false;
        for (;;)
        {
            if (standaloneserver)
            {
                LeaveOnEscape("GameServer aborted");
            }
            bool ready = AllClientCommandsReady();
            if (ready)
            {
                break;
            }
            if (PlayingServer() && serverupdatetime >= controlupdatetime - ticstep)
            {
                gaveup = true;
                break;
            }
            ReadIncomingPackets();
            if (PlayingServer())
            {
                UpdateClientControls();
            }
            if (servergameover)
            {
                break;
            }
            if (ReadGameClock() > serverdeadline)
            {
                for (int32_t p = 0; p < numplayers; p++)
                {
                    if (ServerWaitsFor(p) && ClientStatus(p, serverupdatetime) != TIC_READY &&
                        !(PlayingServer() && p == consoleplayer))
                    {
                        RequestMissingCommands(p);
                    }
                }
                serverdeadline = ReadGameClock() + SERVERDEADLINE;
            }
            if (PlayingServer() && !AllClientCommandsReady())
            {
                gaveup = true;
                break;
            }
            IdleBetweenPolls();
        }
        if (servergameover || gaveup)
        {
            break;
        }
        if (PlayingServer() && serverupdatetime >= controlupdatetime)
        {
            break;
        }
        BuildServerPacket();
        if (!serveractive)
        {
            break;
        }
    }
    inserverupdate = 0;
}

void SetupGameServer()
{
    for (;;)
    {
        StopControlClock();
        servergameover = 0;
        RelayGameSetup();
        ComSetTime();
        StartControlClock();
        while (!servergameover)
        {
            IN_CheckQuitSignal();
            UpdateGameServer();
            bool anyone = false;
            for (int32_t p = 0; p < numplayers; p++)
            {
                anyone = anyone || PlayerInGame(p);
            }
            if (!anyone)
            {
                // Nobody is left to start another game with: the server ends, not waits for
                // ever.
                printf("GameServer: no player is left; the server ends\n");
                fflush(stdout);
                return;
            }
            WaitForNextClockTic();
        }
        for (int32_t p = 0; p < numplayers; p++)
        {
            playerstatus[p] = PLAYER_IN_GAME;
        }
    }
}

void AdjustGameClock()
{
    if (isserver || !networkgame || (ModemGame() && consoleplayer == 0))
    {
        return;
    }
    // The server's packet of a tic comes back one round trip after this node sent its command:
    // a client kept that far ahead sends each command in time for the server to use it.
    int64_t behind = static_cast<int64_t>(ReadGameClock()) - ticstep - lastcommandtime[servernode] -
                     syncroundtrip;
    // The server packets heard lag whenever the server waits for a lost or late command; a
    // client pulled back then would send its next commands late too, and the server would fall
    // further behind with every wait. Only a lead beyond another round trip is given back.
    if (behind > 0)
    {
        behind = behind > syncroundtrip ? behind - syncroundtrip : 0;
    }
    const int32_t d = static_cast<int32_t>(behind / ticstep);
    if (d != 0)
    {
        SetGameClock(ReadGameClock() - d);
    }
}

namespace
{
// The player whose side keeps its world when as many checks differ as agree: the host's, where
// the host plays (the host of a modem game, a playing server), for the host can end the game in
// any case; -1 behind a standalone server, which has no world: there a tie stops both sides of
// a game of two and nobody among more.
int32_t TieKeeper()
{
    if (ModemGame() || PlayingServer())
    {
        return 0;
    }
    // A client learns from its driver whether the server it calls plays.
    return netdriver.hostplays != nullptr && netdriver.hostplays() ? 0 : -1;
}

// The players still in the game, this node among them.
int32_t PlayersInGame()
{
    int32_t players = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        players += PlayerInGame(p) ? 1 : 0;
    }
    return players;
}

// A check that differs tells this node only that one of the two is out of step: it stops when
// the players whose checks differ outnumber those who agree with it (itself among them), or as
// many as they hold the host, so one lying player ends nobody's game but his own. A tie that
// no host breaks stops both sides where only two play, either of whom could end the game by
// quitting anyway; among more it stops nobody: the node says that the worlds differ and plays
// on.
void SettleSyncCheck()
{
    if (!synccheck.open)
    {
        return;
    }
    synccheck.open = 0;
    int32_t agree = 1;
    int32_t differ = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        agree += synccheck.verdict[p] == SYNC_AGREES ? 1 : 0;
        differ += synccheck.verdict[p] == SYNC_DIFFERS ? 1 : 0;
    }
    if (differ == 0 || differ < agree)
    {
        return;
    }
    const int32_t keeper = TieKeeper();
    if (differ > agree || (keeper >= 0 && synccheck.verdict[keeper] == SYNC_DIFFERS) ||
        (keeper < 0 && PlayersInGame() == 2))
    {
        FatalError("%s", synccheck.fault);
    }
    if (keeper == consoleplayer || (keeper >= 0 && synccheck.verdict[keeper] == SYNC_AGREES))
    {
        return;
    }
    printf("%s", synccheck.fault);
    char name[sizeof(playerstate_t::codename) + 1] = {};
    memcpy(name, playerstates[synccheck.faulty].codename, sizeof(playerstate_t::codename));
    StripMessageText(name);
    char line[80];
    UL_FormatString(line, sizeof(line), "Player #%" PRId32 ", %s's world differs from this one.",
                    synccheck.faulty + 1, name);
    AddMessage(line, MSG_SYSTEM);
}

bool SyncCheckComplete()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (p != consoleplayer && PlayerInGame(p) && synccheck.verdict[p] == SYNC_UNHEARD)
        {
            return false;
        }
    }
    return true;
}
} // namespace

void ResetSyncCheck()
{
    synccheck.open = 0;
    synccheck.time = -1;
}

void CheckPlayerSync()
{
    if (!networkgame)
    {
        return;
    }
    if (oldpolltime == nextsynctime)
    {
        // Whoever has not spoken by the next check does not count.
        SettleSyncCheck();
        synccheck.time = oldpolltime;
        synccheck.randomindex = GetGameRandomIndex();
        for (int32_t p = 0; p < numplayers; p++)
        {
            const actor_t *a = playerobjects[p];
            synccheck.x[p] = a != nullptr ? a->x : 0;
            synccheck.y[p] = a != nullptr ? a->y : 0;
            synccheck.z[p] = a != nullptr ? a->z : 0;
            synccheck.angle[p] = static_cast<int16_t>(a != nullptr ? a->angle : 0);
        }
        memset(synccheck.verdict, SYNC_UNHEARD, sizeof(synccheck.verdict));
        synccheck.fault[0] = '\0';
        synccheck.open = !standaloneserver;
        if (!standaloneserver)
        {
            AddSyncCheckCommand(synccheck.time, synccheck.x[consoleplayer],
                                synccheck.y[consoleplayer], synccheck.z[consoleplayer],
                                synccheck.angle[consoleplayer], synccheck.randomindex);
        }
        nextsynctime += SYNCCHECKINTERVAL;
    }
    if (nextsynctime < oldpolltime)
    {
        FatalError("Missed a player sync check time=%" PRId32 "\n", nextsynctime);
    }
}

void ProcessSyncCheck(const uint8_t *packet, int32_t player)
{
    if (!ValidPlayer(player) || player == consoleplayer || !synccheck.open ||
        synccheck.verdict[player] != SYNC_UNHEARD ||
        ReadLES32(packet + SYNCCHECK_TIME) != synccheck.time)
    {
        return;
    }
    char name[sizeof(playerstate_t::codename) + 1] = {};
    memcpy(name, playerstates[player].codename, sizeof(playerstate_t::codename));
    StripMessageText(name);
    const uint32_t lx = static_cast<uint32_t>(synccheck.x[player]);
    const uint32_t ly = static_cast<uint32_t>(synccheck.y[player]);
    const int32_t la = synccheck.angle[player];
    const int32_t lz = synccheck.z[player];
    const int32_t remoteindex = ReadLES16(packet + SYNCCHECK_RANDOMINDEX);
    // The end said is the first difference of the first player who differs.
    char fault[sizeof(synccheck.fault)] = {};
    if (remoteindex != static_cast<int16_t>(synccheck.randomindex))
    {
        UL_FormatString(fault, sizeof(fault),
                        "Player %" PRId32 " is unsynced localindex=%" PRId32 " remoteindex=%" PRId32
                        "\nUnsynced Player x=%" PRIx32 " y=%" PRIx32 " a=%" PRId32 " z=%" PRId32
                        " name=%s\n",
                        player, synccheck.randomindex, remoteindex, lx, ly, la, lz, name);
    }
    struct
    {
        const char *what;
        int32_t local;
        int32_t remote;
    } const fields[] = {
        {"x", synccheck.x[player], ReadLES32(packet + SYNCCHECK_X)},
        {"y", synccheck.y[player], ReadLES32(packet + SYNCCHECK_Y)},
        {"z", synccheck.z[player], ReadLES32(packet + SYNCCHECK_Z)},
        {"angle", synccheck.angle[player], ReadLES16(packet + SYNCCHECK_ANGLE)},
    };
    for (const auto &f : fields)
    {
        if (fault[0] == '\0' && f.local != f.remote)
        {
            UL_FormatString(fault, sizeof(fault),
                            "Player %" PRId32 " is unsynced local %s=%" PRId32 " remote %s=%" PRId32
                            "\nUnsynced Player x=%" PRIx32 " y=%" PRIx32 " a=%" PRId32 " z=%" PRId32
                            " name=%s\n",
                            player, f.what, f.local, f.what, f.remote, lx, ly, la, lz, name);
        }
    }
    synccheck.verdict[player] = fault[0] != '\0' ? SYNC_DIFFERS : SYNC_AGREES;
    if (fault[0] != '\0' && synccheck.fault[0] == '\0')
    {
        UL_CopyString(synccheck.fault, fault);
        synccheck.faulty = player;
    }
    if (SyncCheckComplete())
    {
        SettleSyncCheck();
    }
}
