// The six skies, painted in colour and matched to the palette. Integer only, like the noise.
#include <string>

#include "mk_floors.h"
#include "mk_noise.h"

namespace
{
constexpr int32_t W = MK_SKYWIDTH;
constexpr int32_t H = MK_SKYHEIGHT;
// Where the sky meets the land in the painting (the game's horizon icons pick how much of the
// sky above it is shown).
constexpr int32_t LANDROW = 262;

// Plain integers let light, stars and noise push a channel outside 0..255 while painting; Match
// clamps at the very end.
struct rgb_t
{
    int32_t r, g, b;
};

// Gradient needs the rows in rising order, as it takes the first stop at or below the row it looks
// for.
struct stop_t
{
    int32_t row;
    rgb_t colour;
};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// a + (b - a) * t / 256, t clamped to 0..256.
rgb_t Mix(rgb_t a, rgb_t b, int32_t t)
{
    t = Clamp(t, 0, 256);
    return {a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256};
}

rgb_t Add(rgb_t a, int32_t d)
{
    return {a.r + d, a.g + d, a.b + d};
}

rgb_t Gradient(const stop_t *stops, int32_t count, int32_t row)
{
    if (row <= stops[0].row)
    {
        return stops[0].colour;
    }
    for (int32_t i = 1; i < count; i++)
    {
        if (row <= stops[i].row)
        {
            int32_t span = stops[i].row - stops[i - 1].row;
            // Between stops at rows 0 and 120, row 60 gives t = 128, an even mix. Equal
            // neighbouring rows would make the span zero.
            return Mix(stops[i - 1].colour, stops[i].colour, (row - stops[i - 1].row) * 256 / span);
        }
    }
    return stops[count - 1].colour;
}

// Signed noise -32768..32767 around the sky, which repeats every 256 columns.
int32_t Noise(int32_t x, int32_t y, int32_t cellsx, int32_t cellsy, int32_t octaves, uint32_t seed)
{
    return TileFractal(x, y, W, cellsx, cellsy, octaves, seed) - 32768;
}

// Height of a ridge line above LANDROW at column x, 0..range rows.
int32_t Ridge(int32_t x, int32_t cells, int32_t range, uint32_t seed)
{
    // Passing W as the period makes the ridge meet itself where the last column joins the first.
    int32_t n = TileFractal(x, 0, W, cells, 1, 5, seed);
    return n * range / 65536;
}

// Rows of the cloud layer seen in depth: the layer recedes toward the horizon, so its noise is
// sampled ever faster as the row nears LANDROW.
int32_t CloudDepth(int32_t row)
{
    int32_t d = LANDROW + 60 - row;
    // Row 100 samples depth 145 and row 250 depth 1118, so the clouds get flatter toward the
    // horizon. The floor of 20 keeps the divisor positive for rows near and below the land.
    return row * (LANDROW + 60) / (d > 20 ? d : 20);
}

uint32_t Star(int32_t x, int32_t y, uint32_t seed)
{
    return MkHash(x, y, seed);
}

// Stored row by row at twelve bytes a pixel; MakeJoinedSky turns it into columns.
struct sky_t
{
    rgb_t pixel[W * H];
};

void Put(sky_t &s, int32_t x, int32_t y, rgb_t c)
{
    if (y >= 0 && y < H)
    {
        // The sky is a closed ring, so column -1 is W - 1. Rows do not wrap, and those outside the
        // picture are dropped.
        s.pixel[y * W + ((x % W) + W) % W] = c;
    }
}

rgb_t Get(const sky_t &s, int32_t x, int32_t y)
{
    // Unlike Put, a row outside the picture is clamped, so there is a colour to return in every
    // case.
    return s.pixel[Clamp(y, 0, H - 1) * W + ((x % W) + W) % W];
}

// A soft disc: the body in `body`, a halo of `halo` rows fading into the sky.
void Disc(sky_t &s, int32_t cx, int32_t cy, int32_t radius, int32_t halo, rgb_t body, rgb_t glow,
          uint32_t seed)
{
    int32_t reach = radius + halo;
    for (int32_t dy = -reach; dy <= reach; dy++)
    {
        for (int32_t dx = -reach; dx <= reach; dx++)
        {
            // Distance in sixteenths of a pixel: 3 across and 4 down gives the root of 25 * 256,
            // which is 80, or 5 * 16.
            int32_t d = ISqrt(static_cast<int64_t>(dx * dx + dy * dy) * 256);
            rgb_t under = Get(s, cx + dx, cy + dy);
            // The markings shift the body by at most 20 either way; a seed of 0 leaves it plain.
            if (d <= radius * 16)
            {
                // Faint markings across the body.
                int32_t mark = seed != 0 ? Noise(cx + dx + 64, cy + dy, 16, 16, 2, seed) / 1600 : 0;
                Put(s, cx + dx, cy + dy, Add(body, mark));
            }
            else if (d <= reach * 16)
            {
                // t falls from 256 at the body's edge to 0 at the end of the halo. Squared and
                // divided by 512, it lets the glow cover half the sky at most, and an eighth
                // halfway out.
                int32_t t = 256 - (d - radius * 16) * 256 / (halo * 16);
                Put(s, cx + dx, cy + dy, Mix(under, glow, t * t / 512));
            }
        }
    }
}

void Stars(sky_t &s, int32_t lastrow, int32_t density, uint32_t seed)
{
    for (int32_t y = 0; y < lastrow; y++)
    {
        for (int32_t x = 0; x < W; x++)
        {
            uint32_t h = Star(x, y, seed);
            // The hash makes about one pixel in `density` a star, the same ones on each run.
            if (h % static_cast<uint32_t>(density) != 0)
            {
                continue;
            }
            // Higher hash bits set the brightness, as the low ones already decided the star. The
            // range is 120 to 255 before the fade over the last 60 rows.
            int32_t bright = 120 + static_cast<int32_t>((h >> 8) % 136);
            // Stars fade into the haze above the land.
            bright = bright * Clamp(lastrow - y, 0, 60) / 60;
            rgb_t under = Get(s, x, y);
            rgb_t star = {under.r + bright, under.g + bright, under.b + bright * 9 / 8};
            Put(s, x, y, star);
            // The brightest stars get a faint cross. Pixels to the right and below are scanned
            // later, so a star there is added on top of the dim arm.
            if (bright > 230 && y > 0)
            {
                rgb_t dim = Mix(under, star, 110);
                Put(s, x - 1, y, dim);
                Put(s, x + 1, y, dim);
                Put(s, x, y - 1, dim);
                Put(s, x, y + 1, dim);
            }
        }
    }
}

// A mountain range: everything below its ridge takes the land colour, lit along its crest.
void Range(sky_t &s, int32_t cells, int32_t height, int32_t base, uint32_t seed, rgb_t land,
           rgb_t rim, rgb_t deep)
{
    for (int32_t x = 0; x < W; x++)
    {
        // The range hides everything below its ridge, so a recipe must draw distant ranges before
        // near ones.
        int32_t top = base - Ridge(x, cells, height, seed);
        for (int32_t y = top; y < H; y++)
        {
            int32_t below = y - top;
            // Two rows of rim light follow the crest; from `base` down the land darkens steadily
            // toward `deep` at the bottom of the picture.
            rgb_t c = below < 2 ? rim : Mix(land, deep, (y - base) * 256 / (H - base));
            if (y < base)
            {
                c = below < 2 ? rim : land;
            }
            c = Add(c, Noise(x, y, 32, 32, 2, seed + 1) / 5000);
            Put(s, x, y, c);
        }
    }
}

// Clouds: density from layered noise over the receding layer; lit from `light` at the bottom
// (the horizon side) and shadowed in `shadow` where thick.
void Clouds(sky_t &s, int32_t firstrow, int32_t lastrow, int32_t cover, int32_t stretch,
            rgb_t light, rgb_t shadow, int32_t opacity, uint32_t seed)
{
    for (int32_t y = firstrow; y < lastrow; y++)
    {
        int32_t depth = CloudDepth(y);
        for (int32_t x = 0; x < W; x++)
        {
            int32_t n = Noise(x, depth, 4, 4 * stretch, 5, seed);
            // `cover` moves the threshold: at -2000 a noise of 12000 gives a density of 208, while
            // anything under 2048 stays clear sky.
            int32_t density = (n + cover) / 48; // 0 at the edge of a cloud
            if (density <= 0)
            {
                continue;
            }
            int32_t thick = Clamp(density, 0, 256);
            // The upper part of a cloud is thicker and darker; its underside catches the light.
            int32_t lower = Noise(x, depth + 6, 4, 4 * stretch, 5, seed);
            // Compares the noise six depth rows further on: where it drops, the cloud thins out
            // below and is lit. Density 208 with a drop of 3000 gives 190 - 52 + 50 = 188.
            int32_t lit = Clamp(190 - density / 4 + (n - lower) / 60, 0, 256);
            rgb_t c = Mix(shadow, light, lit);
            // The layer dissolves over its last 16 rows, so it has no hard lower border.
            int32_t fade = Clamp((lastrow - y) * 16, 0, 256);
            // Doubling the density makes the edges firm up quickly; `opacity` then caps how much
            // of the sky is covered.
            Put(s, x, y, Mix(Get(s, x, y), c, Clamp(thick * 2, 0, opacity) * fade / 256));
        }
    }
}

// Writes every pixel and thereby wipes the previous painting, so each recipe has to call it first.
void Fill(sky_t &s, const stop_t *stops, int32_t count)
{
    for (int32_t y = 0; y < H; y++)
    {
        rgb_t c = Gradient(stops, count, y);
        for (int32_t x = 0; x < W; x++)
        {
            s.pixel[y * W + x] = c;
        }
    }
}

void EmberDusk(sky_t &s)
{
    const stop_t stops[] = {{0, {20, 8, 26}},     {120, {56, 18, 40}},   {200, {130, 42, 34}},
                            {245, {214, 96, 32}}, {262, {246, 150, 54}}, {275, {90, 36, 20}},
                            {399, {24, 10, 8}}};
    Fill(s, stops, 7);
    Clouds(s, 10, 250, -2000, 2, {236, 120, 52}, {44, 20, 30}, 230, 11);
    Range(s, 8, 34, LANDROW + 4, 12, {40, 16, 14}, {150, 60, 30}, {16, 8, 6});
    Range(s, 16, 16, LANDROW + 10, 13, {22, 10, 8}, {90, 34, 18}, {10, 5, 4});
}

void Night(sky_t &s)
{
    const stop_t stops[] = {{0, {2, 3, 12}},     {150, {8, 12, 34}},  {240, {22, 28, 62}},
                            {262, {40, 46, 84}}, {272, {10, 12, 22}}, {399, {4, 4, 8}}};
    Fill(s, stops, 6);
    Stars(s, 250, 170, 21);
    // The disc comes after the stars to cover those behind it, and before the clouds so they can
    // drift across it.
    Disc(s, 72, 150, 12, 22, {232, 228, 204}, {60, 70, 110}, 22);
    Clouds(s, 120, 250, -9000, 3, {70, 76, 110}, {14, 16, 30}, 170, 23);
    Range(s, 8, 30, LANDROW + 6, 24, {12, 14, 26}, {40, 46, 74}, {4, 4, 8});
}

void Day(sky_t &s)
{
    const stop_t stops[] = {{0, {36, 84, 186}},     {140, {80, 136, 220}}, {230, {150, 190, 236}},
                            {262, {206, 220, 236}}, {270, {96, 110, 104}}, {399, {46, 54, 44}}};
    Fill(s, stops, 6);
    Clouds(s, 20, 250, -3000, 1, {252, 252, 255}, {150, 158, 184}, 250, 31);
    Range(s, 8, 40, LANDROW + 2, 32, {120, 140, 176}, {200, 210, 230}, {70, 86, 96});
    Range(s, 16, 18, LANDROW + 8, 33, {70, 92, 84}, {110, 130, 110}, {40, 54, 40});
}

void Storm(sky_t &s)
{
    const stop_t stops[] = {{0, {22, 24, 30}},      {160, {46, 50, 60}}, {240, {78, 82, 92}},
                            {262, {104, 106, 112}}, {272, {34, 34, 36}}, {399, {14, 14, 16}}};
    Fill(s, stops, 6);
    Clouds(s, 0, 256, 9000, 1, {120, 124, 136}, {18, 20, 26}, 256, 41);
    Clouds(s, 100, 256, -1000, 4, {90, 94, 104}, {30, 32, 38}, 200, 42);
    // Rain falling from the cloud base.
    for (int32_t x = 0; x < W; x++)
    {
        for (int32_t y = 180; y < LANDROW; y++)
        {
            // The hash depends on the drawn column and on y / 9, so a hit holds for up to nine
            // rows and shows as a vertical dash. About one dash in 23 is drawn.
            if (MkHash(x + y / 3, y / 9, 43) % 23 == 0)
            {
                Put(s, x + y / 3, y, Mix(Get(s, x + y / 3, y), {150, 156, 170}, 70));
            }
        }
    }
    Range(s, 8, 26, LANDROW + 4, 44, {30, 32, 38}, {70, 74, 84}, {10, 10, 12});
}

void GoldenSunset(sky_t &s)
{
    const stop_t stops[] = {{0, {30, 46, 110}},    {130, {120, 80, 120}},  {200, {220, 120, 80}},
                            {248, {252, 176, 70}}, {262, {255, 220, 130}}, {272, {80, 46, 32}},
                            {399, {26, 16, 12}}};
    Fill(s, stops, 7);
    // The halo reaches below the horizon; the range painted last covers that part.
    Disc(s, 200, 244, 15, 40, {255, 244, 190}, {255, 200, 110}, 0);
    Clouds(s, 60, 254, -6000, 6, {255, 170, 100}, {110, 50, 70}, 220, 51);
    Range(s, 16, 22, LANDROW + 4, 52, {60, 30, 34}, {200, 110, 60}, {20, 12, 10});
}

void Aurora(sky_t &s)
{
    const stop_t stops[] = {{0, {2, 6, 12}},     {200, {6, 22, 32}}, {250, {12, 40, 48}},
                            {262, {20, 56, 60}}, {272, {4, 12, 14}}, {399, {2, 4, 6}}};
    Fill(s, stops, 6);
    Stars(s, 250, 140, 61);
    // Curtains of light: a wavering lower edge, rays fading upward.
    for (int32_t x = 0; x < W; x++)
    {
        // The edge wavers by up to 65 rows around row 170, while each column's ray strength goes
        // from nothing to full.
        int32_t edge = 170 + Noise(x, 0, 4, 1, 3, 62) / 500;
        int32_t rays = Clamp(Noise(x, 0, 32, 1, 2, 63) / 128 + 160, 0, 256);
        for (int32_t y = 40; y < edge + 4; y++)
        {
            int32_t up = edge - y;
            // Below the edge the light drops by a quarter per row; above it fades to nothing over
            // 128 rows.
            int32_t strength = up < 0 ? 256 + up * 64 : Clamp(256 - up * 2, 0, 256);
            strength = strength * rays / 256;
            rgb_t colour =
                up < 40 ? rgb_t{70, 250, 150} : Mix({70, 250, 150}, {60, 110, 220}, (up - 40) * 3);
            Put(s, x, y, Mix(Get(s, x, y), colour, strength * 7 / 10));
        }
    }
    Range(s, 8, 36, LANDROW + 4, 64, {6, 14, 18}, {40, 60, 66}, {2, 4, 6});
}

typedef void (*skyrecipe_t)(sky_t &s);

// The position here gives the lump number: entry 0 becomes SKY1.
constexpr skyrecipe_t skyrecipes[MK_SKYCOUNT] = {EmberDusk, Night,        Day,
                                                 Storm,     GoldenSunset, Aurora};

// Nearest palette colour on a 64-level grid, remembered per cell.
struct matcher_t
{
    const std::vector<uint8_t> *palette;
    // One entry per cell, -1 until it is first asked for; 16 bits keep that apart from the palette
    // entries 0 to 255.
    std::vector<int16_t> cache;
};

uint8_t Match(matcher_t &m, int32_t r, int32_t g, int32_t b)
{
    r = Clamp(r, 0, 255) >> 2;
    g = Clamp(g, 0, 255) >> 2;
    b = Clamp(b, 0, 255) >> 2;
    // Six bits per channel make an 18-bit key, which matches the 64 * 64 * 64 entries of the
    // cache.
    int32_t key = (r << 12) | (g << 6) | b;
    if (m.cache[key] < 0)
    {
        // Matching the cell's centre, not the asking pixel, makes the result independent of which
        // pixel comes first.
        m.cache[key] = BestColour(*m.palette, r * 4 + 2, g * 4 + 2, b * 4 + 2);
    }
    return static_cast<uint8_t>(m.cache[key]);
}

// An ordered 4 x 4 pattern keeps the gradients from banding.
constexpr int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
} // namespace

