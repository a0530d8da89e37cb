// The network link: packets through the driver's block, clock sync and the game set-up.
#include "play/kv_net.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "actors/kv_damage.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_crc.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"
#include "world/kv_mapfile.h"
#include "world/kv_place.h"

netcontrol_t *netcontrol = nullptr;
netdriver_t netdriver;
bool (*netdriverstart)() = nullptr;
uint8_t liveremoteridicule = 0;
int32_t gamestarttime = 0;
uint8_t packetbuffer[NETDATABYTES];
int32_t packetlength = 0;
uint8_t badpacket = 0;
int32_t receivednode = -1;
uint8_t descriptionreceived[11];
uint8_t acknowledged[11];
int32_t droppedpackets = 0;
int32_t syncroundtrip = 0;

namespace
{
constexpr int32_t SYNCPACKETBYTES = 48;
constexpr int32_t SYNC_PHASE = 4;
constexpr int32_t SYNC_CLOCKTIME = 8;
constexpr int32_t SYNC_DELTA = 12;
constexpr int32_t PHASE_HANDSHAKE = 6;
constexpr int32_t PHASE_ANNOUNCE = 99;
constexpr int32_t ANNOUNCEREPEAT = 35;
constexpr int32_t SYNCINTERVAL = 15;
constexpr int32_t STARTPACKETBYTES = 48;
constexpr int32_t START_TIME = 8;
constexpr int32_t STARTREPEAT = 8;
// Every node waits this long after the start tic before its command clock starts.
constexpr int32_t STARTWAIT = 35;
constexpr int32_t SETUPTRAIL = 17;

constexpr int32_t DESC_PLAYER = 1;
constexpr int32_t DESC_VIOLENCE = 2;
constexpr int32_t DESC_EDITION = 3;
constexpr int32_t DESC_VERSION = 4;
constexpr int32_t DESC_CHARACTER = 8;
constexpr int32_t DESC_COLOUR = 9;
constexpr int32_t DESC_NAME = 10;
constexpr int32_t DESCNAMEBYTES = 10;

constexpr int32_t MASTER_LEVEL = 1;
constexpr int32_t MASTER_CHECKSUM = 2;
constexpr int32_t MASTER_VIOLENCE = 4;
constexpr int32_t MASTER_EDITION = 5;
constexpr int32_t MASTER_MODE = 6;
constexpr int32_t MASTER_VERSION = 8;
constexpr int32_t MASTER_TEAMPLAY = 12;
constexpr int32_t MASTER_POWERTIMES = 16;
constexpr int32_t MASTER_OPTIONS = 80;
constexpr int32_t MASTER_LEVELFILE = 148;
constexpr int32_t LEVELFILEBYTES = 20;
constexpr int32_t MASTER_RANDOMINDEX = 168;
constexpr int32_t MASTER_EKG = 172;
constexpr int32_t MASTER_PLAYERS = 173;
constexpr int32_t MASTERENTRYBYTES = 11;
constexpr int32_t ENTRYNAMEBYTES = 9;
constexpr int32_t MASTERPACKETBYTES = 296;
constexpr int32_t ACKBYTES = 2;
// The host's acknowledgement while it waits says what for: the seconds until it gives up on
// the last seat it waits for, then each seat's state. An earlier build reads the first two
// bytes alone, and takes the packet for nothing.
constexpr int32_t WAIT_SECONDS = 2;
constexpr int32_t WAIT_SEATS = 3;
constexpr uint8_t SEAT_IN = 0;
constexpr uint8_t SEAT_AWAITED = 1;
constexpr uint8_t SEAT_LEFT = 2;
constexpr int32_t STARTGAMEBYTES = 20;
constexpr int32_t MAXVIOLENCE = 3;
constexpr int32_t MAXLEVEL = 99;

// How long a node that ends because its call went unanswered shows why before it ends.
constexpr int32_t LASTWORDTICS = 105;
// A wait that was not looking for this long (a level load) does not count it as silence.
constexpr uint32_t NETBUSYMS = 5000;

struct syncrecord_t
{
    int32_t sendtime;
    int32_t roundtrip;
    uint8_t packet[SYNCPACKETBYTES];
};

bool opened = false;
uint32_t lastheardms[MAXPLAYERS];
uint32_t lastlookms = 0;
// A start packet that came while the sync still ran: the later stage ends the earlier one.
bool startseen = false;
int32_t startseentime = 0;
// Why the last master packet could not be used: the end this node says.
const char *masterrefusal = "";
char masterrefusaltext[96];

bool ModemGame()
{
    return networkgame && !networkmode;
}

bool SyncMaster()
{
    return isserver || (ModemGame() && consoleplayer == 0);
}

void DrawFrame()
{
    if (commandcalls.drawframe != nullptr)
    {
        commandcalls.drawframe();
    }
}

// Each line a system message, over a frame. The lines are aged from now: a wait draws no
// frames, and its time would take them away at the next.
void ShowLines(const char *const *lines, int32_t count)
{
    if (!messagesystemstarted)
    {
        return;
    }
    DeleteMessagesOfType(MSG_SYSTEM);
    for (int32_t i = 0; i < count; i++)
    {
        AddMessageLine(lines[i], MSG_SYSTEM);
    }
    ResetMessageClock();
    DrawFrame();
}

// What a waiting node prints it also shows, as the clock sync shows its words. Standard output
// has the lines as one.
void PrintJoined(const char *const *lines, int32_t count)
{
    char joined[512] = {};
    for (int32_t i = 0; i < count; i++)
    {
        UL_AppendString(joined, i > 0 ? " " : "");
        UL_AppendString(joined, lines[i]);
    }
    printf("%s\n", joined);
    fflush(stdout);
}

void SayLines(const char *const *lines, int32_t count)
{
    PrintJoined(lines, count);
    ShowLines(lines, count);
}

void Say(const char *line)
{
    SayLines(&line, 1);
}

int32_t NowTic();
void Idle();

// A node that ends before play shows why a moment before its window closes.
void SayLastWords(const char *const *lines, int32_t count)
{
    if (!messagesystemstarted)
    {
        return;
    }
    ShowLines(lines, count);
    for (const int32_t until = NowTic() + LASTWORDTICS; NowTic() < until;)
    {
        DrawFrame();
        Idle();
    }
}

const char *Calling()
{
    return netdriver.calling != nullptr && !isserver ? netdriver.calling() : nullptr;
}

// The host drops a hello under another key unread, so from here a host that is not there and
// one with another passphrase look the same: the node names both.
constexpr const char *CHECKCALL = "Check that it runs there, at that port, with this node's key.";

// A calling node that has heard nothing from the host says so once, after a while.
bool callingsaid = false;
// The host says how many players it still waits for, from the start and whenever that changes;
// -1 before its first line.
int32_t waitingsaid = -1;
// The bound the screen shows with the count, counted down on it each second (standard output
// has each count once).
int32_t secondsshown = -1;
// The set-up's last word on who left stays on the screen above the count that follows it.
char eventlines[2][160];
int32_t eventcount = 0;

void KeepEvent(const char *const *lines, int32_t count)
{
    eventcount = count < 2 ? count : 2;
    for (int32_t i = 0; i < eventcount; i++)
    {
        UL_CopyString(eventlines[i], sizeof(eventlines[i]), lines[i]);
    }
}

// The count's lines under the last event: printed when said, shown whenever they change.
void ShowCount(const char *const *lines, int32_t count, bool print)
{
    if (print)
    {
        PrintJoined(lines, count);
    }
    const char *shown[5];
    int32_t n = 0;
    for (int32_t i = 0; i < eventcount; i++)
    {
        shown[n++] = eventlines[i];
    }
    for (int32_t i = 0; i < count && n < 5; i++)
    {
        shown[n++] = lines[i];
    }
    ShowLines(shown, n);
}
// A player says what the host waits for as the host's waiting acknowledgement tells it: the
// seats' states it said last, none before the first.
bool hostwaitheard = false;
uint8_t hostwaitseats[MAXPLAYERS];
int32_t hostwaitseconds = 0;
uint32_t hostwaitheardms = 0;
bool callingshown = false;
// Seats the standalone server has heard in this set-up; seats the master behind it learnt to
// be left there.
uint8_t setupheard[MAXPLAYERS];
uint8_t setupleft[MAXPLAYERS];

void StartSetupWait()
{
    ResetNetTimeouts();
    callingsaid = false;
    callingshown = false;
    waitingsaid = -1;
    secondsshown = -1;
    eventcount = 0;
    hostwaitheard = false;
    memset(setupheard, 0, sizeof(setupheard));
    memset(setupleft, 0, sizeof(setupleft));
}

// A node still calling says where from its first moment: a black window says nothing.
void ShowCalling()
{
    const char *where = Calling();
    if (callingshown || callingsaid || where == nullptr)
    {
        return;
    }
    callingshown = true;
    char line[256];
    UL_FormatString(line, sizeof(line), "Set-up: calling the host at %s.", where);
    Say(line);
}

void SayCallingUnanswered()
{
    const char *where = Calling();
    if (callingsaid || where == nullptr || !NodeSilentFor(servernode, CALLINGSAYMS))
    {
        return;
    }
    callingsaid = true;
    // A host name may be long: the line keeps it, its port and the end of the sentence whole.
    char first[256];
    UL_FormatString(first, sizeof(first), "Network: no answer yet from the host at %s.", where);
    const char *const lines[] = {first, CHECKCALL};
    SayLines(lines, 2);
}

void Idle()
{
    // Every set-up and sync wait idles here, some without reading the keys.
    IN_CheckQuitSignal();
    IdleBetweenPolls();
}

void Drop(const char *why)
{
    droppedpackets++;
    LogSoftError("ReceivePacket: dropped a packet from node %" PRId32 ": %s\n", receivednode, why);
    badpacket = 1;
}

bool AddresseeIsSound(int32_t addressee)
{
    return addressee < numplayers || addressee == ADDRESSEE_TEAM ||
           addressee == ADDRESSEE_EVERYBODY;
}

// One command packed in a server or fix-up packet; size receives its length.
bool CommandIsSound(const uint8_t *p, int32_t room, int32_t *size)
{
    if (room < 1 || !IsCommandType(p[0]))
    {
        return false;
    }
    *size = PacketSizeOfType(p[0]);
    if (*size > room)
    {
        return false;
    }
    if (p[0] == PKT_RIDICULE)
    {
        return p[RIDICULE_SENDER] < numplayers && p[RIDICULE_NUMBER] <= 9 &&
               AddresseeIsSound(p[RIDICULE_ADDRESSEE]);
    }
    if (p[0] == PKT_TEXT)
    {
        return AddresseeIsSound(p[TEXT_ADDRESSEE]);
    }
    return true;
}

// A server packet within room bytes whose count is the players'; size receives its length.
bool ServerPacketIsSound(const uint8_t *p, int32_t room, int32_t *size)
{
    if (room < PacketSizeOfType(PKT_SERVER) || p[0] != PKT_SERVER || p[SERVER_COUNT] != numplayers)
    {
        return false;
    }
    int32_t offset = PACKED_COMMANDS;
    for (int32_t i = 0; i < numplayers; i++)
    {
        int32_t one = 0;
        if (!CommandIsSound(p + offset, room - offset, &one))
        {
            return false;
        }
        offset += one;
    }
    *size = offset;
    return true;
}

bool FixupIsSound(const uint8_t *p, int32_t length)
{
    int32_t offset = PACKED_COMMANDS;
    const bool serverpackets = networkmode && !isserver;
    for (int32_t i = 0; i < p[FIXUP_COUNT]; i++)
    {
        int32_t one = 0;
        bool sound = serverpackets ? ServerPacketIsSound(p + offset, length - offset, &one)
                                   : CommandIsSound(p + offset, length - offset, &one);
        if (!sound)
        {
            return false;
        }
        offset += one;
    }
    return offset <= length;
}

bool NameIsTerminated(const uint8_t *name, int32_t bytes)
{
    return memchr(name, 0, static_cast<size_t>(bytes)) != nullptr;
}

int32_t NowTic()
{
    return ReadGameClock();
}

void NoteHeard(int32_t node)
{
    if (node >= 0 && node < MAXPLAYERS)
    {
        lastheardms[node] = ReadMilliseconds();
    }
}

void WriteSyncPacket(syncrecord_t *record, int32_t node)
{
    record->packet[0] = PKT_SYNC;
    record->sendtime = NowTic();
    WritePacket(record->packet, SYNCPACKETBYTES, node);
}

int32_t SyncPhase(const syncrecord_t *record)
{
    return ReadLES32(record->packet + SYNC_PHASE);
}

void SetSyncField(syncrecord_t *record, int32_t offset, int32_t value)
{
    WriteLE32(record->packet + offset, static_cast<uint32_t>(value));
}

int32_t SyncField(const syncrecord_t *record, int32_t offset)
{
    return ReadLES32(record->packet + offset);
}

// A clock value another node asks for: every tic counted from it must stay far from overflow,
// so one outside the game clock's plain range is refused.
constexpr int64_t MAXCLOCKTIC = INT32_MAX / 2;
bool ClockTicIsSound(int64_t tic)
{
    return tic >= 0 && tic < MAXCLOCKTIC;
}

void SetSyncedClock(int64_t tic)
{
    if (ClockTicIsSound(tic))
    {
        SetGameClock(static_cast<int32_t>(tic));
    }
    else
    {
        droppedpackets++;
        LogSoftError("SyncTime: refused a clock of tic %" PRId64 "\n", tic);
    }
}

// The server repeats its announcement while it syncs another player, however long that takes,
// and each waiting player answers it: neither side takes the other's wait for silence.
int32_t announcedplayer = -1;

void HearAnnouncement()
{
    const int32_t player = ReadLES32(packetbuffer + SYNC_CLOCKTIME);
    uint8_t echo[SYNCPACKETBYTES];
    memcpy(echo, packetbuffer, SYNCPACKETBYTES);
    WritePacket(echo, SYNCPACKETBYTES, servernode);
    if (player == announcedplayer)
    {
        return;
    }
    announcedplayer = player;
    char line[64];
    UL_FormatString(line, sizeof(line), "Server is synchronizing player %" PRId64,
                    static_cast<int64_t>(player) + 1);
    AddMessage(line, MSG_SYSTEM);
    DrawFrame();
}

// True for an undamaged sync packet from the node; a start packet is kept for later.
bool ReadSyncPacket(syncrecord_t *record, int32_t node)
{
    if (!ReceivePacket() || badpacket)
    {
        return false;
    }
    if (packetbuffer[0] == PKT_START_TIME && !SyncMaster())
    {
        const int32_t start = ReadLES32(packetbuffer + START_TIME);
        if (ClockTicIsSound(start))
        {
            startseen = true;
            startseentime = start;
        }
        return false;
    }
    if (packetbuffer[0] == PKT_SYNC && !SyncMaster() && receivednode == servernode &&
        ReadLES32(packetbuffer + SYNC_PHASE) == PHASE_ANNOUNCE)
    {
        HearAnnouncement();
        return false;
    }
    if (packetbuffer[0] != PKT_SYNC || receivednode != node)
    {
        return false;
    }
    memcpy(record->packet, packetbuffer, SYNCPACKETBYTES);
    return true;
}

// Reads and drops packets until the clock reaches the tic; start packets are kept.
void DiscardUntil(int32_t tic)
{
    syncrecord_t scratch = {};
    while (NowTic() < tic)
    {
        ReadSyncPacket(&scratch, -1);
        Idle();
    }
}

// The master lost the node it synchronises: a server plays on without that player.
bool MasterLost(int32_t player)
{
    if (!NodeTimedOut(player))
    {
        return false;
    }
    if (!isserver)
    {
        LostContact(player);
    }
    char line[80];
    UL_FormatString(line, sizeof(line),
                    "SyncTime: player#%" PRId32 " does not answer; the game goes on without him",
                    player + 1);
    Say(line);
    playerstatus[player] = PLAYER_LEFT;
    return true;
}

// Every other player hears of the sync, and hears it again while it lasts: a player who does
// not answer holds the sync for the whole time-out, which is as long as the others wait.
void AnnounceSync(int32_t player, int32_t *announceat)
{
    if (!networkmode || NowTic() < *announceat)
    {
        return;
    }
    *announceat = NowTic() + ANNOUNCEREPEAT;
    syncrecord_t announce = {};
    SetSyncField(&announce, SYNC_PHASE, PHASE_ANNOUNCE);
    SetSyncField(&announce, SYNC_CLOCKTIME, player);
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (p != player && PlayerInGame(p) && !(p == consoleplayer && !standaloneserver))
        {
            WriteSyncPacket(&announce, p);
        }
    }
}

