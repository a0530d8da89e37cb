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

void CloseDoorGroup(int32_t)
{
}

void ActivatePushWall(int32_t)
{
}

void ActivateMoveWall(int32_t)
{
}

pushwall_t *pushwalls[MAXPUSHWALLS];

int32_t pwallnum = 0;

// The doors and push walls are forgotten by the door module once it is built.
void ResetLevelObjects()
{
    ResetMaskedWalls();
    ResetTouchplates();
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

void RunDoors()
{
}

void RunElevators()
{
}

void RunPushWalls()
{
}
