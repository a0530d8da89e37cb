// Functions of this subsystem that other modules already call, until their modules are built.
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"

actor_t *localplayer = nullptr;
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
