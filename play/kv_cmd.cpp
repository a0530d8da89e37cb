// Command transport: every tic's commands built, stored, routed and executed.
#include "play/kv_cmd.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_music.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_clocksync.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_ridicule.h"
#include "play/kv_server.h"
#include "play/kv_sound.h"
#include "world/kv_place.h"

// Turns each tic's controls and actions into command packets and runs them in the same tic on the
// nodes of a game. SendCurrentCommand puts a command from the local ring into the player's own
// ring, sends it to another node, or both; received commands come back through ProcessPacket and
// AddPacket and end in one ring per player. A tic may run once its commandstatus entry is
// TIC_READY: ApplyPlayerCommand and ProcessTicCommands wait for that in AwaitTicCommands, then
// execute the slot of oldpolltime. InitCommandRings has to come before StartControlClock, which
// sets the tic counters to one common start.
uint8_t *localcommands = nullptr;
uint8_t *playercommands[MAXPLAYERS];
uint8_t *commandstatus = nullptr;
int32_t playerstatus[MAXPLAYERS];

// The tic the next local command is built for; SendCurrentCommand moves it on by ticstep.
int32_t controlupdatetime = 0;
int32_t oldpolltime = 0;
// The tic that owns slot 0 of the rings.
int32_t commandbasetime = 0;
// Equals oldpolltime while that tic's commands are still to be executed; moving it on by ticstep
// keeps them from running twice.
int32_t executetime = 0;
int32_t ticstep = 1;
int32_t serverupdatetime = 0;

// The controls of the last full command. A fresh start sets them to -1, so that controls at zero
// differ from them and the first command goes out in full.
int32_t lastcontrols[3];
int32_t lastbuttons = -1;
uint8_t controlschanged = 0;
// Set when a respawn is queued and cleared when this node executes it, so pressing the key again
// meanwhile queues no second one.
uint8_t respawnrequested = 0;

int32_t servernode = 0;
uint8_t isserver = 0;
uint8_t standaloneserver = 0;

uint8_t gamepaused = 0;
int32_t pausetime = 0;
uint8_t controlsstarted = 0;

commandcalls_t commandcalls;

// Halves the motion to fit 16 bits; UnpackControlCommand doubles it again, so the lowest bit is
// lost: 7 travels as 3 and arrives as 6. A move of 100000 halves to 50000, is held at 32767 and
// arrives as 65534.
int16_t PackControlMotion(int32_t control)
{
    // Clamped, so a huge mouse move gives the fastest motion instead of wrapping.
    const int32_t half = control >> 1;
    return static_cast<int16_t>(half > INT16_MAX ? INT16_MAX : half < INT16_MIN ? INT16_MIN : half);
}

