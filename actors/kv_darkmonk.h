#pragma once
// The boss b_darkmonk.
#include <cstdint>

struct actor_t;

void T_DarkmonkChase(actor_t *actor);
void T_DarkmonkAim(actor_t *actor);
void T_DarkmonkMissiles(actor_t *actor);
void T_DarkmonkFireballs(actor_t *actor);
void T_DarkmonkRam(actor_t *actor);
void T_DarkmonkDeath(actor_t *actor);
void T_DarkmonkPartBounce(actor_t *actor);
void T_ZEKsaucerFly(actor_t *actor);

void SpawnDarkmonkBoss(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
