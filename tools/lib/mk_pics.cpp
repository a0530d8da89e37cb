/*
 * Paints the pictures of the menus, windows, statistics and help pages and encodes them as lumps.
 * Most begin as a true-colour rgbcanvas_t, shaped by Panel, Bevel, Disc and Line, and pass through
 * Quantise to become palette indexes. Text and transparent pixels are palette indexes themselves,
 * so they are added only after that step. The encoders then lay out the same pixels in four
 * planes, by columns, as packed rows or as a masked shape. The palette is passed in by the caller,
 * and lumps in one list keep the order in which they are pushed.
 */
#include "mk_pics.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/kv_screen.h"
#include "mk_colour.h"
#include "mk_fonts.h"
#include "mk_noise.h"
#include "mk_shape.h"

// InfoLump turns entry n into the lump INFO followed by n + 1, so reordering the lines changes
// which text a lump carries. The picture's width follows from the text. Characters without a tiny
// glyph are dropped silently.
const char *const mkinfolines[9] = {
    "ARROWS MOVE   ENTER SELECTS   ESC BACK", "ARROWS ADJUST   ENTER ACCEPTS   ESC CANCELS",
    "MOVE THE STICK, THEN PRESS A BUTTON",    "PRESS THE NEW KEY   ESC CANCELS",
    "ARROWS MOVE   ENTER CHANGES   ESC BACK", "PRESS ANY KEY TO GO ON",
    "TYPE YOUR NAME   ENTER ACCEPTS",         "ENTER SELECTS   DEL ERASES   ESC BACK",
    "ARROWS CHOOSE A COLOUR   ENTER ACCEPTS",
};

MkPicture MkNewPicture(int32_t width, int32_t height, uint8_t colour)
{
    MkPicture canvas;
    canvas.width = width;
    canvas.height = height;
    // The cast comes before the multiplication, so the product is computed as size_t and not as a
    // 32-bit int.
    canvas.pixels.assign(static_cast<size_t>(width) * height, colour);
    return canvas;
}

void MkFillPicture(MkPicture &canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    for (int32_t r = y; r < y + h; r++)
    {
        for (int32_t c = x; c < x + w; c++)
        {
            canvas.Put(c, r, colour);
        }
    }
}

// Counts one blank column after each glyph, the last one included, so the result is one more than
// the inked width. Characters without a glyph count nothing, just as MkDrawText skips them, which
// keeps measured and drawn text in step.
int32_t MkTextWidth(const std::string &text, bool tiny)
{
    const std::vector<MkGlyph> &set = tiny ? MkTinyGlyphs() : MkSmallGlyphs();
    int32_t width = 0;
    for (unsigned char c : text)
    {
        const MkGlyph *glyph = MkFindGlyph(set, c);
        width += glyph != nullptr ? glyph->width + 1 : 0;
    }
    return width;
}

int32_t MkDrawText(MkPicture &canvas, int32_t x, int32_t y, const std::string &text, bool tiny,
                   uint8_t colour)
{
    const std::vector<MkGlyph> &set = tiny ? MkTinyGlyphs() : MkSmallGlyphs();
    int32_t start = x;
    // Reading the text as unsigned char keeps bytes above 127 positive for the glyph search.
    for (unsigned char c : text)
    {
        const MkGlyph *glyph = MkFindGlyph(set, c);
        if (glyph == nullptr)
        {
            continue;
        }
        for (int32_t gy = 0; gy < glyph->height; gy++)
        {
            for (int32_t gx = 0; gx < glyph->width; gx++)
            {
                // Only the set pixels of a glyph are written, so the background shows between the
                // strokes. That lets callers draw a shadow first and the same text over it, one
                // pixel up and left.
                if (glyph->At(gx, gy))
                {
                    canvas.Put(x + gx, y + gy, colour);
                }
            }
        }
        x += glyph->width + 1;
    }
    // The distance moved, equal to MkTextWidth of the same text, and not the new x.
    return x - start;
}

// Stores the columns in four planes, each row by row: a picture 8 wide has w = 2, and plane 1
// holds columns 1 and 5. The width must be a multiple of 4, or the columns left over are lost. The
// header has one byte each for width / 4 and height, so the limits are 1020 by 255.
std::vector<uint8_t> EncodePlanarPic(const MkPicture &canvas)
{
    int32_t w = canvas.width / 4;
    std::vector<uint8_t> lump = {static_cast<uint8_t>(w), static_cast<uint8_t>(canvas.height)};
    for (int32_t p = 0; p < 4; p++)
    {
        for (int32_t r = 0; r < canvas.height; r++)
        {
            for (int32_t k = 0; k < w; k++)
            {
                lump.push_back(canvas.Get(4 * k + p, r));
            }
        }
    }
    return lump;
}

// Writes width and height with the low byte first, then four zero bytes, then the pixels column by
// column from the left. A width of 320 is stored as 64, 1.
std::vector<uint8_t> EncodeLinearPic(const MkPicture &canvas)
{
    std::vector<uint8_t> lump(8, 0);
    lump[0] = static_cast<uint8_t>(canvas.width);
    lump[1] = static_cast<uint8_t>(canvas.width >> 8);
    lump[2] = static_cast<uint8_t>(canvas.height);
    lump[3] = static_cast<uint8_t>(canvas.height >> 8);
    for (int32_t c = 0; c < canvas.width; c++)
    {
        for (int32_t r = 0; r < canvas.height; r++)
        {
            lump.push_back(canvas.Get(c, r));
        }
    }
    return lump;
}

std::vector<uint8_t> EncodePackedPic(const MkPicture &canvas, const std::vector<uint8_t> &palette)
{
    // The palette has room for 256 colours of 3 bytes behind the four size bytes. A shorter
    // palette leaves zeros at the end and a longer one is cut.
    std::vector<uint8_t> lump(4 + 768, 0);
    lump[0] = static_cast<uint8_t>(canvas.width);
    lump[1] = static_cast<uint8_t>(canvas.width >> 8);
    lump[2] = static_cast<uint8_t>(canvas.height);
    lump[3] = static_cast<uint8_t>(canvas.height >> 8);
    for (size_t k = 0; k < 768 && k < palette.size(); k++)
    {
        lump[4 + k] = palette[k];
    }
    // Each row is coded on its own, as IFF bodies are.
    for (int32_t r = 0; r < canvas.height; r++)
    {
        const uint8_t *row = canvas.pixels.data() + static_cast<size_t>(r) * canvas.width;
        int32_t x = 0;
        while (x < canvas.width)
        {
            int32_t run = 1;
            // A run ends at the row's end or at 128 pixels, the longest that the count byte below
            // can express.
            while (x + run < canvas.width && run < 128 && row[x + run] == row[x])
            {
                run++;
            }
            if (run >= 2)
            {
                // A repeat is coded as 257 minus its length, so 3 equal pixels give 254 and 128
                // give 129. Literal counts use 0..127, so the two kinds cannot be confused.
                lump.push_back(static_cast<uint8_t>(257 - run));
                lump.push_back(row[x]);
                x += run;
                continue;
            }
            int32_t literal = 1;
            // A literal stretch stops just before two equal pixels, so that they start a run. The
            // row A B C C C becomes 1, A, B, 254, C: two literal pixels, then a run of three.
            while (x + literal < canvas.width && literal < 128 &&
                   !(x + literal + 1 < canvas.width && row[x + literal] == row[x + literal + 1]))
            {
                literal++;
            }
            lump.push_back(static_cast<uint8_t>(literal - 1));
            lump.insert(lump.end(), row + x, row + x + literal);
            x += literal;
        }
    }
    return lump;
}

