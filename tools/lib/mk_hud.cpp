#include "mk_hud.h"

#include <string>

#include "mk_colour.h"
#include "mk_pics.h"

namespace
{
// The status-bar pictures' transparent colour.
constexpr uint8_t CLEAR = 255;

uint8_t Shade(int32_t ramp, int32_t step)
{
    int32_t count = mkramps[ramp].count;
    step = step < 0 ? 0 : (step >= count ? count - 1 : step);
    return static_cast<uint8_t>(mkramps[ramp].first + step);
}

// Digits of three by five cells, one row of bits per line, the high bit on the left.
constexpr uint8_t digitcells[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void DrawDigitCells(MkPicture &p, int32_t x, int32_t y, int32_t digit, int32_t scale, uint8_t ink,
                    uint8_t shadow)
{
    for (int32_t r = 0; r < 5; r++)
    {
        for (int32_t c = 0; c < 3; c++)
        {
            if ((digitcells[digit][r] >> (2 - c)) & 1)
            {
                MkFillPicture(p, x + c * scale + 1, y + r * scale + 1, scale, scale, shadow);
            }
        }
    }
    for (int32_t r = 0; r < 5; r++)
    {
        for (int32_t c = 0; c < 3; c++)
        {
            if ((digitcells[digit][r] >> (2 - c)) & 1)
            {
                MkFillPicture(p, x + c * scale, y + r * scale, scale, scale, ink);
            }
        }
    }
}

// A raised (or, with a negative depth, sunken) rectangle edge.
void Bevel(MkPicture &p, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t light, uint8_t dark)
{
    MkFillPicture(p, x, y, w, 1, light);
    MkFillPicture(p, x, y, 1, h, light);
    MkFillPicture(p, x, y + h - 1, w, 1, dark);
    MkFillPicture(p, x + w - 1, y, 1, h, dark);
}

// A recess of the bar: dark glass, lit at its lower right edge.
void Slot(MkPicture &p, int32_t x, int32_t y, int32_t w, int32_t h)
{
    MkFillPicture(p, x, y, w, h, Shade(RAMP_GREY, 2));
    Bevel(p, x, y, w, h, Shade(RAMP_SLATE, 2), Shade(RAMP_SLATE, 11));
}

// The brushed metal of both bars.
MkPicture BarPlate(int32_t w, int32_t h)
{
    MkPicture p = MkNewPicture(w, h, Shade(RAMP_SLATE, 7));
    for (int32_t y = 0; y < h; y++)
    {
        for (int32_t x = 0; x < w; x++)
        {
            uint32_t grain = (static_cast<uint32_t>(x) * 2654435761u) ^ (y * 40503u);
            p.At(x, y) = Shade(RAMP_SLATE, 6 + static_cast<int32_t>((grain >> 13) % 3));
        }
    }
    Bevel(p, 0, 0, w, h, Shade(RAMP_SLATE, 12), Shade(RAMP_SLATE, 3));
    return p;
}

MkLump Lump(const std::string &name, const MkPicture &p)
{
    return {name, EncodePlanarPic(p)};
}

// One set of ten digits on their slot colour (opaque, so a redraw covers the old digit).
void AddDigits(std::vector<MkLump> &lumps, const std::string &stem, int32_t w, int32_t h,
               int32_t scale, uint8_t ink)
{
    for (int32_t d = 0; d < 10; d++)
    {
        MkPicture p = MkNewPicture(w, h, Shade(RAMP_GREY, 2));
        int32_t x = (w - 3 * scale) / 2;
        int32_t y = (h - 5 * scale) / 2;
        DrawDigitCells(p, x, y, d, scale, ink, Shade(RAMP_GREY, 5));
        lumps.push_back(Lump(stem + std::to_string(d), p));
    }
}

MkPicture StatusBar()
{
    MkPicture p = BarPlate(320, 16);
    Slot(p, 2, 0, 84, 14);   // score, digits at 4..83
    Slot(p, 93, 0, 58, 14);  // clock, digits from 95
    Slot(p, 151, 0, 34, 16); // keys at 152..183
    Slot(p, 286, 0, 20, 14); // lives at 288..303
    Slot(p, 306, 4, 14, 12); // life-item points at 308 and 314
    // The clock's separators.
    for (int32_t x : {109, 130})
    {
        MkFillPicture(p, x, 4, 2, 2, Shade(RAMP_ORANGE, 12));
        MkFillPicture(p, x, 9, 2, 2, Shade(RAMP_ORANGE, 12));
    }
    MkDrawText(p, 307, 0, "LP", true, Shade(RAMP_GOLD, 8));
    return p;
}

MkPicture BottomBar()
{
    MkPicture p = BarPlate(320, 16);
    Slot(p, 18, 0, 84, 16);  // health segments at 20..99
    Slot(p, 226, 0, 84, 16); // ammunition at 228..307
    MkDrawText(p, 4, 5, "HP", true, Shade(RAMP_RED, 12));
    MkDrawText(p, 312, 5, "A", true, Shade(RAMP_GOLD, 8));
    return p;
}

// Health segment: full in one of three colours, or its dimmed empty form.
MkPicture HealthSegment(int32_t ramp, bool empty)
{
    MkPicture p = MkNewPicture(8, 16, Shade(RAMP_GREY, 2));
    int32_t base = empty ? 2 : 9;
    MkFillPicture(p, 1, 2, 6, 11, Shade(ramp, base));
    Bevel(p, 1, 2, 6, 11, Shade(ramp, base + 5), Shade(ramp, base - 3));
    return p;
}

MkPicture Key(int32_t ramp)
{
    MkPicture p = MkNewPicture(8, 16, Shade(RAMP_GREY, 2));
    uint8_t body = Shade(ramp, 11), edge = Shade(ramp, 5);
    // A ring bow, a shank and two bits.
    MkFillPicture(p, 2, 1, 4, 4, body);
    p.Put(3, 2, Shade(RAMP_GREY, 2));
    p.Put(4, 3, Shade(RAMP_GREY, 2));
    MkFillPicture(p, 3, 5, 2, 9, body);
    MkFillPicture(p, 5, 10, 2, 1, body);
    MkFillPicture(p, 5, 12, 2, 1, body);
    MkFillPicture(p, 4, 5, 1, 9, edge);
    return p;
}

// The name plate of a character: room for two lines of tiny text and a face on the right.
MkPicture Portrait(int32_t character, int32_t ramp)
{
    MkPicture p = BarPlate(72, 16);
    Slot(p, 1, 0, 46, 15);
    MkFillPicture(p, 50, 0, 20, 16, Shade(ramp, 4));
    Bevel(p, 50, 0, 20, 16, Shade(ramp, 9), Shade(ramp, 1));
    // The face: skin, hair of the character's colour, eyes.
    MkFillPicture(p, 54, 3, 12, 12, Shade(RAMP_SKIN, 8 + character));
    MkFillPicture(p, 54, 2, 12, 3, Shade(ramp, 6 + character));
    p.Put(57, 7, Shade(RAMP_GREY, 1));
    p.Put(62, 7, Shade(RAMP_GREY, 1));
    MkFillPicture(p, 58, 11, 4, 1, Shade(RAMP_RED, 6));
    return p;
}

// A battle picture 32 wide: the player's colour band and a face; mood 1 glows (over 100
// points), mood 2 is dark (negative).
MkPicture BattlePicture(int32_t w, int32_t h, int32_t ramp, int32_t mood)
{
    MkPicture p = MkNewPicture(w, h, Shade(RAMP_GREY, 3));
    Bevel(p, 0, 0, w, h, Shade(RAMP_GREY, 10), Shade(RAMP_GREY, 1));
    if (ramp < 0)
    {
        return p;
    }
    int32_t glow = mood == 1 ? 4 : (mood == 2 ? -4 : 0);
    MkFillPicture(p, 1, 1, 10, h - 2, Shade(ramp, 8 + glow));
    MkFillPicture(p, 3, 4, 6, 6, Shade(RAMP_SKIN, 8 + glow));
    if (mood == 2)
    {
        MkFillPicture(p, 4, 8, 4, 1, Shade(RAMP_GREY, 1));
    }
    return p;
}

MkPicture PowerupIcon(int32_t n)
{
    const int32_t ramps[8] = {RAMP_GOLD,   RAMP_ORANGE, RAMP_TEAL, RAMP_GREEN,
                              RAMP_PURPLE, RAMP_STEEL,  RAMP_BLUE, RAMP_FIRE};
    int32_t ramp = ramps[n];
    MkPicture p = MkNewPicture(16, 16, Shade(RAMP_GREY, 2));
    // A round badge with a mark of its own: rings, bars or a cross.
    for (int32_t y = 0; y < 16; y++)
    {
        for (int32_t x = 0; x < 16; x++)
        {
            int32_t dx = 2 * x - 15, dy = 2 * y - 15;
            int32_t d = dx * dx + dy * dy;
            if (d < 196)
            {
                p.At(x, y) = Shade(ramp, 12 - d / 28 - (dx + dy > 0 ? 2 : 0));
            }
        }
    }
    uint8_t mark = Shade(RAMP_GREY, 2);
    if (n % 3 == 0)
    {
        MkFillPicture(p, 7, 4, 2, 8, mark);
        MkFillPicture(p, 4, 7, 8, 2, mark);
    }
    else if (n % 3 == 1)
    {
        for (int32_t i = 4; i < 12; i += 3)
        {
            MkFillPicture(p, 4, i, 8, 1, mark);
        }
    }
    else
    {
        Bevel(p, 5, 5, 6, 6, mark, mark);
    }
    return p;
}

// Wide icons (24 pixels) show a gun; the others one shot of a weapon's ammunition.
MkPicture WeaponIcon(int32_t n)
{
    bool wide = n == 0 || n == 12;
    MkPicture p = MkNewPicture(wide ? 24 : 8, 16, Shade(RAMP_GREY, 2));
    if (wide)
    {
        int32_t ramp = n == 0 ? RAMP_STEEL : RAMP_PURPLE;
        MkFillPicture(p, 3, 4, 18, 4, Shade(ramp, 10));
        MkFillPicture(p, 3, 4, 18, 1, Shade(ramp, 14));
        MkFillPicture(p, 5, 8, 5, 6, Shade(RAMP_BROWN, 8));
        MkFillPicture(p, 12, 8, 2, 3, Shade(ramp, 6));
        // The infinity loop of a weapon that never runs out: two loops that cross, drawn
        // pixel by pixel, as letters in the tiny font read as a number.
        static constexpr const char *loop[5] = {".##...##.", "#..#.#..#", "#...#...#", "#..#.#..#",
                                                ".##...##."};
        for (int32_t y = 0; y < 5; y++)
        {
            for (int32_t x = 0; x < 9; x++)
            {
                if (loop[y][x] == '#')
                {
                    MkFillPicture(p, 14 + x, 9 + y, 1, 1, Shade(RAMP_GOLD, 11));
                }
            }
        }
        return p;
    }
    const int32_t ramps[6] = {RAMP_ORANGE, RAMP_RED, RAMP_GREEN, RAMP_TEAL, RAMP_GOLD, RAMP_FIRE};
    int32_t ramp = ramps[n % 6];
    // A shell standing on its base: body, a tip and a brass ring.
    MkFillPicture(p, 2, 5, 4, 9, Shade(ramp, 9));
    MkFillPicture(p, 2, 5, 1, 9, Shade(ramp, 13));
    MkFillPicture(p, 3, 2, 2, 3, Shade(ramp, 12));
    MkFillPicture(p, 2, 12, 4, 2, Shade(RAMP_GOLD, 6));
    return p;
}

MkPicture Notice(int32_t w, int32_t h, const std::string &text, int32_t ramp)
{
    MkPicture p = MkNewPicture(w, h, Shade(ramp, 4));
    Bevel(p, 0, 0, w, h, Shade(ramp, 10), Shade(ramp, 1));
    Bevel(p, 1, 1, w - 2, h - 2, Shade(ramp, 7), Shade(ramp, 2));
    bool tiny = h < 20;
    int32_t tw = MkTextWidth(text, tiny);
    int32_t ty = tiny ? 4 : h / 2 - 4;
    MkDrawText(p, (w - tw) / 2 + 1, ty + 1, text, tiny, Shade(RAMP_GREY, 1));
    MkDrawText(p, (w - tw) / 2, ty, text, tiny, Shade(RAMP_GOLD, 9));
    return p;
}

// The word in the top half: the game writes the episode at (29, 16) and the area from (49, 16)
// in the clock digits, after the letters E and A drawn here.
MkPicture PausedNotice()
{
    constexpr int32_t w = 96, h = 32;
    const int32_t ramp = RAMP_SLATE;
    MkPicture p = MkNewPicture(w, h, Shade(ramp, 4));
    Bevel(p, 0, 0, w, h, Shade(ramp, 10), Shade(ramp, 1));
    Bevel(p, 1, 1, w - 2, h - 2, Shade(ramp, 7), Shade(ramp, 2));
    const std::string text = "PAUSED";
    int32_t tw = MkTextWidth(text, false);
    MkDrawText(p, (w - tw) / 2 + 1, 5, text, false, Shade(RAMP_GREY, 1));
    MkDrawText(p, (w - tw) / 2, 4, text, false, Shade(RAMP_GOLD, 9));
    MkDrawText(p, 21, 19, "E", true, Shade(RAMP_GOLD, 9));
    MkDrawText(p, 41, 19, "A", true, Shade(RAMP_GOLD, 9));
    return p;
}

} // namespace

std::vector<MkLump> MakeHudLumps()
{
    std::vector<MkLump> lumps;
    lumps.push_back(Lump("STAT_BAR", StatusBar()));
    lumps.push_back(Lump("BOTTBAR", BottomBar()));
    lumps.push_back(Lump("ERASE", MkNewPicture(8, 16, Shade(RAMP_GREY, 2))));
    lumps.push_back(Lump("ERASEB", MkNewPicture(16, 16, Shade(RAMP_SLATE, 7))));

    AddDigits(lumps, "TMNUM", 8, 12, 2, Shade(RAMP_ORANGE, 12));
    AddDigits(lumps, "LFNUM", 4, 8, 1, Shade(RAMP_GOLD, 8));
    AddDigits(lumps, "LVNUM", 8, 12, 2, Shade(RAMP_GREEN, 12));
    AddDigits(lumps, "SCNUM", 8, 12, 2, Shade(RAMP_GOLD, 9));
    // Kill digits are drawn through a player's colour map, so they are painted in the ramp
    // that the uniform colour maps recolour.
    AddDigits(lumps, "KILNUM", 8, 12, 2, Shade(RAMP_GREY, 28));

    // Full red, amber, green, then the empty forms in the same order.
    const int32_t healthramps[3] = {RAMP_RED, RAMP_GOLD, RAMP_GREEN};
    const char *const healthnames[6] = {"HEALTH1B", "HEALTH2B", "HEALTH3B",
                                        "HEALTH1A", "HEALTH2A", "HEALTH3A"};
    for (int32_t i = 0; i < 6; i++)
    {
        lumps.push_back(Lump(healthnames[i], HealthSegment(healthramps[i % 3], i >= 3)));
    }
    const int32_t keyramps[4] = {RAMP_GOLD, RAMP_GREY, RAMP_RED, RAMP_BLUE};
    for (int32_t i = 0; i < 4; i++)
    {
        lumps.push_back(Lump("KEY" + std::to_string(i + 1), Key(keyramps[i])));
    }

    const int32_t characterramps[5] = {RAMP_STEEL, RAMP_RED, RAMP_OLIVE, RAMP_PURPLE, RAMP_TEAL};
    for (int32_t c = 0; c < 5; c++)
    {
        lumps.push_back(Lump("MAN" + std::to_string(c + 1), Portrait(c, characterramps[c])));
    }
    lumps.push_back(Lump("BOTPIC0", BattlePicture(32, 24, -1, 0)));
    const char *const battlestems[4] = {"BOTPIC", "BOTOPIC", "BOTNPIC", "NEGMAN"};
    for (int32_t s = 0; s < 4; s++)
    {
        for (int32_t c = 0; c < 5; c++)
        {
            int32_t mood = s == 1 ? 1 : (s >= 2 ? 2 : 0);
            int32_t w = s == 3 ? 72 : 32, h = s == 3 ? 16 : 24;
            lumps.push_back(Lump(battlestems[s] + std::to_string(c + 1),
                                 BattlePicture(w, h, characterramps[c], mood)));
        }
    }
    lumps.push_back(Lump("TEAMPIC", BattlePicture(32, 24, RAMP_GOLD, 0)));
    lumps.push_back(Lump("TEAMNPIC", BattlePicture(32, 24, RAMP_GOLD, 2)));

    for (int32_t i = 0; i < 8; i++)
    {
        std::string name = i == 0 ? "GDMODEP" : "PWRUP" + std::to_string(i) + "P";
        lumps.push_back(Lump(name, PowerupIcon(i)));
    }
    for (int32_t i = 0; i < 26; i++)
    {
        std::string name =
            i == 0 ? "INF_B" : "INF_B" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        lumps.push_back(Lump(name, WeaponIcon(i)));
    }

    lumps.push_back(Lump("DEMO", Notice(24, 14, "DEMO", RAMP_RED)));
    lumps.push_back(Lump("PAUSED", PausedNotice()));
    lumps.push_back(Lump("WAIT", Notice(96, 32, "WAIT", RAMP_BROWN)));
    lumps.push_back(Lump("BATTP", Notice(32, 12, "", RAMP_SLATE)));
    MkPicture tnumb = MkNewPicture(8, 12, Shade(RAMP_GREY, 2));
    MkDrawText(tnumb, 1, 3, "B", true, Shade(RAMP_FIRE, 12));
    lumps.push_back(Lump("TNUMB", tnumb));
    MkPicture tri = MkNewPicture(8, 8, CLEAR);
    for (int32_t r = 0; r < 7; r++)
    {
        MkFillPicture(tri, 0, r, r < 4 ? r + 1 : 7 - r, 1, Shade(RAMP_LAMPRED, 0));
    }
    lumps.push_back(Lump("SMALLTRI", tri));
    MkPicture minus = MkNewPicture(8, 12, Shade(RAMP_GREY, 2));
    MkFillPicture(minus, 1, 5, 6, 2, Shade(RAMP_GREY, 24));
    lumps.push_back(Lump("MINUS", minus));
    lumps.push_back(Lump("T_FRIEND", Notice(32, 8, "", RAMP_GREEN)));
    lumps.push_back(Lump("T_ENEMY", Notice(32, 8, "", RAMP_RED)));

    return lumps;
}
