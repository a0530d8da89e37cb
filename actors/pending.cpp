// Functions of this subsystem that other modules already call, until their modules are built.
#include "actors/kv_boss.h"
#include "actors/kv_collector.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"

actor_t *dravosfountain = nullptr;

static_t *corvelpad = nullptr;

void T_CorvelChase(actor_t *)
{
}

void T_CorvelEmerge(actor_t *)
{
}

void T_CorvelHidden(actor_t *)
{
}

void T_CorvelSpears(actor_t *)
{
}

void T_DravosChase(actor_t *)
{
}

void T_DravosHit(actor_t *)
{
}

void T_DravosTurnLeft(actor_t *)
{
}

void T_DravosTurnRight(actor_t *)
{
}

void T_DravosVolleyCheck(actor_t *)
{
}

void T_DravosMissile(actor_t *)
{
}

void T_DravosDeath(actor_t *)
{
}

void T_CollectorWander(actor_t *)
{
}

void T_CollectorSeekDoor(actor_t *)
{
}

void SpawnCollectorAtRandom()
{
}