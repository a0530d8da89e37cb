#include "mk_ending.h"

#include <algorithm>
#include <cstdlib>

#include "core/kv_screen.h"
#include "mk_colour.h"
#include "mk_noise.h"
#include "mk_pics.h"
#include "mk_shape.h"

namespace
{
// A full-width scene stops short of the layout's 200 rows: an opaque shape of 320 by 200 would
// pass the 16-bit column offsets. The rows below stay the cleared black.
constexpr int32_t SCENEROWS = 196;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void PutRamp(MkPicture &p, int32_t x, int32_t y, int32_t ramp, int32_t value)
{
    p.Put(x, y, RampColour(ramp, Clamp(value, 0, 255)));
}

void FillRamp(MkPicture &p, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t ramp,
              int32_t value)
{
    for (int32_t y = y0; y < y0 + h; y++)
    {
        for (int32_t x = x0; x < x0 + w; x++)
        {
            PutRamp(p, x, y, ramp, value);
        }
    }
}

// A disc lit from the top left.
void LitDisc(MkPicture &p, int32_t cx, int32_t cy, int32_t r, int32_t ramp, int32_t base)
{
    for (int32_t y = cy - r; y <= cy + r; y++)
    {
        for (int32_t x = cx - r; x <= cx + r; x++)
        {
            int32_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r * r)
            {
                PutRamp(p, x, y, ramp, base - (dx + dy) * 70 / (r > 0 ? r : 1));
            }
        }
    }
}

// Vertical gradient over a ramp, from top value to bottom value.
void Gradient(MkPicture &p, int32_t ramp, int32_t top, int32_t bottom)
{
    for (int32_t y = 0; y < p.height; y++)
    {
        for (int32_t x = 0; x < p.width; x++)
        {
            int32_t v = top + (bottom - top) * y / (p.height > 1 ? p.height - 1 : 1);
            v += static_cast<int32_t>(MkHash(x, y, 0xE11D) % 9) - 4;
            PutRamp(p, x, y, ramp, v);
        }
    }
}

void Stars(MkPicture &p, int32_t bottom, uint32_t seed)
{
    for (int32_t y = 0; y < bottom && y < p.height; y++)
    {
        for (int32_t x = 0; x < p.width; x++)
        {
            uint32_t h = MkHash(x, y, seed);
            if (h % 211 == 0)
            {
                PutRamp(p, x, y, RAMP_GREY, 150 + static_cast<int32_t>(h % 100));
            }
        }
    }
}

// Text of the small glyph set drawn scale times as large, with a shadow.
void BigText(MkPicture &p, int32_t x, int32_t y, const std::string &text, int32_t scale,
             uint8_t colour, uint8_t shadow)
{
    MkPicture ink = MkNewPicture(MkTextWidth(text, false) + 1, 16, 0);
    MkDrawText(ink, 0, 0, text, false, 1);
    for (int32_t pass = 0; pass < 2; pass++)
    {
        int32_t off = pass == 0 ? std::max(1, scale / 2) : 0;
        for (int32_t gy = 0; gy < ink.height; gy++)
        {
            for (int32_t gx = 0; gx < ink.width; gx++)
            {
                if (ink.Get(gx, gy) == 0)
                {
                    continue;
                }
                for (int32_t sy = 0; sy < scale; sy++)
                {
                    for (int32_t sx = 0; sx < scale; sx++)
                    {
                        p.Put(x + gx * scale + sx + off, y + gy * scale + sy + off,
                              pass == 0 ? shadow : colour);
                    }
                }
            }
        }
    }
}

void CentredText(MkPicture &p, int32_t y, const std::string &text, int32_t scale, uint8_t colour,
                 uint8_t shadow)
{
    BigText(p, (p.width - MkTextWidth(text, false) * scale) / 2, y, text, scale, colour, shadow);
}

