#include "mk_floors.h"

#include <string>

#include "mk_canvas.h"
#include "mk_noise.h"

namespace
{
constexpr int32_t S = MK_FLOORSIZE;

int32_t Mod(int32_t v, int32_t n)
{
    int32_t r = v % n;
    return r < 0 ? r + n : r;
}

int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// Signed fractal noise -32768..32767 on the texture's torus.
int32_t Noise(int32_t x, int32_t y, int32_t cellsx, int32_t cellsy, int32_t octaves, uint32_t seed)
{
    return TileFractal(x, y, S, cellsx, cellsy, octaves, seed) - 32768;
}

// A value -range..range fixed for one block.
int32_t Vary(int32_t id, int32_t range, uint32_t seed)
{
    return static_cast<int32_t>(MkHash(id, 7, seed) % static_cast<uint32_t>(2 * range + 1)) - range;
}

// Distance in pixels from (u, v) to the nearest edge of a w by h block.
int32_t Inset(int32_t u, int32_t v, int32_t w, int32_t h)
{
    return Min(Min(u, v), Min(w - 1 - u, h - 1 - v));
}

// A grid of w by h blocks with `gap` pixels of joint, courses shifted by `stagger`; each block
// is lit on its top and left edges and shadowed on the others.
void PaintBlocks(MkCanvas &c, int32_t w, int32_t h, int32_t gap, int32_t stagger, int32_t ramp,
                 int32_t value, int32_t spread, int32_t jointramp, int32_t jointvalue,
                 int32_t bevel, uint32_t seed)
{
    for (int32_t y = 0; y < S; y++)
    {
        int32_t row = y / h;
        for (int32_t x = 0; x < S; x++)
        {
            int32_t sx = Mod(x + row * stagger, S);
            int32_t u = sx % w, v = y % h;
            if (u >= w - gap || v >= h - gap)
            {
                CanvasSet(c, x, y, jointramp, jointvalue);
                continue;
            }
            int32_t id = row * 64 + sx / w;
            int32_t e = Inset(u, v, w - gap, h - gap);
            int32_t shade = 0;
            if (e < bevel)
            {
                bool lit = (u < bevel || v < bevel) && u + v < (w - gap) + (h - gap) - 2 * bevel;
                shade = lit ? (bevel - e) * 10 : -(bevel - e) * 12;
            }
            CanvasSet(c, x, y, ramp, value + Vary(id, spread, seed) + shade);
        }
    }
}

MkCanvas Flagstones()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            MkCellHit hit = TileCells(x, y, S, 5, 85, 101);
            int32_t edge = hit.second - hit.nearest;
            if (edge < 22)
            {
                CanvasSet(c, x, y, RAMP_BROWN, 30 + edge);
                continue;
            }
            int32_t ramp = MkHash(hit.cellid, 1, 102) % 3 == 0 ? RAMP_SLATE : RAMP_GREY;
            int32_t rounded = edge < 80 ? -(80 - edge) / 3 : 0;
            CanvasSet(c, x, y, ramp, 112 + Vary(hit.cellid, 22, 103) + rounded);
        }
    }
    CanvasNoise(c, 104, 8, 8, 4, 26);
    CanvasSpeckle(c, 105, 900, 20);
    return c;
}

