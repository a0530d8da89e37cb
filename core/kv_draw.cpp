/*
 * Draws planar, linear and packed pictures, bars and lines into the 8-bit page through drawbuffer,
 * cropping them to the bounds DrawClip derives from where drawbuffer stands in that page. A
 * picture named by lump is noted, cached with the byte-order converter of its format, and checked
 * against the lump's length; a fault ends in FatalError before a pixel is read. The Put routines
 * go straight to clipping, while their Draw counterparts first drop what InUpdateArea rules out.
 * Shaded bars draw nothing until VL_SetShadeMap has supplied the tables.
 */
#include "core/kv_draw.h"

#include <cinttypes>
#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_drawn.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"

namespace
{
constexpr int32_t SHADEDBARROW = 27;
// The view's shade tables, once loaded.
const uint8_t *barshademaps = nullptr;

// Does no bounds check, so callers clip first. Negative x or y is valid when drawbuffer points
// inside the page.
inline uint8_t *PixelAt(int32_t x, int32_t y)
{
    return drawbuffer + y * rowbytes + x;
}

// Clips the rectangle x, y, w, h to the page; false when nothing is left.
bool ClipRect(int32_t &x, int32_t &y, int32_t &w, int32_t &h)
{
    // The far edges are taken before x and y move, so cropping on the left also shortens the
    // width: with clip.x0 at 0, x = -5 and w = 10 become x = 0 and w = 5. The arguments stay
    // changed even when the result is false.
    drawclip_t clip = DrawClip();
    int32_t x2 = x + w;
    int32_t y2 = y + h;
    x = x < clip.x0 ? clip.x0 : x;
    y = y < clip.y0 ? clip.y0 : y;
    x2 = x2 > clip.x1 ? clip.x1 : x2;
    y2 = y2 > clip.y1 ? clip.y1 : y2;
    w = x2 - x;
    h = y2 - y;
    return w > 0 && h > 0;
}
} // namespace

const planarpic_t *CachePlanarPicNum(int32_t lump, int32_t tag)
{
    NoteDrawnLump(lump, DRAWN_PLANARPIC);
    const uint8_t *picture =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, tag, PicEndianConverter, 1));
    // Runs on repeated calls too, so a returned picture has its four planes inside the lump.
    const char *fault = PlanarPicFault(picture, W_LumpLength(lump));
    if (fault != nullptr)
    {
        FatalError("Lump %.8s of %s is not a planar picture: %s\n", W_GetNameForNum(lump),
                   W_GetFileNameForNum(lump), fault);
    }
    return reinterpret_cast<const planarpic_t *>(picture);
}

const planarpic_t *CachePlanarPic(const char *name, int32_t tag)
{
    return CachePlanarPicNum(W_GetNumForName(name), tag);
}

drawclip_t DrawClip()
{
    drawclip_t clip = {0, 0, SCREENWIDTH, SCREENHEIGHT};
    if (drawbuffer >= drawpagestart && drawbuffer < drawpagestart + pagebytes)
    {
        // The view moves the draw buffer into the page; the page's edges still bound drawing.
        int32_t offset = static_cast<int32_t>(drawbuffer - drawpagestart);
        // With drawbuffer 10 rows and 20 columns into the page, the bounds start at -20, -10 and
        // end 20 columns and 10 rows earlier than the full size. A drawbuffer outside the page
        // keeps the full-size bounds from 0, 0.
        int32_t row = offset / rowbytes;
        int32_t column = offset % rowbytes;
        clip = {-column, -row, SCREENWIDTH - column, SCREENHEIGHT - row};
    }
    return clip;
}

// Tests in blocks of 16 pixels, 20 across and 14 down, with x2 and y2 inclusive. An x1 of 320
// gives block 20 and is refused; an x2 of -1 shifts to -1 and is refused as well. A rectangle that
// is partly outside passes, so clipping is still needed after it.
int32_t InUpdateArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t bx1 = x1 >> 4;
    int32_t by1 = y1 >> 4;
    int32_t bx2 = x2 >> 4;
    int32_t by2 = y2 >> 4;
    if (bx1 >= 20 || by1 > 13 || bx2 < 0 || by2 < 0)
    {
        return 0;
    }
    return 1;
}

