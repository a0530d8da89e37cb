// Functions of this subsystem that other modules already call, until their modules are built.
#include "actors/kv_boss.h"
#include "actors/kv_collector.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"

actor_t *dravosfountain = nullptr;

static_t *corvelpad = nullptr;

actor_t *snakehead = nullptr, *snaketail = nullptr;

actor_t *snakedeatheffect = nullptr;

void T_Hazard(actor_t *)
{
}

void T_Spring(actor_t *)
{
}

void T_RisingColumn(actor_t *)
{
}

void T_FloorColumn(actor_t *)
{
}

void T_GasGrate(actor_t *)
{
}

void T_BoulderDropper(actor_t *)
{
}

void T_BoulderFall(actor_t *)
{
}

void T_BoulderRoll(actor_t *)
{
}

void T_Pillar(actor_t *)
{
}

void T_WallFireShoot(actor_t *)
{
}

void T_GunLook(actor_t *)
{
}

void T_GunShoot(actor_t *)
{
}

void T_FourWayGunLook(actor_t *)
{
}

void T_FourWayGunShoot(actor_t *)
{
}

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

void T_DarkmonkChase(actor_t *)
{
}

void T_DarkmonkAim(actor_t *)
{
}

void T_DarkmonkMissiles(actor_t *)
{
}

void T_DarkmonkFireballs(actor_t *)
{
}

void T_DarkmonkRam(actor_t *)
{
}

void T_DarkmonkDeath(actor_t *)
{
}

void T_DarkmonkPartBounce(actor_t *)
{
}

void T_ZEKsaucerFly(actor_t *)
{
}

void T_RobobossChase(actor_t *)
{
}

void T_RobobossAttack(actor_t *)
{
}

void T_RobobossAbsorb(actor_t *)
{
}

void T_RobobossShoot(actor_t *)
{
}

void T_RobobossCharge(actor_t *)
{
}

void T_SnakeGenerator(actor_t *)
{
}

void T_SnakeHeadPath(actor_t *)
{
}

void T_SnakeHeadArrows(actor_t *)
{
}

void T_SnakeHeadFight(actor_t *)
{
}

void T_SnakeSegment(actor_t *)
{
}

void T_SnakeDeath(actor_t *)
{
}

void T_BossDefeated(actor_t *)
{
}

void SpawnSpringPad(int32_t, int32_t)
{
}

void SpawnMovingPillar(int32_t, int32_t, int32_t, int32_t, int32_t)
{
}

void SpawnWallFireShooter(int32_t, int32_t, int32_t)
{
}

void SpawnFourWayGun(int32_t, int32_t)
{
}

void SpawnAimedGun(int32_t, int32_t, int32_t, int32_t)
{
}

void SpawnBladeTrap(int32_t, int32_t, int32_t, int32_t, int32_t)
{
}

void SpawnBoulderDropper(int32_t, int32_t, int32_t)
{
}

void SpawnFirejetTrap(int32_t, int32_t, int32_t, int32_t)
{
}

void SpawnSpearTrap(int32_t, int32_t, int32_t)
{
}

void SpawnCrushColumn(int32_t, int32_t, int32_t)
{
}

void ActivateTrap(actor_t *)
{
}

void DeactivateTrap(actor_t *)
{
}

void SpawnDarkmonkBoss(int32_t, int32_t, int32_t, int32_t)
{
}

void SpawnRoboboss(int32_t, int32_t)
{
}

int32_t HazardDamage(actor_t *)
{
    return 0;
}
