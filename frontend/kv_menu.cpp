/*
 * Runs the menus and their dialogs on the menu buffer. CP_RunMenu drives a list of items, and the
 * paged list is built on it, while the yes/no dialog, the slider and the message screen have loops
 * of their own. The loops poll the controls, change the state, draw into the buffer and call
 * RefreshMenuBuf to show it. menukind and menuposition are shared by the whole file: menukind
 * picks the font and the special keys, so callers set it before drawing or running a menu, and
 * menuposition is the item under the cursor while a run lasts. Confirm and back are read as held
 * keys, so the loops wait for the release before they hand control on.
 */
#include "frontend/kv_menu.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_savegame.h"
#include "frontend/kv_shot.h"
#include "play/kv_sound.h"
#include "view/kv_scale.h"

// In each row the text spacing equals the cursor step, which keeps the cursor level with its text
// down the whole menu. Change the two together.
const menufont_t menufonts[NUMMENUFONTSIZES] = {
    {"itnyfont", 6, "smallc01", 6, 8, -2},
    {"ifnt", 7, "smallc01", 7, 8, -1},
    {"sifont", 9, "smallc01", 9, 8, 0},
    {"lifont", 14, "cursor01", 14, 16, -2},
};

int32_t menukind = MENU_PLAIN;
// The item the options menu was last left on, or -1 when it was left by going back.
int32_t lastoptionchoice = 0;
// The live cursor position. It is copied to the menu's curpos when a run ends, so the next visit
// starts there.
int32_t menuposition = 0;
int32_t cursorframe = 0;
uint8_t menusoundsmuted = 0;
// Tells Escape from NO after a yes/no dialog, since both return 0. AskDialog clears it at the
// start.
uint8_t dialogleftback = 0;