bool PlanarPicFits(const planarpic_t *picture, int32_t length)
{
    return PlanarPicFault(reinterpret_cast<const uint8_t *>(picture), length) == nullptr;
}

const char *PlanarPicFault(const uint8_t *data, int32_t length)
{
    if (data == nullptr || length < PLANARPIC_HEADER)
    {
        return "the header is cut short";
    }
    // The width byte counts groups of four pixels: 80 by 200 needs 4 * 80 * 200 = 64000 bytes. Two
    // bytes cannot overflow the product, and a zero size passes.
    if (4 * data[0] * data[1] > length - PLANARPIC_HEADER)
    {
        return "the pixels run past the end";
    }
    return nullptr;
}

const char *LinearPicFault(const uint8_t *data, int32_t length)
{
    if (data == nullptr || length < LINEARPIC_HEADER)
    {
        return "the header is cut short";
    }
    const int32_t width = ReadLES16(data);
    const int32_t height = ReadLES16(data + 2);
    // A zero width or height passes, since it needs no pixels and DrawLinearPic then draws
    // nothing.
    if (width < 0 || height < 0)
    {
        return "the width or height is negative";
    }
    if (static_cast<int64_t>(width) * height > length - LINEARPIC_HEADER)
    {
        return "the pixels run past the end";
    }
    return nullptr;
}

const char *PackedPicFault(const uint8_t *data, int32_t length)
{
    if (data == nullptr || length < PACKEDPIC_HEADER)
    {
        return "the header is cut short";
    }
    const int32_t width = ReadLES16(data);
    const int32_t height = ReadLES16(data + 2);
    // The upper limit is the size of the buffer DrawPackedPage unpacks into. Whether the runs fill
    // the picture cannot be told from the header, so a short run list passes here.
    if (width <= 0 || height <= 0 || width * height > PACKEDPIC_MAXPIXELS)
    {
        return "its size is not 1 to 64000 pixels";
    }
    return nullptr;
}

// The data holds four planes in turn, and plane p supplies columns p, p + 4, p + 8 and so on. With
// w = 2 and h = 1, bytes 2 and 3 belong to plane 1 and land at x + 1 and x + 5.
void PutPlanarPic(const uint8_t *data, int32_t w, int32_t h, int32_t x, int32_t y)
{
    drawclip_t clip = DrawClip();
    for (int32_t p = 0; p < 4; p++)
    {
        for (int32_t r = 0; r < h; r++)
        {
            int32_t sy = y + r;
            bool rowvisible = sy >= clip.y0 && sy < clip.y1;
            // The source pointer advances for hidden pixels too; otherwise the rows and planes
            // after them would be read from the wrong place.
            for (int32_t k = 0; k < w; k++, data++)
            {
                int32_t sx = x + 4 * k + p;
                if (rowvisible && sx >= clip.x0 && sx < clip.x1)
                {
                    *PixelAt(sx, sy) = *data;
                }
            }
        }
    }
}

void DrawPlanarPic(int32_t x, int32_t y, const planarpic_t *picture)
{
    int32_t w = picture->width;
    int32_t h = picture->height;
    if (InUpdateArea(x, y, x + 4 * w - 1, y + h - 1))
    {
        PutPlanarPic(PlanarPicPixels(picture), w, h, x, y);
    }
}

void DrawXYPic(int32_t x, int32_t y, int32_t lump)
{
    const planarpic_t *picture = CachePlanarPicNum(lump, PU_CACHE);
    int32_t w = picture->width;
    int32_t h = picture->height;
    // These limits are stricter than clipping: x + 4 * w may reach 319 and y + h may reach 199, so
    // a picture 320 pixels wide is refused even at x = 0.
    if (x < 0 || x + 4 * w >= 320)
    {
        FatalError("DrawXYPic: x is out of range\n");
    }
    if (y < 0 || y + h > 199)
    {
        FatalError("DrawXYPic: y is out of range\n");
    }
    PutPlanarPic(PlanarPicPixels(picture), w, h, x, y);
}