namespace
{
// Value noise over cells of the given size: 0..255.
int32_t SmoothNoise(int32_t x, int32_t y, int32_t cell, uint32_t seed)
{
    auto at = [&](int32_t cx, int32_t cy)
    { return static_cast<int32_t>(MkHash(cx, cy, seed) & 255); };
    // Blends the four hashed corners of the cell around the pixel, first along x and then along y.
    // With cell 16, x = 20 lies in cell 1, a quarter of the way to the next corner. Coordinates
    // must not be negative, as division and remainder would then pick the wrong cell and fraction.
    int32_t cx = x / cell, cy = y / cell;
    int32_t fx = x % cell, fy = y % cell;
    int32_t top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx / cell;
    int32_t bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx / cell;
    return top + (bottom - top) * fy / cell;
}

int32_t Grain(int32_t x, int32_t y, uint32_t seed)
{
    return static_cast<int32_t>(MkHash(x, y, seed) & 255);
}

// Channels are plain ints so that sums and products have room. They must be back in 0..255 before
// Quantise packs them into a key.
struct rgb_t
{
    int32_t r, g, b;
};

// Percentages above 100 brighten and may hit the ceiling: 200 at 150 percent is 300 and becomes
// 255. Fractions are cut off, and a negative percentage gives black.
rgb_t Scale(rgb_t c, int32_t percent)
{
    auto clamp = [](int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return {clamp(c.r * percent / 100), clamp(c.g * percent / 100), clamp(c.b * percent / 100)};
}

// t = 0 gives a and t = range gives b. Nothing is clamped, so t must stay within 0..range for
// channels to stay valid, and range must not be 0.
rgb_t Mix(rgb_t a, rgb_t b, int32_t t, int32_t range)
{
    return {a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range,
            a.b + (b.b - a.b) * t / range};
}

// A true-colour picture, quantised to the palette when done.
struct rgbcanvas_t
{
    int32_t width, height;
    std::vector<rgb_t> pixels;
    rgbcanvas_t(int32_t w, int32_t h, rgb_t c) : width(w), height(h), pixels(w * h, c)
    {
    }
    // Points outside the canvas are dropped, which lets discs and lines run over the edge.
    void Put(int32_t x, int32_t y, rgb_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
        {
            pixels[y * width + x] = c;
        }
    }
    // Unlike Put, this does not check the bounds, so callers such as Bevel must stay inside the
    // canvas.
    rgb_t Get(int32_t x, int32_t y) const
    {
        return pixels[y * width + x];
    }
};

MkPicture Quantise(const rgbcanvas_t &picture, const std::vector<uint8_t> &palette)
{
    // Remembers the palette index of each colour already seen, so BestColour runs once per
    // distinct colour and not once per pixel.
    std::map<int32_t, uint8_t> found;
    MkPicture canvas = MkNewPicture(picture.width, picture.height, 0);
    for (size_t i = 0; i < picture.pixels.size(); i++)
    {
        rgb_t c = picture.pixels[i];
        // The three channels share one key, eight bits each. A channel outside 0..255 would spill
        // into its neighbour and make different colours look the same.
        int32_t key = (c.r << 16) | (c.g << 8) | c.b;
        auto at = found.find(key);
        if (at == found.end())
        {
            at = found.emplace(key, BestColour(palette, c.r, c.g, c.b)).first;
        }
        canvas.pixels[i] = at->second;
    }
    return canvas;
}

// A raised or sunken bevelled border, width pixels deep, round a rectangle.
void Bevel(rgbcanvas_t &p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth, bool raised,
           int32_t strength)
{
    // Each pass treats one ring, moving inward. Raised brightens the top and left and darkens the
    // bottom and right; sunken swaps the two. The existing pixels are scaled, not replaced, so the
    // panel's grain stays visible and a bevel has to come after its panel.
    for (int32_t d = 0; d < depth; d++)
    {
        for (int32_t c = x + d; c < x + w - d; c++)
        {
            rgb_t top = p.Get(c, y + d), bottom = p.Get(c, y + h - 1 - d);
            p.Put(c, y + d, Scale(top, raised ? 100 + strength : 100 - strength));
            p.Put(c, y + h - 1 - d, Scale(bottom, raised ? 100 - strength : 100 + strength));
        }
        // The sides start one row below the ring's top and end one above its bottom, as the
        // corners were already scaled by the loop before and would otherwise change twice.
        for (int32_t r = y + d + 1; r < y + h - d - 1; r++)
        {
            rgb_t left = p.Get(x + d, r), right = p.Get(x + w - 1 - d, r);
            p.Put(x + d, r, Scale(left, raised ? 100 + strength : 100 - strength));
            p.Put(x + w - 1 - d, r, Scale(right, raised ? 100 - strength : 100 + strength));
        }
    }
}

// Stone-like panel: a base colour with soft blotches and fine grain.
void Panel(rgbcanvas_t &p, int32_t x, int32_t y, int32_t w, int32_t h, rgb_t base, int32_t seed)
{
    for (int32_t r = y; r < y + h; r++)
    {
        for (int32_t c = x; c < x + w; c++)
        {
            // Blotches contribute -12..12 percent and grain -5..5, so brightness stays within
            // 83..117 percent of the base. Both are taken at canvas positions, not relative to the
            // panel.
            int32_t blotch = SmoothNoise(c, r, 16, seed) - 128;
            int32_t grain = Grain(c, r, seed + 1) - 128;
            p.Put(c, r, Scale(base, 100 + blotch / 10 + grain / 24));
        }
    }
}

void Disc(rgbcanvas_t &p, int32_t cx, int32_t cy, int32_t rx, int32_t ry, rgb_t colour, bool shaded)
{
    for (int32_t y = cy - ry; y <= cy + ry; y++)
    {
        for (int32_t x = cx - rx; x <= cx + rx; x++)
        {
            int32_t dx = x - cx, dy = y - cy;
            // Tests the ellipse without dividing by the radii. At the corners of the box d reaches
            // twice the limit, so rx * ry must stay below about 32000 for the int32_t products to
            // hold.
            int32_t d = dx * dx * ry * ry + dy * dy * rx * rx;
            int32_t limit = rx * rx * ry * ry;
            if (d > limit)
            {
                continue;
            }
            // Flat discs stop here. Shaded ones divide by the limit further down, so neither
            // radius may be 0 for them.
            if (!shaded)
            {
                p.Put(x, y, colour);
                continue;
            }
            // Light from the upper left: brighter toward it, darker at the far rim.
            int32_t lit = 100 - (dx * 30 / (rx + 1)) - (dy * 30 / (ry + 1)) -
                          static_cast<int32_t>(static_cast<int64_t>(d) * 25 / limit);
            // Example with rx = 14 and dy = 0: the centre is at 100 percent, the right rim at 100
            // - 28 - 25 = 47 and the left rim at 100 + 28 - 25 = 103.
            p.Put(x, y, Scale(colour, lit));
        }
    }
}

void Line(rgbcanvas_t &p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, rgb_t colour)
{
    // Steps along the longer axis, so the line has no gaps. A line of length 0 would divide by
    // zero below and is drawn as a single point instead.
    int32_t n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int32_t i = 0; i <= n; i++)
    {
        int32_t x = n == 0 ? x1 : x1 + (x2 - x1) * i / n;
        int32_t y = n == 0 ? y1 : y1 + (y2 - y1) * i / n;
        p.Put(x, y, colour);
    }
}

// Used for the menu page and, darkened to 70 percent, for the info lines, so that the two stay
// related in colour.
const rgb_t pagecolour = {80, 88, 108};

MkPicture WindowFrame(const std::vector<uint8_t> &palette)
{
    const rgb_t outline = {12, 10, 8}, band = {128, 104, 78};
    rgbcanvas_t p(24, 24, band);
    for (int32_t y = 0; y < 24; y++)
    {
        for (int32_t x = 0; x < 24; x++)
        {
            int32_t left = x, top = y, right = 23 - x, bottom = 23 - y;
            // Distance to the nearest edge decides the look: 0 and 7 are the dark outlines, 1 and
            // 2 the outer bevel, 3 to 5 the plain band and 6 the inner bevel with light and dark
            // swapped. The border is therefore 8 pixels wide, exactly one of the pieces that
            // MakeWindowLumps cuts.
            int32_t d = std::min(std::min(left, top), std::min(right, bottom));
            bool lightside = d == left || d == top;
            if (d > 0 && d == left && d == bottom)
            {
                lightside = x < 24 - y;
            }
            if (d > 0 && d == right && d == top)
            {
                lightside = x < 24 - y;
            }
            // Noise repeats every 8 pixels so the edge pieces tile.
            int32_t grain = Grain(x & 7, y & 7, 91) - 128;
            rgb_t c = Scale(band, 100 + grain / 12);
            if (d == 0 || d == 7)
            {
                c = outline;
            }
            else if (d <= 2)
            {
                c = Scale(c, lightside ? 150 : 55);
            }
            else if (d == 6)
            {
                c = Scale(c, lightside ? 60 : 140);
            }
            p.Put(x, y, c);
        }
    }
    // Rivets at the corners.
    const int32_t corners[4][2] = {{4, 4}, {19, 4}, {4, 19}, {19, 19}};
    // Painted last, over band and bevel; each rivet is centred 4 pixels in from two edges and
    // stays within its 8 by 8 corner piece.
    for (const auto &corner : corners)
    {
        Disc(p, corner[0], corner[1], 1, 1, {220, 200, 170}, true);
    }
    return Quantise(p, palette);
}

MkLump PlaneLump(const std::vector<uint8_t> &palette)
{
    rgbcanvas_t p(288, 158, pagecolour);
    Panel(p, 0, 0, 288, 158, pagecolour, 7);
    for (int32_t y = 0; y < 158; y += 2)
    {
        for (int32_t x = 0; x < 288; x++)
        {
            // Darkens every second row by 4 percent. It runs before the bevels, so their edges are
            // scaled from the brushed surface.
            p.Put(x, y, Scale(p.Get(x, y), 96)); // fine brushed lines
        }
    }
    Bevel(p, 0, 0, 288, 158, 2, true, 40);
    Bevel(p, 6, 146, 276, 11, 1, false, 35); // the info line's groove
    MkPicture page = Quantise(p, palette);
    // The width is split into low and high byte, 32 + 1 * 256 = 288. These numbers, the canvas
    // size and the two loops below must change together.
    std::vector<uint8_t> lump = {32, 1, 158, 0, 0, 0, 0, 0}; // width, height, two unused
    for (int32_t x = 0; x < 288; x++)
    {
        for (int32_t y = 0; y < 158; y++)
        {
            lump.push_back(page.Get(x, y));
        }
    }
    return {"PLANE", lump};
}

MkLump BackdropLump(const std::vector<uint8_t> &palette)
{
    const int32_t w = SCREENWIDTH, h = SCREENHEIGHT;
    const rgb_t deep = {18, 10, 12}, warm = {84, 34, 22};
    rgbcanvas_t p(w, h, deep);
    int32_t cx = w / 2, cy = h / 2;
    // The squared distance from the centre to the corner (0, 0). Dividing by it makes the glow run
    // from 255 in the middle to 0 in that corner, so Mix stays between the two colours.
    int32_t reach = cx * cx + cy * cy;
    for (int32_t y = 0; y < h; y++)
    {
        for (int32_t x = 0; x < w; x++)
        {
            int32_t dx = x - cx, dy = y - cy;
            int32_t glow =
                255 - static_cast<int32_t>(static_cast<int64_t>(dx * dx + dy * dy) * 255 / reach);
            rgb_t c = Mix(deep, warm, glow, 255);
            // A diamond lattice, faint, in cells of 32 pixels.
            int32_t u = (x + y) & 31, v = (x - y + 4096) & 31;
            // u is constant along one diagonal and v along the other, so a zero in either marks a
            // line that repeats every 32 pixels.
            if (u == 0 || v == 0)
            {
                c = Scale(c, 135);
            }
            int32_t grain = Grain(x, y, 3) - 128;
            p.Put(x, y, Scale(c, 100 + grain / 20));
        }
    }
    // The title band at the top stays dark so the page titles read.
    for (int32_t y = 0; y < 30 && y < h; y++)
    {
        for (int32_t x = 0; x < w; x++)
        {
            // The darkening eases off downward, from 55 percent in row 0 to 84 percent in row 29;
            // rows from 30 on keep their full brightness.
            p.Put(x, y, Scale(p.Get(x, y), 55 + y));
        }
    }
    return {"VXLLOGO", EncodeLinearPic(Quantise(p, palette))};
}

MkLump QuitPicLump(const std::vector<uint8_t> &palette)
{
    rgbcanvas_t p(188, 64, {70, 74, 92});
    Panel(p, 0, 0, 188, 64, {70, 74, 92}, 11);
    Bevel(p, 0, 0, 188, 64, 3, true, 45);
    // The face's frame, and the darker field of the text and buttons.
    Panel(p, 10, 9, 56, 48, {24, 24, 32}, 12);
    // The frame is 56 by 48 and its bevel 2 deep, which leaves 52 by 44 inside, the size of the
    // pictures made by Face and Emblem.
    Bevel(p, 10, 9, 56, 48, 2, false, 45);
    Panel(p, 70, 9, 110, 48, {52, 56, 72}, 13);
    Bevel(p, 70, 9, 110, 48, 1, false, 40);
    return {"QUITPIC", EncodePlanarPic(Quantise(p, palette))};
}

// A face with an expression: mouth from frown (-2) to grin (2), brows level or angry.
MkPicture Face(const std::vector<uint8_t> &palette, int32_t variant)
{
    const rgb_t skins[] = {{214, 170, 130}, {168, 118, 84},  {120, 84, 60},
                           {150, 170, 120}, {180, 150, 170}, {200, 190, 160}};
    const rgb_t eyes[] = {{60, 110, 180}, {70, 130, 60}, {110, 70, 40}, {160, 40, 40}};
    // Each feature cycles with a period of its own: skin every 6 variants, eyes every 4. A pair of
    // skin and eye colour returns only after 12, so the 11 faces in use all differ.
    rgb_t skin = skins[variant % 6];
    rgb_t iris = eyes[variant % 4];
    int32_t mouth = (variant * 3) % 5 - 2;
    bool angry = variant % 3 == 1;
    rgbcanvas_t p(52, 44, {20, 20, 26});
    for (int32_t y = 0; y < 44; y++)
    {
        for (int32_t x = 0; x < 52; x++)
        {
            p.Put(x, y, Scale({34, 36, 48}, 70 + y));
        }
    }
    // Paint order matters from here on: the head covers the shoulders, the hair covers the top of
    // the head, and the features go over both. Discs that reach below the picture are clipped by
    // Put.
    Disc(p, 26, 42, 20, 8, Scale(skin, 60), true); // shoulders
    Disc(p, 26, 22, 14, 18, skin, true);
    Disc(p, 26, 6, 13, 6, Scale(skin, 35), true); // hair
    for (int32_t side = -1; side <= 1; side += 2)
    {
        int32_t ex = 26 + side * 6;
        Disc(p, ex, 19, 3, 2, {236, 232, 220}, false);
        Disc(p, ex, 19, 1, 1, iris, false);
        p.Put(ex, 19, {10, 10, 10});
        int32_t inner = angry ? 21 : 15, outer = angry ? 15 : 15;
        Line(p, ex - 3 * side, outer, ex + 3 * side - side, inner - (angry ? 5 : 0),
             Scale(skin, 30));
    }
    // The x offset is cut toward zero, so the line stays at column 26 for five rows and moves to
    // 25 only in the last one.
    Line(p, 26, 21, 25, 26, Scale(skin, 70)); // nose
    for (int32_t x = -5; x <= 5; x++)
    {
        int32_t y = 31 - mouth * (25 - x * x) / 25;
        p.Put(26 + x, y, {90, 30, 30});
        p.Put(26 + x, y + 1, Scale(skin, 60));
    }
    return Quantise(p, palette);
}

MkPicture Emblem(const std::vector<uint8_t> &palette, bool second)
{
    rgbcanvas_t p(52, 44, {24, 22, 30});
    const rgb_t field = second ? rgb_t{40, 70, 150} : rgb_t{150, 36, 30};
    const rgb_t gold = {236, 190, 70};
    // A gold disc of radius 20 with a field of radius 17 on top leaves a gold ring 3 pixels wide.
    Disc(p, 26, 22, 20, 20, Scale(gold, 70), true);
    Disc(p, 26, 22, 17, 17, field, true);
    for (int32_t t = -12; t <= 12; t++)
    {
        // The first emblem has an angle whose point is at row 12 and whose ends are at row 24. The
        // second has a curve that is highest in the middle, at row 16, and ends at row 28. Both
        // are drawn three rows thick, darker with each row.
        int32_t y = second ? 22 + (t * t) / 12 - 6 : 12 + std::abs(t);
        for (int32_t thick = 0; thick < 3; thick++)
        {
            p.Put(26 + t, y + thick, Scale(gold, 110 - thick * 15));
        }
    }
    if (second)
    {
        Disc(p, 26, 28, 4, 4, gold, true);
    }
    return Quantise(p, palette);
}

MkLump InfoLump(const std::vector<uint8_t> &palette, int32_t n)
{
    std::string text = mkinfolines[n];
    // Adds 8 columns of margin and rounds up to a multiple of 4, which EncodePlanarPic needs to
    // keep the last columns. A text width of 150 gives 158 and then 160.
    int32_t width = (MkTextWidth(text, true) + 8 + 3) / 4 * 4;
    rgbcanvas_t p(width, 7, Scale(pagecolour, 70));
    Bevel(p, 0, 0, width, 7, 1, false, 40);
    MkPicture canvas = Quantise(p, palette);
    uint8_t ink = BestColour(palette, 214, 204, 170);
    uint8_t shadow = BestColour(palette, 8, 8, 12);
    // The shadow goes first, one pixel lower and further right, so that the ink covers it wherever
    // the two overlap.
    MkDrawText(canvas, 5, 2, text, true, shadow);
    MkDrawText(canvas, 4, 1, text, true, ink);
    return {"INFO" + std::to_string(n + 1), EncodePlanarPic(canvas)};
}

// A strip of the battle statistics' head: bevelled steel with words right-aligned to the
// columns the numbers below end at.
struct statsword_t
{
    // Column on the strip at which the word ends. MkTextWidth includes the gap after the last
    // letter, so the ink itself stops two columns before this value.
    int32_t right;
    const char *text;
};

MkPicture StatsStripPicture(const std::vector<uint8_t> &palette, int32_t width, int32_t height,
                            const std::vector<statsword_t> &words)
{
    const rgb_t steel = {58, 66, 84};
    rgbcanvas_t p(width, height, steel);
    Panel(p, 0, 0, width, height, steel, 31);
    for (int32_t y = 0; y < height; y++)
    {
        for (int32_t x = 0; x < width; x++)
        {
            // Shades the strip from top to bottom: with 12 rows it runs from 118 percent in row 0
            // to 82 in row 11.
            p.Put(x, y, Scale(p.Get(x, y), 118 - y * 40 / height));
        }
    }
    Bevel(p, 0, 0, width, height, 1, true, 35);
    MkPicture canvas = Quantise(p, palette);
    uint8_t ink = BestColour(palette, 236, 214, 150);
    uint8_t shadow = BestColour(palette, 10, 10, 16);
    for (const statsword_t &word : words)
    {
        int32_t x = word.right - MkTextWidth(word.text, false);
        // Centres text taken to be 7 rows high: it starts at row 2 on a 12-row strip and would
        // start at row 3 on one with 14.
        int32_t y = (height - 7) / 2;
        MkDrawText(canvas, x + 1, y + 1, word.text, false, shadow);
        MkDrawText(canvas, x, y, word.text, false, ink);
    }
    return canvas;
}

MkLump StatsStrip(const std::vector<uint8_t> &palette, const std::string &name, int32_t width,
                  int32_t height, const std::vector<statsword_t> &words)
{
    return {name, EncodePlanarPic(StatsStripPicture(palette, width, height, words))};
}

// The title strip of the statistics pages holds the battle clock, drawn with the status bar's
// digits at (130, 8) of the page: its recess and separators are those of the status bar.
MkLump StatsTitleStrip(const std::vector<uint8_t> &palette)
{
    MkPicture canvas = StatsStripPicture(palette, 304, 14, {});
    // Takes an index straight from a ramp of the palette, without a search through BestColour. The
    // step must stay inside the ramp, as no bound is checked.
    auto shade = [](int32_t ramp, int32_t step)
    { return static_cast<uint8_t>(mkramps[ramp].first + step); };
    // The clock's x on the strip, which starts at column 8.
    const int32_t clock = 130 - 8;
    // The fill comes first and the one-pixel edges go over it. The recess spans 58 columns from
    // clock + 5, so its right edge is at clock + 62; at the corners the later fills win.
    MkFillPicture(canvas, clock + 5, 0, 58, 14, shade(RAMP_GREY, 2));
    MkFillPicture(canvas, clock + 5, 0, 58, 1, shade(RAMP_SLATE, 2));
    MkFillPicture(canvas, clock + 5, 0, 1, 14, shade(RAMP_SLATE, 2));
    MkFillPicture(canvas, clock + 5, 13, 58, 1, shade(RAMP_SLATE, 11));
    MkFillPicture(canvas, clock + 62, 0, 1, 14, shade(RAMP_SLATE, 11));
    // The two separators stand 21 columns apart, each made of two dots of 2 by 2 pixels.
    for (int32_t x : {clock + 21, clock + 42})
    {
        MkFillPicture(canvas, x, 4, 2, 2, shade(RAMP_ORANGE, 12));
        MkFillPicture(canvas, x, 9, 2, 2, shade(RAMP_ORANGE, 12));
    }
    return {"T_BAR", EncodePlanarPic(canvas)};
}

// A word's right end is the column where its numbers end, minus the strip's start, plus one: KILLS
// gets 169 - 136 + 1 = 34 and SCORE 306 - 272 + 1 = 35. NAME is placed by its left side instead,
// at 30 - 8 = 22. DEATHS is pushed right if needed, so that it starts no further left than column
// 3.
std::vector<MkLump> StatsLumps(const std::vector<uint8_t> &palette)
{
    // Positions on the page: the strips start at columns 8, 136, 184 and 272; the numbers
    // end at 169, 231 and 306, the places and names start at 23 and 30.
    return {
        StatsTitleStrip(palette),
        StatsStrip(palette, "T_NAME", 128, 12,
                   {{21, "#"}, {22 + MkTextWidth("NAME", false), "NAME"}}),
        StatsStrip(palette, "T_KCOUNT", 48, 12, {{34, "KILLS"}}),
        StatsStrip(palette, "T_SUICID", 88, 12, {{48, "OWN SIDE"}}),
        StatsStrip(palette, "T_SCORE", 40, 12, {{35, "SCORE"}}),
        StatsStrip(palette, "T_BLNK", 136, 12, {}),
        StatsStrip(palette, "T_KILPER", 88, 12, {{48, "BY YOU"}}),
        StatsStrip(palette, "T_PERKIL", 176, 12,
                   {{std::max(34, MkTextWidth("DEATHS", false) + 3), "DEATHS"}, {96, "GOT YOU"}}),
    };
}
} // namespace

