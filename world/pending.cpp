// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

maskedwall_t *maskedwalls[MAXMASKEDWALLS];

int32_t maskednum = 0;

maskedwall_t *activemaskedhead = nullptr, *activemaskedtail = nullptr;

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

void StepAnimatedMaskedWalls()
{
}

void AnimateWalls()
{
}

void Link_To_Touchplate(int32_t, int32_t, void (*)(int32_t), void (*)(int32_t), int32_t, int32_t)
{
}
