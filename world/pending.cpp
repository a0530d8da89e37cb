// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"

door_t *doors[MAXDOORS];
int32_t doornum = 0;

void OpenDoorGroup(int32_t)
{
}

int32_t levelfloors = 1;
int32_t levelmaxz = 32;
int32_t groundz = 0;

bool InLowMemoryMode()
{
    return false;
}

int32_t spawnpointcount = 0;

int32_t areatilecount[48];
int32_t arealightcount[48];
