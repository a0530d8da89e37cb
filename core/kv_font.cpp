/*
 * Draws and measures text in two kinds of font, lays it out in a text window and runs a one-line
 * editor on top of that. Callers first set the active font, since drawing and measuring read it
 * without a null check. Drawing starts at penx and peny and moves penx along, while the US_Print
 * functions keep their own print cursor and copy it to the pen before each line. They measure and
 * draw through a replaceable pair of routines, which the editor shares. Fonts are checked against
 * their lump length when cached, so the glyph loops test just the clip area and not the end of the
 * font.
 */
#include "core/kv_font.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"

const font_t *activefont = nullptr;
const font_t *smallfontdata = nullptr;
const font_t *tinyfontdata = nullptr;
const intensityfont_t *activeintensityfont = nullptr;
const uint8_t *menucolourmap = nullptr;
int32_t menucolourmaprows = 0;

int32_t penx = 0, peny = 0;
int32_t lasttextheight = 0;
int32_t textwindowx = 0, textwindowy = 0, textwindoww = 320, textwindowh = 160;
int32_t printcursorx = 0, printcursory = 0;
// Shared by the functions that split text into lines. They walk it in place, so a measure or draw
// routine called in between must not copy other text into it.
char textworkbuffer[TEXTWORKBUFFERSIZE];

