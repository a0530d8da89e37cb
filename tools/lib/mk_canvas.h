#pragma once
// A picture painted in ramps: every pixel is a ramp (mk_colour.h) and a brightness 0..255
// along it, so recipes shade with plain additions and the result stays inside the ramps the
// light tables were built for. Coordinates wrap around, so textures tile.
#include <cstdint>
#include <vector>

struct MkCanvas
{
    int32_t width;
    int32_t height;
    std::vector<uint8_t> ramp;
    std::vector<int32_t> value; // clamped to 0..255 only when converted
};

MkCanvas CanvasMake(int32_t width, int32_t height, int32_t ramp, int32_t value);

int32_t CanvasWrapIndex(const MkCanvas &c, int32_t x, int32_t y);
void CanvasSet(MkCanvas &c, int32_t x, int32_t y, int32_t ramp, int32_t value);
void CanvasSetValue(MkCanvas &c, int32_t x, int32_t y, int32_t value);
void CanvasAdd(MkCanvas &c, int32_t x, int32_t y, int32_t delta);
int32_t CanvasValue(const MkCanvas &c, int32_t x, int32_t y);
int32_t CanvasRamp(const MkCanvas &c, int32_t x, int32_t y);

void CanvasFill(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp,
                int32_t value);
void CanvasAddRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t delta);
void CanvasSetRampRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ramp);
// Raised edges lit from the top left: the outer `size` pixels of the top and left sides gain
// `light`, those of the bottom and right lose `dark`. Negative values sink the rectangle.
void CanvasBevel(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                 int32_t light, int32_t dark);
// Lines; the box outlines a rectangle.
void CanvasLine(MkCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ramp,
                int32_t value);
void CanvasAddLine(MkCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t delta);
// Disc of radius r (in pixels) around the pixel centre (cx, cy); the shaded form lights its top
// left and darkens its bottom right by `relief`.
void CanvasDisc(MkCanvas &c, int32_t cx, int32_t cy, int32_t r, int32_t ramp, int32_t value,
                int32_t relief);
// A domed rivet or bolt head, 3 pixels across from (x, y).
void CanvasRivet(MkCanvas &c, int32_t x, int32_t y, int32_t ramp, int32_t value);
// Adds ((noise - 32768) * amount) >> 15 of tileable fractal noise to every pixel.
void CanvasNoise(MkCanvas &c, uint32_t seed, int32_t cellsx, int32_t cellsy, int32_t octaves,
                 int32_t amount);
// The same limited to a rectangle (the noise is still sampled at the canvas position).
void CanvasNoiseRect(MkCanvas &c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed,
                     int32_t cellsx, int32_t cellsy, int32_t octaves, int32_t amount);
// Random single-pixel speckles: `count` pixels each moved by -amount..amount.
void CanvasSpeckle(MkCanvas &c, uint32_t seed, int32_t count, int32_t amount);

// Palette index of a pixel, dithered between the two nearest ramp steps.
uint8_t CanvasIndex(const MkCanvas &c, int32_t x, int32_t y);
// Column after column (the wall and sky layout) and row after row.
std::vector<uint8_t> CanvasColumns(const MkCanvas &c);
std::vector<uint8_t> CanvasRows(const MkCanvas &c);
