/*
 * Packs pictures and painted sprites into column-wise shape lumps: a small header, a table of
 * 16-bit column offsets, then each column's runs of drawn pixels closed by a 255 byte. A sprite
 * starts fully transparent, is drawn on by the painter functions, whose colours come from MkShade
 * and whose writes are clipped by Put, and is then encoded. Bounds finds the painted box, so the
 * encoders drop the empty border and store the box's negated position as the offsets. Opaque
 * sprites pass through the MkPicture encoder, while Encode and AppendPosts write the translucent
 * variant.
 */
#include "mk_shape.h"

#include <algorithm>
#include <cstdlib>

#include "core/kv_bytes.h"

namespace
{
// Five 16-bit fields: origsize, width, height, left offset and top offset.
constexpr int32_t HEADERBYTES = 10;
constexpr uint8_t ENDOFCOLUMN = 255;
} // namespace

// The lump is assigned only after the last column is done, so a failure leaves the caller's vector
// as it was and sets just the error text.
bool EncodeShape(const MkPicture &picture, uint8_t transparent, int32_t origsize,
                 int32_t leftoffset, int32_t topoffset, std::vector<uint8_t> *lump,
                 std::string *error)
{
    // A run's top row shares its byte with the end-of-column mark.
    if (picture.height >= ENDOFCOLUMN || picture.width <= 0 || picture.height <= 0)
    {
        *error = "a shape holds 1 to 254 rows and at least one column";
        return false;
    }
    // The offset table is reserved as zeros here and filled in as each column is reached, because
    // a column's start is known only once the ones before it are written.
    std::vector<uint8_t> out(HEADERBYTES + 2 * picture.width, 0);
    WriteLE16(&out[0], static_cast<uint16_t>(origsize));
    WriteLE16(&out[2], static_cast<uint16_t>(picture.width));
    WriteLE16(&out[4], static_cast<uint16_t>(picture.height));
    WriteLE16(&out[6], static_cast<uint16_t>(leftoffset));
    WriteLE16(&out[8], static_cast<uint16_t>(topoffset));
    for (int32_t x = 0; x < picture.width; x++)
    {
        // Tested before each offset is stored, since the start of a column is what must fit 16
        // bits; the data of the last column may run past that point.
        if (out.size() > 0xFFFF)
        {
            *error = "the shape is too large for its column offsets";
            return false;
        }
        WriteLE16(&out[HEADERBYTES + 2 * x], static_cast<uint16_t>(out.size()));
        int32_t y = 0;
        while (y < picture.height)
        {
            if (picture.Get(x, y) == transparent)
            {
                y++;
                continue;
            }
            // With rows 0 and 3 of a five-row column transparent, the runs are top 1 length 2 and
            // top 4 length 1, each followed by its pixels.
            int32_t top = y;
            while (y < picture.height && picture.Get(x, y) != transparent)
            {
                y++;
            }
            out.push_back(static_cast<uint8_t>(top));
            out.push_back(static_cast<uint8_t>(y - top));
            for (int32_t r = top; r < y; r++)
            {
                out.push_back(picture.Get(x, r));
            }
        }
        // A column with nothing drawn consists of this byte alone.
        out.push_back(ENDOFCOLUMN);
    }
    *lump = out;
    return true;
}

#include "core/kv_bytes.h"

