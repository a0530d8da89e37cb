/*
 * Checks the drawing of pictures, tiles, bars and lines pixel by pixel. A DrawTest case starts
 * from a page filled with BACKGROUND, builds a picture lump in memory where it needs one, and
 * calls the drawing function. Most cases also paint the expected result into a Page with a plain
 * formula and compare the whole screen with it, so a stray write on the page fails as surely as a
 * missing one. The decoder of packed runs is tested apart, on ordinary buffers.
 */
#include <cstring>
#include <vector>

#include "core/kv_draw.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"

namespace
{
constexpr uint8_t BACKGROUND = 0xEE;

// A page the tests draw the expected picture into.
struct Page
{
    std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREENBYTES, BACKGROUND);
    // Drops points off the page, so a test can pass unclipped coordinates and still get the
    // clipped picture it expects.
    void Put(int32_t x, int32_t y, uint8_t value)
    {
        if (x >= 0 && x < SCREENWIDTH && y >= 0 && y < SCREENHEIGHT)
        {
            pixels[y * SCREENWIDTH + x] = value;
        }
    }
};

struct DrawTest : ::testing::Test
{
    void SetUp() override
    {
        VL_SetupPage();
        VL_ClearBuffer(drawbuffer, BACKGROUND);
    }
    void TearDown() override
    {
        // One test moves drawbuffer into the page; later tests expect it at the first pixel.
        drawbuffer = drawpagestart;
    }
    // Compares the whole screen page; reports the first differing pixel.
    void ExpectPage(const Page &expected, const char *what)
    {
        // Reads from drawpagestart, so a moved draw buffer does not shift the comparison. Stopping
        // at the first difference keeps one fault from reporting thousands of pixels.
        for (int32_t i = 0; i < SCREENBYTES; i++)
        {
            if (drawpagestart[i] != expected.pixels[i])
            {
                ADD_FAILURE() << what << ": pixel (" << i % SCREENWIDTH << ", " << i / SCREENWIDTH
                              << ") is " << int(drawpagestart[i]) << ", expected "
                              << int(expected.pixels[i]);
                return;
            }
        }
    }
};

// A planar picture of w units by h rows whose pixel (x, y) is 1 + x + 16 * y.
std::vector<uint8_t> PlanarFixture(int32_t w, int32_t h)
{
    // Two size bytes, then four planes of w * h bytes, where a unit is four pixels wide. Plane p
    // holds the columns p, p + 4 and so on: with w = 2, row 0 of plane 1 holds 2 and 6, the values
    // of x = 1 and x = 5.
    std::vector<uint8_t> lump(2 + 4 * w * h);
    lump[0] = static_cast<uint8_t>(w);
    lump[1] = static_cast<uint8_t>(h);
    size_t i = 2;
    for (int32_t p = 0; p < 4; p++)
    {
        for (int32_t r = 0; r < h; r++)
        {
            for (int32_t k = 0; k < w; k++)
            {
                lump[i++] = static_cast<uint8_t>(1 + 4 * k + p + 16 * r);
            }
        }
    }
    return lump;
}

// Returns a view into the vector, not a copy, so the lump must outlive the pointer.
const planarpic_t *AsPlanar(const std::vector<uint8_t> &lump)
{
    return reinterpret_cast<const planarpic_t *>(lump.data());
}

void ExpectPlanar(Page &page, int32_t w, int32_t h, int32_t x, int32_t y)
{
    for (int32_t r = 0; r < h; r++)
    {
        for (int32_t c = 0; c < 4 * w; c++)
        {
            page.Put(x + c, y + r, static_cast<uint8_t>(1 + c + 16 * r));
        }
    }
}
} // namespace

