/*
 * Blends a few colour stops into the 768-byte palette, one shading ramp at a time, and finds
 * entries again by brightness or by nearness to a colour. Two tables share the ramp number as
 * index, one giving the entries a ramp fills and the other the colours it passes through, so a new
 * ramp needs a row at the same place in both. Everything is integer arithmetic on constant tables,
 * with no state kept between calls. The searches read the palette they are handed, not the tables.
 */
#include "mk_colour.h"

// The ramps follow one another without gaps from 0 to 254: each first is the previous first plus
// its count. Entry 255 belongs to none of them.
const mkramp_info_t mkramps[NUMRAMPS] = {
    {0, 32},   {32, 16},  {48, 16},  {64, 16},  {80, 16},  {96, 16},  {112, 16},
    {128, 16}, {144, 16}, {160, 16}, {176, 16}, {192, 16}, {208, 16}, {224, 10},
    {234, 15}, {249, 1},  {250, 1},  {251, 1},  {252, 1},  {253, 1},  {254, 1},
};

namespace
{

struct stop_t
{
    // Ascending within a ramp. With several stops the first is 0 and the last 1000, so each
    // position falls between two of them.
    int32_t pos; // 0..1000 along the ramp
    uint8_t r, g, b;
};

struct rampcolours_t
{
    int32_t stops;
    stop_t stop[5];
};

// Dark ends keep a trace of their hue so that distance shading stays in the family; the bright
// ends lose saturation like lit surfaces do.
const rampcolours_t rampcolours[NUMRAMPS] = {
    {2, {{0, 0, 0, 0}, {1000, 255, 255, 255}}},
    {3, {{0, 22, 13, 6}, {550, 124, 80, 42}, {1000, 228, 188, 138}}},
    {3, {{0, 26, 5, 4}, {500, 146, 34, 26}, {1000, 246, 156, 134}}},
    {3, {{0, 28, 22, 13}, {550, 164, 134, 92}, {1000, 246, 232, 196}}},
    {3, {{0, 12, 14, 18}, {550, 100, 108, 120}, {1000, 206, 216, 230}}},
    {3, {{0, 6, 10, 26}, {550, 62, 92, 152}, {1000, 176, 206, 252}}},
    {3, {{0, 4, 18, 4}, {550, 52, 132, 42}, {1000, 186, 244, 156}}},
    {3, {{0, 34, 16, 10}, {550, 192, 124, 92}, {1000, 255, 220, 190}}},
    {3, {{0, 16, 18, 6}, {550, 114, 114, 52}, {1000, 216, 216, 156}}},
    {3, {{0, 16, 4, 22}, {550, 112, 52, 142}, {1000, 226, 176, 244}}},
    {3, {{0, 2, 18, 18}, {550, 32, 132, 130}, {1000, 166, 252, 242}}},
    {3, {{0, 28, 8, 2}, {500, 176, 82, 20}, {1000, 255, 196, 118}}},
    {3, {{0, 2, 2, 24}, {550, 32, 44, 172}, {1000, 156, 176, 255}}},
    {3, {{0, 46, 34, 0}, {550, 206, 164, 22}, {1000, 255, 246, 160}}},
    {5,
     {{0, 110, 12, 0},
      {250, 214, 44, 0},
      {500, 255, 132, 0},
      {750, 255, 220, 56},
      {1000, 255, 255, 232}}},
    {1, {{0, 255, 24, 16}}},
    {1, {{0, 40, 255, 56}}},
    {1, {{0, 72, 136, 255}}},
    {1, {{0, 255, 176, 0}}},
    {1, {{0, 255, 40, 220}}},
    {1, {{0, 60, 240, 255}}},
};

// Adding half a span, signed like the difference, makes the truncating division round to nearest
// in both directions: Lerp(0, 10, 1, 4) is 24 / 8 = 3 and Lerp(10, 0, 1, 4) is 10 - 3 = 7. The
// span must be above zero.
int32_t Lerp(int32_t a, int32_t b, int32_t t, int32_t span)
{
    // Rounded to nearest, in integers so the palette is the same everywhere.
    return a + ((b - a) * t * 2 + (b >= a ? span : -span)) / (2 * span);
}

} // namespace