std::vector<uint8_t> MakeJoinedSky(const std::vector<uint8_t> &palette, int32_t sky)
{
    // Static because of its size, and shared by all calls, so skies must be painted one at a time.
    // `sky` must be below MK_SKYCOUNT.
    static sky_t painting;
    skyrecipes[sky](painting);
    matcher_t m = {&palette, std::vector<int16_t>(64 * 64 * 64, -1)};
    std::vector<uint8_t> out(static_cast<size_t>(W * H));
    for (int32_t x = 0; x < W; x++)
    {
        for (int32_t y = 0; y < H; y++)
        {
            rgb_t c = painting.pixel[y * W + x];
            // The same offset of -8 to 7 goes to all three channels, so neighbouring pixels round
            // to different palette entries.
            int32_t d = bayer[y & 3][x & 3] - 8;
            // The output runs column by column, top to bottom, which is the order MakeSkyLumps
            // cuts it in.
            out[static_cast<size_t>(x * H + y)] = Match(m, c.r + d, c.g + d, c.b + d);
        }
    }
    return out;
}

std::vector<MkLump> MakeSkyLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    lumps.push_back({"SKYSTART", {}});
    const int32_t half = H / 2;
    for (int32_t sky = 0; sky < MK_SKYCOUNT; sky++)
    {
        std::vector<uint8_t> joined = MakeJoinedSky(palette, sky);
        MkLump lower, upper;
        lower.name = "SKY" + std::to_string(sky + 1) + "LO";
        upper.name = "SKY" + std::to_string(sky + 1) + "HI";
        for (int32_t x = 0; x < W; x++)
        {
            const uint8_t *column = &joined[static_cast<size_t>(x * H)];
            // Each column is cut in the middle: its top rows go to the HI lump and the rest to the
            // LO lump, which is stored first.
            upper.data.insert(upper.data.end(), column, column + half);
            lower.data.insert(lower.data.end(), column + half, column + H);
        }
        lumps.push_back(std::move(lower));
        lumps.push_back(std::move(upper));
    }
    return lumps;
}
