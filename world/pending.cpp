// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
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
int32_t firstshapelump = 0, lastshapelump = 0, firstgunlump = 0;
uint16_t tilegrid[MAPSIZE][MAPSIZE];

bool InLowMemoryMode()
{
    return false;
}

int32_t spawnpointcount = 0;

maskedwall_t *maskedwalls[MAXMASKEDWALLS];
int32_t maskednum = 0;
maskedwall_t *activemaskedhead = nullptr, *activemaskedtail = nullptr;

static_t *activestatichead = nullptr, *activestatictail = nullptr;

pushwall_t *pushwalls[MAXPUSHWALLS];
int32_t pwallnum = 0;

animwallslot_t animwallslots[NUMANIMWALLS];