// The publisher's mark on the masked colour: a gold ring round an anvil and a flame.
MkPicture MakePublisherTitle()
{
    MkPicture p = MkNewPicture(320, 200, MK_TRANSPARENT);
    const int32_t cx = 160, cy = 78;
    for (int32_t y = cy - 58; y <= cy + 58; y++)
    {
        for (int32_t x = cx - 58; x <= cx + 58; x++)
        {
            int32_t dx = x - cx, dy = y - cy;
            int32_t d2 = dx * dx + dy * dy;
            if (d2 <= 58 * 58 && d2 >= 50 * 50)
            {
                PutRamp(p, x, y, RAMP_GOLD, 200 - (dx + dy) * 60 / 58);
            }
            else if (d2 < 50 * 50)
            {
                PutRamp(p, x, y, RAMP_BLUE, 40 + (50 - dy) / 2);
            }
        }
    }
    // The flame rising from the anvil.
    for (int32_t y = cy - 40; y < cy + 4; y++)
    {
        int32_t t = y - (cy - 40);
        int32_t half = t * 16 / 44 + (t % 7 < 3 ? 1 : 0);
        for (int32_t x = cx - half; x <= cx + half; x++)
        {
            PutRamp(p, x, y, RAMP_FIRE, 250 - std::abs(x - cx) * 10 - (44 - t) * 2);
        }
    }
    // The anvil: a horned face over a waist and a foot.
    FillRamp(p, cx - 34, cy + 4, 68, 10, RAMP_STEEL, 170);
    for (int32_t t = 0; t < 12; t++)
    {
        FillRamp(p, cx - 34 - t, cy + 4 + t / 3, 1, 4 - t / 4, RAMP_STEEL, 150);
    }
    FillRamp(p, cx - 12, cy + 14, 24, 12, RAMP_STEEL, 90);
    FillRamp(p, cx - 26, cy + 26, 52, 8, RAMP_STEEL, 120);
    CentredText(p, 142, "ASHFALL", 3, RampColour(RAMP_GOLD, 230), RampColour(RAMP_BROWN, 30));
    CentredText(p, 172, "W O R K S H O P", 2, RampColour(RAMP_GREY, 220),
                RampColour(RAMP_GREY, 40));
    return p;
}

// The world the mark turns over: a night sky above a planet's rim, at the screen's size.
MkPicture MakeTitleWorld(int32_t w, int32_t h)
{
    MkPicture p = MkNewPicture(w, h, 0);
    Gradient(p, RAMP_BLUE, 10, 70);
    Stars(p, h, 0x57A2);
    const int32_t r = w * 3 / 2;
    const int32_t cx = w / 2, cy = h + r - h / 5;
    for (int32_t y = 0; y < h; y++)
    {
        for (int32_t x = 0; x < w; x++)
        {
            int64_t dx = x - cx, dy = y - cy;
            int64_t d2 = dx * dx + dy * dy;
            if (d2 <= static_cast<int64_t>(r) * r)
            {
                int32_t depth = static_cast<int32_t>(y - (h - h / 5));
                int32_t land = TileNoise(x, y, 64, 8, 8, 0x1A4D) / 256 > 140;
                PutRamp(p, x, y, land ? RAMP_GREEN : RAMP_TEAL, 120 - depth * 80 / (h / 5 + 1));
            }
            else if (d2 <= static_cast<int64_t>(r + 4) * (r + 4))
            {
                PutRamp(p, x, y, RAMP_CYAN, 200);
            }
        }
    }
    return p;
}

// A stone mask with burning eyes.
MkPicture MakeTitleHead()
{
    MkPicture p = MkNewPicture(128, 128, MK_TRANSPARENT);
    for (int32_t y = 4; y < 124; y++)
    {
        for (int32_t x = 10; x < 118; x++)
        {
            int32_t dx = x - 64, dy = y - 62;
            int32_t rx = y < 90 ? 50 : 50 - (y - 90);
            if (rx > 0 && dx * dx * 58 * 58 + dy * dy * rx * rx <= rx * rx * 58 * 58)
            {
                int32_t crack = MkHash(x / 3, y / 3, 0xC4A) % 23 == 0 ? -50 : 0;
                PutRamp(p, x, y, RAMP_TAN, 170 - (dx + dy) * 50 / 58 + crack);
            }
        }
    }
    for (int32_t side = -1; side <= 1; side += 2)
    {
        LitDisc(p, 64 + side * 20, 52, 9, RAMP_GREY, 20);
        LitDisc(p, 64 + side * 20, 53, 5, RAMP_FIRE, 240);
        // The brow.
        for (int32_t t = 0; t < 26; t++)
        {
            FillRamp(p, 64 + side * (8 + t) - (side < 0 ? 0 : 0), 38 - t / 5, 1, 4, RAMP_TAN, 80);
        }
    }
    // Nose ridge and a grim mouth.
    FillRamp(p, 61, 56, 6, 22, RAMP_TAN, 130);
    FillRamp(p, 46, 92, 36, 4, RAMP_GREY, 25);
    FillRamp(p, 46, 90, 4, 4, RAMP_GREY, 25);
    FillRamp(p, 78, 90, 4, 4, RAMP_GREY, 25);
    return p;
}

