#include "view/kv_scale.h"

#include "core/kv_screen.h"
#include "view/kv_viewtab.h"

int32_t coltop, colbottom;
int32_t colscale, colstep;
int32_t coltexmid, coltopfrac;
int32_t colcentery;
const uint8_t *colsource;

const uint8_t identityshade[256] = {
#define ROW16(n)                                                                                   \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12,      \
        n + 13, n + 14, n + 15
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
};
const uint8_t *currentshade = identityshade;

// Only the position modulo 64 texels matters, so unsigned arithmetic that wraps is exact even
// where the product leaves 32 bits on tall or far walls.
uint32_t WallColumnBase()
{
    uint32_t centre = static_cast<uint32_t>(viewcentery);
    return (static_cast<uint32_t>(coltexmid) - static_cast<uint32_t>(colstep) * centre) << 10;
}

void DrawShadedWallTexels(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                          const uint8_t *texels)
{
    for (; count >= 4; count -= 4)
    {
        dest[0] = texels[frac >> 26];
        dest[SCREENWIDTH] = texels[(frac + step) >> 26];
        dest[2 * SCREENWIDTH] = texels[(frac + 2 * step) >> 26];
        dest[3 * SCREENWIDTH] = texels[(frac + 3 * step) >> 26];
        dest += 4 * SCREENWIDTH;
        frac += 4 * step;
    }
    for (; count > 0; count--)
    {
        *dest = texels[frac >> 26];
        dest += SCREENWIDTH;
        frac += step;
    }
}

void DrawShadedWallTexelPairs(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                              const uint8_t *texels)
{
    for (; count > 0; count--)
    {
        uint8_t texel = texels[frac >> 26];
        dest[0] = texel;
        dest[1] = texel;
        dest += SCREENWIDTH;
        frac += step;
    }
}

void DrawWallTexelColumn(uint8_t *column)
{
    int32_t count = colbottom - coltop;
    if (count <= 0)
    {
        return;
    }
    uint32_t step = static_cast<uint32_t>(colstep) << 10;
    uint32_t frac = WallColumnBase() + static_cast<uint32_t>(coltop) * step;
    uint8_t *dest = column + coltop * SCREENWIDTH;
    for (; count > 0; count--)
    {
        *dest = currentshade[colsource[frac >> 26]];
        dest += SCREENWIDTH;
        frac += step;
    }
}