void SyncAsMaster(int32_t player)
{
    syncrecord_t record = {};
    int32_t announceat = NowTic();
    record.sendtime = NowTic() - SYNCINTERVAL;
    for (;;)
    {
        AbortOnEscape("Initial sync aborted as master");
        AnnounceSync(player, &announceat);
        if (MasterLost(player))
        {
            return;
        }
        SetSyncField(&record, SYNC_PHASE, PHASE_HANDSHAKE);
        if (NowTic() >= record.sendtime + SYNCINTERVAL)
        {
            WriteSyncPacket(&record, player);
        }
        if (ReadSyncPacket(&record, player) && SyncPhase(&record) == PHASE_HANDSHAKE)
        {
            DiscardUntil(NowTic() + SYNCINTERVAL);
            DiscardUntil(NowTic() + SYNCINTERVAL);
            break;
        }
        Idle();
    }

    int32_t samples[5] = {};
    int32_t phase = 0;
    record = {};
    record.sendtime = NowTic() - SYNCINTERVAL;
    for (bool done = false; !done;)
    {
        AbortOnEscape("SyncTime aborted as master");
        AnnounceSync(player, &announceat);
        if (MasterLost(player))
        {
            return;
        }
        SetSyncField(&record, SYNC_PHASE, phase);
        if (NowTic() >= record.sendtime + SYNCINTERVAL)
        {
            WriteSyncPacket(&record, player);
        }
        syncrecord_t echo = {};
        echo.sendtime = record.sendtime;
        // Only the echo of the phase now asked counts: a late duplicate would skew the trip.
        if (!ReadSyncPacket(&echo, player) || SyncPhase(&echo) != phase ||
            !ClockTicIsSound(SyncField(&echo, SYNC_CLOCKTIME)))
        {
            Idle();
            continue;
        }
        memcpy(record.packet, echo.packet, SYNCPACKETBYTES);
        const int32_t now = NowTic();
        samples[phase] = now - record.sendtime;
        int32_t sum = 0;
        for (int32_t i = 0; i <= phase; i++)
        {
            sum += samples[i];
        }
        record.roundtrip = sum / (phase + 1);
        const int32_t half = record.roundtrip >> 1;
        switch (phase)
        {
        case 0:
            SetSyncField(&record, SYNC_CLOCKTIME, now + half);
            break;
        case 2:
        case 3:
            SetSyncField(&record, SYNC_DELTA, SyncField(&record, SYNC_CLOCKTIME) + half - now);
            break;
        default:
            break;
        }
        phase++;
        SetSyncField(&record, SYNC_PHASE, phase);
        if (phase == 4)
        {
            SetSyncField(&record, SYNC_CLOCKTIME, now + SYNCINTERVAL);
            done = true;
        }
        const int32_t roundtrip = record.roundtrip;
        WriteSyncPacket(&record, player);
        record.roundtrip = roundtrip;
        if (done)
        {
            record.sendtime = now + SYNCINTERVAL;
        }
    }
    // The last phase is said again while waiting: its first copy may have been lost.
    const int32_t agreed = record.sendtime;
    int32_t repeat = NowTic() + 5;
    while (NowTic() < agreed + SYNCINTERVAL)
    {
        syncrecord_t scratch = {};
        ReadSyncPacket(&scratch, -1);
        if (NowTic() >= repeat)
        {
            const int32_t keep = record.sendtime;
            WriteSyncPacket(&record, player);
            record.sendtime = keep;
            repeat = NowTic() + 5;
        }
        Idle();
    }
}