// The monastery's great door in its stone arch.
MkPicture MakeDoorScene()
{
    MkPicture p = MkNewPicture(320, 120, 0);
    for (int32_t y = 0; y < 120; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t row = y / 12;
            int32_t course = (x + (row % 2) * 16) / 32;
            bool mortar = y % 12 == 0 || (x + (row % 2) * 16) % 32 == 0;
            int32_t v = mortar ? 40 : 110 + static_cast<int32_t>(MkHash(course, row, 0xD00) % 40);
            PutRamp(p, x, y, RAMP_SLATE, v + static_cast<int32_t>(MkHash(x, y, 7) % 11) - 5);
        }
    }
    // The arch and the planked door.
    for (int32_t y = 10; y < 120; y++)
    {
        for (int32_t x = 100; x < 220; x++)
        {
            int32_t dx = x - 160, dy = y - 60;
            bool inarch = y >= 60 || dx * dx + dy * dy <= 60 * 60;
            bool inner = y >= 60 ? std::abs(dx) < 52 : dx * dx + dy * dy <= 52 * 52;
            if (!inarch)
            {
                continue;
            }
            if (!inner)
            {
                PutRamp(p, x, y, RAMP_TAN, 150 - dy / 2);
                continue;
            }
            bool seam = (x - 108) % 13 == 0;
            bool band = (y > 40 && y < 46) || (y > 92 && y < 98);
            int32_t grain = static_cast<int32_t>(MkHash(x, y / 4, 0xB0A) % 20);
            if (band)
            {
                PutRamp(p, x, y, RAMP_STEEL, 60 + (y % 6) * 10);
            }
            else
            {
                PutRamp(p, x, y, RAMP_BROWN, (seam ? 40 : 120) + grain - std::abs(dx));
            }
        }
    }
    LitDisc(p, 186, 78, 4, RAMP_GOLD, 200);
    return p;
}

// The transmission: a screen of scan lines with a call sign.
MkPicture MakeTransmission()
{
    MkPicture p = MkNewPicture(320, SCENEROWS, 0);
    for (int32_t y = 0; y < p.height; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t dx = x - 160, dy = y - 100;
            int32_t glow = 110 - (dx * dx + dy * dy) / 300;
            PutRamp(p, x, y, RAMP_TEAL,
                    (y % 3 == 0 ? glow / 2 : glow) + static_cast<int32_t>(MkHash(x, y, 0x7A) % 13));
        }
    }
    // A bezel round the screen.
    for (int32_t y = 0; y < p.height; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t edge = std::min(std::min(x, 319 - x), std::min(y, p.height - 1 - y));
            if (edge < 8)
            {
                PutRamp(p, x, y, RAMP_STEEL, x + y < 260 ? 150 - edge * 8 : 50 + edge * 4);
            }
        }
    }
    CentredText(p, 24, "INCOMING", 2, RampColour(RAMP_CYAN, 255), RampColour(RAMP_TEAL, 20));
    CentredText(p, 46, "TRANSMISSION", 2, RampColour(RAMP_CYAN, 255), RampColour(RAMP_TEAL, 20));
    // A waveform across the middle.
    for (int32_t x = 20; x < 300; x++)
    {
        int32_t y = 120 + Sin256(x * 7, 256) * (20 + (x % 37)) / 256;
        FillRamp(p, x, y, 1, 2, RAMP_LAMPGREEN, 255);
    }
    CentredText(p, 168, "PACK COMMAND - ISLAND RELAY", 1, RampColour(RAMP_GREY, 230),
                RampColour(RAMP_GREY, 10));
    return p;
}