namespace
{
constexpr std::array<uint16_t, 256> BuildPacketSizes()
{
    std::array<uint16_t, 256> size{};
    size[PKT_CONTROL] = CONTROLPACKETBYTES;
    size[PKT_RESEND_REQUEST] = 12;
    size[PKT_FIXUP] = 12;
    size[PKT_TEXT] = 44;
    size[PKT_PAUSE] = 8;
    size[PKT_QUIT] = 8;
    size[PKT_RIDICULE] = 12;
    size[PKT_RESPAWN] = 8;
    size[PKT_UNPAUSE] = 8;
    size[PKT_SERVER] = 11;
    size[PKT_GAME_DESCRIPTION] = 20;
    size[PKT_START_GAME] = 20;
    size[PKT_GAME_MASTER] = 296;
    size[PKT_GAME_ACK] = 2;
    size[PKT_END_GAME] = 8;
    size[PKT_SYNC_TIME] = 8;
    size[PKT_SYNC_CHECK] = 28;
    size[PKT_CONTROL_SOUND] = 273;
    size[PKT_EXIT] = 8;
    size[PKT_GAME_OVER] = 8;
    size[PKT_NO_CONTROL] = 8;
    return size;
}
// One entry per type byte; 0 is a type without a size.
constexpr std::array<uint16_t, 256> packetsizes = BuildPacketSizes();
// The clock sync passes its own length to WritePacket, so PKT_SYNC needs no size here; asking
// GetPacketSize for it ends in the fatal error.
static_assert(packetsizes[PKT_SYNC] == 0 && packetsizes[9] == 0 && packetsizes[14] == 0);
static_assert(packetsizes[PKT_TEXT] == PACKED_COMMANDS + TEXTBYTES + 2);
static_assert(packetsizes[PKT_CONTROL_SOUND] == CONTROLSOUND_DATA + VOICEPIECEBYTES);
// Whole packets are copied into ring slots, so a small slot must hold the 44 bytes of a text and a
// voice slot the 273 bytes of a control command with sound.
static_assert(packetsizes[PKT_TEXT] == SMALLCOMMANDSLOT);
static_assert(packetsizes[PKT_CONTROL_SOUND] == VOICECOMMANDSLOT);

// Game clock tics AwaitTicCommands lets pass before it asks again for missing commands; the
// shorter one below is for network mode.
constexpr int32_t RESENDDEADLINE = 17;
constexpr int32_t NETWORKRESENDDEADLINE = 11;
constexpr int32_t SYNCCHECKINTERVAL = 140;
constexpr int32_t NETWORKSTARTDELAY = 70;
constexpr int32_t DEMOSTARTTIC = 20;

uint8_t ringsallocated = 0;
// The slot size the rings were allocated with.
int32_t ringslotsize = 0;
// Keeps UpdateClientControls from entering itself through the calls it makes.
uint8_t inclientupdate = 0;

// A demo's command tics must run on without a seam: a stop in the middle of play (a menu, a
// quick save, the map) while a demo records or plays keeps the clock's place, and the next
// start goes on from it. Any other stop begins a new timeline.
uint8_t demoresume = 0;
int32_t demoresumeclock = 0;

// Tells the client and server game from the modem game: here a server collects the commands of a
// tic, there the two peers exchange them directly.
bool NetworkModeGame()
{
    return networkgame && networkmode;
}

// Without a hook this is just a sleep of one millisecond, so callers that need a certain tic have
// to check the clock themselves.
void WaitOneFrame()
{
    if (commandcalls.waitframe != nullptr)
    {
        commandcalls.waitframe();
    }
    else
    {
        DelayMilliseconds(1);
    }
}

void SetFrameTic(int32_t tic)
{
    if (commandcalls.setframetic != nullptr)
    {
        commandcalls.setframetic(tic);
    }
}

// The current slot starts over as a bare command of this type.
uint8_t *StartCommand(int32_t type)
{
    uint8_t *slot = LocalCommand(controlupdatetime);
    // The slot still holds a command from an earlier lap of the ring. AddTextCommand relies on
    // this clearing for the zero byte that ends its text.
    memset(slot, 0, static_cast<size_t>(ringslotsize));
    packetheader_t header = {static_cast<uint8_t>(type), controlupdatetime};
    WritePacketHeader(slot, &header);
    return slot;
}

// The turn loses its low 11 bits: 5000 packs as 2 and unpacks as 4096.
void PackControlCommand(uint8_t *slot)
{
    packetheader_t header = {PKT_CONTROL, controlupdatetime};
    WritePacketHeader(slot, &header);
    WriteLE16(slot + CONTROL_MOMX, static_cast<uint16_t>(PackControlMotion(controlx)));
    WriteLE16(slot + CONTROL_MOMY, static_cast<uint16_t>(PackControlMotion(controly)));
    // The turn keeps its low 16 bits: 16 bits of 2048ths are a whole circle, so the wrap is
    // exact, and a demo's zero-extended turn packs back to the bits it was recorded with.
    WriteLE16(slot + CONTROL_ANGLE, static_cast<uint16_t>(controlangle >> 11));
    WriteLE16(slot + CONTROL_BUTTONS, controlbuttons);
}

// Fills the voice part of a control command; false when there was no voice after all.
bool AddVoicePiece(uint8_t *slot)
{
    // A voice piece written into a small slot would run on over the slots behind it.
    if (!liveremoteridicule || ringslotsize < VOICECOMMANDSLOT)
    {
        FatalError("Attempt to record Remote Ridicule without adequate storage");
    }
    int32_t result = SD_GetSoundData(slot + CONTROLSOUND_DATA, VOICEPIECEBYTES);
    uint8_t code;
    switch (result)
    {
    case 0:
        return false;
    case 1:
        code = VOICEPIECE_FIRST;
        break;
    case 2:
        code = VOICEPIECE_LAST;
        break;
    case 3:
        code = VOICEPIECE_MORE;
        break;
    default:
        FatalError("Illegal return value for SD_GetSoundData");
    }
    // The motion packed before stays in place, so this is still a full control command with a
    // voice piece behind it; ProcessPacket can cut it back to a plain one.
    slot[0] = PKT_CONTROL_SOUND;
    slot[CONTROLSOUND_CODE] = code;
    return true;
}

// Builds and sends the command of controlupdatetime. Unchanged controls go out as a bare
// PKT_NO_CONTROL, which changes nothing when executed: the motion last unpacked stays in the
// player's record and is applied again, so a steadily held key costs only 8 bytes a tic.
void BuildControlCommand()
{
    bool voice = VoiceDataPending();
    if (demoplayback)
    {
        // The demo's controls have to be in place before the comparison below decides what kind of
        // command is sent.
        PlayDemoTic(controlupdatetime);
    }
    controlschanged = controlx != lastcontrols[0] || controly != lastcontrols[1] ||
                      controlangle != lastcontrols[2] || controlbuttons != lastbuttons;
    if (controlschanged)
    {
        lastcontrols[0] = controlx;
        lastcontrols[1] = controly;
        lastcontrols[2] = controlangle;
        lastbuttons = controlbuttons;
    }
    if (!controlschanged && !voice)
    {
        StartCommand(PKT_NO_CONTROL);
    }
    else
    {
        uint8_t *slot = StartCommand(PKT_CONTROL);
        PackControlCommand(slot);
        if (voice && !AddVoicePiece(slot))
        {
            slot[0] = PKT_CONTROL;
        }
        // Only this branch adds a record: a tic sent as PKT_NO_CONTROL leaves none in the demo.
        if (demorecording)
        {
            AddDemoCommand();
        }
    }
    // A recording reaches its last tic whether the controls changed or not.
    if (demorecording && controlupdatetime >= DEMOLASTTIC)
    {
        CheckDemoOverflow();
    }
    // This moves controlupdatetime on, so the test below looks at the next tic: with a poll at tic
    // 100 and a step of 1, command 103 still carries the motion and 104 is the first without it.
    SendCurrentCommand();
    // One poll's motion drives at most the commands of its next 4 tics.
    if (!demoplayback && controlupdatetime > lastpolltime + 3)
    {
        controlx = controly = controlangle = 0;
    }
}

// Catches up with the clock, one command for each tic step that has come due since the last call.
void BuildDueCommands()
{
    int32_t now = ReadGameClock();
    // Outside network mode an awaited tic marked TIC_REQUESTED holds back further commands until
    // the mark changes.
    if (!NetworkModeGame() && commandstatus[CommandSlotIndex(oldpolltime)] == TIC_REQUESTED)
    {
        return;
    }
    // While the game is stalled oldpolltime stands still but the clock runs on. The window ends
    // the building then; without it a long wait would lap the ring and overwrite commands not yet
    // executed.
    while (now >= controlupdatetime &&
           static_cast<int64_t>(controlupdatetime) - oldpolltime < COMMANDWINDOW)
    {
        BuildControlCommand();
    }
}

// Writes the type into every byte of the slots, so only the type byte means something afterwards:
// a slot nobody has filled yet executes as no change. A null ring, as a standalone server has for
// each player, is passed over.
void FillRing(uint8_t *ring)
{
    if (ring != nullptr)
    {
        memset(ring, PKT_NO_CONTROL, static_cast<size_t>(ringslotsize) * COMMANDRINGSLOTS);
    }
}

// Asks again for every tic not yet here from the one awaited to the last one heard of: a whole
// run of lost packets, or lost answers to earlier requests, comes back in one answer.
void RequestMissingTics()
{
    int32_t last = lastcommandtime[servernode];
    int32_t span = ticstep;
    for (int32_t t = oldpolltime + ticstep; t <= last && t - oldpolltime < COMMANDWINDOW;
         t += ticstep)
    {
        if (commandstatus[CommandSlotIndex(t)] != TIC_READY)
        {
            // The span grows to the last missing tic and takes in those between. With a step of 1,
            // oldpolltime 50, the last tic heard of 54, and 51 and 53 missing, it ends at 53 - 50
            // + 1 = 4, which asks for 50 to 53. With nothing newer heard of, it stays at one step.
            span = t - oldpolltime + ticstep;
        }
    }
    RequestPackets(oldpolltime, servernode, span);
}

// Waits, building and reading commands, until every command of oldpolltime is here. False
// when none can come: no rings, or the command clock is stopped.
bool AwaitTicCommands()
{
    if (!ringsallocated)
    {
        return false;
    }
    // A reference, because the status byte changes during the wait, while UpdateClientControls
    // reads packets.
    uint8_t &status = commandstatus[CommandSlotIndex(oldpolltime)];
    int32_t interval = NetworkModeGame() ? NETWORKRESENDDEADLINE : RESENDDEADLINE;
    int32_t deadline = ReadGameClock() + interval;
    while (status != TIC_READY)
    {
        // With the clock stopped UpdateClientControls returns at once, so nothing could ever make
        // the tic ready and the loop would not end.
        if (!controlsstarted)
        {
            return false;
        }
        // This wait can last until a silent node times out: a quit signal must end it sooner.
        IN_CheckQuitSignal();
        UpdateClientControls();
        if (status == TIC_READY)
        {
            break;
        }
        if (ReadGameClock() > deadline)
        {
            if (networkgame && !isserver)
            {
                RequestMissingTics();
            }
            // Counted from now, so that an answer gets a full interval to arrive before the next
            // request.
            deadline = ReadGameClock() + interval;
        }
        DelayMilliseconds(1);
    }
    return true;
}

// The record's code name need not end in a zero byte; another node chose it, so it may hold
// escapes that would recolour the line.
constexpr size_t CODENAMEBYTES = sizeof(playerstate_t::codename);
void CopyCodeName(int32_t player, char (&name)[CODENAMEBYTES + 1])
{
    memcpy(name, playerstates[player].codename, CODENAMEBYTES);
    name[CODENAMEBYTES] = '\0';
    StripMessageText(name);
}

void ShowLeavingPlayer(int32_t player)
{
    char codename[CODENAMEBYTES + 1];
    CopyCodeName(player, codename);
    // A seat whose first command was its quit never came: the host started without him.
    const bool joined = player >= MAXBATTLETEAMS || seatplayed[player] != SEAT_NEVER_JOINED;
    const char *what = joined ? "has left the game." : "did not join the game.";
    char line[80];
    if (codename[0] == '\0')
    {
        UL_FormatString(line, sizeof(line), "Player #%" PRId32 " %s", player + 1, what);
    }
    else
    {
        UL_FormatString(line, sizeof(line), "Player #%" PRId32 ", %s %s", player + 1, codename,
                        what);
    }
    AddMessage(line, MSG_CHAT);
}

void ShowTextCommand(const uint8_t *command, int32_t player)
{
    // The command is in the rings of nodes it is not meant for as well; the addressee only decides
    // who sees it. It is a player number or one of the two special values, and the team meant is
    // the sender's.
    int32_t addressee = command[TEXT_ADDRESSEE];
    bool forme = addressee == consoleplayer || addressee == ADDRESSEE_EVERYBODY ||
                 (addressee == ADDRESSEE_TEAM &&
                  playerstates[player].team == playerstates[consoleplayer].team);
    if (!forme)
    {
        return;
    }
    char text[TEXTBYTES];
    memcpy(text, command + TEXT_TEXT, TEXTBYTES);
    // The bytes came from another node and need not hold a terminating zero.
    text[TEXTBYTES - 1] = '\0';
    StripMessageText(text);
    char codename[CODENAMEBYTES + 1];
    CopyCodeName(player, codename);
    char line[80];
    // The colour codes of the line itself are added after the stripping, which would otherwise
    // meet them too.
    UL_FormatString(line, sizeof(line), "\\N9%s:\\NF%s", codename, text);
    SD_PlayAtVolumePitch(SND_MESSAGE, 255, 1200);
    AddMessage(line, MSG_CHAT);
}

// 64 bits: the magnitude of the most negative momentum does not fit 32.
int64_t Magnitude(int32_t momentum, int32_t add)
{
    int64_t sum = static_cast<int64_t>(momentum) + add;
    return sum < 0 ? -sum : sum;
}

// The distance from the start of playerstates is the player number, so the actor must be one whose
// state lies in that array.
int32_t PlayerOf(const actor_t *actor)
{
    return static_cast<int32_t>(PlayerStateOf(actor) - playerstates);
}

// Node numbers index arrays of MAXPLAYERS entries, so a number outside them ends the game before
// it is used.
void CheckNode(int32_t node, const char *where)
{
    if (node < 0 || node >= MAXPLAYERS)
    {
        FatalError("%s: node %" PRId32 " out of range\n", where, node);
    }
}
} // namespace

