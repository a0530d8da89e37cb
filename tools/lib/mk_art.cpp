#include "mk_art.h"

#include "mk_colour.h"
#include "mk_walls.h"

namespace
{

typedef __int128 int128;

constexpr int32_t FINEANGLES = 2048;
constexpr int32_t SINECOUNT = FINEANGLES + FINEANGLES / 4;
// Half the view's columns in the source of the column angles; the view resamples it to its
// own width, so this only has to be at least the widest half view (512).
constexpr int32_t COLUMNANGLECOUNT = 512;
// Pitch values from -256 to 255 fine angles (straight down to nearly straight up).
constexpr int32_t PITCHCOUNT = 512;
constexpr int32_t GAMMARAMPS = 8;

// 2 pi in 4.60 fixed point. Every table value comes from integer series in this precision so
// the lump has the same bytes whatever the machine's floating point does.
constexpr int64_t TWOPI60 = 7244019458077122842LL;
constexpr int128 ONE60 = int128(1) << 60;

// Sine and cosine of num / den of a turn, num / den within 0 .. 1/4, in 4.60 fixed point.
void SinCos60(int64_t num, int64_t den, int128 &sine, int128 &cosine)
{
    int128 x = int128(TWOPI60) * num / den;
    int128 x2 = (x * x) >> 60;
    int128 term = x;
    int128 s = 0;
    for (int32_t n = 1; term != 0; n += 2)
    {
        s += term;
        term = -((term * x2) >> 60) / ((n + 1) * (n + 2));
    }
    term = ONE60;
    int128 c = 0;
    for (int32_t n = 0; term != 0; n += 2)
    {
        c += term;
        term = -((term * x2) >> 60) / ((n + 1) * (n + 2));
    }
    sine = s;
    cosine = c;
}

// value * scale rounded half away from zero, value in 4.60.
int32_t RoundScaled60(int128 value, int64_t scale)
{
    int128 v = value * scale;
    int128 half = ONE60 / 2;
    if (v >= 0)
    {
        return static_cast<int32_t>((v + half) >> 60);
    }
    return -static_cast<int32_t>((-v + half) >> 60);
}

int32_t FineSine(int32_t angle)
{
    int32_t quadrant = (angle / (FINEANGLES / 4)) & 3;
    int32_t within = angle % (FINEANGLES / 4);
    int128 s, c;
    SinCos60(within, FINEANGLES, s, c);
    switch (quadrant)
    {
    case 0:
        return RoundScaled60(s, 0x10000);
    case 1:
        return RoundScaled60(c, 0x10000);
    case 2:
        return -RoundScaled60(s, 0x10000);
    default:
        return -RoundScaled60(c, 0x10000);
    }
}

// Fine angle of the middle of source column j of the half view, rounded: the angle whose
// tangent is (j + 1/2) / COLUMNANGLECOUNT, the edge of the view being 45 degrees out. Counted
// as the number of half-angle steps below it, which needs no arc tangent.
int32_t ColumnAngle(int32_t j)
{
    int32_t angle = 0;
    for (int32_t k = 0; k < FINEANGLES / 8; k++)
    {
        int128 s, c;
        SinCos60(2 * k + 1, 2 * FINEANGLES, s, c);
        // atan((2j + 1) / 2A) > k + 1/2  <=>  (2j + 1) cos > 2A sin
        if ((2 * j + 1) * c > 2 * COLUMNANGLECOUNT * s)
        {
            angle = k + 1;
        }
    }
    return angle;
}

// Tangent of a pitch angle, 16384 for 45 degrees.
int32_t PitchValue(int32_t angle)
{
    int32_t a = angle < 0 ? -angle : angle;
    int128 s, c;
    SinCos60(a, FINEANGLES, s, c);
    int32_t t = static_cast<int32_t>((s * 16384 * 2 + c) / (2 * c));
    return angle < 0 ? -t : t;
}

// Ramp k brightens the darker half: out = 63 x / (x + (1 - x) t) with t = 16 / (16 + 3k),
// a rational curve close to a gamma of 1 + k / 7, exact in integers. Ramp 0 is the identity.
uint8_t GammaValue(int32_t ramp, int32_t i)
{
    int64_t k = 16 + 3 * ramp;
    int64_t den = k * i + (63 - int64_t(i)) * 16;
    int64_t num = 63 * k * i;
    return static_cast<uint8_t>((2 * num + den) / (2 * den));
}

void PutLE32(std::vector<uint8_t> &out, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u >> 16));
    out.push_back(static_cast<uint8_t>(u >> 24));
}