std::vector<uint8_t> MkBuildPalette()
{
    std::vector<uint8_t> pal(768, 0);
    for (int32_t ramp = 0; ramp < NUMRAMPS; ramp++)
    {
        const mkramp_info_t &info = mkramps[ramp];
        const rampcolours_t &rc = rampcolours[ramp];
        for (int32_t i = 0; i < info.count; i++)
        {
            // The last entry lands exactly on 1000. In a ramp of 16, entry 8 is at 533 and entry 9
            // at 600, so a middle stop at 550 divides them.
            int32_t pos = info.count > 1 ? i * 1000 / (info.count - 1) : 0;
            int32_t s = 0;
            // Stops at the last pair, so s + 1 remains a valid stop; a ramp with one stop never
            // enters the loop.
            while (s + 1 < rc.stops - 1 && pos > rc.stop[s + 1].pos)
            {
                s++;
            }
            const stop_t &a = rc.stop[s];
            const stop_t &b = rc.stop[rc.stops > 1 ? s + 1 : s];
            int32_t span = b.pos - a.pos;
            int32_t t = pos - a.pos;
            uint8_t *out = &pal[(info.first + i) * 3];
            // A single stop is paired with itself, giving a span of 0 that Lerp would divide by;
            // its colour is copied instead.
            if (span <= 0)
            {
                out[0] = a.r;
                out[1] = a.g;
                out[2] = a.b;
                continue;
            }
            out[0] = static_cast<uint8_t>(Lerp(a.r, b.r, t, span));
            out[1] = static_cast<uint8_t>(Lerp(a.g, b.g, t, span));
            out[2] = static_cast<uint8_t>(Lerp(a.b, b.b, t, span));
        }
    }
    // 255 stays black.
    return pal;
}

// Out-of-range ramps fall back to grey and values are clamped. Value 128 in a ramp of 16 gives
// (1920 + 127) / 255 = 8, so for browns entry 40.
uint8_t RampColour(int32_t ramp, int32_t value)
{
    if (ramp < 0 || ramp >= NUMRAMPS)
    {
        ramp = RAMP_GREY;
    }
    value = value < 0 ? 0 : (value > 255 ? 255 : value);
    const mkramp_info_t &info = mkramps[ramp];
    return static_cast<uint8_t>(info.first + (value * (info.count - 1) + 127) / 255);
}

int32_t RampOfColour(int32_t index)
{
    for (int32_t ramp = 0; ramp < NUMRAMPS; ramp++)
    {
        if (index >= mkramps[ramp].first && index < mkramps[ramp].first + mkramps[ramp].count)
        {
            return ramp;
        }
    }
    return -1;
}

// If no entry lies in the range, first comes back unmeasured.
uint8_t BestColourIn(const std::vector<uint8_t> &palette, int32_t r, int32_t g, int32_t b,
                     int32_t first, int32_t last)
{
    if (last > 254)
    {
        last = 254;
    }
    int64_t bestdistance = INT64_MAX;
    int32_t best = first;
    for (int32_t i = first; i <= last && (i * 3 + 2) < static_cast<int32_t>(palette.size()); i++)
    {
        int64_t dr = r - palette[i * 3];
        int64_t dg = g - palette[i * 3 + 1];
        int64_t db = b - palette[i * 3 + 2];
        // The weights make green count most: being off by 10 costs 500 in green, 300 in red and
        // 200 in blue.
        int64_t distance = 3 * dr * dr + 5 * dg * dg + 2 * db * db;
        if (distance < bestdistance)
        {
            bestdistance = distance;
            best = i;
            // An exact match can't be beaten, and a later equal one would lose the tie anyway.
            if (distance == 0)
            {
                break;
            }
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t BestColour(const std::vector<uint8_t> &palette, int32_t r, int32_t g, int32_t b)
{
    return BestColourIn(palette, r, g, b, 0, 254);
}
