#pragma once
// Player movement and the player's thinks.
#include <cstdint>

struct actor_t;
struct playerstate_t;

// What the power-up timers call in the view above, filled at start-up by InstallViewCalls.
struct playerviewcalls_t
{
    // The shrooms' wobble has ended.
    void (*resetfocalwidth)();
    // The local player's power-up bar (first 1) or protection bar (first 0) follows its time.
    void (*powerupbar)(int32_t timeleft, int32_t first);
};
extern playerviewcalls_t playerviewcalls;

void T_Player(actor_t *actor);
void T_DeadWait(actor_t *actor);
void T_Tag(actor_t *actor);

// Height modes of a player actor, kept in its temp2.
enum heightmode_t : int32_t
{
    HM_NORMAL,
    HM_RETURN,
    HM_HOLEFALL,
    HM_HOLECLIMB,
    HM_PRESSED,
    HM_GODSTART,
    HM_GODEND,
    HM_DOGSTART,
    HM_DOGEND,
    HM_STEPDOWN,
    HM_STEPUP,
};

// The actor is in one of the dog's states.
bool InDogState(const actor_t *actor);
void PlayerTicCommon(actor_t *actor);
void UpdatePlayerTurn(actor_t *actor);
void UpdatePlayerLook(actor_t *actor);
void ApplyFlyControls(actor_t *actor, playerstate_t *ps);
void UpdatePlayerHeight(actor_t *actor, playerstate_t *ps);
void PlayerIdleSounds(actor_t *actor, playerstate_t *ps);
void UpdatePowerups(actor_t *actor, playerstate_t *ps);
// The full move was blocked: keeps the axis that still moves.
void PlayerSlideMove(actor_t *actor);
