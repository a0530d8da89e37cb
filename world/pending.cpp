// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_door.h"
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_touch.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

door_t *doors[MAXDOORS];
int32_t doornum = 0;

void OpenDoorGroup(int32_t)
{
}

void SetDoorGroupVisible(int32_t)
{
}

int32_t levelfloors = 1;
int32_t levelmaxz = 32;
int32_t groundz = 0;
uint8_t levelloading = 0;
int32_t specialmapkind = 0;
int32_t firstshapelump = 0, lastshapelump = 0, firstgunlump = 0, firstelevatorlump = 0;
uint16_t tilegrid[MAPSIZE][MAPSIZE];
wallcell_t wallcells[NUMWALLCELLS];

bool IsPlatformCode(uint16_t)
{
    return false;
}

bool IsDoorTile(int32_t, int32_t)
{
    return false;
}

bool InLowMemoryMode()
{
    return false;
}


maskedwall_t *maskedwalls[MAXMASKEDWALLS];
int32_t maskednum = 0;
maskedwall_t *activemaskedhead = nullptr, *activemaskedtail = nullptr;


pushwall_t *pushwalls[MAXPUSHWALLS];
int32_t pwallnum = 0;

animwallslot_t animwallslots[NUMANIMWALLS];
void RecomputeActiveAreas()
{
}

bool IsSpawnableTile(int32_t, int32_t)
{
    return false;
}

int32_t CountFreeTilesInArea(int32_t, int32_t)
{
    return 0;
}

bool FindFreeTileNear(int32_t *, int32_t *)
{
    return false;
}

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
