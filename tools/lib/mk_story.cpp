#include "mk_story.h"

#include <algorithm>

#include "mk_colour.h"
#include "mk_noise.h"
#include "mk_pics.h"
#include "mk_shape.h"

namespace
{
constexpr int32_t PORTRAITSIZE = 128;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void PutRamp(MkPicture &p, int32_t x, int32_t y, int32_t ramp, int32_t value)
{
    p.Put(x, y, RampColour(ramp, Clamp(value, 0, 255)));
}

// Text of the small glyph set drawn scale times as large.
void DrawBigText(MkPicture &p, int32_t x, int32_t y, const std::string &text, int32_t scale,
                 uint8_t colour)
{
    int32_t width = MkTextWidth(text, false);
    MkPicture ink = MkNewPicture(width + 1, 16, 0);
    MkDrawText(ink, 0, 0, text, false, 1);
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
                    p.Put(x + gx * scale + sx, y + gy * scale + sy, colour);
                }
            }
        }
    }
}

// Centred text with a one-pixel shadow below and to the right.
void DrawCentredText(MkPicture &p, int32_t y, const std::string &text, int32_t scale,
                     uint8_t colour, uint8_t shadow)
{
    int32_t x = (p.width - MkTextWidth(text, false) * scale) / 2;
    DrawBigText(p, x + 1, y + 1, text, scale, shadow);
    DrawBigText(p, x, y, text, scale, colour);
}

MkPicture MakePlaque()
{
    constexpr int32_t W = 88;
    constexpr int32_t H = 40;
    constexpr int32_t CORNER = 5;
    MkPicture p = MkNewPicture(W, H, MK_TRANSPARENT);
    for (int32_t y = 0; y < H; y++)
    {
        for (int32_t x = 0; x < W; x++)
        {
            int32_t cx = x < CORNER ? CORNER - x : (x >= W - CORNER ? x - (W - CORNER - 1) : 0);
            int32_t cy = y < CORNER ? CORNER - y : (y >= H - CORNER ? y - (H - CORNER - 1) : 0);
            if (cx * cx + cy * cy > CORNER * CORNER)
            {
                continue;
            }
            int32_t edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
            if (edge < 3)
            {
                // Bevelled brass rim, lit from the top left.
                bool lit = x + y < (W + H) / 2;
                PutRamp(p, x, y, RAMP_GOLD, (lit ? 230 : 120) - edge * 25);
            }
            else
            {
                int32_t grain = static_cast<int32_t>(MkHash(x, y, 0x5EA1) % 24);
                PutRamp(p, x, y, RAMP_RED, 70 + grain - y);
            }
        }
    }
    uint8_t ink = RampColour(RAMP_GOLD, 255);
    uint8_t shadow = RampColour(RAMP_RED, 10);
    DrawCentredText(p, 5, "RATED", 1, ink, shadow);
    DrawCentredText(p, 17, "MAYHEM", 2, ink, shadow);
    return p;
}

MkPicture MakeMemorialText()
{
    MkPicture p = MkNewPicture(320, 64, MK_TRANSPARENT);
    uint8_t bright = RampColour(RAMP_GREY, 235);
    uint8_t soft = RampColour(RAMP_GREY, 170);
    uint8_t shadow = RampColour(RAMP_GREY, 40);
    DrawCentredText(p, 0, "IN MEMORY", 2, bright, shadow);
    // A rule with a small cross at its middle.
    for (int32_t x = 70; x < 250; x++)
    {
        if (x < 154 || x > 166)
        {
            p.Put(x, 24, soft);
        }
    }
    for (int32_t d = -4; d <= 4; d++)
    {
        p.Put(160 + d, 24, bright);
        p.Put(160, 24 + d, bright);
    }
    DrawCentredText(p, 32, "OF THE CREW OF THE RIVER LAUNCH HALCYON,", 1, soft, shadow);
    DrawCentredText(p, 44, "WHO CARRIED THE PACK UPRIVER TO ASHFALL", 1, soft, shadow);
    return p;
}

