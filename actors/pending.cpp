// Functions of this subsystem that other modules already call, until their modules are built.
#include "actors/kv_boss.h"
#include "actors/kv_collector.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
