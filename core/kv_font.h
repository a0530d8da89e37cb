#pragma once
// Proportional and intensity fonts, the US_ print calls, text windows and the line editors.
#include <cstddef>
#include <cstdint>

#include "core/kv_util.h"

// A proportional font lump; each glyph is width columns of height bytes, 0 transparent.
struct font_t
{
    int16_t height;
    int8_t width[256];    // by character code - 31
    int16_t charofs[256]; // byte offset of the glyph from the start of the lump
};
static_assert(offsetof(font_t, width) == 2);
static_assert(offsetof(font_t, charofs) == 258);
static_assert(sizeof(font_t) == 770);

// An intensity font lump; pixels are brightness levels, 254 transparent.
struct intensityfont_t
{
    int16_t reserved;
    int16_t height;
    uint8_t width[256];
    int16_t charofs[256];
};
static_assert(offsetof(intensityfont_t, height) == 2);
static_assert(offsetof(intensityfont_t, width) == 4);
static_assert(offsetof(intensityfont_t, charofs) == 260);
static_assert(sizeof(intensityfont_t) == 772);

constexpr int32_t FIRSTFONTCHAR = 31;
constexpr uint8_t INTENSITYTRANSPARENT = 254;
constexpr int32_t TEXTWORKBUFFERSIZE = 128;
constexpr int32_t EDITBUFFERSIZE = 128;
constexpr int32_t EDITCURSORCHAR = 128;

extern const font_t *activefont;
extern const font_t *smallfontdata;
extern const font_t *tinyfontdata;
extern const intensityfont_t *activeintensityfont;
// The menu colour map ("menucmap"): row = intensity level, column = intensity colour.
extern const uint8_t *menucolourmap;
extern int32_t menucolourmaprows;

extern int32_t penx, peny;
extern int32_t lasttextheight;
extern int32_t textwindowx, textwindowy, textwindoww, textwindowh;
extern int32_t printcursorx, printcursory;
extern char textworkbuffer[TEXTWORKBUFFERSIZE];

typedef void (*measureroutine_t)(const char *text, int32_t *w, int32_t *h);
typedef void (*drawroutine_t)(const char *text);

// Glyph lookup; false for a code the font does not draw (out of range, empty or damaged).
bool FontGlyph(const font_t *font, int32_t code, int32_t *width, const uint8_t **pixels);
bool IntensityGlyph(const intensityfont_t *font, int32_t code, int32_t *width,
                    const uint8_t **pixels);
// True when a lump of length bytes holds every glyph the font's tables point at.
bool FontFits(const font_t *font, int32_t length);
bool IntensityFontFits(const intensityfont_t *font, int32_t length);
// Why length bytes of data are not a whole font of each kind; null when they are.
const char *FontFault(const uint8_t *data, int32_t length);
const char *IntensityFontFault(const uint8_t *data, int32_t length);
// Cache a font lump and check it against its length (fatal when it is damaged).
const font_t *US_CacheFont(const char *name, int32_t tag);
const intensityfont_t *US_CacheIntensityFont(const char *name, int32_t tag);
void US_SetMenuColourMap(const uint8_t *map, int32_t length);

void DrawPropString(const char *text);
void DrawPropStringUpdate(const char *text);
void DrawClippedPropString(int32_t x, int32_t y, const char *text);
void DrawClippedPropText(int32_t x, int32_t y, const char *text);
void DrawIntensityString(int32_t x, int32_t y, const char *text, int32_t colour);
void DrawIntensityText(int32_t x, int32_t y, const char *text, int32_t escapes);
void DrawIntensityChar(int32_t code);
uint8_t IntensityColour(int32_t level);

void MeasurePropString(const char *text, int32_t *w, int32_t *h);
void MeasurePropStringWith(const char *text, int32_t *w, int32_t *h, const font_t *font);
void MeasureIntensityString(const char *text, int32_t *w, int32_t *h);
void MeasureIntensityStringWith(const char *text, int32_t *w, int32_t *h,
                                const intensityfont_t *font);
