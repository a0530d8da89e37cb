#pragma once
// The thinks of the standard enemies.
#include <cstdint>

struct actor_t;

void T_Stand(actor_t *actor);
void T_Path(actor_t *actor);
void T_Pursue(actor_t *actor);
void T_Shoot(actor_t *actor);
void T_BurstRepeat(actor_t *actor);
void T_LaunchAttack(actor_t *actor);
void T_MoveOnly(actor_t *actor);
void T_StealWeapon(actor_t *actor);
void T_DrainLife(actor_t *actor);
void T_RoboPatrol(actor_t *actor);
void T_TurnToFire(actor_t *actor);
void T_TurnToPath(actor_t *actor);
