/*
 * Supplies repeatable randomness in integer arithmetic, in two kinds. MkNext and MkRange advance a
 * generator held by the caller, so the order of calls matters there; MkHash and what is built on
 * it depend only on coordinates and seed, so pixels may be computed in any order. TileNoise blends
 * hashed lattice values, TileFractal sums several layers of it, and TileCells measures distances
 * to hashed points with ISqrt. Wrap makes all three repeat at the period.
 */
#include "mk_noise.h"

MkRng MkSeed(uint32_t seed)
{
    MkRng rng;
    rng.state = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
    MkNext(rng);
    return rng;
}

// splitmix64: small, fast and good enough for art.
uint32_t MkNext(MkRng &rng)
{
    rng.state += 0x9E3779B97F4A7C15ull;
    uint64_t z = rng.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z >> 16);
}

int32_t MkRange(MkRng &rng, int32_t lo, int32_t hi)
{
    // An empty or reversed range returns lo without advancing the generator. Otherwise hi - lo
    // must fit in an int32_t; 1..6 gives a span of 6 and adds 0..5.
    if (hi <= lo)
    {
        return lo;
    }
    uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    return lo + static_cast<int32_t>(MkNext(rng) % span);
}

// Unsigned arithmetic wraps by definition, so the result is the same everywhere. The rotation
// between mixing in x and y keeps swapped coordinates from simply cancelling out.
uint32_t MkHash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

static int32_t Wrap(int32_t v, int32_t n)
{
    // The remainder takes the sign of v in C++, so -1 over 64 gives -1 and must be lifted to 63.
    int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// 3t^2 - 2t^3 on 0..65536.
static int64_t SmoothStep16(int64_t t)
{
    return (t * t * (3 * 65536 - 2 * t)) >> 32;
}

int32_t TileNoise(int32_t x, int32_t y, int32_t period, int32_t cellsx, int32_t cellsy,
                  uint32_t seed)
{
    x = Wrap(x, period);
    y = Wrap(y, period);
    // Position in lattice units, 16.16.
    int64_t fx = static_cast<int64_t>(x) * cellsx * 65536 / period;
    int64_t fy = static_cast<int64_t>(y) * cellsy * 65536 / period;
    int32_t ix = static_cast<int32_t>(fx >> 16);
    int32_t iy = static_cast<int32_t>(fy >> 16);
    int64_t tx = SmoothStep16(fx & 0xFFFF);
    int64_t ty = SmoothStep16(fy & 0xFFFF);
    // The right neighbour of the last cell is cell 0, which makes the left and right edges meet.
    // With 4 cells, ix = 3 blends toward column 0.
    int32_t x0 = Wrap(ix, cellsx), x1 = Wrap(ix + 1, cellsx);
    int32_t y0 = Wrap(iy, cellsy), y1 = Wrap(iy + 1, cellsy);
    int64_t v00 = MkHash(x0, y0, seed) & 0xFFFF;
    int64_t v10 = MkHash(x1, y0, seed) & 0xFFFF;
    int64_t v01 = MkHash(x0, y1, seed) & 0xFFFF;
    int64_t v11 = MkHash(x1, y1, seed) & 0xFFFF;
    int64_t a = v00 + (((v10 - v00) * tx) >> 16);
    int64_t b = v01 + (((v11 - v01) * tx) >> 16);
    return static_cast<int32_t>(a + (((b - a) * ty) >> 16));
}

int32_t TileFractal(int32_t x, int32_t y, int32_t period, int32_t cellsx, int32_t cellsy,
                    int32_t octaves, uint32_t seed)
{
    int64_t sum = 0;
    int64_t weights = 0;
    int64_t weight = 256;
    // Stops early once the lattice would be finer than the pixels: a period of 64 starting at 4
    // cells allows 4, 8, 16, 32 and 64, five octaves at most. If none ran, the middle value 32768
    // is returned.
    for (int32_t o = 0; o < octaves && cellsx <= period && cellsy <= period; o++)
    {
        sum += TileNoise(x, y, period, cellsx, cellsy, seed + static_cast<uint32_t>(o) * 7919u) *
               weight;
        weights += weight;
        weight >>= 1;
        cellsx *= 2;
        cellsy *= 2;
    }
    return weights ? static_cast<int32_t>(sum / weights) : 32768;
}

MkCellHit TileCells(int32_t x, int32_t y, int32_t period, int32_t cells, int32_t jitter,
                    uint32_t seed)
{
    // Cell size and point positions in 1/16 pixel.
    int32_t size = period * 16 / cells;
    int32_t px = Wrap(x, period) * 16 + 8;
    int32_t py = Wrap(y, period) * 16 + 8;
    int32_t cx = px / size;
    int32_t cy = py / size;
    int64_t best = INT64_MAX, second = INT64_MAX;
    int32_t bestid = 0;
    for (int32_t dy = -2; dy <= 2; dy++)
    {
        for (int32_t dx = -2; dx <= 2; dx++)
        {
            int32_t gx = cx + dx, gy = cy + dy;
            // The hash takes the wrapped cell but the distance uses the unwrapped one, so a point
            // across the seam counts at its near copy.
            int32_t wx = Wrap(gx, cells), wy = Wrap(gy, cells);
            uint32_t h = MkHash(wx, wy, seed);
            int32_t span = size * jitter / 100;
            // Centres the jitter in the cell. With size 256 and jitter 50 the span is 128 and the
            // offset lies in 64..191.
            int32_t ox = size / 2 + static_cast<int32_t>(h % 1024) * span / 1024 - span / 2;
            int32_t oy = size / 2 + static_cast<int32_t>((h >> 10) % 1024) * span / 1024 - span / 2;
            int64_t ddx = gx * size + ox - px;
            int64_t ddy = gy * size + oy - py;
            int64_t d = ddx * ddx + ddy * ddy;
            if (d < best)
            {
                second = best;
                best = d;
                bestid = wy * cells + wx;
            }
            else if (d < second)
            {
                second = d;
            }
        }
    }
    MkCellHit hit;
    hit.nearest = ISqrt(best);
    hit.second = ISqrt(second);
    hit.cellid = bestid;
    return hit;
}

// Finds the root bit by bit from the highest power of four not above v, rounding down. For 10, bit
// 4 leaves 6 and r = 4, then bit 1 leaves 1 and r = 3. Zero and negative input give 0.
int32_t ISqrt(int64_t v)
{
    if (v <= 0)
    {
        return 0;
    }
    int64_t r = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit > v)
    {
        bit >>= 2;
    }
    while (bit != 0)
    {
        if (v >= r + bit)
        {
            v -= r + bit;
            r = (r >> 1) + bit;
        }
        else
        {
            r >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int32_t>(r);
}