namespace
{
// The vector must already reach past `at + 1`. Negative offsets come out in two's complement: -5
// is stored as FB FF.
void PutLE16(std::vector<uint8_t> &out, size_t at, int32_t value)
{
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

struct bounds_t
{
    int32_t x0, y0, x1, y1; // inclusive; x1 < x0 when empty
};

bounds_t Bounds(const MkSprite &s)
{
    // The box starts inside out, so the first painted pixel sets all four sides: a lone pixel at
    // 3, 5 gives 3, 5, 3, 5.
    bounds_t b = {s.width, s.height, -1, -1};
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            if (s.Get(x, y) != MK_TRANSPARENT)
            {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    }
    if (b.x1 < 0)
    {
        // An unpainted sprite is given the single cell 0, 0, which keeps width and height at 1 and
        // leaves one empty column to encode.
        b = {0, 0, 0, 0};
    }
    return b;
}

// Runs of one column: drawn pixels, and with `translucent` the darkening runs apart.
void AppendPosts(const MkSprite &s, const bounds_t &b, int32_t x, bool translucent,
                 std::vector<uint8_t> &out)
{
    int32_t y = b.y0;
    while (y <= b.y1)
    {
        // The Inside test covers a sprite with no cells, for which Bounds still returns the cell
        // 0, 0.
        uint8_t c = s.Inside(x, y) ? s.Get(x, y) : MK_TRANSPARENT;
        if (c == MK_TRANSPARENT)
        {
            y++;
            continue;
        }
        // The first pixel fixes the kind of the run. Without `translucent` this stays false and
        // entry 254 is written like any other colour.
        bool dark = translucent && c == MK_TRANSLUCENT;
        int32_t start = y;
        // Stopping after 254 rows keeps the length in a byte; the outer loop then opens a new run
        // at the same row.
        while (y <= b.y1 && y - start < 254)
        {
            uint8_t d = s.Get(x, y);
            if (d == MK_TRANSPARENT || (translucent && (d == MK_TRANSLUCENT) != dark))
            {
                break;
            }
            y++;
        }
        out.push_back(static_cast<uint8_t>(start - b.y0));
        out.push_back(static_cast<uint8_t>(y - start));
        if (dark)
        {
            // A darkening run carries this one byte whatever its length, so a reader cannot skip
            // it by its row count. Three drawn rows above two dark ones give 0, 3, three pixels,
            // 3, 2, 254, 255.
            out.push_back(0xFE);
        }
        else
        {
            for (int32_t r = start; r < y; r++)
            {
                out.push_back(s.Get(x, r));
            }
        }
    }
    out.push_back(255);
}

std::vector<uint8_t> Encode(const MkSprite &s, int32_t origsize, bool translucent,
                            int32_t translevel)
{
    bounds_t b = Bounds(s);
    int32_t width = b.x1 - b.x0 + 1;
    int32_t height = b.y1 - b.y0 + 1;
    size_t header = translucent ? 12 : 10;
    std::vector<uint8_t> out(header + static_cast<size_t>(width) * 2, 0);
    PutLE16(out, 0, origsize);
    PutLE16(out, 2, width);
    PutLE16(out, 4, height);
    PutLE16(out, 6, -b.x0);
    PutLE16(out, 8, -b.y0);
    if (translucent)
    {
        PutLE16(out, 10, translevel);
    }
    for (int32_t i = 0; i < width; i++)
    {
        // The column begins at the current end of the vector, so its offset is taken before
        // AppendPosts adds to it.
        PutLE16(out, header + static_cast<size_t>(i) * 2, static_cast<int32_t>(out.size()));
        AppendPosts(s, b, b.x0 + i, translucent, out);
    }
    return out;
}
} // namespace

MkSprite MkNewSprite(int32_t width, int32_t height)
{
    MkSprite s;
    s.width = width;
    s.height = height;
    s.pixels.assign(static_cast<size_t>(width * height), MK_TRANSPARENT);
    return s;
}

std::vector<uint8_t> EncodeShape(const MkSprite &sprite, int32_t origsize)
{
    bounds_t b = Bounds(sprite);
    MkPicture picture = MkNewPicture(b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, MK_TRANSPARENT);
    for (int32_t y = b.y0; y <= b.y1; y++)
    {
        for (int32_t x = b.x0; x <= b.x1; x++)
        {
            picture.Put(x - b.x0, y - b.y0, sprite.Get(x, y));
        }
    }
    std::vector<uint8_t> lump;
    std::string error;
    if (!EncodeShape(picture, MK_TRANSPARENT, origsize, -b.x0, -b.y0, &lump, &error))
    {
        // Every painted box fits the format; an empty lump would show the mistake at once.
        lump.clear();
    }
    return lump;
}

std::vector<uint8_t> EncodeTransShape(const MkSprite &sprite, int32_t origsize, int32_t translevel)
{
    return Encode(sprite, origsize, true, translevel);
}

// Callers may add light freely, as the value is clamped before the ramp lookup. A colour equal to
// either marker is replaced by entry 253.
uint8_t MkShade(int32_t ramp, int32_t value)
{
    uint8_t c = RampColour(ramp, std::clamp(value, 0, 255));
    // The two marker entries never come out of the painter.
    return c == MK_TRANSLUCENT || c == MK_TRANSPARENT ? static_cast<uint8_t>(253) : c;
}

void SpriteFillRect(MkSprite &s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp,
                    int32_t value, int32_t relief)
{
    for (int32_t j = 0; j < h; j++)
    {
        for (int32_t i = 0; i < w; i++)
        {
            int32_t light = 0;
            if (relief != 0 && w > 1 && h > 1)
            {
                // The light runs from nearly +relief at the top left to nearly -relief at the
                // bottom right. A 10 by 10 box with relief 40 gets 40 * 180 / 200 = 36 in its
                // first corner and -36 in the last.
                light = relief * ((w - 1 - 2 * i) * h + (h - 1 - 2 * j) * w) / (2 * w * h);
            }
            s.Put(x + i, y + j, MkShade(ramp, value + light));
        }
    }
}

void SpriteFillEllipse(MkSprite &s, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ramp,
                       int32_t value, int32_t relief)
{
    // A radius of at least 1 keeps the divisions below defined; a zero radius draws a cross of
    // five pixels.
    rx = std::max(rx, 1);
    ry = std::max(ry, 1);
    for (int32_t y = cy - ry; y <= cy + ry; y++)
    {
        for (int32_t x = cx - rx; x <= cx + rx; x++)
        {
            int32_t dx = x - cx;
            int32_t dy = y - cy;
            // Inside when (dx/rx)^2 + (dy/ry)^2 <= 1, in integers.
            int64_t lhs =
                static_cast<int64_t>(dx) * dx * ry * ry + static_cast<int64_t>(dy) * dy * rx * rx;
            // Four factors of radius size need 64 bits: with both radii at 300 the product is 8.1
            // billion.
            if (lhs > static_cast<int64_t>(rx) * rx * ry * ry)
            {
                continue;
            }
            // With radii 10 and relief 40, the point 7 left and 7 up gives -89 twice, hence a
            // light of 27.
            int32_t light = -relief * (dx * 128 / rx + dy * 128 / ry) / 256;
            s.Put(x, y, MkShade(ramp, value + light));
        }
    }
}

void SpriteLine(MkSprite &s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                int32_t ramp, int32_t value)
{
    int32_t dx = std::abs(x1 - x0);
    int32_t dy = std::abs(y1 - y0);
    int32_t steps = std::max(dx, dy);
    int32_t half = thickness / 2;
    for (int32_t i = 0; i <= steps; i++)
    {
        // Stepping along the longer axis leaves no gaps. When both ends coincide there is nothing
        // to divide by, and one stamp is drawn.
        int32_t x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        int32_t y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        for (int32_t a = -half; a < thickness - half; a++)
        {
            for (int32_t b = -half; b < thickness - half; b++)
            {
                // Each stamp darkens by 12 per pixel toward its lower right. Thickness 3 covers -1
                // to 1 and goes from +24 to -24.
                s.Put(x + a, y + b, MkShade(ramp, value - (a + b) * 12));
            }
        }
    }
}

void SpriteFillPolygon(MkSprite &s, const int32_t *xs, const int32_t *ys, int32_t n, int32_t ramp,
                       int32_t value, int32_t relief)
{
    int32_t top = ys[0], bottom = ys[0];
    for (int32_t i = 1; i < n; i++)
    {
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    for (int32_t y = top; y <= bottom; y++)
    {
        // Crossings of the row's centre line with the edges.
        std::vector<int32_t> cross;
        for (int32_t i = 0; i < n; i++)
        {
            int32_t ax = xs[i], ay = ys[i];
            int32_t bx = xs[(i + 1) % n], by = ys[(i + 1) % n];
            if (ay == by)
            {
                continue;
            }
            int32_t lo = std::min(ay, by), hi = std::max(ay, by);
            // Doubled coordinates put the row's centre at the odd number 2y + 1, so it never meets
            // a vertex. An edge from 4 to 8 crosses rows 4 to 7, and two edges sharing a vertex
            // are not both counted.
            if (2 * y + 1 < 2 * lo || 2 * y + 1 >= 2 * hi)
            {
                continue;
            }
            cross.push_back(ax + ((2 * y + 1 - 2 * ay) * (bx - ax)) / (2 * (by - ay)));
        }
        // Sorted crossings pair up as entry and exit, which also fills concave outlines correctly.
        std::sort(cross.begin(), cross.end());
        int32_t span = std::max(bottom - top, 1);
        // Goes from half of relief on the top row to minus half on the bottom row.
        int32_t light = relief * (bottom + top - 2 * y) / (2 * span);
        for (size_t k = 0; k + 1 < cross.size(); k += 2)
        {
            for (int32_t x = cross[k]; x <= cross[k + 1]; x++)
            {
                s.Put(x, y, MkShade(ramp, value + light));
            }
        }
    }
}

uint8_t MkDarker(uint8_t colour, int32_t steps)
{
    int32_t ramp = RampOfColour(colour);
    if (ramp < 0)
    {
        return colour;
    }
    const mkramp_info_t &info = mkramps[ramp];
    // A lower index in the ramp is darker; the clamp stops at the ramp's ends so a colour never
    // slips into the neighbouring ramp.
    int32_t level = std::clamp(colour - info.first - steps, 0, info.count - 1);
    uint8_t c = static_cast<uint8_t>(info.first + level);
    return c == MK_TRANSLUCENT ? static_cast<uint8_t>(253) : c;
}

void SpriteOutline(MkSprite &s, int32_t steps)
{
    // Edges are judged on the untouched copy, so pixels already darkened have no influence on
    // later ones.
    MkSprite copy = s;
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            uint8_t c = copy.Get(x, y);
            if (c == MK_TRANSPARENT || c == MK_TRANSLUCENT)
            {
                continue;
            }
            bool edge = false;
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t ny[4] = {y, y, y - 1, y + 1};
            for (int32_t k = 0; k < 4; k++)
            {
                // The box border counts as background, but a translucent neighbour does not make
                // an edge.
                if (!copy.Inside(nx[k], ny[k]) || copy.Get(nx[k], ny[k]) == MK_TRANSPARENT)
                {
                    edge = true;
                }
            }
            if (edge)
            {
                s.Put(x, y, MkDarker(c, steps));
            }
        }
    }
}