std::vector<MkLump> MakeWindowLumps(const std::vector<uint8_t> &palette)
{
    MkPicture frame = WindowFrame(palette);
    std::vector<MkLump> lumps;
    // Cuts the frame into a 3 by 3 grid, row by row: index 5 is WINDOW6 and comes from x 16..23, y
    // 8..15. Index 4, the centre, is not copied and keeps colour 13.
    for (int32_t i = 0; i < 9; i++)
    {
        MkPicture piece = MkNewPicture(8, 8, 13);
        if (i != 4)
        {
            for (int32_t y = 0; y < 8; y++)
            {
                for (int32_t x = 0; x < 8; x++)
                {
                    piece.At(x, y) = frame.Get((i % 3) * 8 + x, (i / 3) * 8 + y);
                }
            }
        }
        // The centre is the text window's own clearing colour.
        lumps.push_back({"WINDOW" + std::to_string(i + 1), EncodePlanarPic(piece)});
    }
    return lumps;
}

std::vector<MkLump> MakeMenuPictureLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    lumps.push_back(PlaneLump(palette));
    lumps.push_back(BackdropLump(palette));
    lumps.push_back(QuitPicLump(palette));
    for (int32_t kind = 0; kind < 11; kind++)
    {
        // Pads to two digits: kinds 0 to 8 become QUIT01 to QUIT09, and 9 and 10 become QUIT10 and
        // QUIT11.
        std::string name = (kind < 9 ? "QUIT0" : "QUIT") + std::to_string(kind + 1);
        lumps.push_back({name, EncodePlanarPic(Face(palette, kind))});
    }
    lumps.push_back({"VXL1PIC", EncodePlanarPic(Emblem(palette, false))});
    lumps.push_back({"VXL2PIC", EncodePlanarPic(Emblem(palette, true))});
    for (int32_t n = 0; n < 9; n++)
    {
        lumps.push_back(InfoLump(palette, n));
    }
    std::vector<MkLump> stats = StatsLumps(palette);
    lumps.insert(lumps.end(), stats.begin(), stats.end());
    return lumps;
}