void SyncAsSlave()
{
    syncrecord_t record = {};
    bool carried = false;
    for (bool done = false; !done;)
    {
        AbortOnEscape("Initial sync aborted as slave");
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (startseen)
        {
            return;
        }
        if (!ReadSyncPacket(&record, servernode))
        {
            Idle();
            continue;
        }
        int32_t phase = SyncPhase(&record);
        if (phase == PHASE_HANDSHAKE)
        {
            WriteSyncPacket(&record, servernode);
            DiscardUntil(NowTic() + SYNCINTERVAL);
            done = true;
        }
        else if (phase >= 0 && phase <= 4)
        {
            // The answer to our handshake was lost but the exchange has begun.
            carried = true;
            done = true;
        }
    }
    AddMessage("Server is synchronizing your system", MSG_SYSTEM);
    DrawFrame();
    int32_t tripsum = 0;
    int32_t echoes = 0;
    bool echoed = false;

    for (bool done = false; !done;)
    {
        AbortOnEscape("SyncTime aborted as slave");
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (startseen)
        {
            return;
        }
        if (!carried && !ReadSyncPacket(&record, servernode))
        {
            Idle();
            continue;
        }
        const int32_t now = NowTic();
        // Each answer of the master follows our echo by one round trip.
        if (!carried && echoed && echoes < 4)
        {
            tripsum += now - record.sendtime;
            echoes++;
            syncroundtrip = tripsum / echoes;
        }
        carried = false;
        switch (SyncPhase(&record))
        {
        case 1:
            SetSyncedClock(SyncField(&record, SYNC_CLOCKTIME));
            break;
        case 2:
            SetSyncField(&record, SYNC_CLOCKTIME, now);
            break;
        case 3:
            SetSyncedClock(static_cast<int64_t>(now) - SyncField(&record, SYNC_DELTA));
            SetSyncField(&record, SYNC_CLOCKTIME, NowTic());
            break;
        case 4:
            SetSyncedClock(static_cast<int64_t>(now) - SyncField(&record, SYNC_DELTA));
            done = true;
            break;
        default:
            break;
        }
        if (!done)
        {
            WriteSyncPacket(&record, servernode);
            echoed = true;
        }
    }
    int32_t agreed = SyncField(&record, SYNC_CLOCKTIME);
    agreed = ClockTicIsSound(agreed) ? agreed : NowTic();
    while (NowTic() < agreed + SYNCINTERVAL && !startseen)
    {
        // The agreed tic is the master's word: a master silent since can name one far ahead.
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        syncrecord_t scratch = {};
        ReadSyncPacket(&scratch, -1);
        Idle();
    }
}

void WriteToMasterTargets(const uint8_t *packet, int32_t length)
{
    if (isserver)
    {
        BroadcastPacket(packet, length);
    }
    else
    {
        WritePacket(packet, length, servernode);
    }
}

// A set-up that cannot go on ends here with the text, and the other side is told first, so it
// ends too rather than wait: the master tells every player, a player the master.
[[noreturn]] void EndSetup(const char *text)
{
    uint8_t quit[8] = {PKT_QUIT};
    if (consoleplayer == 0 && !standaloneserver)
    {
        WriteToMasterTargets(quit, sizeof(quit));
    }
    else
    {
        WritePacket(quit, sizeof(quit), servernode);
    }
    FatalError("%s", text);
}

// Escape in the set-up leaves it, and the other side is told so.
void LeaveSetupOnEscape(const char *text)
{
    IN_DrainKeyQueue();
    if (keystate[sc_Escape])
    {
        EndSetup(text);
    }
}

// A seat the host has given up on that calls after all is told it came too late.
void RefuseLateSeat(int32_t node)
{
    const uint8_t quit[8] = {PKT_QUIT, 1};
    WritePacket(quit, sizeof(quit), node);
}