// Fills an area of columns by rows pixels with repeats of the picture. The row offset counts
// pixels, but the column offset counts groups of four, so a column offset of 1 shifts the pattern
// by 4 pixels.
void TilePlanarPic(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t columnoffset,
                   int32_t rowoffset, const planarpic_t *picture)
{
    int32_t w = picture->width;
    int32_t h = picture->height;
    if (w == 0 || h == 0 || columns <= 0 || rows <= 0)
    {
        return;
    }
    // The remainder keeps the sign of a negative offset: -1 with w = 8 stays -1 and is then raised
    // to 7. The zero test above also keeps these divisions valid.
    columnoffset %= w;
    rowoffset %= h;
    columnoffset += columnoffset < 0 ? w : 0;
    rowoffset += rowoffset < 0 ? h : 0;
    const uint8_t *pixels = PlanarPicPixels(picture);
    drawclip_t clip = DrawClip();
    for (int32_t p = 0; p < 4; p++)
    {
        const uint8_t *plane = pixels + p * w * h;
        int32_t sourcerow = rowoffset;
        for (int32_t r = 0; r < rows; r++)
        {
            int32_t sy = y + r;
            if (sy >= clip.y0 && sy < clip.y1)
            {
                const uint8_t *source = plane + sourcerow * w;
                int32_t group = columnoffset;
                // With columns = 6, plane 0 draws x and x + 4, plane 1 draws x + 1 and x + 5, and
                // planes 2 and 3 draw one column apiece. The group advances for clipped columns as
                // well, which keeps the pattern in place.
                for (int32_t sx = x + p; sx < x + columns; sx += 4)
                {
                    if (sx >= clip.x0 && sx < clip.x1)
                    {
                        *PixelAt(sx, sy) = source[group];
                    }
                    group = group + 1 == w ? 0 : group + 1;
                }
            }
            sourcerow = sourcerow + 1 == h ? 0 : sourcerow + 1;
        }
    }
}

void PutSolidBar(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    if (!ClipRect(x, y, width, height))
    {
        return;
    }
    for (int32_t r = 0; r < height; r++)
    {
        memset(PixelAt(x, y + r), colour & 0xFF, width);
    }
}

void DrawSolidBar(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    if (InUpdateArea(x, y, x + width, y + height - 1))
    {
        PutSolidBar(x, y, width, height, colour);
    }
}

// Keeps the pointer without copying, so the tables must outlive their use by PutShadedBar. Null
// turns shaded bars off.
void VL_SetShadeMap(const uint8_t *maps)
{
    barshademaps = maps;
}

void PutShadedBar(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (barshademaps == nullptr || !ClipRect(x, y, width, height))
    {
        return;
    }
    // Row 27 begins 27 * 256 = 6912 bytes in, so the tables need at least 28 rows.
    const uint8_t *shade = barshademaps + SHADEDBARROW * 256;
    for (int32_t r = 0; r < height; r++)
    {
        uint8_t *pixel = PixelAt(x, y + r);
        for (int32_t c = 0; c < width; c++)
        {
            // The new colour is looked up from the one already on the page, so drawing the same
            // bar twice shades it twice.
            pixel[c] = shade[pixel[c]];
        }
    }
}

void DrawShadedBar(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (InUpdateArea(x, y, x + width, y + height - 1))
    {
        PutShadedBar(x, y, width, height);
    }
}

