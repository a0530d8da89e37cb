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

// Takes hit points from an actor or a static; any other record is ignored.
void ApplyDamage(void *target, int32_t amount);
// What a hit or touch does to a shootable actor; attacker is any occupant record, or null.
void Collision(actor_t *actor, void *attacker, int32_t pushx, int32_t pushy);
// Bookkeeping when a body stops being an actor that counts.
void RecordActorDeath(actor_t *actor);