// What the host knows of a seat in its set-up: a standalone server has heard it or not, a
// master has its description or not.
uint8_t HostSeatState(int32_t p)
{
    if (playerstatus[p] != PLAYER_IN_GAME || setupleft[p])
    {
        return SEAT_LEFT;
    }
    if (standaloneserver)
    {
        return setupheard[p] ? SEAT_IN : SEAT_AWAITED;
    }
    return p == consoleplayer || descriptionreceived[p] ? SEAT_IN : SEAT_AWAITED;
}

int32_t SeatsAwaited(const uint8_t *states)
{
    int32_t awaited = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        awaited += states[p] == SEAT_AWAITED ? 1 : 0;
    }
    return awaited;
}

void HostSeatStates(uint8_t *states)
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        states[p] = HostSeatState(p);
    }
}

// Seconds until the host gives up on the last seat it waits for, each counted from when it was
// last heard (the set-up's start for one never heard): the bound its lines name.
int32_t SecondsToGiveUp()
{
    const uint32_t now = ReadMilliseconds();
    uint32_t most = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (HostSeatState(p) == SEAT_AWAITED)
        {
            const uint32_t silence = now - lastheardms[p];
            const uint32_t left = silence < NETTIMEOUTMS ? NETTIMEOUTMS - silence : 0;
            most = left > most ? left : most;
        }
    }
    return static_cast<int32_t>((most + 999) / 1000);
}

// What follows a seat's end, said on the host: the game starts without him at once, or once
// the others it still waits for have come or been given up on.
void SayWithoutHim(const char *first)
{
    uint8_t states[MAXPLAYERS];
    HostSeatStates(states);
    const int32_t awaited = SeatsAwaited(states);
    char line[160];
    if (awaited == 0)
    {
        UL_FormatString(line, sizeof(line), "%s, now.", first);
        Say(line);
        const char *const event[] = {line};
        KeepEvent(event, 1);
        waitingsaid = awaited;
        return;
    }
    // The ones silent as long go on the same turn: the bound is a second at least.
    const int32_t seconds = SecondsToGiveUp() > 1 ? SecondsToGiveUp() : 1;
    char next[120];
    UL_FormatString(line, sizeof(line), "%s,", first);
    UL_FormatString(next, sizeof(next),
                    "once %" PRId32 " more player%s joined or been given up on, within %" PRId32
                    " second%s.",
                    awaited, awaited == 1 ? " has" : "s have", seconds, seconds == 1 ? "" : "s");
    const char *const lines[] = {line, next};
    SayLines(lines, 2);
    KeepEvent(lines, 2);
    waitingsaid = awaited;
}

// A quit during set-up: the other side could not go on with this game.
void ProcessSetupQuit(int32_t node)
{
    if (consoleplayer != 0 && packetbuffer[1] == 1)
    {
        const char *const lines[] = {"The host has started the game without this player:",
                                     "it had not heard him for 30 seconds."};
        SayLastWords(lines, 2);
        FatalError("The host has started the game without this player: it had not heard him for "
                   "30 seconds.\n");
    }
    if (consoleplayer != 0)
    {
        const char *const lines[] = {"The game's master has ended the set-up."};
        SayLastWords(lines, 1);
        FatalError("The game's master has ended the set-up.\n");
    }
    if (!isserver)
    {
        // The master under a standalone server hears of a player's end as his acknowledgement.
        FatalError("The other player has left the game.\n");
    }
    if (node != consoleplayer && PlayerInGame(node))
    {
        playerstatus[node] = PLAYER_LEFT;
        char first[80];
        UL_FormatString(first, sizeof(first),
                        "Set-up: player#%" PRId32 " has left; the game starts without him",
                        node + 1);
        SayWithoutHim(first);
    }
}

// The host gives up on a seat silent for the time-out: the game starts without him.
void GiveUpOnSilentSeats()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        // A standalone server cannot start without the master: it ends the set-up instead.
        const bool self = standaloneserver ? p == 0 : p == consoleplayer;
        const bool waited = standaloneserver || !acknowledged[p];
        if (!self && PlayerInGame(p) && waited && NodeTimedOut(p))
        {
            playerstatus[p] = PLAYER_LEFT;
            char first[80];
            UL_FormatString(
                first, sizeof(first),
                "Set-up: player#%" PRId32 " does not answer; the game starts without him", p + 1);
            SayWithoutHim(first);
        }
    }
}

// The master lost a player during set-up: a server goes on without him.
void CheckSetupSilence()
{
    if (!isserver)
    {
        ShowCalling();
        SayCallingUnanswered();
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        return;
    }
    GiveUpOnSilentSeats();
}

// The host waiting for players to describe themselves says how many it waits for, from the
// start and again whenever the count changes; so does the master behind a standalone server.
void SayPlayersAwaited()
{
    if (!isserver && !ModemGame() && !(networkgame && consoleplayer == 0))
    {
        return;
    }
    uint8_t states[MAXPLAYERS];
    HostSeatStates(states);
    const int32_t awaited = SeatsAwaited(states);
    if (awaited == 0)
    {
        if (waitingsaid > 0)
        {
            waitingsaid = 0;
            Say("Set-up: no player is awaited any more: the game starts in a moment.");
        }
        return;
    }
    // Behind a standalone server the bound is the server's, as its last word said it.
    int32_t seconds = SecondsToGiveUp();
    if (!isserver && !ModemGame() && hostwaitheard)
    {
        const uint32_t since = (ReadMilliseconds() - hostwaitheardms) / 1000;
        seconds = hostwaitseconds > static_cast<int32_t>(since)
                      ? hostwaitseconds - static_cast<int32_t>(since)
                      : 0;
    }
    if (awaited == waitingsaid && seconds == secondsshown)
    {
        return;
    }
    char first[120];
    UL_FormatString(first, sizeof(first),
                    "Set-up: waiting for %" PRId32 " player%s to join, %" PRId32
                    " seconds at most.",
                    awaited, awaited == 1 ? "" : "s", seconds);
    // Behind a standalone server the players call the server, which gives up on them.
    const bool behind = !isserver && !ModemGame();
    const char *const lines[] = {first,
                                 behind ? "Each calls the server at its address and port,"
                                        : "Each calls this host at its address and port,",
                                 behind ? "with the same key as this player."
                                        : "with the same key as this host."};
    secondsshown = seconds;
    const bool said = awaited == waitingsaid;
    waitingsaid = awaited;
    ShowCount(lines, 3, !said);
}

// The host keeps every seat it has heard hearing it while it waits, and says what it waits for.
void SendSetupWaiting()
{
    uint8_t packet[WAIT_SEATS + MAXPLAYERS] = {PKT_GAME_ACK, static_cast<uint8_t>(consoleplayer)};
    packet[WAIT_SECONDS] = static_cast<uint8_t>(SecondsToGiveUp());
    HostSeatStates(packet + WAIT_SEATS);
    for (int32_t p = 0; p < numplayers; p++)
    {
        const bool self = p == consoleplayer && !standaloneserver;
        if (!self && packet[WAIT_SEATS + p] == SEAT_IN)
        {
            WritePacket(packet, WAIT_SEATS + numplayers, p);
        }
    }
}