MkPicture MakeOneYearText()
{
    MkPicture p = MkNewPicture(320, 24, MK_TRANSPARENT);
    DrawCentredText(p, 2, "ONE YEAR AGO...", 2, RampColour(RAMP_GREY, 210),
                    RampColour(RAMP_GREY, 40));
    return p;
}

// The base palette toned to old photograph browns.
std::vector<uint8_t> MakeSepiaPalette(const std::vector<uint8_t> &palette)
{
    std::vector<uint8_t> out(768);
    for (int32_t i = 0; i < 256; i++)
    {
        int32_t l = (3 * palette[i * 3] + 5 * palette[i * 3 + 1] + 2 * palette[i * 3 + 2]) / 10;
        out[i * 3] = static_cast<uint8_t>(Clamp(l * 280 / 256, 0, 255));
        out[i * 3 + 1] = static_cast<uint8_t>(Clamp(l * 228 / 256, 0, 255));
        out[i * 3 + 2] = static_cast<uint8_t>(Clamp(l * 168 / 256, 0, 255));
    }
    return out;
}

MkPicture MakeBossBackdrop()
{
    MkPicture p = MkNewPicture(320, 200, 0);
    for (int32_t y = 0; y < 200; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            // A glow behind the portrait, smoke above it and a dark floor for the caption.
            int32_t dx = x - 160;
            int32_t dy = (y - 100) * 3 / 2;
            int32_t d = ISqrt(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy);
            int32_t smoke = TileFractal(x, y, 256, 8, 8, 4, 0xB055) / 1024;
            int32_t value = 120 - d * 110 / 170 + smoke - 32;
            if (y >= 172)
            {
                value = value / 3;
            }
            PutRamp(p, x, y, RAMP_RED, value);
        }
    }
    MkRng rng = MkSeed(0xE3BE);
    for (int32_t i = 0; i < 140; i++)
    {
        int32_t x = MkRange(rng, 0, 319);
        int32_t y = MkRange(rng, 24, 170);
        int32_t heat = MkRange(rng, 120, 255);
        PutRamp(p, x, y, RAMP_FIRE, heat);
        if (heat > 220)
        {
            PutRamp(p, x, y - 1, RAMP_FIRE, heat / 2);
        }
    }
    DrawCentredText(p, 6, "VANQUISHED", 2, RampColour(RAMP_GOLD, 240), RampColour(RAMP_RED, 5));
    for (int32_t x = 40; x < 280; x++)
    {
        PutRamp(p, x, 174, RAMP_GOLD, 150 - std::abs(x - 160) / 2);
    }
    return p;
}

// The game-over page: a heavy boot coming down out of the dark onto cracked flagstones; the
// bloody one leaves a spatter where it lands.
MkPicture MakeGameOverPicture(bool bloody)
{
    MkPicture p = MkNewPicture(320, 200, 0);
    for (int32_t y = 0; y < 200; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            int32_t grain = TileFractal(x, y, 256, 8, 8, 4, 0xB007) / 1024;
            if (y >= 150)
            {
                // Flagstones with dark joints.
                bool joint = (y - 150) % 16 == 0 || (x + ((y - 150) / 16) * 23) % 48 == 0;
                PutRamp(p, x, y, RAMP_SLATE, joint ? 8 : 50 + grain / 4 - (y - 150) / 2);
            }
            else
            {
                PutRamp(p, x, y, RAMP_GREY, 2 + y / 20 + grain / 16);
            }
        }
    }
    // The boot: a shaft from the top, the foot to the right, a thick sole.
    for (int32_t y = 0; y < 150; y++)
    {
        for (int32_t x = 110; x < 180; x++)
        {
            PutRamp(p, x, y, RAMP_BROWN, 20 + (x - 110) / 2 - (x > 170 ? 12 : 0));
        }
    }
    for (int32_t y = 110; y < 150; y++)
    {
        int32_t toe = 180 + (y - 110) * 2;
        for (int32_t x = 110; x < toe && x < 250; x++)
        {
            PutRamp(p, x, y, RAMP_BROWN, 30 + (150 - y) / 3 - (x - 110) / 12);
        }
    }
    for (int32_t x = 104; x < 252; x++)
    {
        for (int32_t y = 144; y < 152; y++)
        {
            PutRamp(p, x, y, RAMP_GREY, 6 + (y - 144));
        }
    }
    for (int32_t y = 20; y < 140; y += 14)
    {
        for (int32_t x = 150; x < 178; x++)
        {
            PutRamp(p, x, y, RAMP_TAN, 70); // laces
        }
    }
    if (bloody)
    {
        MkRng rng = MkSeed(0xB10D);
        for (int32_t i = 0; i < 2600; i++)
        {
            int32_t x = MkRange(rng, 60, 300);
            int32_t y = MkRange(rng, 146, 199);
            int32_t reach = std::abs(x - 180) + std::abs(y - 152) * 3;
            if (MkRange(rng, 0, 160) > reach)
            {
                PutRamp(p, x, y, RAMP_RED, MkRange(rng, 60, 140));
            }
        }
    }
    DrawCentredText(p, 160, "GAME OVER", 3, RampColour(bloody ? RAMP_RED : RAMP_GOLD, 230),
                    RampColour(RAMP_RED, 5));
    return p;
}