TEST_F(DrawTest, PlanarPictureLandsColumnByPlaneAndClipsAtEveryEdge)
{
    // The picture is 8 by 3 pixels, and several offsets cut through a group of four, so clipping
    // has to work by pixel and not by unit. At (-7, -2) only column 7 of row 2 remains, value 1 +
    // 7 + 32 = 40 at the page's corner.
    std::vector<uint8_t> lump = PlanarFixture(2, 3);
    struct Case
    {
        int32_t x, y;
        const char *where;
    };
    const Case cases[] = {
        {5, 4, "inside"},
        {-3, 1, "left edge"},
        {1, -2, "top edge"},
        {SCREENWIDTH - 5, 7, "right edge"},
        {9, SCREENHEIGHT - 1, "bottom edge"},
        {-7, -2, "top-left corner"},
        {SCREENWIDTH - 1, SCREENHEIGHT - 2, "bottom-right corner"},
        {-8, 0, "wholly left"},
        {SCREENWIDTH, 0, "wholly right"},
        {0, SCREENHEIGHT + 5, "wholly below"},
    };
    for (const Case &c : cases)
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        Page expected;
        ExpectPlanar(expected, 2, 3, c.x, c.y);
        PutPlanarPic(PlanarPicPixels(AsPlanar(lump)), 2, 3, c.x, c.y);
        ExpectPage(expected, c.where);
    }
}

TEST_F(DrawTest, DrawPlanarPicAsksTheUpdateArea)
{
    std::vector<uint8_t> lump = PlanarFixture(1, 2);
    struct Case
    {
        int32_t x, y;
        bool draws;
    };
    // Unlike PutPlanarPic, which clips at the page edges, this call first asks whether the picture
    // touches the area of x 0 to 319 and y 0 to 223.
    for (Case c : {Case{320, 0, false}, Case{0, 224, false}, Case{0, 210, true},
                   Case{-4, -2, false}, Case{-3, -1, true}, Case{319, 223, true}})
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        Page expected;
        if (c.draws)
        {
            ExpectPlanar(expected, 1, 2, c.x, c.y);
        }
        DrawPlanarPic(c.x, c.y, AsPlanar(lump));
        ExpectPage(expected, "DrawPlanarPic");
    }
}

TEST(UpdateArea, AcceptsRectanglesTouchingTheLayoutArea)
{
    struct Case
    {
        int32_t x1, y1, x2, y2, result;
    };
    // Both corners are inclusive: a rectangle ending at (0, 0) touches the area, one ending at x =
    // -1 does not. The case from -50 to 500 has both corners outside yet crosses the area, so
    // testing corners alone would fail.
    for (Case c : {Case{0, 0, 10, 10, 1}, Case{319, 223, 400, 400, 1}, Case{320, 0, 330, 5, 0},
                   Case{0, 224, 5, 230, 0}, Case{-10, -10, -1, 5, 0}, Case{-10, -10, 0, 0, 1},
                   Case{-50, 100, 500, 101, 1}, Case{5, -9, 9, -1, 0}})
    {
        EXPECT_EQ(InUpdateArea(c.x1, c.y1, c.x2, c.y2), c.result)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawTest, PlanarPicFitsChecksTheLumpLength)
{
    // The lump needs 2 + 4 * 3 * 5 = 62 bytes, so 61 is refused. A length of 1 cannot even hold
    // both size bytes.
    std::vector<uint8_t> lump = PlanarFixture(3, 5);
    EXPECT_TRUE(PlanarPicFits(AsPlanar(lump), static_cast<int32_t>(lump.size())));
    EXPECT_FALSE(PlanarPicFits(AsPlanar(lump), static_cast<int32_t>(lump.size()) - 1));
    EXPECT_FALSE(PlanarPicFits(AsPlanar(lump), 1));
}

TEST_F(DrawTest, TileRepeatsThePictureFromItsOffsets)
{
    std::vector<uint8_t> lump = PlanarFixture(2, 3); // 8 by 3 pixels
    struct Case
    {
        int32_t columnoffset, rowoffset;
    };
    // The column offset counts groups of four pixels, the row offset single rows, and both wrap.
    // With offsets 3 and 1 the first pixel comes from group 3 % 2 = 1 and row 1, value 1 + 4 + 16
    // = 21. The width of 22 ends inside a group.
    for (Case c : {Case{0, 0}, Case{2 + 1, 1}, Case{5, 7}})
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        const int32_t x = 4, y = 2, width = 22, rows = 7;
        Page expected;
        for (int32_t r = 0; r < rows; r++)
        {
            for (int32_t px = 0; px < width; px++)
            {
                int32_t group = (c.columnoffset + px / 4) % 2;
                int32_t sourcex = 4 * group + px % 4;
                int32_t sourcey = (c.rowoffset + r) % 3;
                expected.Put(x + px, y + r, static_cast<uint8_t>(1 + sourcex + 16 * sourcey));
            }
        }
        TilePlanarPic(x, y, width, rows, c.columnoffset, c.rowoffset, AsPlanar(lump));
        ExpectPage(expected, "tile");
    }
}