void MeasureFormattedText(int32_t *w, int32_t *h, const char *format, ...) KV_PRINTF(3, 4);

void US_PrintText(const char *text);
void US_PrintTextUnmeasured(const char *text);
void US_PrintUnsignedNumber(uint32_t n);
void US_PrintSignedNumber(int32_t n);
void US_CPrintLine(const char *text);
void US_PrintCentredLines(const char *text);
void US_PrintCentredInRect(const char *text, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void US_PrintCentredInWindow(const char *text);
void US_SetMeasureAndDraw(measureroutine_t measure, drawroutine_t draw);

// A window of w by h cells of 8 pixels inside a border of one cell: at cell (x, y), or with its
// inside's top-left corner at pixel (left, top).
void US_DrawTextWindow(int32_t x, int32_t y, int32_t w, int32_t h);
void US_DrawTextWindowAt(int32_t left, int32_t top, int32_t w, int32_t h);
void US_DrawCentredTextWindow(int32_t w, int32_t h);
void US_ClearTextWindow();

// Line input. Returns 1 when Enter accepted the text (copied into out, at most outsize bytes
// with the terminator), 0 on Escape. A background colour of 0 draws on the menu page.
int32_t US_EditLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                    int32_t escapeallowed, int32_t maxchars, int32_t maxwidth, int32_t colour);
// How many leading characters of text the line input would have taken into a field of maxwidth
// pixels in the active font: where a text typed elsewhere is cut to fit the field.
int32_t US_EditableLength(const char *text, int32_t maxwidth);
int32_t US_EditHiddenLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                          int32_t escapeallowed, int32_t maxchars, int32_t maxwidth,
                          int32_t colour);
// The line input over a text shown as it stands: Enter alone keeps it, Esc leaves it shown, and
// the first character typed replaces it whole (a Backspace or a cursor key edits it instead).
int32_t US_EditReplacingLine(int32_t x, int32_t y, char *out, size_t outsize, const char *initial,
                             int32_t escapeallowed, int32_t maxchars, int32_t maxwidth,
                             int32_t colour);

// The menu calls of the line editors: the menu sounds and, for a field on the menu page, its
// drawing. Set by the program at start-up; until then they play and draw nothing.
struct lineeditcalls_t
{
    void (*playmenusound)(int32_t n); // 1 escape, 2 a change or cursor move, 3 enter
    void (*erasemenuregion)(int32_t x, int32_t y, int32_t width, int32_t height);
    void (*drawmenustring)(int32_t x, int32_t y, const char *text);
    void (*refreshmenu)(int32_t tics);
};
extern lineeditcalls_t lineeditcalls;

// One edit in progress; the editors run it key by key.
struct lineedit_t
{
    int32_t x, y;
    int32_t hidden;
    int32_t escapeallowed;
    int32_t maxchars, maxwidth, colour;
    int32_t fieldheight;
    int32_t margin;
    char text[EDITBUFFERSIZE];
    char shown[EDITBUFFERSIZE]; // the text, or one asterisk per character when hidden
    char lastdrawn[EDITBUFFERSIZE];
    int32_t length;
    int32_t cursor;
    int32_t changed;     // the field needs drawing
    int32_t cursormoved; // the cursor should show at once
    int32_t finished;
    int32_t result;
    int32_t replacing; // the first character typed clears the text before it goes in
};
void US_BeginLineEdit(lineedit_t *edit, int32_t x, int32_t y, const char *initial, int32_t hidden,
                      int32_t escapeallowed, int32_t maxchars, int32_t maxwidth, int32_t colour);
// Takes one key press by scan code (0 for none).
void US_LineEditKey(lineedit_t *edit, int32_t scancode);
// Draws the field with the shown text (or with the text last drawn).
void US_DrawLineEditField(lineedit_t *edit, const char *text);
