/*
 * Declares the routines that place level hazards on a tile and those that work on one hazard actor
 * afterwards. The spawn calls return nothing, so a caller gets no pointer to what was placed.
 * HazardDamage also serves the impact code, which asks it for the damage of a striking wall fire.
 */
#pragma once
// Hazards, traps and guns.
#include <cstdint>

// A forward declaration is enough, since actors are only passed by pointer here; code that reads
// their fields needs the full type.
struct actor_t;

void T_Hazard(actor_t *actor);
void T_Spring(actor_t *actor);
void T_RisingColumn(actor_t *actor);
void T_FloorColumn(actor_t *actor);
void T_GasGrate(actor_t *actor);
void T_BoulderDropper(actor_t *actor);
void T_BoulderFall(actor_t *actor);
void T_BoulderRoll(actor_t *actor);
void T_Pillar(actor_t *actor);
void T_WallFireShoot(actor_t *actor);
void T_GunLook(actor_t *actor);
void T_GunShoot(actor_t *actor);
void T_FourWayGunLook(actor_t *actor);
void T_FourWayGunShoot(actor_t *actor);

void SpawnSpringPad(int32_t tilex, int32_t tiley);
void SpawnMovingPillar(int32_t tilex, int32_t tiley, int32_t variant, int32_t direction,
                       int32_t keepmoving);
void SpawnWallFireShooter(int32_t tilex, int32_t tiley, int32_t direction);
void SpawnFourWayGun(int32_t tilex, int32_t tiley);
void SpawnAimedGun(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
void SpawnBladeTrap(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor,
                    int32_t variant);
void SpawnBoulderDropper(int32_t tilex, int32_t tiley, int32_t direction);
void SpawnFirejetTrap(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor);
void SpawnSpearTrap(int32_t tilex, int32_t tiley, int32_t floor);
void SpawnCrushColumn(int32_t tilex, int32_t tiley, int32_t rising);
void ActivateTrap(actor_t *actor);
// The damage a hazard deals.
int32_t HazardDamage(actor_t *actor);
void DeactivateTrap(actor_t *actor);
