// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_door.h"
#include "world/kv_place.h"
#include "world/kv_precache.h"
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

int32_t AddPreCacheLump(int32_t, int32_t)
{
    return 0;
}

bool IsChristmasDate()
{
    return false;
}

#include "world/kv_area.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

void BuildLevel()
{
}

void LogTileStats()
{
}

void LogMapStats()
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

uint8_t touchtriggered[MAXTOUCHPLATES];
triggerclock_t clocks[MAXCLOCKS];
int32_t clockcount = 0;

void RunTouchplates()
{
}

void AnimateStatics()
{
}

void RunItemRespawns()
{
}

void AnimateWalls()
{
}

int32_t areatilecount[AREATILECOUNTS];
