// Functions of this subsystem that other modules already call, until their modules are built.
#include "play/kv_battle.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_items.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_ridicule.h"
#include "play/kv_server.h"
#include "play/kv_weapon.h"

netcontrol_t *netcontrol = nullptr;

uint8_t liveremoteridicule = 0;

int32_t gamestarttime = 0;

void WritePacket(const uint8_t *, int32_t, int32_t)
{
}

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

int32_t lastcommandtime[MAXPLAYERS];

int32_t nextsynctime = 0;

uint8_t serveractive = 0;

uint8_t servergameover = 0;

void InitServerRings()
{
}

void ResetServerRings()
{
}

void ReadIncomingPackets()
{
}

void UpdateGameServer()
{
}

void RequestPackets(int32_t, int32_t, int32_t)
{
}

void CheckCommandGap(int32_t, int32_t)
{
}

void AddSubPacket(const uint8_t *, int32_t)
{
}

void AddServerPacket(const uint8_t *, int32_t)
{
}

void ProcessResendRequest(const uint8_t *, int32_t)
{
}

void ProcessFixupPacket(const uint8_t *, int32_t)
{
}

void ProcessClockSync(const uint8_t *)
{
}

void ProcessSyncCheck(const uint8_t *, int32_t)
{
}

void CheckPlayerSync()
{
}

void CheckLiveRidiculeButton(actor_t *, playerstate_t *)
{
}

void ShowRemoteRidicule(const uint8_t *)
{
}

void ProcessControlSoundPacket(const uint8_t *, int32_t)
{
}

bool VoiceDataPending()
{
    return false;
}

int32_t SD_GetSoundData(uint8_t *, int32_t)
{
    return 0;
}
