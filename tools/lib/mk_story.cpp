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

// A dark rim around the figure, so that it stands out from the backdrop's glow.
MkPicture Outlined(MkPicture p)
{
    MkPicture out = p;
    for (int32_t y = 0; y < p.height; y++)
    {
        for (int32_t x = 0; x < p.width; x++)
        {
            if (p.Get(x, y) != MK_TRANSPARENT)
            {
                continue;
            }
            bool edge = false;
            for (int32_t d = 0; d < 4 && !edge; d++)
            {
                int32_t nx = x + (d == 0) - (d == 1);
                int32_t ny = y + (d == 2) - (d == 3);
                edge = nx >= 0 && ny >= 0 && nx < p.width && ny < p.height &&
                       p.Get(nx, ny) != MK_TRANSPARENT;
            }
            if (edge)
            {
                PutRamp(out, x, y, RAMP_GREY, 4);
            }
        }
    }
    return out;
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

// A filled ellipse lit from the upper left; the extra shade darkens toward its edge.
void PaintBall(MkPicture &p, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ramp,
               int32_t base)
{
    for (int32_t y = cy - ry; y <= cy + ry; y++)
    {
        for (int32_t x = cx - rx; x <= cx + rx; x++)
        {
            int32_t dx = x - cx;
            int32_t dy = y - cy;
            if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
            {
                PutRamp(p, x, y, ramp, Shade(base, dx, dy, std::max(rx, ry)));
            }
        }
    }
}

// A straight band of the given half width from (x0, y0) to (x1, y1).
void PaintBand(MkPicture &p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t half,
               int32_t ramp, int32_t value)
{
    int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t t = 0; t <= steps; t++)
    {
        int32_t x = x0 + (x1 - x0) * t / std::max(steps, 1);
        int32_t y = y0 + (y1 - y0) * t / std::max(steps, 1);
        for (int32_t d = -half; d <= half; d++)
        {
            int32_t lit = value - std::abs(d) * 30 / std::max(half, 1);
            if (std::abs(x1 - x0) > std::abs(y1 - y0))
            {
                PutRamp(p, x, y + d, ramp, lit);
            }
            else
            {
                PutRamp(p, x + d, y, ramp, lit);
            }
        }
    }
}

// A hood over the head: a cowl pointed at its top, open around the face. The face is left as
// it was, or filled with the hollow's colour where a hollow is asked for.
void PaintHood(MkPicture &p, int32_t top, int32_t bottom, int32_t ramp, int32_t base,
               int32_t hollow)
{
    for (int32_t y = top; y < bottom; y++)
    {
        int32_t half = y < top + 26 ? (y - top) * 32 / 26 : 32 + (y - top - 26) / 5;
        for (int32_t x = 64 - half; x <= 64 + half; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 56;
            if (dx * dx * 4 / 3 + dy * dy <= 20 * 20 && y > top + 22)
            {
                if (hollow >= 0)
                {
                    PutRamp(p, x, y, RAMP_GREY, hollow + (y - 36) / 8);
                }
                continue;
            }
            PutRamp(p, x, y, ramp, Shade(base, dx, y - 50, 40));
        }
    }
}

// Corvel as he walks his chapel: a grey hood over a green robe, a golden cross on the breast
// and his staff, its green stone gone dark like his eyes.
MkPicture MakeCorvelPortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_GREEN, 110, RAMP_SKIN, 22});
    PaintHood(p, 18, 82, RAMP_SLATE, 120, -1);
    // The face in the hood's shadow.
    for (int32_t y = 40; y < 76; y++)
    {
        for (int32_t x = 44; x <= 84; x++)
        {
            if (RampOfColour(p.Get(x, y)) == RAMP_SKIN)
            {
                PutRamp(p, x, y, RAMP_SKIN, 60 + (y - 40));
            }
        }
    }
    PaintBand(p, 64, 92, 64, PORTRAITSIZE - 1, 3, RAMP_GOLD, 210);
    PaintBand(p, 44, 108, 84, 108, 2, RAMP_GOLD, 190);
    // The staff at his side, taller than he is.
    PaintBand(p, 104, 10, 104, PORTRAITSIZE - 1, 2, RAMP_BROWN, 110);
    PaintBall(p, 104, 8, 5, 6, RAMP_LAMPGREEN, 70);
    for (int32_t t = -3; t <= 3; t++)
    {
        PutRamp(p, 104 + t / 2, 8 + t, RAMP_GREY, 20); // the stone cracked through
    }
    PaintDeadEyes(p, 54, RAMP_LAMPGREEN, 90);
    PaintMouth(p, 68, RAMP_RED, 40);
    return p;
}

