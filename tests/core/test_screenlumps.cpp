/*
 * Draws text windows, pictures, screens and fonts from small archives built in memory, and runs
 * the line editor on queued keys. The ScreenLumps fixture prepares the zones and a page filled
 * with one background colour; a test then opens its lumps, draws, and reads single pixels of
 * drawbuffer. The EditLoop fixture needs no archive: it builds a font in memory and empties the
 * key queue, and each test queues all its keys before calling the editor. Both work on shared
 * globals such as drawbuffer and activefont.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "lib/mk_fonts.h"
#include "lib/mk_pics.h"

namespace
{
// Differs from the colours the tests draw with, so a pixel that still has it was not touched.
constexpr uint8_t BACKGROUND = 0xEE;

// Window piece n (1..9) is solid colour 100 + n.
std::vector<MkLump> WindowPieces()
{
    std::vector<MkLump> lumps;
    for (int32_t n = 1; n <= 9; n++)
    {
        // Pieces are 8 by 8, the size of one text cell, and each has its own colour, so one pixel
        // tells which piece was drawn there.
        MkPicture piece = MkNewPicture(8, 8, static_cast<uint8_t>(100 + n));
        lumps.push_back({"WINDOW" + std::to_string(n), EncodePlanarPic(piece)});
    }
    return lumps;
}

struct ScreenLumps : ::testing::Test
{
    TempDir dir;
    void SetUp() override
    {
        StartTestZones();
        quietstartup = 1;
        VL_SetupPage();
        VL_ClearBuffer(drawbuffer, BACKGROUND);
    }
    // Called by each test with just the lumps it needs; names can be looked up only after this.
    void Open(std::vector<MkLump> lumps)
    {
        OpenTestArchive(dir, lumps);
    }
    uint8_t At(int32_t x, int32_t y) const
    {
        return drawbuffer[y * rowbytes + x];
    }
};

MkLump Planar(const char *name, int32_t width, int32_t height, uint8_t colour)
{
    return {name, EncodePlanarPic(MkNewPicture(width, height, colour))};
}
} // namespace

TEST_F(ScreenLumps, TextWindowFramesItsCellsAndClearsThem)
{
    Open(WindowPieces());
    // Cells are 8 pixels, and the frame lies outside the window given. Its left pieces start at x
    // 8 and its right ones at x 48, its top row at y 16 and its bottom row at y 40. The inside is
    // cleared to colour 13.
    US_DrawTextWindow(2, 3, 4, 2); // 32 by 16 pixels at (16, 24)
    EXPECT_EQ(textwindowx, 16);
    EXPECT_EQ(textwindowy, 24);
    EXPECT_EQ(textwindoww, 32);
    EXPECT_EQ(textwindowh, 16);
    EXPECT_EQ(printcursorx, 16);
    EXPECT_EQ(printcursory, 24);
    struct Case
    {
        int32_t x, y;
        int32_t colour;
    };
    // The samples sit on the edges: 47 is the last column inside and 48 the first of the right
    // frame, while (56, 40) and (7, 24) lie one pixel beyond the frame.
    const Case cases[] = {
        {8, 16, 101},  {16, 16, 102}, {47, 16, 102},        {48, 16, 103},       {55, 23, 103},
        {8, 24, 104},  {16, 24, 13},  {47, 39, 13},         {48, 39, 106},       {8, 40, 107},
        {40, 47, 108}, {48, 40, 109}, {56, 40, BACKGROUND}, {7, 24, BACKGROUND},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

TEST_F(ScreenLumps, CentredTextWindowSitsOnTheFortyByTwentyFiveGrid)
{
    Open(WindowPieces());
    US_DrawCentredTextWindow(10, 5);
    // Centring leaves (40 - 10) / 2 = 15 cells on the left and (25 - 5) / 2 = 10 above.
    EXPECT_EQ(textwindowx, 8 * 15);
    EXPECT_EQ(textwindowy, 8 * 10);
    EXPECT_EQ(At(8 * 15 - 8, 8 * 10 - 8), 101);
}

TEST_F(ScreenLumps, TextWindowAtTheScreenCornerClipsItsFrame)
{
    Open(WindowPieces());
    US_DrawTextWindow(0, 0, 2, 1);
    // The left and top pieces would start at -8 and are left out, so the window's own colour
    // begins at pixel (0, 0). The right and bottom pieces are still drawn.
    EXPECT_EQ(At(0, 0), 13);
    EXPECT_EQ(At(16, 0), 106);
    EXPECT_EQ(At(0, 8), 108);
}

TEST_F(ScreenLumps, DrawXYPicKeepsPicturesOffTheLastColumnAndRow)
{
    Open({Planar("WIDE", 40, 3, 7), Planar("TALL", 4, 20, 8), {"SHORT", {10, 3, 1, 2, 3}}});
    int32_t wide = W_GetNumForName("WIDE");
    DrawXYPic(279, 0, wide);
    // 279 + 40 = 319 is the furthest right end allowed, so the last column drawn is 318. One pixel
    // more makes 320, which is fatal although the picture would still fit on a 320-pixel row.
    EXPECT_EQ(At(279, 0), 7);
    EXPECT_EQ(At(318, 2), 7);
    EXPECT_EQ(At(319, 0), BACKGROUND);
    EXPECT_FATAL(DrawXYPic(280, 0, wide), "DrawXYPic: x is out of range");
    EXPECT_FATAL(DrawXYPic(-1, 0, wide), "DrawXYPic: x is out of range");
    int32_t tall = W_GetNumForName("TALL");
    // The same rule holds downwards: 179 + 20 = 199 passes and 180 + 20 = 200 does not.
    DrawXYPic(0, 179, tall);
    EXPECT_EQ(At(0, 198), 8);
    EXPECT_FATAL(DrawXYPic(0, 180, tall), "DrawXYPic: y is out of range");
    EXPECT_FATAL(DrawXYPic(0, -1, tall), "DrawXYPic: y is out of range");
    EXPECT_FATAL(DrawXYPic(0, 0, W_GetNumForName("SHORT")),
                 "Lump SHORT of .*test\\.wad is not a planar picture: the pixels run past the end");
}

TEST_F(ScreenLumps, DamagedFontLumpsAreFatal)
{
    std::vector<MkFontGlyph> glyphs = {{'A', 2, {1, 2, 3, 4}}};
    std::vector<uint8_t> font = EncodeFontLump(2, glyphs);
    // Each damaged lump is a good one with its last byte missing, so a loader has to check the
    // glyph data up to its very end.
    std::vector<uint8_t> cut(font.begin(), font.end() - 1);
    std::vector<uint8_t> ifont = EncodeIntensityFontLump(2, glyphs);
    std::vector<uint8_t> icut(ifont.begin(), ifont.end() - 1);
    Open({{"GOOD", font}, {"CUT", cut}, {"IGOOD", ifont}, {"ICUT", icut}});
    // Lump names are matched without regard to case: the archive holds GOOD.
    const font_t *good = US_CacheFont("good", PU_CACHE);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->height, 2);
    EXPECT_NE(US_CacheIntensityFont("igood", PU_CACHE), nullptr);
    EXPECT_FATAL(US_CacheFont("cut", PU_CACHE), "Font cut of .*test\\.wad is damaged");
    EXPECT_FATAL(US_CacheIntensityFont("icut", PU_CACHE), "Font icut of .*test\\.wad is damaged");
}

TEST_F(ScreenLumps, ScreenLumpFillsThePageFromItsColumns)
{
    MkPicture picture = MkNewPicture(SCREENWIDTH, SCREENHEIGHT, 0);
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            // The cast keeps the low eight bits: at x 300, y 5 the value 297 is stored as 41.
            picture.At(x, y) = static_cast<uint8_t>(x ^ y);
        }
    }
    Open({{"BACK", EncodeLinearPic(picture)}});
    DrawScreenLump(W_GetNumForName("BACK"));
    // Both sides are compared as one block, which relies on the page's rows following each other
    // without padding.
    EXPECT_EQ(memcmp(drawbuffer, picture.pixels.data(), SCREENBYTES), 0);
}

TEST_F(ScreenLumps, TheSampleDataSetLoadsEveryScreenLump)
{
    std::string archive = std::string(KORV_DATA_DIR) + "/ashfall.wad";
    // The build writes the sample data before the tests.
    ASSERT_TRUE(FileExists(archive.c_str())) << "no sample data at " << archive;
    const char *files[] = {archive.c_str(), nullptr};
    W_InitFiles(files);
    for (const char *name : {"smallfont", "tinyfont", "newfnt1"})
    {
        EXPECT_NE(US_CacheFont(name, PU_CACHE), nullptr) << name;
    }
    for (const char *name : {"ifnt", "sifont", "itnyfont", "lifont"})
    {
        EXPECT_NE(US_CacheIntensityFont(name, PU_CACHE), nullptr) << name;
    }
    // This font is loaded as PU_STATIC, unlike the others, because activefont keeps pointing at it
    // while more lumps are loaded.
    activefont = US_CacheFont("smallfont", PU_STATIC);
    US_DrawCentredTextWindow(20, 4);
    US_PrintCentredLines("Sample data\nin a window");
    // The window's bottom left pixel still has the cleared colour, since the centred text does not
    // reach it.
    EXPECT_EQ(At(textwindowx, textwindowy + textwindowh - 1), 13);
    DrawScreenLump(W_GetNumForName("vxllogo"));
    for (const char *name : {"quitpic", "QUIT01", "QUIT11", "vxl1pic", "vxl2pic", "info1", "info9"})
    {
        CachePlanarPic(name, PU_CACHE);
    }
}

namespace
{

// Puts a press and a release in the queue for each code, so six keys take twelve slots. The mask
// wraps the head correctly only when KEYQUEUESIZE is a power of two, and nothing checks for a full
// queue, so callers keep their lists short.
void QueueKeys(std::initializer_list<int32_t> codes)
{
    for (int32_t code : codes)
    {
        keyqueue[keyqueuehead] = code;
        keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
        keyqueue[keyqueuehead] = code | KEYRELEASE;
        keyqueuehead = (keyqueuehead + 1) & (KEYQUEUESIZE - 1);
    }
}

struct EditLoop : ::testing::Test
{
    // A member because activefont points straight into these bytes; they have to outlive the edit.
    std::vector<uint8_t> font;
    void SetUp() override
    {
        std::vector<MkFontGlyph> glyphs;
        for (int32_t c : {int32_t{'a'}, int32_t{'b'}, int32_t{'c'}, int32_t{'P'}, EDITCURSORCHAR})
        {
            // Each glyph is 2 wide and 3 high and is filled with its own character code, so a
            // pixel on the page names the character drawn there.
            glyphs.push_back({c, 2, std::vector<uint8_t>(6, static_cast<uint8_t>(c))});
        }
        font = EncodeFontLump(3, glyphs);
        activefont = reinterpret_cast<const font_t *>(font.data());
        US_SetMeasureAndDraw(MeasurePropString, DrawPropStringUpdate);
        VL_SetupPage();
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        // Equal head and tail mean an empty queue.
        keyqueuehead = keyqueuetail = 0;
        memset(keystate, 0, sizeof(keystate));
        StartFakeClock();
    }
    void TearDown() override
    {
        StopFakeClock();
    }
};
} // namespace

TEST_F(EditLoop, EnterAcceptsTheTypedText)
{
    QueueKeys({30, 48, 14, 46, 28}); // a b Backspace c Enter
    char out[16] = "untouched";
    // The text goes from "a" to "ab", back to "a", and then to "ac". With glyphs 2 pixels wide, c
    // starts at x 12 and the cursor stands at 14, where the last argument, colour 9, replaces it.
    EXPECT_EQ(US_EditLine(10, 20, out, sizeof(out), nullptr, 1, 0, 40, 9), 1);
    EXPECT_STREQ(out, "ac");
    EXPECT_EQ(drawbuffer[20 * rowbytes + 10], 'a');
    EXPECT_EQ(drawbuffer[20 * rowbytes + 12], 'c');
    EXPECT_EQ(drawbuffer[20 * rowbytes + 14], 9) << "the cursor is erased at the end";
}

TEST_F(EditLoop, EscapeLeavesTheOutBufferAlone)
{
    // Code 1 is Escape. The letter typed before it changes the edited text, but neither that nor
    // the starting text "b" may reach out.
    QueueKeys({30, 1});
    char out[16] = "untouched";
    EXPECT_EQ(US_EditLine(0, 0, out, sizeof(out), "b", 1, 0, 40, 9), 0);
    EXPECT_STREQ(out, "untouched");
}

TEST_F(EditLoop, TheOutBufferBoundsTheCopy)
{
    // Five letters, abcab, are typed, but four bytes hold only three of them and the terminating
    // zero.
    QueueKeys({30, 48, 46, 30, 48, 28});
    char out[4];
    EXPECT_EQ(US_EditLine(0, 0, out, sizeof(out), nullptr, 1, 0, 0, 9), 1);
    EXPECT_STREQ(out, "abc");
}

TEST_F(EditLoop, HiddenLineReturnsTheRealText)
{
    QueueKeys({48, 46, 28});
    char out[16] = "";
    // The first typed letter replaces the starting text "old" and is not added to it, so the
    // result is "bc".
    EXPECT_EQ(US_EditHiddenLine(0, 0, out, sizeof(out), "old", 1, 12, 110, 9), 1);
    EXPECT_STREQ(out, "bc");
}
