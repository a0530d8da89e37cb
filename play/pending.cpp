// Functions of this subsystem that other modules already call, until their modules are built.
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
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

#include "play/kv_demo.h"

uint8_t gamepaused = 0;
uint8_t controlsstarted = 0;

void StartControlClock()
{
}

void StopControlClock()
{
}

void UpdateClientControls()
{
}

void RestoreMessageBackground()
{
}

void DrawMessages()
{
}

actor_t *missilecam = nullptr;

playerstate_t *localplayerstate = &playerstates[0];
