#pragma once
// Enemy and disk placement.
#include <cstdint>

struct actor_t;

// Standing enemies placed per class (classes 2 to 9 used).
extern uint8_t levelclasscount[10];
// While set, a new actor stays out of every area list (the master disk).
extern uint8_t diskspawning;

void T_ElevatorDisk(actor_t *actor);

// Fine angles of the movement directions; the last entry of each is "no direction".
constexpr int32_t NODIR8 = 8;
constexpr int32_t NODIR16 = 16;
extern const int32_t dirangle8[NODIR8 + 1];
extern const int32_t dirangle16[NODIR16 + 1];
// The disk (or disk static) standing on a tile, null when none.
void *FindDiskOnTile(int32_t tilex, int32_t tiley);
struct state_t;

// A new actor of a class on a tile in a state; left in `newactor`, not active.
actor_t *SpawnActorAtTile(int32_t tilex, int32_t tiley, const state_t *state, int32_t obclass);
// The level's count of enemies placed, for the tally; a restored game has counted them.
void CountEnemyPlaced();
// Hit points by difficulty, speed, direction (0..7 halved) and height of a new enemy.
void SetupStandardEnemy(actor_t *actor, int32_t dir);
void SpawnStandingEnemy(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                        int32_t ambush);
void SpawnPatrollingEnemy(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
void SpawnHiddenLowguard(int32_t tilex, int32_t tiley);
// Kind 0 elevator disk, 1..4 path disks; master 1 only from the disk grouping.
void SpawnMovingDisk(int32_t tilex, int32_t tiley, int32_t kind, int32_t master);
