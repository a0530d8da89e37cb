#pragma once
// The menu page: an off-screen page shown on a slab in a small 3-D scene.
#include <cstdint>

// Stored column by column: pixel (x, y) is byte x * MENUBUFHEIGHT + y.
constexpr int32_t MENUBUFWIDTH = 288;
constexpr int32_t MENUBUFHEIGHT = 158;
constexpr int32_t MENUBUFBYTES = MENUBUFWIDTH * MENUBUFHEIGHT;
constexpr int32_t MENUTITLEBYTES = 40;
// The blank page lump ("plane"): a header of this many bytes, then a page.
constexpr int32_t MENUPLANEHEADER = 8;
// The slab's viewer when the page stands still.
constexpr int32_t MENUBUFDISTANCE = 0x40400;
// Translucent shades of the page primitives.
constexpr int32_t MENUSHADEDARK = 25;
constexpr int32_t MENUSHADEBRIGHT = 13;

extern uint8_t menubufstarted;
// The page every primitive draws into; the slab shows it.
extern uint8_t *menubuf;
extern char menutitle[MENUTITLEBYTES];
// The shade row of DrawTMenuBufPropString.
extern int32_t menutextshade;

void OpenMenuBuf();
void CloseMenuBuf();
void ClearMenuBuf();
void SetAlternateMenuBuf();
void SetMenuTitle(const char *text);
void FlipMenuBuf();
void PositionMenuBuf(int32_t angle, int32_t distance, int32_t redraw);
void RefreshMenuBuf(int32_t tics);

// The primitives refuse (fatally) a place outside the page; the string drawers clip each pixel
// to it instead, since their texts may come from files.
void DrawMenuBufPicture(int32_t x, int32_t y, const uint8_t *pixels, int32_t width, int32_t height);
void DrawMenuBufItem(int32_t x, int32_t y, int32_t lump);
void DrawIMenuBufItem(int32_t x, int32_t y, int32_t lump, int32_t colour);
void DrawColoredMenuBufItem(int32_t x, int32_t y, int32_t lump, int32_t colour);
void DrawTMenuBufItem(int32_t x, int32_t y, int32_t lump);
void DrawMenuBufPic(int32_t x, int32_t y, int32_t lump);
void DrawTMenuBufPic(int32_t x, int32_t y, int32_t lump);
void EraseMenuBufRegion(int32_t x, int32_t y, int32_t width, int32_t height);
void DrawTMenuBar(int32_t x, int32_t y, int32_t width, int32_t height);
void DrawTMenuBufHorizontal(int32_t x, int32_t y, int32_t length, int32_t bright);
void DrawTMenuBufVertical(int32_t x, int32_t y, int32_t length, int32_t bright);
void DrawMenuBufPropString(int32_t x, int32_t y, const char *text);
void DrawMenuBufIntensityString(int32_t x, int32_t y, const char *text, int32_t colour);
void DrawTMenuBufPropString(int32_t x, int32_t y, const char *text);

// Lines in the text window at printcursory, which each moves down by the line's height.
void MenuBufCPrintLine(const char *text);
void MenuBufLeftLine(const char *text);
void MenuBufShadeLine(const char *text, int32_t shaderow);
// Newline-separated lines of at most 127 characters in all; a longer text is not printed.
void MenuBufCPrintText(const char *text);
void MenuBufLeftText(const char *text);
