#pragma once
// Shapes built from runs, a small lump archive for them, and a view set up without the view
// tables: what the scaler and sprite tests draw with.
#include <cstdint>
#include <string>
#include <vector>

#include "kv_testsupport.h"
#include "lib/mk_art.h"

struct testrun_t
{
    int32_t top;
    std::vector<uint8_t> texels; // empty with translucent set: a translucent run
    int32_t length = -1;         // the run's length when it carries no texels
};

struct testshape_t
{
    int16_t origsize = 64;
    int16_t width = 0;
    int16_t height = 0;
    int16_t leftoffset = 0;
    int16_t topoffset = 0;
    bool translucent = false;
    int16_t translevel = 0;
    std::vector<std::vector<testrun_t>> columns;
};

// The lump bytes of a shape: header, column offsets, then each column's runs and its end.
std::vector<uint8_t> ShapeBytes(const testshape_t &shape);
// A width x height block of one colour: every column one run.
testshape_t BlockShape(int32_t width, int32_t height, uint8_t colour, int16_t origsize = 64);

using testlump_t = MkLump;

// Opens the sample archive followed by an archive of these lumps, so that tests of the view
// that run later in the same program still find the sample; returns the first test lump.
int32_t OpenTestLumps(const TempDir &dir, const std::vector<testlump_t> &lumps);

// Shade rows: row 16 is the identity, every other row r maps every colour to 100 + r.
constexpr uint8_t SHADEDCOLOUR = 100;
// The view window at the page's top-left, no walls in front, the sample projection.
void SetScaleTestView(int32_t width, int32_t height);
// Puts back the shade tables and light state SetScaleTestView replaced.
void RestoreScaleTestShades();
// Every pixel of the page set to colour.
void ClearTestPage(uint8_t colour);
uint8_t PagePixel(int32_t x, int32_t y);
// Rows y0..y1 of columns x0..x1 as text, one character per pixel: '.' for the background
// colour, else 'a' + (pixel - 1) for pixels 1..26, '#' for anything else.
std::string PageText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t background);
