#pragma once
// Touchplates, clocks and the links between triggers and what they move.
#include <cstdint>

#include "world/kv_mapfile.h"

struct actor_t;

// Touchplate numbers 0..63.
constexpr int32_t MAXTOUCHPLATES = 64;

extern uint8_t touchplatecount;
extern int32_t clockcount;
// Touchplate number + 1 of a tile, 0 none; [tilex][tiley].
extern uint8_t touchplateat[MAPSIZE][MAPSIZE];

void PlaceClocks();
void LinkDoors();
// Links an actor placed on a tile to the clock or touchplate its info word names.
void LinkActorToTrigger(actor_t *actor, int32_t tilex, int32_t tiley, void (*action)(actor_t *),
                        void (*alternate)(actor_t *));
constexpr int32_t MAXCLOCKS = 10;

// A clock fires its touchplate at its start and end time; a start time of 0 never fires.
struct triggerclock_t
{
    int32_t starttime;
    int32_t endtime;
    uint8_t tilex, tiley;
    int32_t touchplate;
};

// 1 while a touchplate is firing.
extern uint8_t touchtriggered[MAXTOUCHPLATES];
extern triggerclock_t clocks[MAXCLOCKS];

void RunTouchplates();

// Links an actor placed on a tile to the clock or touchplate its info word names.
void LinkActorToTrigger(actor_t *actor, int32_t tilex, int32_t tiley, void (*action)(actor_t *),
                        void (*alternate)(actor_t *));

// Appends an action on an indexed object (a door or push wall) to the touchplate of a tile.
void Link_To_Touchplate(int32_t tilex, int32_t tiley, void (*action)(int32_t),
                        void (*alternate)(int32_t), int32_t object, int32_t delay);
