// Functions and data of the actors that other modules already use, until their modules are
// built.
#include "actors/kv_actor.h"
#include "actors/kv_collector.h"
#include "actors/kv_spawn.h"

void *actorat[MAPSIZE][MAPSIZE];
actor_t *actorlisthead = nullptr;
actor_t *actorlisttail = nullptr;
int32_t actorcount = 0;

static actorvars_t actorvarsrecord;
actorvars_t *actorvars = &actorvarsrecord;

void ResetActorLists()
{
}

void AddToActiveList(actor_t *)
{
}

void SpawnCollectorAtRandom()
{
}

void *FindDiskOnTile(int32_t, int32_t)
{
    return nullptr;
}
