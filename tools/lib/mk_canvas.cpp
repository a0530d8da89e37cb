/*
 * Builds pictures from two parallel arrays, a ramp number and a brightness per pixel, and turns
 * them into palette indices at the end. Pixel access goes through CanvasWrapIndex, so a shape that
 * crosses an edge continues on the opposite side. The rectangle, line, disc, rivet and noise
 * painters are loops over CanvasSet and CanvasAdd, and brightness may leave 0..255 while they
 * work. CanvasIndex then clamps, picks a ramp step and dithers; CanvasColumns and CanvasRows call
 * it for the whole picture and differ only in byte order.
 */
#include "mk_canvas.h"

#include <cstdlib>

#include "mk_colour.h"
#include "mk_noise.h"

MkCanvas CanvasMake(int32_t width, int32_t height, int32_t ramp, int32_t value)
{
    MkCanvas c;
    c.width = width;
    c.height = height;
    c.ramp.assign(static_cast<size_t>(width * height), static_cast<uint8_t>(ramp));
    c.value.assign(static_cast<size_t>(width * height), value);
    return c;
}

// The remainder takes the sign of the coordinate, so a negative one needs a single width or height
// added: with width 64, x = -130 leaves -2 and becomes 62. Neither width nor height may be zero.
int32_t CanvasWrapIndex(const MkCanvas &c, int32_t x, int32_t y)
{
    x %= c.width;
    y %= c.height;
    if (x < 0)
    {
        x += c.width;
    }
    if (y < 0)
    {
        y += c.height;
    }
    return y * c.width + x;
}

void CanvasSet(MkCanvas &c, int32_t x, int32_t y, int32_t ramp, int32_t value)
{
    int32_t i = CanvasWrapIndex(c, x, y);
    c.ramp[i] = static_cast<uint8_t>(ramp);
    c.value[i] = value;
}

void CanvasSetValue(MkCanvas &c, int32_t x, int32_t y, int32_t value)
{
    c.value[CanvasWrapIndex(c, x, y)] = value;
}

// The sum is not clamped, so opposite changes cancel exactly: 240 plus 40 minus 40 is 240 again,
// where clamping at each step would leave 215.
void CanvasAdd(MkCanvas &c, int32_t x, int32_t y, int32_t delta)
{
    c.value[CanvasWrapIndex(c, x, y)] += delta;
}

int32_t CanvasValue(const MkCanvas &c, int32_t x, int32_t y)
{
    return c.value[CanvasWrapIndex(c, x, y)];
}

int32_t CanvasRamp(const MkCanvas &c, int32_t x, int32_t y)
{
    return c.ramp[CanvasWrapIndex(c, x, y)];
}

void CanvasFill(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp,
                int32_t value)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            CanvasSet(c, x + i, y + j, ramp, value);
        }
    }
}

// A rectangle wider or higher than the canvas wraps onto itself and adds delta to the overlapped
// pixels more than once.
void CanvasAddRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t delta)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            CanvasAdd(c, x + i, y + j, delta);
        }
    }
}

// Brightness is left alone, so shading painted earlier survives the change of ramp.
void CanvasSetRampRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            c.ramp[CanvasWrapIndex(c, x + i, y + j)] = static_cast<uint8_t>(ramp);
        }
    }
}

void CanvasBevel(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                 int32_t light, int32_t dark)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            int32_t fromleft = i, fromtop = j;
            int32_t fromright = w - 1 - i, frombottom = h - 1 - j;
            int32_t lit = fromleft < size || fromtop < size;
            int32_t shaded = fromright < size || frombottom < size;
            if (lit && shaded)
            {
                // Corners belong to the nearer edge.
                int32_t tl = fromleft < fromtop ? fromleft : fromtop;
                int32_t br = fromright < frombottom ? fromright : frombottom;
                // A tie goes to the light. In a 16 x 16 box with size 2, pixel (15, 0) is 0 from
                // the top and 0 from the right and is lit, while (15, 1) is 1 from the top but 0
                // from the right and is darkened.
                if (tl <= br)
                {
                    shaded = 0;
                }
                else
                {
                    lit = 0;
                }
            }
            if (lit)
            {
                CanvasAdd(c, x + i, y + j, light);
            }
            else if (shaded)
            {
                CanvasAdd(c, x + i, y + j, -dark);
            }
        }
    }
}

// Integer Bresenham walk that plots both end points, and a single pixel when they coincide. Set
// and add share it through the plot callback. dy is kept negative so that one error term serves
// both axes.
template <typename Plot>
static void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot)
{
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;)
    {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1)
        {
            break;
        }
        // Both tests use the error from before either step, so one turn can move diagonally. From
        // (0, 0) to (4, 2) the walk visits (1, 1), (2, 1), (3, 2) and (4, 2).
        int32_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void CanvasLine(MkCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ramp,
                int32_t value)
{
    WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { CanvasSet(c, x, y, ramp, value); });
}

void CanvasAddLine(MkCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t delta)
{
    WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { CanvasAdd(c, x, y, delta); });
}

