#pragma once
// Movement and collision of actors.
#include <cstdint>

struct actor_t;

// Vertical reach of an actor: two actors overlap when their z differ by less.
constexpr int32_t ACTORHEIGHT = 58;
// Below this on both axes, momentum left after friction stops.
constexpr int32_t MINMOMENTUM = 0x200;
constexpr int32_t PLAYERFRICTION = 0xE000;

// Answers of the collision checks.
enum movecheck_t : int32_t
{
    MOVE_STOP = 0,    // refused; no further check runs
    MOVE_BLOCKED = 1, // refused, but the later checks still run for their effects
    MOVE_CLEAR = 2,
};

void AddMomentumAtAngle(actor_t *actor, int32_t angle);
void SetMomentum3D(actor_t *actor, int32_t speed, int32_t angle, int32_t yzangle);
int32_t AngleToTarget(const actor_t *actor, const actor_t *other);
void ComputePushMomentum(const actor_t *a, const actor_t *b, int32_t *momx, int32_t *momy,
                         int32_t *momz, int32_t speed);
void MoveActor(actor_t *actor);
bool TryMoveActor(actor_t *actor, int32_t x, int32_t y, int32_t z);
void CommitActorMove(actor_t *actor);
bool IsClearOfWalls(int32_t x, int32_t y);
bool IsPositionClear(actor_t *actor, int32_t x, int32_t y);

int32_t CheckActorContacts(actor_t *actor, int32_t x, int32_t y, int32_t z);
int32_t CheckOccupantCells(actor_t *actor, int32_t x, int32_t y, int32_t z);
int32_t CheckStaticContacts(actor_t *actor, int32_t x, int32_t y, int32_t z);
int32_t CheckMaskedWallContacts(actor_t *actor, int32_t x, int32_t y, int32_t z);
int32_t CheckDoorContacts(actor_t *actor, int32_t x, int32_t y, int32_t z);

struct pushwall_t;
// Pushes, hurts or crushes the actors in front of a moving push wall.
void PushActorsByPushWall(pushwall_t *pushwall);
// Puts a flying gib on the face of the wall tile it hit; the gib slides down from there.
void StickToWall(actor_t *actor, int32_t tilex, int32_t tiley);