struct bust_t
{
    int32_t bodyramp;
    int32_t bodyvalue;
    int32_t headramp; // skin, or the metal of a machine
    int32_t headradius;
};

// Lit from the upper left: a fixed value plus the slope of a sphere or cylinder.
int32_t Shade(int32_t base, int32_t dx, int32_t dy, int32_t radius)
{
    return base + (-dx - dy) * 60 / (radius > 0 ? radius : 1);
}

void PaintBust(MkPicture &p, const bust_t &bust)
{
    // Shoulders: a wide rounded slab narrowing up into the neck.
    for (int32_t y = 84; y < PORTRAITSIZE; y++)
    {
        int32_t half = 22 + (y - 84) * 3 / 2;
        half = half > 60 ? 60 : half;
        for (int32_t x = 64 - half; x <= 64 + half; x++)
        {
            int32_t dx = x - 64;
            PutRamp(p, x, y, bust.bodyramp, Shade(bust.bodyvalue, dx, y - 100, 70));
        }
    }
    for (int32_t y = 70; y < 90; y++)
    {
        for (int32_t x = 54; x <= 74; x++)
        {
            PutRamp(p, x, y, bust.headramp, Shade(120, x - 64, 0, 20));
        }
    }
    int32_t r = bust.headradius;
    for (int32_t y = 52 - r; y <= 52 + r; y++)
    {
        for (int32_t x = 64 - r; x <= 64 + r; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 52;
            if (dx * dx + dy * dy * 10 / 11 <= r * r)
            {
                PutRamp(p, x, y, bust.headramp, Shade(170, dx, dy, r));
            }
        }
    }
}

// Crossed-out eyes: the boss is down.
void PaintDeadEyes(MkPicture &p, int32_t y, int32_t ramp, int32_t value)
{
    for (int32_t eye : {54, 74})
    {
        for (int32_t d = -3; d <= 3; d++)
        {
            PutRamp(p, eye + d, y + d, ramp, value);
            PutRamp(p, eye + d, y - d, ramp, value);
        }
    }
}

void PaintMouth(MkPicture &p, int32_t y, int32_t ramp, int32_t value)
{
    for (int32_t x = 56; x <= 72; x++)
    {
        PutRamp(p, x, y + (x - 64) * (x - 64) / 40, ramp, value);
    }
}

