#pragma once
// Enemy and disk placement.
#include <cstdint>

struct actor_t;

// Standing enemies placed per class (classes 2 to 9 used).
extern uint8_t levelclasscount[10];
// While set, a new actor stays out of every area list (the master disk).
extern uint8_t diskspawning;

void T_ElevatorDisk(actor_t *actor);

// The disk (or disk static) standing on a tile, null when none.
void *FindDiskOnTile(int32_t tilex, int32_t tiley);
