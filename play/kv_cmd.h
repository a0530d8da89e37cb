#pragma once
// The per-tic command path: packets, the command rings, the command clock and the execution
// of every player's command of a tic.
#include <cstdint>

#include "play/kv_playr.h"

struct actor_t;

// Packet type bytes. 7, 9, 13, 14 and 26..255 are no command.
enum packettype_t : int32_t
{
    PKT_CONTROL = 1,
    PKT_RESEND_REQUEST = 2,
    PKT_FIXUP = 3,
    PKT_TEXT = 4,
    PKT_PAUSE = 5,
    PKT_QUIT = 6,
    PKT_SYNC = 7,
    PKT_RIDICULE = 8,
    PKT_RESPAWN = 10,
    PKT_UNPAUSE = 11,
    PKT_SERVER = 12,
    PKT_START_TIME = 13,
    PKT_GAME_DESCRIPTION = 15,
    PKT_START_GAME = 16,
    PKT_GAME_MASTER = 17,
    PKT_GAME_ACK = 18,
    PKT_END_GAME = 19,
    PKT_SYNC_TIME = 20,
    PKT_SYNC_CHECK = 21,
    PKT_CONTROL_SOUND = 22,
    PKT_EXIT = 23,
    PKT_GAME_OVER = 24,
    PKT_NO_CONTROL = 25,
};

// Every command packet starts with this header: uint8 type, 3 bytes of padding, int32 time
// (the tic the command belongs to), little-endian. Packets are byte arrays; the record is only
// what the helpers read and write.
struct packetheader_t
{
    uint8_t type;
    int32_t time;
};
constexpr int32_t PACKETHEADERBYTES = 8;
void ReadPacketHeader(const uint8_t *packet, packetheader_t *header);
// Writes the padding as zero.
void WritePacketHeader(uint8_t *packet, const packetheader_t *header);
int32_t PacketTime(const uint8_t *packet);

// Byte offsets of the fields after the header.
constexpr int32_t CONTROL_MOMX = 8;     // int16, controlx >> 1
constexpr int32_t CONTROL_MOMY = 10;    // int16, controly >> 1
constexpr int32_t CONTROL_ANGLE = 12;   // uint16, controlangle >> 11
constexpr int32_t CONTROL_BUTTONS = 14; // uint16, bit n = button n
constexpr int32_t CONTROLPACKETBYTES = 16;
constexpr int32_t TEXT_ADDRESSEE = 8;
constexpr int32_t TEXT_TEXT = 9;
constexpr int32_t TEXTBYTES = 33; // at most 32 characters, zero-filled
constexpr int32_t RIDICULE_SENDER = 8;
constexpr int32_t RIDICULE_NUMBER = 9;
constexpr int32_t RIDICULE_ADDRESSEE = 10;
constexpr int32_t RESEND_COUNT = 8;
constexpr int32_t FIXUP_COUNT = 8;
constexpr int32_t SERVER_COUNT = 8;
// Fix-up and server packets carry whole commands back to back from here.
constexpr int32_t PACKED_COMMANDS = 9;
constexpr int32_t SYNCCHECK_TIME = 8;
constexpr int32_t SYNCCHECK_X = 12;
constexpr int32_t SYNCCHECK_Y = 16;
constexpr int32_t SYNCCHECK_Z = 20;
constexpr int32_t SYNCCHECK_ANGLE = 24;       // int16
constexpr int32_t SYNCCHECK_RANDOMINDEX = 26; // int16
constexpr int32_t CONTROLSOUND_CODE = 16;
constexpr int32_t CONTROLSOUND_DATA = 17;
constexpr int32_t VOICEPIECEBYTES = 256;
constexpr int32_t VOICEPIECE_FIRST = 255;
constexpr int32_t VOICEPIECE_LAST = 254;
constexpr int32_t VOICEPIECE_MORE = 253;
constexpr int32_t ADDRESSEE_EVERYBODY = 255;
constexpr int32_t ADDRESSEE_TEAM = 254;

// The size of a command of this type; fatal for a type without one.
int32_t PacketSizeOfType(int32_t type);
int32_t GetPacketSize(const uint8_t *packet);
// A server packet with all its packed commands; any other packet as GetPacketSize.
int32_t ServerPacketSize(const uint8_t *packet);
// A player's command of a tic: what the rings hold and server and fix-up packets carry.
bool IsCommandType(int32_t type);

constexpr int32_t COMMANDRINGSLOTS = 256;
// Commands are never built further than this ahead of the tic being executed, so a stall
// cannot lap the rings.
constexpr int32_t COMMANDWINDOW = 128;
constexpr int32_t SMALLCOMMANDSLOT = 44;
constexpr int32_t VOICECOMMANDSLOT = 273;

// Bytes of one ring slot: room for voice when live ridicule is on or this node is a server.
int32_t CommandSlotSize();
bool IsNetworkServer();