// Nodes with the same start time and tic step get the same result: the start plus 70 tics, rounded
// down to a multiple of the step. A start of 1003 with step 4 gives 1073, then 1072.
int32_t FirstNetworkCommandTic(int32_t starttime)
{
    const int32_t step = ticstep > 0 ? ticstep : 1;
    const int32_t start = starttime + NETWORKSTARTDELAY;
    // The remainder takes the sign of the dividend, so a negative one is lifted by a step to keep
    // rounding down: -5 with step 4 leaves -1, becomes 3 and gives -8.
    const int32_t rest = start % step;
    return start - (rest < 0 ? rest + step : rest);
}

// This can return: with no exitprogram hook set it does nothing, and the caller goes on.
void EndProgram()
{
    if (commandcalls.exitprogram != nullptr)
    {
        commandcalls.exitprogram();
    }
}

// The header is eight bytes: the type in byte 0, three bytes written as zero, and the tic as a
// little-endian number from byte 4.
void ReadPacketHeader(const uint8_t *packet, packetheader_t *header)
{
    header->type = packet[0];
    header->time = ReadLES32(packet + 4);
}

void WritePacketHeader(uint8_t *packet, const packetheader_t *header)
{
    packet[0] = header->type;
    packet[1] = packet[2] = packet[3] = 0;
    WriteLE32(packet + 4, static_cast<uint32_t>(header->time));
}