// Dravos: the bald horned head over a red coat of plate, grey studded pauldrons and a sash
// across it, the launcher tube on his shoulder.
MkPicture MakeDravosPortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_RED, 120, RAMP_SKIN, 25});
    // Horns out of the temples, curving up.
    for (int32_t side : {-1, 1})
    {
        for (int32_t t = 0; t < 22; t++)
        {
            int32_t x = 64 + side * (20 + t / 2 + t * t / 60);
            int32_t y = 40 - t;
            int32_t half = 4 - t / 6;
            for (int32_t d = -half; d <= half; d++)
            {
                PutRamp(p, x + d, y, RAMP_TAN, 200 - t * 4 - side * d * 10);
            }
        }
    }
    // A scarred scalp: no hair, one seam across it.
    for (int32_t t = 0; t < 16; t++)
    {
        PutRamp(p, 52 + t, 34 + t / 3, RAMP_SKIN, 70);
    }
    for (int32_t side : {-1, 1})
    {
        PaintBall(p, 64 + side * 42, 96, 18, 10, RAMP_GREY, 150);
        for (int32_t s = -1; s <= 1; s++)
        {
            PutRamp(p, 64 + side * 42 + s * 9, 93, RAMP_GREY, 250);
        }
    }
    // The coat is plate: dark seams between its rows and a rivet at each end.
    for (int32_t y = 104; y < PORTRAITSIZE; y += 9)
    {
        for (int32_t x = 0; x < PORTRAITSIZE; x++)
        {
            if (RampOfColour(p.Get(x, y)) == RAMP_RED)
            {
                PutRamp(p, x, y, RAMP_RED, 30);
                PutRamp(p, x, y + 1, RAMP_RED, 170);
            }
        }
    }
    PaintBand(p, 40, 100, 92, PORTRAITSIZE - 1, 4, RAMP_GREY, 150);
    // The launcher on his right shoulder, its mouth toward the viewer.
    PaintBand(p, 10, 86, 30, 74, 7, RAMP_OLIVE, 130);
    PaintBall(p, 10, 86, 7, 7, RAMP_OLIVE, 110);
    PaintBall(p, 10, 86, 3, 3, RAMP_GREY, 10);
    PaintDeadEyes(p, 52, RAMP_GREY, 15);
    PaintMouth(p, 68, RAMP_RED, 50);
    return p;
}

// The dark monk: a purple hood with nothing but dark in it, its blue eyes gone out, gilded
// bosses on its mantle, the golden stole and the eye sewn on its breast, its orbs at its sides.
MkPicture MakeDarkmonkPortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    PaintBust(p, {RAMP_PURPLE, 100, RAMP_PURPLE, 22});
    PaintHood(p, 12, 96, RAMP_PURPLE, 120, 4);
    for (int32_t side : {-1, 1})
    {
        PaintBall(p, 64 + side * 34, 90, 7, 6, RAMP_GOLD, 200);
        PaintBand(p, 64 + side * 14, 92, 64 + side * 4, PORTRAITSIZE - 1, 3, RAMP_GOLD, 200);
        PaintBall(p, 64 + side * 52, 116, 6, 6, RAMP_MAGENTA, 60);
    }
    PaintBall(p, 64, 104, 4, 3, RAMP_LAMPBLUE, 40);
    PaintDeadEyes(p, 56, RAMP_LAMPBLUE, 60);
    return p;
}

