// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

door_t *doors[MAXDOORS];

int32_t doornum = 0;

void OpenDoorGroup(int32_t)
{
}

void SetDoorGroupVisible(int32_t)
{
}

maskedwall_t *maskedwalls[MAXMASKEDWALLS];

int32_t maskednum = 0;

maskedwall_t *activemaskedhead = nullptr, *activemaskedtail = nullptr;

pushwall_t *pushwalls[MAXPUSHWALLS];

int32_t pwallnum = 0;

animwallslot_t animwallslots[NUMANIMWALLS];

uint8_t touchplatecount = 0;

int32_t clockcount = 0;

uint8_t touchplateat[MAPSIZE][MAPSIZE];

void LinkActorToTrigger(actor_t *, int32_t, int32_t, void (*)(actor_t *), void (*)(actor_t *))
{
}

int32_t arealightcount[48];

void ResetSwitches()
{
}

int32_t PlatformHeight(int32_t, int32_t)
{
    return 0;
}

void ResetLevelObjects()
{
}

void PlaceDoors()
{
}

void FixDoors()
{
}

int32_t elevatorcount = 0;

void ResetElevators()
{
}

void PlaceElevators()
{
}

void PlacePushWalls()
{
}

void LinkPushWalls()
{
}

void StartAllPushWalls()
{
}

void PlaceMaskedWalls()
{
}

void FixMaskedWalls()
{
}

void AddToActiveMaskedWalls(maskedwall_t *)
{
}

void RemoveFromActiveMaskedWalls(maskedwall_t *)
{
}

uint8_t touchtriggered[MAXTOUCHPLATES];

triggerclock_t clocks[MAXCLOCKS];

void RunTouchplates()
{
}

void PlaceClocks()
{
}

void LinkDoors()
{
}

void PlaceSwitches()
{
}

void PlaceAnimatedWalls()
{
}

void LinkLights()
{
}

void LightUpStatics()
{
}

void RunDoors()
{
}

void RunElevators()
{
}

void RunPushWalls()
{
}

void StepAnimatedMaskedWalls()
{
}

void AnimateWalls()
{
}

int32_t BreakMaskedWall(int32_t)
{
    return 0;
}
