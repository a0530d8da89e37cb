#pragma once
// The fixture of the view tests: the sample archive and view tables, a fake clock, a page
// filled with a sentinel colour, coded textures and one call that draws the walls of a view.
#include <cstdint>
#include <string>
#include <vector>

#include "kv_testsupport.h"
#include "kv_viewscene.h"

// Never a colour the renderer writes in these tests.
constexpr uint8_t SENTINEL = 0xFE;

struct ViewTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;

    // The walls of one frame from (x, y) facing angle, into the window of the page.
    void RenderWallsFrom(int32_t x, int32_t y, int32_t angle);
    void FillPage(uint8_t colour);
    uint8_t ViewPixel(int32_t column, int32_t row) const;
    // The first page pixel outside the window that is not the sentinel, as "(x, y)", or "".
    std::string WrittenOutsideView() const;

    // Overwrites a wall lump in the cache (locked) with texel = first + texture column.
    int32_t CodeTexture(int32_t lump, uint8_t first);
    std::vector<int32_t> codedlumps;
};

// A wall lump of the sample archive, counted from "WALLSTRT".
int32_t WallTextureLump(int32_t n);
// Tile centre in 16.16.
inline int32_t TileCentre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}
// 64-bit FNV-1a of the whole page.
uint64_t PageHash();
// Writes the page with the sample palette as a PPM next to the test binary and, when the
// converter is there, a PNG; returns the path written.
std::string DumpPageImage(const std::string &name);
