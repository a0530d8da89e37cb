/*
 * Exercises font drawing, text measuring, window printing and the line editor on two tiny fonts
 * built in memory. The fixture makes these fonts active, fills the page with a marker colour and
 * installs a predictable colour map. Drawing tests then compare the whole page with one rendered
 * by plain loops from the same glyph tables. Editor tests feed scan codes straight to the key
 * handler and inspect the edit state, and the menu variant swaps the editor's callbacks for
 * recorders. Pen, cursor and window globals are not reset between tests, so a test sets the ones
 * it relies on.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/kv_font.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "kv_testsupport.h"

namespace
{
// Differs from the glyph bytes and from the mapped colours these tests draw, so an untouched pixel
// can be told from a drawn one.
constexpr uint8_t BACKGROUND = 0xEE;
constexpr uint8_t T = INTENSITYTRANSPARENT;

// Glyphs are given column by column, height bytes per column.
typedef std::map<int32_t, std::vector<uint8_t>> glyphs_t;

// Builds a font lump: height in bytes 0 and 1, one width byte per code from byte 2, a two-byte
// offset per code from byte 258, then the pixels. Numbers are stored low byte first. Codes without
// a glyph keep width 0 and offset 0. A glyph's pixel count must be a multiple of the height, or
// the division for its width drops the remainder.
std::vector<uint8_t> MakeFont(int16_t height, const glyphs_t &glyphs)
{
    std::vector<uint8_t> lump(sizeof(font_t), 0);
    lump[0] = static_cast<uint8_t>(height);
    lump[1] = static_cast<uint8_t>(height >> 8);
    for (const auto &[code, pixels] : glyphs)
    {
        int32_t index = code - FIRSTFONTCHAR;
        // Taken before the pixels are appended, so it is where this glyph will start, counted from
        // the start of the lump. Only 16 bits are stored, so the lump has to stay small.
        int32_t offset = static_cast<int32_t>(lump.size());
        lump[2 + index] = static_cast<uint8_t>(pixels.size() / height);
        lump[258 + 2 * index] = static_cast<uint8_t>(offset);
        lump[259 + 2 * index] = static_cast<uint8_t>(offset >> 8);
        lump.insert(lump.end(), pixels.begin(), pixels.end());
    }
    return lump;
}

// Same scheme as MakeFont with the tables two bytes later: height at byte 2, widths from 4,
// offsets from 260. The first two bytes stay zero.
std::vector<uint8_t> MakeIntensityFont(int16_t height, const glyphs_t &glyphs)
{
    std::vector<uint8_t> lump(sizeof(intensityfont_t), 0);
    lump[2] = static_cast<uint8_t>(height);
    lump[3] = static_cast<uint8_t>(height >> 8);
    for (const auto &[code, pixels] : glyphs)
    {
        int32_t index = code - FIRSTFONTCHAR;
        int32_t offset = static_cast<int32_t>(lump.size());
        lump[4 + index] = static_cast<uint8_t>(pixels.size() / height);
        lump[260 + 2 * index] = static_cast<uint8_t>(offset);
        lump[261 + 2 * index] = static_cast<uint8_t>(offset >> 8);
        lump.insert(lump.end(), pixels.begin(), pixels.end());
    }
    return lump;
}

// Height 3. "A" is two columns, "B" one, the space one empty column.
const glyphs_t propglyphs = {
    {' ', {0, 0, 0}},  {'A', {1, 2, 0, 0, 3, 4}},   {'B', {5, 0, 6}},    {'P', {8, 8, 8, 8, 8, 8}},
    {'\\', {7, 0, 7}}, {EDITCURSORCHAR, {9, 9, 9}}, {255, {11, 12, 13}},
};

// Height 2; pixels are intensity levels 0..3.
const glyphs_t intensityglyphs = {
    {' ', {T, T}}, {'A', {0, 1, T, 2}}, {'B', {3, T}}, {'\\', {1, 1}}, {'`', {2, 2}}, {158, {0, 0}},
};

uint8_t MapColour(int32_t level, int32_t column)
{
    // The four levels lie 50 apart, so for a given column they give different bytes and a mixed-up
    // level shows. Level 2 in column 7 gives 107.
    return static_cast<uint8_t>((level * 50 + column) & 0xFF);
}

// Owns the font and colour map bytes. The active font globals are raw pointers into these vectors,
// so they are good only while the fixture lives and must be set again for the next test.
struct FontTest : ::testing::Test
{
    std::vector<uint8_t> propfont = MakeFont(3, propglyphs);
    std::vector<uint8_t> intensityfont = MakeIntensityFont(2, intensityglyphs);
    std::vector<uint8_t> colourmap = std::vector<uint8_t>(4 * 256);

    void SetUp() override
    {
        VL_SetupPage();
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        activefont = reinterpret_cast<const font_t *>(propfont.data());
        activeintensityfont = reinterpret_cast<const intensityfont_t *>(intensityfont.data());
        for (int32_t level = 0; level < 4; level++)
        {
            for (int32_t c = 0; c < 256; c++)
            {
                // One row of 256 entries per intensity level, so the level selects the row and the
                // text colour the column.
                colourmap[level * 256 + c] = MapColour(level, c);
            }
        }
        US_SetMenuColourMap(colourmap.data(), static_cast<int32_t>(colourmap.size()));
        for (int32_t i = 0; i < 16; i++)
        {
            // Basic colour n becomes 100 + n, so an escape with digit A shows up as 110 in the
            // expected colours.
            basiccolourmap[i] = 100 + i;
        }
        // The window printing routines measure and draw through these two hooks, so their results
        // follow the proportional fixture font.
        US_SetMeasureAndDraw(MeasurePropString, DrawPropStringUpdate);
        // Key state is global, and one editor test leaves a shift key down; without this, later
        // typing would come out shifted.
        memset(keystate, 0, sizeof(keystate));
    }

    // Does no bounds check, so callers must pass coordinates on the page.
    uint8_t At(int32_t x, int32_t y) const
    {
        return drawbuffer[y * rowbytes + x];
    }

    // Renders text the slow way into a copy of an empty page.
    std::vector<uint8_t> ExpectedProp(int32_t x, int32_t y, const std::string &text)
    {
        std::vector<uint8_t> page(SCREENBYTES, BACKGROUND);
        for (unsigned char c : text)
        {
            auto glyph = propglyphs.find(c);
            if (glyph == propglyphs.end())
            {
                // An unknown code neither draws nor moves the pen, as the real routine is expected
                // to behave.
                continue;
            }
            const std::vector<uint8_t> &pixels = glyph->second;
            for (size_t i = 0; i < pixels.size(); i++)
            {
                // Pixels run down the columns, three to a column. Index 5 of "A" is therefore
                // column 1, row 2, with value 4.
                int32_t px = x + static_cast<int32_t>(i / 3);
                int32_t py = y + static_cast<int32_t>(i % 3);
                if (pixels[i] != 0 && px >= 0 && px < SCREENWIDTH && py >= 0 && py < SCREENHEIGHT)
                {
                    page[py * SCREENWIDTH + px] = pixels[i];
                }
            }
            // The pen moves by the full width even when the glyph was clipped, so later glyphs
            // keep their places.
            x += static_cast<int32_t>(pixels.size() / 3);
        }
        return page;
    }

    // Renders intensity text given as (character, colour) pairs.
    std::vector<uint8_t> ExpectedIntensity(int32_t x, int32_t y,
                                           const std::vector<std::pair<char, int32_t>> &text)
    {
        std::vector<uint8_t> page(SCREENBYTES, BACKGROUND);
        for (auto [c, colour] : text)
        {
            // The lookup throws for a character without a glyph, so the expected text may hold
            // only characters from the table.
            const std::vector<uint8_t> &pixels = intensityglyphs.at(c);
            for (size_t i = 0; i < pixels.size(); i++)
            {
                int32_t px = x + static_cast<int32_t>(i / 2);
                int32_t py = y + static_cast<int32_t>(i % 2);
                // Here level 0 is a drawn pixel, unlike 0 in the proportional font; only the
                // marker value is transparent.
                if (pixels[i] != T && px >= 0 && px < SCREENWIDTH && py >= 0 && py < SCREENHEIGHT)
                {
                    page[py * SCREENWIDTH + px] = MapColour(pixels[i], colour);
                }
            }
            x += static_cast<int32_t>(pixels.size() / 2);
        }
        return page;
    }

    void ExpectPage(const std::vector<uint8_t> &expected, const std::string &what)
    {
        for (int32_t i = 0; i < SCREENBYTES; i++)
        {
            if (drawpagestart[i] != expected[i])
            {
                ADD_FAILURE() << what << ": pixel (" << i % SCREENWIDTH << ", " << i / SCREENWIDTH
                              << ") is " << int(drawpagestart[i]) << ", expected "
                              << int(expected[i]);
                // Stops at the first difference, so a misplaced glyph gives one message instead of
                // one per pixel.
                return;
            }
        }
    }
};
} // namespace

TEST_F(FontTest, PropStringDrawsOpaquePixelsAtThePen)
{
    penx = 3;
    peny = 2;
    DrawPropString("AB");
    ExpectPage(ExpectedProp(3, 2, "AB"), "AB");
    EXPECT_EQ(At(3, 2), 1);
    EXPECT_EQ(At(3, 4), BACKGROUND) << "0 is transparent";
    EXPECT_EQ(At(5, 4), 6);
    // Two columns for "A" and one for "B" move the pen from 3 to 6.
    EXPECT_EQ(penx, 6);
    EXPECT_EQ(lasttextheight, 3);
}

TEST_F(FontTest, CodesOutsideTheFontAreSkipped)
{
    // Codes below 31 have no table entry; the fixture ends at its last glyph, so a read
    // through a negative index would leave the lump.
    penx = 0;
    peny = 0;
    DrawPropString("\x01\x1e\t\nA\xff");
    ExpectPage(ExpectedProp(0, 0, "A\xff"), "skipped codes");
    EXPECT_EQ(penx, 3);
    int32_t w, h;
    // The literal is split because a hexadecimal escape takes in all following hex digits, so
    // "\x01AB" would be read as a single character.
    MeasurePropString("\x01"
                      "AB\x05",
                      &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);

    DrawIntensityString(0, 10,
                        "\x01\x9f\xc8\xff"
                        "A",
                        0); // 159, 200, 255 are past 158
    EXPECT_EQ(penx, 2);
    MeasureIntensityString("\x9f\xc8"
                           "B\x01",
                           &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
}

TEST_F(FontTest, ClippedStringsShowTheirVisibleColumnsAtEveryEdge)
{
    struct Case
    {
        int32_t x, y;
        const char *where;
    };
    // At x = -3 the first "A" covers columns -3 and -2 and "B" column -1, so only the last "A"
    // shows, from column 0. With y two rows above the bottom, the proportional glyphs lose their
    // third row, while the intensity glyphs, two rows high, still fit.
    const Case cases[] = {
        {-1, 5, "starting left of the screen"},
        {-3, 5, "a glyph wholly left"},
        {4, -1, "top"},
        {SCREENWIDTH - 2, 7, "right"},
        {8, SCREENHEIGHT - 2, "bottom"},
        {-1, -2, "top-left"},
        {SCREENWIDTH - 1, SCREENHEIGHT - 1, "bottom-right"},
    };
    for (const Case &c : cases)
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        DrawClippedPropString(c.x, c.y, "ABA");
        ExpectPage(ExpectedProp(c.x, c.y, "ABA"), c.where);

        VL_ClearBuffer(drawbuffer, BACKGROUND);
        // The pen version must clip just like the explicitly clipped one, so it is held to the
        // same expected page.
        penx = c.x;
        peny = c.y;
        DrawPropString("ABA");
        ExpectPage(ExpectedProp(c.x, c.y, "ABA"), std::string("pen ") + c.where);

        VL_ClearBuffer(drawbuffer, BACKGROUND);
        DrawIntensityText(c.x, c.y, "ABA", 0);
        // DrawIntensityText has no colour argument and takes the colour from this global.
        intensitycolour = 7;
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        DrawIntensityText(c.x, c.y, "ABA", 0);
        ExpectPage(ExpectedIntensity(c.x, c.y, {{'A', 7}, {'B', 7}, {'A', 7}}),
                   std::string("intensity ") + c.where);
    }
}

TEST_F(FontTest, ClippedTextDrawsLineByLine)
{
    DrawClippedPropText(2, 1, "AB\nBA\n");
    std::vector<uint8_t> expected = ExpectedProp(2, 1, "AB");
    std::vector<uint8_t> second = ExpectedProp(2, 4, "BA");
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        // Lays the second line over the first, using the background value as the sign that the
        // second page left a pixel alone.
        expected[i] = second[i] != BACKGROUND ? second[i] : expected[i];
    }
    ExpectPage(expected, "two lines");
}

TEST_F(FontTest, FormattedTextMeasuresEveryLine)
{
    // Starting at -1 shows that both results are really written.
    int32_t w = -1, h = -1;
    MeasureFormattedText(&w, &h, "%s\n%s\n", "AB", "ABAB");
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 6) << "a trailing newline adds no line";
    // The empty middle line counts at full height: three lines of 3 make 9, and the widest is one
    // "B".
    MeasureFormattedText(&w, &h, "B\n\nB");
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 9);
}

TEST_F(FontTest, IntensityPixelsGoThroughTheMenuColourMap)
{
    DrawIntensityString(1, 1, "AB", 40);
    ExpectPage(ExpectedIntensity(1, 1, {{'A', 40}, {'B', 40}}), "intensity string");
    EXPECT_EQ(At(1, 1), MapColour(0, 40));
    EXPECT_EQ(intensitycolour, 40);
    EXPECT_EQ(penx, 4);

    // Valid colours are 0 to 255, so this and the -1 below sit just outside either end. The two
    // calls show that both the colour lookup and the character drawing refuse them.
    intensitycolour = 256;
    EXPECT_FATAL(IntensityColour(1), "Intensity Color out of range");
    intensitycolour = -1;
    EXPECT_FATAL(DrawIntensityChar('A'), "Intensity Color out of range");
}

TEST_F(FontTest, IntensityEscapesChangeTheColour)
{
    typedef std::vector<std::pair<char, int32_t>> coloured_t;
    struct Case
    {
        const char *text;
        int32_t startcolour;
        // Zero turns escapes on. 0x80 is positive as a 32-bit number yet turns them off as -1
        // does, so the flag counts as a signed byte.
        int32_t escapes;
        coloured_t drawn;
        // The global colour after drawing. A temporary colour must be undone even when the text
        // ends before a space: "\aA" draws in 110 but leaves 5.
        int32_t endcolour;
    };
    // In the back quote rows, 30 becomes 20 for the marked word, but 4 stays 4 because ten less
    // would fall below zero.
    const Case cases[] = {
        // A temporary colour until the next space: basic colour 10 is A.
        {"\\AAB BA", 5, 0, {{'A', 110}, {'B', 110}, {' ', 5}, {'B', 5}, {'A', 5}}, 5},
        {"\\aA", 5, 0, {{'A', 110}}, 5},
        // With the flag negative every character is drawn as it stands.
        {"\\AAB", 5, -1, {{'\\', 5}, {'A', 5}, {'A', 5}, {'B', 5}}, 5},
        {"\\AAB", 5, 0x80, {{'\\', 5}, {'A', 5}, {'A', 5}, {'B', 5}}, 5},
        // \N sets the colour for good, \O returns to it.
        {"\\N3A \\5B\\OA", 5, 0, {{'A', 103}, {' ', 103}, {'B', 105}, {'A', 103}}, 103},
        // A back quote marks a word in the column 10 before.
        {"`AB A", 30, 0, {{'A', 20}, {'B', 20}, {' ', 30}, {'A', 30}}, 30},
        {"`A", 4, 0, {{'A', 4}}, 4},
        // Characters that are not hexadecimal digits keep the colour.
        {"\\ZA", 9, 0, {{'A', 9}}, 9},
        // Escapes cut by the end of the text read nothing past it.
        {"A\\", 6, 0, {{'A', 6}}, 6},
        {"A\\N", 6, 0, {{'A', 6}}, 6},
        {"\\9", 6, 0, {}, 6},
    };
    for (const Case &c : cases)
    {
        VL_ClearBuffer(drawbuffer, BACKGROUND);
        // Set for each row, since the call before leaves its own end colour in the global.
        intensitycolour = c.startcolour;
        DrawIntensityText(3, 4, c.text, c.escapes);
        ExpectPage(ExpectedIntensity(3, 4, c.drawn), c.text);
        EXPECT_EQ(intensitycolour, c.endcolour) << c.text;
    }
}

TEST_F(FontTest, PrintTextMovesThePrintCursor)
{
    textwindowx = 10;
    printcursorx = 12;
    printcursory = 20;
    // The first line starts at the cursor, x = 12, while the next returns to the window's left
    // edge at 10. One line of height 3 moves y from 20 to 23.
    US_PrintText("AB\nB");
    EXPECT_EQ(printcursory, 23);
    EXPECT_EQ(printcursorx, 11) << "left edge plus the second line's width";
    EXPECT_EQ(At(12, 20), 1);
    EXPECT_EQ(At(10, 23), 5);

    printcursorx = 40;
    printcursory = 50;
    US_PrintTextUnmeasured("AB\nA");
    // The second line starts under the first at x = 40, not at the window edge, so the result is
    // 40 + 2; US_PrintText would have ended at 12.
    EXPECT_EQ(printcursorx, 42);
    EXPECT_EQ(printcursory, 53);

    printcursorx = 0;
    printcursory = 60;
    US_PrintSignedNumber(-12);
    US_PrintUnsignedNumber(4000000000u);
    EXPECT_EQ(printcursorx, 0) << "the fixture font has no digits";
}

TEST_F(FontTest, PrintTextIsBoundedByTheWorkBuffer)
{
    textwindowx = 0;
    printcursorx = 0;
    printcursory = 30;
    // Each "B" is one pixel wide, so the cursor position counts the characters that were kept. One
    // place in the buffer goes to the terminator.
    std::string text(300, 'B');
    US_PrintText(text.c_str());
    EXPECT_EQ(printcursorx, TEXTWORKBUFFERSIZE - 1);
}

TEST_F(FontTest, CentredPrinting)
{
    textwindowx = 20;
    textwindoww = 11;
    textwindowy = 5;
    textwindowh = 9;
    printcursory = 8;
    US_CPrintLine("AB"); // 3 wide: (11 - 3) / 2 = 4
    EXPECT_EQ(At(24, 8), 1);
    EXPECT_EQ(printcursory, 11);
    // Lines are centred separately: "B" starts at 20 + (11 - 1) / 2 = 25 on row 11 and "AB" at 24
    // on row 14. The cursor ends below both, at 17.
    US_PrintCentredLines("B\nAB");
    EXPECT_EQ(At(25, 11), 5);
    EXPECT_EQ(At(24, 14), 1);
    EXPECT_EQ(printcursory, 17);
    // Twelve pixels of text in a window eleven wide is a fatal error, not clipped output.
    EXPECT_FATAL(US_CPrintLine("ABABABAB"), "US_CPrintLine\\(\\) - String exceeds width");

    VL_ClearBuffer(drawbuffer, BACKGROUND);
    US_PrintCentredInWindow("A"); // (20 + (11 - 2) / 2, 5 + (9 - 3) / 2)
    ExpectPage(ExpectedProp(24, 8, "A"), "centred in the window");
}

TEST_F(FontTest, FontTablesAreCheckedAgainstTheLumpLength)
{
    const font_t *font = reinterpret_cast<const font_t *>(propfont.data());
    EXPECT_TRUE(FontFits(font, static_cast<int32_t>(propfont.size())));
    // The last glyph's pixels end exactly at the end of the lump, so losing one byte already cuts
    // into them.
    EXPECT_FALSE(FontFits(font, static_cast<int32_t>(propfont.size()) - 1));
    // A length of 700 ends inside the offset table itself: the entry for code 255 is at bytes 706
    // and 707.
    EXPECT_FALSE(FontFits(font, 700));
    const intensityfont_t *ifont = reinterpret_cast<const intensityfont_t *>(intensityfont.data());
    EXPECT_TRUE(IntensityFontFits(ifont, static_cast<int32_t>(intensityfont.size())));
    EXPECT_FALSE(IntensityFontFits(ifont, static_cast<int32_t>(intensityfont.size()) - 1));

    // An offset into the header is refused at drawing time too.
    std::vector<uint8_t> bad = propfont;
    // Works on a copy, so the active font stays intact. Only "B" gets the bad offset, and "A" must
    // still be found, which shows that the check is made per glyph.
    bad[258 + 2 * ('B' - FIRSTFONTCHAR)] = 4;
    bad[259 + 2 * ('B' - FIRSTFONTCHAR)] = 0;
    int32_t width;
    const uint8_t *pixels;
    EXPECT_FALSE(FontGlyph(reinterpret_cast<const font_t *>(bad.data()), 'B', &width, &pixels));
    EXPECT_TRUE(FontGlyph(reinterpret_cast<const font_t *>(bad.data()), 'A', &width, &pixels));
}

namespace
{
// Scan codes of the keys the editor tests type.
constexpr int32_t K_A = 30, K_B = 48, K_C = 46, K_1 = 2, K_TAB = 15, K_F1 = 59;
constexpr int32_t K_ESC = 1, K_BACK = 14, K_ENTER = 28, K_HOME = 71, K_LEFT = 75;
constexpr int32_t K_RIGHT = 77, K_END = 79, K_DEL = 83, K_SHIFT = 54;

// Passes scan codes directly to the key handler in order, without drawing the field or going
// through keyboard input.
void Type(lineedit_t *edit, std::initializer_list<int32_t> keys)
{
    for (int32_t key : keys)
    {
        US_LineEditKey(edit, key);
    }
}
} // namespace

TEST_F(FontTest, LineEditorInsertsOnlyPrintableKeysWithinItsLimit)
{
    lineedit_t edit;
    // After the position and initial text come the hidden flag, whether escape is allowed, the
    // character limit, the pixel width limit and the background colour. A limit of 0 leaves only
    // the buffer size as the bound.
    US_BeginLineEdit(&edit, 0, 0, nullptr, 0, 1, 8, 0, 15);
    // Tab and F1 insert nothing and do not count towards the limit, so the eight printable keys
    // just fill it.
    Type(&edit, {K_A, K_B, K_TAB, K_F1, K_C, K_1, K_A, K_B, K_C, K_A});
    EXPECT_STREQ(edit.text, "abc1abca");
    Type(&edit, {K_B}); // the ninth printable key
    EXPECT_STREQ(edit.text, "abc1abca");
    EXPECT_FALSE(edit.finished);
    Type(&edit, {K_ENTER});
    EXPECT_TRUE(edit.finished);
    EXPECT_EQ(edit.result, 1);
}

TEST_F(FontTest, LineEditorMovesAndDeletes)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, 0, 0, "abc", 0, 1, 0, 0, 15);
    EXPECT_EQ(edit.cursor, 3);
    // Home and Delete leave "bc", Right puts the cursor after "b", and the typed "b" goes in
    // there, giving "bbc" with the cursor at 2.
    Type(&edit, {K_HOME, K_DEL, K_RIGHT, K_B});
    EXPECT_STREQ(edit.text, "bbc");
    EXPECT_EQ(edit.cursor, 2);
    // Right at the end does nothing and Backspace leaves "bb". The third Left and the second
    // Backspace have no effect at the start, and Delete then removes one "b".
    Type(&edit, {K_END, K_RIGHT, K_BACK, K_LEFT, K_LEFT, K_LEFT, K_BACK, K_DEL});
    EXPECT_STREQ(edit.text, "b");
    EXPECT_EQ(edit.cursor, 0);
    // Shift is read from the global key state at the moment of the key, turning "a" into "A" and
    // "1" into "!".
    keystate[K_SHIFT] = 1;
    Type(&edit, {K_A, K_1});
    EXPECT_STREQ(edit.text, "A!b");
    EXPECT_EQ(keystate[K_SHIFT], 1) << "the shift keys survive an insert";
}

TEST_F(FontTest, LineEditorEscape)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, 0, 0, "x", 0, 0, 0, 0, 15);
    Type(&edit, {K_ESC});
    EXPECT_FALSE(edit.finished) << "escape not allowed does nothing";
    EXPECT_STREQ(edit.text, "x");
    US_BeginLineEdit(&edit, 0, 0, "x", 0, 1, 0, 0, 15);
    Type(&edit, {K_ESC});
    EXPECT_TRUE(edit.finished);
    // Result 0 tells a cancelled edit from one ended with Enter, which gives 1; both set finished.
    EXPECT_EQ(edit.result, 0);
}

TEST_F(FontTest, LineEditorLimits)
{
    // Width: "P" is the margin (2); a letter here is 0 wide, so "\\" (1 wide) is typed.
    lineedit_t edit;
    US_BeginLineEdit(&edit, 0, 0, nullptr, 0, 1, 0, 10, 15);
    for (int32_t i = 0; i < 10; i++)
    {
        US_LineEditKey(&edit, 43); // backslash
    }
    // Inserted while width + 2 < 10 - 2 - 2: widths 0, 1, 2, 3.
    EXPECT_EQ(edit.length, 4);

    // With both limits off, only the text buffer bounds the input, and its last byte is kept for
    // the terminator.
    US_BeginLineEdit(&edit, 0, 0, nullptr, 0, 1, 0, 0, 15);
    for (int32_t i = 0; i < 200; i++)
    {
        US_LineEditKey(&edit, K_A);
    }
    EXPECT_EQ(edit.length, EDITBUFFERSIZE - 1);
    EXPECT_EQ(strlen(edit.text), size_t(EDITBUFFERSIZE - 1));
}

TEST_F(FontTest, HiddenEditorShowsAsterisks)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, 0, 0, "secret", 1, 1, 12, 0, 15);
    EXPECT_EQ(edit.length, 0) << "the initial text is not shown";
    // Left moves the cursor between "b" and "c", so Backspace removes "b". The real text is kept
    // in one buffer and an asterisk per character in the other.
    Type(&edit, {K_A, K_B, K_C, K_LEFT, K_BACK});
    EXPECT_STREQ(edit.text, "ac");
    EXPECT_STREQ(edit.shown, "**");
}

TEST_F(FontTest, LineEditorFieldDrawsOnItsBackground)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, 4, 6, "AB", 0, 1, 0, 5, 15);
    // The bar is 5 wide and starts at x = 4, so it covers columns 4 to 8 and leaves 9 untouched.
    // Drawing also stores the shown text as last drawn and clears the changed mark.
    US_DrawLineEditField(&edit, edit.shown);
    EXPECT_EQ(At(4, 6), 1);
    EXPECT_EQ(At(4, 8), 15) << "the bar shows through transparent pixels";
    EXPECT_EQ(At(8, 8), 15);
    EXPECT_EQ(At(9, 8), BACKGROUND);
    EXPECT_STREQ(edit.lastdrawn, "AB");
    EXPECT_EQ(edit.changed, 0);
}

TEST_F(FontTest, LineEditCopiesAreBounded)
{
    std::string initial(500, 'q');
    lineedit_t edit;
    // The 500 characters given are cut to what the buffer holds, so an overlong initial text is
    // shortened, not refused.
    US_BeginLineEdit(&edit, 0, 0, initial.c_str(), 0, 1, 0, 0, 15);
    EXPECT_EQ(edit.length, EDITBUFFERSIZE - 1);
}

namespace
{
// Stands in for the menu: what the editor asked of it, in order.
std::vector<std::string> menucalls;

// The recorders turn calls into strings in one list, so a test can compare kind, arguments and
// order at once.
void RecordMenuSound(int32_t n)
{
    menucalls.push_back("sound " + std::to_string(n));
}

void RecordMenuErase(int32_t x, int32_t y, int32_t width, int32_t height)
{
    menucalls.push_back("erase " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(width) + " " + std::to_string(height));
}

void RecordMenuString(int32_t x, int32_t y, const char *text)
{
    menucalls.push_back("draw " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

void RecordMenuRefresh(int32_t)
{
    // No test here expects a refresh, so an unwanted one would show up as an extra entry in the
    // list.
    menucalls.push_back("refresh");
}

struct MenuLineEdit : FontTest
{
    void SetUp() override
    {
        FontTest::SetUp();
        // The callbacks are global. They are saved before being replaced and put back in TearDown,
        // or later tests would record here instead of calling the usual ones.
        saved = lineeditcalls;
        lineeditcalls = {RecordMenuSound, RecordMenuErase, RecordMenuString, RecordMenuRefresh};
        menucalls.clear();
    }
    void TearDown() override
    {
        lineeditcalls = saved;
        FontTest::TearDown();
    }
    lineeditcalls_t saved;
};
} // namespace

TEST_F(MenuLineEdit, EveryKeyThatActsPlaysItsMenuSound)
{
    const struct
    {
        std::vector<int32_t> keys;
        // Moving, inserting and deleting give sound 2, Enter 3 and Escape 1. A key that changes
        // nothing gives none, so Home then Backspace is heard once.
        std::vector<std::string> sounds;
    } cases[] = {
        {{K_A}, {"sound 2"}},
        {{K_LEFT, K_HOME}, {"sound 2", "sound 2"}},
        {{K_END}, {}}, // the cursor is at the end already
        {{K_BACK, K_HOME, K_DEL}, {"sound 2", "sound 2", "sound 2"}},
        {{K_HOME, K_BACK}, {"sound 2"}}, // nothing before the cursor to delete
        {{K_TAB, K_F1}, {}},
        {{K_ENTER}, {"sound 3"}},
        {{K_ESC}, {"sound 1"}},
    };
    for (const auto &c : cases)
    {
        lineedit_t edit;
        US_BeginLineEdit(&edit, 0, 0, "ab", 0, 1, 0, 0, 15);
        // Cleared after the edit has begun, so only calls made by the keys are compared.
        menucalls.clear();
        for (int32_t key : c.keys)
        {
            US_LineEditKey(&edit, key);
        }
        EXPECT_EQ(menucalls, c.sounds) << c.keys[0];
    }
}

TEST_F(MenuLineEdit, AFieldWithoutBackgroundIsDrawnOnTheMenuPage)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, 4, 6, "AB", 0, 1, 0, 50, 0);
    US_DrawLineEditField(&edit, edit.shown);
    // With background 0 the old text must be erased before the new is drawn. The erased area is
    // the field width of 50 by the font height of 3.
    EXPECT_EQ(menucalls, (std::vector<std::string>{"erase 4 6 50 3", "draw 4 6 AB"}));
    EXPECT_EQ(At(4, 6), BACKGROUND) << "nothing is drawn on the screen page";
    EXPECT_STREQ(edit.lastdrawn, "AB");

    menucalls.clear();
    US_BeginLineEdit(&edit, 4, 6, "AB", 0, 1, 0, 50, 15);
    US_DrawLineEditField(&edit, edit.shown);
    EXPECT_TRUE(menucalls.empty()) << "a field with a background stays off the menu page";
}