MkCanvas Planks()
{
    MkCanvas c = CanvasMake(S, S, RAMP_BROWN, 0);
    for (int32_t y = 0; y < S; y++)
    {
        int32_t plank = y / 16, within = y % 16;
        int32_t offset = static_cast<int32_t>(MkHash(plank, 0, 201) % S);
        for (int32_t x = 0; x < S; x++)
        {
            int32_t sx = Mod(x - offset, S);
            int32_t piece = plank * 2 + sx / 64, u = sx % 64;
            int32_t grain = Noise(x, y, 2, 32, 3, 202 + static_cast<uint32_t>(piece)) / 300;
            int32_t v = 118 + Vary(piece, 24, 203) + grain;
            if (within == 15 || u == 63)
            {
                v = 22;
            }
            else if (within == 0 || u == 0)
            {
                v += 18;
            }
            else if (within == 14 || u == 62)
            {
                v -= 16;
            }
            CanvasSet(c, x, y, RAMP_BROWN, v);
        }
    }
    // Two nails at each end of every board.
    for (int32_t plank = 0; plank < 8; plank++)
    {
        int32_t offset = static_cast<int32_t>(MkHash(plank, 0, 201) % S);
        for (int32_t end = 0; end < 2; end++)
        {
            int32_t x = offset + end * 64 + 3;
            CanvasSet(c, x, plank * 16 + 4, RAMP_GREY, 150);
            CanvasSet(c, x, plank * 16 + 11, RAMP_GREY, 150);
            CanvasSet(c, x + 1, plank * 16 + 5, RAMP_BROWN, 40);
            CanvasSet(c, x + 1, plank * 16 + 12, RAMP_BROWN, 40);
        }
    }
    CanvasSpeckle(c, 204, 500, 14);
    return c;
}

MkCanvas SlateTiles()
{
    MkCanvas c = CanvasMake(S, S, RAMP_SLATE, 0);
    PaintBlocks(c, 32, 32, 2, 0, RAMP_SLATE, 100, 18, RAMP_GREY, 28, 2, 301);
    CanvasNoise(c, 302, 16, 16, 3, 20);
    // A few cracked tiles.
    MkRng rng = MkSeed(303);
    for (int32_t k = 0; k < 5; k++)
    {
        int32_t x = MkRange(rng, 0, S - 1), y = MkRange(rng, 0, S - 1);
        for (int32_t step = 0; step < 6; step++)
        {
            int32_t nx = x + MkRange(rng, -4, 4), ny = y + MkRange(rng, 1, 5);
            CanvasAddLine(c, x, y, nx, ny, -45);
            x = nx;
            y = ny;
        }
    }
    CanvasSpeckle(c, 304, 700, 16);
    return c;
}

MkCanvas SteelPlates()
{
    MkCanvas c = CanvasMake(S, S, RAMP_STEEL, 0);
    PaintBlocks(c, 64, 64, 2, 0, RAMP_SLATE, 104, 14, RAMP_GREY, 20, 3, 401);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // Brushed streaks along the plates.
            CanvasAdd(c, x, y, Noise(x, y, 1, 64, 2, 402) / 900);
        }
    }
    for (int32_t py = 0; py < 2; py++)
    {
        for (int32_t px = 0; px < 2; px++)
        {
            for (int32_t k = 0; k < 7; k++)
            {
                int32_t a = 6 + k * 8;
                CanvasRivet(c, px * 64 + a, py * 64 + 5, RAMP_SLATE, 130);
                CanvasRivet(c, px * 64 + a, py * 64 + 55, RAMP_SLATE, 130);
                CanvasRivet(c, px * 64 + 5, py * 64 + a, RAMP_SLATE, 130);
                CanvasRivet(c, px * 64 + 55, py * 64 + a, RAMP_SLATE, 130);
            }
        }
    }
    CanvasNoise(c, 403, 4, 4, 3, 14);
    CanvasSpeckle(c, 404, 400, 12);
    return c;
}

MkCanvas BrickPavers()
{
    MkCanvas c = CanvasMake(S, S, RAMP_RED, 0);
    // Basket weave: 32-pixel squares of two bricks, turned in alternate squares.
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t bx = x / 32, by = y / 32;
            bool turned = ((bx + by) & 1) != 0;
            int32_t u = x % 32, v = y % 32;
            if (turned)
            {
                int32_t t = u;
                u = v;
                v = t;
            }
            int32_t brick = (by * 4 + bx) * 2 + v / 16;
            int32_t bv = v % 16;
            if (u >= 30 || bv >= 14)
            {
                CanvasSet(c, x, y, RAMP_TAN, 70 + Noise(x, y, 32, 32, 1, 501) / 2000);
                continue;
            }
            int32_t e = Inset(u, bv, 30, 14);
            int32_t shade = e < 2 ? ((u < 2 || bv < 2) ? 14 : -16) : 0;
            CanvasSet(c, x, y, RAMP_RED, 112 + Vary(brick, 20, 502) + shade);
        }
    }
    CanvasNoise(c, 503, 16, 16, 3, 22);
    CanvasSpeckle(c, 504, 1000, 22);
    return c;
}