MkPicture MakeGeneralPortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_OLIVE, 120, RAMP_SKIN, 24});
    // Gold epaulettes and a row of medals.
    for (int32_t side : {-1, 1})
    {
        for (int32_t y = 94; y < 102; y++)
        {
            for (int32_t x = 22; x < 40; x++)
            {
                PutRamp(p, 64 + side * (x + 4), y, RAMP_GOLD, 200 - (y - 94) * 12);
            }
        }
    }
    for (int32_t m = 0; m < 4; m++)
    {
        for (int32_t y = 104; y < 110; y++)
        {
            for (int32_t x = 0; x < 4; x++)
            {
                PutRamp(p, 70 + m * 6 + x, y, m % 2 == 0 ? RAMP_RED : RAMP_BLUE, 160);
            }
        }
    }
    // Peaked cap: crown, band, badge and a black visor.
    for (int32_t y = 20; y < 38; y++)
    {
        int32_t half = 28 + (y - 20) / 3;
        for (int32_t x = 64 - half; x <= 64 + half; x++)
        {
            PutRamp(p, x, y, RAMP_OLIVE, Shade(140, x - 64, y - 30, 30));
        }
    }
    for (int32_t y = 34; y < 38; y++)
    {
        for (int32_t x = 38; x <= 90; x++)
        {
            PutRamp(p, x, y, RAMP_GREY, 30);
        }
    }
    for (int32_t y = 38; y < 42; y++)
    {
        for (int32_t x = 40 - (y - 38) * 2; x <= 88 + (y - 38) * 2; x++)
        {
            PutRamp(p, x, y, RAMP_GREY, 12 + (y - 38) * 4);
        }
    }
    for (int32_t y = 25; y < 32; y++)
    {
        for (int32_t x = 61; x < 68; x++)
        {
            PutRamp(p, x, y, RAMP_GOLD, 240 - (y - 25) * 15);
        }
    }
    PaintDeadEyes(p, 52, RAMP_GREY, 20);
    PaintMouth(p, 66, RAMP_RED, 60);
    return p;
}

MkPicture MakeWedgePortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_BROWN, 110, RAMP_SKIN, 25});
    // Open leather collar and a zip down the middle.
    for (int32_t y = 84; y < PORTRAITSIZE; y++)
    {
        for (int32_t d = 0; d < 10; d++)
        {
            PutRamp(p, 52 - d + (y - 84) / 4, y, RAMP_BROWN, 190 - d * 10);
            PutRamp(p, 76 + d - (y - 84) / 4, y, RAMP_BROWN, 80 - d * 4);
        }
        PutRamp(p, 64, y, RAMP_GREY, (y % 3) == 0 ? 200 : 120);
    }
    // A red bandana knotted over the brow.
    for (int32_t y = 26; y < 42; y++)
    {
        for (int32_t x = 38; x <= 90; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 52;
            if (dx * dx + dy * dy <= 27 * 27)
            {
                int32_t fold = (x + y) % 7 == 0 ? -40 : 0;
                PutRamp(p, x, y, RAMP_RED, Shade(170, dx, dy, 26) + fold);
            }
        }
    }
    for (int32_t t = 0; t < 14; t++)
    {
        PutRamp(p, 90 + t / 2, 36 + t, RAMP_RED, 120);
        PutRamp(p, 91 + t / 2, 36 + t, RAMP_RED, 90);
    }
    // Stubble.
    for (int32_t y = 60; y < 76; y++)
    {
        for (int32_t x = 46; x <= 82; x++)
        {
            if (MkHash(x, y, 0x57B1) % 5 == 0 && p.Get(x, y) != MK_TRANSPARENT)
            {
                PutRamp(p, x, y, RAMP_BROWN, 40);
            }
        }
    }
    PaintDeadEyes(p, 50, RAMP_GREY, 15);
    PaintMouth(p, 66, RAMP_RED, 50);
    return p;
}