int32_t PacketTime(const uint8_t *packet)
{
    return ReadLES32(packet + 4);
}

// These types may occupy a ring slot and wait there for their tic. Other types are acted on by
// ProcessPacket on arrival, and AddClientPacket ends the game on them.
bool IsCommandType(int32_t type)
{
    switch (type)
    {
    case PKT_CONTROL:
    case PKT_TEXT:
    case PKT_PAUSE:
    case PKT_QUIT:
    case PKT_RIDICULE:
    case PKT_RESPAWN:
    case PKT_UNPAUSE:
    case PKT_END_GAME:
    case PKT_SYNC_CHECK:
    case PKT_EXIT:
    case PKT_NO_CONTROL:
    case PKT_CONTROL_SOUND:
        return true;
    default:
        return false;
    }
}

int32_t PacketSizeOfType(int32_t type)
{
    int32_t size = type >= 0 && type < 256 ? packetsizes[static_cast<size_t>(type)] : 0;
    if (size == 0)
    {
        FatalError("Unhandled packet type in GetPacketSize type=%" PRId32, type);
    }
    return size;
}

int32_t GetPacketSize(const uint8_t *packet)
{
    return PacketSizeOfType(packet[0]);
}

// The table's size for PKT_SERVER does not cover the commands packed inside, so they are walked
// one by one: two bare commands of 8 bytes make PACKED_COMMANDS + 16.
int32_t ServerPacketSize(const uint8_t *packet)
{
    if (packet[0] != PKT_SERVER)
    {
        return GetPacketSize(packet);
    }
    int32_t count = packet[SERVER_COUNT];
    if (count > MAXPLAYERS)
    {
        FatalError("ServerPacketSize: %" PRId32 " commands in a server packet\n", count);
    }
    int32_t size = PACKED_COMMANDS;
    // A received packet lies in a buffer of the link's whole payload; its commands may not
    // run past it.
    for (int32_t i = 0; i < count && size <= NETDATABYTES; i++)
    {
        // The type byte at this offset is read only while it lies inside the payload. If commands
        // are still due when size has reached NETDATABYTES, it is set one past the limit, which
        // ends the loop and trips the check below.
        size = size < NETDATABYTES ? size + GetPacketSize(packet + size) : NETDATABYTES + 1;
    }
    if (size > NETDATABYTES)
    {
        FatalError("ServerPacketSize: commands overrun the packet\n");
    }
    return size;
}

bool IsNetworkServer()
{
    return NetworkModeGame() && netcontrol != nullptr && netcontrol->client == 0;
}

// A network server takes the large slot whatever the voice setting, as the commands it keeps for
// others may carry sound.
int32_t CommandSlotSize()
{
    return liveremoteridicule || IsNetworkServer() ? VOICECOMMANDSLOT : SMALLCOMMANDSLOT;
}

// Unsigned arithmetic makes the difference wrap cleanly, and its low eight bits are the slot: with
// base 1000, tic 1300 gives 300 and slot 44, and tic 999 gives slot 255. Tics 256 apart share a
// slot, so callers check TicInRingWindow before storing a received tic.
int32_t CommandSlotIndex(int32_t time)
{
    return static_cast<int32_t>((static_cast<uint32_t>(time) - commandbasetime) & 255);
}

uint8_t *LocalCommand(int32_t time)
{
    return localcommands + CommandSlotIndex(time) * ringslotsize;
}

uint8_t *PlayerCommand(int32_t player, int32_t time)
{
    return playercommands[player] + CommandSlotIndex(time) * ringslotsize;
}

// The window begins at oldpolltime itself, so with oldpolltime 1000 tic 999 is out and 1000 is in.
// The 64-bit difference keeps an extreme tic from a packet from overflowing.
bool TicInRingWindow(int32_t time)
{
    int64_t ahead = static_cast<int64_t>(time) - oldpolltime;
    return ahead >= 0 && ahead < COMMANDRINGSLOTS;
}

bool PlayerInGame(int32_t player)
{
    return player >= 0 && player < MAXPLAYERS && playerstatus[player] == PLAYER_IN_GAME;
}

