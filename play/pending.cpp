// Functions of this subsystem that other modules already call, until their modules are built.
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_ridicule.h"
#include "play/kv_server.h"
#include "play/kv_weapon.h"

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

uint8_t demorecording = 0;

uint8_t demoplayback = 0;

void ClearPlayerTargets(actor_t *)
{
}

void ApplyPlayerCommand(actor_t *)
{
}

actor_t *lastplayermissile = nullptr;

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

int32_t controlupdatetime = 0;

void AddPauseCommand(int32_t)
{
}

void AddRespawnCommand()
{
}

void AddExitCommand()
{
}

int32_t WeaponScreenHeight(int32_t)
{
    return 0;
}

void RestoreNormalWeapons(actor_t *)
{
}

void StartPlayerAttack(actor_t *)
{
}

void CheckWeaponChange(actor_t *)
{
}

void UpdateWeaponHeight(actor_t *)
{
}

void PlayerUse(actor_t *)
{
}

void TeleportPlayer(actor_t *)
{
}

void CheckLiveRidiculeButton(actor_t *, playerstate_t *)
{
}
int32_t PowerupDuration(int32_t)
{
    return 0;
}

void PickUpItem(actor_t *, static_t *)
{
}

void PlayNoWaySound()
{
}