namespace
{
// A true-colour shape: pixels outside the mask are left out of the lump.
struct shapecanvas_t
{
    rgbcanvas_t colour;
    // Runs parallel to the colour pixels, with the same index. It is needed because black is both
    // the untouched background and a colour that may be drawn. Pixels written through colour
    // directly would leave the mask at 0 and vanish from the lump.
    std::vector<uint8_t> mask;
    shapecanvas_t(int32_t w, int32_t h) : colour(w, h, {0, 0, 0}), mask(w * h, 0)
    {
    }
    void Put(int32_t x, int32_t y, rgb_t c)
    {
        if (x >= 0 && y >= 0 && x < colour.width && y < colour.height)
        {
            colour.Put(x, y, c);
            mask[y * colour.width + x] = 1;
        }
    }
    bool In(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < colour.width && y < colour.height &&
               mask[y * colour.width + x] != 0;
    }
};

MkLump EncodeMenuShape(const std::string &name, const shapecanvas_t &p,
                       const std::vector<uint8_t> &palette)
{
    // Quantising comes first, for the transparent marker is a palette index and not a colour. The
    // mask then overwrites the pixels that were not drawn.
    MkPicture picture = Quantise(p.colour, palette);
    for (size_t i = 0; i < picture.pixels.size(); i++)
    {
        if (p.mask[i] == 0)
        {
            picture.pixels[i] = MK_TRANSPARENT;
        }
    }
    std::vector<uint8_t> lump;
    std::string error;
    EncodeShape(picture, MK_TRANSPARENT, 64, 0, 0, &lump, &error);
    return {name, lump};
}

// Twice the signed area of (a, b, p), in half-pixel units.
int32_t Cross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py)
{
    // The sign tells on which side of the line from a to b the point lies. With y growing
    // downward, (0,0), (2,0) and (1,1) give 2, so going round a triangle clockwise on the screen
    // gives values of 0 or more for points inside.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The cursor: an amber arrowhead with a notched back; its frames sweep a glint from the back
// to the tip, where the last one flares.
shapecanvas_t Arrowhead(int32_t size, int32_t frame)
{
    shapecanvas_t p(size, size);
    // Corners in half pixels: back top, tip, back bottom, notch.
    const int32_t s = size * 2;
    const int32_t tx = s - 2, ty = s / 2;
    const int32_t ax = 2, ay = 2, bx = 2, by = s - 2;
    // For size 16 the back corners are (2, 2) and (2, 30), the tip (30, 16) and this notch (10,
    // 16), all in half pixels.
    const int32_t nx = s * 5 / 16, ny = s / 2;
    const rgb_t body = {236, 168, 56}, under = {168, 96, 28}, outline = {34, 18, 8};
    const rgb_t light = {255, 238, 176}, glint = {255, 252, 226};
    auto inside = [&](int32_t x, int32_t y)
    {
        // The centre of a pixel in half-pixel units is always odd, while the corners are given on
        // the doubled grid.
        int32_t px = 2 * x + 1, py = 2 * y + 1;
        bool blade = Cross(ax, ay, tx, ty, px, py) >= 0 && Cross(tx, ty, bx, by, px, py) >= 0 &&
                     Cross(bx, by, ax, ay, px, py) >= 0;
        bool notch = Cross(ax, ay, nx, ny, px, py) >= 0 && Cross(nx, ny, bx, by, px, py) >= 0 &&
                     Cross(bx, by, ax, ay, px, py) >= 0;
        // The notch is a smaller triangle on the same back edge. Taking it out of the blade leaves
        // the two barbs.
        return blade && !notch;
    };
    int32_t length = size - 2;
    // Moves the glint from column 1 in frame 1 to the full length in frame 8; at size 16 that is
    // 1, 6 in frame 4, and 14. Frame 0 puts it at -100, far outside the picture, so the resting
    // cursor has none.
    int32_t band = frame <= 0 ? -100 : 1 + (frame - 1) * (length - 1) / 7;
    for (int32_t y = 0; y < size; y++)
    {
        for (int32_t x = 0; x < size; x++)
        {
            if (!inside(x, y))
            {
                continue;
            }
            // A pixel with at least one of its four direct neighbours outside the arrow belongs to
            // the outline, which the glint leaves untouched.
            bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            rgb_t c = 2 * y < size ? body : under;
            c = Mix(c, under, y, size);
            if (edge)
            {
                c = outline;
            }
            else if (!inside(x, y - 2) && 2 * y < size)
            {
                c = light;
            }
            // Half the row's distance from the middle is added, so the band of light is slanted.
            // It is three columns wide at size 16 and a single one at size 8, where size / 16 is
            // 0.
            int32_t across = x + (y - size / 2) / 2;
            if (!edge && across >= band - size / 16 && across <= band + size / 16)
            {
                c = glint;
            }
            p.Put(x, y, c);
        }
    }
    if (frame == 8)
    {
        // The flare at the tip.
        int32_t cx = size - 2, cy = size / 2;
        const rgb_t flare = {255, 255, 236};
        // The cross goes through Put without asking whether a pixel is inside the arrow, so it
        // also adds pixels around the tip. Its arms are 2 long at size 16 and 1 at size 8.
        for (int32_t d = -size / 8; d <= size / 8; d++)
        {
            p.Put(cx + d, cy, flare);
            p.Put(cx, cy + d, flare);
        }
    }
    return p;
}

// A round lamp in a steel ring: lit green, or dark glass.
shapecanvas_t Lamp(bool lit)
{
    const int32_t size = 14;
    shapecanvas_t p(size, size);
    const rgb_t ring = {132, 138, 156}, socket = {26, 30, 40};
    const rgb_t glow = {84, 226, 104}, dull = {40, 58, 50};
    for (int32_t y = 0; y < size; y++)
    {
        for (int32_t x = 0; x < size; x++)
        {
            // Doubled coordinates put the centre between the middle pixels, so dx and dy run over
            // the odd numbers from -13 to 13 and the lamp is symmetrical. The limits below are
            // squares of diameters: beyond 196 is outside, beyond 100 is the ring.
            int32_t dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            int32_t d = dx * dx + dy * dy;
            if (d > size * size)
            {
                continue;
            }
            rgb_t c;
            if (d > (size - 4) * (size - 4))
            {
                // The ring, lit from the upper left.
                c = Scale(ring, dx + dy < 0 ? 125 : 70);
                if (d > (size - 1) * (size - 1))
                {
                    c = Scale(ring, 35);
                }
            }
            else
            {
                rgb_t glass = lit ? glow : dull;
                // The glass darkens from 100 percent in the middle to 60 at the ring, and a lit
                // lamp gets 20 more throughout.
                int32_t shade = 100 - d * 40 / ((size - 4) * (size - 4));
                c = Scale(Mix(socket, glass, 9, 10), shade + (lit ? 20 : 0));
                // Covers the four pixels at x and y 4..5, up and left of the centre: their offsets
                // of 1 give a sum of 2, while the next ones out, with 3, already exceed 6.
                if ((dx + 4) * (dx + 4) + (dy + 4) * (dy + 4) <= 6)
                {
                    c = lit ? rgb_t{230, 255, 230} : rgb_t{110, 124, 118};
                }
            }
            p.Put(x, y, c);
        }
    }
    return p;
}

// A slider's knob: a bevelled cap with grip lines.
shapecanvas_t Knob(int32_t width, int32_t height, rgb_t metal, int32_t grips)
{
    shapecanvas_t p(width, height);
    for (int32_t y = 0; y < height; y++)
    {
        for (int32_t x = 0; x < width; x++)
        {
            // Brighter above the middle and darker below it: at height 11, row 1 has 112 percent
            // and row 9 has 88. The dark edge is tested after the light one and so wins the two
            // corners they share.
            int32_t percent = 100 + (height / 2 - y) * 3;
            if (x == 0 || y == 0)
            {
                percent = 150;
            }
            if (x == width - 1 || y == height - 1)
            {
                percent = 45;
            }
            p.Put(x, y, Scale(metal, percent));
        }
    }
    for (int32_t g = 0; g < grips; g++)
    {
        // Centres the grips, each a dark column with a light one to its right. Width 8 with one
        // grip uses columns 4 and 5; width 10 with two uses 4 to 7.
        int32_t x = width / 2 - grips + 1 + 2 * g;
        for (int32_t y = 3; y < height - 3; y++)
        {
            p.Put(x, y, Scale(metal, 50));
            p.Put(x + 1, y, Scale(metal, 135));
        }
    }
    return p;
}
} // namespace

