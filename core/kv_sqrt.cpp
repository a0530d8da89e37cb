/*
 * Computes in 16.16 by widening to 64 bits, shifting or dividing there, and letting Wrap cut the
 * result to 32 bits. The distance and angle functions replace roots and arctangents with shifts
 * and one division, taking their inputs through Abs32. Nothing here keeps state.
 */
#include "core/kv_sqrt.h"

namespace
{
// Sums and differences wrap in 32 bits as they did on the original machine, without the
// undefined behaviour of signed overflow.
int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Negates in 64 bits, since the lowest int32_t has no positive counterpart; that value comes back
// unchanged.
int32_t Abs32(int32_t value)
{
    return value < 0 ? Wrap(-static_cast<int64_t>(value)) : value;
}
} // namespace

// Adding half a unit before the shift rounds to nearest, ties upward, where FixedProductShift
// rounds down.
int32_t FixedMulRound(int32_t a, int32_t b)
{
    return Wrap((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

int32_t FixedProductShift(int32_t a, int32_t b, int32_t n)
{
    return Wrap((static_cast<int64_t>(a) * b) >> n);
}

int32_t FixedDivide(int32_t a, int32_t b)
{
    return Wrap(static_cast<int64_t>(a) * 65536 / b);
}

int32_t FixedMulDiv(int32_t a, int32_t b, int32_t c)
{
    return Wrap(static_cast<int64_t>(a) * b / c);
}

// Takes the integer root bit by bit, then eight fraction bits. For 0x10000 the first loop leaves
// 256 with no remainder, and the second brings 256 << 16 down to 0x10000, which is 1.0 again.
int32_t FixedSqrtPrecise(int32_t x)
{
    uint32_t remainder = static_cast<uint32_t>(x);
    uint32_t root = 0;
    for (uint32_t bit = 0x40000000; bit != 0; bit >>= 2)
    {
        if (remainder >= bit && remainder - bit >= root)
        {
            remainder -= bit + root;
            root = (root >> 1) | bit;
        }
        else
        {
            root >>= 1;
        }
    }
    // Eight more root bits from the remainder; its shift wraps once the remainder reaches
    // 65536 (x above 16384.0), and the low fraction bits then come out low.
    remainder <<= 16;
    root <<= 16;
    for (uint32_t bit = 0x4000; bit != 0; bit >>= 2)
    {
        if (remainder < bit + root)
        {
            root >>= 1;
        }
        else
        {
            remainder -= bit + root;
            root = bit | (root >> 1);
        }
    }
    return static_cast<int32_t>(root);
}

// Comes to about 0.961 of the longer side plus 0.398 of the shorter: sides 3.0 and 4.0 give about
// 5.04.
int32_t ApproxDistance(int32_t dx, int32_t dy)
{
    int32_t a = Abs32(dx);
    int32_t b = Abs32(dy);
    if (a < b)
    {
        int32_t t = a;
        a = b;
        b = t;
    }
    int32_t t = Wrap(static_cast<int64_t>(b) + (b >> 1));
    return Wrap(static_cast<int64_t>(a) + (t >> 2) + (t >> 6) - (a >> 5) - (a >> 7));
}

int32_t ApproxDistance3D(int32_t dx, int32_t dy, int32_t dz)
{
    int32_t x = Abs32(dx);
    int32_t y = Abs32(dy);
    int32_t z = Abs32(dz);
    int32_t a = x > y ? x : y;
    a = a > z ? a : z;
    int32_t s = Wrap(static_cast<int64_t>(x) + y + z - a);
    return Wrap(static_cast<int64_t>(a) + (s >> 2) + (s >> 3) - (a >> 4));
}

// The smaller side over the larger gives r from 0 to 1.0 within an eighth of the circle, and the
// branches place it, with 0x20000 to a quarter turn. Equal positive sides give 0x10000, which
// scales to 256.
int32_t ApproxAngle(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
    {
        return 0;
    }
    int32_t ax = Abs32(dx);
    int32_t ay = Abs32(dy);
    bool steep = ax < ay;
    int32_t r = steep ? FixedDivide(ax, ay) : FixedDivide(ay, ax);
    int32_t value;
    if (dy >= 0)
    {
        if (dx >= 0)
        {
            value = steep ? 0x20000 - r : r;
        }
        else
        {
            value = steep ? 0x20000 + r : 0x40000 - r;
        }
    }
    else
    {
        if (dx < 0)
        {
            value = steep ? 0x60000 - r : 0x40000 + r;
        }
        else
        {
            value = steep ? 0x60000 + r : 0x80000 - r;
        }
    }
    // The mask turns a full circle, 0x80000 or 2048 after scaling, back into 0.
    return FixedMulRound(value, 256) & 0x7FF;
}

// The sign of the line equation at the point: for a line from (0, 0) to (1.0, 0), the point (0,
// 1.0) gives -1 and (0, -1.0) gives 1.
int32_t PointSideOfLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py)
{
    int32_t dy = Wrap(static_cast<int64_t>(y2) - y1);
    int32_t dx = Wrap(static_cast<int64_t>(x1) - x2);
    int32_t s =
        Wrap(static_cast<int64_t>(FixedProductShift(x2, y1, 16)) + FixedProductShift(dy, px, 16) +
             FixedProductShift(dx, py, 16) - FixedProductShift(x1, y2, 16));
    if (s > 0)
    {
        return 1;
    }
    return s < 0 ? -1 : 0;
}