// A player says what the host waits for, whenever that changes: who has left, and how many it
// still waits for, with the bound.
void HearHostWaiting(const uint8_t *packet, int32_t length)
{
    if (length < WAIT_SEATS + numplayers || packet[1] != 0)
    {
        return;
    }
    const uint8_t *states = packet + WAIT_SEATS;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (states[p] > SEAT_LEFT)
        {
            return;
        }
    }
    hostwaitseconds = packet[WAIT_SECONDS];
    hostwaitheardms = ReadMilliseconds();
    // The master behind a standalone server learns there who will not come.
    if (consoleplayer == 0 && !isserver && !ModemGame())
    {
        hostwaitheard = true;
        for (int32_t p = 0; p < numplayers; p++)
        {
            if (p != consoleplayer && states[p] == SEAT_LEFT && !setupleft[p])
            {
                setupleft[p] = 1;
                char line[96];
                UL_FormatString(line, sizeof(line),
                                "Set-up: player#%" PRId32 " has left the server's set-up.", p + 1);
                Say(line);
                const char *const event[] = {line};
                KeepEvent(event, 1);
            }
        }
        return;
    }
    if (consoleplayer == 0)
    {
        return;
    }
    const int32_t awaited = SeatsAwaited(states);
    bool changed = !hostwaitheard || awaited != SeatsAwaited(hostwaitseats);
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (p != consoleplayer && states[p] == SEAT_LEFT &&
            (!hostwaitheard || hostwaitseats[p] != SEAT_LEFT))
        {
            char line[96];
            UL_FormatString(line, sizeof(line),
                            "Set-up: player#%" PRId32 " has left; the game starts without him.",
                            p + 1);
            Say(line);
            const char *const event[] = {line};
            KeepEvent(event, 1);
            changed = true;
        }
    }
    hostwaitheard = true;
    memcpy(hostwaitseats, states, static_cast<size_t>(numplayers));
    if (!changed && (awaited == 0 || packet[WAIT_SECONDS] == secondsshown))
    {
        return;
    }
    secondsshown = packet[WAIT_SECONDS];
    char first[96];
    char second[96];
    UL_FormatString(first, sizeof(first), "Set-up: in the game. The host waits for %" PRId32,
                    awaited);
    if (awaited == 0)
    {
        UL_FormatString(first, sizeof(first),
                        "Set-up: in the game. The host waits for nobody more:");
        UL_FormatString(second, sizeof(second), "the game starts in a moment.");
    }
    else
    {
        UL_FormatString(second, sizeof(second),
                        "more player%s to join, %" PRId32 " seconds at most.",
                        awaited == 1 ? "" : "s", static_cast<int32_t>(packet[WAIT_SECONDS]));
    }
    const char *const lines[] = {first, second};
    // Where only the bound has moved, the screen counts it down.
    ShowCount(lines, 2, changed);
}
} // namespace

// The standalone server's set-up: it relays the players' descriptions and acknowledgements to
// the master and the master's packets to them until the start, keeps each node it has heard
// hearing it, and gives up on a seat silent for the time-out, telling the master, so that one
// player who never comes ends nobody's game.
void RelayGameSetup()
{
    StartSetupWait();
    int32_t nextsend = NowTic();
    for (;;)
    {
        AbortOnEscape("SetupGameServer aborted");
        GiveUpOnSilentSeats();
        if (NodeTimedOut(0))
        {
            // Nobody fixes the game without the master: the players are told the set-up ended.
            const uint8_t quit[8] = {PKT_QUIT};
            for (int32_t p = 1; p < numplayers; p++)
            {
                if (setupheard[p])
                {
                    WritePacket(quit, sizeof(quit), p);
                }
            }
            FatalError("The game's master (player#1) has not answered for %" PRIu32
                       " seconds: the set-up ends.\n",
                       NETTIMEOUTMS / 1000);
        }
        SayPlayersAwaited();
        if (NowTic() >= nextsend)
        {
            nextsend = NowTic() + SYNCINTERVAL;
            SendSetupWaiting();
        }
        if (ProcessSetupPacket() == 3)
        {
            return;
        }
        IdleBetweenPolls();
    }
}

namespace
{
bool LevelFileIsSound(const char *name)
{
    size_t length = strnlen(name, LEVELFILEBYTES);
    if (length == 0 || length >= static_cast<size_t>(LEVELFILEBYTES) || name[0] == '.' ||
        strpbrk(name, "/\\:") != nullptr)
    {
        return false;
    }
    FILE *file = fopen(name, "rb");
    if (file == nullptr)
    {
        return false;
    }
    fclose(file);
    return true;
}

// The set-up runs before the battle session starts, but the game it fixes is a battle: the
// level file named and checked is the battle one.
struct battlefilescope_t
{
    uint8_t was = battleactive;
    battlefilescope_t()
    {
        battleactive = 1;
    }
    ~battlefilescope_t()
    {
        battleactive = was;
    }
};

// The options in the order the master packet carries them.
void BattleOptionFields(battleoptions_t *o, int32_t *fields[NUMBATTLEOPTIONS])
{
    int32_t *const order[NUMBATTLEOPTIONS] = {
        &o->gravity,           &o->speed,         &o->ammo,
        &o->hitpoints,         &o->spawndangers,  &o->spawnhealth,
        &o->spawnweapons,      &o->spawnmines,    &o->respawnitems,
        &o->weaponpersistence, &o->randomweapons, &o->friendlyfire,
        &o->lightlevel,        &o->pointgoal,     &o->dangerdamage,
        &o->timelimit,         &o->respawntime};
    for (int32_t i = 0; i < NUMBATTLEOPTIONS; i++)
    {
        fields[i] = order[i];
    }
}

void CopyName(char *to, size_t size, const uint8_t *from, int32_t bytes)
{
    memset(to, 0, size);
    memcpy(to, from, strnlen(reinterpret_cast<const char *>(from), static_cast<size_t>(bytes)));
}
} // namespace

void ResetNetTimeouts()
{
    const uint32_t now = ReadMilliseconds();
    for (uint32_t &heard : lastheardms)
    {
        heard = now;
    }
    lastlookms = now;
}

bool NodeTimedOut(int32_t node)
{
    return NodeSilentFor(node, NETTIMEOUTMS);
}

void NoteNodeProgress(int32_t node)
{
    NoteHeard(node);
}

bool NodeSilentFor(int32_t node, uint32_t ms)
{
    const uint32_t now = ReadMilliseconds();
    if (now - lastlookms > NETBUSYMS)
    {
        ResetNetTimeouts();
    }
    lastlookms = now;
    if (node < 0 || node >= MAXPLAYERS)
    {
        return false;
    }
    return now - lastheardms[node] > ms;
}

void LostContact(int32_t node)
{
    // A node that gives up before play says so, so the other side waits for it no longer.
    if (!controlsstarted)
    {
        const uint8_t quit[8] = {PKT_QUIT};
        WritePacket(quit, sizeof(quit), servernode);
    }
    const char *where = Calling();
    if (where != nullptr)
    {
        char first[256];
        UL_FormatString(first, sizeof(first),
                        "The host at %s has not answered for %" PRIu32 " seconds:", where,
                        NETTIMEOUTMS / 1000);
        const char *const lines[] = {first, "the game has ended.", CHECKCALL};
        char text[512];
        UL_FormatString(text, sizeof(text), "%s %s %s\n", lines[0], lines[1], lines[2]);
        SayLastWords(lines, 3);
        FatalError("%s", text);
    }
    char first[96];
    if (ModemGame())
    {
        UL_FormatString(
            first, sizeof(first),
            "The other player has not answered for %" PRIu32 " seconds:", NETTIMEOUTMS / 1000);
    }
    else
    {
        UL_FormatString(first, sizeof(first),
                        "The server (node %" PRId32 ") has not answered for %" PRIu32 " seconds:",
                        node, NETTIMEOUTMS / 1000);
    }
    const char *const lines[] = {first, "the game has ended."};
    if (!controlsstarted)
    {
        SayLastWords(lines, 2);
    }
    FatalError("%s %s\n", lines[0], lines[1]);
}

void OpenNetControl()
{
    if (opened)
    {
        return;
    }
    if (netcontrol == nullptr && netdriverstart != nullptr && !netdriverstart())
    {
        return;
    }
    if (netcontrol == nullptr)
    {
        return;
    }
    opened = true;
    liveremoteridicule = netcontrol->ticstep == 1 ? netcontrol->remoteridicule : 0;
    if (!quietstartup)
    {
        if (liveremoteridicule)
        {
            printf("DOVEVIV: LIVE Remote Ridicule Enabled\n");
        }
        printf("DOVEVIV: consoleplayer=%" PRId32 "\n",
               static_cast<int32_t>(netcontrol->consoleplayer));
    }
    ResetNetTimeouts();
}