namespace
{
// Glyph offsets count from the start of the font, so an offset smaller than this would point into
// the header and is taken as no glyph.
constexpr int32_t FONT_HEADER = static_cast<int32_t>(sizeof(font_t));
constexpr int32_t INTENSITYFONT_HEADER = static_cast<int32_t>(sizeof(intensityfont_t));
constexpr int32_t TEXTWINDOWCOLOUR = 13;
constexpr int32_t FORMATBUFFERSIZE = 300;

measureroutine_t measureroutine = MeasurePropString;
drawroutine_t drawroutine = DrawPropStringUpdate;

// The colour that "\O" or the next space goes back to. There is one slot, and it keeps its value
// from one text to the next.
int32_t savedintensitycolour = 0;
bool restoreatspace = false;

// Walks the glyphs of text from (*x, y), advancing *x one per column, and writes the visible
// non-zero pixels.
void DrawPropGlyphs(const font_t *font, const char *text, int32_t *x, int32_t y)
{
    // The clip area may reach beyond the draw buffer's own corner, so x and sy can be negative
    // here and still name a pixel of the page.
    drawclip_t clip = DrawClip();
    int32_t height = font->height;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    {
        int32_t width;
        const uint8_t *pixels;
        if (!FontGlyph(font, *p, &width, &pixels))
        {
            continue;
        }
        // Pixels lie column by column, height bytes to a column. The step to the next column and
        // the advance of *x sit in the loop header so that a clipped column still counts toward
        // the width.
        for (int32_t c = 0; c < width; c++, (*x)++, pixels += height)
        {
            if (*x < clip.x0 || *x >= clip.x1)
            {
                continue;
            }
            for (int32_t r = 0; r < height; r++)
            {
                int32_t sy = y + r;
                if (pixels[r] != 0 && sy >= clip.y0 && sy < clip.y1)
                {
                    drawbuffer[sy * rowbytes + *x] = pixels[r];
                }
            }
        }
    }
}

// Copies text into the work buffer; longer texts are cut at its size.
char *CopyToWorkBuffer(const char *text)
{
    UL_CopyString(textworkbuffer, text);
    return textworkbuffer;
}

// Cuts the line that starts at line; returns the start of the next one, or null after the last.
char *CutLine(char *line)
{
    // The newline is overwritten with a zero, so the text must be writable. "a\n" gives "a" and
    // then an empty last line, not null, which is why a closing newline moves the cursor down.
    char *end = strchr(line, '\n');
    if (end == nullptr)
    {
        return nullptr;
    }
    *end = 0;
    return end + 1;
}

int32_t HexDigitValue(int32_t c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// An escape character names a basic text colour; anything but a hexadecimal digit keeps the
// colour as it is.
int32_t EscapeColour(int32_t c)
{
    // HexDigitValue knows capitals alone, so 'b' becomes 'B', digit 11, and picks
    // basiccolourmap[11].
    if (c >= 'a' && c <= 'z')
    {
        c -= 'a' - 'A';
    }
    int32_t digit = HexDigitValue(c);
    return digit < 0 ? intensitycolour : basiccolourmap[digit];
}
} // namespace

// Finds the glyph of a character code: its width in columns and its first pixel. False means there
// is nothing to draw, and both outputs are then left untouched, so callers must test the result
// before reading them.
bool FontGlyph(const font_t *font, int32_t code, int32_t *width, const uint8_t **pixels)
{
    int32_t index = code - FIRSTFONTCHAR;
    if (index < 0 || index > 255 || font->height <= 0)
    {
        return false;
    }
    int32_t w = font->width[index];
    int32_t offset = font->charofs[index];
    if (w <= 0 || offset < FONT_HEADER)
    {
        return false;
    }
    *width = w;
    *pixels = reinterpret_cast<const uint8_t *>(font) + offset;
    return true;
}

// Like FontGlyph, but for the 128 characters that an intensity font holds. A code 128 or more past
// FIRSTFONTCHAR turns negative in the signed byte and is refused.
bool IntensityGlyph(const intensityfont_t *font, int32_t code, int32_t *width,
                    const uint8_t **pixels)
{
    // The index is a signed byte: codes above 158 fall outside the tables.
    int32_t index = static_cast<int8_t>(static_cast<uint8_t>(code - FIRSTFONTCHAR));
    if (code < FIRSTFONTCHAR || index < 0 || font->height <= 0)
    {
        return false;
    }
    int32_t w = font->width[index];
    int32_t offset = font->charofs[index];
    if (w <= 0 || offset < INTENSITYFONT_HEADER)
    {
        return false;
    }
    *width = w;
    *pixels = reinterpret_cast<const uint8_t *>(font) + offset;
    return true;
}

// Checks that each glyph that can be drawn ends within length bytes. A glyph at offset 1000, 8
// columns wide in a font 10 rows high, ends at 1080 and needs at least that many bytes. The header
// length is tested first because the height and the tables are read from it. A height of 0 passes,
// as FontGlyph then yields no glyph.
bool FontFits(const font_t *font, int32_t length)
{
    if (length < FONT_HEADER || font->height < 0)
    {
        return false;
    }
    for (int32_t code = FIRSTFONTCHAR; code < 256; code++)
    {
        int32_t width;
        const uint8_t *pixels;
        if (FontGlyph(font, code, &width, &pixels))
        {
            int32_t end = font->charofs[code - FIRSTFONTCHAR] + width * font->height;
            if (end > length)
            {
                return false;
            }
        }
    }
    return true;
}

// The same test as FontFits, over the 128 codes that IntensityGlyph accepts.
bool IntensityFontFits(const intensityfont_t *font, int32_t length)
{
    if (length < INTENSITYFONT_HEADER || font->height < 0)
    {
        return false;
    }
    for (int32_t code = FIRSTFONTCHAR; code < FIRSTFONTCHAR + 128; code++)
    {
        int32_t width;
        const uint8_t *pixels;
        if (IntensityGlyph(font, code, &width, &pixels))
        {
            int32_t end = font->charofs[code - FIRSTFONTCHAR] + width * font->height;
            if (end > length)
            {
                return false;
            }
        }
    }
    return true;
}

// Returns null for a whole font, otherwise words for a message. A negative height is also reported
// as a character past the end, because FontFits gives one answer for both. The fields are read as
// they stand, without the byte order conversion that US_CacheFont asks for.
const char *FontFault(const uint8_t *data, int32_t length)
{
    if (data == nullptr || length < FONT_HEADER)
    {
        return "the header is cut short";
    }
    return FontFits(reinterpret_cast<const font_t *>(data), length)
               ? nullptr
               : "a character runs past the end";
}

const char *IntensityFontFault(const uint8_t *data, int32_t length)
{
    if (data == nullptr || length < INTENSITYFONT_HEADER)
    {
        return "the header is cut short";
    }
    return IntensityFontFits(reinterpret_cast<const intensityfont_t *>(data), length)
               ? nullptr
               : "a character runs past the end";
}

// Reports the lump to the hook before loading it, then stops the program if the font does not fit
// its lump. The drawing loops rely on this check.
const font_t *US_CacheFont(const char *name, int32_t tag)
{
    int32_t lump = W_GetNumForName(name);
    NoteDrawnLump(lump, DRAWN_FONT);
    const font_t *font =
        static_cast<const font_t *>(W_CacheLumpNum(lump, tag, FontEndianConverter, 1));
    if (font == nullptr || !FontFits(font, W_LumpLength(lump)))
    {
        FatalError("Font %s of %s is damaged\n", name, W_GetFileNameForNum(lump));
    }
    return font;
}

const intensityfont_t *US_CacheIntensityFont(const char *name, int32_t tag)
{
    int32_t lump = W_GetNumForName(name);
    NoteDrawnLump(lump, DRAWN_INTENSITYFONT);
    const intensityfont_t *font = static_cast<const intensityfont_t *>(
        W_CacheLumpNum(lump, tag, IntensityFontEndianConverter, 1));
    if (font == nullptr || !IntensityFontFits(font, W_LumpLength(lump)))
    {
        FatalError("Font %s of %s is damaged\n", name, W_GetFileNameForNum(lump));
    }
    return font;
}

// Keeps the pointer and copies nothing, so the map must outlive its use here. Rows are 256 bytes
// and a partial row is dropped: 1000 bytes give 3 rows. A null map gives 0 rows, which
// IntensityColour tests for.
void US_SetMenuColourMap(const uint8_t *map, int32_t length)
{
    menucolourmap = map;
    menucolourmaprows = map == nullptr ? 0 : length / 256;
}

// Leaves penx just past the text, where a following call carries on; peny stays. Newlines are not
// split here.
void DrawPropString(const char *text)
{
    DrawPropGlyphs(activefont, text, &penx, peny);
    lasttextheight = activefont->height;
}

// The corners handed to InUpdateArea are inclusive, hence the -1. The start has to be saved first
// because drawing moves penx. The answer is not used.
void DrawPropStringUpdate(const char *text)
{
    int32_t startx = penx;
    DrawPropString(text);
    InUpdateArea(startx, peny, penx - 1, peny + activefont->height - 1);
}

// Advances its own copy of x, so the shared pen stays where it was, unlike with DrawPropString.
void DrawClippedPropString(int32_t x, int32_t y, const char *text)
{
    DrawPropGlyphs(activefont, text, &x, y);
}

void DrawClippedPropText(int32_t x, int32_t y, const char *text)
{
    char *line = CopyToWorkBuffer(text);
    while (line != nullptr)
    {
        char *next = CutLine(line);
        DrawClippedPropString(x, y, line);
        y += activefont->height;
        line = next;
    }
}

// Looks a glyph level up in the colour map, one row to a level: level 5 with colour 20 reads byte
// 5 * 256 + 20 = 1300. Without a map the result is 0. The colour is checked first because it is
// the column within the row.
uint8_t IntensityColour(int32_t level)
{
    if (intensitycolour < 0 || intensitycolour > 255)
    {
        FatalError("Intensity Color out of range\n");
    }
    if (menucolourmaprows <= 0)
    {
        return 0;
    }
    // Levels past the map's last row take that row.
    level = level >= menucolourmaprows ? menucolourmaprows - 1 : level;
    return menucolourmap[level * 256 + intensitycolour];
}

// Moves penx by the width of the glyph, clipped columns included; a code without a glyph leaves it
// alone.
void DrawIntensityChar(int32_t code)
{
    const intensityfont_t *font = activeintensityfont;
    int32_t width;
    const uint8_t *pixels;
    if (!IntensityGlyph(font, code, &width, &pixels))
    {
        return;
    }
    drawclip_t clip = DrawClip();
    int32_t height = font->height;
    for (int32_t c = 0; c < width; c++, penx++, pixels += height)
    {
        if (penx < clip.x0 || penx >= clip.x1)
        {
            continue;
        }
        for (int32_t r = 0; r < height; r++)
        {
            int32_t sy = peny + r;
            if (pixels[r] != INTENSITYTRANSPARENT && sy >= clip.y0 && sy < clip.y1)
            {
                drawbuffer[sy * rowbytes + penx] = IntensityColour(pixels[r]);
            }
        }
    }
}

// Draws the text as it stands, so backslashes and backquotes are ordinary characters here. The
// position is cut to 16 bits, which turns -1 into 65535. The colour stays set for later intensity
// text.
void DrawIntensityString(int32_t x, int32_t y, const char *text, int32_t colour)
{
    penx = static_cast<uint16_t>(x);
    peny = static_cast<uint16_t>(y);
    intensitycolour = colour;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    {
        DrawIntensityChar(*p);
    }
}

// Draws text that can change colour on the way. "\N" and a hexadecimal digit set a lasting colour,
// "\O" goes back to the saved one, and a backslash with another character or a backquote changes
// the colour up to the next space. In "\Cab cd" the letters "ab" take basiccolourmap[12] and "cd"
// the earlier colour. The escapes take up no width. If escapes is negative as a signed byte, as
// 255 is, the text is drawn plain.
void DrawIntensityText(int32_t x, int32_t y, const char *text, int32_t escapes)
{
    penx = x;
    peny = y;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    if (static_cast<int8_t>(escapes) < 0)
    {
        for (; *p; p++)
        {
            DrawIntensityChar(*p);
        }
        return;
    }
    while (*p)
    {
        int32_t c = *p;
        // The colour goes back before the space is drawn, and the flag is cleared so that later
        // spaces leave the colour alone.
        if (c == ' ' && restoreatspace)
        {
            restoreatspace = false;
            intensitycolour = savedintensitycolour;
            DrawIntensityChar(c);
            p++;
        }
        else if (c == '\\')
        {
            // This may be the closing zero; the first branch below then skips the lone backslash
            // and the loop ends.
            int32_t next = p[1];
            if (next == 0)
            {
                p++;
            }
            else if (next == 'N' || next == 'n')
            {
                // Never read past the end: "\N" may close the text.
                if (p[2] == 0)
                {
                    p += 2;
                    continue;
                }
                intensitycolour = EscapeColour(p[2]);
                // Saved as well, so a later "\O" or a pending space returns to this colour and not
                // to the one before it.
                savedintensitycolour = intensitycolour;
                p += 3;
            }
            else if (next == 'O' || next == 'o')
            {
                intensitycolour = savedintensitycolour;
                p += 2;
            }
            else
            {
                savedintensitycolour = intensitycolour;
                restoreatspace = true;
                intensitycolour = EscapeColour(next);
                p += 2;
            }
        }
        else if (c == '`')
        {
            savedintensitycolour = intensitycolour;
            restoreatspace = true;
            // The highlight column lies 10 before the colour; below that there is none.
            if (intensitycolour >= 10)
            {
                intensitycolour -= 10;
            }
            p++;
        }
        else
        {
            DrawIntensityChar(c);
            p++;
        }
    }
    // A temporary colour still open at the end of the text is undone here, so that it does not
    // leak into the next text.
    if (restoreatspace)
    {
        restoreatspace = false;
        intensitycolour = savedintensitycolour;
    }
}

// Adds up the widths as a single line, and the height is always that of one line. A newline is not
// split, so callers with several lines must cut them first.
void MeasurePropStringWith(const char *text, int32_t *w, int32_t *h, const font_t *font)
{
    *h = font->height;
    *w = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    {
        int32_t index = *p - FIRSTFONTCHAR;
        if (index >= 0)
        {
            *w += font->width[index];
        }
    }
}

void MeasurePropString(const char *text, int32_t *w, int32_t *h)
{
    MeasurePropStringWith(text, w, h, activefont);
}

void MeasureIntensityStringWith(const char *text, int32_t *w, int32_t *h,
                                const intensityfont_t *font)
{
    *h = font->height;
    *w = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    {
        int32_t index = static_cast<int8_t>(static_cast<uint8_t>(*p - FIRSTFONTCHAR));
        if (*p >= FIRSTFONTCHAR && index >= 0)
        {
            *w += font->width[index];
        }
    }
}

void MeasureIntensityString(const char *text, int32_t *w, int32_t *h)
{
    MeasureIntensityStringWith(text, w, h, activeintensityfont);
}

// Gives the width of the widest line and the sum of the line heights. It measures in activefont,
// whatever routine US_SetMeasureAndDraw has set. The walk stops at the first empty line, so
// "a\n\nb" measures as "a" alone.
void MeasureFormattedText(int32_t *w, int32_t *h, const char *format, ...)
{
    char buffer[FORMATBUFFERSIZE];
    memset(buffer, 0, sizeof(buffer));
    va_list args;
    va_start(args, format);
    UL_FormatStringV(buffer, sizeof(buffer), format, args);
    va_end(args);

    *w = 0;
    *h = 0;
    char *line = buffer;
    while (line != nullptr && *line != 0)
    {
        char *next = CutLine(line);
        int32_t lw, lh;
        MeasurePropString(line, &lw, &lh);
        *h += lh;
        *w = lw > *w ? lw : *w;
        line = next;
    }
}

// Both are set together because the layout places text by the measured size: a pair for different
// fonts would centre and advance wrongly. The pair stays in force, for the editor too, until the
// next call.
void US_SetMeasureAndDraw(measureroutine_t measure, drawroutine_t draw)
{
    measureroutine = measure;
    drawroutine = draw;
}

// Prints from the print cursor. After a newline the cursor goes to the left edge of the text
// window, not to the column where the text began. After the last line it stands behind the text,
// so the next call continues on the same line. Each step comes from the measure routine, not from
// penx.
void US_PrintText(const char *text)
{
    char *line = CopyToWorkBuffer(text);
    while (line != nullptr)
    {
        char *next = CutLine(line);
        int32_t w, h;
        measureroutine(line, &w, &h);
        penx = printcursorx;
        peny = printcursory;
        drawroutine(line);
        if (next != nullptr)
        {
            printcursorx = textwindowx;
            printcursory += h;
        }
        else
        {
            printcursorx += w;
        }
        line = next;
    }
}

// Takes the new column from where the draw routine leaves penx, so that routine must advance it.
// Further lines begin at the starting column rather than the window's edge, and step down by the
// height of activefont.
void US_PrintTextUnmeasured(const char *text)
{
    int32_t startx = printcursorx;
    char *line = CopyToWorkBuffer(text);
    while (line != nullptr)
    {
        char *next = CutLine(line);
        penx = printcursorx;
        peny = printcursory;
        drawroutine(line);
        printcursorx = penx;
        if (next != nullptr)
        {
            printcursory += activefont->height;
            printcursorx = startx;
        }
        line = next;
    }
}

void US_PrintUnsignedNumber(uint32_t n)
{
    // Ten digits and the closing zero are the longest a 32-bit number needs, or eleven characters
    // with a minus sign in the signed version below.
    char digits[16];
    UL_FormatString(digits, sizeof(digits), "%" PRIu32, n);
    US_PrintText(digits);
}

void US_PrintSignedNumber(int32_t n)
{
    char digits[16];
    UL_FormatString(digits, sizeof(digits), "%" PRId32, n);
    US_PrintText(digits);
}

// Centres one line in the text window: in a window 320 wide, text 100 wide starts 110 from its
// left edge. A line wider than the window is fatal. It moves the print cursor down and leaves its
// column alone.
void US_CPrintLine(const char *text)
{
    int32_t w, h;
    measureroutine(text, &w, &h);
    if (w > textwindoww)
    {
        FatalError("US_CPrintLine() - String exceeds width");
    }
    penx = textwindowx + (textwindoww - w) / 2;
    peny = printcursory;
    drawroutine(text);
    printcursory += h;
}

void US_PrintCentredLines(const char *text)
{
    char *line = CopyToWorkBuffer(text);
    while (line != nullptr)
    {
        char *next = CutLine(line);
        US_CPrintLine(line);
        line = next;
    }
}

// Centres the text both ways as one line, without splitting newlines. Nothing checks the size:
// text wider than the rectangle starts left of x1. The print cursor is not moved.
void US_PrintCentredInRect(const char *text, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t w, h;
    measureroutine(text, &w, &h);
    penx = x1 + (x2 - x1 - w) / 2;
    peny = y1 + (y2 - y1 - h) / 2;
    drawroutine(text);
}

void US_PrintCentredInWindow(const char *text)
{
    US_PrintCentredInRect(text, textwindowx, textwindowy, textwindowx + textwindoww,
                          textwindowy + textwindowh);
}

// Fills the window and sends the print cursor to its top-left corner, so the next text starts
// there.
void US_ClearTextWindow()
{
    PutSolidBar(textwindowx, textwindowy, textwindoww, textwindowh, TEXTWINDOWCOLOUR);
    printcursorx = textwindowx;
    printcursory = textwindowy;
}

// Here the position and the size both count in cells of 8 pixels.
void US_DrawTextWindow(int32_t x, int32_t y, int32_t w, int32_t h)
{
    US_DrawTextWindowAt(8 * x, 8 * y, w, h);
}

// The position is in pixels but w and h are still cells of 8 pixels. The window becomes the
// current one, and later printing uses it. The frame lies outside that area, 8 pixels on each
// side, so a window at (0, 0) has its corner piece at (-8, -8).
void US_DrawTextWindowAt(int32_t left, int32_t top, int32_t w, int32_t h)
{
    const planarpic_t *border[9];
    for (int32_t i = 0; i < 9; i++)
    {
        char name[16];
        UL_FormatString(name, sizeof(name), "window%" PRId32, i + 1);
        border[i] = CachePlanarPic(name, PU_CACHE);
    }
    textwindowx = left;
    textwindowy = top;
    textwindoww = 8 * w;
    textwindowh = 8 * h;
    printcursorx = textwindowx;
    printcursory = textwindowy;
    US_ClearTextWindow();

    // A window may stand anywhere on the page (the prompts over play on a larger screen), so
    // its border is put clipped to the page, not kept to the layout's area.
    auto put = [&border](int32_t x, int32_t y, int32_t piece)
    {
        const planarpic_t *p = border[piece];
        PutPlanarPic(PlanarPicPixels(p), p->width, p->height, x, y);
    };
    int32_t bottom = textwindowy + textwindowh;
    int32_t right = textwindowx + textwindoww;
    put(left - 8, top - 8, 0);
    put(left - 8, bottom, 6);
    // A window 20 cells wide takes 20 pieces along each edge, the last one 8 pixels short of the
    // right side, where the corner follows.
    for (int32_t c = left; c <= right - 8; c += 8)
    {
        put(c, top - 8, 1);
        put(c, bottom, 7);
    }
    put(right, top - 8, 2);
    put(right, bottom, 8);
    for (int32_t r = top; r <= bottom - 8; r += 8)
    {
        put(left - 8, r, 3);
        put(right, r, 5);
    }
}

// Centres on a layout of 40 by 25 cells, 320 by 200 pixels: 20 by 5 cells start at cell (10, 10),
// pixel (80, 80). An odd remainder is rounded down.
void US_DrawCentredTextWindow(int32_t w, int32_t h)
{
    US_DrawTextWindow((40 - w) / 2, (25 - h) / 2, w, h);
}

namespace
{
void NoMenuSound(int32_t)
{
}

void NoMenuRegion(int32_t, int32_t, int32_t, int32_t)
{
}

void NoMenuString(int32_t, int32_t, const char *)
{
}

void NoMenuRefresh(int32_t)
{
}
} // namespace

// Starts with functions that do nothing, so the editor can call each entry without a null test
// before a menu puts its own in.
lineeditcalls_t lineeditcalls = {NoMenuSound, NoMenuRegion, NoMenuString, NoMenuRefresh};

namespace
{
constexpr int32_t CURSORBLINKTICS = 17;

// Characters by keyboard scan code, without and with shift. A 0 means the key gives no character.
struct edittables_t
{
    char plain[128];
    char shifted[128];
};

// Lays the string on consecutive scan codes: "qwertyuiop[]" from 16 puts 'e' at 18. As the table
// is built at compile time, a string running past its end does not compile.
constexpr void PutKeys(char *table, int32_t first, const char *keys)
{
    for (int32_t i = 0; keys[i] != 0; i++)
    {
        table[first + i] = keys[i];
    }
}

// The keyboard tables of the input layer, plus the keys only the editors read.
constexpr edittables_t BuildEditTables()
{
    edittables_t t = {};
    PutKeys(t.plain, 2, "1234567890-=");
    PutKeys(t.plain, 16, "qwertyuiop[]");
    PutKeys(t.plain, 30, "asdfghjkl;'`");
    PutKeys(t.plain, 43, "\\zxcvbnm,./");
    PutKeys(t.shifted, 2, "!@#$%^&*()_+");
    PutKeys(t.shifted, 16, "QWERTYUIOP{}");
    PutKeys(t.shifted, 30, "ASDFGHJKL:\"~");
    PutKeys(t.shifted, 43, "|ZXCVBNM<>?");
    char *tables[2] = {t.plain, t.shifted};
    // These keys give the same character with or without shift. The control codes 27, 8, 9 and 13,
    // and 127, lie outside the range that US_LineEditKey inserts.
    for (char *table : tables)
    {
        table[57] = ' ';
        table[1] = 27;
        table[14] = 8;
        table[15] = 9;
        table[28] = 13;
        table[55] = '*';
        PutKeys(table, 71, "789-456+1230");
        table[83] = 127;
    }
    return t;
}
constexpr edittables_t edittables = BuildEditTables();

// Shift is read as it stands when the key is handled, not when it was pressed. Codes outside 1 to
// 127 give 0, which keeps the index inside the tables.
int32_t EditKeyCharacter(int32_t scancode)
{
    if (scancode <= 0 || scancode >= 128)
    {
        return 0;
    }
    bool shift = keystate[sc_LShift] || keystate[sc_RShift];
    return static_cast<unsigned char>(shift ? edittables.shifted[scancode]
                                            : edittables.plain[scancode]);
}

// The width in pixels of the first count characters, measured on a cut copy so that the edited
// text stays whole. It follows the current measure routine.
int32_t ShownWidth(const char *text, int32_t count)
{
    char part[EDITBUFFERSIZE];
    UL_CopyString(part, text);
    part[count < EDITBUFFERSIZE ? count : EDITBUFFERSIZE - 1] = 0;
    int32_t w, h;
    measureroutine(part, &w, &h);
    return w;
}

// Draws over the field at the end of the characters before the cursor. Nothing here removes it
// again; redrawing the field does. A colour other than 0 means editing on the screen, and 0 means
// editing through the menu's calls, here and in the other editor functions.
void DrawEditCursor(lineedit_t *edit)
{
    static const char cursor[2] = {static_cast<char>(EDITCURSORCHAR), 0};
    int32_t x = edit->x + ShownWidth(edit->shown, edit->cursor);
    if (edit->colour != 0)
    {
        penx = x;
        peny = edit->y;
        DrawPropString(cursor);
    }
    else
    {
        lineeditcalls.drawmenustring(x, edit->y, cursor);
    }
}

void PresentEdit(const lineedit_t *edit)
{
    if (edit->colour != 0)
    {
        RefreshScreen();
    }
    else
    {
        lineeditcalls.refreshmenu(0);
    }
}

// Needs 0 <= at < length. The length - at bytes moved include the closing zero: in "abc" with at
// 1, the two bytes are 'c' and the zero. The text and its shown form change together, so one index
// fits both.
void DeleteAt(lineedit_t *edit, int32_t at)
{
    memmove(edit->text + at, edit->text + at + 1, edit->length - at);
    memmove(edit->shown + at, edit->shown + at + 1, edit->length - at);
    edit->length--;
    edit->changed = 1;
    edit->cursormoved = 1;
    lineeditcalls.playmenusound(2);
}

// Clears the key even when the cursor cannot move, but the sound and the redraw come with a real
// move alone.
void MoveEditCursor(lineedit_t *edit, int32_t to, int32_t scancode)
{
    keystate[scancode] = 0;
    if (to != edit->cursor)
    {
        edit->cursor = to;
        edit->cursormoved = 1;
        lineeditcalls.playmenusound(2);
    }
}

// The field takes another character while what it holds leaves room for one more.
bool FieldFull(int32_t width, int32_t maxwidth, int32_t margin)
{
    // With maxwidth 100 and margin 8 the field is full from a width of 88, since 88 + 2 reaches
    // 100 - 8 - 2. A maxwidth of 0 sets no limit.
    return maxwidth > 0 && width + 2 >= maxwidth - margin - 2;
}

void InsertEditCharacter(lineedit_t *edit, int32_t c)
{
    // One byte stays free for the closing zero, which the moves below shift along with the tail.
    // The other two limits are off at 0. A refused character makes no sound and changes nothing.
    if (edit->length >= EDITBUFFERSIZE - 1)
    {
        return;
    }
    if (edit->maxchars > 0 && edit->length >= edit->maxchars)
    {
        return;
    }
    if (FieldFull(ShownWidth(edit->shown, edit->length), edit->maxwidth, edit->margin))
    {
        return;
    }
    int32_t at = edit->cursor;
    memmove(edit->text + at + 1, edit->text + at, edit->length - at + 1);
    memmove(edit->shown + at + 1, edit->shown + at, edit->length - at + 1);
    edit->text[at] = static_cast<char>(c);
    edit->shown[at] = edit->hidden ? '*' : static_cast<char>(c);
    edit->length++;
    edit->cursor++;
    edit->changed = 1;
    edit->cursormoved = 1;
    // The keys are marked as released so that code polling keystate does not act on them. The
    // shift keys stay as they are, because EditKeyCharacter reads them for the next character.
    for (int32_t k = 0; k < 127; k++)
    {
        if (k != sc_LShift && k != sc_RShift)
        {
            keystate[k] = 0;
        }
    }
    lineeditcalls.playmenusound(2);
}

// Runs the editor until Return, or Escape where that is allowed. Each pass takes at most one key,
// redraws what changed, blinks the cursor and presents the picture. It returns 1 when the text was
// accepted, and out is written in that case alone, so after Escape it still holds what the caller
// put there.
int32_t RunLineEdit(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                    int32_t hidden, int32_t escapeallowed, int32_t maxchars, int32_t maxwidth,
                    int32_t colour, int32_t replacing)
{
    lineedit_t edit;
    US_BeginLineEdit(&edit, x, y, initial, hidden, escapeallowed, maxchars, maxwidth, colour);
    // Set after US_BeginLineEdit, which clears the whole structure.
    edit.replacing = replacing;
    int32_t cursorshown = 0;
    int32_t blinktime = ReadGameClock();
    while (!edit.finished)
    {
        IN_PumpEvents();
        int32_t key = IN_NextPressedKey();
        if (key != 0)
        {
            lastkeycode = key;
            // The cursor is wiped before the key is handled, so that it is not left behind at its
            // old place.
            if (cursorshown)
            {
                US_DrawLineEditField(&edit, edit.shown);
                cursorshown = 0;
            }
            US_LineEditKey(&edit, key);
        }
        if (edit.finished)
        {
            break;
        }
        if (edit.changed)
        {
            US_DrawLineEditField(&edit, edit.shown);
        }
        if (edit.cursormoved)
        {
            edit.cursormoved = 0;
            // Set back 35 tics, more than the 17 of a blink, so the test below succeeds in this
            // same pass and the cursor shows at once after a move.
            blinktime = ReadGameClock() - 35;
        }
        if (ReadGameClock() - blinktime > CURSORBLINKTICS)
        {
            blinktime = ReadGameClock();
            cursorshown ^= 1;
            if (cursorshown)
            {
                DrawEditCursor(&edit);
            }
            else
            {
                US_DrawLineEditField(&edit, edit.shown);
            }
        }
        PresentEdit(&edit);
        // It waits just when no key came, so that several queued keys are handled without a pause
        // between them.
        if (key == 0)
        {
            IdleBetweenPolls();
        }
    }
    // One last drawing removes a cursor that may still be showing.
    US_DrawLineEditField(&edit, edit.result ? edit.shown : edit.lastdrawn);
    if (edit.result)
    {
        UL_CopyString(out, outsize, edit.text);
    }
    PresentEdit(&edit);
    // Drops leftover key presses so that the caller does not read them as its own input.
    IN_FlushKeyQueue();
    return edit.result;
}
} // namespace

// Prepares an edit with the cursor behind the initial text. The field height and the margin, the
// width of a 'P', come from activefont, so that must be set first. Both flags at the end are set
// so that the first pass draws the field and the cursor. Key presses from before are dropped.
void US_BeginLineEdit(lineedit_t *edit, int32_t x, int32_t y, const char *initial, int32_t hidden,
                      int32_t escapeallowed, int32_t maxchars, int32_t maxwidth, int32_t colour)
{
    memset(edit, 0, sizeof(*edit));
    IN_FlushKeyQueue();
    edit->x = x;
    edit->y = y;
    edit->hidden = hidden;
    edit->escapeallowed = escapeallowed;
    edit->maxchars = maxchars;
    edit->maxwidth = maxwidth;
    edit->colour = colour;
    edit->fieldheight = activefont->height;
    edit->margin = activefont->width['P' - FIRSTFONTCHAR];
    // The hidden editor starts empty: its initial text is never shown.
    if (initial != nullptr && !hidden)
    {
        UL_CopyString(edit->text, initial);
        UL_CopyString(edit->shown, initial);
    }
    edit->length = static_cast<int32_t>(strlen(edit->text));
    edit->cursor = edit->length;
    edit->changed = 1;
    edit->cursormoved = 1;
}

// Handles one key press: it changes the structure and sounds, but draws nothing. The flags
// changed, cursormoved and finished tell the loop what to do next. Editing and moving keys are
// dealt with before the character table is consulted, so they cannot insert a character.
void US_LineEditKey(lineedit_t *edit, int32_t scancode)
{
    // A key that edits the text in place keeps it, to be edited rather than replaced.
    const int32_t replacing = edit->replacing;
    if (scancode == sc_BackSpace || scancode == sc_Delete || scancode == sc_Home ||
        scancode == sc_End || scancode == sc_LeftArrow || scancode == sc_RightArrow)
    {
        edit->replacing = 0;
    }
    switch (scancode)
    {
    case 0:
        return;
    case sc_Escape:
        if (edit->escapeallowed)
        {
            edit->finished = 1;
            edit->result = 0;
            lineeditcalls.playmenusound(1);
        }
        return;
    // These keys are swallowed and leave the replacing state alone, so typing afterwards still
    // replaces the text.
    case sc_UpArrow:
    case sc_PgUp:
    case sc_Keypad5:
    case sc_DownArrow:
    case sc_PgDn:
    case sc_Insert:
        return;
    case sc_BackSpace:
        if (edit->cursor > 0)
        {
            // The cursor steps back first, so DeleteAt removes the character that stood before it.
            edit->cursor--;
            DeleteAt(edit, edit->cursor);
        }
        keystate[sc_BackSpace] = 0;
        IN_FlushKeyQueue();
        return;
    case sc_Return:
        edit->finished = 1;
        edit->result = 1;
        lineeditcalls.playmenusound(3);
        return;
    case sc_Home:
        MoveEditCursor(edit, 0, scancode);
        return;
    case sc_LeftArrow:
        MoveEditCursor(edit, edit->cursor > 0 ? edit->cursor - 1 : 0, scancode);
        return;
    case sc_RightArrow:
        MoveEditCursor(edit, edit->cursor < edit->length ? edit->cursor + 1 : edit->length,
                       scancode);
        return;
    case sc_End:
        MoveEditCursor(edit, edit->length, scancode);
        return;
    case sc_Delete:
        if (edit->cursor < edit->length)
        {
            DeleteAt(edit, edit->cursor);
        }
        keystate[sc_Delete] = 0;
        IN_FlushKeyQueue();
        return;
    default:
        break;
    }
    int32_t c = EditKeyCharacter(scancode);
    // Keeps to printable characters; the 0 of a key without a character fails this test too.
    if (c >= ' ' && c < 127)
    {
        // The first typed character empties the field and then goes in at its start. Clearing the
        // flag makes the following ones add to it.
        if (replacing)
        {
            edit->text[0] = edit->shown[0] = '\0';
            edit->length = edit->cursor = 0;
            edit->replacing = 0;
        }
        InsertEditCharacter(edit, c);
    }
}

// Erases the field over maxwidth and then draws the text, which also wipes the cursor. It clears
// the changed flag, so the loop does not draw again until the next edit.
void US_DrawLineEditField(lineedit_t *edit, const char *text)
{
    if (edit->colour != 0)
    {
        PutSolidBar(edit->x, edit->y, edit->maxwidth, edit->fieldheight, edit->colour);
        penx = edit->x;
        peny = edit->y;
        drawroutine(text);
    }
    else
    {
        lineeditcalls.erasemenuregion(edit->x, edit->y, edit->maxwidth, edit->fieldheight);
        lineeditcalls.drawmenustring(edit->x, edit->y, text);
    }
    // The final drawing may pass lastdrawn itself, and copying a buffer onto itself is avoided.
    if (text != edit->lastdrawn)
    {
        UL_CopyString(edit->lastdrawn, text);
    }
    edit->changed = 0;
}

// Counts how many leading characters the editor would let in if they were typed one by one, using
// its own width test before each. The limit by maxchars plays no part. The active font and the
// measure routine must be those the editing will use.
int32_t US_EditableLength(const char *text, int32_t maxwidth)
{
    const int32_t margin = activefont->width['P' - FIRSTFONTCHAR];
    const int32_t length = static_cast<int32_t>(strlen(text));
    int32_t n = 0;
    while (n < length && n < EDITBUFFERSIZE - 1 &&
           !FieldFull(ShownWidth(text, n), maxwidth, margin))
    {
        n++;
    }
    return n;
}

int32_t US_EditLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                    int32_t escapeallowed, int32_t maxchars, int32_t maxwidth, int32_t colour)
{
    return RunLineEdit(x, y, out, outsize, initial, 0, escapeallowed, maxchars, maxwidth, colour,
                       0);
}

// Shows a star for each character while out receives the real text. The initial text is ignored.
int32_t US_EditHiddenLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                          int32_t escapeallowed, int32_t maxchars, int32_t maxwidth, int32_t colour)
{
    return RunLineEdit(x, y, out, outsize, initial, 1, escapeallowed, maxchars, maxwidth, colour,
                       0);
}

// Starts with the initial text in place, but the first typed character replaces it, unless a
// deleting or cursor key came before and kept it for editing.
int32_t US_EditReplacingLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                             int32_t escapeallowed, int32_t maxchars, int32_t maxwidth,
                             int32_t colour)
{
    return RunLineEdit(x, y, out, outsize, initial, 0, escapeallowed, maxchars, maxwidth, colour,
                       1);
}