MkCanvas TechCeiling()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 0);
    PaintBlocks(c, 32, 32, 1, 0, RAMP_GREY, 150, 6, RAMP_GREY, 40, 2, 601);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t u = x % 32, v = y % 32;
            if (u > 3 && u < 29 && v > 3 && v < 29 && (u % 4) == 2 && (v % 4) == 2)
            {
                CanvasAdd(c, x, y, -45);
            }
        }
    }
    // A light panel in one square of every four, framed in steel.
    for (int32_t by = 0; by < 4; by += 2)
    {
        for (int32_t bx = 0; bx < 4; bx += 2)
        {
            int32_t x0 = bx * 32 + ((by / 2) & 1) * 32, y0 = by * 32;
            CanvasFill(c, x0 + 3, y0 + 3, 26, 26, RAMP_STEEL, 70);
            CanvasFill(c, x0 + 5, y0 + 5, 22, 22, RAMP_FIRE, 235);
            for (int32_t j = 0; j < 22; j++)
            {
                for (int32_t i = 0; i < 22; i++)
                {
                    int32_t e = Inset(i, j, 22, 22);
                    CanvasAdd(c, x0 + 5 + i, y0 + 5 + j, e < 3 ? -(3 - e) * 20 : 0);
                }
            }
        }
    }
    CanvasSpeckle(c, 602, 300, 10);
    return c;
}

MkCanvas Dirt()
{
    MkCanvas c = CanvasMake(S, S, RAMP_BROWN, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t n = Noise(x, y, 8, 8, 5, 701);
            int32_t damp = Noise(x, y, 4, 4, 2, 702);
            CanvasSet(c, x, y, damp > 9000 ? RAMP_OLIVE : RAMP_BROWN, 92 + n / 300);
        }
    }
    MkRng rng = MkSeed(703);
    for (int32_t k = 0; k < 70; k++)
    {
        int32_t x = MkRange(rng, 0, S - 1), y = MkRange(rng, 0, S - 1);
        int32_t r = MkRange(rng, 1, 3);
        int32_t ramp = MkRange(rng, 0, 2) == 0 ? RAMP_TAN : RAMP_GREY;
        // Its shadow first, down and to the right.
        CanvasDisc(c, x + 1, y + 1, r, RAMP_BROWN, 40, 0);
        CanvasDisc(c, x, y, r, ramp, MkRange(rng, 90, 150), 50);
    }
    CanvasSpeckle(c, 704, 1600, 26);
    return c;
}

MkCanvas Sandstone()
{
    MkCanvas c = CanvasMake(S, S, RAMP_TAN, 0);
    PaintBlocks(c, 64, 32, 2, 32, RAMP_TAN, 130, 16, RAMP_BROWN, 60, 3, 801);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            // Sand-worn layers in the stone.
            CanvasAdd(c, x, y,
                      Noise(x, y, 2, 24, 3, 802) / 1100 + Noise(x, y, 16, 16, 2, 803) / 1800);
        }
    }
    CanvasSpeckle(c, 804, 1200, 18);
    return c;
}

MkCanvas Marble()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            bool dark = (((x / 32) + (y / 32)) & 1) != 0;
            int32_t n = Noise(x, y, 4, 4, 5, dark ? 901u : 902u);
            int32_t vein = n < 0 ? -n : n;
            int32_t v;
            if (dark)
            {
                v = 38 + (vein < 1500 ? 40 - vein / 40 : 0) + n / 2500;
            }
            else
            {
                v = 210 - (vein < 1800 ? 70 - vein / 26 : 0) + n / 2500;
            }
            int32_t u = x % 32, w = y % 32;
            if (u == 0 || w == 0)
            {
                v = 90;
            }
            CanvasSet(c, x, y, dark ? RAMP_SLATE : RAMP_GREY, v);
        }
    }
    return c;
}