void WritePacket(const uint8_t *data, int32_t length, int32_t destination)
{
    if (netcontrol == nullptr || netdriver.request == nullptr)
    {
        return;
    }
    netcontrol->command = NETCMD_SEND;
    netcontrol->remotenode = static_cast<int16_t>(destination);
    if (length > NETPAYLOADBYTES || length < 1)
    {
        FatalError("WritePacket: Overflowed buffer\n");
    }
    memcpy(netcontrol->data, data, static_cast<size_t>(length));
    uint16_t crc = Crc16Block(data, length);
    netcontrol->data[length] = static_cast<uint8_t>(crc & 0xFF);
    netcontrol->data[length + 1] = static_cast<uint8_t>(crc >> 8);
    netcontrol->datalength = static_cast<int16_t>(length + 2);
    if (data[0] == 0)
    {
        FatalError("Packet type = 0\n");
    }
    if (networkmode && isserver)
    {
        netcontrol->remotenode++;
    }
    netdriver.request(netcontrol);
}

bool PacketIsSound(const uint8_t *p, int32_t length)
{
    if (length < 1)
    {
        return false;
    }
    const int32_t type = p[0];
    if (type == PKT_SYNC || type == PKT_START_TIME)
    {
        return length >= SYNCPACKETBYTES;
    }
    if (type < 1 || type > PKT_NO_CONTROL || type == 9 || type == 14)
    {
        return false;
    }
    if (length < PacketSizeOfType(type))
    {
        return false;
    }
    int32_t size = 0;
    switch (type)
    {
    case PKT_SERVER:
        return ServerPacketIsSound(p, length, &size) && size == length;
    case PKT_FIXUP:
        return FixupIsSound(p, length);
    case PKT_RIDICULE:
    case PKT_TEXT:
        return CommandIsSound(p, length, &size);
    default:
        return true;
    }
}

bool ReceivePacket()
{
    if (netcontrol == nullptr || netdriver.request == nullptr)
    {
        return false;
    }
    for (;;)
    {
        netcontrol->command = NETCMD_GET;
        badpacket = 0;
        netdriver.request(netcontrol);
        if (netcontrol->remotenode == -1)
        {
            receivednode = -1;
            return false;
        }
        int32_t node = netcontrol->remotenode;
        if (ModemGame())
        {
            node = servernode;
        }
        else if (networkmode && isserver && node > 0)
        {
            node--;
        }
        receivednode = node;
        // A node outside the game cannot even be asked again.
        if (node < 0 || node >= numplayers)
        {
            droppedpackets++;
            LogSoftError("ReceivePacket: dropped a packet from unknown node %" PRId32 "\n",
                         static_cast<int32_t>(netcontrol->remotenode));
            continue;
        }
        const int32_t length = netcontrol->datalength;
        memset(packetbuffer, 0, sizeof(packetbuffer));
        if (length < 3 || length > NETDATABYTES)
        {
            packetlength = 0;
            Drop("bad length");
            return true;
        }
        memcpy(packetbuffer, netcontrol->data, static_cast<size_t>(length));
        packetlength = length - 2;
        const uint16_t stored = static_cast<uint16_t>(packetbuffer[packetlength] |
                                                      (packetbuffer[packetlength + 1] << 8));
        if (Crc16Block(packetbuffer, packetlength) != stored)
        {
            badpacket = 1;
            return true;
        }
        if (!PacketIsSound(packetbuffer, packetlength))
        {
            Drop("does not pass the checks of its type");
            return true;
        }
        // Before play only a packet that passes its type's checks counts as hearing from a node,
        // and in play only a command that moves the game on: a peer that sends anything else
        // would hold every wait for ever.
        if (!controlsstarted)
        {
            NoteHeard(node);
        }
        if (packetbuffer[0] == PKT_TEXT)
        {
            packetbuffer[TEXT_TEXT + TEXTBYTES - 1] = 0;
        }
        return true;
    }
}

void SyncTime(int32_t player)
{
    if (SyncMaster())
    {
        SyncAsMaster(player);
    }
    else
    {
        SyncAsSlave();
    }
}

void ComSetTime()
{
    if (netcontrol == nullptr)
    {
        return;
    }
    startseen = false;
    announcedplayer = -1;
    ResetNetTimeouts();
    if (ModemGame())
    {
        SyncTime(servernode);
    }
    else if (!isserver)
    {
        SyncTime(0);
    }
    else
    {
        for (int32_t p = 0; p < numplayers; p++)
        {
            if (!PlayerInGame(p) || (p == consoleplayer && !standaloneserver))
            {
                continue;
            }
            SyncTime(p);
            if (standaloneserver)
            {
                printf("ComSetTime: player#%" PRId32 "\n", p + 1);
            }
        }
    }

    uint8_t start[STARTPACKETBYTES] = {};
    start[0] = PKT_START_TIME;
    if (SyncMaster())
    {
        gamestarttime = NowTic();
        WriteLE32(start + START_TIME, static_cast<uint32_t>(gamestarttime));
        // Said every 8 tics to the end of the wait below, not just twice: a node that missed
        // every copy would wait for one forever while the others play.
        do
        {
            if (ModemGame())
            {
                WritePacket(start, STARTPACKETBYTES, servernode);
            }
            else
            {
                for (int32_t p = 0; p < numplayers; p++)
                {
                    if (PlayerInGame(p) && !(p == consoleplayer && !standaloneserver))
                    {
                        WritePacket(start, STARTPACKETBYTES, p);
                    }
                }
            }
            const int32_t next = NowTic() + STARTREPEAT;
            DiscardUntil(next < gamestarttime + STARTWAIT ? next : gamestarttime + STARTWAIT);
        } while (NowTic() < gamestarttime + STARTWAIT);
        if (standaloneserver)
        {
            printf("ComSetTime: Start packets sent\n");
        }
    }
    else
    {
        while (!startseen)
        {
            AbortOnEscape("ComSetTime aborted as client");
            if (NodeTimedOut(servernode))
            {
                LostContact(servernode);
            }
            syncrecord_t scratch = {};
            ReadSyncPacket(&scratch, -1);
            if (!startseen)
            {
                Idle();
            }
        }
        gamestarttime = startseentime;
        // A start packet taken in place of the last sync phase also sets the clock.
        if (NowTic() < gamestarttime)
        {
            SetGameClock(gamestarttime);
        }
    }
    if (!standaloneserver)
    {
        AddMessage("All players synched.", MSG_SYSTEM);
        DrawFrame();
    }
    DiscardUntil(gamestarttime + STARTWAIT);
    startseen = false;
}

// A seat the standalone server said has left counts as described and acknowledged, as a seat
// left here does.
bool AllDescriptionsReceived()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (!descriptionreceived[p] && playerstatus[p] == PLAYER_IN_GAME && !setupleft[p])
        {
            return false;
        }
    }
    return true;
}

bool AllPlayersAcknowledged()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (!acknowledged[p] && playerstatus[p] == PLAYER_IN_GAME && !setupleft[p])
        {
            return false;
        }
    }
    return true;
}

void SendGameDescription()
{
    uint8_t packet[20] = {};
    const playerstate_t *ps = &playerstates[consoleplayer];
    packet[0] = PKT_GAME_DESCRIPTION;
    packet[DESC_PLAYER] = static_cast<uint8_t>(consoleplayer);
    packet[DESC_VIOLENCE] = static_cast<uint8_t>(gamestate.violence);
    packet[DESC_EDITION] = static_cast<uint8_t>(gamestate.edition);
    WriteLE32(packet + DESC_VERSION, static_cast<uint32_t>(gamestate.version));
    packet[DESC_CHARACTER] = ps->character;
    packet[DESC_COLOUR] = static_cast<uint8_t>(ps->uniformcolor);
    memcpy(packet + DESC_NAME, ps->codename, strnlen(ps->codename, DESCNAMEBYTES - 1));
    WritePacket(packet, sizeof(packet), servernode);
}

void SendGameAcknowledgement()
{
    uint8_t packet[ACKBYTES] = {PKT_GAME_ACK, static_cast<uint8_t>(consoleplayer)};
    WritePacket(packet, sizeof(packet), servernode);
}

