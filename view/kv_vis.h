#pragma once
// Visible objects: the list of what else is drawn in a frame after the walls.
#include <cstdint>

struct visobj_t
{
    int32_t scale;
    int32_t x;
    int32_t lump;
    int32_t lump2;
    int32_t kind;
    int32_t x1, x2;
    int32_t h1, h2;
    int32_t texstart, texend;
    const uint8_t *shade;
};

enum viskind_t : int32_t
{
    VIS_SPRITE = 0,
    VIS_TRANSLUCENT = 1,
    VIS_MASKEDWALL = 2,
    VIS_TALLDOOR = 3,
    VIS_SOLID = 4
};

// The last record is the overflow slot: written, never counted.
constexpr int32_t MAXVISIBLE = 256;
extern visobj_t vislist[MAXVISIBLE];
extern visobj_t *visnext;
extern visobj_t *vissortlist[MAXVISIBLE];

// The overflow slot, which visnext never passes.
inline visobj_t *VisOverflowSlot()
{
    return &vislist[MAXVISIBLE - 1];
}

// Fills vissortlist with count consecutive records from first, far (small scale) first.
void OrderVisList(int32_t count, visobj_t *first);
