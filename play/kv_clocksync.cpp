// The clock sync before each level of a network or modem game: every node's game clock is set to
// the master's and every node agrees on the tic the level starts.
#include "play/kv_clocksync.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_util.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_netwait.h"
#include "play/kv_playr.h"

int32_t gamestarttime = 0;
int32_t syncroundtrip = 0;

namespace
{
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

struct syncrecord_t
{
    int32_t sendtime;
    int32_t roundtrip;
    uint8_t packet[SYNCPACKETBYTES];
};

// What the sync under way has heard besides its own exchange.
struct syncwait_t
{
    // A start packet that came while the sync still ran: the later stage ends the earlier one.
    bool startseen;
    int32_t starttime;
    // The server repeats its announcement while it syncs another player, however long that
    // takes, and each waiting player answers it: neither side takes the other's wait for
    // silence.
    int32_t announcedplayer;
    // The start this sync agreed, once it has.
    bool agreed;
};
syncwait_t syncwait = {false, 0, -1, false};

void WriteSyncPacket(syncrecord_t *record, int32_t node)
{
    record->packet[0] = PKT_SYNC;
    record->sendtime = ReadGameClock();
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

void HearAnnouncement()
{
    const int32_t player = ReadLES32(packetbuffer + SYNC_CLOCKTIME);
    uint8_t echo[SYNCPACKETBYTES];
    memcpy(echo, packetbuffer, SYNCPACKETBYTES);
    WritePacket(echo, SYNCPACKETBYTES, servernode);
    if (player == syncwait.announcedplayer)
    {
        return;
    }
    syncwait.announcedplayer = player;
    char line[64];
    UL_FormatString(line, sizeof(line), "Server is synchronizing player %" PRId64,
                    static_cast<int64_t>(player) + 1);
    AddMessage(line, MSG_SYSTEM);
    DrawWaitFrame();
}

// A node that leaves during the sync says so: a server goes on without the player, a player
// whose host left, or a modem player whose peer left, ends.
void HearQuit()
{
    const int32_t node = receivednode;
    if (ModemGame())
    {
        const char *const lines[] = {"The other player has left the game."};
        SayLastWords(lines, 1);
        EndWithMessage("%s\n", lines[0]);
    }
    if (!isserver)
    {
        if (node == servernode)
        {
            EndOnHostQuit(packetbuffer);
        }
        return;
    }
    if ((node == consoleplayer && !standaloneserver) || !PlayerInGame(node))
    {
        return;
    }
    playerstatus[node] = PLAYER_LEFT;
    char line[80];
    UL_FormatString(line, sizeof(line),
                    "SyncTime: player#%" PRId32 " has left; the game goes on without him",
                    node + 1);
    Say(line);
}

// True for an undamaged sync packet from the node; a start packet is kept for later.
bool ReadSyncPacket(syncrecord_t *record, int32_t node)
{
    if (!ReceivePacket() || badpacket)
    {
        return false;
    }
    if (packetbuffer[0] == PKT_QUIT)
    {
        HearQuit();
        return false;
    }
    if (packetbuffer[0] == PKT_START_TIME && !NetHost())
    {
        const int32_t start = ReadLES32(packetbuffer + START_TIME);
        if (ClockTicIsSound(start))
        {
            syncwait.startseen = true;
            syncwait.starttime = start;
        }
        return false;
    }
    if (packetbuffer[0] == PKT_SYNC && !NetHost() && receivednode == servernode &&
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
    while (ReadGameClock() < tic)
    {
        ReadSyncPacket(&scratch, -1);
        IdleInNetWait();
    }
}

// The master lost the node it synchronises: a server plays on without that player.
bool MasterLost(int32_t player)
{
    // One who left has said so.
    if (!PlayerInGame(player))
    {
        return true;
    }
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
    if (!networkmode || ReadGameClock() < *announceat)
    {
        return;
    }
    *announceat = ReadGameClock() + ANNOUNCEREPEAT;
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
    int32_t announceat = ReadGameClock();
    record.sendtime = ReadGameClock() - SYNCINTERVAL;
    for (;;)
    {
        LeaveOnEscape("Initial sync aborted as master");
        AnnounceSync(player, &announceat);
        if (MasterLost(player))
        {
            return;
        }
        SetSyncField(&record, SYNC_PHASE, PHASE_HANDSHAKE);
        if (ReadGameClock() >= record.sendtime + SYNCINTERVAL)
        {
            WriteSyncPacket(&record, player);
        }
        if (ReadSyncPacket(&record, player) && SyncPhase(&record) == PHASE_HANDSHAKE)
        {
            DiscardUntil(ReadGameClock() + SYNCINTERVAL);
            DiscardUntil(ReadGameClock() + SYNCINTERVAL);
            break;
        }
        IdleInNetWait();
    }

    int32_t samples[5] = {};
    int32_t phase = 0;
    record = {};
    record.sendtime = ReadGameClock() - SYNCINTERVAL;
    for (bool done = false; !done;)
    {
        LeaveOnEscape("SyncTime aborted as master");
        AnnounceSync(player, &announceat);
        if (MasterLost(player))
        {
            return;
        }
        SetSyncField(&record, SYNC_PHASE, phase);
        if (ReadGameClock() >= record.sendtime + SYNCINTERVAL)
        {
            WriteSyncPacket(&record, player);
        }
        syncrecord_t echo = {};
        echo.sendtime = record.sendtime;
        // Only the echo of the phase now asked counts: a late duplicate would skew the trip.
        if (!ReadSyncPacket(&echo, player) || SyncPhase(&echo) != phase ||
            !ClockTicIsSound(SyncField(&echo, SYNC_CLOCKTIME)))
        {
            IdleInNetWait();
            continue;
        }
        memcpy(record.packet, echo.packet, SYNCPACKETBYTES);
        const int32_t now = ReadGameClock();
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
    int32_t repeat = ReadGameClock() + 5;
    while (ReadGameClock() < agreed + SYNCINTERVAL)
    {
        syncrecord_t scratch = {};
        ReadSyncPacket(&scratch, -1);
        if (ReadGameClock() >= repeat)
        {
            const int32_t keep = record.sendtime;
            WriteSyncPacket(&record, player);
            record.sendtime = keep;
            repeat = ReadGameClock() + 5;
        }
        IdleInNetWait();
    }
}

void SyncAsSlave()
{
    syncrecord_t record = {};
    bool carried = false;
    for (bool done = false; !done;)
    {
        LeaveOnEscape("Initial sync aborted as slave");
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (syncwait.startseen)
        {
            return;
        }
        if (!ReadSyncPacket(&record, servernode))
        {
            IdleInNetWait();
            continue;
        }
        int32_t phase = SyncPhase(&record);
        if (phase == PHASE_HANDSHAKE)
        {
            WriteSyncPacket(&record, servernode);
            DiscardUntil(ReadGameClock() + SYNCINTERVAL);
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
    DrawWaitFrame();
    int32_t tripsum = 0;
    int32_t echoes = 0;
    bool echoed = false;

    for (bool done = false; !done;)
    {
        LeaveOnEscape("SyncTime aborted as slave");
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (syncwait.startseen)
        {
            return;
        }
        if (!carried && !ReadSyncPacket(&record, servernode))
        {
            IdleInNetWait();
            continue;
        }
        const int32_t now = ReadGameClock();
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
            SetSyncField(&record, SYNC_CLOCKTIME, ReadGameClock());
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
    agreed = ClockTicIsSound(agreed) ? agreed : ReadGameClock();
    while (ReadGameClock() < agreed + SYNCINTERVAL && !syncwait.startseen)
    {
        // The agreed tic is the master's word: a master silent since can name one far ahead.
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        syncrecord_t scratch = {};
        ReadSyncPacket(&scratch, -1);
        IdleInNetWait();
    }
}

} // namespace

void SyncTime(int32_t player)
{
    if (NetHost())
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
    const setupwaitscope_t wait;
    syncwait.startseen = false;
    syncwait.announcedplayer = -1;
    syncwait.agreed = false;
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
    if (NetHost())
    {
        gamestarttime = ReadGameClock();
        syncwait.agreed = true;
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
            const int32_t next = ReadGameClock() + STARTREPEAT;
            DiscardUntil(next < gamestarttime + STARTWAIT ? next : gamestarttime + STARTWAIT);
        } while (ReadGameClock() < gamestarttime + STARTWAIT);
        if (standaloneserver)
        {
            printf("ComSetTime: Start packets sent\n");
        }
    }
    else
    {
        while (!syncwait.startseen)
        {
            LeaveOnEscape("ComSetTime aborted as client");
            if (NodeTimedOut(servernode))
            {
                LostContact(servernode);
            }
            syncrecord_t scratch = {};
            ReadSyncPacket(&scratch, -1);
            if (!syncwait.startseen)
            {
                IdleInNetWait();
            }
        }
        gamestarttime = syncwait.starttime;
        syncwait.agreed = true;
        // A start packet taken in place of the last sync phase also sets the clock.
        if (ReadGameClock() < gamestarttime)
        {
            SetGameClock(gamestarttime);
        }
    }
    if (!standaloneserver)
    {
        AddMessage("All players synched.", MSG_SYSTEM);
        DrawWaitFrame();
    }
    DiscardUntil(gamestarttime + STARTWAIT);
    syncwait.startseen = false;
    syncwait.agreed = false;
}

int32_t AgreedFirstTic()
{
    return syncwait.agreed ? FirstNetworkCommandTic(gamestarttime) : -1;
}