// Takes the node's role and step from the network driver, checks them, and only then sizes and
// allocates the rings. The counters stay at zero until StartControlClock gives them a real start.
// Calling it again while the rings exist does nothing.
void InitCommandRings()
{
    if (ringsallocated)
    {
        return;
    }
    ticstep = 1;
    isserver = 0;
    standaloneserver = 0;
    if (networkgame && netcontrol != nullptr)
    {
        ticstep = netcontrol->ticstep;
        consoleplayer = netcontrol->consoleplayer;
        if (networkmode)
        {
            isserver = netcontrol->client == 0;
            if (isserver)
            {
                // With this set ProcessPacket keeps the sound in control commands instead of
                // cutting it off, even if the server itself plays no voice.
                liveremoteridicule = 1;
                standaloneserver = netcontrol->consoleplayer == 0;
            }
            // In network mode the driver counts players from 1, with 0 on the server meaning that
            // nobody plays there; driver number 1 becomes player 0.
            if (consoleplayer > 0)
            {
                consoleplayer--;
            }
        }
    }
    // The driver's numbers index the rings and set the window.
    if (ticstep < 1 || ticstep >= COMMANDWINDOW)
    {
        FatalError("InitCommandRings: tic step %" PRId32 "\n", ticstep);
    }
    if (numplayers < 1 || numplayers > MAXPLAYERS || consoleplayer < 0 ||
        consoleplayer >= numplayers)
    {
        FatalError("InitCommandRings: player %" PRId32 " of %" PRId32 "\n", consoleplayer,
                   numplayers);
    }

    ringslotsize = CommandSlotSize();
    const int32_t ringbytes = ringslotsize * COMMANDRINGSLOTS;
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        playercommands[p] = nullptr;
        // Entries past numplayers are set as well, so loops over the players must stop at
        // numplayers.
        playerstatus[p] = PLAYER_IN_GAME;
    }
    // Nobody plays on a standalone server, so its player rings stay null; AddClientPacket and
    // ExecuteCommand return when they find one null.
    if (!standaloneserver)
    {
        for (int32_t p = 0; p < numplayers; p++)
        {
            playercommands[p] = static_cast<uint8_t *>(SafeLevelMalloc(ringbytes));
            FillRing(playercommands[p]);
        }
    }
    localcommands = static_cast<uint8_t *>(SafeLevelMalloc(ringbytes));
    FillRing(localcommands);
    commandstatus = static_cast<uint8_t *>(SafeLevelMalloc(COMMANDRINGSLOTS));
    memset(commandstatus, TIC_AWAITED, COMMANDRINGSLOTS);
    ringsallocated = 1;

    controlsstarted = 0;
    gamepaused = 0;
    respawnrequested = 0;
    demoresume = 0;
    inclientupdate = 0;
    controlupdatetime = oldpolltime = commandbasetime = executetime = serverupdatetime = 0;

    if (ModemGame())
    {
        // The two modem players are 0 and 1, and flipping the low bit gives the other one.
        servernode = consoleplayer ^ 1;
    }
    else if (NetworkModeGame())
    {
        // A playing server is its own node 0, which SendPacket delivers without the link; a client
        // reaches the server as node 1.
        servernode = isserver ? 0 : 1;
        if (isserver)
        {
            InitServerRings();
        }
    }
    else
    {
        servernode = 0;
    }
}

void FreeCommandRings()
{
    if (!ringsallocated)
    {
        return;
    }
    // By reference, so that the null lands in the array and not in a copy.
    for (uint8_t *&ring : playercommands)
    {
        if (ring != nullptr)
        {
            SafeFree(ring);
            ring = nullptr;
        }
    }
    SafeFree(localcommands);
    localcommands = nullptr;
    SafeFree(commandstatus);
    commandstatus = nullptr;
    FreeServerRings();
    ringsallocated = 0;
    controlsstarted = 0;
}

// Starts the command clock in one of two ways: a demo stopped in the middle of play goes on from
// the remembered tic with its rings untouched, while any other start resets counters, rings and
// buttons to a new first tic. It does nothing while the clock runs or before the rings exist.
void StartControlClock()
{
    if (controlsstarted || !ringsallocated)
    {
        return;
    }
    controlsstarted = 1;
    // The mark counts only while a demo is still recording or playing, and it is cleared next in
    // either case, so one stop resumes at most once.
    const bool resume = demoresume && (demorecording || demoplayback);
    demoresume = 0;

    PollMouseMove();
    if (!resume)
    {
        lastcontrols[0] = lastcontrols[1] = lastcontrols[2] = -1;
        lastbuttons = -1;
        if (localplayerstate != nullptr)
        {
            localplayerstate->dmx = localplayerstate->dmy = localplayerstate->da = 0;
            localplayerstate->topspeed = PlayerTopSpeed(localplayerstate);
        }
    }
    WaitOneFrame();
    WaitOneFrame();
    if (!resume)
    {
        // A demo playing keeps the values of its last record between records.
        controlx = controly = controlangle = 0;
        controlbuttons = 0;
    }
    lastpolltime = -1;
    IN_FlushKeyQueue();

    if (resume)
    {
        // The rings, the tics and the player records stay as the stop left them.
        SetGameClock(demoresumeclock);
        SetFrameTic(demoresumeclock);
        // Polling the live controls would replace the values the demo being played supplies.
        if (!demoplayback)
        {
            PollControls();
        }
        return;
    }

    int32_t start;
    if (networkgame)
    {
        start = FirstNetworkCommandTic(gamestarttime);
    }
    else if (demoplayback || demorecording)
    {
        // Recording and playback set the clock to the same tic, so the tic numbers of the commands
        // agree in both.
        SetGameClock(DEMOSTARTTIC);
        SetFrameTic(DEMOSTARTTIC);
        start = DEMOSTARTTIC;
    }
    else
    {
        start = ReadGameClock();
    }
    // The first tic has to be a multiple of the step: a start of 1003 with step 4 becomes 1000. A
    // network start is one already and stays as it is.
    int32_t rest = start % ticstep;
    start -= rest < 0 ? rest + ticstep : rest;
    // With all of these equal, the first tic owns slot 0, lies in the ring window and is due for
    // execution.
    controlupdatetime = serverupdatetime = oldpolltime = executetime = commandbasetime = start;
    nextsynctime = start + SYNCCHECKINTERVAL;
    ResetSyncCheck();

    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        // Buttons held when the last level ended must not count as held in the new one.
        memset(playerstates[p].buttonheld, 0, sizeof(playerstates[p].buttonheld));
        memset(playerstates[p].buttonstate, 0, sizeof(playerstates[p].buttonstate));
        // Counts as heard up to the step before the start, so RequestMissingTics asks for a single
        // step until something newer arrives.
        lastcommandtime[p] = start - ticstep;
        FillRing(playercommands[p]);
    }
    FillRing(localcommands);
    memset(commandstatus, TIC_AWAITED, COMMANDRINGSLOTS);
    if (isserver)
    {
        serveractive = 1;
        ResetServerRings();
    }

    if (standaloneserver)
    {
        printf("Packet Server started\n");
    }
    else if (!demoplayback)
    {
        if (networkgame)
        {
            // The controls are polled shortly before the first command needs them: with a start of
            // 1072 the wait ends at 1062.
            while (ReadGameClock() < start - 10)
            {
                WaitOneFrame();
            }
        }
        PollControls();
    }
}

