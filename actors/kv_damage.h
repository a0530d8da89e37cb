#pragma once
// Damage, pain and death.
#include <cstdint>

struct actor_t;

void StartActorPain(actor_t *actor);

void T_Stagger(actor_t *actor);
void T_PlayDead(actor_t *actor);
void T_FakeDeath(actor_t *actor);
void T_LowGoreMove(actor_t *actor);
void T_GibBurst(actor_t *actor);
void T_BossBurst(actor_t *actor);
void T_DeathEnd(actor_t *actor);
void T_Smolder(actor_t *actor);
void T_LevelEndTimer(actor_t *actor);
