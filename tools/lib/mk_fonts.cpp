/*
 * Draws the glyph shapes as text and turns them into font lumps. ParseGlyphs reads the tables into
 * sets that are built on first use and shared by the fonts; Bold, Scale2x and ThinRows reshape a
 * glyph, Style places it in a cell and adds a shadow or outline, Paint gives its pixels their
 * bytes, and EncodeAnyFont packs the result behind a table of widths and offsets. Proportional
 * fonts store palette entries, with 0 for blank, while intensity fonts store brightness levels and
 * mark blank pixels with INTENSITYTRANSPARENT. MakeFontLumps runs this path once for each lump.
 */
#include "mk_fonts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/kv_font.h"
#include "mk_colour.h"

namespace
{
// One drawn character. The first row sets the width, so the other rows need the same number of
// columns, and the glyphs of one table need the same number of rows, because a font lump carries a
// single height.
struct mkglyphrows_t
{
    // Character code as the text uses it. 128 and up are symbols: a solid block, the trade mark, a
    // filled disc (131) and a ring (132); TinyFont gives the last two colours of their own.
    int32_t code;
    const char *rows; // rows separated by '/', '#' is ink
};

// Eight rows: capitals fill rows 0 to 6, lower case rows 2 to 6, descenders row 7.
constexpr mkglyphrows_t smallglyphs[] = {
    {' ', "../../../../../../../.."},
    {'!', "#/#/#/#/#/./#/."},
    {'"', "#.#/#.#/.../.../.../.../.../..."},
    {'#', ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#./....."},
    {'$', "..#../.####/#.#../.###./..#.#/####./..#../....."},
    {'%', "##.../##..#/...#./..#../.#.../#..##/...##/....."},
    {'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#/....."},
    {'\'', "#/#/./././././."},
    {'(', "..#/.#./#../#../#../.#./..#/..."},
    {')', "#../.#./..#/..#/..#/.#./#../..."},
    {'*', "...../..#../#.#.#/.###./#.#.#/..#../...../....."},
    {'+', "...../..#../..#../#####/..#../..#../...../....."},
    {',', "../../../../../.#/.#/#."},
    {'-', "..../..../..../####/..../..../..../...."},
    {'.', "././././././#/."},
    {'/', "....#/...#./...#./..#../.#.../.#.../#..../....."},
    {'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###./....."},
    {'1', "..#../.##../..#../..#../..#../..#../.###./....."},
    {'2', ".###./#...#/....#/..##./.#.../#..../#####/....."},
    {'3', ".###./#...#/....#/..##./....#/#...#/.###./....."},
    {'4', "...#./..##./.#.#./#..#./#####/...#./...#./....."},
    {'5', "#####/#..../####./....#/....#/#...#/.###./....."},
    {'6', "..##./.#.../#..../####./#...#/#...#/.###./....."},
    {'7', "#####/....#/...#./..#../.#.../.#.../.#.../....."},
    {'8', ".###./#...#/#...#/.###./#...#/#...#/.###./....."},
    {'9', ".###./#...#/#...#/.####/....#/...#./.##../....."},
    {':', "././#/././#/./."},
    {';', "../../.#/../../.#/.#/#."},
    {'<', "...#/..#./.#../#.../.#../..#./...#/...."},
    {'=', "..../..../####/..../####/..../..../...."},
    {'>', "#.../.#../..#./...#/..#./.#../#.../...."},
    {'?', ".##./#..#/...#/..#./.#../..../.#../...."},
    {'@', ".###./#...#/#.###/#.#.#/#.###/#..../.###./....."},
    {'A', ".###./#...#/#...#/#####/#...#/#...#/#...#/....."},
    {'B', "####./#...#/#...#/####./#...#/#...#/####./....."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###./....."},
    {'D', "###../#..#./#...#/#...#/#...#/#..#./###../....."},
    {'E', "#####/#..../#..../####./#..../#..../#####/....."},
    {'F', "#####/#..../#..../####./#..../#..../#..../....."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####/....."},
    {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#/....."},
    {'I', "###/.#./.#./.#./.#./.#./###/..."},
    {'J', "..###/...#./...#./...#./...#./#..#./.##../....."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#/....."},
    {'L', "#..../#..../#..../#..../#..../#..../#####/....."},
    {'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#/....."},
    {'N', "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#/....."},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###./....."},
    {'P', "####./#...#/#...#/####./#..../#..../#..../....."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#/....."},
    {'R', "####./#...#/#...#/####./#.#../#..#./#...#/....."},
    {'S', ".####/#..../#..../.###./....#/....#/####./....."},
    {'T', "#####/..#../..#../..#../..#../..#../..#../....."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###./....."},
    {'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#../....."},
    {'W', "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#./....."},
    {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#/....."},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#../....."},
    {'Z', "#####/....#/...#./..#../.#.../#..../#####/....."},
    {'[', "###/#../#../#../#../#../###/..."},
    {'\\', "#..../.#.../.#.../..#../...#./...#./....#/....."},
    {']', "###/..#/..#/..#/..#/..#/###/..."},
    {'^', "..#../.#.#./#...#/...../...../...../...../....."},
    {'_', "...../...../...../...../...../...../...../#####"},
    {'`', "#./.#/../../../../../.."},
    {'a', "..../..../.###/...#/.###/#..#/.###/...."},
    {'b', "#.../#.../###./#..#/#..#/#..#/###./...."},
    {'c', "..../..../.###/#.../#.../#.../.###/...."},
    {'d', "...#/...#/.###/#..#/#..#/#..#/.###/...."},
    {'e', "..../..../.##./#..#/####/#.../.###/...."},
    {'f', "..##/.#../###./.#../.#../.#../.#../...."},
    {'g', "..../..../.###/#..#/#..#/.###/...#/###."},
    {'h', "#.../#.../###./#..#/#..#/#..#/#..#/...."},
    {'i', "#/./#/#/#/#/#/."},
    {'j', "..#/.../..#/..#/..#/..#/#.#/.#."},
    {'k', "#.../#.../#..#/#.#./##../#.#./#..#/...."},
    {'l', "#./#./#./#./#./#./.#/.."},
    {'m', "...../...../##.#./#.#.#/#.#.#/#.#.#/#.#.#/....."},
    {'n', "..../..../###./#..#/#..#/#..#/#..#/...."},
    {'o', "..../..../.##./#..#/#..#/#..#/.##./...."},
    {'p', "..../..../###./#..#/#..#/###./#.../#..."},
    {'q', "..../..../.###/#..#/#..#/.###/...#/...#"},
    {'r', ".../.../#.#/##./#../#../#../..."},
    {'s', "..../..../.###/#.../.##./...#/###./...."},
    {'t', ".#../.#../###./.#../.#../.#../..##/...."},
    {'u', "..../..../#..#/#..#/#..#/#..#/.###/...."},
    {'v', "...../...../#...#/#...#/#...#/.#.#./..#../....."},
    {'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#./....."},
    {'x', "..../..../#..#/#..#/.##./#..#/#..#/...."},
    {'y', "..../..../#..#/#..#/#..#/.###/...#/###."},
    {'z', "..../..../####/...#/.##./#.../####/...."},
    {'{', "..#/.#./.#./#../.#./.#./..#/..."},
    {'|', "#/#/#/#/#/#/#/#"},
    {'}', "#../.#./.#./..#/.#./.#./#../..."},
    {'~', "...../.#.../#.#.#/...#./...../...../...../....."},
    {128, "##/##/##/##/##/##/##/##"},
    // The trade mark after FRAYLINK: a small T and M in the top rows.
    {129, "###.#...#/.#..##.##/.#..#.#.#/........./........./........./........./........."},
    {131, ".###./#####/#####/#####/#####/#####/.###./....."},
    {132, ".###./#...#/#...#/#...#/#...#/#...#/.###./....."},
};

// Five rows of capitals; lower case is drawn with them.
constexpr mkglyphrows_t tinyglyphs[] = {
    {' ', "../../../../.."},
    {'!', "#/#/#/./#"},
    {'"', "#.#/#.#/.../.../..."},
    {'#', "#.#/###/#.#/###/#.#"},
    {'$', ".##/##./.#./.##/##."},
    {'%', "#.#/..#/.#./#../#.#"},
    {'&', ".#./#.#/.#./#.#/.##"},
    {'\'', "#/#/././."},
    {'(', ".#/#./#./#./.#"},
    {')', "#./.#/.#/.#/#."},
    {'*', ".../#.#/.#./#.#/..."},
    {'+', ".../.#./###/.#./..."},
    {',', "../../../.#/#."},
    {'-', ".../.../###/.../..."},
    // Two columns, as every key name's glyph: the menu slab drops a column here and there, and
    // a glyph of one column can vanish with it in the key list.
    {'.', "../../../##/##"},
    {'/', "..#/..#/.#./#../#.."},
    {'0', "###/#.#/#.#/#.#/###"},
    {'1', ".#./##./.#./.#./###"},
    {'2', "##./..#/.#./#../###"},
    {'3', "##./..#/.#./..#/##."},
    {'4', "#.#/#.#/###/..#/..#"},
    {'5', "###/#../##./..#/##."},
    {'6', ".##/#../###/#.#/###"},
    {'7', "###/..#/.#./.#./.#."},
    {'8', "###/#.#/###/#.#/###"},
    {'9', "###/#.#/###/..#/##."},
    {':', "./#/./#/."},
    {';', "../.#/../.#/#."},
    {'<', "..#/.#./#../.#./..#"},
    {'=', ".../###/.../###/..."},
    {'>', "#../.#./..#/.#./#.."},
    {'?', "##./..#/.#./.../.#."},
    {'@', ".#./#.#/###/#../.##"},
    {'A', ".#./#.#/###/#.#/#.#"},
    {'B', "##./#.#/##./#.#/##."},
    {'C', ".##/#../#../#../.##"},
    {'D', "##./#.#/#.#/#.#/##."},
    {'E', "###/#../##./#../###"},
    {'F', "###/#../##./#../#.."},
    {'G', ".##/#../#.#/#.#/.##"},
    {'H', "#.#/#.#/###/#.#/#.#"},
    {'I', "###/.#./.#./.#./###"},
    {'J', "..#/..#/..#/#.#/.#."},
    {'K', "#.#/#.#/##./#.#/#.#"},
    {'L', "#../#../#../#../###"},
    {'M', "#...#/##.##/#.#.#/#...#/#...#"},
    {'N', "#..#/##.#/#.##/#..#/#..#"},
    {'O', ".#./#.#/#.#/#.#/.#."},
    {'P', "##./#.#/##./#../#.."},
    {'Q', ".#./#.#/#.#/#.#/.##"},
    {'R', "##./#.#/##./#.#/#.#"},
    {'S', ".##/#../.#./..#/##."},
    {'T', "###/.#./.#./.#./.#."},
    {'U', "#.#/#.#/#.#/#.#/###"},
    {'V', "#.#/#.#/#.#/#.#/.#."},
    {'W', "#...#/#...#/#.#.#/##.##/#...#"},
    {'X', "#.#/#.#/.#./#.#/#.#"},
    {'Y', "#.#/#.#/.#./.#./.#."},
    {'Z', "###/..#/.#./#../###"},
    {'[', "##/#./#./#./##"},
    {'\\', "#../#../.#./..#/..#"},
    {']', "##/.#/.#/.#/##"},
    {'^', ".#./#.#/.../.../..."},
    {'_', ".../.../.../.../###"},
    {'`', "#./.#/../../.."},
    {'{', ".##/.#./#../.#./.##"},
    {'|', "##/##/../##/##"},
    {'}', "##./.#./..#/.#./##."},
    {'~', "..../.#.#/#.#./..../...."},
    {128, "##/##/##/##/##"},
    {129, "..#../.##.#/###.#/.##.#/..#.."},
    {131, ".#./###/###/###/.#."},
    {132, ".#./#.#/#.#/#.#/.#."},
};

// Lower case for the tiny capitals: x-height rows 2 to 4 under the capitals' five, ascenders
// from row 0, descenders row 5.
constexpr mkglyphrows_t tinylowerglyphs[] = {
    {'a', ".../.../.##/#.#/.##/..."},
    {'b', "#../#../##./#.#/##./..."},
    {'c', ".../.../.##/#../.##/..."},
    {'d', "..#/..#/.##/#.#/.##/..."},
    {'e', ".../.../###/##./###/..."},
    {'f', ".#/#./##/#./#./.."},
    {'g', ".../.../.##/#.#/.##/##."},
    {'h', "#../#../##./#.#/#.#/..."},
    {'i', "#/./#/#/#/."},
    {'j', ".#/../.#/.#/.#/#."},
    {'k', "#../#../#.#/##./#.#/..."},
    {'l', "#./#./#./#./.#/.."},
    {'m', "...../...../##.#./#.#.#/#.#.#/....."},
    {'n', ".../.../##./#.#/#.#/..."},
    {'o', ".../.../.#./#.#/.#./..."},
    {'p', ".../.../##./#.#/##./#.."},
    {'q', ".../.../.##/#.#/.##/..#"},
    {'r', ".../.../#.#/##./#../..."},
    {'s', ".../.../.##/.#./##./..."},
    {'t', ".#./.#./###/.#./..#/..."},
    {'u', ".../.../#.#/#.#/.##/..."},
    {'v', ".../.../#.#/#.#/.#./..."},
    {'w', "...../...../#...#/#.#.#/.#.#./....."},
    {'x', ".../.../#.#/.#./#.#/..."},
    {'y', ".../.../#.#/#.#/.##/##."},
    {'z', ".../.../##./.#./.##/..."},
};

// Flattens the row strings into one ink array, row after row, so that pixel (x, y) ends up at y *
// width + x. The separators are dropped and a character other than '#' counts as blank.
std::vector<MkGlyph> ParseGlyphs(const mkglyphrows_t *source, size_t count)
{
    std::vector<MkGlyph> set;
    for (size_t i = 0; i < count; i++)
    {
        MkGlyph glyph;
        glyph.code = source[i].code;
        // Counts the characters before the first '/'. It must not be zero, since the height is
        // found by dividing by it.
        glyph.width = static_cast<int32_t>(strcspn(source[i].rows, "/"));
        glyph.height = 0;
        for (const char *p = source[i].rows; *p; p++)
        {
            if (*p != '/')
            {
                glyph.ink.push_back(*p == '#' ? 1 : 0);
            }
        }
        // The height follows from the ink count: 'I' in the small table has 3 columns and 24 ink
        // cells, so 8 rows. A row of uneven length would shift the pixels after it and spoil this
        // division.
        glyph.height = static_cast<int32_t>(glyph.ink.size()) / glyph.width;
        set.push_back(glyph);
    }
    return set;
}

// Widens every stroke by one column to the right.
MkGlyph Bold(const MkGlyph &glyph)
{
    MkGlyph bold = glyph;
    bold.width = glyph.width + 1;
    bold.ink.assign(bold.width * bold.height, 0);
    for (int32_t y = 0; y < glyph.height; y++)
    {
        for (int32_t x = 0; x < bold.width; x++)
        {
            // Ink here or one column to the left. The loop asks for column -1 and for the column
            // just past the source glyph, so At has to report no ink outside it. "#.#" becomes
            // "####": a gap of one column closes.
            bold.ink[y * bold.width + x] = glyph.At(x, y) || glyph.At(x - 1, y);
        }
    }
    return bold;
}

// Doubles the glyph, rounding diagonal steps instead of leaving square blocks.
MkGlyph Scale2x(const MkGlyph &glyph)
{
    // Copied for its code; the size and the ink are replaced below.
    MkGlyph big = glyph;
    big.width = glyph.width * 2;
    big.height = glyph.height * 2;
    big.ink.assign(big.width * big.height, 0);
    for (int32_t y = 0; y < glyph.height; y++)
    {
        for (int32_t x = 0; x < glyph.width; x++)
        {
            bool p = glyph.At(x, y);
            bool a = glyph.At(x, y - 1);
            bool b = glyph.At(x + 1, y);
            bool c = glyph.At(x - 1, y);
            bool d = glyph.At(x, y + 1);
            // The four quarters of the doubled pixel start as the pixel itself and change only
            // where two adjoining neighbours agree and differ from the two opposite ones. Straight
            // bars and lone pixels therefore stay as they are.
            bool e0 = p, e1 = p, e2 = p, e3 = p;
            // The corner of 'E' at (0, 0) has blank above and left but ink right and below, so its
            // top left quarter is cleared. The blank corner of 'O' has ink right and below, so its
            // bottom right quarter is filled by the last of the four tests.
            if (c == a && c != d && a != b)
            {
                e0 = a;
            }
            if (a == b && a != c && b != d)
            {
                e1 = b;
            }
            if (d == c && d != b && c != a)
            {
                e2 = c;
            }
            if (b == d && b != a && d != c)
            {
                e3 = d;
            }
            // The quarters go to the top left, top right, bottom left and bottom right of the 2 x
            // 2 block.
            big.ink[(2 * y) * big.width + 2 * x] = e0;
            big.ink[(2 * y) * big.width + 2 * x + 1] = e1;
            big.ink[(2 * y + 1) * big.width + 2 * x] = e2;
            big.ink[(2 * y + 1) * big.width + 2 * x + 1] = e3;
        }
    }
    return big;
}

// Thins the doubled rows of these source rows back to one (the two halves merged), so a
// doubled glyph fits a line spacing below twice its height. Rows 1 and 5 are the ones the
// glyph set rarely draws a bar in.
MkGlyph ThinRows(const MkGlyph &big, std::initializer_list<int32_t> rows)
{
    MkGlyph thin = big;
    thin.ink.clear();
    // Walks pairs of rows, so the height has to be even, as it is after Scale2x. y / 2 is the row
    // in the glyph before doubling, which is how the caller names the rows.
    for (int32_t y = 0; y < big.height; y += 2)
    {
        bool single = std::find(rows.begin(), rows.end(), y / 2) != rows.end();
        for (int32_t x = 0; x < big.width; x++)
        {
            // A merged row takes ink from either half, because Scale2x may have rounded the two
            // halves differently and a stroke must not break here. Other rows copy their upper
            // half now and their lower half in the loop below.
            thin.ink.push_back(single ? big.At(x, y) || big.At(x, y + 1) : big.At(x, y));
        }
        if (!single)
        {
            for (int32_t x = 0; x < big.width; x++)
            {
                thin.ink.push_back(big.At(x, y + 1));
            }
        }
    }
    // Counted from the ink that was kept: 16 doubled rows with three source rows thinned leave 13.
    thin.height = static_cast<int32_t>(thin.ink.size()) / big.width;
    return thin;
}

// Pixel kinds of a styled glyph.
enum : uint8_t
{
    EMPTY,
    BODY,
    EDGE // shadow or outline
};

// A glyph in its final cell, spacing and edge included, but not yet coloured. Paint passes it
// whole to the colour function, which can then look at neighbouring pixels and at the code.
struct styled_t
{
    int32_t code;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> kind; // row by row
    uint8_t At(int32_t x, int32_t y) const
    {
        // Outside the cell reads as EMPTY, so the bevel in IntensityFont can look past the border
        // without checks of its own, and ink touching the border counts as a stroke edge.
        return x >= 0 && y >= 0 && x < width && y < height ? kind[y * width + x] : uint8_t{EMPTY};
    }
};

// The glyph placed at (ox, oy) in a cell of width + extra by height + extrarows; with a
// shadow the edge is the glyph moved one down and right, with an outline all eight
// neighbours.
styled_t Style(const MkGlyph &glyph, int32_t extra, int32_t extrarows, int32_t ox, int32_t oy,
               bool shadow, bool outline)
{
    styled_t s;
    s.code = glyph.code;
    // The extra columns are the gap to the next letter as well as the room for the edge. A shadow
    // needs at least one spare column and row on the far side; an outline needs two of both with
    // the glyph placed at (1, 1), or it is cut off at the cell border.
    s.width = glyph.width + extra;
    s.height = glyph.height + extrarows;
    s.kind.assign(s.width * s.height, EMPTY);
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            // Cell position turned into glyph position. It can be negative or past the glyph,
            // where At must give no ink.
            int32_t gx = x - ox;
            int32_t gy = y - oy;
            uint8_t k = EMPTY;
            if (glyph.At(gx, gy))
            {
                // Ink is tested first, so an edge can't cover the body of a letter.
                k = BODY;
            }
            else if (shadow && glyph.At(gx - 1, gy - 1))
            {
                // The pixel up and to the left has ink, which is the same as moving the glyph one
                // down and right.
                k = EDGE;
            }
            else if (outline)
            {
                // Stops at the first inked neighbour: the break leaves the inner loop and the test
                // on k ends the outer one.
                for (int32_t dy = -1; dy <= 1 && k == EMPTY; dy++)
                {
                    for (int32_t dx = -1; dx <= 1; dx++)
                    {
                        if (glyph.At(gx + dx, gy + dy))
                        {
                            k = EDGE;
                            break;
                        }
                    }
                }
            }
            s.kind[y * s.width + x] = k;
        }
    }
    return s;
}

// Turns the pixel kinds into lump bytes, column by column.
template <typename Colour> MkFontGlyph Paint(const styled_t &s, Colour colour)
{
    MkFontGlyph g;
    g.code = s.code;
    g.width = s.width;
    // The x loop is the outer one because the lumps hold a glyph column after column, while
    // styled_t keeps it row by row. Pixel (x, y) lands at x * height + y.
    for (int32_t x = 0; x < s.width; x++)
    {
        for (int32_t y = 0; y < s.height; y++)
        {
            g.pixels.push_back(colour(s, x, y));
        }
    }
    return g;
}

struct rgb_t
{
    int32_t r, g, b;
};

// Steps from a to b as t goes from 0 to range, in whole numbers rounded toward a. t isn't clamped,
// so callers keep it inside the range. Red from 244 to 196 at t = 6 of 7 is 244 - 288 / 7 = 203.
rgb_t Mix(rgb_t a, rgb_t b, int32_t t, int32_t range)
{
    // Keeps the divisions below from dividing by zero.
    if (range <= 0)
    {
        return a;
    }
    return {a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range,
            a.b + (b.b - a.b) * t / range};
}

// A proportional font: colour 0 is transparent, so no drawn pixel may take entry 0.
uint8_t FontColour(const std::vector<uint8_t> &palette, rgb_t c)
{
    return BestColourIn(palette, c.r, c.g, c.b, 1, 254);
}

// The capitals of a word side by side, a column apart, as one glyph of its own.
MkGlyph WordGlyph(int32_t code, const char *word)
{
    MkGlyph glyph;
    glyph.code = code;
    glyph.width = 0;
    // The small glyphs share one height, so the first stands for the rest.
    glyph.height = MkSmallGlyphs()[0].height;
    std::vector<const MkGlyph *> letters;
    for (const char *c = word; *c; c++)
    {
        // The result is used without a null test, so the word may contain only characters that the
        // small set has. The pointers stay good because that set is a static which is not changed
        // after it is built.
        letters.push_back(MkFindGlyph(MkSmallGlyphs(), *c));
        // A gap column goes before each letter but the first: "EMPTY" is five letters of 5 columns
        // and four gaps, 29 in all.
        glyph.width += letters.back()->width + (c == word ? 0 : 1);
    }
    glyph.ink.assign(glyph.width * glyph.height, 0);
    int32_t x = 0;
    for (const MkGlyph *letter : letters)
    {
        for (int32_t y = 0; y < glyph.height; y++)
        {
            for (int32_t lx = 0; lx < letter->width; lx++)
            {
                glyph.ink[y * glyph.width + x + lx] = letter->At(lx, y);
            }
        }
        // Steps over the letter and the gap, which keeps its zeros from the assign above.
        x += letter->width + 1;
    }
    return glyph;
}

// Cream to tan lettering with a dark shadow. The cell is one column and one row larger than the
// glyph, which makes the 8 rows of the set the 9 passed to the encoder; the two have to change
// together.
std::vector<uint8_t> SmallFont(const std::vector<uint8_t> &palette)
{
    const rgb_t top = {244, 236, 214}, bottom = {196, 170, 124}, shadow = {14, 10, 8};
    std::vector<MkFontGlyph> glyphs;
    // Taken by value because the glyph may be replaced below, and the shared set must stay as it
    // is for the other fonts.
    for (MkGlyph glyph : MkSmallGlyphs())
    {
        // In this font the code stands between the dashes of an empty save slot.
        if (glyph.code == 129)
        {
            glyph = WordGlyph(129, "EMPTY");
        }
        styled_t s = Style(glyph, 1, 1, 0, 0, true, false);
        glyphs.push_back(Paint(s,
                               [&](const styled_t &st, int32_t x, int32_t y) -> uint8_t
                               {
                                   switch (st.At(x, y))
                                   {
                                   case BODY:
                                       // Rows 0 to 7 run from top to bottom colour, so capitals,
                                       // which end at row 6, stop just short of the full bottom
                                       // colour that descenders reach.
                                       return FontColour(palette, Mix(top, bottom, y, 7));
                                   case EDGE:
                                       return FontColour(palette, shadow);
                                   default:
                                       return 0;
                                   }
                               }));
    }
    return EncodeFontLump(9, glyphs);
}

// Five-row lettering without an edge; the one extra column is the letter gap. Lower case codes
// show capitals, since MkTinyGlyphs holds copies of them under those codes.
std::vector<uint8_t> TinyFont(const std::vector<uint8_t> &palette)
{
    const rgb_t top = {230, 230, 222}, bottom = {168, 170, 176};
    const rgb_t lit = {255, 176, 40}, dark = {120, 60, 30};
    std::vector<MkFontGlyph> glyphs;
    for (const MkGlyph &glyph : MkTinyGlyphs())
    {
        styled_t s = Style(glyph, 1, 0, 0, 0, false, false);
        glyphs.push_back(Paint(s,
                               [&](const styled_t &st, int32_t x, int32_t y) -> uint8_t
                               {
                                   if (st.At(x, y) != BODY)
                                   {
                                       return 0;
                                   }
                                   // The filled disc and the ring get one flat colour, lit or
                                   // dark, in place of the ramp used for text.
                                   if (st.code == 131)
                                   {
                                       return FontColour(palette, lit);
                                   }
                                   if (st.code == 132)
                                   {
                                       return FontColour(palette, dark);
                                   }
                                   return FontColour(palette, Mix(top, bottom, y, 4));
                               }));
    }
    return EncodeFontLump(5, glyphs);
}

// Gold lettering, made bold and then outlined. A letter of 5 columns becomes 6 when bold and 8
// with the outline, and 8 rows become the 10 given to the encoder.
std::vector<uint8_t> TitleFont(const std::vector<uint8_t> &palette)
{
    const rgb_t top = {255, 240, 150}, middle = {236, 184, 64}, bottom = {168, 92, 24};
    const rgb_t outline = {36, 18, 6};
    std::vector<MkFontGlyph> glyphs;
    for (const MkGlyph &glyph : MkSmallGlyphs())
    {
        MkGlyph bold = Bold(glyph);
        styled_t s = Style(bold, 2, 2, 1, 1, false, true);
        glyphs.push_back(Paint(s,
                               [&](const styled_t &st, int32_t x, int32_t y) -> uint8_t
                               {
                                   switch (st.At(x, y))
                                   {
                                   case BODY:
                                       // The outline pushes the glyph down one row, so ink lies in
                                       // rows 1 to 8. Rows 1 to 4 go from top to middle (t 0 to 3)
                                       // and rows 5 to 8 from there to bottom (t 1 to 4), so the
                                       // two ramps meet at row 4 without a jump.
                                       return FontColour(palette,
                                                         y <= 4 ? Mix(top, middle, y - 1, 3)
                                                                : Mix(middle, bottom, y - 4, 4));
                                   case EDGE:
                                       return FontColour(palette, outline);
                                   default:
                                       return 0;
                                   }
                               }));
    }
    return EncodeFontLump(10, glyphs);
}

// An intensity font from a glyph set, with levels from brightest at the top to dimmer at the
// bottom, and optionally a black shadow or a bevel.
std::vector<uint8_t> IntensityFont(const std::vector<MkGlyph> &set, bool big, bool shadow,
                                   int32_t toplevel, int32_t bottomlevel)
{
    std::vector<MkFontGlyph> glyphs;
    int32_t height = 0;
    for (const MkGlyph &source : set)
    {
        if (source.code > 158)
        {
            continue;
        }
        // Large: twelve rows of capitals and a one-row descender, within the menus' 14.
        MkGlyph glyph = big ? ThinRows(Scale2x(source), {1, 5, 7}) : source;
        // Doubled strokes get a gap of two columns, single ones a gap of one. The shadow adds a
        // row below and falls into the gap column on the right.
        styled_t s = Style(glyph, big ? 2 : 1, shadow ? 1 : 0, 0, 0, shadow, false);
        // Glyphs of one set come out equally tall, so the value left by the last one serves for
        // the whole font.
        height = s.height;
        // Number of steps from the first to the last glyph row, without the shadow row. It is the
        // divisor of the ramp, so a set needs at least two rows.
        int32_t inkrows = glyph.height - 1;
        glyphs.push_back(
            Paint(s,
                  [&](const styled_t &st, int32_t x, int32_t y) -> uint8_t
                  {
                      uint8_t kind = st.At(x, y);
                      if (kind == EMPTY)
                      {
                          // Blank pixels need this marker because level 0 is taken: the shadow
                          // below is drawn with it.
                          return INTENSITYTRANSPARENT;
                      }
                      if (kind == EDGE)
                      {
                          return 0;
                      }
                      // Reaches bottomlevel on the last glyph row. For the large font, 29 to 21
                      // over 12 steps, row 6 gives 29 - 48 / 12 = 25.
                      int32_t level = toplevel + (bottomlevel - toplevel) * y / inkrows;
                      if (big)
                      {
                          // A bevel: lit where the stroke meets empty space above or left, shaded
                          // below or right.
                          if (st.At(x - 1, y) == EMPTY || st.At(x, y - 1) == EMPTY)
                          {
                              // Tested before the shaded side, so a pixel open on both sides, such
                              // as one in a single thin row, is lit.
                              level = MK_INTENSITY_LEVELS - 1;
                          }
                          else if (st.At(x + 1, y) == EMPTY || st.At(x, y + 1) == EMPTY)
                          {
                              // Relative to the ramp, so the bottom row of the large font falls to
                              // 21 - 4 = 17. bottomlevel has to be at least 4, or the cast to a
                              // byte would wrap.
                              level -= 4;
                          }
                      }
                      return static_cast<uint8_t>(level);
                  }));
    }
    return EncodeIntensityFontLump(height, glyphs);
}
} // namespace

// Parsed on the first call and kept for the whole run, so references and pointers into the set may
// be held.
const std::vector<MkGlyph> &MkSmallGlyphs()
{
    static const std::vector<MkGlyph> set =
        ParseGlyphs(smallglyphs, sizeof(smallglyphs) / sizeof(smallglyphs[0]));
    return set;
}

// The tiny capitals plus a copy of each letter under its lower case code, so that text in mixed
// case finds a glyph for both.
const std::vector<MkGlyph> &MkTinyGlyphs()
{
    static const std::vector<MkGlyph> set = []
    {
        std::vector<MkGlyph> glyphs =
            ParseGlyphs(tinyglyphs, sizeof(tinyglyphs) / sizeof(tinyglyphs[0]));
        // The copies are gathered apart because adding to the vector while the loop walks it could
        // move its storage under the loop.
        std::vector<MkGlyph> lower;
        for (const MkGlyph &glyph : glyphs)
        {
            if (glyph.code >= 'A' && glyph.code <= 'Z')
            {
                MkGlyph copy = glyph;
                copy.code = glyph.code - 'A' + 'a';
                lower.push_back(copy);
            }
        }
        glyphs.insert(glyphs.end(), lower.begin(), lower.end());
        return glyphs;
    }();
    return set;
}

// Linear search that returns the first match, or null if the set lacks the code. The pointer leads
// into the set and lasts as long as the set is left unchanged.
const MkGlyph *MkFindGlyph(const std::vector<MkGlyph> &set, int32_t code)
{
    for (const MkGlyph &glyph : set)
    {
        if (glyph.code == code)
        {
            return &glyph;
        }
    }
    return nullptr;
}

// The tiny capitals, a row taller, with lower case of their own: the message font.
static const std::vector<MkGlyph> &MkTinyGlyphsWithLowerCase()
{
    static const std::vector<MkGlyph> set = []
    {
        // The drawn lower case goes in first, so the test below finds those codes taken and leaves
        // out the capital copies that MkTinyGlyphs has for them.
        std::vector<MkGlyph> glyphs =
            ParseGlyphs(tinylowerglyphs, sizeof(tinylowerglyphs) / sizeof(tinylowerglyphs[0]));
        for (const MkGlyph &glyph : MkTinyGlyphs())
        {
            if (MkFindGlyph(glyphs, glyph.code) == nullptr)
            {
                MkGlyph padded = glyph;
                // Five rows become six. Ink is stored row by row, so growing the array adds a
                // blank row at the bottom: 'A' goes from 15 cells to 18 and its shape stays put.
                // Without it the set would mix two heights.
                padded.height = glyphs[0].height;
                padded.ink.resize(padded.width * padded.height, 0);
                glyphs.push_back(padded);
            }
        }
        return glyphs;
    }();
    return set;
}

namespace
{
// Both lump kinds share one layout: a height, 256 one-byte widths, 256 two-byte offsets, then the
// pixels. They differ in where the tables start and in which codes and widths they accept. Numbers
// are written low byte first.
template <bool Intensity>
std::vector<uint8_t> EncodeAnyFont(int32_t height, const std::vector<MkFontGlyph> &glyphs)
{
    // Pixels start right after the header struct. The offset table ends at byte 770, or 772 for an
    // intensity font, so the struct must be at least that large for the writes below to stay
    // inside the lump.
    const int32_t header = Intensity ? static_cast<int32_t>(sizeof(intensityfont_t))
                                     : static_cast<int32_t>(sizeof(font_t));
    const int32_t widths = Intensity ? 4 : 2;
    const int32_t offsets = Intensity ? 260 : 258;
    // Zeroed, so a width not filled in below stays 0, and so do the two bytes before the height of
    // an intensity font.
    std::vector<uint8_t> lump(header, 0);
    int32_t heightat = Intensity ? 2 : 0;
    lump[heightat] = static_cast<uint8_t>(height);
    lump[heightat + 1] = static_cast<uint8_t>(height >> 8);
    for (int32_t index = 0; index < 256; index++)
    {
        // Codes without a glyph point at the first pixel byte with no width.
        lump[offsets + 2 * index] = static_cast<uint8_t>(header);
        lump[offsets + 2 * index + 1] = static_cast<uint8_t>(header >> 8);
    }
    for (const MkFontGlyph &glyph : glyphs)
    {
        int32_t index = glyph.code - FIRSTFONTCHAR;
        // A glyph outside these limits is left out without an error and keeps the empty entry set
        // above, so its character takes no space.
        if (index < 0 || index > (Intensity ? 127 : 224) || glyph.width > (Intensity ? 255 : 127))
        {
            continue;
        }
        // Offsets count from the start of the lump, header included. If a code comes twice, the
        // later glyph takes over the entry and the earlier pixels remain unused.
        int32_t offset = static_cast<int32_t>(lump.size());
        // The end of the glyph is tested, not just its start. Skipping rather than stopping lets a
        // smaller glyph later in the list still fit.
        if (offset + glyph.width * height > 32767)
        {
            continue; // offsets are signed 16-bit
        }
        lump[widths + index] = static_cast<uint8_t>(glyph.width);
        lump[offsets + 2 * index] = static_cast<uint8_t>(offset);
        lump[offsets + 2 * index + 1] = static_cast<uint8_t>(offset >> 8);
        // The glyph must bring width * height pixels in column order, as Paint makes them, for the
        // height in the header to describe it.
        lump.insert(lump.end(), glyph.pixels.begin(), glyph.pixels.end());
    }
    return lump;
}
} // namespace

std::vector<uint8_t> EncodeFontLump(int32_t height, const std::vector<MkFontGlyph> &glyphs)
{
    return EncodeAnyFont<false>(height, glyphs);
}

std::vector<uint8_t> EncodeIntensityFontLump(int32_t height, const std::vector<MkFontGlyph> &glyphs)
{
    return EncodeAnyFont<true>(height, glyphs);
}

// Builds the seven font lumps. The palette matters to the first three; the intensity fonts hold
// levels, so they come out the same for any palette.
std::vector<MkLump> MakeFontLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    lumps.push_back({"SMALLFON", SmallFont(palette)});
    lumps.push_back({"TINYFONT", TinyFont(palette)});
    lumps.push_back({"NEWFNT1", TitleFont(palette)});
    // Six rows and a shadow: the font-size-1 menus draw it every 7 rows.
    lumps.push_back({"IFNT", IntensityFont(MkTinyGlyphsWithLowerCase(), false, true, 31, 23)});
    // The small set at its own size: 8 rows with no shadow, fading from 31 on the top row to 23 on
    // the descender row.
    lumps.push_back({"SIFONT", IntensityFont(MkSmallGlyphs(), false, false, 31, 23)});
    lumps.push_back({"ITNYFONT", IntensityFont(MkTinyGlyphs(), false, false, 31, 25)});
    // The same shapes doubled and thinned to 13 rows. This is the one font with a bevel, which
    // replaces or lowers the ramp level along the stroke edges.
    lumps.push_back({"LIFONT", IntensityFont(MkSmallGlyphs(), true, false, 29, 21)});
    return lumps;
}
