// The set-up exchange before each game: descriptions, the master's packet, acknowledgements
// and the start; the standalone server's relay of them; and the rules on whom the host waits for.
#include "play/kv_netsetup.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors/kv_damage.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netwait.h"
#include "play/kv_playr.h"
#include "world/kv_mapfile.h"
#include "world/kv_place.h"

uint8_t descriptionreceived[11];
uint8_t acknowledged[11];

namespace
{
// Every set-up packet is said again this often, in tics, until it is answered.
constexpr int32_t SETUPINTERVAL = 15;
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
// A node in the menus of a network game says every so often that it is still choosing: an
// acknowledgement whose player byte is its number with the top bit set, which an earlier build
// takes for nobody's and so only for a sign of life.
constexpr uint8_t CHOOSINGBIT = 0x80;
// Why a host ends a node's set-up, in the byte after a quit's type; an earlier build reads
// anything but 1 as the master's end.
enum : uint8_t
{
    QUIT_MASTERENDED = 0,
    QUIT_STARTEDWITHOUT = 1,
    QUIT_MASTERLOST = 2,
    QUIT_SERVERENDED = 3,
};
// What the standalone server has printed of each seat's packets in this set-up, a bit a kind.
enum : uint8_t
{
    PRINTED_DESCRIPTION = 1,
    PRINTED_ACK = 2,
    PRINTED_MASTER = 4,
    PRINTED_START = 8,
};
constexpr int32_t STARTGAMEBYTES = 20;
constexpr int32_t MAXVIOLENCE = 3;
constexpr int32_t MAXLEVEL = 99;
// What this node knows of the seats in the set-up under way.
struct setupstate_t
{
    // A wait of the set-up or the clock sync runs, and reads the packets itself.
    int32_t waits;
    // Seats heard in this set-up (on a standalone server, and on a host in the menus); seats
    // heard choosing in the menus that have not described themselves since; seats a host gave up
    // on for their silence; seats the master behind a standalone server learnt there to be out
    // (the seat's state the server said).
    uint8_t heard[MAXPLAYERS];
    uint8_t choosing[MAXPLAYERS];
    uint8_t givenup[MAXPLAYERS];
    uint8_t left[MAXPLAYERS];
    uint8_t printed[MAXPLAYERS];
    // Behind a standalone server the master has fixed the game once a packet of his own set-up
    // comes; only then do the others' bounds run.
    bool masterfixed;
    // A player says what the host waits for as the host's waiting acknowledgement tells it: the
    // seats' states it said last, none before the first.
    bool hostheard;
    uint8_t hostseats[MAXPLAYERS];
    int32_t hostseconds;
    uint32_t hostheardms;
    // When a node in the menus last said it is choosing, or a host there what it waits for.
    int32_t menusaidtic;
    bool inmenulink;
    // This node has told the others it leaves.
    bool leavesaid;
    // Why the last master packet could not be used: the end this node says.
    const char *refusal;
    char refusaltext[96];
};
setupstate_t setup = {};

bool IsChoosingAck(const uint8_t *packet, int32_t length, int32_t node)
{
    return packet[0] == PKT_GAME_ACK && length == ACKBYTES && node >= 0 && node < numplayers &&
           packet[1] == (CHOOSINGBIT | node);
}

bool NameIsTerminated(const uint8_t *name, int32_t bytes)
{
    return memchr(name, 0, static_cast<size_t>(bytes)) != nullptr;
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
// ends too rather than wait.
[[noreturn]] void EndSetup(const char *text)
{
    SayLeavingBeforePlay();
    EndWithMessage("%s", text);
}

// A seat the host has given up on that calls after all is told it came too late.
void RefuseLateSeat(int32_t node)
{
    const uint8_t quit[8] = {PKT_QUIT, QUIT_STARTEDWITHOUT};
    WritePacket(quit, sizeof(quit), node);
}

// What the host knows of a seat in its set-up: a standalone server has heard it or not, a
// master has its description or not; a seat heard from the menus is still choosing there, and
// so is the master on a host in the menus and on a standalone server until he fixes the game.
uint8_t HostSeatState(int32_t p)
{
    if (playerstatus[p] != PLAYER_IN_GAME)
    {
        return setup.givenup[p] ? SEAT_GIVENUP : SEAT_LEFT;
    }
    if (setup.left[p] != 0)
    {
        return setup.left[p];
    }
    if (standaloneserver)
    {
        if (p == 0 && !setup.masterfixed)
        {
            return setup.heard[0] || setup.choosing[0] ? SEAT_CHOOSING : SEAT_AWAITED;
        }
        return setup.choosing[p] ? SEAT_CHOOSING : setup.heard[p] ? SEAT_IN : SEAT_AWAITED;
    }
    if (p == consoleplayer)
    {
        return setup.waits > 0 || p != 0 ? SEAT_IN : SEAT_CHOOSING;
    }
    if (descriptionreceived[p])
    {
        return SEAT_IN;
    }
    // The master behind a standalone server has the server's word on who chooses.
    const bool chooses =
        setup.choosing[p] || (!NetHost() && setup.hostheard && setup.hostseats[p] == SEAT_CHOOSING);
    if (chooses)
    {
        return SEAT_CHOOSING;
    }
    return setup.waits == 0 && setup.heard[p] ? SEAT_IN : SEAT_AWAITED;
}

// The host tells every seat it has heard what it waits for, now as every so often.
void SendSetupWaiting();

// A quit during set-up: the other side could not go on with this game, or a seat leaves it.
void ProcessSetupQuit(int32_t node)
{
    if (ModemGame())
    {
        const char *const lines[] = {"The other player has left the game."};
        SayLastWords(lines, 1);
        EndWithMessage("%s\n", lines[0]);
    }
    if (!NetHost())
    {
        EndOnHostQuit(packetbuffer);
    }
    if (node != consoleplayer && PlayerInGame(node))
    {
        playerstatus[node] = PLAYER_LEFT;
        setup.choosing[node] = 0;
        if (setup.waits == 0)
        {
            // From the menus: the set-up to come waits for him no more.
            printf("Set-up: player#%" PRId32 " has left before the game began\n", node + 1);
            fflush(stdout);
            return;
        }
        char first[80];
        UL_FormatString(first, sizeof(first),
                        "Set-up: player#%" PRId32 " has left; the game starts without him",
                        node + 1);
        SayWithoutHim(first);
        SendSetupWaiting();
    }
}

// The host gives up on a seat silent for the time-out: the game starts without him. A seat that
// chooses in the menus says so every few tics, so it is never silent; and behind a standalone
// server no bound runs before the master has fixed the game.
void GiveUpOnSilentSeats()
{
    if (standaloneserver && !setup.masterfixed)
    {
        return;
    }
    for (int32_t p = 0; p < numplayers; p++)
    {
        // A standalone server cannot start without the master: it ends the set-up instead.
        const bool self = standaloneserver ? p == 0 : p == consoleplayer;
        const bool waited = standaloneserver || !acknowledged[p];
        if (!self && PlayerInGame(p) && waited && NodeTimedOut(p))
        {
            playerstatus[p] = PLAYER_LEFT;
            setup.givenup[p] = 1;
            setup.choosing[p] = 0;
            char first[80];
            UL_FormatString(
                first, sizeof(first),
                "Set-up: player#%" PRId32 " does not answer; the game starts without him", p + 1);
            SayWithoutHim(first);
            SendSetupWaiting();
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

// The host keeps every seat it has heard hearing it while it waits, and says what it waits for.
void SendSetupWaiting()
{
    uint8_t packet[WAIT_SEATS + MAXPLAYERS] = {PKT_GAME_ACK, static_cast<uint8_t>(consoleplayer)};
    const int32_t seconds = SecondsToGiveUp();
    packet[WAIT_SECONDS] = static_cast<uint8_t>(seconds < 255 ? seconds : 255);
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

// A player hears what the host waits for from its waiting acknowledgement, and says what
// changed; the master behind a standalone server learns there who will not come, and who still
// chooses.
void HearHostWaiting(const uint8_t *packet, int32_t length)
{
    if (length < WAIT_SEATS + numplayers || packet[1] != 0)
    {
        return;
    }
    const uint8_t *states = packet + WAIT_SEATS;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (states[p] > SEAT_CHOOSING)
        {
            return;
        }
    }
    setup.hostseconds = packet[WAIT_SECONDS];
    setup.hostheardms = ReadMilliseconds();
    if (consoleplayer == 0 && !isserver && !ModemGame())
    {
        // The lines below count what is left from these seats.
        setup.hostheard = true;
        memcpy(setup.hostseats, states, static_cast<size_t>(numplayers));
        for (int32_t p = 0; p < numplayers; p++)
        {
            const bool out = states[p] == SEAT_LEFT || states[p] == SEAT_GIVENUP;
            if (p != consoleplayer && out && setup.left[p] == 0)
            {
                setup.left[p] = states[p];
                char first[80];
                UL_FormatString(
                    first, sizeof(first),
                    states[p] == SEAT_LEFT
                        ? "Set-up: player#%" PRId32 " has left; the game starts without him"
                        : "Set-up: player#%" PRId32 " does not answer; the game starts without him",
                    p + 1);
                SayWithoutHim(first);
            }
        }
        return;
    }
    if (consoleplayer == 0)
    {
        return;
    }
    SayHostWaiting(states, packet[WAIT_SECONDS], !setup.hostheard, setup.hostseats);
    setup.hostheard = true;
    memcpy(setup.hostseats, states, static_cast<size_t>(numplayers));
}

// A new set-up: nobody heard in it yet. What seats chose in the menus stays known until they
// say more, and a seat the host gave up on stays given up on while it is out.
void StartSetupWait()
{
    ResetNetTimeouts();
    StartWaitWords();
    setup.hostheard = false;
    setup.masterfixed = false;
    memset(setup.heard, 0, sizeof(setup.heard));
    memset(setup.left, 0, sizeof(setup.left));
    memset(setup.printed, 0, sizeof(setup.printed));
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        setup.givenup[p] = playerstatus[p] != PLAYER_IN_GAME ? setup.givenup[p] : 0;
    }
}

// The set-up has ended: the game starts with every seat that is in.
void EndSetupWait()
{
    memset(setup.choosing, 0, sizeof(setup.choosing));
}

// The standalone server's master has fixed the game: from now each seat has the bound to come.
void NoteMasterFixed()
{
    if (setup.masterfixed)
    {
        return;
    }
    setup.masterfixed = true;
    setup.choosing[0] = 0;
    ResetNetTimeouts();
}

// The standalone server prints each kind of a seat's packets once a set-up: they come again
// every few tics.
void PrintReceived(int32_t node, uint8_t kind, const char *name)
{
    if (node < 0 || node >= MAXPLAYERS || (setup.printed[node] & kind) != 0)
    {
        return;
    }
    setup.printed[node] |= kind;
    printf("Received %s from player#%" PRId32 "\n", name, node + 1);
    fflush(stdout);
}

} // namespace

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
    if (standaloneserver && !setup.masterfixed)
    {
        return 0;
    }
    uint32_t most = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (HostSeatState(p) == SEAT_AWAITED)
        {
            const uint32_t silence = NodeSilenceMs(p);
            const uint32_t left = silence < NETTIMEOUTMS ? NETTIMEOUTMS - silence : 0;
            most = left > most ? left : most;
        }
    }
    return static_cast<int32_t>((most + 999) / 1000);
}

int32_t BoundSeconds()
{
    // Behind a standalone server the bound is the server's, as its last word said it.
    if (!isserver && !ModemGame() && setup.hostheard)
    {
        const uint32_t since = (ReadMilliseconds() - setup.hostheardms) / 1000;
        return setup.hostseconds > static_cast<int32_t>(since)
                   ? setup.hostseconds - static_cast<int32_t>(since)
                   : 0;
    }
    return SecondsToGiveUp();
}

// The standalone server's set-up: it relays the players' descriptions and acknowledgements to
// the master and the master's packets to them until the start, keeps each node it has heard
// hearing it, and gives up on a seat silent for the time-out, telling the master, so that one
// player who never comes ends nobody's game.
void RelayGameSetup()
{
    const setupwaitscope_t wait;
    StartSetupWait();
    int32_t nextsend = ReadGameClock();
    for (;;)
    {
        LeaveOnEscape("SetupGameServer aborted");
        GiveUpOnSilentSeats();
        // A master who chooses in the menus says so; one never heard is waited for as long as
        // it takes, but one heard and silent since has gone, and nobody else fixes the game.
        if (setup.heard[0] && NodeTimedOut(0))
        {
            setup.leavesaid = true;
            const uint8_t quit[8] = {PKT_QUIT, QUIT_MASTERLOST};
            for (int32_t p = 1; p < numplayers; p++)
            {
                WritePacket(quit, sizeof(quit), p);
            }
            EndWithMessage("The game's master (player#1) has not answered for %" PRIu32
                           " seconds: the set-up ends.\n",
                           NETTIMEOUTMS / 1000);
        }
        SayPlayersAwaited();
        if (ReadGameClock() >= nextsend)
        {
            nextsend = ReadGameClock() + SETUPINTERVAL;
            SendSetupWaiting();
        }
        if (ProcessSetupPacket() == 3)
        {
            EndSetupWait();
            return;
        }
        IdleInNetWait();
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

// A seat the standalone server said has left counts as described and acknowledged, as a seat
// left here does.
bool AllDescriptionsReceived()
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (!descriptionreceived[p] && playerstatus[p] == PLAYER_IN_GAME && !setup.left[p])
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
        if (!acknowledged[p] && playerstatus[p] == PLAYER_IN_GAME && !setup.left[p])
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
    setup.refusal = "You have different maps on your system\n";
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
            UL_FormatString(setup.refusaltext, sizeof(setup.refusaltext),
                            "Player %s is using a different version of KORV\n", mastername);
            setup.refusal = setup.refusaltext;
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

namespace
{
// The standalone server's part of the set-up: it hears every seat, relays what the players say
// to the master and what the master says to them.
int32_t RelaySetupPacket(int32_t type, int32_t node)
{
    const int32_t from = packetbuffer[1];
    setup.heard[node] = 1;
    if (IsChoosingAck(packetbuffer, packetlength, node))
    {
        if (node != 0 && !PlayerInGame(node))
        {
            RefuseLateSeat(node);
        }
        // A late word from the menus after the master fixed the game changes nothing.
        else if (node != 0 || !setup.masterfixed)
        {
            setup.choosing[node] = 1;
        }
        return 2;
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
            // The master's own, said while he waits for the others: he has fixed the game.
            if (type == PKT_GAME_ACK)
            {
                NoteMasterFixed();
            }
            return 2;
        }
        if (!PlayerInGame(node))
        {
            RefuseLateSeat(node);
            return 2;
        }
        setup.choosing[node] = 0;
        if (type == PKT_GAME_ACK)
        {
            PrintReceived(node, PRINTED_ACK, "GameAcknowledgement");
        }
        else
        {
            PrintReceived(node, PRINTED_DESCRIPTION, "GameDescription");
        }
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
        NoteMasterFixed();
        if (type == PKT_START_GAME)
        {
            PrintReceived(node, PRINTED_START, "StartGamePacket");
        }
        else
        {
            PrintReceived(node, PRINTED_MASTER, "GameMasterPacket");
        }
        BroadcastPacket(packetbuffer, packetlength);
        return type == PKT_START_GAME ? 3 : 2;
    case PKT_QUIT:
        if (node == 0)
        {
            printf("Received the master's quit: the set-up ends\n");
            setup.leavesaid = true;
            const uint8_t quit[8] = {PKT_QUIT, QUIT_MASTERENDED};
            for (int32_t p = 1; p < numplayers; p++)
            {
                WritePacket(quit, sizeof(quit), p);
            }
            EndWithMessage("The game's master has ended the set-up.\n");
        }
        if (PlayerInGame(node))
        {
            playerstatus[node] = PLAYER_LEFT;
            setup.choosing[node] = 0;
            char first[80];
            UL_FormatString(first, sizeof(first),
                            "Set-up: player#%" PRId32 " has left; the game starts without him",
                            node + 1);
            SayWithoutHim(first);
            // The master then waits for him no more, and the first server packet says he left.
            uint8_t ack[ACKBYTES] = {PKT_GAME_ACK, static_cast<uint8_t>(node)};
            WritePacket(ack, sizeof(ack), 0);
            SendSetupWaiting();
        }
        return 2;
    default:
        return 2;
    }
}
} // namespace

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
        return RelaySetupPacket(type, node);
    }
    // Only the server or the peer speaks to a node that is not a server: whatever else reaches
    // it could end its set-up in another's name.
    if (!isserver && node != servernode)
    {
        droppedpackets++;
        LogSoftError("ProcessSetupPacket: dropped a set-up packet from node %" PRId32 "\n", node);
        return 2;
    }
    const bool fromseat = NetHost() && node != consoleplayer;
    if (fromseat && (type == PKT_GAME_DESCRIPTION || type == PKT_GAME_ACK))
    {
        if (isserver && !PlayerInGame(node))
        {
            RefuseLateSeat(node);
            return 2;
        }
        setup.heard[node] = 1;
        const bool choosing = IsChoosingAck(packetbuffer, packetlength, node);
        setup.choosing[node] = choosing ? 1 : 0;
        if (choosing)
        {
            return 2;
        }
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
            EndSetup(setup.refusal);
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

setupwaitscope_t::setupwaitscope_t()
{
    setup.waits++;
}

setupwaitscope_t::~setupwaitscope_t()
{
    setup.waits--;
}

void SetupGameMaster()
{
    // Without a control block there is no peer to agree with.
    if (netcontrol == nullptr)
    {
        return;
    }
    const setupwaitscope_t wait;
    memset(descriptionreceived, 0, sizeof(descriptionreceived));
    memset(acknowledged, 0, sizeof(acknowledged));
    descriptionreceived[consoleplayer] = 1;
    acknowledged[consoleplayer] = 1;
    SeedRandomNumbers();
    StartSetupWait();
    int32_t nextsend = ReadGameClock();
    for (bool done = false; !done;)
    {
        LeaveOnEscape("SetupGameMaster aborted");
        CheckSetupSilence();
        SayPlayersAwaited();
        if (ReadGameClock() >= nextsend)
        {
            nextsend = ReadGameClock() + SETUPINTERVAL;
            // A server says what it waits for to the end, so every player hears who it gave up
            // on, however late.
            if (isserver)
            {
                SendSetupWaiting();
            }
            if (AllDescriptionsReceived())
            {
                SendGameMasterPacket();
            }
            else if (!isserver && !ModemGame())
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
        IdleInNetWait();
    }
    // A player still acknowledging has missed both start packets: they go again.
    int32_t end = ReadGameClock() + SETUPTRAIL;
    while (ReadGameClock() < end)
    {
        // A player's, not the server's word that it waited.
        if (ProcessSetupPacket() == 2 && packetbuffer[0] == PKT_GAME_ACK && !badpacket &&
            packetbuffer[1] != consoleplayer)
        {
            SendStartGamePacket();
            end = ReadGameClock() + SETUPTRAIL;
        }
        if (NodeTimedOut(servernode) && !isserver)
        {
            break;
        }
        IdleInNetWait();
    }
    EndSetupWait();
}

void SetupGamePlayer()
{
    // Without a control block there is no peer to agree with.
    if (netcontrol == nullptr)
    {
        return;
    }
    const setupwaitscope_t wait;
    StartSetupWait();
    bool havemaster = false;
    int32_t nextsend = ReadGameClock();
    for (bool done = false; !done;)
    {
        LeaveOnEscape("SetupGamePlayer aborted");
        ShowCalling();
        SayCallingUnanswered();
        if (NodeTimedOut(servernode))
        {
            LostContact(servernode);
        }
        if (ReadGameClock() >= nextsend)
        {
            nextsend = ReadGameClock() + SETUPINTERVAL;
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
        IdleInNetWait();
    }
    const int32_t end = ReadGameClock() + SETUPTRAIL;
    while (ReadGameClock() < end && packetbuffer[0] != PKT_SYNC)
    {
        ProcessSetupPacket();
        IdleInNetWait();
    }
    EndSetupWait();
}

int32_t SeatsIn(const uint8_t *states, uint8_t state)
{
    int32_t count = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        const bool self = p == consoleplayer && !standaloneserver;
        count += !self && states[p] == state ? 1 : 0;
    }
    return count;
}

void KeepSetupLinkInMenus()
{
    const bool between = RunState == RUN_TITLES || RunState == RUN_BATTLE_DONE;
    if (netcontrol == nullptr || !networkgame || standaloneserver || controlsstarted ||
        setup.waits > 0 || setup.leavesaid || setup.inmenulink || !between)
    {
        return;
    }
    setup.inmenulink = true;
    const int32_t now = ReadGameClock();
    if (now - setup.menusaidtic >= SETUPINTERVAL || now < setup.menusaidtic)
    {
        setup.menusaidtic = now;
        if (isserver)
        {
            SendSetupWaiting();
        }
        else
        {
            const uint8_t ack[ACKBYTES] = {PKT_GAME_ACK,
                                           static_cast<uint8_t>(CHOOSINGBIT | consoleplayer)};
            WritePacket(ack, sizeof(ack), servernode);
        }
    }
    // Only who leaves matters here: what else comes is said again once the set-up reads it.
    while (ReceivePacket())
    {
        const int32_t node = receivednode;
        const int32_t type = packetbuffer[0];
        // A playing server hears its own packets through the driver.
        if (badpacket || (isserver && node == consoleplayer))
        {
            continue;
        }
        if (isserver && (type == PKT_GAME_DESCRIPTION || type == PKT_GAME_ACK))
        {
            if (!PlayerInGame(node))
            {
                RefuseLateSeat(node);
                continue;
            }
            setup.heard[node] = 1;
            setup.choosing[node] = IsChoosingAck(packetbuffer, packetlength, node) ? 1 : 0;
        }
        else if (type == PKT_QUIT && (isserver || node == servernode))
        {
            ProcessSetupQuit(node);
        }
    }
    setup.inmenulink = false;
}

void SayLeavingBeforePlay()
{
    if (netcontrol == nullptr || netdriver.request == nullptr || controlsstarted || setup.leavesaid)
    {
        return;
    }
    setup.leavesaid = true;
    uint8_t quit[PACKETHEADERBYTES] = {PKT_QUIT};
    if (isserver)
    {
        quit[1] = standaloneserver ? QUIT_SERVERENDED : QUIT_MASTERENDED;
        for (int32_t p = 0; p < numplayers; p++)
        {
            if (standaloneserver || p != consoleplayer)
            {
                WritePacket(quit, sizeof(quit), p);
            }
        }
        return;
    }
    // A host already in play takes the quit for this player's first command.
    const int32_t first = AgreedFirstTic();
    if (first >= 0)
    {
        const packetheader_t header = {PKT_QUIT, first};
        WritePacketHeader(quit, &header);
    }
    WritePacket(quit, sizeof(quit), servernode);
}

void LeaveOnEscape(const char *text)
{
    IN_DrainKeyQueue();
    if (!keystate[sc_Escape])
    {
        return;
    }
    printf("%s: %s\n", text, standaloneserver ? "the server ends" : "this player leaves the game");
    fflush(stdout);
    SayLeavingBeforePlay();
    EndProgram();
    fflush(nullptr);
    exit(0);
}

void EndOnHostQuit(const uint8_t *packet)
{
    // The host has gone: there is nobody to tell.
    setup.leavesaid = true;
    const uint8_t why = packet[1];
    const char *text = "The game's master has ended the set-up.";
    const char *second = nullptr;
    if (why == QUIT_STARTEDWITHOUT && consoleplayer != 0)
    {
        text = "The host has started the game without this player:";
        second = "it had not heard him for 30 seconds.";
    }
    else if (why == QUIT_MASTERLOST)
    {
        text = "The server has ended the set-up: the game's master";
        second = "(player#1) has not answered for 30 seconds.";
    }
    else if (why == QUIT_SERVERENDED || consoleplayer == 0)
    {
        text = "The server has ended the set-up.";
    }
    const char *const lines[] = {text, second};
    const int32_t count = second != nullptr ? 2 : 1;
    SayLastWords(lines, count);
    EndWithMessage("%s%s%s\n", text, second != nullptr ? " " : "", second != nullptr ? second : "");
}

bool HeardInTheMenus(const uint8_t *packet, int32_t node)
{
    const bool choosing = packet[0] == PKT_GAME_ACK && node >= 0 && node < numplayers &&
                          packet[1] == (CHOOSINGBIT | node);
    if (!choosing)
    {
        return true;
    }
    setup.choosing[node] = 1;
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (PlayerInGame(p) && !setup.choosing[p])
        {
            return false;
        }
    }
    return true;
}
