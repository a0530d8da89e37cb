// Functions of this subsystem that other modules already call, until their modules are built.
// The names the menus and the statistics pages show for the eleven uniform colours.
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_server.h"
#include "play/kv_weapon.h"

actor_t *localplayer = nullptr;

uint8_t battleactive = 0;

int32_t CommandSlotSize()
{
    return 0;
}

bool IsNetworkServer()
{
    return false;
}

messageslot_t messageslots[MAXMESSAGES];

int32_t AddMessage(const char *, int32_t)
{
    return 0;
}

void AddTypedMessageChar(int32_t, char)
{
}

void DeleteTypedMessageChar(int32_t)
{
}

void FinishTypedMessage(int32_t, int32_t)
{
}

playerstate_t playerstates[MAXPLAYERS];

actor_t *playerobjects[MAXPLAYERS];

void ResetPlayerState(playerstate_t *)
{
}

void ResetPlayerWeapons(playerstate_t *)
{
}

uint8_t demorecording = 0;

uint8_t demoplayback = 0;

static_t *corpses[NUMCORPSES];

int32_t corpseindex = 0;

void ClearPlayerTargets(actor_t *)
{
}

void ApplyPlayerCommand(actor_t *)
{
}

int32_t gravity = 30000;

actor_t *lastplayermissile = nullptr;

void T_Respawned(actor_t *)
{
}

void T_Player(actor_t *)
{
}

void T_DeadWait(actor_t *)
{
}

void T_Tag(actor_t *)
{
}

void T_Attack(actor_t *)
{
}

void T_BatBlast(actor_t *)
{
}

void T_KnifeAttack(actor_t *)
{
}

void T_DogScratch(actor_t *)
{
}

void T_DogLick(actor_t *)
{
}

void PutBattleOptions(const battleoptions_t *)
{
}

void ClearBattleSession()
{
}

void ConvertPowerTimesToTics()
{
}

void StartBattleSession(int32_t, int32_t)
{
}

int32_t ReportBattleEvent(int32_t, int32_t)
{
    return 0;
}

int32_t oldpolltime = 0;

uint8_t gamepaused = 0;

int32_t pausetime = 0;

uint8_t controlsstarted = 0;

uint8_t standaloneserver = 0;

void InitCommandRings()
{
}

void FreeCommandRings()
{
}

void StartControlClock()
{
}

void StopControlClock()
{
}

void UpdateClientControls()
{
}

void ConsumeTicCommands()
{
}

void ProcessTicCommands()
{
}

void AddGameOverCommand()
{
}

void AddEndGameCommand()
{
}

void AddQuitCommand()
{
}

void AddRemoteRidiculeCommand(int32_t, int32_t, int32_t)
{
}

void InitMessageSystem()
{
}

void ResetMessageClock()
{
}

void DeleteMessagesOfType(int32_t)
{
}

actor_t *missilecam = nullptr;

void UpdateRoundWeapons()
{
}

playerstate_t *localplayerstate = &playerstates[0];

const characterinfo_t characters[NUMCHARACTERS] = {
    {8448, 18432, 100, 2, 25}, {8704, 20992, 85, 3, 32},  {7936, 16384, 150, 3, 20},
    {8960, 21760, 70, 2, 33},  {8192, 17408, 120, 3, 25},
};

int32_t MaxHitPoints(const playerstate_t *)
{
    return 0;
}

void ComputePlayerSpeeds()
{
}

netcontrol_t *netcontrol = nullptr;

void OpenNetControl()
{
}

void SetupGameMaster()
{
}

void SetupGamePlayer()
{
}

void ComSetTime()
{
}

void SetupGameServer()
{
}

void AdjustGameClock()
{
}

void CheckPlayerSync()
{
}

uint8_t buttonpoll[NUMBUTTONTYPES];

void PollControls()
{
}

void FreeDemo()
{
}

bool DemoExists(int32_t)
{
    return false;
}

void LoadDemo(int32_t)
{
}

void RecordDemo()
{
}

void SetupDemoPlayback()
{
}

uint8_t cheatsenabled = 0;

uint8_t woundless = 0;

void ScanCheatEntries()
{
}

void CheatKeyHook()
{
}

void RestoreMessageBackground()
{
}

void DrawMessages()
{
}

int32_t specialteam = 0;

// The names the menus and the statistics pages show for the eleven uniform colours.
const char *const colornames[NUMUNIFORMCOLOURS] = {
    "Grey", "Brown", "Black", "Tan", "Red", "Olive", "Blue", "White", "Green", "Purple", "Orange",
};

void SpawnPlayerObject(int32_t, int32_t, int32_t, int32_t)
{
}

actor_t *RevivePlayer(int32_t, int32_t, int32_t, actor_t *)
{
    return nullptr;
}

void SetBulletHoleSlot(int32_t, static_t *)
{
}

int32_t ItemRespawnTime(int32_t)
{
    return 0;
}

void PlayNoWaySound()
{
}