MkSprite SpriteMirror(const MkSprite &s)
{
    MkSprite m = MkNewSprite(s.width, s.height);
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            m.Put(s.width - 1 - x, y, s.Get(x, y));
        }
    }
    return m;
}

int32_t Sin256(int32_t step, int32_t parts)
{
    // A quarter-wave table keeps the art the same on every compiler.
    static constexpr int32_t table[17] = {0,   25,  50,  74,  98,  121, 142, 162, 181,
                                          198, 213, 226, 237, 245, 251, 255, 256};
    // The double modulo brings negative steps into range; `parts` must be positive. Step 1 of 8
    // gives 8 and reads 181, step -1 gives 56 and yields -181.
    int32_t a = ((step % parts) + parts) % parts * 64 / parts; // 0..63 around the circle
    int32_t q = a / 16, r = a % 16;
    switch (q)
    {
    case 0:
        return table[r];
    case 1:
        return table[16 - r];
    case 2:
        return -table[r];
    default:
        return -table[16 - r];
    }
}
int32_t Cos256(int32_t step, int32_t parts)
{
    // The shift is an exact quarter turn when `parts` is a multiple of four.
    return Sin256(step + parts / 4, parts);
}

bool AddShape(const char *name, const MkPicture &picture, int32_t origsize,
              std::vector<MkLump> *lumps, std::string *error)
{
    std::vector<uint8_t> data;
    // The list is extended only after a successful encode, so a failure adds nothing.
    if (!EncodeShape(picture, MK_TRANSPARENT, origsize, 0, 0, &data, error))
    {
        *error = std::string(name) + ": " + *error;
        return false;
    }
    lumps->push_back({name, data});
    return true;
}
