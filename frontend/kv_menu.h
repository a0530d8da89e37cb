#pragma once
// The menu framework shared by every control-panel menu: items run by CP_RunMenu, the menu
// input, the yes/no dialog, sliders, the message screen and the small helpers the menus share.
#include <cstdint>

#include "core/kv_in.h"

constexpr int32_t MENUNAMEBYTES = 64;
constexpr int32_t NUMMENUFONTSIZES = 4;

struct menuinfo_t
{
    int32_t x;                    // page column of the cursor
    int32_t y;                    // page row of the first item
    int32_t amount;               // items
    int32_t curpos;               // kept between runs
    int32_t indent;               // from the cursor to the item text or picture
    char (*names)[MENUNAMEBYTES]; // one text per item, or null for picture items
    int32_t fontsize;             // 0..3
};

struct menuitem_t
{
    int32_t active; // itemstate_t
    char texture[9];
    char letter;
    void (*routine)(int32_t);
};

enum itemstate_t : int32_t
{
    ITEM_DISABLED = 0, // shown, never reached by the arrows or Home/End
    ITEM_ENABLED = 1,
    ITEM_HIGHLIGHTED = 2,
    ITEM_HIDDEN = 3,   // not drawn, skipped by the arrows and Home/End
    ITEM_NOCURSOR = 4, // shown, never highlighted
    ITEM_MARKED = 5,   // shown in colour 1
};

// Intensity colours of the items.
constexpr int32_t MENUCOLOUR_DISABLED = 7;
constexpr int32_t MENUCOLOUR_ENABLED = 21;
constexpr int32_t MENUCOLOUR_HIGHLIGHTED = 241;
constexpr int32_t MENUCOLOUR_NOCURSOR = 24;
constexpr int32_t MENUCOLOUR_MARKED = 1;

enum menukind_t : int32_t
{
    MENU_PLAIN = 1,
    MENU_OPTIONS = 3, // the run keeps its last choice in lastoptionchoice
    MENU_SAVE = 4,    // Delete erases a saved game; items are not redrawn as the cursor moves
    MENU_NOCURSOR = 5,
    MENU_LOAD = 6,
    MENU_PAGEDLIST = 11, // Page Up and Page Down leave the run
    MENU_SOUNDSETUP = 12,
};

// What CP_RunMenu returns besides a chosen index.
constexpr int32_t MENU_BACK = -1;
constexpr int32_t MENU_PAGEUP = -2;
constexpr int32_t MENU_PAGEDOWN = -3;

// The dialog kinds that are not a quit message's face.
constexpr int32_t DIALOG_VEXIL1 = 11;
constexpr int32_t DIALOG_QUESTION = 12;
constexpr int32_t DIALOG_INFORMATION = 13;

// The fixed look of each font size: the intensity font, the line spacing, the cursor (the
// first of its nine frames), the cursor's step, box size and offset from the item row.
struct menufont_t
{
    const char *font;
    int32_t spacing;
    const char *cursor;
    int32_t cursorstep;
    int32_t cursorbox;
    int32_t cursortop;
};
extern const menufont_t menufonts[NUMMENUFONTSIZES];

extern int32_t menukind;
extern int32_t lastoptionchoice;
// The position of the running menu. It is one for all menus: an item's routine leaves in it
// what the menu that ran it returns (100 or 10 for no item of the outer menu, 1 after a
// cancelled new game, -2 to end every menu up to the main menu).
extern int32_t menuposition;
// 0 .. 23, the step of the cursor animation.
extern int32_t cursorframe;
// Set while the sound set-up tests a card: the menus are silent.
extern uint8_t menusoundsmuted;

void CP_DrawMenu(menuinfo_t *menu, menuitem_t *items);
void CP_DrawRadioButtons(menuinfo_t *menu, menuitem_t *items, int32_t current,
                         const int32_t *values);
void CP_PlaceCursor(menuinfo_t *menu, menuitem_t *items);
int32_t CP_SelectByValue(menuinfo_t *menu, menuitem_t *items, int32_t value, const int32_t *values);
void CP_SelectItem(menuinfo_t *menu, menuitem_t *items, int32_t index);
// The chosen index (its routine has run), MENU_BACK, or MENU_PAGEUP / MENU_PAGEDOWN from a
// paged list. The callback (may be null) gets the position on entry, after moves and on exit.
int32_t CP_RunMenu(menuinfo_t *menu, menuitem_t *items, void (*callback)(int32_t));

void CP_PollControls(inputsample_t *sample);
// The mouse's (or else the joystick's) part of it, over a keyboard sample already taken: for a
// reader that takes the keys from the queue itself.
void CP_MergeDeviceControls(inputsample_t *sample);
int32_t CP_ReadKeyAscii();
void WaitKeyUp();
void CP_PlayMenuSound(int32_t n);
void CP_DrawBevelBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t raised);
void CP_DrawInfoLine(int32_t n);
// "?" for a code outside 0..127.
const char *CP_KeyName(int32_t scancode);

// Yes/no box; 1 for yes.
int32_t CP_ConfirmDialog(const char *text, int32_t kind);
// The same with NO preselected, for a question whose yes deletes or loses the player's work.
int32_t CP_ConfirmDialogNo(const char *text, int32_t kind);
// The last question was left with Esc or the second button, not answered.
extern uint8_t dialogleftback;
// 1 when confirmed, 0 after Esc; the value changes in place, and comes in clamped to the range.
int32_t CP_SliderMenu(int32_t *value, int32_t maximum, int32_t minimum, int32_t x, int32_t y,
                      int32_t width, int32_t step, const char *block, void (*onchange)(int32_t),
                      const char *title, const char *leftword, const char *rightword);
void CP_MessageScreen(const char *title, const char *text, int32_t fontsize);
// Copies the leading blanks and one word of source, at most limit characters in all, into
// destination (limit + 1 bytes); returns the rest of source.
const char *CP_NextWord(char *destination, const char *source, int32_t limit);

// The paged list of the level selection and the jukebox.
typedef void (*listcallback_t)(int32_t index);
// The index chosen in the whole list, or -1 for Esc.
int32_t CP_PagedListMenu(const char *const *names, int32_t count, int32_t current,
                         const char *title, listcallback_t onselect, listcallback_t redraw,
                         int32_t leaveonselect);
// A line of text centred at the top of the page.
void CP_DrawMenuInfoLine(const char *text);