namespace
{
constexpr int32_t CURSORSTEPS = 24;
// Frame offsets from the cursor's first lump: nine steps at rest on frame 0, then up to frame 8 at
// step 16 and back down to 1 before it wraps.
constexpr int32_t cursorsequence[CURSORSTEPS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                                                 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
constexpr int32_t NUMITEMSTATES = 6;
// -1: not drawn.
constexpr int32_t statecolours[NUMITEMSTATES] = {MENUCOLOUR_DISABLED,    MENUCOLOUR_ENABLED,
                                                 MENUCOLOUR_HIGHLIGHTED, -1,
                                                 MENUCOLOUR_NOCURSOR,    MENUCOLOUR_MARKED};
// Colours for an item the cursor is leaving. They differ from the table above in one place: a
// highlighted item goes back to the enabled colour.
constexpr int32_t leftcolours[NUMITEMSTATES] = {MENUCOLOUR_DISABLED, MENUCOLOUR_ENABLED,
                                                MENUCOLOUR_ENABLED,  -1,
                                                MENUCOLOUR_NOCURSOR, MENUCOLOUR_MARKED};
// The in-between cursor frame of a move to a neighbour, in rows.
constexpr int32_t CURSORNUDGE = 6;
// The test is "more than", so the frame changes on the third tic.
constexpr int32_t CURSORFRAMETICS = 2;
constexpr int32_t SLIDERREPEATTICS = 5;
// A held arrow's first repeat after about a third of a second, then about seven a second.
constexpr int32_t MENUREPEATDELAY = 12;
constexpr int32_t MENUREPEATTICS = 5;
constexpr int32_t MOUSEMENUMOTION = 60;
constexpr int32_t JOYMENUMOTION = 60;

// Directions as they arrive in an input sample. The loops act on these four values; another value
// moves nothing.
constexpr int32_t DIR_NORTH = 0;
constexpr int32_t DIR_EAST = 2;
constexpr int32_t DIR_SOUTH = 4;
constexpr int32_t DIR_WEST = 6;
constexpr int32_t DIR_NONE = 8;

bool Held(int32_t scancode)
{
    return keystate[scancode] != 0;
}

// Reports a key that is down, not a fresh press, so a caller that acts on it must wait for the
// release or the next loop takes the same key again.
bool ConfirmHeld(const inputsample_t &sample)
{
    return sample.button[0] || Held(sc_Space) || Held(sc_Return);
}

bool BackHeld(const inputsample_t &sample)
{
    return sample.button[1] || Held(sc_Escape);
}

bool IsKind(int32_t kind)
{
    return menukind == kind;
}

bool SaveOrLoadMenu()
{
    return IsKind(MENU_SAVE) || IsKind(MENU_LOAD);
}

// Save and load menus use size 2 whatever their fontsize says. The answer depends on menukind, so
// text and cursor rows come out wrong if that is set too late.
const menufont_t &FontOf(const menuinfo_t *menu)
{
    if (SaveOrLoadMenu())
    {
        return menufonts[2];
    }
    if (menu->fontsize < 0 || menu->fontsize >= NUMMENUFONTSIZES)
    {
        FatalError("Menu font size %" PRId32 " is not 0..3\n", menu->fontsize);
    }
    return menufonts[menu->fontsize];
}

int32_t ItemRow(const menuinfo_t *menu, int32_t k)
{
    return menu->y + k * FontOf(menu).spacing;
}

// With size 3 and a menu at y 50, item 2 has its text at row 78 and its cursor at 50 - 2 + 2 * 14
// = 76.
int32_t CursorRow(const menuinfo_t *menu, int32_t k)
{
    const menufont_t &font = FontOf(menu);
    return menu->y + font.cursortop + k * font.cursorstep;
}

// A state outside the table gives -1, which DrawItem takes as "do not draw".
int32_t StateColour(const int32_t *table, int32_t state)
{
    return state >= 0 && state < NUMITEMSTATES ? table[state] : -1;
}

void DrawItem(const menuinfo_t *menu, const menuitem_t *items, int32_t k, int32_t colour)
{
    if (colour < 0)
    {
        return;
    }
    int32_t x = menu->x + menu->indent;
    int32_t row = ItemRow(menu, k);
    // A menu without names has its items as picture lumps, named in the item itself.
    if (menu->names == nullptr)
    {
        DrawIMenuBufItem(x, row, W_GetNumForName(items[k].texture), colour);
        return;
    }
    activeintensityfont = US_CacheIntensityFont(FontOf(menu).font, PU_CACHE);
    // The smallest font gets a shadow: the same text in colour 0, one pixel right of and below the
    // real one, which is drawn second and covers it.
    if (menu->fontsize == 0)
    {
        DrawMenuBufIntensityString(x + 1, row, menu->names[k], 0);
    }
    DrawMenuBufIntensityString(x, row - 1, menu->names[k], colour);
}

void Notify(void (*callback)(int32_t), int32_t position)
{
    if (callback != nullptr)
    {
        callback(position);
    }
}

// One run of a menu: the cursor and where it stands.
struct menurun_t
{
    menuinfo_t *menu;
    menuitem_t *items;
    void (*callback)(int32_t);
    // The row the cursor was last drawn at. It is kept apart from menuposition because the erase
    // happens after the position has moved on.
    int32_t cursorrow;
    int32_t nudgerow; // the in-between frame of a move, -1 none
    int32_t lastframe;
    int32_t lastdir;    // of the previous poll
    // Read after the step is finished, so the waits inside a move do not count towards the repeat.
    int32_t lastmove;   // tic of the last step
    int32_t repeatwait; // tics from the last step to the next while the arrow is held
};

// The frames must be consecutive lumps, as the sequence value is added to the number of the first.
int32_t CursorLump(const menuinfo_t *menu)
{
    return W_GetNumForName(FontOf(menu).cursor) + cursorsequence[cursorframe];
}

void DrawCursor(const menurun_t &run, int32_t row)
{
    DrawMenuBufItem(run.menu->x, row, CursorLump(run.menu));
}

void EraseCursor(const menurun_t &run, int32_t row)
{
    int32_t box = FontOf(run.menu).cursorbox;
    EraseMenuBufRegion(run.menu->x, row, box, box);
}

void AdvanceCursorFrame()
{
    cursorframe = (cursorframe + 1) % CURSORSTEPS;
}

// Keeps the cursor moving at its pace whatever the frame rate.
void ShortWait()
{
    // The tics the frame has already used come off the wait: with elapsedtics at 1 the loop lasts
    // one tic, at 2 or more it does not run.
    int32_t until = ReadGameClock() + 2 - elapsedtics;
    while (ReadGameClock() < until)
    {
        RefreshMenuBuf(0);
    }
}

// Takes the cursor and highlight off the current item. It works on menuposition, so it must run
// before that changes.
void LeaveItem(menurun_t &run)
{
    menuitem_t &item = run.items[menuposition];
    if (!IsKind(MENU_NOCURSOR))
    {
        EraseCursor(run, run.cursorrow);
    }
    // Save and load menus do not have their items drawn by this code, here or in EnterItem.
    if (!SaveOrLoadMenu())
    {
        DrawItem(run.menu, run.items, menuposition, StateColour(leftcolours, item.active));
    }
    // Disabled and no-cursor items keep their state; setting them to enabled would lose what they
    // are.
    if (item.active != ITEM_DISABLED && item.active != ITEM_NOCURSOR)
    {
        item.active = ITEM_ENABLED;
    }
    ShortWait();
}

// The counterpart of LeaveItem, called once menuposition holds the new item. It erases at the
// stored row first, because cursorrow still belongs to the old item.
void EnterItem(menurun_t &run)
{
    menuitem_t &item = run.items[menuposition];
    EraseCursor(run, run.cursorrow);
    // A move to a neighbour leaves a second, in-between cursor on the buffer, which has to go too.
    if (run.nudgerow >= 0)
    {
        EraseCursor(run, run.nudgerow);
        run.nudgerow = -1;
    }
    run.cursorrow = CursorRow(run.menu, menuposition);
    AdvanceCursorFrame();
    if (!IsKind(MENU_NOCURSOR))
    {
        DrawCursor(run, run.cursorrow);
    }
    if (item.active != ITEM_NOCURSOR)
    {
        if (!SaveOrLoadMenu())
        {
            DrawItem(run.menu, run.items, menuposition, MENUCOLOUR_HIGHLIGHTED);
        }
        item.active = ITEM_HIGHLIGHTED;
    }
    ShortWait();
}

bool Reachable(const menuitem_t &item)
{
    return item.active != ITEM_DISABLED && item.active != ITEM_HIDDEN;
}

// Moves one step with wrap-around: leave the old item, show an in-between cursor if the direct
// neighbour can take it, find the next reachable item, then enter it.
void MoveUpOrDown(menurun_t &run, int32_t delta)
{
    const int32_t amount = run.menu->amount;
    LeaveItem(run);
    int32_t neighbour = menuposition + delta;
    bool soundlater = true;
    // Just a direct neighbour that is enabled or highlighted gets the in-between cursor. There the
    // sound plays at once; for a longer jump or a wrap it waits until the search is done.
    if (neighbour >= 0 && neighbour < amount &&
        (run.items[neighbour].active == ITEM_ENABLED ||
         run.items[neighbour].active == ITEM_HIGHLIGHTED))
    {
        if (!IsKind(MENU_NOCURSOR))
        {
            // Six rows towards the neighbour: from row 50, a move up draws it at row 44.
            run.nudgerow = run.cursorrow + CURSORNUDGE * delta;
            DrawCursor(run, run.nudgerow);
        }
        CP_PlayMenuSound(SND_MENUMOVE);
        RefreshMenuBuf(0);
        soundlater = false;
    }
    else
    {
        RefreshMenuBuf(0);
    }
    // Bounded: the item left may be the only one the arrows reach, or none is.
    int32_t position = menuposition;
    for (int32_t tries = 0; tries < amount; tries++)
    {
        // Adding amount keeps the sum from going negative: in a menu of five, going up from item 0
        // gives (0 - 1 + 5) % 5 = 4.
        position = (position + delta + amount) % amount;
        if (Reachable(run.items[position]))
        {
            menuposition = position;
            break;
        }
    }
    if (soundlater)
    {
        CP_PlayMenuSound(SND_MENUMOVE);
    }
    // This runs even if the search found nothing; the cursor then returns to the item it left.
    EnterItem(run);
    Notify(run.callback, menuposition);
    RefreshMenuBuf(0);
}

void JumpTo(menurun_t &run, int32_t target)
{
    // A negative target means that the search found no item.
    if (target < 0 || target == menuposition)
    {
        return;
    }
    LeaveItem(run);
    RefreshMenuBuf(0);
    CP_PlayMenuSound(SND_MENUMOVE);
    menuposition = target;
    EnterItem(run);
    Notify(run.callback, menuposition);
    RefreshMenuBuf(0);
}

int32_t UpperCase(int32_t c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// The search starts after the current item and wraps, so typing the same letter again steps
// through the items that share it. From item 2 of four it tries 3, 0 and 1; the current item
// itself is not tried.
int32_t FindLetter(const menuinfo_t *menu, const menuitem_t *items, int32_t c)
{
    for (int32_t step = 1; step < menu->amount; step++)
    {
        int32_t k = (menuposition + step) % menu->amount;
        // Either case: the save and load slots carry lower-case letters, the typed key is upper.
        if (items[k].active != ITEM_DISABLED &&
            UpperCase(static_cast<unsigned char>(items[k].letter)) == c)
        {
            return k;
        }
    }
    return -1;
}

// Caps Lock + Q: a quit the player asked for, through the orderly exit that writes the settings.
void QuitAtOnce()
{
    IN_ResetKeyStates();
    if (controlpanelcalls.exitprogram != nullptr)
    {
        controlpanelcalls.exitprogram();
    }
    // Only a test's quit returns: the menus it was in end.
    menudone = 1;
}

// Asks before it removes the file of the slot under the cursor. An empty slot has no file and is
// passed over without a question.
void DeleteKey(menurun_t &run)
{
    char path[KV_MAXPATH];
    SavedGameName(menuposition, path, sizeof(path));
    if (!FileExists(path))
    {
        return;
    }
    int32_t deleted = CP_ConfirmDialogNo("Delete saved game?\nAre you sure?", DIALOG_QUESTION);
    if (deleted)
    {
        remove(path);
        // The quick save must not go on pointing at a slot whose file was just removed.
        if (quicksaveslot == menuposition)
        {
            quicksaveslot = -1;
        }
    }
    // The position is stored before the call, since otherwise curpos is not updated until the run
    // ends. The call is made after a NO as well, with deleted at 0.
    run.menu->curpos = menuposition;
    CP_SaveSlotDeleted(menuposition, deleted);
}

enum runexit_t
{
    RUN_GOING,
    RUN_CHOSEN,
    RUN_BACK,
    // Page Up or Page Down: menuposition then holds a page code, not an item, and curpos is
    // already stored.
    RUN_PAGE,
    RUN_QUIT // after Caps Lock + Q, whose quit returns only in a test
};
} // namespace

// Also sets the text window to start at the menu's text column. Hidden items have colour -1 and
// leave their row empty.
void CP_DrawMenu(menuinfo_t *menu, menuitem_t *items)
{
    textwindowx = menu->x + menu->indent;
    textwindowy = menu->y;
    textwindoww = 320;
    textwindowh = 200;
    for (int32_t k = 0; k < menu->amount; k++)
    {
        DrawItem(menu, items, k, StateColour(statecolours, items[k].active));
    }
}

// values runs parallel to the items: the button of the item whose value equals current is drawn as
// on. Hidden items get no button but keep their row.
void CP_DrawRadioButtons(menuinfo_t *menu, menuitem_t *items, int32_t current,
                         const int32_t *values)
{
    int32_t on = W_GetNumForName("snd_on");
    int32_t off = W_GetNumForName("snd_off");
    for (int32_t k = 0; k < menu->amount; k++)
    {
        if (items[k].active != ITEM_HIDDEN)
        {
            DrawMenuBufItem(menu->x + 27, ItemRow(menu, k) - 1, values[k] == current ? on : off);
        }
    }
}

// Two passes: an item already highlighted wins over an enabled one further up. If there is
// neither, curpos stays as it was.
void CP_PlaceCursor(menuinfo_t *menu, menuitem_t *items)
{
    for (int32_t state : {ITEM_HIGHLIGHTED, ITEM_ENABLED})
    {
        for (int32_t k = 0; k < menu->amount; k++)
        {
            if (items[k].active == state)
            {
                menu->curpos = k;
                items[k].active = ITEM_HIGHLIGHTED;
                return;
            }
        }
    }
}

// Enables the whole menu, disabled and hidden items included, then highlights the first item whose
// value matches. Without a match it returns 0, highlights nothing and leaves curpos alone, so a
// result of 0 does not prove a match.
int32_t CP_SelectByValue(menuinfo_t *menu, menuitem_t *items, int32_t value, const int32_t *values)
{
    int32_t found = 0;
    bool matched = false;
    for (int32_t k = 0; k < menu->amount; k++)
    {
        items[k].active = ITEM_ENABLED;
        if (!matched && values[k] == value)
        {
            found = k;
            matched = true;
        }
    }
    if (matched)
    {
        items[found].active = ITEM_HIGHLIGHTED;
        menu->curpos = found;
    }
    return found;
}

void CP_SelectItem(menuinfo_t *menu, menuitem_t *items, int32_t index)
{
    for (int32_t k = 0; k < menu->amount; k++)
    {
        items[k].active = k == index ? ITEM_HIGHLIGHTED : ITEM_ENABLED;
    }
    menu->curpos = index;
}

// Runs a menu until an item is chosen or the player leaves it. Returns the item's index,
// MENU_BACK, or in a paged list a page code. The callback hears the position at the start, after
// moves and once more at the end.
int32_t CP_RunMenu(menuinfo_t *menu, menuitem_t *items, void (*callback)(int32_t))
{
    if (menu->amount <= 0)
    {
        return MENU_BACK;
    }
    menurun_t run = {menu, items, callback, 0, -1, ReadGameClock(), DIR_NONE, 0, 0};
    // A cursor left outside the menu (a first visit) starts on the first item.
    menuposition = menu->curpos >= 0 && menu->curpos < menu->amount ? menu->curpos : 0;
    run.cursorrow = CursorRow(menu, menuposition);
    if (!IsKind(MENU_NOCURSOR))
    {
        DrawCursor(run, run.cursorrow);
    }
    Notify(callback, menuposition);
    // Clears keys still set from before the menu, so that they do not act in it.
    IN_ResetKeyStates();
    // Counts the items that are not disabled. With fewer than two there is nowhere to go, and the
    // arrows, Home and End are ignored.
    int32_t counted = 0;
    for (int32_t k = 0; k < menu->amount; k++)
    {
        counted += items[k].active != ITEM_DISABLED ? 1 : 0;
    }

    runexit_t exit = RUN_GOING;
    while (exit == RUN_GOING)
    {
        inputsample_t sample;
        CP_PollControls(&sample);
        RefreshMenuBuf(0);

        int32_t now = ReadGameClock();
        if (now - run.lastframe > CURSORFRAMETICS && !IsKind(MENU_NOCURSOR))
        {
            run.lastframe = now;
            AdvanceCursorFrame();
            EraseCursor(run, run.cursorrow);
            DrawCursor(run, run.cursorrow);
        }

        // A letter typed with Caps Lock held is one of its commands below, not a jump.
        int32_t c = Held(sc_CapsLock) ? 0 : UpperCase(CP_ReadKeyAscii());
        if (c != 0)
        {
            int32_t hit = FindLetter(menu, items, c);
            if (hit >= 0)
            {
                // The old item is left before menuposition changes, and the keys are cleared
                // afterwards so that a held letter does not jump again on the next poll.
                LeaveItem(run);
                CP_PlayMenuSound(SND_MENUMOVE);
                menuposition = hit;
                Notify(callback, menuposition);
                EnterItem(run);
                IN_ResetKeyStates();
            }
        }

        // One press moves one item; a held arrow repeats only after a pause, as a keyboard does.
        bool vertical = sample.dir == DIR_NORTH || sample.dir == DIR_SOUTH;
        // A change of direction moves at once. If that move ends at tic 100, a held arrow moves
        // again at tic 112, and from then on five tics after the end of each move.
        if (counted > 1 && vertical &&
            (sample.dir != run.lastdir || ReadGameClock() - run.lastmove >= run.repeatwait))
        {
            run.repeatwait = sample.dir != run.lastdir ? MENUREPEATDELAY : MENUREPEATTICS;
            MoveUpOrDown(run, sample.dir == DIR_NORTH ? -1 : 1);
            run.lastmove = ReadGameClock();
        }
        // Stored on each poll, also when no direction is held, so releasing an arrow and pressing
        // it again counts as a new press.
        run.lastdir = sample.dir;

        if (ConfirmHeld(sample))
        {
            exit = RUN_CHOSEN;
            // The release is awaited before the item's routine runs; otherwise a menu opened by it
            // would see the same key as its own choice.
            WaitKeyUp();
            CP_PlayMenuSound(SND_MENUCHOOSE);
            break;
        }
        if (BackHeld(sample))
        {
            WaitKeyUp();
            exit = RUN_BACK;
            break;
        }

        if (counted > 1 && (Held(sc_Home) || Held(sc_End)))
        {
            // Home stops at the first reachable item, while End lets later ones replace it and so
            // ends with the last. With both held, End wins.
            int32_t target = -1;
            for (int32_t k = 0; k < menu->amount; k++)
            {
                if (Reachable(items[k]) && (target < 0 || Held(sc_End)))
                {
                    target = k;
                }
            }
            JumpTo(run, target);
        }

        if (IsKind(MENU_PAGEDLIST))
        {
            int32_t page = 0;
            // Items 0 and 1 of a paged list are its next and previous entries. When one is
            // disabled there is no page that way, and the key does nothing.
            if (Held(sc_PgUp) && items[1].active != ITEM_DISABLED)
            {
                page = MENU_PAGEUP;
            }
            else if (Held(sc_PgDn) && items[0].active != ITEM_DISABLED)
            {
                page = MENU_PAGEDOWN;
            }
            if (page != 0)
            {
                // curpos must be stored first, because the next line replaces the position with a
                // page code.
                menu->curpos = menuposition;
                menuposition = page;
                exit = RUN_PAGE;
                CP_PlayMenuSound(SND_MENUCHOOSE);
                break;
            }
        }

        if (SaveOrLoadMenu() && Held(sc_Delete))
        {
            DeleteKey(run);
        }

        if (Held(sc_CapsLock))
        {
            if (Held(sc_C) || Held(sc_X))
            {
                bool lbm = Held(sc_C);
                // Both letters are cleared so that one press does not take a shot on each poll.
                keystate[sc_C] = 0;
                keystate[sc_X] = 0;
                TakeDisplayedScreenshot(lbm);
            }
            else if (Held(sc_Q))
            {
                QuitAtOnce();
                exit = RUN_QUIT;
            }
        }
    }

    IN_ResetKeyStates();
    Notify(callback, menuposition);
    // After a page key menuposition is not an item and must not overwrite the curpos stored above.
    if (exit != RUN_PAGE)
    {
        menu->curpos = menuposition;
    }
    if (IsKind(MENU_OPTIONS))
    {
        lastoptionchoice = exit == RUN_BACK ? -1 : menuposition;
    }
    switch (exit)
    {
    case RUN_CHOSEN:
        // The routine runs after the loop has ended and the position is stored. An item without
        // one just returns its index for the caller to act on.
        if (items[menuposition].routine != nullptr)
        {
            items[menuposition].routine(0);
        }
        return menuposition;
    case RUN_BACK:
        CP_PlayMenuSound(SND_MENUBACK);
        return MENU_BACK;
    default:
        return menuposition;
    }
}

// The key queue is drained first, so the sample and the keystate tests that follow it see current
// keys.
void CP_PollControls(inputsample_t *sample)
{
    IN_DrainKeyQueue();
    IN_SampleControl(0, sample);
    CP_MergeDeviceControls(sample);
}

// Adds the mouse or the joystick to a keyboard sample. The joystick is read just when the mouse is
// absent or switched off, so the two do not compete.
void CP_MergeDeviceControls(inputsample_t *sample)
{
    if (mousepresent && mouseenabled)
    {
        int32_t dx, dy;
        IN_TakeLayoutMouseMotion(&dx, &dy);
        // 60 units of motion make a step either way: 60 is south, -60 is north, -59 is nothing.
        // The sideways test comes second, so a diagonal pull ends as east or west.
        if (dy >= MOUSEMENUMOTION)
        {
            sample->dir = DIR_SOUTH;
        }
        else if (dy < 1 - MOUSEMENUMOTION)
        {
            sample->dir = DIR_NORTH;
        }
        if (dx >= MOUSEMENUMOTION)
        {
            sample->dir = DIR_EAST;
        }
        else if (dx < 1 - MOUSEMENUMOTION)
        {
            sample->dir = DIR_WEST;
        }
        uint16_t buttons = IN_ReadMouseButtons();
        for (int32_t b = 0; b < 3; b++)
        {
            if (buttons & (1u << b))
            {
                sample->button[b] = 1;
            }
        }
        sample->button[3] = 0;
    }
    else if (joystickenabled)
    {
        int32_t dx, dy;
        IN_ScaledJoystickMotion(joystickport, &dx, &dy);
        // Unlike the mouse, the joystick must go past 60: a reading of exactly 60 does nothing.
        if (dy < -JOYMENUMOTION)
        {
            sample->dir = DIR_NORTH;
        }
        else if (dy > JOYMENUMOTION)
        {
            sample->dir = DIR_SOUTH;
        }
        if (dx < -JOYMENUMOTION)
        {
            sample->dir = DIR_WEST;
        }
        else if (dx > JOYMENUMOTION)
        {
            sample->dir = DIR_EAST;
        }
        uint16_t buttons = IN_GetJoystickButtons();
        // A joypad has four buttons read, a plain joystick two.
        int32_t used = joypadenabled ? 4 : 2;
        for (int32_t b = 0; b < used; b++)
        {
            if (buttons & (1u << b))
            {
                sample->button[b] = 1;
            }
        }
    }
}

// Returns the character of the held key with the lowest scan code, or 0 when none is down. The
// shift keys choose the character and are not taken as keys themselves.
int32_t CP_ReadKeyAscii()
{
    IN_DrainKeyQueue();
    bool shifted = Held(sc_LShift) || Held(sc_RShift);
    for (int32_t code = 0; code < NUMKEYS - 1; code++)
    {
        if (code != sc_LShift && code != sc_RShift && Held(code))
        {
            return static_cast<unsigned char>(IN_ScanCodeToAscii(code, shifted));
        }
    }
    return 0;
}

// Returns once the sampled buttons and Space, Enter and Escape are up. Arrows are not waited for,
// so a held arrow carries over into the next loop.
void WaitKeyUp()
{
    IN_MaskHeldMouseButtons();
    for (;;)
    {
        inputsample_t sample;
        CP_PollControls(&sample);
        // The story pages wait here too, with the page on the screen and no menu open.
        if (menubufstarted)
        {
            RefreshMenuBuf(0);
        }
        else
        {
            IdleBetweenPolls();
        }
        // Caps Lock with Q has to work here too, as this loop can last as long as a key is held.
        if (eventkeystate[sc_CapsLock] && eventkeystate[sc_Q])
        {
            QuitAtOnce();
            return;
        }
        bool button = false;
        for (uint8_t b : sample.button)
        {
            button |= b != 0;
        }
        if (!button && !Held(sc_Space) && !Held(sc_Return) && !Held(sc_Escape))
        {
            return;
        }
    }
}

// In the glumfinn mode the back, move and choose sounds are swapped for their own versions; other
// numbers play as given.
void CP_PlayMenuSound(int32_t n)
{
    if (menusoundsmuted || !soundstarted)
    {
        return;
    }
    if (glumfinnmode)
    {
        n = n == SND_MENUBACK     ? SND_GLUMFINNBACK
            : n == SND_MENUMOVE   ? SND_GLUMFINNMOVE
            : n == SND_MENUCHOOSE ? SND_GLUMFINNCHOOSE
                                  : n;
    }
    SD_PlayFlat(n);
}

// The edge lines lie on row y + height and column x + width, so a box of 33 by 10 covers 34 by 11
// pixels. The lower right edges take the opposite shade, and with raised at 0 the shades swap and
// the box looks sunken.
void CP_DrawBevelBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t raised)
{
    int32_t lit = raised ? 1 : 0;
    DrawTMenuBufHorizontal(x, y, width + 1, lit);
    DrawTMenuBufVertical(x, y + 1, height - 1, lit);
    DrawTMenuBufHorizontal(x, y + height, width + 1, !lit);
    DrawTMenuBufVertical(x + width, y + 1, height - 1, !lit);
}

void CP_DrawInfoLine(int32_t n)
{
    int32_t lump = W_GetNumForName("info1") + n;
    const planarpic_t *picture = CachePlanarPicNum(lump, PU_CACHE);
    // The picture's width counts groups of four pixels, hence the factor in the centring. The info
    // pictures are consecutive lumps, so 0 stands for info1.
    DrawMenuBufPic((MENUBUFWIDTH - 4 * picture->width) / 2, 149, lump);
}

// Looks in the table of named keys first, then in the single characters. The result points at
// static text, which the caller must not free or change.
const char *CP_KeyName(int32_t scancode)
{
    struct keyname_t
    {
        int32_t code;
        const char *name;
    };
    static const keyname_t named[] = {
        {sc_Escape, "Esc"},
        {sc_BackSpace, "BkSp"},
        {sc_Tab, "Tab"},
        {sc_Control, "Ctrl"},
        {sc_Space, "Space"},
        {sc_CapsLock, "CapLk"},
        {sc_F1, "F1"},
        {sc_F2, "F2"},
        {sc_F3, "F3"},
        {sc_F4, "F4"},
        {sc_F5, "F5"},
        {sc_F6, "F6"},
        {sc_F7, "F7"},
        {sc_F8, "F8"},
        {sc_F9, "F9"},
        {sc_F10, "F10"},
        {sc_F11, "F11"},
        {sc_F12, "F12"},
        {sc_ScrollLock, "SclLk"},
        {sc_Return, "Enter"},
        {sc_RShift, "Shift"},
        {sc_KeypadStar, "PrtSc"},
        {sc_Alt, "Alt"},
        {sc_Home, "Home"},
        {sc_PgUp, "PgUp"},
        {sc_End, "End"},
        {sc_PgDn, "PgDn"},
        {sc_Insert, "Ins"},
        {sc_Delete, "Del"},
        {sc_NumLock, "NumLk"},
        {sc_UpArrow, "Up"},
        {sc_DownArrow, "Down"},
        {sc_LeftArrow, "Left"},
        {sc_RightArrow, "Right"},
    };
    // One character a key, by scan code; "?" for the keys without a name.
    static char single[NUMKEYS][2];
    // The first call fills the table. Afterwards the first entry holds at least a question mark,
    // so the test fails and the work is not repeated.
    if (single[0][0] == 0)
    {
        for (auto &name : single)
        {
            name[0] = '?';
        }
        const struct
        {
            int32_t first;
            const char *keys;
        } rows[] = {{sc_1, "1234567890-+"},
                    {sc_Q, "QWERTYUIOP[]"},
                    {sc_A, "ASDFGHJKL;\""},
                    {sc_BackSlash, "|ZXCVBNM,./"}};
        // Relies on the scan codes being consecutive within a keyboard row: sc_Q + 1 gets W, and
        // sc_BackSlash + 1 gets Z.
        for (const auto &row : rows)
        {
            for (int32_t i = 0; row.keys[i] != 0; i++)
            {
                single[row.first + i][0] = row.keys[i];
            }
        }
    }
    if (scancode < 0 || scancode >= NUMKEYS)
    {
        return "?";
    }
    for (const keyname_t &key : named)
    {
        if (key.code == scancode)
        {
            return key.name;
        }
    }
    return single[scancode];
}

namespace
{
constexpr int32_t DIALOGBOXX = 122;
constexpr int32_t DIALOGBOXY = 42;
constexpr int32_t DIALOGBOXWIDTH = 102;
constexpr int32_t DIALOGTEXTY = 44;
constexpr int32_t DIALOGYESX = 135;
constexpr int32_t DIALOGNOX = 185;
constexpr int32_t DIALOGBUTTONY = 76;

struct dialogface_t
{
    int32_t lump;
    int32_t sound;
};

// The box's place across the page: the design's, unless a line of the text is wider.
int32_t dialogboxx = DIALOGBOXX;
int32_t dialogboxwidth = DIALOGBOXWIDTH;

// A line wider than the design's box would be fatal; the box grows about its centre instead,
// so a text too long for the font in use still shows whole.
void FitDialogBox(const char *text)
{
    int32_t widest = 0;
    char line[256];
    const char *start = text;
    for (;;)
    {
        const char *end = strchr(start, '\n');
        size_t length = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
        // A line longer than the buffer is cut for the measuring alone; the text that is drawn is
        // not touched.
        length = length < sizeof(line) - 1 ? length : sizeof(line) - 1;
        memcpy(line, start, length);
        line[length] = 0;
        int32_t w = 0, h = 0;
        MeasurePropString(line, &w, &h);
        widest = w > widest ? w : widest;
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
    dialogboxwidth = widest > DIALOGBOXWIDTH ? widest : DIALOGBOXWIDTH;
    dialogboxwidth = dialogboxwidth < 318 ? dialogboxwidth : 318;
    // For a widest line of 142 the box grows by 40 and starts 20 further left, at 102. At the
    // limit of 318 that would give 14, which runs off the right, so the next line moves it to 1.
    dialogboxx = DIALOGBOXX - (dialogboxwidth - DIALOGBOXWIDTH) / 2;
    dialogboxx = dialogboxx + dialogboxwidth > 319 ? 319 - dialogboxwidth : dialogboxx;
}

// The kinds below DIALOG_VEXIL1 are offsets into a run of pictures that starts at QUIT01, so their
// order must follow the lumps.
dialogface_t DialogFace(int32_t kind)
{
    if (kind >= 0 && kind < DIALOG_VEXIL1)
    {
        return {W_GetNumForName("QUIT01") + kind, SND_MENUDIALOG};
    }
    if (kind == DIALOG_VEXIL1)
    {
        return {W_GetNumForName("vxl1pic"), SND_MENUVEXILDIALOG1};
    }
    if (kind == DIALOG_INFORMATION)
    {
        return {W_GetNumForName("vxl1pic"), SND_MENUDIALOG};
    }
    // The question, and any kind the dialog does not know.
    return {W_GetNumForName("vxl2pic"), SND_MENUVEXILDIALOG2};
}

// Repaints the whole dialog, so the buttons have to be drawn after it. The print row is set back
// each time, or the text would start where the last print stopped.
void DrawDialogFace(const dialogface_t &face, const char *text, int32_t height)
{
    DrawMenuBufPic(50, 31, W_GetNumForName("quitpic"));
    DrawMenuBufPic(62, 42, face.lump);
    CP_DrawBevelBox(dialogboxx, DIALOGBOXY, dialogboxwidth, height, 0);
    printcursory = DIALOGTEXTY;
    MenuBufCPrintText(text);
}

// The selected button is sunken and its word sits one pixel further right and down, which makes it
// look pressed.
void DrawDialogButton(int32_t x, const char *word, bool selected)
{
    CP_DrawBevelBox(x, DIALOGBUTTONY, 33, 10, selected ? 0 : 1);
    if (selected)
    {
        DrawMenuBufIntensityString(x + 3, DIALOGBUTTONY + 1, word, MENUCOLOUR_HIGHLIGHTED);
    }
    else
    {
        DrawMenuBufIntensityString(x + 2, DIALOGBUTTONY, word, MENUCOLOUR_ENABLED);
    }
}

void RefreshUntilReleased()
{
    for (;;)
    {
        IN_DrainKeyQueue();
        if (!Held(sc_Return) && !Held(sc_Space) && !Held(sc_Escape))
        {
            return;
        }
        RefreshMenuBuf(0);
    }
}

// Returns 1 for YES and 0 for NO or Escape. yes is the button selected at the start; west and east
// move between the two.
int32_t RunYesNo(const dialogface_t &face, const char *text, int32_t height, bool yes)
{
    // Starts true so that the first pass draws the dialog.
    bool changed = true;
    bool typed = false; // Y or N
    bool typedno = false;
    int32_t result = 0;
    for (;;)
    {
        RefreshMenuBuf(0);
        inputsample_t sample;
        CP_PollControls(&sample);
        if (sample.dir == DIR_WEST && !yes)
        {
            yes = true;
            changed = true;
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        else if (sample.dir == DIR_EAST && yes)
        {
            yes = false;
            changed = true;
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        if (Held(sc_Y) || Held(sc_N))
        {
            yes = Held(sc_Y);
            typed = true;
            typedno = !yes;
            changed = true;
            // A typed Y or N is turned into a held Enter, so the confirm test below ends the
            // dialog in this same pass. With both down, Y wins.
            keystate[sc_Return] = 1;
        }
        if (changed)
        {
            DrawDialogFace(face, text, height);
            DrawDialogButton(DIALOGYESX, "YES", yes);
            DrawDialogButton(DIALOGNOX, "NO", !yes);
            // The picture is refreshed before the confirm test, so a typed answer shows its button
            // pressed before the dialog closes.
            for (int32_t i = 0; i < 5; i++)
            {
                RefreshMenuBuf(0);
            }
            changed = false;
        }
        bool confirm = ConfirmHeld(sample);
        if (confirm && yes)
        {
            CP_PlayMenuSound(SND_MENUCHOOSE);
            result = 1;
            break;
        }
        // Tested between the two confirm cases: YES with Enter beats Escape, and Escape beats NO.
        if (Held(sc_Escape) || sample.button[1])
        {
            CP_PlayMenuSound(SND_MENUBACK);
            typed = false;
            dialogleftback = 1;
            break;
        }
        if (confirm)
        {
            // Reached with NO selected. A typed N sounds like a choice, Enter on the NO button
            // like going back.
            CP_PlayMenuSound(typedno ? SND_MENUCHOOSE : SND_MENUBACK);
            break;
        }
    }
    if (typed)
    {
        // The Enter the letter stood for was never pressed: nothing must wait for its release.
        keystate[sc_Return] = 0;
    }
    else
    {
        RefreshUntilReleased();
    }
    return result;
}
} // namespace

namespace
{
// Prepares the font, box and text window shared by the dialog kinds, runs the dialog and puts the
// font back. An information dialog has no buttons, ends at a key and returns 0.
int32_t AskDialog(const char *text, int32_t kind, bool yesfirst)
{
    dialogleftback = 0;
    IN_ResetKeyStates();
    IN_MaskHeldMouseButtons();
    dialogface_t face = DialogFace(kind);
    const font_t *savedfont = activefont;
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    int32_t lines = 1;
    for (const char *c = text; *c; c++)
    {
        lines += *c == '\n' ? 1 : 0;
    }
    // The box is measured with the active font, so this comes after the font is set, and before
    // the text window, which takes over its place and width.
    FitDialogBox(text);
    textwindowx = dialogboxx;
    textwindowy = DIALOGBOXY;
    textwindoww = dialogboxwidth;
    // Two lines in a font 10 high give a box height of 2 * 10 + 3 = 23.
    textwindowh = lines * (activefont != nullptr ? activefont->height : 0) + 3;
    activeintensityfont = US_CacheIntensityFont("sifont", PU_CACHE);
    int32_t result = 0;
    if (kind == DIALOG_INFORMATION)
    {
        DrawDialogFace(face, text, textwindowh);
        CP_PlayMenuSound(face.sound);
        while (lastkeycode == 0)
        {
            IN_DrainKeyQueue();
            RefreshMenuBuf(0);
        }
        // The key that closed the dialog is used up here, so later code does not find it.
        lastkeycode = 0;
    }
    else
    {
        CP_PlayMenuSound(face.sound);
        result = RunYesNo(face, text, textwindowh, yesfirst);
    }
    activefont = savedfont;
    return result;
}
} // namespace

// Starts on YES, so Enter alone agrees.
int32_t CP_ConfirmDialog(const char *text, int32_t kind)
{
    return AskDialog(text, kind, true);
}

// Starts on NO, so Enter alone changes nothing. This suits questions about a loss, such as
// deleting a saved game.
int32_t CP_ConfirmDialogNo(const char *text, int32_t kind)
{
    return AskDialog(text, kind, false);
}

// Lets the player move a value between two limits. The value is changed in place as the block
// moves and is not put back on Escape: the result, 1 for confirm and 0 for back, is how a caller
// knows whether to keep it.
int32_t CP_SliderMenu(int32_t *value, int32_t maximum, int32_t minimum, int32_t x, int32_t y,
                      int32_t width, int32_t step, const char *block, void (*onchange)(int32_t),
                      const char *title, const char *leftword, const char *rightword)
{
    // The stored value may come from a settings file.
    *value = *value < minimum ? minimum : (*value > maximum ? maximum : *value);
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(title);
    const font_t *savedfont = activefont;
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    DrawMenuBufPropString(25, 62, leftword);
    int32_t w, h;
    MeasurePropString(rightword, &w, &h);
    DrawMenuBufPropString(263 - w, 62, rightword);
    activefont = savedfont;

    int32_t lump = W_GetNumForName(block);
    const shape_t *shape = CacheShape(lump, PU_CACHE);
    int32_t blockheight = shape->height;
    auto drawblock = [&]()
    {
        // The block's place in 16.16 fixed point. With 180 pixels of travel, limits 0 and 10 and a
        // value of 5, the product is divided by 10 and shifted down to 90. Equal limits would
        // divide by zero, so they put the block at the left end.
        uint32_t span = static_cast<uint32_t>(width + shape->leftoffset - shape->width) << 16;
        uint32_t range = static_cast<uint32_t>(maximum - minimum);
        // Unsigned: the volume sliders' product is past the signed range.
        uint32_t place =
            range == 0 ? 0 : (static_cast<uint32_t>(*value - minimum) * span / range) >> 16;
        DrawMenuBufItem(static_cast<int32_t>(place) + x - shape->leftoffset, y, lump);
    };
    CP_DrawBevelBox(x - 1, y - 1, width + 1, blockheight + 1, 0);
    drawblock();
    CP_DrawInfoLine(1);
    FlipMenuBuf();

    int32_t lastdir = DIR_NONE;
    int32_t laststep = ReadGameClock();
    int32_t result = 0;
    for (;;)
    {
        RefreshMenuBuf(0);
        inputsample_t sample;
        CP_PollControls(&sample);
        int32_t now = ReadGameClock();
        // A new direction acts at once, a held one again on the sixth tic after the last step.
        bool due = sample.dir != lastdir || now - laststep > SLIDERREPEATTICS;
        lastdir = sample.dir;
        int32_t changed = *value;
        if (due && (sample.dir == DIR_NORTH || sample.dir == DIR_WEST))
        {
            laststep = now;
            // The step is cut at the limit: from 3 with a step of 5 and a minimum of 0 the value
            // becomes 0.
            changed = *value - step < minimum ? minimum : *value - step;
        }
        else if (due && (sample.dir == DIR_EAST || sample.dir == DIR_SOUTH))
        {
            laststep = now;
            changed = *value + step > maximum ? maximum : *value + step;
        }
        // At a limit the value stays the same, so there is no redraw, no callback and no sound.
        if (changed != *value)
        {
            *value = changed;
            // The old block is erased before the new one is drawn, and the callback runs once the
            // value is stored.
            EraseMenuBufRegion(x, y, width, blockheight);
            drawblock();
            if (onchange != nullptr)
            {
                onchange(*value);
            }
            CP_PlayMenuSound(SND_MENUMOVE);
        }
        if (ConfirmHeld(sample))
        {
            CP_PlayMenuSound(SND_MENUCHOOSE);
            result = 1;
            break;
        }
        if (BackHeld(sample))
        {
            CP_PlayMenuSound(SND_MENUBACK);
            break;
        }
    }
    WaitKeyUp();
    return result;
}

// Copies one word together with the blanks before it and returns where the next call goes on: "go
// on" gives "go", then "  on". A word past the limit is cut and its remainder comes out as the
// next word. The terminator is not in the limit, so destination needs limit + 1 bytes.
const char *CP_NextWord(char *destination, const char *source, int32_t limit)
{
    int32_t n = 0;
    while (n < limit && (*source == ' ' || *source == '\t'))
    {
        destination[n++] = *source++;
    }
    while (n < limit && *source != 0 && *source != ' ' && *source != '\t')
    {
        destination[n++] = *source++;
    }
    destination[n] = 0;
    return source;
}

namespace
{
constexpr int32_t MESSAGELINES = 11;
constexpr int32_t MESSAGELINEBYTES = 80;
constexpr int32_t MESSAGEWIDTH = MENUBUFWIDTH - 32;
} // namespace

// Wraps the text at blanks, centres it, and waits for a press and its release. What does not fit
// in eleven lines is dropped. A font size out of range becomes the largest.
void CP_MessageScreen(const char *title, const char *text, int32_t fontsize)
{
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(title);
    textwindowx = 0;
    textwindowy = 40;
    textwindoww = MENUBUFWIDTH;
    textwindowh = MENUBUFHEIGHT;
    fontsize = fontsize < 0 || fontsize >= NUMMENUFONTSIZES ? NUMMENUFONTSIZES - 1 : fontsize;
    activeintensityfont = US_CacheIntensityFont(menufonts[fontsize].font, PU_CACHE);

    // Zeroed, so a line not yet begun has length 0 and can be appended to.
    char lines[MESSAGELINES][MESSAGELINEBYTES] = {};
    int32_t line = 0;
    bool full = false;
    const char *rest = text;
    while (*rest != 0 && !full)
    {
        char word[MESSAGELINEBYTES];
        rest = CP_NextWord(word, rest, MESSAGELINEBYTES - 1);
        char *current = lines[line];
        size_t before = strlen(current);
        int32_t w = 0, h = 0;
        // A word that does not fit the line's bytes counts as too wide.
        bool fits = before + strlen(word) < MESSAGELINEBYTES;
        if (fits)
        {
            UL_AppendString(current, MESSAGELINEBYTES, word);
            MeasureIntensityString(current, &w, &h);
        }
        // A word too wide for the screen still stays if its line is empty, since a fresh line
        // would give it no more room.
        if (fits && (w <= MESSAGEWIDTH || before == 0))
        {
            continue;
        }
        // Takes the word that did not fit off the line again; it then opens the next line without
        // its leading blanks.
        current[before] = 0;
        if (++line == MESSAGELINES)
        {
            // line is now one past the array, so the loop must end before it is used again.
            full = true;
            break;
        }
        const char *start = word;
        while (*start == ' ' || *start == '\t')
        {
            start++;
        }
        UL_CopyString(lines[line], MESSAGELINEBYTES, start);
    }
    int32_t count = full ? MESSAGELINES : line + 1;
    // An empty text leaves one blank line, which would otherwise count in the vertical centring.
    if (count > 0 && lines[count - 1][0] == 0)
    {
        count--;
    }
    int32_t height = activeintensityfont->height;
    int32_t row = (MENUBUFHEIGHT - count * height) / 2;
    for (int32_t i = 0; i < count; i++, row += height)
    {
        int32_t w, h;
        MeasureIntensityString(lines[i], &w, &h);
        DrawMenuBufIntensityString((MENUBUFWIDTH - w) / 2, row, lines[i], MENUCOLOUR_HIGHLIGHTED);
    }
    CP_DrawInfoLine(5);
    FlipMenuBuf();
    RefreshMenuBuf(0);
    IN_WaitForAnyPress();
    WaitKeyUp();
    CP_PlayMenuSound(SND_MENUBACK);
}

namespace
{
constexpr int32_t LISTPAGEENTRIES = 12;
constexpr int32_t LISTITEMS = LISTPAGEENTRIES + 2;
constexpr int32_t LISTNEXT = 0;
constexpr int32_t LISTPREVIOUS = 1;

// The first two rows are fixed and the names of the page on show follow, so name j of a page is
// item j + 2. One set of tables serves the paged lists in turn.
char listnames[LISTITEMS][MENUNAMEBYTES] = {"NEXT PAGE", "PREVIOUS PAGE"};
menuitem_t listitems[LISTITEMS] = {{ITEM_ENABLED, "", 'N', nullptr},
                                   {ITEM_ENABLED, "", 'P', nullptr}};
menuinfo_t listmenu = {18, 17, LISTITEMS, 0, 12, listnames, 2};

// Fills the tables with the page that begins at start and draws it. Rows past the last name are
// hidden.
void DrawListPage(const char *const *names, int32_t count, int32_t start, const char *title,
                  listcallback_t redraw)
{
    // With 30 names and start at 24, six are left and the menu has eight items.
    int32_t entries = count - start < LISTPAGEENTRIES ? count - start : LISTPAGEENTRIES;
    listitems[LISTNEXT].active = start + LISTPAGEENTRIES < count ? ITEM_ENABLED : ITEM_DISABLED;
    listitems[LISTPREVIOUS].active = start > 0 ? ITEM_ENABLED : ITEM_DISABLED;
    for (int32_t j = 0; j < LISTPAGEENTRIES; j++)
    {
        menuitem_t &item = listitems[2 + j];
        item.routine = nullptr;
        if (j >= entries)
        {
            item.active = ITEM_HIDDEN;
            listnames[2 + j][0] = 0;
            continue;
        }
        const char *name = names[start + j] != nullptr ? names[start + j] : "";
        UL_CopyString(listnames[2 + j], name);
        int32_t first = UpperCase(static_cast<unsigned char>(name[0]));
        item.letter = first >= 'A' && first <= 'Z' ? static_cast<char>(first) : 'a';
        item.active = ITEM_ENABLED;
    }
    listmenu.amount = 2 + entries;
    int32_t &at = listmenu.curpos;
    // A shorter page may have no row where the cursor stood, so the cursor moves up to the last
    // one.
    if (at >= listmenu.amount)
    {
        at = listmenu.amount - 1;
    }
    // On the last page NEXT PAGE is disabled, and a cursor on it slides down to PREVIOUS PAGE or,
    // on a single page, to the first name.
    while (at < listmenu.amount - 1 && listitems[at].active == ITEM_DISABLED)
    {
        at++;
    }
    listitems[at].active = ITEM_HIGHLIGHTED;

    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle(title);
    CP_DrawMenu(&listmenu, listitems);
    CP_DrawInfoLine(0);
    if (redraw != nullptr)
    {
        // On one of the two page entries there is no name under the cursor, so the callback gets
        // the first of the page.
        redraw(at >= 2 ? start + at - 2 : start);
    }
    WaitForNextClockTic();
    FlipMenuBuf();
    RefreshMenuBuf(0);
}
} // namespace

// Shows the names twelve to a page and returns the index of the chosen one, or -1 for an empty
// list or when the player goes back. With leaveonselect at 0 a choice just calls onselect and the
// list stays open.
int32_t CP_PagedListMenu(const char *const *names, int32_t count, int32_t current,
                         const char *title, listcallback_t onselect, listcallback_t redraw,
                         int32_t leaveonselect)
{
    if (count <= 0)
    {
        return -1;
    }
    current = current < 0 || current >= count ? 0 : current;
    menukind = MENU_PAGEDLIST;
    // Opens the page that holds current: for 30 the page starts at 24 and the cursor goes to item
    // 30 % 12 + 2 = 8.
    int32_t start = current - current % LISTPAGEENTRIES;
    listmenu.curpos = current % LISTPAGEENTRIES + 2;
    for (;;)
    {
        DrawListPage(names, count, start, title, redraw);
        for (;;)
        {
            // Set again before each run, since onselect may have opened a menu of another kind.
            menukind = MENU_PAGEDLIST;
            int32_t result = CP_RunMenu(&listmenu, listitems, nullptr);
            if (result >= 2 && result < listmenu.amount)
            {
                int32_t index = start + result - 2;
                if (onselect != nullptr)
                {
                    onselect(index);
                }
                if (leaveonselect)
                {
                    return index;
                }
                // Stays on the same page without drawing it again; the break further down leads to
                // a redraw.
                continue;
            }
            if (result == MENU_BACK)
            {
                return -1;
            }
            // The page entries and the page keys come together here. The bounds are tested again,
            // so start stays within the list.
            if ((result == LISTPREVIOUS || result == MENU_PAGEUP) && start > 0)
            {
                start -= LISTPAGEENTRIES;
            }
            else if ((result == LISTNEXT || result == MENU_PAGEDOWN) &&
                     start + LISTPAGEENTRIES < count)
            {
                start += LISTPAGEENTRIES;
            }
            break;
        }
    }
}

// Erases the strip at the top before writing, so a new text replaces the last one, and refreshes
// at once so that it shows without help from the caller.
void CP_DrawMenuInfoLine(const char *text)
{
    EraseMenuBufRegion(16, 0, 256, 16);
    const font_t *savedfont = activefont;
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    int32_t w, h;
    MeasurePropString(text, &w, &h);
    DrawMenuBufPropString((MENUBUFWIDTH - w) / 2, 4, text);
    activefont = savedfont;
    RefreshMenuBuf(0);
}
