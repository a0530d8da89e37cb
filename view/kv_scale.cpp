#include "view/kv_scale.h"

#include "core/kv_screen.h"
#include "view/kv_viewtab.h"

int32_t coltop, colbottom;
int32_t colscale, colstep;
int32_t coltexmid, coltopfrac;
int32_t colcentery;
const uint8_t *colsource;

namespace
{
// The start texel position of a wall column: unsigned, because only its value modulo 64
// texels matters and the product may leave 32 bits on tall or far walls.
uint32_t WallColumnStart()
{
    uint32_t rows = static_cast<uint32_t>(coltop - viewcentery);
    return (static_cast<uint32_t>(colstep) * rows + static_cast<uint32_t>(coltexmid)) << 10;
}
} // namespace

const uint8_t identityshade[256] = {
#define ROW16(n)                                                                                   \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12,      \
        n + 13, n + 14, n + 15
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
};
const uint8_t *currentshade = identityshade;

void DrawWallTexelColumn(uint8_t *column)
{
    int32_t count = colbottom - coltop;
    if (count <= 0)
    {
        return;
    }
    uint8_t *dest = column + coltop * SCREENWIDTH;
    uint32_t frac = WallColumnStart();
    uint32_t step = static_cast<uint32_t>(colstep) << 10;
    const uint8_t *source = colsource;
    const uint8_t *shade = currentshade;
    for (; count > 0; count--)
    {
        *dest = shade[source[frac >> 26]];
        dest += SCREENWIDTH;
        frac += step;
    }
}

void DrawWallTexelColumnPair(uint8_t *column)
{
    int32_t count = colbottom - coltop;
    if (count <= 0)
    {
        return;
    }
    uint8_t *dest = column + coltop * SCREENWIDTH;
    uint32_t frac = WallColumnStart();
    uint32_t step = static_cast<uint32_t>(colstep) << 10;
    const uint8_t *source = colsource;
    const uint8_t *shade = currentshade;
    for (; count > 0; count--)
    {
        uint8_t texel = shade[source[frac >> 26]];
        dest[0] = texel;
        dest[1] = texel;
        dest += SCREENWIDTH;
        frac += step;
    }
}