std::vector<MkLump> MakeMenuShapeLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    // Frame 0 is the plain arrow and frame 8 the one with the flare, stored as CURSOR01 to
    // CURSOR09. The leading zero is part of the fixed text, so a tenth frame would break the
    // pattern.
    for (int32_t frame = 0; frame < 9; frame++)
    {
        std::string name = "CURSOR0";
        name += std::to_string(frame + 1);
        lumps.push_back(EncodeMenuShape(name, Arrowhead(16, frame), palette));
    }
    for (int32_t frame = 0; frame < 9; frame++)
    {
        std::string name = "SMALLC0";
        name += std::to_string(frame + 1);
        lumps.push_back(EncodeMenuShape(name, Arrowhead(8, frame), palette));
    }
    lumps.push_back(EncodeMenuShape("SND_ON", Lamp(true), palette));
    lumps.push_back(EncodeMenuShape("SND_OFF", Lamp(false), palette));
    lumps.push_back(EncodeMenuShape("BLOCK1", Knob(8, 11, {150, 158, 178}, 1), palette));
    lumps.push_back(EncodeMenuShape("BLOCK2", Knob(8, 11, {196, 112, 68}, 1), palette));
    lumps.push_back(EncodeMenuShape("BLOCK3", Knob(10, 11, {214, 176, 84}, 2), palette));
    return lumps;
}