// Only a stop during play with a demo running remembers its tic; other stops drop any earlier
// mark, so the next start is a fresh one.
void StopControlClock()
{
    if (RunState != RUN_PLAYING || !(demorecording || demoplayback))
    {
        demoresume = 0;
    }
    else if (controlsstarted)
    {
        demoresume = 1;
        demoresumeclock = ReadGameClock();
    }
    controlsstarted = 0;
    for (int32_t &status : playerstatus)
    {
        // Only players marked as ended come back; one who has left stays out.
        if (status == PLAYER_ENDED)
        {
            status = PLAYER_IN_GAME;
        }
    }
}

// One round of command traffic: build what is due, read what has arrived, then let a playing
// server do its part with both. AwaitTicCommands calls it over and over, so a tic can become ready
// inside this call.
void UpdateClientControls()
{
    if (!controlsstarted || !ringsallocated || inclientupdate)
    {
        return;
    }
    inclientupdate = 1;
    if (!standaloneserver)
    {
        BuildDueCommands();
    }
    if (networkgame)
    {
        ReadIncomingPackets();
    }
    if (isserver && !standaloneserver && serveractive)
    {
        UpdateGameServer();
    }
    if (networkgame)
    {
        // Since this also runs during the wait for a silent node, these keys can end the game even
        // then.
        if (keystate[sc_ScrollLock])
        {
            FatalError("Game Aborted. Scroll Lock pressed\n");
        }
        if (keystate[sc_Insert] && keystate[sc_Q])
        {
            FatalError("Game Aborted. Insert->Q pressed\n");
        }
    }
    inclientupdate = 0;
}

// Sends the command in the slot of controlupdatetime and uses that tic up: an action such as a
// pause or a text takes the place of the tic's control command.
void SendCurrentCommand()
{
    uint8_t *slot = LocalCommand(controlupdatetime);
    WriteLE32(slot + 4, static_cast<uint32_t>(controlupdatetime));
    if (!NetworkModeGame())
    {
        // Outside network mode the command goes straight into the player's own ring. In network
        // mode it is stored only when it returns in a server packet together with those of the
        // others.
        AddClientPacket(slot, consoleplayer);
        // Alone, or with the peer gone, nothing else is awaited for this tic.
        bool alone = !networkgame || playerstatus[servernode] == PLAYER_LEFT;
        if (alone && TicInRingWindow(controlupdatetime))
        {
            commandstatus[CommandSlotIndex(controlupdatetime)] = TIC_READY;
        }
    }
    if (networkgame)
    {
        SendPacket(slot, servernode);
    }
    controlupdatetime += ticstep;
}

// An action command without contents in the slot of controlupdatetime.
static void SendBareCommand(int32_t type)
{
    if (!ringsallocated)
    {
        return;
    }
    StartCommand(type);
    SendCurrentCommand();
}

void AddPauseCommand(int32_t type)
{
    // Any type but PKT_UNPAUSE is sent as a pause.
    SendBareCommand(type == PKT_UNPAUSE ? PKT_UNPAUSE : PKT_PAUSE);
}

void AddQuitCommand()
{
    SendBareCommand(PKT_QUIT);
}

void AddRespawnCommand()
{
    if (!ringsallocated || respawnrequested)
    {
        return;
    }
    respawnrequested = 1;
    StartCommand(PKT_RESPAWN);
    SendCurrentCommand();
}

void AddTextCommand(const char *text, int32_t length, int32_t addressee)
{
    if (!ringsallocated)
    {
        return;
    }
    uint8_t *slot = StartCommand(PKT_TEXT);
    slot[TEXT_ADDRESSEE] = static_cast<uint8_t>(addressee);
    // Longer text is cut so that the last byte stays the zero StartCommand left there.
    for (int32_t i = 0; i < length && i < TEXTBYTES - 1 && text[i] != '\0'; i++)
    {
        slot[TEXT_TEXT + i] = static_cast<uint8_t>(text[i]);
    }
    SendCurrentCommand();
}

void AddRemoteRidiculeCommand(int32_t from, int32_t addressee, int32_t number)
{
    if (!ringsallocated)
    {
        return;
    }
    uint8_t *slot = StartCommand(PKT_RIDICULE);
    slot[RIDICULE_SENDER] = static_cast<uint8_t>(from);
    slot[RIDICULE_NUMBER] = static_cast<uint8_t>(number);
    slot[RIDICULE_ADDRESSEE] = static_cast<uint8_t>(addressee);
    SendCurrentCommand();
}

void AddEndGameCommand()
{
    SendBareCommand(PKT_END_GAME);
}

void AddExitCommand()
{
    SendBareCommand(PKT_EXIT);
}

// Restricted to network mode because PKT_GAME_OVER is no command type: elsewhere
// SendCurrentCommand would hand it to AddClientPacket, which ends the game on it.
void AddGameOverCommand()
{
    if (NetworkModeGame())
    {
        SendBareCommand(PKT_GAME_OVER);
    }
}

void AddSyncCheckCommand(int32_t checktime, int32_t x, int32_t y, int32_t z, int32_t angle,
                         int32_t randomindex)
{
    if (!ringsallocated)
    {
        return;
    }
    uint8_t *slot = StartCommand(PKT_SYNC_CHECK);
    WriteLE32(slot + SYNCCHECK_TIME, static_cast<uint32_t>(checktime));
    WriteLE32(slot + SYNCCHECK_X, static_cast<uint32_t>(x));
    WriteLE32(slot + SYNCCHECK_Y, static_cast<uint32_t>(y));
    WriteLE32(slot + SYNCCHECK_Z, static_cast<uint32_t>(z));
    // Only the low 16 bits of the angle and of the random index travel.
    WriteLE16(slot + SYNCCHECK_ANGLE, static_cast<uint16_t>(angle));
    WriteLE16(slot + SYNCCHECK_RANDOMINDEX, static_cast<uint16_t>(randomindex));
    SendCurrentCommand();
}