TEST_F(DrawTest, TileClipsAndRefusesAnEmptyPicture)
{
    std::vector<uint8_t> lump = PlanarFixture(1, 1);
    // Starting at x = -6, page column 0 shows tile column 6 % 4 = 2, so clipping must not restart
    // the pattern at the edge.
    TilePlanarPic(-6, SCREENHEIGHT - 2, SCREENWIDTH + 12, 9, 0, 0, AsPlanar(lump));
    Page expected;
    for (int32_t y = SCREENHEIGHT - 2; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            expected.Put(x, y, static_cast<uint8_t>(1 + (x + 6) % 4));
        }
    }
    ExpectPage(expected, "clipped tile");

    // A width or height of 0 leaves nothing to wrap by, and these lumps hold no pixels after the
    // sizes. The page is not cleared first, so it must still show the tile drawn above.
    std::vector<uint8_t> empty = {0, 4};
    std::vector<uint8_t> flat = {3, 0};
    TilePlanarPic(0, 0, 16, 4, 1, 1, AsPlanar(empty));
    TilePlanarPic(0, 0, 16, 4, 1, 1, AsPlanar(flat));
    ExpectPage(expected, "empty tiles draw nothing");
}

TEST_F(DrawTest, BarsFillAndShadeInsideThePage)
{
    // Only table 27 of the 32 is filled, halving each colour; the others stay 0, so shading
    // through another table would show as 0.
    std::vector<uint8_t> shades(32 * 256);
    for (int32_t i = 0; i < 256; i++)
    {
        shades[27 * 256 + i] = static_cast<uint8_t>(i / 2);
    }
    VL_SetShadeMap(shades.data());

    Page expected;
    PutSolidBar(-5, -5, 10, 8, 3);
    PutSolidBar(SCREENWIDTH - 2, SCREENHEIGHT - 1, 50, 50, 4);
    PutSolidBar(30, 30, 0, 5, 9);
    PutShadedBar(0, 1, 3, 4);
    for (int32_t y = 0; y < 3; y++)
    {
        for (int32_t x = 0; x < 5; x++)
        {
            expected.Put(x, y, 3);
        }
    }
    expected.Put(SCREENWIDTH - 2, SCREENHEIGHT - 1, 4);
    expected.Put(SCREENWIDTH - 1, SCREENHEIGHT - 1, 4);
    // The shaded bar covers rows 1 to 4: the first two lie on the solid bar, where 3 / 2 = 1, the
    // others on the background.
    for (int32_t y = 1; y < 5; y++)
    {
        for (int32_t x = 0; x < 3; x++)
        {
            expected.Put(x, y, y < 3 ? 1 : BACKGROUND / 2);
        }
    }
    ExpectPage(expected, "bars");

    DrawSolidBar(320, 10, 4, 4, 8);
    DrawShadedBar(10, 224, 4, 4);
    ExpectPage(expected, "bars outside the update area");
    // Also drops the pointer to shades before that vector is destroyed.
    VL_SetShadeMap(nullptr);
    PutShadedBar(0, 0, 8, 8);
    ExpectPage(expected, "no shade tables, no shaded bar");
}

TEST_F(DrawTest, DrawingFollowsAMovedDrawBufferButStaysOnThePage)
{
    // The view moves the draw buffer to its window; the page's edges still hold.
    drawbuffer = drawpagestart + 5 * rowbytes + 7;
    // The bar must fill the part of the page above and left of the moved origin too, so clipping
    // goes by the page and not by drawbuffer. Below, (0, 0) lands on column 7 of row 5.
    PutSolidBar(-1000, -1000, 5000, 5000, 6);
    Page expected;
    std::fill(expected.pixels.begin(), expected.pixels.end(), 6);
    ExpectPage(expected, "moved draw buffer");
    VL_ClearBuffer(drawpagestart, BACKGROUND);
    PutSolidBar(0, 0, 1, 1, 2);
    Page one;
    one.Put(7, 5, 2);
    ExpectPage(one, "origin of a moved draw buffer");
}

