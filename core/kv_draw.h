#pragma once
// 2-D drawing into the draw buffer: planar, packed and linear pictures, bars, tiles and lines.
#include <cstddef>
#include <cstdint>

// A planar picture lump: four planes of every fourth column follow the two header bytes.
struct planarpic_t
{
    uint8_t width;  // in 4-pixel units
    uint8_t height; // rows
};
static_assert(sizeof(planarpic_t) == 2);
constexpr int32_t PLANARPIC_HEADER = 2;

inline const uint8_t *PlanarPicPixels(const planarpic_t *picture)
{
    return reinterpret_cast<const uint8_t *>(picture) + PLANARPIC_HEADER;
}

// A packed picture lump: width, height (int16), an 8-bit palette, then PackBits rows.
constexpr int32_t PACKEDPIC_HEADER = 772;
constexpr int32_t PACKEDPIC_MAXPIXELS = 64000;

// A linear picture lump: width, height and two more int16, then the pixels column by column.
constexpr int32_t LINEARPIC_HEADER = 8;

// The 320 by 224 area that the update test accepts.
int32_t InUpdateArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void PutPlanarPic(const uint8_t *data, int32_t w, int32_t h, int32_t x, int32_t y);
void DrawPlanarPic(int32_t x, int32_t y, const planarpic_t *picture);
void DrawXYPic(int32_t x, int32_t y, int32_t lump);
// columns is the width of the filled area in pixels.
void TilePlanarPic(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t columnoffset,
                   int32_t rowoffset, const planarpic_t *picture);
// True when a lump of length bytes holds the whole planar picture its header describes.
bool PlanarPicFits(const planarpic_t *picture, int32_t length);
// Why length bytes of data are not a whole picture of each kind; null when they are.
const char *PlanarPicFault(const uint8_t *data, int32_t length);
const char *LinearPicFault(const uint8_t *data, int32_t length);
const char *PackedPicFault(const uint8_t *data, int32_t length);
// Cache a planar picture lump and check it against its length (fatal when it is short).
const planarpic_t *CachePlanarPicNum(int32_t lump, int32_t tag);
const planarpic_t *CachePlanarPic(const char *name, int32_t tag);

void PutSolidBar(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
void DrawSolidBar(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
// The shaded bars darken through row 27 of these shade tables (256 bytes a row); the loader
// of the colour maps sets them. Without them a shaded bar draws nothing.
void VL_SetShadeMap(const uint8_t *maps);
void PutShadedBar(int32_t x, int32_t y, int32_t width, int32_t height);
void DrawShadedBar(int32_t x, int32_t y, int32_t width, int32_t height);

// Decodes the runs of a packed picture into at most pixels bytes; returns the bytes decoded.
int32_t UnpackPackedRuns(const uint8_t *runs, int32_t length, uint8_t *out, int32_t pixels);
void ShowPackedPicture(const uint8_t *picture, int32_t length, int32_t present);
void ShowPackedPictureLump(int32_t lump, int32_t present);
// The full-screen picture of a packed-picture lump on the page, as ShowPackedPictureLump draws
// it, without showing it or changing the colours: its 6-bit palette (768 bytes) is given back.
void DrawPackedPictureLump(int32_t lump, uint8_t *palette);

void DrawScreenLump(int32_t lump);
void DrawFullScreenLump(int32_t lump);
// Copies a linear picture of length bytes to the top-left of the draw buffer.
void DrawLinearPic(const uint8_t *picture, int32_t length);

void PlotLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void RefreshScreen();
void SetScreenBorderColour(int32_t colour);

// The part of the page around the draw buffer that drawing may touch, in draw-buffer
// coordinates: x0 <= x < x1, y0 <= y < y1.
struct drawclip_t
{
    int32_t x0, y0, x1, y1;
};
drawclip_t DrawClip();