// The monastery against the sky: towers, a roof and lit windows.
void Monastery(MkPicture &p, int32_t base, int32_t ramp, int32_t value, bool burning)
{
    struct tower_t
    {
        int32_t x, w, h;
    };
    const tower_t towers[] = {{40, 40, 70}, {96, 120, 50}, {150, 24, 96}, {240, 44, 76}};
    for (const tower_t &t : towers)
    {
        FillRamp(p, t.x, base - t.h, t.w, t.h, ramp, value);
        for (int32_t s = 0; s < t.w / 2 + 2; s++)
        {
            FillRamp(p, t.x - 2 + s, base - t.h - s, t.w + 4 - 2 * s, 1, ramp, value - 10);
        }
        for (int32_t wy = base - t.h + 10; wy < base - 12; wy += 18)
        {
            for (int32_t wx = t.x + 5; wx + 5 < t.x + t.w; wx += 12)
            {
                FillRamp(p, wx, wy, 4, 8, burning ? RAMP_FIRE : RAMP_GOLD, burning ? 230 : 180);
            }
        }
    }
}

void Flames(MkPicture &p, int32_t base, int32_t height, uint32_t seed)
{
    for (int32_t x = 0; x < p.width; x++)
    {
        int32_t h = height / 2 + static_cast<int32_t>(TileNoise(x, 0, 512, 16, 1, seed) / 256) *
                                     height / 2 / 255;
        for (int32_t y = base - h; y < base; y++)
        {
            int32_t t = (y - (base - h)) * 255 / (h > 0 ? h : 1);
            if (MkHash(x, y, seed) % 7 != 0)
            {
                PutRamp(p, x, y, RAMP_FIRE, 90 + t * 160 / 255);
            }
        }
    }
}

MkPicture MakeFireScene()
{
    MkPicture p = MkNewPicture(320, 120, 0);
    Gradient(p, RAMP_RED, 20, 90);
    Monastery(p, 120, RAMP_GREY, 18, true);
    Flames(p, 120, 60, 0xF1E);
    return p;
}

MkPicture MakeFinale()
{
    MkPicture p = MkNewPicture(320, SCENEROWS, 0);
    Gradient(p, RAMP_PURPLE, 30, 110);
    Stars(p, 60, 0xF17A);
    Monastery(p, 130, RAMP_GREY, 14, true);
    Flames(p, 132, 44, 0xF1A);
    // Smoke drifting off to the right.
    for (int32_t y = 0; y < 110; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t n = TileFractal(x + y, y, 256, 8, 8, 3, 0x5A0) / 256;
            if (n > 170 && x > 100 + y / 2)
            {
                PutRamp(p, x, y, RAMP_GREY, 40 + (n - 170) / 2);
            }
        }
    }
    // Dark ground under the text.
    FillRamp(p, 0, 132, 320, 68, RAMP_BROWN, 12);
    return p;
}

MkPicture MakeCutPlaque()
{
    MkPicture p = MkNewPicture(300, 48, MK_TRANSPARENT);
    for (int32_t y = 0; y < 48; y++)
    {
        for (int32_t x = 0; x < 300; x++)
        {
            int32_t edge = std::min(std::min(x, 299 - x), std::min(y, 47 - y));
            PutRamp(p, x, y, edge < 3 ? RAMP_GOLD : RAMP_BROWN, edge < 3 ? 200 - edge * 40 : 40);
        }
    }
    CentredText(p, 8, "and for every level", 1, RampColour(RAMP_GOLD, 230),
                RampColour(RAMP_BROWN, 10));
    CentredText(p, 26, "that was cut for time", 1, RampColour(RAMP_GOLD, 230),
                RampColour(RAMP_BROWN, 10));
    return p;
}