// Picks the route: a playing server's packet to itself is processed on the spot, a server may
// write to any node, and a client writes only to servernode. A client's packet for another node is
// dropped without a word.
void SendPacket(const uint8_t *packet, int32_t node)
{
    CheckNode(node, "SendPacket");
    if (ModemGame() && playerstatus[node] == PLAYER_LEFT)
    {
        return;
    }
    if (isserver && !standaloneserver && node == servernode)
    {
        ProcessPacket(packet, node);
        return;
    }
    if (isserver || node == servernode || standaloneserver)
    {
        WritePacket(packet, GetPacketSize(packet), node);
    }
}

// A server sends to the players it still waits for, another node to those still marked in the
// game.
void BroadcastPacket(const uint8_t *packet, int32_t length)
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (isserver ? ServerWaitsFor(p) : PlayerInGame(p))
        {
            WritePacket(packet, length, p);
        }
    }
}

void ProcessPacket(const uint8_t *packet, int32_t node)
{
    CheckNode(node, "ProcessPacket");
    // Without voice here the slots may be the small ones, so the sound is cut off: the first
    // CONTROLPACKETBYTES bytes under type PKT_CONTROL make a complete plain command.
    if (packet[0] == PKT_CONTROL_SOUND && !liveremoteridicule)
    {
        uint8_t control[CONTROLPACKETBYTES];
        memcpy(control, packet, sizeof(control));
        control[0] = PKT_CONTROL;
        AddPacket(control, node);
        return;
    }
    if (IsCommandType(packet[0]))
    {
        AddPacket(packet, node);
        return;
    }
    switch (packet[0])
    {
    case PKT_RESEND_REQUEST:
        ProcessResendRequest(packet, node);
        break;
    case PKT_FIXUP:
        ProcessFixupPacket(packet, node);
        break;
    case PKT_SERVER:
        AddServerPacket(packet, node);
        break;
    case PKT_SYNC_TIME:
        ProcessClockSync(packet);
        break;
    case PKT_START_TIME:
    case PKT_SYNC:
    case PKT_START_GAME:
        // Late repeats of the clock sync and of the set-up's last word.
        break;
    case PKT_GAME_DESCRIPTION:
    case PKT_GAME_MASTER:
    case PKT_GAME_ACK:
    case PKT_GAME_OVER:
        // The next game's set-up has begun, or everyone is back in the menus.
        if (standaloneserver && HeardInTheMenus(packet, node))
        {
            servergameover = 1;
        }
        break;
    default:
        FatalError("ProcessPacket: Unknown packet type=%" PRId32 "\n",
                   static_cast<int32_t>(packet[0]));
    }
}

void AddPacket(const uint8_t *packet, int32_t node)
{
    CheckNode(node, "AddPacket");
    if (isserver && !ServerWaitsFor(node))
    {
        return;
    }
    // The playing server's own commands never crossed the link, so only the others go through the
    // gap check; a packet that fails it is dropped here.
    if (!(isserver && !standaloneserver && node == servernode) &&
        !CheckCommandGap(PacketTime(packet), node))
    {
        return;
    }
    if (NetworkModeGame())
    {
        AddSubPacket(packet, node);
    }
    else
    {
        AcceptPeerCommand(packet);
    }
}

// In a modem game servernode is also the peer's player number. Only the peer's command marks the
// tic ready; SendCurrentCommand stores our own without a mark while the peer is in the game.
void AcceptPeerCommand(const uint8_t *packet)
{
    int32_t time = PacketTime(packet);
    if (!ringsallocated || !TicInRingWindow(time))
    {
        return;
    }
    AddClientPacket(packet, servernode);
    commandstatus[CommandSlotIndex(time)] = TIC_READY;
}

// A server packet holds one command for each player, in player order, so a single packet makes its
// tic ready.
void UnpackServerPacket(const uint8_t *packet)
{
    int32_t time = PacketTime(packet);
    if (!ringsallocated || !TicInRingWindow(time))
    {
        return;
    }
    // Called only for its checks: it ends the game on a bad size or an overrun before the loop
    // below reads the commands.
    ServerPacketSize(packet);
    int32_t count = packet[SERVER_COUNT];
    if (count != numplayers)
    {
        FatalError("UnpackServerPacket: %" PRId32 " commands for %" PRId32 " players\n", count,
                   numplayers);
    }
    int32_t offset = PACKED_COMMANDS;
    for (int32_t p = 0; p < count; p++)
    {
        AddClientPacket(packet + offset, p);
        offset += GetPacketSize(packet + offset);
    }
    commandstatus[CommandSlotIndex(time)] = TIC_READY;
}

void AddClientPacket(const uint8_t *packet, int32_t player)
{
    if (!IsCommandType(packet[0]))
    {
        FatalError("AddClientPacket: Unknown packet type = %" PRId32 "\n",
                   static_cast<int32_t>(packet[0]));
    }
    if (packet[0] == PKT_CONTROL_SOUND)
    {
        ProcessControlSoundPacket(packet, player);
        return;
    }
    if (player < 0 || player >= numplayers || playercommands[player] == nullptr)
    {
        return;
    }
    // A tic already executed or a lap ahead would land in another tic's slot.
    int32_t time = PacketTime(packet);
    if (!TicInRingWindow(time))
    {
        return;
    }
    // Only the packet's own length is copied, so bytes of an older command may remain behind it;
    // readers must go by the type.
    memcpy(PlayerCommand(player, time), packet, static_cast<size_t>(GetPacketSize(packet)));
}

// What it writes stays in force until the player's next PKT_CONTROL. A turn of -2048 was packed as
// 0xFFFF and comes back as 0x7FFF800, which is 0x8000000 - 2048 and so the same turn on the
// circle.
void UnpackControlCommand(int32_t player)
{
    const uint8_t *command = PlayerCommand(player, oldpolltime);
    playerstate_t *ps = &playerstates[player];
    uint16_t buttons = ReadLE16(command + CONTROL_BUTTONS);
    for (int32_t n = 0; n < 16; n++)
    {
        ps->buttonstate[n] = static_cast<uint8_t>((buttons >> n) & 1);
    }
    ps->dmx = ReadLES16(command + CONTROL_MOMX) * 2;
    ps->dmy = ReadLES16(command + CONTROL_MOMY) * 2;
    // Unsigned: the angle accumulator works modulo 0x8000000, so a negative turn wraps.
    ps->da = static_cast<int32_t>(ReadLE16(command + CONTROL_ANGLE)) << 11;
    ps->topspeed = PlayerTopSpeed(ps);
}