void PutLE16(std::vector<uint8_t> &out, int32_t v)
{
    uint16_t u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

struct rgb_t
{
    int32_t r, g, b;
};

rgb_t PaletteColour(const std::vector<uint8_t> &palette, int32_t i)
{
    return {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
}

// a + (b - a) * t / span, rounded to nearest.
int32_t Mix(int32_t a, int32_t b, int32_t t, int32_t span)
{
    int32_t d = (b - a) * t;
    return a + (d >= 0 ? (2 * d + span) / (2 * span) : -((-2 * d + span) / (2 * span)));
}

int64_t Distance(rgb_t a, rgb_t b)
{
    return 3 * (a.r - b.r) * (a.r - b.r) + 5 * (a.g - b.g) * (a.g - b.g) +
           2 * (a.b - b.b) * (a.b - b.b);
}

// The entry a shade row gives colour i for the wanted colour t. A colour of a ramp stays in
// its ramp or turns grey, so a brick fogs or darkens as a brick instead of changing hue
// where the palette has no colour in between; the glow colours may only dim into each other,
// and nothing else lands on them, or it would stop darkening with the rest.
uint8_t ShadeTarget(const std::vector<uint8_t> &palette, int32_t i, rgb_t t)
{
    int32_t ramp = RampOfColour(i);
    if (ramp == RAMP_FIRE)
    {
        return BestColour(palette, t.r, t.g, t.b);
    }
    if (ramp >= 0 && mkramps[ramp].count > 1)
    {
        const mkramp_info_t &own = mkramps[ramp];
        const mkramp_info_t &grey = mkramps[RAMP_GREY];
        uint8_t a = BestColourIn(palette, t.r, t.g, t.b, grey.first, grey.first + grey.count - 1);
        uint8_t b = BestColourIn(palette, t.r, t.g, t.b, own.first, own.first + own.count - 1);
        return Distance(t, PaletteColour(palette, b)) < Distance(t, PaletteColour(palette, a)) ? b
                                                                                               : a;
    }
    uint8_t low = BestColourIn(palette, t.r, t.g, t.b, 0, MK_FIRSTGLOW - 1);
    uint8_t high = BestColourIn(palette, t.r, t.g, t.b, MK_LASTGLOW + 1, 254);
    return Distance(t, PaletteColour(palette, high)) < Distance(t, PaletteColour(palette, low))
               ? high
               : low;
}

} // namespace

std::vector<uint8_t> MakePalette()
{
    return MkBuildPalette();
}

std::vector<uint8_t> MakeTablesLump()
{
    std::vector<uint8_t> out;
    PutLE32(out, COLUMNANGLECOUNT);
    for (int32_t j = 0; j < COLUMNANGLECOUNT; j++)
    {
        PutLE32(out, ColumnAngle(j));
    }
    PutLE32(out, SINECOUNT);
    for (int32_t a = 0; a < SINECOUNT; a++)
    {
        PutLE32(out, FineSine(a));
    }
    PutLE32(out, PITCHCOUNT);
    for (int32_t p = -PITCHCOUNT / 2; p < PITCHCOUNT / 2; p++)
    {
        PutLE16(out, PitchValue(p));
    }
    PutLE32(out, GAMMARAMPS * 64);
    for (int32_t ramp = 0; ramp < GAMMARAMPS; ramp++)
    {
        for (int32_t i = 0; i < 64; i++)
        {
            out.push_back(GammaValue(ramp, i));
        }
    }
    return out;
}

// Rows 0..15 fade toward the fog grey (row 0 most), row 16 is the palette itself, rows 17..31
// darken toward black (row 31 darkest). The view's light code counts on this order.
std::vector<uint8_t> MakeColormap(const std::vector<uint8_t> &palette)
{
    constexpr int32_t ROWS = 32;
    const rgb_t fog = {150, 150, 150};
    std::vector<uint8_t> map(ROWS * 256);
    for (int32_t row = 0; row < ROWS; row++)
    {
        for (int32_t i = 0; i < 256; i++)
        {
            if (row == 16 || i == MK_TRANSPARENT)
            {
                map[row * 256 + i] = static_cast<uint8_t>(i);
                continue;
            }
            rgb_t c = PaletteColour(palette, i);
            rgb_t t;
            if (row < 16)
            {
                // Row 15 keeps 15/17 of the colour, row 0 keeps 1/17.
                int32_t keep = row + 1;
                t = {Mix(fog.r, c.r, keep, 17), Mix(fog.g, c.g, keep, 17),
                     Mix(fog.b, c.b, keep, 17)};
            }
            else
            {
                // Row 17 keeps 15/16 of the light, row 31 keeps 1/16.
                int32_t keep = 32 - row;
                t = {Mix(0, c.r, keep, 16), Mix(0, c.g, keep, 16), Mix(0, c.b, keep, 16)};
            }
            map[row * 256 + i] = ShadeTarget(palette, i, t);
        }
    }
    return map;
}

// Row L holds every colour at the brightness of palette entry L: the greys 0..31 are the 32
// intensity levels of the intensity fonts (31 the colour itself), and any other picture is
// drawn as a tinted copy of its own brightness. The menus draw an item in its state's column;
// one that needs company reads between a disabled item and an enabled one, though its own
// grey in the palette is lighter than both.
std::vector<uint8_t> MakeMenuColormap(const std::vector<uint8_t> &palette)
{
    constexpr int32_t DISABLEDITEM = 7, ENABLEDITEM = 21, NEEDSCOMPANYITEM = 24;
    const rgb_t disabled = PaletteColour(palette, DISABLEDITEM);
    const rgb_t enabled = PaletteColour(palette, ENABLEDITEM);
    const rgb_t needscompany = {(disabled.r + enabled.r) / 2, (disabled.g + enabled.g) / 2,
                                (disabled.b + enabled.b) / 2};
    std::vector<uint8_t> map(256 * 256);
    for (int32_t level = 0; level < 256; level++)
    {
        rgb_t l = PaletteColour(palette, level);
        int32_t bright = (3 * l.r + 5 * l.g + 2 * l.b + 5) / 10;
        for (int32_t i = 0; i < 256; i++)
        {
            rgb_t c = i == NEEDSCOMPANYITEM ? needscompany : PaletteColour(palette, i);
            map[level * 256 + i] = BestColour(palette, Mix(0, c.r, bright, 255),
                                              Mix(0, c.g, bright, 255), Mix(0, c.b, bright, 255));
        }
    }
    return map;
}

std::vector<MkLump> MakeWallLumps(const std::vector<uint8_t> &palette)
{
    return MkPaintWalls(palette);
}
