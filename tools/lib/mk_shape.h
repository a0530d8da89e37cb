#pragma once
// Shape lumps of the sample data and a small painter for them.
//
// EncodeShape over an MkPicture writes a picture as it is, with the hot spot given. Sprites are
// painted instead into a box (64 x 64 for the world: one tile wide, its bottom row on the floor)
// of palette entries where MK_TRANSPARENT leaves the pixel out; their encoder trims the empty
// border and records where the picture sits in its box, so the game draws it at the box's place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"
#include "mk_colour.h"
#include "mk_pics.h"

// Every pixel of the picture but the transparent colour becomes a texel. origsize is 64, 128
// or 256; the offsets are the hot spot. False, with a message, for a picture the format cannot
// hold (more than 254 rows, or a lump past the reach of its 16-bit column offsets).
bool EncodeShape(const MkPicture &picture, uint8_t transparent, int32_t origsize,
                 int32_t leftoffset, int32_t topoffset, std::vector<uint8_t> *lump,
                 std::string *error);

// A whole picture, hot spot at its corner, appended as the named shape lump; false with the
// lump's name in the message when it cannot be encoded.
bool AddShape(const char *name, const MkPicture &picture, int32_t origsize,
              std::vector<MkLump> *lumps, std::string *error);

struct MkSprite
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // row by row
    uint8_t Get(int32_t x, int32_t y) const
    {
        return pixels[static_cast<size_t>(y * width + x)];
    }
    bool Inside(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    // Drawing outside the box is cut off.
    void Put(int32_t x, int32_t y, uint8_t colour)
    {
        if (Inside(x, y))
        {
            pixels[static_cast<size_t>(y * width + x)] = colour;
        }
    }
};

MkSprite MkNewSprite(int32_t width, int32_t height);

// The trimmed sprite as a shape whose offsets are the negated position of the picture in its
// box. A sprite with no pixel keeps one empty column. Boxes are at most 254 rows high.
std::vector<uint8_t> EncodeShape(const MkSprite &sprite, int32_t origsize);
// transshape_t: the same with int16 translevel at offset 10 and the column offsets from 12.
// Pixels of colour MK_TRANSLUCENT become runs that only darken what lies behind them.
constexpr uint8_t MK_TRANSLUCENT = 254;
std::vector<uint8_t> EncodeTransShape(const MkSprite &sprite, int32_t origsize, int32_t translevel);

// The painter. Values are brightness 0..255 along a ramp; shaded shapes are lit from the top
// left by `relief`.
uint8_t MkShade(int32_t ramp, int32_t value);
void SpriteFillRect(MkSprite &s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp,
                    int32_t value, int32_t relief);
void SpriteFillEllipse(MkSprite &s, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ramp,
                       int32_t value, int32_t relief);
void SpriteLine(MkSprite &s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                int32_t ramp, int32_t value);
// A filled polygon of n points (xs, ys), shaded top to bottom by `relief`.
void SpriteFillPolygon(MkSprite &s, const int32_t *xs, const int32_t *ys, int32_t n, int32_t ramp,
                       int32_t value, int32_t relief);
// Darkens every drawn pixel that touches the empty background, so figures read against walls.
void SpriteOutline(MkSprite &s, int32_t steps);
// A colour `steps` entries darker (negative: brighter) within its own ramp.
uint8_t MkDarker(uint8_t colour, int32_t steps);
// Mirrors the box left to right.
MkSprite SpriteMirror(const MkSprite &s);
// Sine and cosine of `step` parts of a turn divided into `parts`, scaled by 256; the same on
// every compiler.
int32_t Sin256(int32_t step, int32_t parts);
int32_t Cos256(int32_t step, int32_t parts);