// The commands this node built, and each player's command of each tic; slot of a time =
// (time - commandbasetime) & 255. Null until InitCommandRings.
extern uint8_t *localcommands;
extern uint8_t *playercommands[MAXPLAYERS];
// Per tic slot: 0 every command of the tic is here, 1 awaited, 2 asked for again.
extern uint8_t *commandstatus;
constexpr uint8_t TIC_READY = 0;
constexpr uint8_t TIC_AWAITED = 1;
constexpr uint8_t TIC_REQUESTED = 2;
int32_t CommandSlotIndex(int32_t time);
uint8_t *LocalCommand(int32_t time);
uint8_t *PlayerCommand(int32_t player, int32_t time);
// The time lies in the rings' window: not executed yet and not a lap ahead.
bool TicInRingWindow(int32_t time);

enum playerstatus_t : int32_t
{
    PLAYER_IN_GAME = 0,
    PLAYER_LEFT = 1,
    PLAYER_ENDED = 2,
};
extern int32_t playerstatus[MAXPLAYERS];
bool PlayerInGame(int32_t player);

// Tic of the next command this node builds.
extern int32_t controlupdatetime;
// The tic whose commands the world executes next.
extern int32_t oldpolltime;
extern int32_t commandbasetime;
// The next tic at which commands are executed.
extern int32_t executetime;
// Tics per command: 1, or the driver's tic step in a multi-player game.
extern int32_t ticstep;
extern int32_t serverupdatetime;

// The control values and buttons of the last command built.
extern int32_t lastcontrols[3];
extern int32_t lastbuttons;
extern uint8_t controlschanged;
// A respawn command was sent and has not been executed yet.
extern uint8_t respawnrequested;

// The node commands are sent to: the peer in a modem game, the server in network mode.
extern int32_t servernode;
// This node is the server of a network-mode game.
extern uint8_t isserver;
// This node is a network server that does not play.
extern uint8_t standaloneserver;

extern uint8_t gamepaused;
// oldpolltime when the last pause command was executed.
extern int32_t pausetime;
// The command clock runs: commands are built and the world steps.
extern uint8_t controlsstarted;

// What the command path calls in the floors above, filled at start-up; null is skipped.
struct commandcalls_t
{
    // One frame wait of the frame driver (WaitForTics).
    void (*waitframe)();
    // The frame driver's last frame tic, when the command clock sets the game clock.
    void (*setframetic)(int32_t tic);
    // Ends the program (a quit of the local player, an exit command).
    void (*exitprogram)();
    // An unpause stops a running screen saver and redraws the play screen.
    void (*unpausescreen)();
    // Draws one frame of the play screen, so a waiting player sees the set-up messages.
    void (*drawframe)();
};
extern commandcalls_t commandcalls;

// A control motion as a command (and a demo record) carries it: halved and clamped.
int16_t PackControlMotion(int32_t control);

// The first command tic of a network game whose clocks agreed to start at the tic.
int32_t FirstNetworkCommandTic(int32_t starttime);
// Ends the program as the player asks (a quit, an exit command): status 0.
void EndProgram();

void InitCommandRings();
void FreeCommandRings();
void StartControlClock();
void StopControlClock();
void UpdateClientControls();
// Stamps the local slot of controlupdatetime, routes it, and moves controlupdatetime on.
void SendCurrentCommand();

// Action commands: each takes the place of the control command of its tic.
// 5 pauses, 11 unpauses.
void AddPauseCommand(int32_t type);
void AddQuitCommand();
void AddRespawnCommand();
// addressee: a player, ADDRESSEE_EVERYBODY or ADDRESSEE_TEAM.
void AddTextCommand(const char *text, int32_t length, int32_t addressee);
// addressee 255 is every player.
void AddRemoteRidiculeCommand(int32_t from, int32_t addressee, int32_t number);
void AddEndGameCommand();
void AddExitCommand();
// Sent in network mode only.
void AddGameOverCommand();
// The local player's entry of a sync check.
void AddSyncCheckCommand(int32_t checktime, int32_t x, int32_t y, int32_t z, int32_t angle,
                         int32_t randomindex);

// Routes one received packet.
void ProcessPacket(const uint8_t *packet, int32_t node);
void SendPacket(const uint8_t *packet, int32_t node);
void BroadcastPacket(const uint8_t *packet, int32_t length);
void AddPacket(const uint8_t *packet, int32_t node);
void AddClientPacket(const uint8_t *packet, int32_t player);
void AcceptPeerCommand(const uint8_t *packet);
void UnpackServerPacket(const uint8_t *packet);

// Unpacks a player's command of this tic into its record; the actor step's player hook.
void ApplyPlayerCommand(actor_t *actor);
void ExecuteCommand(int32_t player);
void UnpackControlCommand(int32_t player);
// The paused loop's step: executes a due tic's commands without running the world.
void ProcessTicCommands();
// After a world tic: its slot is awaited again.
void ConsumeTicCommands();