MkCanvas MossyCobbles()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            MkCellHit hit = TileCells(x, y, S, 8, 70, 1001);
            int32_t edge = hit.second - hit.nearest;
            int32_t moss = Noise(x, y, 8, 8, 3, 1002);
            if (edge < 26)
            {
                CanvasSet(c, x, y, moss > -6000 ? RAMP_GREEN : RAMP_BROWN, 60 + edge + moss / 900);
                continue;
            }
            // Domed stones: brighter in the middle.
            int32_t dome = Min(edge, 110) / 2;
            int32_t ramp = moss > 14000 ? RAMP_GREEN : RAMP_GREY;
            CanvasSet(c, x, y, ramp, 62 + dome + Vary(hit.cellid, 16, 1003));
        }
    }
    CanvasNoise(c, 1004, 16, 16, 2, 14);
    CanvasSpeckle(c, 1005, 700, 18);
    return c;
}

MkCanvas TechFloor()
{
    MkCanvas c = CanvasMake(S, S, RAMP_TEAL, 0);
    PaintBlocks(c, 32, 32, 2, 0, RAMP_TEAL, 84, 8, RAMP_GREY, 18, 2, 1101);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t u = x % 32, v = y % 32;
            // Grooves across each panel and a circuit-like trace.
            if ((v == 10 || v == 21) && u > 3 && u < 28)
            {
                CanvasAdd(c, x, y, -30);
            }
            if ((v == 11 || v == 22) && u > 3 && u < 28)
            {
                CanvasAdd(c, x, y, 16);
            }
        }
    }
    for (int32_t by = 0; by < 4; by++)
    {
        for (int32_t bx = 0; bx < 4; bx++)
        {
            int32_t lamp = (bx + by * 3) % 5 == 0 ? RAMP_LAMPGREEN : RAMP_CYAN;
            CanvasSet(c, bx * 32 + 26, by * 32 + 4, lamp, 255);
            CanvasSet(c, bx * 32 + 27, by * 32 + 4, lamp, 255);
            CanvasRivet(c, bx * 32 + 3, by * 32 + 26, RAMP_STEEL, 120);
        }
    }
    CanvasNoise(c, 1102, 8, 8, 3, 10);
    return c;
}

MkCanvas RustGrating()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 8);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t u = x % 16, v = y % 16;
            int32_t rust = Noise(x, y, 8, 8, 4, 1201);
            bool barx = u < 4, bary = v < 4;
            if (!barx && !bary)
            {
                // The pit below the grating, faintly lit.
                CanvasSet(c, x, y, RAMP_BROWN, 14 + Noise(x, y, 4, 4, 2, 1202) / 3000);
                continue;
            }
            int32_t ramp = rust > -2000 ? RAMP_ORANGE : RAMP_GREY;
            int32_t across = barx ? u : v;
            int32_t v0 = 70 + (across == 0 ? 30 : (across == 3 ? -25 : 0)) + rust / 700;
            CanvasSet(c, x, y, ramp, v0);
        }
    }
    CanvasSpeckle(c, 1203, 900, 24);
    return c;
}

MkCanvas Parquet()
{
    MkCanvas c = CanvasMake(S, S, RAMP_BROWN, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t bx = x / 32, by = y / 32;
            bool turned = ((bx + by) & 1) != 0;
            int32_t u = x % 32, v = y % 32;
            int32_t slat = turned ? u / 8 : v / 8;
            int32_t within = turned ? u % 8 : v % 8;
            int32_t id = (by * 4 + bx) * 4 + slat;
            int32_t grain = turned ? Noise(x, y, 32, 2, 3, 1301) : Noise(x, y, 2, 32, 3, 1301);
            int32_t val = 130 + Vary(id, 22, 1302) + grain / 380;
            if (within == 7)
            {
                val = 45;
            }
            if (u == 0 || v == 0)
            {
                val = 35;
            }
            CanvasSet(c, x, y, RAMP_BROWN, val);
        }
    }
    CanvasSpeckle(c, 1303, 400, 12);
    return c;
}