// Runs one player's command of oldpolltime. AwaitTicCommands must have returned true first, or the
// slot may hold nothing or an older tic's command. PKT_NO_CONTROL falls to the default and leaves
// the player's motion as it was.
void ExecuteCommand(int32_t player)
{
    if (player < 0 || player >= numplayers || playercommands[player] == nullptr)
    {
        return;
    }
    const uint8_t *command = PlayerCommand(player, oldpolltime);
    // A seat whose first command is its quit never joined the game (the host started without
    // him, and the first tic says so on every node).
    if (player < MAXBATTLETEAMS && seatplayed[player] == SEAT_NOT_YET)
    {
        seatplayed[player] = command[0] == PKT_QUIT ? SEAT_NEVER_JOINED : SEAT_PLAYED;
    }
    switch (command[0])
    {
    case PKT_CONTROL:
        UnpackControlCommand(player);
        break;
    case PKT_RESPAWN:
        if (player == consoleplayer)
        {
            // Only this node's own respawn frees the flag; those of other players must not.
            respawnrequested = 0;
        }
        if (playerobjects[player] != nullptr)
        {
            RespawnAtSpawnPoint(playerobjects[player]);
        }
        break;
    case PKT_END_GAME:
        RunState = RUN_BATTLE_DONE;
        break;
    case PKT_QUIT:
        // A quit this node did not send is the server dropping it.
        if (player == consoleplayer && NetworkModeGame() && !isserver &&
            LocalCommand(oldpolltime)[0] != PKT_QUIT)
        {
            FatalError("The server has dropped this player from the game.\n");
        }
        if (player == consoleplayer)
        {
            EndProgram();
        }
        else
        {
            ShowLeavingPlayer(player);
            playerstatus[player] = PLAYER_LEFT;
            // A modem peer sends nothing more: the tics built already await only our own.
            if (ModemGame() && player == servernode)
            {
                for (int32_t t = oldpolltime + ticstep; t < controlupdatetime; t += ticstep)
                {
                    commandstatus[CommandSlotIndex(t)] = TIC_READY;
                }
            }
        }
        break;
    case PKT_EXIT:
        EndProgram();
        break;
    case PKT_RIDICULE:
        ShowRemoteRidicule(command, player);
        break;
    case PKT_TEXT:
        ShowTextCommand(command, player);
        break;
    case PKT_SYNC_CHECK:
        ProcessSyncCheck(command, player);
        break;
    case PKT_PAUSE:
        MUSIC_PauseSong();
        gamepaused = 1;
        pausetime = oldpolltime;
        break;
    case PKT_UNPAUSE:
        gamepaused = 0;
        MUSIC_Resume();
        if (commandcalls.unpausescreen != nullptr)
        {
            commandcalls.unpausescreen();
        }
        break;
    default:
        break;
    }
}

// Runs for each player's actor on a world tic. Commands are executed only when oldpolltime has
// reached executetime; on the tics between, the last motion is applied again. With a step of 2,
// tic 100 executes and 101 only moves.
void ApplyPlayerCommand(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    const int32_t player = PlayerOf(actor);
    // Has to come before ExecuteCommand overwrites buttonstate, or a newly pressed button could
    // not be told from a held one.
    memcpy(ps->buttonheld, ps->buttonstate, sizeof(ps->buttonheld));
    // Whoever has left keeps still, on every tic of a tic step.
    if (ringsallocated && playerstatus[player] == PLAYER_LEFT)
    {
        // If the last player has left, his actor must still move executetime on; otherwise it
        // would fall behind oldpolltime and no later command would run.
        if (oldpolltime == executetime && player == numplayers - 1)
        {
            executetime += ticstep;
        }
        return;
    }
    if (oldpolltime == executetime)
    {
        // The last player closes the tic, so his actor has to come after the others: any player
        // applied later in the same tic would miss his command.
        if (player == numplayers - 1)
        {
            executetime += ticstep;
        }
        if (AwaitTicCommands())
        {
            ExecuteCommand(player);
        }
    }

    // The command above still ran, so a dying player can quit or respawn; only his motion is left
    // out.
    if (actor->flags & FL_DYING)
    {
        return;
    }
    if (actor->flags & FL_PUSHED)
    {
        // Pushed: the player's own motion may only add to the push's speed.
        actor->flags &= ~FL_PUSHED;
        // With a push of 1000, a motion of -300 would leave 700 and is ignored, while 300 gives
        // 1300 and counts. One of -2500 gives -1500, which is faster than the push, and counts
        // too.
        if (Magnitude(actor->momx, ps->dmx) >= Magnitude(actor->momx, 0))
        {
            actor->momx += ps->dmx;
        }
        if (Magnitude(actor->momy, ps->dmy) >= Magnitude(actor->momy, 0))
        {
            actor->momy += ps->dmy;
        }
        return;
    }
    actor->momx += ps->dmx;
    actor->momy += ps->dmy;
}

// Executes a tic's commands without the actors, for the paused loop, so that an unpause, a text or
// a quit still gets through.
void ProcessTicCommands()
{
    if (!ringsallocated || oldpolltime != executetime)
    {
        return;
    }
    // Moved on before the wait, so this tic is not tried again even if the wait fails.
    executetime += ticstep;
    if (!AwaitTicCommands())
    {
        return;
    }
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (PlayerInGame(p))
        {
            ExecuteCommand(p);
        }
    }
    // The paused loop runs no world tic to consume the slot.
    commandstatus[CommandSlotIndex(oldpolltime)] = TIC_AWAITED;
}

void ConsumeTicCommands()
{
    if (ringsallocated)
    {
        // The slot serves another tic after a lap of the ring; a ready mark left behind would let
        // that tic run on old commands. This must happen while oldpolltime still names the tic
        // just run.
        commandstatus[CommandSlotIndex(oldpolltime)] = TIC_AWAITED;
    }
}