// A code below 128 copies the next b + 1 bytes, one above 128 repeats the next byte 257 - b times,
// and 128 itself is skipped. The bytes 2, 10, 20, 30, 254, 7 unpack to 10, 20, 30, 7, 7, 7. The
// result is the number of pixels made, which is less than asked when the runs end early.
int32_t UnpackPackedRuns(const uint8_t *runs, int32_t length, uint8_t *out, int32_t pixels)
{
    int32_t in = 0;
    int32_t made = 0;
    while (in < length && made < pixels)
    {
        int32_t b = runs[in++];
        if (b < 128)
        {
            int32_t count = b + 1;
            // The copy is cut to what is left of both input and output. The read position still
            // moves by the full b + 1, and passing the length ends the loop.
            count = count > length - in ? length - in : count;
            count = count > pixels - made ? pixels - made : count;
            memcpy(out + made, runs + in, count);
            in += b + 1;
            made += count;
        }
        else if (b > 128)
        {
            // A repeat code in the last byte has no value after it to repeat.
            if (in >= length)
            {
                break;
            }
            int32_t count = 257 - b;
            count = count > pixels - made ? pixels - made : count;
            memset(out + made, runs[in++], count);
            made += count;
        }
    }
    return made;
}

namespace
{
// Draws the picture and leaves its 6-bit colours in palette, which must hold PALETTEBYTES;
// applying them is up to the caller. The size is tested here again because ShowPackedPicture also
// accepts a bare picture that no lump check has seen.
void DrawPackedPage(const char *caller, const uint8_t *picture, int32_t length, uint8_t *palette)
{
    if (length < PACKEDPIC_HEADER)
    {
        FatalError("%s: picture of %" PRId32 " bytes has no header\n", caller, length);
    }
    int32_t width = ReadLES16(picture);
    int32_t height = ReadLES16(picture + 2);
    if (width <= 0 || height <= 0 || width * height > PACKEDPIC_MAXPIXELS)
    {
        FatalError("%s: a picture of %" PRId32 " x %" PRId32 " does not fit\n", caller, width,
                   height);
    }
    VL_SetScreenMode(SCREEN_LAYOUT);
    VL_ClearBuffer(showbuffer, 0);
    // A copy: the cached lump keeps its 8-bit palette for the next showing.
    memcpy(palette, picture + 4, PALETTEBYTES);
    VL_PaletteTo6Bit(palette);

    uint8_t *pixels = static_cast<uint8_t *>(SafeMalloc(PACKEDPIC_MAXPIXELS));
    // Runs that end early leave the remaining pixels at colour 0 instead of uninitialised memory.
    memset(pixels, 0, PACKEDPIC_MAXPIXELS);
    UnpackPackedRuns(picture + PACKEDPIC_HEADER, length - PACKEDPIC_HEADER, pixels, width * height);
    for (int32_t r = 0; r < height; r++)
    {
        // ClipRect changes these, so they are set afresh for each row. The picture starts at
        // column 0, so the clipped x is also the number of source pixels to skip.
        int32_t x = 0;
        int32_t y = r;
        int32_t w = width;
        int32_t h = 1;
        if (ClipRect(x, y, w, h))
        {
            memcpy(PixelAt(x, y), pixels + r * width + x, w);
        }
    }
    SafeFree(pixels);
}
} // namespace

namespace
{
const uint8_t *CheckedPackedPicture(int32_t lump)
{
    NoteDrawnLump(lump, DRAWN_PACKEDPIC);
    const uint8_t *picture =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, PackedPicEndianConverter, 1));
    const char *fault = PackedPicFault(picture, W_LumpLength(lump));
    if (fault != nullptr)
    {
        FatalError("Lump %.8s of %s is not a packed picture: %s\n", W_GetNameForNum(lump),
                   W_GetFileNameForNum(lump), fault);
    }
    return picture;
}
} // namespace

void DrawPackedPictureLump(int32_t lump, uint8_t *palette)
{
    DrawPackedPage("DrawPackedPictureLump", CheckedPackedPicture(lump), W_LumpLength(lump),
                   palette);
}

void ShowPackedPicture(const uint8_t *picture, int32_t length, int32_t present)
{
    uint8_t palette[PALETTEBYTES];
    DrawPackedPage("ShowPackedPicture", picture, length, palette);
    // The refresh comes before the fade, and the fade runs whatever the value of present.
    if (present == 1)
    {
        RefreshScreen();
    }
    VL_FadeToPalette(0, 255, palette, 15);
}

