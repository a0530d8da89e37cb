/*
 * Builds shape lumps from plain descriptions and sets up a view simple enough for tests to work
 * out pixels by hand. ShapeBytes turns a description into the bytes of a lump, and OpenTestLumps
 * puts such lumps into an archive the drawers can read from. SetScaleTestView sets the view
 * globals and swaps in a known shade table, which RestoreScaleTestShades must undo. Between the
 * two, a test clears the page, draws, and reads the result back with PagePixel or PageText.
 */
#include "test_scale_fixture.h"

#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "kv_testarchive.h"
#include "view/kv_cast.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"

namespace
{
uint8_t testshades[32 * 256];
bool shadessaved = false;
uint8_t *savedshademaps = nullptr;
int32_t savedshademaprows = 0;
int32_t savedlightdim = 0;

// Overwrites two bytes that must already be there; it does not make the vector longer.
void Put16(std::vector<uint8_t> &out, size_t at, int32_t value)
{
    WriteLE16(&out[at], static_cast<uint16_t>(value));
}
} // namespace

std::vector<uint8_t> ShapeBytes(const testshape_t &shape)
{
    int32_t header = shape.translucent ? 12 : 10;
    // The offset table is reserved first, since each offset is known only when its column is
    // appended.
    std::vector<uint8_t> out(static_cast<size_t>(header + 2 * shape.columns.size()), 0);
    Put16(out, 0, shape.origsize);
    Put16(out, 2, shape.width);
    Put16(out, 4, shape.height);
    Put16(out, 6, shape.leftoffset);
    Put16(out, 8, shape.topoffset);
    if (shape.translucent)
    {
        Put16(out, 10, shape.translevel);
    }
    for (size_t i = 0; i < shape.columns.size(); i++)
    {
        // The present size is where this column will start: for three columns with posts of 7, 5
        // and 8 bytes the offsets are 16, 23 and 28.
        Put16(out, header + 2 * i, static_cast<int32_t>(out.size()));
        for (const testrun_t &run : shape.columns[i])
        {
            out.push_back(static_cast<uint8_t>(run.top));
            // A translucent run has the mark 0xFE in place of texels.
            if (run.texels.empty() && run.length >= 0)
            {
                out.push_back(static_cast<uint8_t>(run.length));
                out.push_back(0xFE);
                continue;
            }
            out.push_back(static_cast<uint8_t>(run.texels.size()));
            out.insert(out.end(), run.texels.begin(), run.texels.end());
        }
        // 255 ends the column, so no run may have 255 as its top.
        out.push_back(255);
    }
    return out;
}

// The height must not exceed 255, as each column is one run and its length is stored in one byte.
testshape_t BlockShape(int32_t width, int32_t height, uint8_t colour, int16_t origsize)
{
    testshape_t shape;
    shape.origsize = origsize;
    shape.width = static_cast<int16_t>(width);
    shape.height = static_cast<int16_t>(height);
    for (int32_t i = 0; i < width; i++)
    {
        shape.columns.push_back({{0, std::vector<uint8_t>(static_cast<size_t>(height), colour)}});
    }
    return shape;
}

int32_t OpenTestLumps(const TempDir &dir, const std::vector<testlump_t> &lumps)
{
    return OpenTestArchive(dir, lumps, SAMPLE_FIRST);
}

void SetScaleTestView(int32_t width, int32_t height)
{
    VL_SetupPage();
    drawbuffer = drawpagestart;
    viewwidth = width;
    viewheight = height;
    viewcenterx = width / 2;
    viewcentery = height / 2;
    viewcenteryfrac = viewcentery << 16;
    projscale = viewcenterx;
    wallheightscale = static_cast<uint32_t>(16 * viewcenterx) << 18;
    // 1.0 in 16.16 from a height of 168 up; a height of 100 gives 39009, about 0.6.
    weaponscale = ((height < 168 ? height : 168) << 16) / 168;
    for (int32_t r = 0; r < 32; r++)
    {
        for (int32_t c = 0; c < 256; c++)
        {
            // Except in row 16 the result depends on the row alone, so a pixel tells which row was
            // used.
            testshades[r * 256 + c] = static_cast<uint8_t>(r == 16 ? c : SHADEDCOLOUR + r);
        }
    }
    // A test may call this twice; saving again would replace the real table with the test one.
    if (!shadessaved)
    {
        savedshademaps = shademaps;
        savedshademaprows = shademaprows;
        savedlightdim = lightdim;
        shadessaved = true;
    }
    shademaps = testshades;
    shademaprows = 32;
    // Light dimming off: every sprite, post and weapon takes row 16, the identity here.
    lightdim = 1;
    // With all heights at 0 no wall hides a sprite until a test sets some.
    for (wallpost_t &post : wallposts)
    {
        post = {};
    }
}

void RestoreScaleTestShades()
{
    if (shadessaved)
    {
        shademaps = savedshademaps;
        shademaprows = savedshademaprows;
        lightdim = savedlightdim;
        shadessaved = false;
    }
}

void ClearTestPage(uint8_t colour)
{
    memset(drawpagestart, colour, static_cast<size_t>(SCREENBYTES));
}

uint8_t PagePixel(int32_t x, int32_t y)
{
    return drawpagestart[y * SCREENWIDTH + x];
}

// Both corners are included. Colours 1 to 26 become a to z, the background a dot and the rest #.
std::string PageText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t background)
{
    std::string text;
    for (int32_t y = y0; y <= y1; y++)
    {
        for (int32_t x = x0; x <= x1; x++)
        {
            uint8_t p = PagePixel(x, y);
            text +=
                p == background ? '.' : (p >= 1 && p <= 26 ? static_cast<char>('a' + p - 1) : '#');
        }
        text += '\n';
    }
    return text;
}