TEST(PackedRuns, DecodeAsOneStreamWithinBothBounds)
{
    struct Case
    {
        const char *what;
        std::vector<uint8_t> runs;
        int32_t pixels;
        std::vector<uint8_t> out;
    };
    // A control byte n below 128 copies the next n + 1 bytes, one above 128 repeats the next byte
    // 257 - n times. So 255 1, 0 2, 252 3 gives two 1s, one 2 and five 3s, 8 pixels. Output stops
    // at the pixel count or at the end of the runs.
    const Case cases[] = {
        {"literal", {2, 7, 8, 9}, 3, {7, 8, 9}},
        {"repeat", {254, 5}, 3, {5, 5, 5}},
        {"128 is skipped", {128, 0, 4, 128, 255, 6}, 3, {4, 6, 6}},
        {"runs cross rows", {255, 1, 0, 2, 252, 3}, 8, {1, 1, 2, 3, 3, 3, 3, 3}},
        {"repeat cut at the picture", {129, 9}, 4, {9, 9, 9, 9}},
        {"literal cut at the picture", {3, 1, 2, 3, 4, 254, 8}, 2, {1, 2}},
        {"literal cut at the lump", {5, 1, 2}, 6, {1, 2}},
        {"repeat without its byte", {1, 4, 4, 200}, 6, {4, 4}},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> out(64, 0xAA);
        int32_t made = UnpackPackedRuns(c.runs.data(), static_cast<int32_t>(c.runs.size()),
                                        out.data(), c.pixels);
        // Must stop the test on a mismatch, since made bounds the range read next.
        ASSERT_EQ(made, static_cast<int32_t>(c.out.size())) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + made), c.out) << c.what;
        EXPECT_EQ(out[made], 0xAA) << c.what << ": wrote past what it decoded";
    }
}

namespace
{
std::vector<uint8_t> PackedFixture(int16_t w, int16_t h, std::vector<uint8_t> runs)
{
    // Sizes are 16 bits, low byte first, and the palette starts at offset 4. Its entry k is 255 -
    // k % 256, so the first is 255 and the last 0.
    std::vector<uint8_t> lump(PACKEDPIC_HEADER);
    lump[0] = static_cast<uint8_t>(w);
    lump[1] = static_cast<uint8_t>(w >> 8);
    lump[2] = static_cast<uint8_t>(h);
    lump[3] = static_cast<uint8_t>(h >> 8);
    for (int32_t k = 0; k < 768; k++)
    {
        lump[4 + k] = static_cast<uint8_t>(255 - k % 256);
    }
    lump.insert(lump.end(), runs.begin(), runs.end());
    return lump;
}
} // namespace

TEST_F(DrawTest, PackedPictureShowsTopLeftAndFadesToItsPalette)
{
    StartTestZones();
    // Set beforehand so that the 0 checked below is the work of ShowPackedPicture.
    palettefaded = 1;
    // 3 by 2: row 0 = 1 2 3, row 1 = 4 4 4 (a literal of 3 then a repeat of 3).
    std::vector<uint8_t> lump = PackedFixture(3, 2, {2, 1, 2, 3, 254, 4});
    std::vector<uint8_t> before(lump);
    ShowPackedPicture(lump.data(), static_cast<int32_t>(lump.size()), 0);
    Page expected;
    std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
    expected.Put(0, 0, 1);
    expected.Put(1, 0, 2);
    expected.Put(2, 0, 3);
    expected.Put(0, 1, 4);
    expected.Put(1, 1, 4);
    expected.Put(2, 1, 4);
    ExpectPage(expected, "packed picture");
    uint8_t shown[768];
    VL_ReadPalette6Bit(shown);
    EXPECT_EQ(shown[0], 255 >> 2);
    EXPECT_EQ(shown[767], (255 - 767 % 256) >> 2);
    EXPECT_EQ(palettefaded, 0);
    EXPECT_EQ(lump, before) << "the lump's own palette must stay 8-bit";
}

TEST_F(DrawTest, PackedPictureWiderThanThePageIsClipped)
{
    StartTestZones();
    std::vector<uint8_t> runs;
    // Builds one row from repeats of at most 128 pixels, encoded as 257 - 128 = 129. A remainder
    // of 1 would wrap to 0, a literal of one byte, which decodes to the same pixel.
    for (int32_t left = SCREENWIDTH + 20; left > 0; left -= 128)
    {
        runs.push_back(static_cast<uint8_t>(257 - (left < 128 ? left : 128)));
        runs.push_back(5);
    }
    std::vector<uint8_t> lump = PackedFixture(SCREENWIDTH + 20, 1, runs);
    ShowPackedPicture(lump.data(), static_cast<int32_t>(lump.size()), 0);
    EXPECT_EQ(drawpagestart[SCREENWIDTH - 1], 5);
    EXPECT_EQ(drawpagestart[SCREENWIDTH], 0) << "row 1 must not receive the overhang";
}