// The master behind a standalone server keeps the server hearing it while it waits for the
// last descriptions, so the server's silence limit on it measures the master.
static void SendMasterWaiting()
{
    const uint8_t packet[ACKBYTES] = {PKT_GAME_ACK, static_cast<uint8_t>(consoleplayer)};
    WritePacket(packet, sizeof(packet), servernode);
}

void SendStartGamePacket()
{
    uint8_t packet[STARTGAMEBYTES] = {PKT_START_GAME};
    WriteToMasterTargets(packet, sizeof(packet));
}

void SendGameMasterPacket()
{
    uint8_t packet[MASTERPACKETBYTES] = {};
    packet[0] = PKT_GAME_MASTER;
    packet[MASTER_LEVEL] = static_cast<uint8_t>(gamestate.level);
    const battlefilescope_t battlefile;
    WriteLE16(packet + MASTER_CHECKSUM, GetMapChecksum(gamestate.level));
    packet[MASTER_VIOLENCE] = static_cast<uint8_t>(gamestate.violence);
    packet[MASTER_EDITION] = static_cast<uint8_t>(gamestate.edition);
    packet[MASTER_MODE] = static_cast<uint8_t>(gamestate.battlemode);
    WriteLE32(packet + MASTER_VERSION, static_cast<uint32_t>(gamestate.version));
    packet[MASTER_TEAMPLAY] = gamestate.teamplay;
    for (int32_t i = 0; i < NUMPOWERUPTIMES; i++)
    {
        WriteLE32(packet + MASTER_POWERTIMES + 4 * i,
                  static_cast<uint32_t>(gamestate.poweruptimes[i]));
    }
    // The options in force, which the battle session has not yet copied into the game state.
    battleoptions_t current;
    TakeBattleOptions(&current);
    int32_t *fields[NUMBATTLEOPTIONS];
    BattleOptionFields(&current, fields);
    for (int32_t i = 0; i < NUMBATTLEOPTIONS; i++)
    {
        gamestate.battleoptions[i] = *fields[i];
        WriteLE32(packet + MASTER_OPTIONS + 4 * i, static_cast<uint32_t>(*fields[i]));
    }
    char levelfile[LEVELFILEBYTES] = {};
    GetLevelFileName(levelfile);
    memcpy(packet + MASTER_LEVELFILE, levelfile, strnlen(levelfile, LEVELFILEBYTES - 1));
    gamestate.randomindex = GetGameRandomIndex();
    WriteLE32(packet + MASTER_RANDOMINDEX, static_cast<uint32_t>(gamestate.randomindex));
    packet[MASTER_EKG] = ekg;
    ekgmode = ekg;
    for (int32_t p = 0; p < numplayers; p++)
    {
        uint8_t *entry = packet + MASTER_PLAYERS + MASTERENTRYBYTES * p;
        entry[0] = playerstates[p].character;
        entry[1] = static_cast<uint8_t>(playerstates[p].uniformcolor);
        memcpy(entry + 2, playerstates[p].codename,
               strnlen(playerstates[p].codename, ENTRYNAMEBYTES - 1));
    }
    if (ModemGame())
    {
        BuildTeamTable();
    }
    WriteToMasterTargets(packet, sizeof(packet));
}

bool ProcessGameMasterPacket(const uint8_t *packet)
{
    const int32_t level = packet[MASTER_LEVEL];
    const int32_t mode = packet[MASTER_MODE];
    const int32_t violence = packet[MASTER_VIOLENCE];
    const char *levelfile = reinterpret_cast<const char *>(packet + MASTER_LEVELFILE);
    const char *why = nullptr;
    masterrefusal = "You have different maps on your system\n";
    // Another version may mean anything by the other fields.
    if (ReadLES32(packet + MASTER_VERSION) != gamestate.version)
    {
        why = "version";
    }
    else if (level > MAXLEVEL)
    {
        why = "level";
    }
    else if (mode >= NUMBATTLEMODES || (networkgame && mode < BATTLE_NORMAL))
    {
        why = "battle mode";
    }
    else if (violence > MAXVIOLENCE)
    {
        why = "violence";
    }
    else if (!NameIsTerminated(packet + MASTER_LEVELFILE, LEVELFILEBYTES) ||
             !LevelFileIsSound(levelfile))
    {
        why = "level file";
    }
    for (int32_t p = 0; p < numplayers && why == nullptr; p++)
    {
        const uint8_t *entry = packet + MASTER_PLAYERS + MASTERENTRYBYTES * p;
        if (entry[0] >= NUMCHARACTERS || entry[1] >= NUMUNIFORMCOLOURS ||
            !NameIsTerminated(entry + 2, ENTRYNAMEBYTES))
        {
            why = "player entry";
        }
    }
    if (why != nullptr)
    {
        droppedpackets++;
        LogSoftError("ProcessGameMasterPacket: refused a master packet: bad %s\n", why);
        // Anything but the level is a field this version of the game does not know.
        if (strcmp(why, "level") != 0 && strcmp(why, "level file") != 0)
        {
            char mastername[ENTRYNAMEBYTES + 1];
            CopyName(mastername, sizeof(mastername), packet + MASTER_PLAYERS + 2, ENTRYNAMEBYTES);
            StripMessageText(mastername);
            UL_FormatString(masterrefusaltext, sizeof(masterrefusaltext),
                            "Player %s is using a different version of KORV\n", mastername);
            masterrefusal = masterrefusaltext;
        }
        return false;
    }

    gamestate.level = level;
    gamestate.battlemode = mode;
    gamestate.violence = violence;
    gamestate.version = ReadLES32(packet + MASTER_VERSION);
    gamestate.edition = packet[MASTER_EDITION];
    gamestate.teamplay = packet[MASTER_TEAMPLAY];
    for (int32_t i = 0; i < NUMPOWERUPTIMES; i++)
    {
        gamestate.poweruptimes[i] = ReadLES32(packet + MASTER_POWERTIMES + 4 * i);
    }
    int32_t options[NUMBATTLEOPTIONS];
    for (int32_t i = 0; i < NUMBATTLEOPTIONS; i++)
    {
        options[i] = ReadLES32(packet + MASTER_OPTIONS + 4 * i);
        gamestate.battleoptions[i] = options[i];
    }
    battleoptions_t put;
    int32_t *fields[NUMBATTLEOPTIONS];
    BattleOptionFields(&put, fields);
    for (int32_t i = 0; i < NUMBATTLEOPTIONS; i++)
    {
        *fields[i] = options[i];
    }
    PutBattleOptions(&put);
    gamestate.randomindex = ReadLES32(packet + MASTER_RANDOMINDEX);
    SetGameRandomIndex(gamestate.randomindex);
    SetBattleLevelFile(levelfile);
    ekgmode = packet[MASTER_EKG];
    char mastername[ENTRYNAMEBYTES + 1];
    CopyName(mastername, sizeof(mastername), packet + MASTER_PLAYERS + 2, ENTRYNAMEBYTES);
    StripMessageText(mastername);
    const battlefilescope_t battlefile;
    if (GetMapChecksum(level) != ReadLE16(packet + MASTER_CHECKSUM))
    {
        char text[128];
        UL_FormatString(text, sizeof(text),
                        "You have different maps on your system\nfrom %s, whose level file is %s\n",
                        mastername, levelfile);
        EndSetup(text);
    }
    for (int32_t p = 0; p < numplayers; p++)
    {
        const uint8_t *entry = packet + MASTER_PLAYERS + MASTERENTRYBYTES * p;
        playerstates[p].character = entry[0];
        playerstates[p].uniformcolor = entry[1];
        CopyName(playerstates[p].codename, sizeof(playerstates[p].codename), entry + 2,
                 ENTRYNAMEBYTES);
    }
    BuildTeamTable();
    return true;
}