namespace
{
// Small glyphs doubled, in intensity levels: lit at the top and on the upper-left edges.
MkLump IntensityWordShape(const std::string &name, const std::string &text)
{
    // The glyphs are doubled, so the width is too; the 2 extra columns leave room for the shadow
    // of the last letter.
    int32_t width = 2 * MkTextWidth(text, false) + 2;
    const int32_t height = 16;
    MkPicture p = MkNewPicture(width, height, MK_TRANSPARENT);
    int32_t x = 0;
    for (unsigned char c : text)
    {
        const MkGlyph *glyph = MkFindGlyph(MkSmallGlyphs(), c);
        if (glyph == nullptr)
        {
            continue;
        }
        // The second test stops at the picture's height, so only the first 8 rows of a glyph
        // taller than that are drawn.
        for (int32_t gy = 0; gy < glyph->height && 2 * gy + 1 < height; gy++)
        {
            for (int32_t gx = 0; gx < glyph->width; gx++)
            {
                if (!glyph->At(gx, gy))
                {
                    continue;
                }
                // The values written are brightness levels and not palette indexes. They fall by
                // up to 8 down the letter: in a glyph 7 rows high, the top row has 31 and the
                // bottom row 31 - 48 / 7 = 25.
                uint8_t level =
                    static_cast<uint8_t>(31 - 8 * gy / (glyph->height > 1 ? glyph->height : 1));
                for (int32_t d = 0; d < 4; d++)
                {
                    p.Put(x + 2 * gx + d % 2, 2 * gy + d / 2, d == 0 ? 31 : level);
                }
                // The shadow, one pixel down and right, where no stroke is.
                for (int32_t d = 0; d < 2; d++)
                {
                    int32_t sx = x + 2 * gx + 2, sy = 2 * gy + d + 1;
                    // Tests only what has been drawn so far. A stroke that follows later still
                    // covers the shadow, since strokes are written without a test.
                    if (sx < width && sy < height && p.Get(sx, sy) == MK_TRANSPARENT)
                    {
                        p.Put(sx, sy, 2);
                    }
                }
            }
        }
        x += 2 * (glyph->width + 1);
    }
    std::vector<uint8_t> lump;
    std::string error;
    EncodeShape(p, MK_TRANSPARENT, 64, 0, 0, &lump, &error);
    return {name, lump};
}

// A portrait beside the difficulty choice: the same face grows grimmer from easy to the
// hardest, each set framed in its own colour.
MkPicture DifficultyPortrait(const std::vector<uint8_t> &palette, int32_t set, int32_t d)
{
    const rgb_t frames[3] = {{70, 120, 70}, {70, 90, 150}, {150, 110, 50}};
    const rgb_t heat[4] = {{60, 150, 60}, {200, 190, 60}, {220, 110, 40}, {210, 30, 30}};
    rgbcanvas_t p(52, 44, frames[set]);
    Bevel(p, 0, 0, 52, 44, 2, true, 40);
    // The seed differs for each of the twelve portraits, 31 to 42, so no two share the same
    // background grain.
    Panel(p, 3, 3, 46, 38, Scale(heat[d], 40), 31 + set * 4 + d);
    int32_t grin = 2 - d;
    Disc(p, 26, 22, 13, 15, {206, 168, 132}, true);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        int32_t ex = 26 + side * 5;
        Disc(p, ex, 19, 2, 2, {236, 232, 220}, false);
        p.Put(ex, 19, {20, 20, 20});
        // Brows tilt inward as it gets harder.
        Line(p, ex - 3, 15 + (side < 0 ? 0 : d), ex + 3, 15 + (side < 0 ? d : 0), {60, 40, 30});
    }
    for (int32_t x = -5; x <= 5; x++)
    {
        int32_t y = 29 - grin * (25 - x * x) / 25;
        p.Put(26 + x, y, {110, 30, 30});
    }
    // A bar of heat down the right edge, one step taller per difficulty.
    for (int32_t k = 0; k <= d; k++)
    {
        // Each step is a block four rows high with four rows between: step 0 takes rows 36..39 and
        // step 3 rows 12..15. Lower steps keep their own colours.
        for (int32_t y = 36 - 8 * k; y < 40 - 8 * k; y++)
        {
            for (int32_t x = 42; x < 47; x++)
            {
                p.Put(x, y, heat[k]);
            }
        }
    }
    return Quantise(p, palette);
}