void CanvasDisc(MkCanvas &c, int32_t cx, int32_t cy, int32_t r, int32_t ramp, int32_t value,
                int32_t relief)
{
    // Pixel centres inside a circle through the half-pixel grid.
    int32_t r2 = r * r * 4 + r * 2;
    for (int32_t dy = -r; dy <= r; dy++)
    {
        for (int32_t dx = -r; dx <= r; dx++)
        {
            // Squared distances are scaled by 4 to match r2. For r = 1 the limit is 6: (1, 0)
            // gives 4 and is inside, (1, 1) gives 8 and is outside, which leaves a plus of five
            // pixels.
            int32_t d = 4 * (dx * dx + dy * dy);
            if (d > r2)
            {
                continue;
            }
            // A radius of 0 paints one pixel and must not reach the division. With r = 4 and
            // relief 40, the offset (-2, -2) gains 20 and (2, 2) loses 20.
            int32_t shade = r > 0 ? -(dx + dy) * relief / (2 * r) : 0;
            CanvasSet(c, cx + dx, cy + dy, ramp, value + shade);
        }
    }
}

void CanvasRivet(MkCanvas &c, int32_t x, int32_t y, int32_t ramp, int32_t value)
{
    // A 3 x 3 dome lit from the top left, its shadow falling to the bottom right.
    const int32_t dome[3][3] = {{15, 50, 0}, {50, 25, -25}, {0, -40, -55}};
    for (int32_t j = 0; j < 3; j++)
    {
        for (int32_t i = 0; i < 3; i++)
        {
            CanvasSet(c, x + i, y + j, ramp, value + dome[j][i]);
        }
    }
    // The shadow is added rather than set, so the surface beside the rivet keeps its ramp and
    // grain. With it the rivet touches a 4 x 4 area.
    CanvasAdd(c, x + 3, y + 2, -25);
    CanvasAdd(c, x + 2, y + 3, -25);
    CanvasAdd(c, x + 3, y + 3, -20);
}

void CanvasNoise(MkCanvas &c, uint32_t seed, int32_t cellsx, int32_t cellsy, int32_t octaves,
                 int32_t amount)
{
    CanvasNoiseRect(c, 0, 0, c.width, c.height, seed, cellsx, cellsy, octaves, amount);
}

void CanvasNoiseRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed,
                     int32_t cellsx, int32_t cellsy, int32_t octaves, int32_t amount)
{
    // Non-square canvases use the width as the period of x and the height as that of y.
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            int32_t px = x + i, py = y + j;
            int32_t n;
            if (c.width == c.height)
            {
                n = TileFractal(px, py, c.width, cellsx, cellsy, octaves, seed);
            }
            else
            {
                // Stretch y onto the x period so the lattice still wraps on both axes.
                int32_t sy = static_cast<int32_t>(static_cast<int64_t>(py) * c.width / c.height);
                // On a 256 x 128 canvas row 64 samples at 128, and one full height samples at 256,
                // which is one full period.
                n = TileFractal(px, sy, c.width, cellsx, cellsy, octaves, seed);
            }
            // 32768 is the neutral noise value. With amount 20, a sample of 0 gives -20 and one of
            // 49152 gives +10.
            CanvasAdd(c, px, py, ((n - 32768) * amount) >> 15);
        }
    }
}

void CanvasSpeckle(MkCanvas &c, uint32_t seed, int32_t count, int32_t amount)
{
    // The seed alone fixes the sequence, so the order of the three draws per speckle is part of
    // the result. Positions can repeat, and their changes then add up.
    MkRng rng = MkSeed(seed);
    for (int32_t k = 0; k < count; k++)
    {
        int32_t x = MkRange(rng, 0, c.width - 1);
        int32_t y = MkRange(rng, 0, c.height - 1);
        int32_t d = MkRange(rng, -amount, amount);
        CanvasAdd(c, x, y, d);
    }
}

uint8_t CanvasIndex(const MkCanvas &c, int32_t x, int32_t y)
{
    int32_t i = CanvasWrapIndex(c, x, y);
    int32_t ramp = c.ramp[i];
    // A ramp number outside the table falls back to grey instead of indexing past mkramps.
    if (ramp >= NUMRAMPS)
    {
        ramp = RAMP_GREY;
    }
    int32_t v = c.value[i];
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    const mkramp_info_t &info = mkramps[ramp];
    int32_t scaled = v * (info.count - 1);
    // A value exactly on a step stays on it; between steps a hashed threshold picks one of the
    // two, which reads as grain where an ordered pattern would read as cloth.
    int32_t threshold = static_cast<int32_t>(MkHash(x, y, 0x5EEDu) % 240) + 8;
    // The threshold runs from 8 to 247, below a full step of 255. On a ramp of 16 steps brightness
    // 100 scales to 1500, which is 5 steps and 225 over; a threshold of 30 or more lifts it to
    // step 6, a smaller one leaves step 5.
    int32_t level = (scaled + threshold) / 255;
    if (level > info.count - 1)
    {
        level = info.count - 1;
    }
    return static_cast<uint8_t>(info.first + level);
}

std::vector<uint8_t> CanvasColumns(const MkCanvas &c)
{
    std::vector<uint8_t> out(static_cast<size_t>(c.width * c.height));
    for (int32_t x = 0; x < c.width; x++)
    {
        for (int32_t y = 0; y < c.height; y++)
        {
            // In a 64 x 128 canvas pixel (2, 5) lands at 2 * 128 + 5 = 261; CanvasRows puts the
            // same pixel at 5 * 64 + 2 = 322.
            out[static_cast<size_t>(x * c.height + y)] = CanvasIndex(c, x, y);
        }
    }
    return out;
}

std::vector<uint8_t> CanvasRows(const MkCanvas &c)
{
    std::vector<uint8_t> out(static_cast<size_t>(c.width * c.height));
    for (int32_t y = 0; y < c.height; y++)
    {
        for (int32_t x = 0; x < c.width; x++)
        {
            out[static_cast<size_t>(y * c.width + x)] = CanvasIndex(c, x, y);
        }
    }
    return out;
}