struct member_t
{
    int32_t cloth;
    int32_t clothvalue;
    int32_t hair;
    int32_t hairvalue;
    int32_t back;
};
constexpr member_t members[5] = {
    {RAMP_OLIVE, 120, RAMP_BROWN, 60, RAMP_SLATE},    {RAMP_RED, 110, RAMP_GOLD, 200, RAMP_BLUE},
    {RAMP_STEEL, 130, RAMP_GREY, 200, RAMP_TEAL},     {RAMP_GREEN, 100, RAMP_GREY, 20, RAMP_OLIVE},
    {RAMP_PURPLE, 120, RAMP_ORANGE, 140, RAMP_BROWN},
};

// A bust: shoulders, neck, head and hair, in a member's colours.
void PaintMember(MkPicture &p, int32_t ox, int32_t oy, int32_t scale256, const member_t &m)
{
    auto S = [scale256](int32_t v) { return v * scale256 / 256; };
    for (int32_t y = S(70); y < S(112); y++)
    {
        int32_t half = S(30) + (y - S(70)) / 2;
        for (int32_t x = S(48) - half; x <= S(48) + half; x++)
        {
            PutRamp(p, ox + x, oy + y, m.cloth, m.clothvalue - (x - S(48)) * 60 / S(48));
        }
    }
    FillRamp(p, ox + S(40), oy + S(58), S(16), S(14), RAMP_SKIN, 90);
    for (int32_t y = S(14); y < S(64); y++)
    {
        for (int32_t x = S(24); x < S(72); x++)
        {
            int32_t dx = x - S(48), dy = y - S(38);
            if (static_cast<int64_t>(dx * dx * 625 + dy * dy * 484) * 65536 <=
                static_cast<int64_t>(484 * 625) * scale256 * scale256)
            {
                PutRamp(p, ox + x, oy + y, RAMP_SKIN, 150 - (dx + dy) * 60 / S(26));
            }
        }
    }
    for (int32_t y = S(10); y < S(28); y++)
    {
        for (int32_t x = S(24); x < S(72); x++)
        {
            int32_t dx = x - S(48), dy = y - S(34);
            if (dx * dx + dy * dy <= S(26) * S(26))
            {
                PutRamp(p, ox + x, oy + y, m.hair, m.hairvalue - dy * 3);
            }
        }
    }
    FillRamp(p, ox + S(38), oy + S(36), S(4), S(3), RAMP_GREY, 10);
    FillRamp(p, ox + S(54), oy + S(36), S(4), S(3), RAMP_GREY, 10);
    FillRamp(p, ox + S(42), oy + S(50), S(12), S(2), RAMP_RED, 70);
}

MkPicture MakeGroupPicture()
{
    MkPicture p = MkNewPicture(320, SCENEROWS, 0);
    Gradient(p, RAMP_ORANGE, 200, 60);
    LitDisc(p, 160, 150, 60, RAMP_GOLD, 230);
    FillRamp(p, 0, 150, 320, 50, RAMP_BROWN, 30);
    for (int32_t n = 0; n < 5; n++)
    {
        PaintMember(p, 8 + n * 62, 52, 256, members[(n + 1) % 5]);
    }
    FillRamp(p, 0, 164, 320, 36, RAMP_BROWN, 14);
    return p;
}

MkPicture MakeEarth()
{
    MkPicture p = MkNewPicture(320, SCENEROWS, 0);
    Stars(p, 200, 0xEA27);
    const int32_t cx = 190, cy = 96, r = 84;
    for (int32_t y = cy - r - 6; y <= cy + r + 6; y++)
    {
        for (int32_t x = cx - r - 6; x <= cx + r + 6; x++)
        {
            int32_t dx = x - cx, dy = y - cy;
            int32_t d2 = dx * dx + dy * dy;
            if (d2 > (r + 6) * (r + 6))
            {
                continue;
            }
            if (d2 > r * r)
            {
                PutRamp(p, x, y, RAMP_CYAN, 160 - (d2 - r * r) / 8);
                continue;
            }
            int32_t light = 190 - (dx + dy) * 90 / r;
            int32_t n = TileFractal(x, y, 128, 8, 8, 3, 0xEA) / 256;
            int32_t cloud = TileNoise(x * 2, y, 128, 8, 8, 0xC10) / 256;
            if (cloud > 190)
            {
                PutRamp(p, x, y, RAMP_GREY, light);
            }
            else
            {
                PutRamp(p, x, y, n > 140 ? RAMP_GREEN : RAMP_BLUE, light - 30);
            }
        }
    }
    return p;
}

