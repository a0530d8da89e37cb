#pragma once
// Damage, pain and death.
#include <cstdint>

struct actor_t;
struct static_t;

// The in-play EKG flag: the master's setting, the same on every node; forces the excessive
// gib bursts.
extern uint8_t ekgmode;

// What the damage code asks of the view above it for the local player only, filled at start-up
// by InstallViewCalls.
struct damageviewcalls_t
{
    // A kill's points: the game state's score and its status-bar field.
    void (*addscore)(int32_t points);
    // The local player was hurt: the damage flash, force feedback and the health bar.
    void (*localplayerhurt)(int32_t amount);
};
extern damageviewcalls_t damageviewcalls;

// Set once a kill of a class with no death (only a damaged save gives it one) was said; cleared
// with the session's globals.
extern uint8_t deathlesskillsaid;

// The low-gore sprite set, once: flag 0x20000 and the class's shape offset.
void AddLowGore(actor_t *actor);

void StartActorPain(actor_t *actor);
void StartActorDeath(actor_t *actor, void *attacker);
void StartPlayerDeath(actor_t *player, void *attacker);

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
// A momentum with a push added, held within +-bound however many pushes pile up in a tic.
int32_t PiledPush(int32_t momentum, int32_t push, int32_t bound);
// What a hit or touch does to a shootable actor; attacker is any occupant record, or null. Its
// momentum takes the push, up to MAXPUSHEDMOVE along each axis.
void Collision(actor_t *actor, void *attacker, int32_t pushx, int32_t pushy);
// Bookkeeping when a body stops being an actor that counts.
void RecordActorDeath(actor_t *actor);
// Leaves a finished corpse as a static; the actor goes at the end of its tic.
void TurnActorIntoSprite(actor_t *actor);
void DamageStatic(static_t *stat, int32_t amount);
// Rubble in place of a destroyed static.
void BreakStatic(static_t *stat);
// A static of the kind, made active, on the free tile of the area nearest the given one; null
// when the area is full or a battle rule leaves the kind out.
static_t *DropItem(int32_t kind, int32_t tilex, int32_t tiley);
