/*
 * Checks the sample fonts, window pieces and menu pictures that the builders make from a palette,
 * both as raw bytes and as the drawing code renders them. The builders return lists of named
 * lumps; the tests look one up by name, view its bytes in place as a font or picture, and measure
 * glyphs, sizes and positions. Other tests draw into the shared page at drawbuffer and read pixels
 * back, or present a whole frame and save it as an image. The drawing code is steered by globals
 * such as activefont, penx and peny, so these are set before the calls that use them, after
 * VL_SetupPage has prepared the page.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"
#include "lib/mk_art.h"
#include "lib/mk_colour.h"
#include "lib/mk_fonts.h"
#include "lib/mk_pics.h"

namespace
{
// Returns the first lump with that name, or null when none matches. The pointer leads into the
// caller's vector, so it is good only while that vector lives and is not resized.
const MkLump *Find(const std::vector<MkLump> &lumps, const std::string &name)
{
    for (const MkLump &lump : lumps)
    {
        if (lump.name == name)
        {
            return &lump;
        }
    }
    return nullptr;
}

// Views the lump's bytes in place without a copy, so the lump must outlive the font pointer.
const font_t *AsFont(const MkLump &lump)
{
    return reinterpret_cast<const font_t *>(lump.data.data());
}

const intensityfont_t *AsIntensityFont(const MkLump &lump)
{
    return reinterpret_cast<const intensityfont_t *>(lump.data.data());
}

// Gives codes 32 to 126, the 95 printable ASCII characters with the space included.
std::string Printable()
{
    std::string text;
    for (int c = 32; c < 127; c++)
    {
        text += static_cast<char>(c);
    }
    return text;
}
} // namespace

TEST(SampleFonts, EveryFontHoldsTheGlyphsTheGameDraws)
{
    std::vector<MkLump> fonts = MakeFontLumps(MakePalette());
    ASSERT_EQ(fonts.size(), 7u);
    struct Case
    {
        const char *name;
        bool intensity;
        int32_t height;
        // Codes this font must hold besides 33 to 126, which are added for every font.
        std::vector<int32_t> specials;
    };
    const Case cases[] = {
        {"SMALLFON", false, 9, {EDITCURSORCHAR, 129}},
        {"TINYFONT", false, 5, {EDITCURSORCHAR, 0x83, 0x84}},
        {"NEWFNT1", false, 10, {EDITCURSORCHAR}},
        {"IFNT", true, 7, {129}},
        {"SIFONT", true, 8, {129}},
        {"ITNYFONT", true, 5, {129}},
        {"LIFONT", true, 13, {129}},
    };
    for (const Case &c : cases)
    {
        const MkLump *lump = Find(fonts, c.name);
        ASSERT_NE(lump, nullptr) << c.name;
        EXPECT_LE(lump->name.size(), 8u);
        int32_t length = static_cast<int32_t>(lump->data.size());
        std::vector<int32_t> codes = c.specials;
        // Starts after the space, because every code in the list must show ink.
        for (int32_t code = 33; code < 127; code++)
        {
            codes.push_back(code);
        }
        // Starts afresh for each font, so only glyphs of the same font are compared. With one
        // height per font, glyphs of different widths differ in byte count and cannot clash.
        std::set<std::string> seen;
        for (int32_t code : codes)
        {
            int32_t width = 0;
            const uint8_t *pixels = nullptr;
            int32_t height = 0;
            bool found;
            if (c.intensity)
            {
                found = IntensityGlyph(AsIntensityFont(*lump), code, &width, &pixels);
                height = AsIntensityFont(*lump)->height;
            }
            else
            {
                found = FontGlyph(AsFont(*lump), code, &width, &pixels);
                height = AsFont(*lump)->height;
            }
            // Stops the test here, since pixels would still be null for a glyph that was not
            // found.
            ASSERT_TRUE(found) << c.name << " has no glyph " << code;
            // The length is passed explicitly because zero bytes are ordinary pixels and must not
            // end the string.
            std::string bytes(reinterpret_cast<const char *>(pixels), width * height);
            bool inked = false;
            for (unsigned char b : bytes)
            {
                // The two kinds of font mark an empty pixel differently: INTENSITYTRANSPARENT in
                // an intensity font, 0 in the other.
                inked |= c.intensity ? b != INTENSITYTRANSPARENT : b != 0;
                if (c.intensity && b != INTENSITYTRANSPARENT)
                {
                    EXPECT_LT(b, MK_INTENSITY_LEVELS) << c.name << " glyph " << code;
                }
            }
            EXPECT_TRUE(inked) << c.name << " glyph " << code << " is empty";
            // The tiny sets draw lower case with their capitals.
            bool tinyset = std::string(c.name) == "TINYFONT" || std::string(c.name) == "ITNYFONT";
            // Lower case of the tiny sets is neither compared nor remembered, so 'a' may share its
            // bytes with 'A' while '{' is still checked against the capitals.
            if (!(tinyset && code >= 'a' && code <= 'z'))
            {
                EXPECT_TRUE(seen.insert(bytes).second)
                    << c.name << " glyph " << code << " looks like another";
            }
        }
        if (c.intensity)
        {
            EXPECT_EQ(AsIntensityFont(*lump)->height, c.height) << c.name;
            EXPECT_TRUE(IntensityFontFits(AsIntensityFont(*lump), length)) << c.name;
        }
        else
        {
            EXPECT_EQ(AsFont(*lump)->height, c.height) << c.name;
            EXPECT_TRUE(FontFits(AsFont(*lump), length)) << c.name;
        }
    }
}

// Code 129 follows "FRAYLINK" in the main menu's font and stands between the dashes of an empty
// save slot in the small font: a trade mark in the one, the word EMPTY in the other.
TEST(SampleFonts, Code129IsTheTradeMarkOfTheMenuAndTheEmptySlotsWord)
{
    std::vector<MkLump> fonts = MakeFontLumps(MakePalette());
    const font_t *small = AsFont(*Find(fonts, "SMALLFON"));
    auto glyphbytes = [&](int32_t code)
    {
        int32_t width = 0;
        const uint8_t *pixels = nullptr;
        EXPECT_TRUE(FontGlyph(small, code, &width, &pixels)) << code;
        return std::string(reinterpret_cast<const char *>(pixels), width * small->height);
    };
    // Joins the bytes of the five letters end to end. Code 129 must match them exactly, so its
    // width is the sum of their widths, with no extra column between letters.
    std::string word;
    for (char c : std::string("EMPTY"))
    {
        word += glyphbytes(c);
    }
    EXPECT_EQ(glyphbytes(129), word);

    const intensityfont_t *menu = AsIntensityFont(*Find(fonts, "LIFONT"));
    int32_t width = 0;
    const uint8_t *pixels = nullptr;
    ASSERT_TRUE(IntensityGlyph(menu, 129, &width, &pixels));
    int32_t inked = 0, low = 0;
    for (int32_t x = 0; x < width; x++)
    {
        for (int32_t y = 0; y < menu->height; y++)
        {
            // Intensity glyphs are stored column by column, so a pixel lies at x times the height
            // plus y.
            const bool ink = pixels[x * menu->height + y] != INTENSITYTRANSPARENT;
            inked += ink;
            // Counts ink from the middle row down. At LIFONT's height of 13 the half is 6, so rows
            // 0 to 5 may hold ink and rows 6 to 12 may not.
            low += ink && y >= menu->height / 2;
        }
    }
    // Without this, a wholly empty glyph would pass the check for low ink.
    EXPECT_GT(inked, 0);
    EXPECT_EQ(low, 0) << "a trade mark stands high, beside the capitals' tops";
}

// The key list of the customise menu draws one-character key names in the tiny intensity font
// on the menu slab, which leaves out a column of the page here and there: every such name keeps
// ink in two columns at least.
TEST(SampleFonts, EveryKeyNameOfOneCharacterHasInkInTwoColumns)
{
    std::vector<MkLump> fonts = MakeFontLumps(MakePalette());
    const intensityfont_t *font = AsIntensityFont(*Find(fonts, "ITNYFONT"));
    for (char c : std::string("1234567890-+QWERTYUIOP[]ASDFGHJKL;\"|ZXCVBNM,./?"))
    {
        int32_t width = 0;
        const uint8_t *pixels = nullptr;
        ASSERT_TRUE(IntensityGlyph(font, static_cast<unsigned char>(c), &width, &pixels)) << c;
        int32_t inked = 0;
        for (int32_t x = 0; x < width; x++)
        {
            bool ink = false;
            for (int32_t y = 0; y < font->height; y++)
            {
                // Gathers a whole column into one flag, so a tall stroke counts once: a bar one
                // pixel wide scores 1 however high it is, and fails.
                ink = ink || pixels[x * font->height + y] != INTENSITYTRANSPARENT;
            }
            inked += ink;
        }
        EXPECT_GE(inked, 2) << "'" << c << "'";
    }
}

// Each builder runs twice, with its own palette each time, so output that depends on anything but
// its input can show up as a difference. Lumps are compared by position, which makes their order
// matter too.
TEST(SampleFonts, SameSourcesGiveTheSameBytes)
{
    std::vector<MkLump> a = MakeFontLumps(MakePalette());
    std::vector<MkLump> b = MakeFontLumps(MakePalette());
    std::vector<MkLump> c = MakeMenuPictureLumps(MakePalette());
    std::vector<MkLump> d = MakeMenuPictureLumps(MakePalette());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++)
    {
        EXPECT_EQ(a[i].data, b[i].data) << a[i].name;
    }
    for (size_t i = 0; i < c.size(); i++)
    {
        EXPECT_EQ(c[i].data, d[i].data) << c[i].name;
    }
}

TEST(SamplePictures, WindowPiecesAreEightByEightPlanarPictures)
{
    std::vector<MkLump> windows = MakeWindowLumps(MakePalette());
    ASSERT_EQ(windows.size(), 9u);
    for (int32_t i = 0; i < 9; i++)
    {
        EXPECT_EQ(windows[i].name, "WINDOW" + std::to_string(i + 1));
        const planarpic_t *piece = reinterpret_cast<const planarpic_t *>(windows[i].data.data());
        // The width counts groups of four pixels, so 2 means eight pixels across. The size below
        // is two header bytes and 64 pixels.
        EXPECT_EQ(piece->width, 2);
        EXPECT_EQ(piece->height, 8);
        EXPECT_EQ(windows[i].data.size(), 2u + 64u);
    }
}

TEST(SamplePictures, MenuPicturesFitWhereTheMenusDrawThem)
{
    std::vector<MkLump> pictures = MakeMenuPictureLumps(MakePalette());
    std::set<std::string> names;
    for (const MkLump &lump : pictures)
    {
        EXPECT_LE(lump.name.size(), 8u);
        EXPECT_TRUE(names.insert(lump.name).second) << lump.name << " twice";
    }
    const MkLump *plane = Find(pictures, "PLANE");
    ASSERT_NE(plane, nullptr);
    // Eight header bytes, then one byte for each pixel of the 288 by 158 page: 45512 in all.
    EXPECT_EQ(plane->data.size(), 8u + 288u * 158u);

    const MkLump *backdrop = Find(pictures, "VXLLOGO");
    ASSERT_NE(backdrop, nullptr);
    // The size is stored as 16-bit values, low byte first; 320, for instance, is 0x40 then 0x01.
    // The shift binds tighter than the OR, so no brackets are needed.
    EXPECT_EQ(backdrop->data[0] | backdrop->data[1] << 8, SCREENWIDTH);
    EXPECT_EQ(backdrop->data[2] | backdrop->data[3] << 8, SCREENHEIGHT);
    EXPECT_EQ(backdrop->data.size(), size_t(LINEARPIC_HEADER + SCREENBYTES));

    struct Case
    {
        std::string name;
        int32_t x, y; // where the menus draw it on the 288 by 158 page
    };
    std::vector<Case> cases = {{"QUITPIC", 50, 31}, {"VXL1PIC", 62, 42}, {"VXL2PIC", 62, 42}};
    for (int32_t k = 1; k <= 11; k++)
    {
        // Pads the number to two digits, giving QUIT01 to QUIT09 and then QUIT10 and QUIT11.
        cases.push_back({(k < 10 ? "QUIT0" : "QUIT") + std::to_string(k), 62, 42});
    }
    for (int32_t n = 1; n <= 9; n++)
    {
        // An x of -1 marks a picture that is centred on the page from its own width.
        cases.push_back({"INFO" + std::to_string(n), -1, 149});
    }
    for (const Case &c : cases)
    {
        const MkLump *lump = Find(pictures, c.name);
        ASSERT_NE(lump, nullptr) << c.name;
        const planarpic_t *picture = reinterpret_cast<const planarpic_t *>(lump->data.data());
        EXPECT_TRUE(PlanarPicFits(picture, static_cast<int32_t>(lump->data.size()))) << c.name;
        // A width of 30 groups is 120 pixels, which centres at (288 - 120) / 2 = 84.
        int32_t x = c.x >= 0 ? c.x : (288 - 4 * picture->width) / 2;
        // The strict comparison keeps at least one page column free at the right. The next check
        // keeps the last row free, so an INFO picture at row 149 can be at most 8 rows high.
        EXPECT_LT(x + 4 * picture->width, 288) << c.name;
        EXPECT_LE(c.y + picture->height, 157) << c.name;
    }
}

TEST(SamplePictures, EncodersRoundTripThroughTheDrawers)
{
    StartTestZones();
    VL_SetupPage();
    MkPicture canvas = MkNewPicture(12, 5, 0);
    for (int32_t i = 0; i < 60; i++)
    {
        // The first 20 pixels form one long run and each later pixel differs from its neighbour,
        // so the packed encoder meets both cases. The products wrap at 256: i = 37 gives 259,
        // stored as 3.
        canvas.pixels[i] = static_cast<uint8_t>(i < 20 ? 9 : i * 7);
    }
    auto expectdrawn = [&](const char *what)
    {
        for (int32_t y = 0; y < 5; y++)
        {
            for (int32_t x = 0; x < 12; x++)
            {
                // A failed ASSERT leaves only this lambda, so one mismatch ends the check of this
                // picture and the next encoder is still tried.
                ASSERT_EQ(drawbuffer[y * rowbytes + x], canvas.Get(x, y))
                    << what << " at " << x << "," << y;
            }
        }
    };
    std::vector<uint8_t> planar = EncodePlanarPic(canvas);
    // No canvas pixel has the value 1, so any pixel the drawer leaves untouched is caught.
    // Clearing before each drawer also keeps the previous picture from passing for its output.
    VL_ClearBuffer(drawbuffer, 1);
    DrawPlanarPic(0, 0, reinterpret_cast<const planarpic_t *>(planar.data()));
    expectdrawn("planar");

    std::vector<uint8_t> linear = EncodeLinearPic(canvas);
    VL_ClearBuffer(drawbuffer, 1);
    DrawLinearPic(linear.data(), static_cast<int32_t>(linear.size()));
    expectdrawn("linear");

    std::vector<uint8_t> packed = EncodePackedPic(canvas, MakePalette());
    VL_ClearBuffer(drawbuffer, 1);
    ShowPackedPicture(packed.data(), static_cast<int32_t>(packed.size()), 0);
    expectdrawn("packed");
}

namespace
{
// Copies of the last presented frame, kept so that a test can read them after VL_PresentScreen has
// returned.
std::vector<uint8_t> capturedpage;
std::vector<uint8_t> capturedcolours;

void CaptureFrame(const uint8_t *page, const uint8_t *colours)
{
    capturedpage.assign(page, page + SCREENBYTES);
    // 256 colours of three bytes each.
    capturedcolours.assign(colours, colours + 768);
}

// Draws the sample fonts and pictures into the page and presents it, as the menus would.
void DrawSampleScreen(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> fonts = MakeFontLumps(palette);
    std::vector<MkLump> windows = MakeWindowLumps(palette);
    std::vector<MkLump> pictures = MakeMenuPictureLumps(palette);
    // Static, so the bytes handed to US_SetMenuColourMap stay alive after this function returns.
    static std::vector<uint8_t> colourmap;
    colourmap = MakeMenuColormap(palette);
    US_SetMenuColourMap(colourmap.data(), static_cast<int32_t>(colourmap.size()));

    VL_SetupPage();
    const MkLump *backdrop = Find(pictures, "VXLLOGO");
    DrawLinearPic(backdrop->data.data(), static_cast<int32_t>(backdrop->data.size()));

    // The menu page, straight (the slab scene is not drawn here), with a dialog on it.
    const MkLump *plane = Find(pictures, "PLANE");
    for (int32_t x = 0; x < 288; x++)
    {
        for (int32_t y = 0; y < 158; y++)
        {
            // PLANE is stored by columns and the page by rows, so the copy swaps the axes and
            // skips the 8 header bytes. The offsets 16 and 21 centre 288 by 158 on 320 by 200. For
            // x = 2, y = 5 it reads byte 8 + 316 + 5 = 329 and writes row 26, column 18.
            drawbuffer[(y + 21) * rowbytes + x + 16] = plane->data[8 + x * 158 + y];
        }
    }
    auto planar = [&](const char *name, int32_t x, int32_t y)
    {
        const MkLump *lump = Find(pictures, name);
        DrawPlanarPic(x, y, reinterpret_cast<const planarpic_t *>(lump->data.data()));
    };
    // Positions are the page's corner plus the menu's own offsets, the same ones the fitting test
    // above uses.
    planar("QUITPIC", 16 + 50, 21 + 31);
    planar("QUIT03", 16 + 62, 21 + 42);
    const MkLump *info = Find(pictures, "INFO1");
    // The first data byte is taken as the width in groups of four pixels, to centre the picture on
    // the page.
    planar("INFO1", 16 + (288 - 4 * info->data[0]) / 2, 21 + 149);

    // Must be set before measuring, as the width used for centring has to come from the font that
    // draws the title.
    activefont = AsFont(*Find(fonts, "NEWFNT1"));
    int32_t w, h;
    MeasurePropString("Main Menu", &w, &h);
    DrawClippedPropText((320 - w) / 2, 6, "Main Menu");

    activeintensityfont = AsIntensityFont(*Find(fonts, "LIFONT"));
    int32_t light = BestColour(palette, 230, 200, 120);
    int32_t pale = BestColour(palette, 160, 170, 200);
    DrawIntensityString(16 + 24, 21 + 6, "NEW GAME", light);
    DrawIntensityString(16 + 24, 21 + 20, "OPTIONS", pale);
    activeintensityfont = AsIntensityFont(*Find(fonts, "SIFONT"));
    DrawIntensityString(16 + 150, 21 + 8, "Sifont: Save the game?", pale);
    activeintensityfont = AsIntensityFont(*Find(fonts, "ITNYFONT"));
    DrawIntensityString(16 + 150, 21 + 20, "TINY INTENSITY 0123", light);
    activeintensityfont = AsIntensityFont(*Find(fonts, "IFNT"));
    // Matches the sixteen basic colours to this palette before the DrawIntensityText calls below.
    for (int32_t i = 0; i < 16; i++)
    {
        basiccolourmap[i] = BestPaletteColour(basiccolours[i][0], basiccolours[i][1],
                                              basiccolours[i][2], palette.data());
    }
    intensitycolour = pale;
    DrawIntensityText(16 + 124, 21 + 58, "\\EYES or \\CNO? `quit now", 0);
    std::string ridicule = std::string("(") + static_cast<char>(129) + " RR from Kess)";
    DrawIntensityText(16 + 124, 21 + 70, ridicule.c_str(), 0);

    // A text window with the small font below the page.
    std::vector<const planarpic_t *> border;
    for (const MkLump &piece : windows)
    {
        border.push_back(reinterpret_cast<const planarpic_t *>(piece.data.data()));
    }
    int32_t wx = 8, wy = 184, ww = 38 * 8, wh = 2 * 8;
    // The window's lower border ends at row 208 and the tiny text starts at row 212, so neither
    // fits a screen of 200 rows.
    if (SCREENHEIGHT > 200)
    {
        PutSolidBar(wx, wy, ww, wh, 13);
        // The nine pieces run row by row from the top left: 0, 2, 6 and 8 are corners, 1 and 7 the
        // top and bottom edges, 3 and 5 the sides. Piece 4, the middle, is not drawn because the
        // solid bar fills the inside.
        DrawPlanarPic(wx - 8, wy - 8, border[0]);
        DrawPlanarPic(wx + ww, wy - 8, border[2]);
        DrawPlanarPic(wx - 8, wy + wh, border[6]);
        DrawPlanarPic(wx + ww, wy + wh, border[8]);
        // Steps by the 8-pixel size of a piece, so ww and wh must be multiples of 8. The 304
        // pixels here take 38 pieces along each edge, and with both corners the frame spans
        // exactly 320.
        for (int32_t c = wx; c < wx + ww; c += 8)
        {
            DrawPlanarPic(c, wy - 8, border[1]);
            DrawPlanarPic(c, wy + wh, border[7]);
        }
        for (int32_t r = wy; r < wy + wh; r += 8)
        {
            DrawPlanarPic(wx - 8, r, border[3]);
            DrawPlanarPic(wx + ww, r, border[5]);
        }
        activefont = AsFont(*Find(fonts, "SMALLFON"));
        // US_PrintText works from the window and cursor globals, so they are set before the first
        // line is printed.
        textwindowx = wx;
        textwindowy = wy;
        textwindoww = ww;
        printcursorx = wx + 2;
        printcursory = wy;
        US_PrintText("The quick brown fox jumps over the lazy dog.\n");
        std::string line = "0123456789 !?()[]<>+-=/*#$%&@'\",.:;_ ";
        line += static_cast<char>(129);
        line += static_cast<char>(EDITCURSORCHAR);
        US_PrintText(line.c_str());
        activefont = AsFont(*Find(fonts, "TINYFONT"));
        penx = 8;
        peny = 212;
        DrawPropString("TINY FONT: LOADING \x83 \x84  SCORE 0123456789");
    }
    // VL_PaletteTo6Bit converts in place, so it gets a copy and the caller's palette keeps its
    // 8-bit values.
    std::vector<uint8_t> colours6(palette);
    VL_PaletteTo6Bit(colours6.data());
    for (int32_t i = 0; i < NUMGAMMARAMPS * 64; i++)
    {
        // Makes every ramp of 64 entries map a level to itself (entry 74 holds 10), so gamma
        // leaves the captured colours unchanged.
        gammatable[i] = static_cast<uint8_t>(i & 63);
    }
    gammaindex = 0;
    VL_SetGammaPalette(colours6.data());
    // Installed for this one presentation and removed straight after, so frames presented later do
    // not overwrite the capture.
    VL_SetPresentHook(CaptureFrame);
    VL_PresentScreen();
    VL_SetPresentHook(nullptr);
}
} // namespace

TEST(SamplePictures, FrameOfFontsAndPicturesIsWrittenForALook)
{
    // Emptied first, so that the size check below proves the hook ran during this test.
    capturedpage.clear();
    DrawSampleScreen(MakePalette());
    ASSERT_EQ(capturedpage.size(), size_t(SCREENBYTES));
    ASSERT_TRUE(WritePaletteImage("sample_screen.ppm", capturedpage.data(), SCREENWIDTH,
                                  SCREENHEIGHT, SCREENWIDTH, capturedcolours.data()));
}

TEST(SampleFonts, DrawnStringReadsBackAsItsGlyphs)
{
    // Draw printable characters in the small font and read each cell back: light ink exactly
    // where the glyph set has ink, dark shadow one down and right of it, nothing elsewhere.
    std::vector<uint8_t> palette = MakePalette();
    std::vector<MkLump> fonts = MakeFontLumps(palette);
    activefont = AsFont(*Find(fonts, "SMALLFON"));
    VL_SetupPage();
    // The weights add up to 10, so the limits below read as 10 times a level from 0 to 255: light
    // ink must exceed level 128 and shadow must stay under 40.
    auto brightness = [&](uint8_t index)
    { return 3 * palette[index * 3] + 5 * palette[index * 3 + 1] + 2 * palette[index * 3 + 2]; };
    VL_ClearBuffer(drawbuffer, 0);
    std::string all = Printable();
    // Forty characters a line fit the smallest screen.
    for (size_t first = 0; first < all.size(); first += 40)
    {
        std::string text = all.substr(first, 40);
        int32_t top = static_cast<int32_t>(first / 40) * 10;
        penx = 0;
        peny = top;
        DrawPropString(text.c_str());
        int32_t x = 0;
        for (unsigned char c : text)
        {
            // Compares against the source glyph set and not the font lump, so a mistake in
            // encoding shows as well as one in drawing.
            const MkGlyph *glyph = MkFindGlyph(MkSmallGlyphs(), c);
            ASSERT_NE(glyph, nullptr);
            for (int32_t gy = 0; gy < 9; gy++)
            {
                // Runs one column past the glyph, where the shadow of its last column falls. A
                // glyph 5 wide is read over columns 0 to 5 and the next one begins at 6.
                for (int32_t gx = 0; gx <= glyph->width; gx++)
                {
                    uint8_t pixel = drawbuffer[(top + gy) * rowbytes + x + gx];
                    // Ink is tested before shadow because ink wins where the two overlap. At is
                    // also asked about row and column -1 and the column just past the width, so it
                    // must accept coordinates outside the glyph.
                    if (glyph->At(gx, gy))
                    {
                        EXPECT_GT(brightness(pixel), 10 * 128)
                            << "'" << c << "' " << gx << "," << gy;
                    }
                    else if (glyph->At(gx - 1, gy - 1))
                    {
                        // Shadow needs a dark colour with an index other than 0, since 0 is the
                        // cleared background and counts as no ink in this kind of font.
                        EXPECT_NE(pixel, 0) << "'" << c << "' shadow " << gx << "," << gy;
                        EXPECT_LT(brightness(pixel), 10 * 40)
                            << "'" << c << "' " << gx << "," << gy;
                    }
                    else
                    {
                        EXPECT_EQ(pixel, 0) << "'" << c << "' " << gx << "," << gy;
                    }
                }
            }
            x += glyph->width + 1;
        }
        // The pen must have advanced by each glyph's width plus one, the same sum the loop kept.
        EXPECT_EQ(penx, x);
        EXPECT_LT(x, 320);
    }
}