// One portrait of each playable character, in the uniform of its colour.
MkPicture CharacterPortrait(const std::vector<uint8_t> &palette, int32_t c)
{
    // c picks an entry from all three tables, so it must be 0..4, and another character needs a
    // line in each of them and a higher limit in MakePanelPictureLumps.
    const rgb_t uniforms[5] = {
        {60, 80, 150}, {150, 60, 60}, {70, 120, 70}, {150, 120, 60}, {110, 70, 140}};
    const rgb_t skins[5] = {
        {214, 170, 130}, {190, 140, 110}, {168, 118, 84}, {230, 190, 160}, {120, 84, 60}};
    const rgb_t hair[5] = {
        {40, 30, 20}, {150, 40, 20}, {90, 70, 40}, {220, 200, 120}, {20, 20, 20}};
    rgbcanvas_t p(52, 44, {30, 30, 40});
    Panel(p, 0, 0, 52, 44, {40, 42, 56}, 50 + c);
    Bevel(p, 0, 0, 52, 44, 2, false, 40);
    // The centre lies below the last row, 43, so only the upper part of the disc is seen, as
    // shoulders.
    Disc(p, 26, 46, 20, 10, uniforms[c], true);
    Disc(p, 26, 22, 11 + (c == 2 ? 2 : 0), 14, skins[c], true);
    // Drawn after the head so that it covers the crown; characters 1 and 3 get a radius of 8
    // instead of 6.
    Disc(p, 26, 10, 12, 6 + c % 2 * 2, hair[c], true);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Disc(p, 26 + side * 5, 21, 2, 1, {240, 236, 226}, false);
        p.Put(26 + side * 5, 21, {30, 40, 60});
    }
    Line(p, 26, 23, 25, 27, Scale(skins[c], 70));
    Line(p, 22, 31, 30, 31, {120, 50, 50});
    return Quantise(p, palette);
}