// Story pictures of the episode introduction, 320 by 140 over the caption.
constexpr int32_t STORYROWS = 140;
// The doors are shown 20 rows lower over a caption of four lines, so they stop short of it.
constexpr int32_t DOORSTORYROWS = 130;

void Hill(MkPicture &p, int32_t top, int32_t ramp, int32_t value, uint32_t seed)
{
    for (int32_t x = 0; x < p.width; x++)
    {
        int32_t h = top + Sin256(x * 2, 640) * 18 / 256 +
                    static_cast<int32_t>(TileNoise(x, 0, 640, 32, 1, seed) / 256) / 16;
        for (int32_t y = h; y < p.height; y++)
        {
            PutRamp(p, x, y, ramp, value + static_cast<int32_t>(MkHash(x, y, seed) % 15));
        }
    }
}

// The two lenses of a pair of binoculars: what lies outside them is black.
void Binoculars(MkPicture &p)
{
    for (int32_t y = 0; y < p.height; y++)
    {
        for (int32_t x = 0; x < p.width; x++)
        {
            int32_t l = (x - 116) * (x - 116) + (y - 70) * (y - 70);
            int32_t r = (x - 204) * (x - 204) + (y - 70) * (y - 70);
            int32_t d = std::min(l, r);
            if (d > 68 * 68)
            {
                p.Put(x, y, RampColour(RAMP_GREY, 0));
            }
            else if (d > 64 * 64)
            {
                PutRamp(p, x, y, RAMP_GREY, 30);
            }
        }
    }
}

void Figure(MkPicture &p, int32_t x, int32_t base, int32_t height, int32_t ramp, int32_t value)
{
    const int32_t head = height / 6;
    LitDisc(p, x, base - height + head, head, RAMP_SKIN, 90);
    for (int32_t y = base - height + 2 * head; y < base; y++)
    {
        int32_t half = height / 8 + (y - (base - height + 2 * head)) / 6;
        FillRamp(p, x - half, y, 2 * half + 1, 1, ramp, value);
    }
}

MkPicture MakeStoryPicture(int32_t n)
{
    MkPicture p = MkNewPicture(320, STORYROWS, 0);
    switch (n)
    {
    case 0: // the monastery on its hill, through binoculars
    case 1: // the same, with its monks outside
        Gradient(p, RAMP_BLUE, 60, 140);
        Hill(p, 96, RAMP_GREEN, 50, 0x41);
        Monastery(p, 100, RAMP_SLATE, 80, false);
        if (n == 1)
        {
            for (int32_t m = 0; m < 4; m++)
            {
                Figure(p, 120 + m * 22, 112, 24, RAMP_PURPLE, 70);
            }
        }
        Binoculars(p);
        break;
    case 2: // a guard on the hill above the landing
        Gradient(p, RAMP_ORANGE, 170, 70);
        Hill(p, 80, RAMP_BROWN, 30, 0x42);
        Figure(p, 200, 96, 60, RAMP_OLIVE, 60);
        FillRamp(p, 206, 52, 34, 3, RAMP_GREY, 30);
        FillRamp(p, 0, 120, 320, 20, RAMP_TEAL, 50);
        break;
    case 3: // the boat blown up in the bay
        Gradient(p, RAMP_SLATE, 60, 120);
        FillRamp(p, 0, 96, 320, 44, RAMP_TEAL, 60);
        FillRamp(p, 110, 88, 100, 10, RAMP_BROWN, 80);
        FillRamp(p, 150, 64, 4, 24, RAMP_BROWN, 60);
        for (int32_t y = 20; y < 100; y++)
        {
            for (int32_t x = 100; x < 220; x++)
            {
                int32_t dx = x - 160, dy = y - 76;
                int32_t d2 = dx * dx + dy * dy * 2;
                if (d2 < 56 * 56 && MkHash(x, y, 0xB00) % 5 != 0)
                {
                    PutRamp(p, x, y, RAMP_FIRE, 250 - d2 / 18);
                }
            }
        }
        break;
    case 4: // the hall of the main keep
    case 6: // stairs down beneath the keep
        for (int32_t y = 0; y < STORYROWS; y++)
        {
            for (int32_t x = 0; x < 320; x++)
            {
                int32_t dx = std::abs(x - 160);
                bool wall = dx * STORYROWS > 120 * (STORYROWS - y / 2) || y < 20;
                int32_t v = wall ? 80 - dx / 4 + static_cast<int32_t>(MkHash(x / 8, y / 6, 3) % 30)
                                 : 40 + y / 2;
                if (n == 6 && !wall && y > 50)
                {
                    v = (y - 50) % 12 < 3 ? 20 : 90 - (y - 50) / 3;
                }
                PutRamp(p, x, y, wall ? RAMP_SLATE : RAMP_BROWN, v);
            }
        }
        for (int32_t side = -1; side <= 1; side += 2)
        {
            LitDisc(p, 160 + side * 110, 50, 6, RAMP_FIRE, 240);
        }
        break;
    default: // the pair of wooden doors
    {
        MkPicture door = MakeDoorScene();
        p = MkNewPicture(320, DOORSTORYROWS, 0);
        for (int32_t y = 0; y < DOORSTORYROWS; y++)
        {
            for (int32_t x = 0; x < 320; x++)
            {
                p.At(x, y) = door.Get(x, y * 119 / (DOORSTORYROWS - 1));
            }
        }
        FillRamp(p, 159, 30, 2, DOORSTORYROWS - 30, RAMP_BROWN, 10);
        break;
    }
    }
    return p;
}

