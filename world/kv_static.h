#pragma once
// Statics: items, decorations, lights and debris placed in the world.
#include <cstdint>

#include "world/kv_mapfile.h"

constexpr uint32_t SF_ACTIVE = 0x400000;

struct static_t
{
    int32_t which; // 0
    uint8_t tilex, tiley;
    int32_t x, y;
    int32_t z;
    int32_t shapenum;
    uint32_t flags;
    int8_t ticcount;
    uint8_t ammo;
    uint8_t *visspot;
    uint8_t frame;
    uint8_t numframes;
    int32_t itemnumber;
    int16_t hitpoints;
    int16_t statindex;
    int16_t areanumber;
    int32_t linked;
    static_t *statnext, *statprev;
    static_t *nextactive, *prevactive;
};

extern static_t *staticat[MAPSIZE][MAPSIZE];
extern static_t *staticlisthead, *staticlisttail;
extern int32_t staticcount;

void ResetStatics();
void AddToActiveStatics(static_t *stat);
void RemoveFromActiveStatics(static_t *stat);

// Once per rendered frame.
void AnimateStatics();
// Once per world tic.
void RunItemRespawns();