void ShowPackedPictureLump(int32_t lump, int32_t present)
{
    ShowPackedPicture(CheckedPackedPicture(lump), W_LumpLength(lump), present);
}

void DrawScreenLump(int32_t lump)
{
    DrawFullScreenLump(lump);
}

void DrawFullScreenLump(int32_t lump)
{
    // A picture of the whole layout makes the page a 2-D screen.
    VL_SetScreenMode(SCREEN_LAYOUT);
    NoteDrawnLump(lump, DRAWN_LINEARPIC);
    const uint8_t *picture =
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_CACHE, LinearPicEndianConverter, 1));
    const char *fault = LinearPicFault(picture, W_LumpLength(lump));
    if (fault != nullptr)
    {
        FatalError("Lump %.8s of %s is not a linear picture: %s\n", W_GetNameForNum(lump),
                   W_GetFileNameForNum(lump), fault);
    }
    DrawLinearPic(picture, W_LumpLength(lump));
}

void DrawLinearPic(const uint8_t *picture, int32_t length)
{
    if (length < LINEARPIC_HEADER)
    {
        FatalError("DrawLinearPic: picture of %" PRId32 " bytes has no header\n", length);
    }
    int32_t width = ReadLES16(picture);
    int32_t height = ReadLES16(picture + 2);
    // Repeats the lump check for callers that pass a picture directly.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > length - LINEARPIC_HEADER)
    {
        FatalError("DrawLinearPic: a picture of %" PRId32 " x %" PRId32 " is longer than its "
                   "%" PRId32 " bytes\n",
                   width, height, length);
    }
    const uint8_t *columns = picture + LINEARPIC_HEADER;
    for (int32_t c = 0; c < width; c++)
    {
        int32_t x = c;
        int32_t y = 0;
        int32_t w = 1;
        int32_t h = height;
        // A hidden column is skipped rather than ending the loop, as later columns may still be
        // visible.
        if (!ClipRect(x, y, w, h))
        {
            continue;
        }
        // Pixels are stored column by column: with a height of 200, column 2, row 5 is at 2 * 200
        // + 5 = 405. Adding the clipped y skips rows above the bounds.
        const uint8_t *source = columns + c * height + y;
        for (int32_t r = 0; r < h; r++)
        {
            *PixelAt(x, y + r) = source[r];
        }
    }
}

// Steps along the longer axis in 16.16 fixed point and leaves out the end point. From 0, 0 to 4, 2
// the y step is 32768, so x runs 0, 1, 2, 3 while y runs 0, 0, 1, 1. Equal end points draw
// nothing, which also avoids dividing by zero.
void PlotLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    int32_t dx = x2 - x1;
    int32_t dy = y2 - y1;
    int32_t adx = dx < 0 ? -dx : dx;
    int32_t ady = dy < 0 ? -dy : dy;
    int32_t n = adx > ady ? adx : ady;
    if (n == 0)
    {
        return;
    }
    // 64-bit products: a long line's delta times 65536 passes 32 bits.
    int64_t xstep = static_cast<int64_t>(dx) * 65536 / n;
    int64_t ystep = static_cast<int64_t>(dy) * 65536 / n;
    int64_t x = static_cast<int64_t>(x1) * 65536;
    int64_t y = static_cast<int64_t>(y1) * 65536;
    drawclip_t clip = DrawClip();
    for (int32_t i = 0; i < n; i++)
    {
        int32_t px = static_cast<int32_t>(x >> 16);
        int32_t py = static_cast<int32_t>(y >> 16);
        // Clipping is done per pixel, so a line that leaves the page and returns keeps its slope.
        if (px >= clip.x0 && px < clip.x1 && py >= clip.y0 && py < clip.y1)
        {
            *PixelAt(px, py) = static_cast<uint8_t>(colour);
        }
        x += xstep;
        y += ystep;
    }
}

void RefreshScreen()
{
    VL_UpdateVideoSurface();
}

void SetScreenBorderColour(int32_t)
{
}