std::vector<uint8_t> TintedPalette(const std::vector<uint8_t> &palette, int32_t r, int32_t g,
                                   int32_t b)
{
    std::vector<uint8_t> out(768);
    for (int32_t i = 0; i < 256; i++)
    {
        out[i * 3] = static_cast<uint8_t>(Clamp(palette[i * 3] * r / 256, 0, 255));
        out[i * 3 + 1] = static_cast<uint8_t>(Clamp(palette[i * 3 + 1] * g / 256, 0, 255));
        out[i * 3 + 2] = static_cast<uint8_t>(Clamp(palette[i * 3 + 2] * b / 256, 0, 255));
    }
    return out;
}

} // namespace

bool MakeEndingLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                     std::string *error)
{
    lumps->clear();
    lumps->push_back({"VL_PAL", palette});
    lumps->push_back({"VL_WRLD", EncodeLinearPic(MakeTitleWorld(SCREENWIDTH, SCREENHEIGHT))});
    lumps->push_back({"FINDRPAL", TintedPalette(palette, 280, 236, 200)});
    lumps->push_back({"FINFRPAL", TintedPalette(palette, 300, 200, 170)});
    if (!AddShape("VL_TITL", MakePublisherTitle(), 256, lumps, error) ||
        !AddShape("TITLHEAD", MakeTitleHead(), 128, lumps, error) ||
        !AddShape("FINLDOOR", MakeDoorScene(), 256, lumps, error) ||
        !AddShape("TRANSMIT", MakeTransmission(), 256, lumps, error) ||
        !AddShape("FINLFIRE", MakeFireScene(), 256, lumps, error) ||
        !AddShape("FINALE", MakeFinale(), 256, lumps, error) ||
        !AddShape("BUDGCUT", MakeCutPlaque(), 256, lumps, error) ||
        !AddShape("GROUPPIC", MakeGroupPicture(), 256, lumps, error) ||
        !AddShape("OUREARTH", MakeEarth(), 256, lumps, error))
    {
        return false;
    }
    const char *stories[7] = {"BINOCULR", "BINOSEE", "BOATGARD", "BOATBLOW",
                              "EPI12",    "EPI23",   "EPI34"};
    for (int32_t n = 0; n < 7; n++)
    {
        if (!AddShape(stories[n], MakeStoryPicture(n), 256, lumps, error))
        {
            return false;
        }
    }
    return true;
}