// The last boss: its hovering machine wrecked, the dome with its gold band and dead red eye on
// a tilted disc with its rim lights, the cannons at its sides, smoke rising; before it lies the
// serpent's head.
MkPicture MakeMachinePortrait()
{
    MkPicture p = MkNewPicture(PORTRAITSIZE, PORTRAITSIZE, MK_TRANSPARENT);
    // The disc, tilted as it fell.
    for (int32_t y = 60; y < 100; y++)
    {
        for (int32_t x = 2; x < 126; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 80 - dx / 10;
            if (dx * dx * 16 * 16 + dy * dy * 62 * 62 <= 62 * 62 * 16 * 16)
            {
                PutRamp(p, x, y, RAMP_STEEL, Shade(130, dx, dy * 3, 62));
            }
        }
    }
    for (int32_t light = 0; light < 7; light++)
    {
        int32_t x = 14 + light * 16;
        PaintBall(p, x, 84 + (x - 64) / 10, 2, 2, RAMP_LAMPAMBER, 30);
    }
    // The dome and its band.
    for (int32_t y = 20; y < 76; y++)
    {
        for (int32_t x = 26; x < 102; x++)
        {
            int32_t dx = x - 64;
            int32_t dy = y - 70;
            if (y < 72 && dx * dx * 50 * 50 + dy * dy * 36 * 36 <= 36 * 36 * 50 * 50)
            {
                PutRamp(p, x, y, RAMP_STEEL, Shade(170, dx, dy + 25, 40));
            }
        }
    }
    PaintBand(p, 30, 60, 98, 60, 3, RAMP_GOLD, 190);
    PaintBall(p, 64, 46, 11, 6, RAMP_LAMPRED, 40);
    for (int32_t t = -6; t <= 6; t++)
    {
        PutRamp(p, 64 + t, 46 + t / 3, RAMP_GREY, 10); // the eye cracked
    }
    for (int32_t side : {-1, 1})
    {
        PaintBand(p, 64 + side * 48, 74, 64 + side * 62, 76, 5, RAMP_GREY, 120);
        PaintBall(p, 64 + side * 62, 76, 3, 4, RAMP_GREY, 20);
    }
    // The aerial, bent.
    PaintBand(p, 50, 26, 44, 8, 1, RAMP_GREY, 150);
    PaintBall(p, 43, 6, 2, 2, RAMP_LAMPRED, 30);
    for (int32_t puff = 0; puff < 4; puff++)
    {
        for (int32_t y = -4; y <= 4; y++)
        {
            for (int32_t x = -5; x <= 5; x++)
            {
                if (x * x + y * y * 2 <= 25 && MkHash(x, y, 0x5A0u + puff) % 3 != 0)
                {
                    PutRamp(p, 80 + puff * 4 + x, 24 - puff * 7 + y, RAMP_GREY, 90 - puff * 12);
                }
            }
        }
    }
    // The serpent's head, slumped in front: green scales, a crest of gold spikes, pale jaw.
    PaintBall(p, 64, 108, 20, 16, RAMP_GREEN, 120);
    for (int32_t spike = -2; spike <= 2; spike++)
    {
        PaintBand(p, 64 + spike * 8, 94 - std::abs(spike), 64 + spike * 10, 88 - std::abs(spike), 1,
                  RAMP_GOLD, 200);
    }
    PaintBall(p, 64, 117, 12, 5, RAMP_TAN, 170);
    for (int32_t fang : {58, 70})
    {
        PaintBand(p, fang, 114, fang, 119, 0, RAMP_GREY, 240);
    }
    PaintDeadEyes(p, 104, RAMP_GREEN, 20);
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
    // Each boss as the sample episode shows it: Corvel, Dravos, the dark monk, and the last
    // boss's machine with its serpent.
    return AddShape("DEADKOLB", Outlined(MakeCorvelPortrait()), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADRUK", Outlined(MakeDravosPortrait()), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADROBO", Outlined(MakeDarkmonkPortrait()), PORTRAITSIZE, lumps, error) &&
           AddShape("DEADFEN", Outlined(MakeMachinePortrait()), PORTRAITSIZE, lumps, error);
}