bool ProcessGameDescription(const uint8_t *packet, int32_t node)
{
    const int32_t player = packet[DESC_PLAYER];
    // On the server a node is a player; elsewhere the server or the peer relays.
    const bool fromnode = !isserver || node == player;
    if (player >= numplayers || player == consoleplayer || !fromnode ||
        packet[DESC_CHARACTER] >= NUMCHARACTERS || packet[DESC_COLOUR] >= NUMUNIFORMCOLOURS ||
        packet[DESC_VIOLENCE] > MAXVIOLENCE)
    {
        droppedpackets++;
        LogSoftError("ProcessGameDescription: refused a description of player %" PRId32
                     " from node %" PRId32 "\n",
                     player, node);
        return false;
    }
    playerstate_t *ps = &playerstates[player];
    ps->character = packet[DESC_CHARACTER];
    ps->uniformcolor = packet[DESC_COLOUR];
    CopyName(ps->codename, sizeof(ps->codename), packet + DESC_NAME, DESCNAMEBYTES - 1);
    StripMessageText(ps->codename);
    if (ReadLES32(packet + DESC_VERSION) != gamestate.version)
    {
        char text[80];
        UL_FormatString(text, sizeof(text), "Player %s is using a different version of KORV\n",
                        ps->codename);
        EndSetup(text);
    }
    if (packet[DESC_VIOLENCE] < gamestate.violence)
    {
        gamestate.violence = packet[DESC_VIOLENCE];
    }
    return true;
}

int32_t ProcessSetupPacket()
{
    if (!ReceivePacket() || badpacket)
    {
        return 0;
    }
    const int32_t type = packetbuffer[0];
    const int32_t node = receivednode;
    if (standaloneserver)
    {
        const int32_t from = packetbuffer[1];
        if (node >= 0 && node < numplayers)
        {
            setupheard[node] = 1;
        }
        switch (type)
        {
        case PKT_GAME_DESCRIPTION:
        case PKT_GAME_ACK:
            if (from != node)
            {
                return 2;
            }
            if (node == 0)
            {
                // The master's own, said while it waits: it is heard, and that is all.
                return 2;
            }
            if (!PlayerInGame(node))
            {
                RefuseLateSeat(node);
                return 2;
            }
            printf(type == PKT_GAME_ACK ? "Received GameAcknowledgement from player#%" PRId32 "\n"
                                        : "Received GameDescription from player#%" PRId32 "\n",
                   node + 1);
            WritePacket(packetbuffer, packetlength, 0);
            return 2;
        case PKT_GAME_MASTER:
        case PKT_START_GAME:
            // Only the master fixes the game.
            if (node != 0)
            {
                LogSoftError("SetupGameServer: dropped a set-up packet from player#%" PRId32 "\n",
                             node + 1);
                return 2;
            }
            printf(type == PKT_START_GAME ? "Received StartGamePacket from player#%" PRId32 "\n"
                                          : "Received GameMasterPacket from player#%" PRId32 "\n",
                   node + 1);
            BroadcastPacket(packetbuffer, packetlength);
            return type == PKT_START_GAME ? 3 : 2;
        case PKT_QUIT:
            if (node == 0)
            {
                printf("Received the master's quit: the set-up ends\n");
                BroadcastPacket(packetbuffer, packetlength);
                FatalError("The game's master has ended the set-up.\n");
            }
            if (PlayerInGame(node))
            {
                printf("Received a quit from player#%" PRId32 ": the game starts without him\n",
                       node + 1);
                playerstatus[node] = PLAYER_LEFT;
                // The master then waits for him no more, and the first server packet says he left.
                uint8_t ack[ACKBYTES] = {PKT_GAME_ACK, static_cast<uint8_t>(node)};
                WritePacket(ack, sizeof(ack), 0);
            }
            return 2;
        default:
            return 2;
        }
    }
    // Only the server or the peer speaks to a node that is not a server: whatever else reaches
    // it could end its set-up in another's name.
    if (!isserver && node != servernode)
    {
        droppedpackets++;
        LogSoftError("ProcessSetupPacket: dropped a set-up packet from node %" PRId32 "\n", node);
        return 2;
    }
    if (isserver && (type == PKT_GAME_DESCRIPTION || type == PKT_GAME_ACK) &&
        node != consoleplayer && node >= 0 && node < numplayers && !PlayerInGame(node))
    {
        RefuseLateSeat(node);
        return 2;
    }
    switch (type)
    {
    case PKT_GAME_DESCRIPTION:
        if (consoleplayer == 0 && ProcessGameDescription(packetbuffer, node))
        {
            descriptionreceived[packetbuffer[DESC_PLAYER]] = 1;
        }
        return 2;
    case PKT_GAME_ACK:
    {
        const int32_t player = packetbuffer[1];
        if (consoleplayer == 0 && player < numplayers && (!isserver || node == player))
        {
            acknowledged[player] = 1;
        }
        if (!isserver && packetlength > ACKBYTES)
        {
            HearHostWaiting(packetbuffer, packetlength);
        }
        return 2;
    }
    case PKT_GAME_MASTER:
        if (consoleplayer == 0)
        {
            return 2;
        }
        if (!ProcessGameMasterPacket(packetbuffer))
        {
            EndSetup(masterrefusal);
        }
        return 1;
    case PKT_QUIT:
        ProcessSetupQuit(node);
        return 2;
    case PKT_START_GAME:
        return consoleplayer == 0 ? 2 : 3;
    default:
        return 2;
    }
}

void SetupGameMaster()
{
    // Without a control block there is no peer to agree with.
    if (netcontrol == nullptr)
    {
        return;
    }
    memset(descriptionreceived, 0, sizeof(descriptionreceived));
    memset(acknowledged, 0, sizeof(acknowledged));
    descriptionreceived[consoleplayer] = 1;
    acknowledged[consoleplayer] = 1;
    SeedRandomNumbers();
    StartSetupWait();
    int32_t nextsend = NowTic();
    for (bool done = false; !done;)
    {
        LeaveSetupOnEscape("SetupGameMaster aborted\n");
        CheckSetupSilence();
        SayPlayersAwaited();
        if (NowTic() >= nextsend)
        {
            nextsend = NowTic() + SYNCINTERVAL;
            if (AllDescriptionsReceived())
            {
                SendGameMasterPacket();
            }
            else if (isserver)
            {
                SendSetupWaiting();
            }
            else if (!ModemGame())
            {
                // The server behind which this master waits hears it, as it hears the players.
                SendMasterWaiting();
            }
        }
        if (AllPlayersAcknowledged())
        {
            SendStartGamePacket();
            SendStartGamePacket();
            done = true;
        }
        ProcessSetupPacket();
        Idle();
    }
    // A player still acknowledging has missed both start packets: they go again.
    int32_t end = NowTic() + SETUPTRAIL;
    while (NowTic() < end)
    {
        // A player's, not the server's word that it waited.
        if (ProcessSetupPacket() == 2 && packetbuffer[0] == PKT_GAME_ACK && !badpacket &&
            packetbuffer[1] != consoleplayer)
        {
            SendStartGamePacket();
            end = NowTic() + SETUPTRAIL;
        }
        if (NodeTimedOut(servernode) && !isserver)
        {
            break;
        }
        Idle();
    }
}

void SetupGamePlayer()
{
    // Without a control block there is no peer to agree with.
    if (netcontrol == nullptr)
    {
        return;
    }
    StartSetupWait();
    bool havemaster = false;
    int32_t nextsend = NowTic();
    for (bool done = false; !done;)
    {
        LeaveSetupOnEscape("SetupGamePlayer aborted\n");
        ShowCalling();
        SayCallingUnanswered();
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (NowTic() >= nextsend)
        {
            nextsend = NowTic() + SYNCINTERVAL;
            if (havemaster)
            {
                SendGameAcknowledgement();
            }
            else
            {
                SendGameDescription();
            }
        }
        switch (ProcessSetupPacket())
        {
        case 1:
            havemaster = true;
            break;
        case 3:
            done = havemaster;
            break;
        case 2:
            // The clock sync has begun: both start packets were lost on the way.
            done = havemaster && packetbuffer[0] == PKT_SYNC;
            break;
        default:
            break;
        }
        Idle();
    }
    const int32_t end = NowTic() + SETUPTRAIL;
    while (NowTic() < end && packetbuffer[0] != PKT_SYNC)
    {
        ProcessSetupPacket();
        Idle();
    }
}