MkPicture MakeMachinePortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    // A boxy steel head on a pylon between armoured shoulders.
    for (int32_t y = 86; y < PORTRAITSIZE; y++)
    {
        for (int32_t x = 8; x < 120; x++)
        {
            int32_t plate = ((x / 16) + (y / 14)) % 2 == 0 ? 20 : -10;
            PutRamp(p, x, y, RAMP_STEEL, Shade(110, x - 64, y - 100, 80) + plate);
        }
    }
    for (int32_t y = 72; y < 86; y++)
    {
        for (int32_t x = 52; x < 76; x++)
        {
            PutRamp(p, x, y, RAMP_STEEL, 60 + ((y % 4) == 0 ? 50 : 0));
        }
    }
    for (int32_t y = 22; y < 74; y++)
    {
        for (int32_t x = 34; x < 94; x++)
        {
            int32_t edge = std::min(std::min(x - 34, 93 - x), std::min(y - 22, 73 - y));
            int32_t bevel = edge < 3 ? (x + y < 100 ? 70 : -60) : 0;
            PutRamp(p, x, y, RAMP_STEEL, Shade(150, x - 64, y - 48, 40) + bevel);
        }
    }
    // Rivets at the corners of the face plate.
    for (int32_t rx : {39, 88})
    {
        for (int32_t ry : {27, 68})
        {
            PutRamp(p, rx, ry, RAMP_GREY, 250);
            PutRamp(p, rx + 1, ry + 1, RAMP_GREY, 40);
        }
    }
    // A bent antenna with a dead lamp.
    for (int32_t t = 0; t < 18; t++)
    {
        PutRamp(p, 80 + t / 3, 21 - t, RAMP_GREY, 150);
    }
    for (int32_t y = 0; y < 4; y++)
    {
        for (int32_t x = 0; x < 4; x++)
        {
            PutRamp(p, 85 + x, 1 + y, RAMP_GREY, 70 - x * 10);
        }
    }
    // Cracked, unlit visor and a speaker grille.
    for (int32_t y = 40; y < 50; y++)
    {
        for (int32_t x = 42; x < 86; x++)
        {
            PutRamp(p, x, y, RAMP_RED, 30 + (y - 40) * 3);
        }
    }
    for (int32_t t = 0; t < 10; t++)
    {
        PutRamp(p, 58 + t, 40 + t, RAMP_GREY, 200);
    }
    for (int32_t y = 56; y < 66; y += 3)
    {
        for (int32_t x = 50; x < 78; x++)
        {
            PutRamp(p, x, y, RAMP_GREY, 20);
        }
    }
    return p;
}

MkPicture MakeHoodedPortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_PURPLE, 90, RAMP_SKIN, 22});
    // The hood: a pointed cowl around a shadowed face.
    for (int32_t y = 14; y < 96; y++)
    {
        int32_t half = y < 40 ? (y - 14) * 32 / 26 : 32 + (y - 40) / 5;
        for (int32_t x = 64 - half; x <= 64 + half; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 56;
            bool face = dx * dx * 4 / 3 + dy * dy <= 20 * 20 && y > 36;
            if (face)
            {
                // The face in shadow, darkest under the brow.
                int32_t shade = p.Get(x, y) == MK_TRANSPARENT ? 40 : 30 + (y - 36) * 2;
                PutRamp(p, x, y, RAMP_SKIN, shade);
                continue;
            }
            PutRamp(p, x, y, RAMP_PURPLE, Shade(110, dx, y - 50, 40));
        }
    }
    // Gold trim down the front of the robe.
    for (int32_t y = 90; y < PORTRAITSIZE; y++)
    {
        for (int32_t d = -2; d <= 2; d++)
        {
            PutRamp(p, 56 + d - (y - 90) / 5, y, RAMP_GOLD, 200 - std::abs(d) * 40);
            PutRamp(p, 72 + d + (y - 90) / 5, y, RAMP_GOLD, 200 - std::abs(d) * 40);
        }
    }
    // The eyes that burned, gone out.
    PaintDeadEyes(p, 58, RAMP_FIRE, 60);
    return p;
}

} // namespace

bool MakeStoryLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                    std::string *error)
{
    lumps->clear();
    if (!AddShape("RSAC", MakePlaque(), 128, lumps, error) ||
        !AddShape("MEMORIA", MakeMemorialText(), 256, lumps, error) ||
        !AddShape("ONEYEAR", MakeOneYearText(), 256, lumps, error))
    {
        return false;
    }
    lumps->push_back({"MEMPAL", MakeSepiaPalette(palette)});
    lumps->push_back({"DEADBOSS", EncodePackedPic(MakeBossBackdrop(), palette)});
    lumps->push_back({"BOOTNORM", EncodePackedPic(MakeGameOverPicture(false), palette)});
    lumps->push_back({"BOOTBLOD", EncodePackedPic(MakeGameOverPicture(true), palette)});
    return AddShape("DEADKOLB", MakeGeneralPortrait(), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADRUK", MakeWedgePortrait(), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADROBO", MakeMachinePortrait(), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADFEN", MakeHoodedPortrait(), PORTRAITSIZE, lumps, error);
}
