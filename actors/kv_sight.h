#pragma once
// Sight, first sighting and direction choice.
#include <cstdint>

struct actor_t;

// 45-degree steps between two directions 0..7.
extern const uint8_t dirdiff[8][8];
// The two neighbours (d - 1, d + 1) of each direction; entry 8, no direction, is (0, 1).
extern const uint8_t nextdirs[9][2];
// The reverse of each direction; 8 stays 8.
extern const int32_t opposite[10];

// Modes of HasLineOfSight.
enum sightmode_t : int32_t
{
    SIGHT_SHOT = 0,  // solid actors and blocking statics block too
    SIGHT_MAP = 1,   // only walls, doors less than half open and push walls block
    SIGHT_GLASS = 4, // as SIGHT_MAP, and blocking masked walls block
};

// to is an actor or a static, told apart by its `which`.
bool HasLineOfSight(const actor_t *from, const void *to, int32_t mode);
bool IsWithinTiles(const actor_t *actor, const actor_t *other, int32_t n);
bool CanSeeTarget(const actor_t *actor, const actor_t *target);
// The look of a standing or path-following enemy; true when it noticed player 0.
bool LookForPlayer(actor_t *actor);
void FirstSighting(actor_t *actor);
// The reaction of an unaware enemy that is hit: no sound, no song.
void WakeSilently(actor_t *actor);
// Picks and performs this tic's step of a chasing enemy.
void ChooseChaseDirection(actor_t *actor);
void PathStep(actor_t *actor);
// The strikeguard's dodge decision, made by MoveActor before it moves.
void DodgeMissile(actor_t *actor);
// The sideways roll that ends a strikeguard's pain; counter is 0 when no roll was possible.
void DodgeRoll(actor_t *actor);

void T_RollEnd(actor_t *actor);

// An exact walk over the tiles that a line from (x, y) along (dx, dy) crosses, in order; at an
// exact corner it steps along x first. The tile may leave the map: the walker stops there.
struct tilewalk_t
{
    int32_t tilex, tiley;
    int32_t stepx, stepy; // -1, 0 or 1
    int32_t absdx, absdy;
    int64_t edgex, edgey; // distance along each axis from the start to the next tile edge
    int32_t crossed;      // the axis crossed into this tile: 0 none (the start), 1 x, 2 y
    int64_t entry;        // distance along that axis from the start to the crossing
};
void StartTileWalk(tilewalk_t *walk, int32_t x, int32_t y, int32_t dx, int32_t dy);
// False when the line has no direction.
bool StepTileWalk(tilewalk_t *walk);