MkCanvas LavaRock()
{
    MkCanvas c = CanvasMake(S, S, RAMP_GREY, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            MkCellHit hit = TileCells(x, y, S, 6, 90, 1401);
            int32_t edge = hit.second - hit.nearest;
            int32_t n = Noise(x, y, 8, 8, 4, 1402);
            if (edge < 18)
            {
                // Glowing seams: the light colours stay bright in the dark.
                CanvasSet(c, x, y, RAMP_FIRE, 200 - edge * 6 + n / 800);
                continue;
            }
            int32_t warm = edge < 40 ? (40 - edge) * 2 : 0;
            CanvasSet(c, x, y, warm > 20 ? RAMP_RED : RAMP_GREY,
                      40 + warm + n / 700 + Vary(hit.cellid, 8, 1403));
        }
    }
    CanvasSpeckle(c, 1404, 1200, 14);
    return c;
}

MkCanvas BlueTiles()
{
    MkCanvas c = CanvasMake(S, S, RAMP_BLUE, 0);
    PaintBlocks(c, 16, 16, 1, 0, RAMP_BLUE, 120, 20, RAMP_GREY, 170, 1, 1501);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t u = x % 16, v = y % 16;
            // Glaze highlight in the upper left of every tile.
            if (u > 1 && u < 6 && v > 1 && v < 6 && u + v < 9)
            {
                CanvasAdd(c, x, y, 50);
            }
            // A darker band of tiles every other course reads as a pattern.
            if (((x / 16) + (y / 16)) % 4 == 0 && u < 15 && v < 15)
            {
                CanvasSetRampRect(c, x, y, 1, 1, RAMP_TEAL);
            }
        }
    }
    CanvasNoise(c, 1502, 8, 8, 2, 10);
    return c;
}

MkCanvas Carpet()
{
    MkCanvas c = CanvasMake(S, S, RAMP_PURPLE, 0);
    for (int32_t y = 0; y < S; y++)
    {
        for (int32_t x = 0; x < S; x++)
        {
            int32_t u = Mod(x, 64) - 32, v = Mod(y, 64) - 32;
            int32_t diamond = (u < 0 ? -u : u) + (v < 0 ? -v : v);
            int32_t val = 80 + Noise(x, y, 32, 32, 2, 1601) / 1400;
            int32_t ramp = RAMP_PURPLE;
            if (diamond == 26 || diamond == 27 || diamond == 6)
            {
                ramp = RAMP_GOLD;
                val = 150;
            }
            else if (diamond < 6)
            {
                ramp = RAMP_RED;
                val = 100;
            }
            else if (diamond > 27)
            {
                val -= 20;
            }
            CanvasSet(c, x, y, ramp, val);
        }
    }
    // Pile: fine speckle everywhere.
    CanvasSpeckle(c, 1602, 4000, 16);
    return c;
}

typedef MkCanvas (*floorrecipe_t)();

// FLRCL1..FLRCL16. The sample maps use 2 and 4 as ceilings, 3, 5 and 7 as floors.
constexpr floorrecipe_t floorrecipes[MK_FLOORCOUNT] = {
    Flagstones, Planks,    SlateTiles, SteelPlates,  BrickPavers, TechCeiling,
    Dirt,       Sandstone, Marble,     MossyCobbles, TechFloor,   RustGrating,
    Parquet,    LavaRock,  BlueTiles,  Carpet,
};

void PutLE16(std::vector<uint8_t> &out, int32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
} // namespace

std::vector<MkLump> MakeFloorLumps(const std::vector<uint8_t> &)
{
    std::vector<MkLump> lumps;
    for (int32_t i = 0; i < MK_FLOORCOUNT; i++)
    {
        MkLump lump;
        lump.name = "FLRCL" + std::to_string(i + 1);
        PutLE16(lump.data, S);
        PutLE16(lump.data, S);
        PutLE16(lump.data, 0);
        PutLE16(lump.data, 0);
        std::vector<uint8_t> texels = CanvasRows(floorrecipes[i]());
        lump.data.insert(lump.data.end(), texels.begin(), texels.end());
        lumps.push_back(std::move(lump));
    }
    return lumps;
}