TEST_F(DrawTest, DamagedPackedPicturesAreRefused)
{
    std::vector<uint8_t> big = PackedFixture(320, 201, {});
    EXPECT_FATAL(ShowPackedPicture(big.data(), static_cast<int32_t>(big.size()), 0),
                 "ShowPackedPicture: a picture of 320 x 201 does not fit");
    std::vector<uint8_t> negative = PackedFixture(-3, 2, {});
    EXPECT_FATAL(ShowPackedPicture(negative.data(), static_cast<int32_t>(negative.size()), 0),
                 "does not fit");
    // 700 bytes are fewer than the sizes and palette take, 4 + 768, so the length is checked
    // before the size that failed above.
    EXPECT_FATAL(ShowPackedPicture(big.data(), 700, 0), "has no header");
}

namespace
{
std::vector<uint8_t> LinearFixture(int16_t w, int16_t h)
{
    // Pixels are stored column after column: in a 3 by 2 picture, column 1 row 1 is byte 1 * 2 + 1
    // = 3 after the header, value 3 + 5 = 8.
    std::vector<uint8_t> lump(LINEARPIC_HEADER + w * h);
    lump[0] = static_cast<uint8_t>(w);
    lump[1] = static_cast<uint8_t>(w >> 8);
    lump[2] = static_cast<uint8_t>(h);
    lump[3] = static_cast<uint8_t>(h >> 8);
    for (int32_t c = 0; c < w; c++)
    {
        for (int32_t r = 0; r < h; r++)
        {
            lump[LINEARPIC_HEADER + c * h + r] = static_cast<uint8_t>(c * 3 + r * 5);
        }
    }
    return lump;
}
} // namespace

TEST_F(DrawTest, LinearPictureCopiesColumnsClippedToThePage)
{
    struct Case
    {
        int16_t w, h;
    };
    for (Case c : {Case{3, 2}, Case{static_cast<int16_t>(SCREENWIDTH + 3),
                                    static_cast<int16_t>(SCREENHEIGHT + 2)}})
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        std::vector<uint8_t> lump = LinearFixture(c.w, c.h);
        DrawLinearPic(lump.data(), static_cast<int32_t>(lump.size()));
        Page expected;
        for (int32_t x = 0; x < c.w; x++)
        {
            for (int32_t y = 0; y < c.h; y++)
            {
                expected.Put(x, y, static_cast<uint8_t>(x * 3 + y * 5));
            }
        }
        ExpectPage(expected, "linear picture");
    }
    std::vector<uint8_t> lump = LinearFixture(4, 4);
    EXPECT_FATAL(DrawLinearPic(lump.data(), static_cast<int32_t>(lump.size()) - 1),
                 "is longer than its");
}

TEST_F(DrawTest, LinesStopBeforeTheirEndAndClip)
{
    struct Case
    {
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    // A line has as many points as its longer side, without the end point, so equal ends draw
    // nothing. From (0, 0) to (2, 4) y takes four steps and x moves on every second one. Clipping
    // drops points without moving the others: (-2, -2) to (1, 1) keeps only (0, 0).
    const Case cases[] = {
        {10, 10, 13, 10, {{10, 10}, {11, 10}, {12, 10}}},
        {5, 5, 5, 5, {}},
        {2, 2, 5, -1, {{2, 2}, {3, 1}, {4, 0}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {SCREENWIDTH - 2, 3, SCREENWIDTH + 3, 3, {{SCREENWIDTH - 2, 3}, {SCREENWIDTH - 1, 3}}},
        {-2, -2, 1, 1, {{0, 0}}},
    };
    for (const Case &c : cases)
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        Page expected;
        for (auto [x, y] : c.points)
        {
            expected.Put(x, y, 7);
        }
        PlotLine(c.x1, c.y1, c.x2, c.y2, 7);
        ExpectPage(expected, "line");
    }
}
