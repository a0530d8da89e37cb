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
// A door beside the actor, east or west, while it is near its tile's centre line in y, or north
// or south while near the line in x: the chase chooses again there.
bool AtDoorwayLine(const actor_t *actor);

// Set once a shooter without a target (only a damaged save gives it that) was said; cleared with
// the session's globals.
extern uint8_t shotwithouttargetsaid;

// The two neighbours (d - 1, d + 1) of each 16-direction, modulo 16.
extern const uint8_t nextdirs16[17][2];

// What a theft changes in the view above, filled at start-up by InstallViewCalls; until then
// nothing is redrawn. Both are for the local player only, which the view decides.
struct enemyviewcalls_t
{
    // The player's protection time was cut: its power-up bar follows.
    void (*protectiontimer)(actor_t *player);
    // The player's missile weapon was taken: its weapon display is redrawn.
    void (*weapondisplay)(actor_t *player);
};
extern enemyviewcalls_t enemyviewcalls;
