#pragma once
// Statics: the objects that stand still (pick-ups, decorations, lights, furniture, floor
// trigger plates, bullet holes, debris).
#include <cstdint>

#include "world/kv_mapfile.h"

// Flag bits of the kind table and of static_t.
constexpr uint32_t SF_ROTATING = 0x2000;
constexpr uint32_t SF_ACTIVE = 0x400000;
constexpr uint32_t SF_TRANSLUCENT = 0x2000000;
constexpr uint32_t SF_FADING = 0x4000000;

// In memory only: the STATIC block writes the saved fields one by one.
struct static_t
{
    int32_t which; // 0, like every occupant of `actorat`
    uint8_t tilex, tiley;
    int32_t x, y; // 16.16
    int32_t z;    // grows downward
    int32_t shapenum; // -1 invisible
    uint32_t flags;
    int8_t ticcount;
    uint8_t ammo;
    uint8_t *visspot; // the tile's `tilevisible` cell
    uint8_t frame;
    uint8_t numframes;
    int32_t itemnumber;
    int16_t hitpoints; // also the fade colour step, or the Vexil's colour
    int16_t statindex;
    int16_t areanumber;
    int32_t linked; // -1 none; a floor trigger's touchplate; a ring slot
    static_t *statnext, *statprev;
    static_t *nextactive, *prevactive;
};

extern static_t *activestatichead, *activestatictail;
