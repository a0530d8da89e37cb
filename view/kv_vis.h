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