// A full-layout shape: a panel with lines of text, the rest of the 320 x 200 left out.
MkLump TextPanelShape(const std::string &name, const std::vector<uint8_t> &palette,
                      const std::vector<std::string> &lines, rgb_t base, int32_t seed)
{
    const int32_t x0 = 16, y0 = 24, w = 288, h = 164;
    rgbcanvas_t p(320, 200, {0, 0, 0});
    Panel(p, x0, y0, w, h, base, seed);
    Bevel(p, x0, y0, w, h, 3, true, 45);
    Bevel(p, x0 + 8, y0 + 8, w - 16, h - 16, 1, false, 35);
    MkPicture canvas = Quantise(p, palette);
    // Everything outside the panel, columns 16..303 and rows 24..187, is marked transparent once
    // the picture holds palette indexes. The text is drawn after this, so a line too long for the
    // panel would show beyond it.
    for (int32_t y = 0; y < 200; y++)
    {
        for (int32_t x = 0; x < 320; x++)
        {
            if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h)
            {
                canvas.At(x, y) = MK_TRANSPARENT;
            }
        }
    }
    uint8_t ink = BestColour(palette, 236, 226, 190);
    uint8_t head = BestColour(palette, 250, 200, 90);
    uint8_t shadow = BestColour(palette, 8, 8, 12);
    int32_t y = y0 + 14;
    for (size_t i = 0; i < lines.size(); i++)
    {
        const std::string &line = lines[i];
        // A leading star centres the line on the 320 columns and is not drawn itself. Other lines
        // start 16 columns inside the panel.
        int32_t x = line.size() > 0 && line[0] == '*'
                        ? (320 - MkTextWidth(line.substr(1), false)) / 2
                        : x0 + 16;
        std::string text = line.size() > 0 && line[0] == '*' ? line.substr(1) : line;
        MkDrawText(canvas, x + 1, y + 1, text, false, shadow);
        MkDrawText(canvas, x, y, text, false, i == 0 ? head : ink);
        y += i == 0 ? 16 : 11;
    }
    std::vector<uint8_t> lump;
    std::string error;
    EncodeShape(canvas, MK_TRANSPARENT, 64, 0, 0, &lump, &error);
    return {name, lump};
}
} // namespace

std::vector<MkLump> MakePanelPictureLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    const char *const words[3][4] = {
        {"TAKE IT EASY", "HOLD THE LINE", "BRING THE PAIN", "CREZZY MAN"},
        {"SOFT TOUCH", "FAIR FIGHT", "HARD KNOCKS", "CREZZY MAN"},
        {"STROLL IN", "STAND FIRM", "NO MERCY", "CREZZY MAN"},
    };
    for (int32_t set = 0; set < 3; set++)
    {
        for (int32_t d = 0; d < 4; d++)
        {
            // These names have one digit for the set and one for the difficulty, NEW11 to NEW34,
            // unlike the portraits below, which are numbered straight through.
            lumps.push_back(IntensityWordShape(
                "NEW" + std::to_string(set + 1) + std::to_string(d + 1), words[set][d]));
        }
    }
    // Counted from "NEWG1": difficulty + 4 * set.
    for (int32_t set = 0; set < 3; set++)
    {
        for (int32_t d = 0; d < 4; d++)
        {
            // Set 2 with difficulty 3 gives 1 + 3 + 8 = 12, so the names run from NEWG1 to NEWG12
            // in the order in which they are pushed.
            lumps.push_back({"NEWG" + std::to_string(1 + d + 4 * set),
                             EncodePlanarPic(DifficultyPortrait(palette, set, d))});
        }
    }
    for (int32_t c = 0; c < 5; c++)
    {
        lumps.push_back(
            {"PLAYER" + std::to_string(c + 1), EncodePlanarPic(CharacterPortrait(palette, c))});
    }
    lumps.push_back(TextPanelShape(
        "HELP", palette,
        {"*HOW TO PLAY", "ARROWS OR MOUSE  MOVE AND TURN", "CTRL  FIRE     SPACE  OPEN AND USE",
         "ALT  STRAFE    SHIFT  RUN", "1 TO 4  CHOOSE A WEAPON",
         "TAB  MAP     F5  DETAIL    F7  MESSAGES", "F2  SAVE     F3  LOAD      F4  OPTIONS",
         "F6  QUICK SAVE   SHIFT F6  UNDO IT", "F8  END GAME   F9  QUICK LOAD",
         "F10  QUIT      PAUSE  PAUSE", "ESC  THE MAIN MENU", "*PRESS ANY KEY"},
        {60, 66, 84}, 71));
    // The ordering pages: a marker, the frame under every page, the pages, a marker.
    lumps.push_back({"ORDRSTRT", {}});
    lumps.push_back(TextPanelShape("ORDRBACK", palette, {"*KORVANE"}, {52, 40, 44}, 73));
    lumps.push_back(TextPanelShape("ORDER1", palette,
                                   {"*GETTING MORE LEVELS", "", "THIS SAMPLE SET HOLDS ONE SHORT",
                                    "EPISODE AND A FEW BATTLE LEVELS.", "",
                                    "NEW LEVELS ARE MAP TEXT FILES:", "SEE THE README FOR THE",
                                    "DATA TOOLS THAT BUILD THEM.", "", "*RIGHT ARROW  NEXT PAGE"},
                                   {52, 40, 44}, 74));
    lumps.push_back(
        TextPanelShape("ORDER2", palette,
                       {"*SHARING", "", "THE GAME AND ITS SAMPLE DATA", "ARE FREE TO COPY.", "",
                        "BUILD IT WITH  MAKE RUN", "TEST IT WITH   MAKE TEST", "",
                        "*LEFT ARROW  BACK   ESC  LEAVE"},
                       {52, 40, 44}, 75));
    // The closing marker has no data, like the opening one. A further page has to be pushed before
    // it to lie between the two.
    lumps.push_back({"ORDRSTOP", {}});
    return lumps;
}
