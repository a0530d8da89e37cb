#pragma once
// Hazards, traps and guns.
#include <cstdint>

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
