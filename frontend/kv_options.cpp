/*
 * Runs the options panels of the menu, from device, key and button settings to volumes, detail and
 * the violence level. A panel draws its page between BeginPage and EndPage, then loops on Run
 * until a negative choice comes back, changing the global settings directly. The menu tables keep
 * cursor and item states between visits, so redrawing a page brings back the row last used. Some
 * panels redraw their parent's page on leaving and others rely on the caller for it, so a new
 * panel has to settle which side does that. Pages that change only a sign or a button are touched
 * up in place rather than flipped.
 */
#include "frontend/kv_options.h"

#include <cstring>
#include <iterator>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_font.h"
#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_music.h"
#include "core/kv_screen.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "play/kv_control.h"
#include "play/kv_sound.h"
#include "view/kv_scale.h"

// While this is zero, the next CP_DrawControlsSigns call works out which devices are present and
// rebuilds the item states. Once set, later visits keep those states and the cursor.
uint8_t controlsdevicesset = 0;

namespace
{
constexpr int32_t SIGNCOLUMN = 37;
// Row pitch of the large-font pages; signs and the hand-placed cursor are positioned by
// multiplying it with the item index.
constexpr int32_t LARGECURSORSTEP = 14;
// SetColumns counts tabs in steps of this size, so it has to agree with the tab stops of the text
// drawer.
constexpr int32_t TABSTEP = 20;
// One byte more than the longest password, for the terminating zero.
constexpr int32_t PASSWORDBYTES = VIOLENCEPASSWORDLENGTH + 1;

// Options
enum : int32_t
{
    OPT_CONTROLS,
    OPT_USEROPTIONS,
    OPT_MUSICVOLUME,
    OPT_FXVOLUME,
};
// Names, items and enum share one index, so a row has to be added at the same place in all three.
char optionsnames[][MENUNAMEBYTES] = {"CONTROLS", "USER OPTIONS", "MUSIC VOLUME",
                                      "SOUND FX VOLUME"};
menuitem_t optionsitems[] = {{ITEM_HIGHLIGHTED, "", 'C', nullptr},
                             {ITEM_ENABLED, "", 'U', nullptr},
                             {ITEM_ENABLED, "", 'M', nullptr},
                             {ITEM_ENABLED, "", 'S', nullptr}};
menuinfo_t optionsmenu = {32, 48, 4, 0, 32, optionsnames, 3};

// Controls
enum : int32_t
{
    CTL_MOUSE,
    CTL_JOYSTICK,
    CTL_PORT2,
    CTL_GAMEPAD,
    CTL_SPACEBALL,
    CTL_CYBERMAN,
    CTL_THRESHOLD,
    CTL_SENSITIVITY,
    CTL_CUSTOMIZE,
    NUMCONTROLS
};
char controlsnames[][MENUNAMEBYTES] = {
    "MOUSE ENABLED",    "JOYSTICK ENABLED",  "USE JOYSTICK PORT 2",
    "GAMEPAD ENABLED",  "SPACEBALL ENABLED", "CYBERMAN ENABLED",
    "ADJUST THRESHOLD", "MOUSE SENSITIVITY", "CUSTOMIZE CONTROLS"};
// The device rows start disabled and are opened by EnablePresentDevices; the last row needs no
// device, so the page has at least one row to stand on.
menuitem_t controlsitems[NUMCONTROLS] = {
    {ITEM_DISABLED, "", 'M', nullptr}, {ITEM_DISABLED, "", 'J', nullptr},
    {ITEM_DISABLED, "", 'U', nullptr}, {ITEM_DISABLED, "", 'G', nullptr},
    {ITEM_DISABLED, "", 'S', nullptr}, {ITEM_DISABLED, "", 'C', nullptr},
    {ITEM_DISABLED, "", 'A', nullptr}, {ITEM_DISABLED, "", 'M', nullptr},
    {ITEM_ENABLED, "", 'C', nullptr}};
// The -1 is the cursor position: no row is chosen until the present devices are known.
menuinfo_t controlsmenu = {19, 16, NUMCONTROLS, -1, 36, controlsnames, 3};

// Customize
char customizenames[][MENUNAMEBYTES] = {"CUSTOMIZE KEYBOARD", "CUSTOMIZE MOUSE",
                                        "CUSTOMIZE JOYSTICK"};
menuitem_t customizeitems[] = {{ITEM_HIGHLIGHTED, "", 'C', nullptr},
                               {ITEM_ENABLED, "", 'C', nullptr},
                               {ITEM_ENABLED, "", 'C', nullptr}};
menuinfo_t customizemenu = {32, 64, 3, 0, 24, customizenames, 3};

// Keyboard
constexpr int32_t NUMKEYACTIONS = 21;
// Each row pairs with the same index in keybuttons, and that index is also the item number
// CP_DefineKey takes.
constexpr const char *keyactions[NUMKEYACTIONS] = {
    "LEFT",    "RIGHT",        "FORWARD",       "BACKWARD",      "RUN",         "OPEN",
    "FIRE",    "STRAFE",       "STRAFE LEFT",   "STRAFE RIGHT",  "LOOK/FLY UP", "LOOK/FLY DOWN",
    "AIM",     "AIM UP",       "AIM DOWN",      "TOGGLE WEAPON", "DROP WEAPON", "VOLTE-FACE",
    "AUTORUN", "SEND MESSAGE", "DIRECT MESSAGE"};
// These values index buttonscan, which holds the scan code bound to each action.
constexpr int32_t keybuttons[NUMKEYACTIONS] = {
    bt_left,    bt_right,       bt_forward,      bt_backward,    bt_run,    bt_use,
    bt_fire,    bt_strafe,      bt_strafeleft,   bt_straferight, bt_lookup, bt_lookdn,
    bt_aim,     bt_targetup,    bt_targetdn,     bt_swap,        bt_drop,   bt_volteface,
    bt_autorun, bt_sendmessage, bt_directmessage};
char keyboardnames[NUMKEYACTIONS][MENUNAMEBYTES];
menuitem_t keyboarditems[NUMKEYACTIONS];
// The closing 0 selects the font in menufonts. FillKeyboardItems and CP_DefineKey measure with
// font 0 as well; a different font here would misplace the key name column.
menuinfo_t keyboardmenu = {74, 17, NUMKEYACTIONS, 0, 16, keyboardnames, 0};
// The key names stand in one column, whatever the action's width.
constexpr int32_t KEYNAMEOFFSET = 4 * TABSTEP;

// Button functions
constexpr int32_t NUMFUNCTIONS = 21;
constexpr const char *functionnames[NUMFUNCTIONS] = {
    "NONE",   "LEFT",     "RIGHT",         "FORWARD",      "BACKWARD",    "RUN",           "OPEN",
    "FIRE",   "STRAFE",   "STRAFE LEFT",   "STRAFE RIGHT", "LOOK/FLY UP", "LOOK/FLY DOWN", "AIM",
    "AIM UP", "AIM DOWN", "TOGGLE WEAPON", "DROP WEAPON",  "VOLTE-FACE",  "AUTORUN",       "MAP"};
// Parallel to functionnames. The first entry, -1, is the stored form of an unbound button, so NONE
// can be chosen like the other functions.
constexpr int32_t functionvalues[NUMFUNCTIONS] = {
    -1,          bt_left,     bt_right,      bt_forward,     bt_backward,  bt_run,     bt_use,
    bt_fire,     bt_strafe,   bt_strafeleft, bt_straferight, bt_lookup,    bt_lookdn,  bt_aim,
    bt_targetup, bt_targetdn, bt_swap,       bt_drop,        bt_volteface, bt_autorun, bt_map};
// Writable copy of functionnames, because the menu structure takes fixed-size name rows;
// ChooseFunction fills it before each use.
char functionmenunames[NUMFUNCTIONS][MENUNAMEBYTES];
menuitem_t functionitems[NUMFUNCTIONS];
menuinfo_t functionmenu = {106, 17, NUMFUNCTIONS, 0, 16, functionmenunames, 0};

// Mouse and joystick buttons: the single clicks, then the double clicks.
constexpr int32_t NUMMOUSEENTRIES = 2 * NUMMOUSEBUTTONS;
constexpr int32_t NUMJOYENTRIES = 2 * NUMJOYBUTTONS;
char mousenames[NUMMOUSEENTRIES][MENUNAMEBYTES];
menuitem_t mouseitems[NUMMOUSEENTRIES];
// Font 1 here matches the font size FillButtonItems passes to SetColumns; joymenu follows the same
// rule.
menuinfo_t mousemenu = {19, 52, NUMMOUSEENTRIES, 0, 11, mousenames, 1};
char joynames[NUMJOYENTRIES][MENUNAMEBYTES];
menuitem_t joyitems[NUMJOYENTRIES];
menuinfo_t joymenu = {19, 48, NUMJOYENTRIES, 0, 11, joynames, 1};
// At 120 the value column stands further right than on the keyboard page, leaving room for the
// longer double-click labels.
constexpr int32_t BUTTONNAMEOFFSET = 6 * TABSTEP;

// User options
enum : int32_t
{
    // The four on/off settings come first: DrawUserSigns numbers its signs by row from 0 to 3, and
    // CP_UserOptions tests for a choice up to USR_FLOORCEILING to decide how much to redraw.
    USR_AUTODETAIL,
    USR_LIGHTDIM,
    USR_BOBBING,
    USR_FLOORCEILING,
    USR_DOUBLECLICK,
    USR_MENUFLIP,
    USR_DETAIL,
    USR_VIOLENCE,
    USR_SCREENSIZE,
    NUMUSEROPTIONS
};
char usernames[][MENUNAMEBYTES] = {"AUTO DETAIL ADJUST", "LIGHT DIMINISHING",  "BOBBIN'",
                                   "FLOOR AND CEILING",  "DOUBLE-CLICK SPEED", "MENU FLIP SPEED",
                                   "DETAIL LEVELS",      "VIOLENCE LEVEL",     "SCREEN SIZE"};
menuitem_t useritems[NUMUSEROPTIONS] = {
    {ITEM_HIGHLIGHTED, "", 'A', nullptr}, {ITEM_ENABLED, "", 'L', nullptr},
    {ITEM_ENABLED, "", 'B', nullptr},     {ITEM_ENABLED, "", 'F', nullptr},
    {ITEM_ENABLED, "", 'D', nullptr},     {ITEM_ENABLED, "", 'M', nullptr},
    {ITEM_ENABLED, "", 'D', nullptr},     {ITEM_ENABLED, "", 'V', nullptr},
    {ITEM_ENABLED, "", 'S', nullptr}};
menuinfo_t usermenu = {20, 16, NUMUSEROPTIONS, 0, 43, usernames, 3};

// Detail
char detailnames[][MENUNAMEBYTES] = {"LOW DETAIL", "MEDIUM DETAIL", "HIGH DETAIL"};
menuitem_t detailitems[] = {{ITEM_ENABLED, "", 'L', nullptr},
                            {ITEM_ENABLED, "", 'M', nullptr},
                            {ITEM_ENABLED, "", 'H', nullptr}};
menuinfo_t detailmenu = {32, 64, 3, 0, 43, detailnames, 3};
// Maps a menu row to the stored detail level; the same table serves the cursor, the radio buttons
// and the assignment.
constexpr int32_t detailvalues[] = {0, 1, 2};

// Violence
enum : int32_t
{
    VIO_SETLEVEL,
    VIO_PASSWORD,
};
char violencenames[][MENUNAMEBYTES] = {"SET VIOLENCE LEVEL", "ENTER PASSWORD"};
menuitem_t violenceitems[] = {{ITEM_HIGHLIGHTED, "", 'S', nullptr},
                              {ITEM_ENABLED, "", 'E', nullptr}};
menuinfo_t violencemenu = {32, 60, 2, 0, 24, violencenames, 3};

char levelnames[][MENUNAMEBYTES] = {"NONE", "SOME", "A LOT", "EXCESSIVE"};
menuitem_t levelitems[] = {{ITEM_ENABLED, "", 'N', nullptr},
                           {ITEM_ENABLED, "", 'S', nullptr},
                           {ITEM_ENABLED, "", 'A', nullptr},
                           {ITEM_ENABLED, "", 'E', nullptr}};
menuinfo_t levelmenu = {32, 64, 4, 0, 45, levelnames, 3};
// Maps a row of the level menu to the value kept in gamestate.violence.
constexpr int32_t levelvalues[] = {0, 1, 2, 3};

// A new page, or for the first page of a panel opened by a key the page already shown.
bool inplace = false;

// Has to be paired with EndPage, which reads the inplace flag set here. The alternate buffer is
// selected before clearing, so that the page being left stays intact for the flip.
void BeginPage(const char *title, int32_t kind)
{
    menukind = kind;
    inplace = menupagecount == 0;
    if (!inplace)
    {
        SetAlternateMenuBuf();
    }
    ClearMenuBuf();
    SetMenuTitle(title);
}

void EndPage()
{
    // Counting the page here makes the next BeginPage see a nonzero count and take the flipping
    // route.
    menupagecount++;
    if (inplace)
    {
        RefreshMenuBuf(0);
    }
    else
    {
        FlipMenuBuf();
    }
}

// Runs a menu of the given kind; the items have no routines, so the shared position is the
// menu's own choice.
int32_t Run(menuinfo_t *menu, menuitem_t *items, int32_t kind)
{
    // Set again on each run, because a submenu visited in between may have left its own kind
    // behind. The Customize page, for example, is MENU_OPTIONS while its mouse page is MENU_PLAIN.
    menukind = kind;
    return CP_RunMenu(menu, items, nullptr);
}

void DrawSign(int32_t x, int32_t y, bool on)
{
    int32_t lump = W_GetNumForName(on ? "snd_on" : "snd_off");
    const shape_t *shape = CacheShape(lump, PU_CACHE);
    // The old sign is erased first, using the new shape's size, since drawing a shape over another
    // could leave parts of the old one showing.
    EraseMenuBufRegion(x, y, shape->width, shape->height);
    DrawMenuBufItem(x, y, lump);
}

// The text of a two-column item: the value begins at the offset, in whole tab steps.
void SetColumns(char (&text)[MENUNAMEBYTES], const char *label, const char *value, int32_t fontsize,
                int32_t offset)
{
    // The label has to be measured in the font the menu will draw it with, or the tab count comes
    // out wrong. This leaves activeintensityfont changed for the caller.
    activeintensityfont = US_CacheIntensityFont(menufonts[fontsize].font, PU_CACHE);
    int32_t w, h;
    MeasureIntensityString(label, &w, &h);
    UL_CopyString(text, label);
    // The column reached by the first tab. A label 45 wide gives (45 / 20 + 1) * 20 = 60; with an
    // offset of 80 one more tab follows and the value starts at 80. A label 85 wide gives 100,
    // already past the offset, so it gets a single tab and its value starts further right.
    int32_t column = (w / TABSTEP + 1) * TABSTEP;
    UL_AppendString(text, "\t");
    for (; column < offset; column += TABSTEP)
    {
        UL_AppendString(text, "\t");
    }
    UL_AppendString(text, value);
}

// Typed passwords do not stay in memory once used.
void ForgetText(char *text, size_t size)
{
    // Writing through a volatile pointer obliges the compiler to keep the stores, which it could
    // otherwise drop for a buffer that is not read again.
    volatile char *p = text;
    for (size_t i = 0; i < size; i++)
    {
        p[i] = 0;
    }
}

//
// Options page
//

void DrawOptionsPage()
{
    BeginPage("Options", MENU_PLAIN);
    CP_PlaceCursor(&optionsmenu, optionsitems);
    CP_DrawMenu(&optionsmenu, optionsitems);
    CP_DrawInfoLine(0);
    EndPage();
}

// Has the signature of the slider's callback and passes the volume on to the music code;
// SetEffectsVolume does the same for sound effects.
void SetMusicVolume(int32_t volume)
{
    MUSIC_SetVolumeLevel(volume);
}

void SetEffectsVolume(int32_t volume)
{
    FX_SetMasterVolume(volume);
}

//
// Controls
//

void EnablePresentDevices()
{
    // Everything is closed first and then opened device by device, so the result does not depend
    // on earlier states. The cursor is reset as well, because its old row may be closed now;
    // CP_PlaceCursor at the end picks a new one.
    controlsdevicesset = 1;
    for (menuitem_t &item : controlsitems)
    {
        item.active = ITEM_DISABLED;
    }
    controlsitems[CTL_CUSTOMIZE].active = ITEM_ENABLED;
    controlsmenu.curpos = -1;
    if (joypresent[0] || joypresent[1])
    {
        // The threshold row is shared: either a joystick or a mouse opens it.
        for (int32_t item : {CTL_JOYSTICK, CTL_PORT2, CTL_GAMEPAD, CTL_THRESHOLD})
        {
            controlsitems[item].active = ITEM_ENABLED;
        }
    }
    else
    {
        // Settings may still name a joystick that is absent, so the flags and the port fall back
        // to zero.
        joystickenabled = 0;
        joypadenabled = 0;
        joystickport = 0;
    }
    if (mousepresent)
    {
        for (int32_t item : {CTL_MOUSE, CTL_THRESHOLD, CTL_SENSITIVITY})
        {
            controlsitems[item].active = ITEM_ENABLED;
        }
    }
    else
    {
        controlsitems[CTL_MOUSE].active = ITEM_DISABLED;
        mouseenabled = 0;
    }
    if (spaceballpresent)
    {
        controlsitems[CTL_SPACEBALL].active = ITEM_ENABLED;
    }
    if (cybermanpresent)
    {
        controlsitems[CTL_CYBERMAN].active = ITEM_ENABLED;
    }
    CP_PlaceCursor(&controlsmenu, controlsitems);
}

void DrawControlsMenu()
{
    BeginPage("Options", MENU_OPTIONS);
    // Comes before the menu and the cursor because it also settles curpos and the highlighted
    // item. The cursor picture below multiplies curpos by the row step, so row 2 puts it at 14 * 2
    // + 16 - 2 = 42, while a curpos of -1 would put it above the first row.
    CP_DrawControlsSigns();
    CP_DrawInfoLine(0);
    CP_DrawMenu(&controlsmenu, controlsitems);
    DrawMenuBufItem(controlsmenu.x, LARGECURSORSTEP * controlsmenu.curpos + controlsmenu.y - 2,
                    W_GetNumForName(menufonts[3].cursor));
    EndPage();
}

void RedrawControlsSigns()
{
    CP_DrawControlsSigns();
    RefreshMenuBuf(0);
}

// Calibrates for a device just enabled; on failure the flags given are cleared.
bool CalibrateOrClear(uint8_t *first, uint8_t *second)
{
    // The caller raises the flags before calling, because the set of accepted buttons depends on
    // them; a cancelled calibration takes them back here.
    if (CP_CalibrateJoystick())
    {
        return true;
    }
    *first = 0;
    if (second != nullptr)
    {
        *second = 0;
    }
    return false;
}

// True when only the signs changed.
bool ToggleControl(int32_t item)
{
    // A false result makes CP_ControlsMenu rebuild the whole page, which is needed after a
    // calibration, slider or submenu has replaced it. A true result refreshes just the signs.
    switch (item)
    {
    case CTL_MOUSE:
        if (!mousepresent)
        {
            mouseenabled = 0;
            return true;
        }
        mouseenabled ^= 1;
        return true;
    // Switching on leads through calibration. If the joystick ends up off, by choice or because
    // calibration was cancelled, the gamepad goes off with it.
    case CTL_JOYSTICK:
        joystickenabled ^= 1;
        if (!joystickenabled || !CalibrateOrClear(&joystickenabled, nullptr))
        {
            joypadenabled = 0;
        }
        return false;
    // The port is flipped before calibrating because calibration reads the axes of joystickport.
    // Choosing a port also switches the joystick on, whatever it was before.
    case CTL_PORT2:
        joystickport ^= 1;
        if (joystickport == 1)
        {
            // Done ahead of calibration so that AcceptedButtons answers with the second port's
            // buttons instead of all four.
            joypadenabled = 0;
        }
        joystickenabled = 1;
        if (!CP_CalibrateJoystick())
        {
            // A cancelled calibration leaves the joystick off and the first port selected, in both
            // directions of the toggle. The test below then sees port 0 and opens the gamepad row
            // again.
            joystickenabled = 0;
            joystickport = 0;
        }
        // The second port has no gamepad.
        if (joystickport == 1)
        {
            controlsitems[CTL_GAMEPAD].active = ITEM_DISABLED;
            joypadenabled = 0;
        }
        else
        {
            controlsitems[CTL_GAMEPAD].active = ITEM_ENABLED;
        }
        return false;
    case CTL_GAMEPAD:
        joypadenabled ^= 1;
        // Switching the gamepad off, or on while the joystick already works, needs no calibration.
        // Otherwise the joystick is switched on too, and cancelling clears both flags.
        if (!joypadenabled || joystickenabled)
        {
            return true;
        }
        joystickenabled = 1;
        CalibrateOrClear(&joystickenabled, &joypadenabled);
        return false;
    case CTL_SPACEBALL:
        spaceballenabled ^= 1;
        return true;
    case CTL_CYBERMAN:
        cybermanenabled ^= 1;
        return true;
    case CTL_THRESHOLD:
        CP_SliderMenu(&threshold, 15, 1, 44, 81, 194, 1, "block2", nullptr, "Adjust Threshold",
                      "Small", "Large");
        return false;
    case CTL_SENSITIVITY:
        CP_SliderMenu(&mouseadjustment, 11, 0, 21, 81, 240, 1, "block1", nullptr,
                      "Mouse Sensitivity", "Slow", "Fast");
        return false;
    case CTL_CUSTOMIZE:
        CP_CustomizeMenu();
        return false;
    default:
        return true;
    }
}

//
// Customize
//

void DrawCustomizePage()
{
    BeginPage("Customize Menu", MENU_OPTIONS);
    CP_PlaceCursor(&customizemenu, customizeitems);
    CP_DrawMenu(&customizemenu, customizeitems);
    CP_DrawInfoLine(0);
    EndPage();
}

// Rebuilds each row from buttonscan, so the page shows the current keys. The highlighted row keeps
// its state; the others become enabled, which also covers the first visit, when the table is still
// all zero.
void FillKeyboardItems()
{
    for (int32_t k = 0; k < NUMKEYACTIONS; k++)
    {
        SetColumns(keyboardnames[k], keyactions[k], CP_KeyName(buttonscan[keybuttons[k]]), 0,
                   KEYNAMEOFFSET);
        keyboarditems[k].letter = 0;
        if (keyboarditems[k].active != ITEM_HIGHLIGHTED)
        {
            keyboarditems[k].active = ITEM_ENABLED;
        }
    }
}

// Leaves buffer handling to the caller: CP_CustomizeKeyboard wraps it in a new page, while
// CP_DefineKey redraws the current page in place.
void DrawKeyboardMenu()
{
    FillKeyboardItems();
    CP_PlaceCursor(&keyboardmenu, keyboarditems);
    CP_DrawMenu(&keyboardmenu, keyboarditems);
    CP_DrawInfoLine(0);
}

// Returns the row of a bt_ value, or -1 if it is not offered. The unbound value -1 is itself in
// the table and gives row 0, so the two meanings of -1 must not be mixed up.
int32_t FunctionIndex(int32_t value)
{
    for (int32_t i = 0; i < NUMFUNCTIONS; i++)
    {
        if (functionvalues[i] == value)
        {
            return i;
        }
    }
    return -1;
}

// A binding the function menu does not offer is shown and kept as NONE.
void FillButtonItems(menuitem_t *items, char (*names)[MENUNAMEBYTES], int32_t *singles,
                     int32_t *doubles, int32_t buttons)
{
    for (int32_t e = 0; e < 2 * buttons; e++)
    {
        // The first half of the rows are single clicks and the second half double clicks. With
        // four buttons, row 5 is doubles[1] and reads "DOUBLE-CLICK B1".
        int32_t &binding = e < buttons ? singles[e] : doubles[e - buttons];
        // The reference makes this a real change to the stored binding, made just by showing the
        // page. It also ensures that the lookup below finds a row, since -1 is in the table.
        if (FunctionIndex(binding) < 0)
        {
            binding = -1;
        }
        char label[32];
        UL_FormatString(label, sizeof(label), "%sB%d", e < buttons ? "" : "DOUBLE-CLICK ",
                        static_cast<int>(e % buttons));
        SetColumns(names[e], label, functionnames[FunctionIndex(binding)], 1, BUTTONNAMEOFFSET);
        items[e].letter = 0;
    }
}

void DrawMousePage()
{
    BeginPage("Customize Mouse", MENU_PLAIN);
    for (menuitem_t &item : mouseitems)
    {
        // Raises only the disabled rows, which leaves the highlighted one as it is.
        item.active = item.active == ITEM_DISABLED ? ITEM_ENABLED : item.active;
    }
    FillButtonItems(mouseitems, mousenames, buttonmouse, buttondblmouse, NUMMOUSEBUTTONS);
    CP_PlaceCursor(&mousemenu, mouseitems);
    CP_DrawMenu(&mousemenu, mouseitems);
    CP_DrawInfoLine(0);
    EndPage();
}

void DrawJoystickPage()
{
    BeginPage("Customize Joystick", MENU_PLAIN);
    for (int32_t e = 0; e < NUMJOYENTRIES; e++)
    {
        // Buttons from the third on belong to the gamepad, in both the single and the double half.
        // With four buttons, row 6 gives 6 % 4 = 2 and is closed while the gamepad is off.
        bool padonly = e % NUMJOYBUTTONS >= 2;
        if (padonly && !joypadenabled)
        {
            joyitems[e].active = ITEM_DISABLED;
        }
        else if (joyitems[e].active == ITEM_DISABLED)
        {
            joyitems[e].active = ITEM_ENABLED;
        }
    }
    if (joymenu.curpos >= 0 && joyitems[joymenu.curpos].active == ITEM_DISABLED)
    {
        // Row 0 is the first ordinary button, which does not depend on the gamepad, so the cursor
        // can rest there.
        joymenu.curpos = 0;
    }
    FillButtonItems(joyitems, joynames, buttonjoy, buttondbljoy, NUMJOYBUTTONS);
    CP_PlaceCursor(&joymenu, joyitems);
    CP_DrawMenu(&joymenu, joyitems);
    CP_DrawInfoLine(0);
    EndPage();
}

// Picks a function for one button and writes it through the pointer; a cancelled menu leaves the
// binding alone. The page of functions is still showing on return, so the caller has to draw its
// own page again.
void ChooseFunction(int32_t *binding)
{
    for (int32_t i = 0; i < NUMFUNCTIONS; i++)
    {
        UL_CopyString(functionmenunames[i], functionnames[i]);
        functionitems[i].letter = 0;
    }
    // Puts the cursor on the function now bound, so it has to run before the menu is drawn.
    CP_SelectByValue(&functionmenu, functionitems, *binding, functionvalues);
    BeginPage("Select Button Function", MENU_PLAIN);
    CP_DrawMenu(&functionmenu, functionitems);
    CP_DrawInfoLine(0);
    EndPage();
    int32_t choice = Run(&functionmenu, functionitems, MENU_PLAIN);
    if (choice >= 0 && choice < NUMFUNCTIONS)
    {
        *binding = functionvalues[choice];
    }
}

//
// Joystick calibration
//

uint16_t AcceptedButtons()
{
    // A mask over the four button bits: the low two belong to the first port and the high two to
    // the second, and a gamepad uses them all. On port 1, for instance, bit 0x4 passes the mask
    // 0xC and bit 0x1 does not.
    if (joypadenabled)
    {
        return 0xF;
    }
    return joystickport == 1 ? 0xC : 0x3;
}

bool EscapeHeld()
{
    // Pending key events are taken in first, so that a press made since the last pass shows in
    // keystate.
    IN_DrainKeyQueue();
    return keystate[sc_Escape] != 0;
}

void DrawCalibrationText(const char *text)
{
    // The text window globals are set to the whole page for centring and stay that way; the font
    // alone is put back.
    const font_t *savedfont = activefont;
    activefont = US_CacheFont("newfnt1", PU_CACHE);
    textwindowx = 0;
    textwindowy = 0;
    textwindoww = MENUBUFWIDTH;
    textwindowh = MENUBUFHEIGHT;
    printcursorx = 0;
    printcursory = 50;
    MenuBufCPrintText(text);
    activefont = savedfont;
    CP_DrawInfoLine(2);
}

// False when Esc ended the wait.
bool ReadCorner(uint16_t *x, uint16_t *y)
{
    // The mask is fixed for the whole wait, so press and release are judged by the same buttons.
    const uint16_t accepted = AcceptedButtons();
    for (;;)
    {
        RefreshMenuBuf(0);
        if (EscapeHeld())
        {
            return false;
        }
        if ((IN_GetJoystickButtons() & accepted) != 0)
        {
            break;
        }
    }
    // The axes are read while the button is down, the moment the player declares the stick to be
    // in the corner.
    IN_ReadJoystickAxes(joystickport, x, y);
    CP_PlayMenuSound(SND_MENUCHOOSE);
    // Waits for the release, or the same press would answer for the next corner at once. Esc still
    // cancels here, after x and y have been written, so callers have to go by the result and not
    // the values.
    while ((IN_GetJoystickButtons() & accepted) != 0)
    {
        RefreshMenuBuf(0);
        if (EscapeHeld())
        {
            return false;
        }
    }
    return true;
}

//
// Violence
//

void DrawViolencePage()
{
    BeginPage("Violence Level", MENU_PLAIN);
    // Label and letter follow whether a password is set, and are refreshed on each draw because
    // CP_ViolencePassword can change that.
    if (violencepasswordset)
    {
        UL_CopyString(violencenames[VIO_PASSWORD], "CHANGE PASSWORD");
        violenceitems[VIO_PASSWORD].letter = 'C';
    }
    else
    {
        UL_CopyString(violencenames[VIO_PASSWORD], "ENTER PASSWORD");
        violenceitems[VIO_PASSWORD].letter = 'E';
    }
    if (violenceitems[VIO_PASSWORD].active == ITEM_DISABLED)
    {
        violenceitems[VIO_PASSWORD].active = ITEM_ENABLED;
    }
    CP_PlaceCursor(&violencemenu, violenceitems);
    CP_DrawMenu(&violencemenu, violenceitems);
    CP_DrawInfoLine(0);
    EndPage();
}

// The hidden line under a heading; false when cancelled. The typed text never shows.
bool AskPassword(const char *heading, int32_t x, char (&typed)[PASSWORDBYTES])
{
    BeginPage("Violence Password", MENU_PLAIN);
    activeintensityfont = US_CacheIntensityFont("lifont", PU_CACHE);
    DrawMenuBufIntensityString(x, 46, heading, MENUCOLOUR_ENABLED);
    CP_DrawBevelBox(86, 71, 115, 12, 0);
    EndPage();
    // The page is finished before the edit line starts, as the player types into the page on show.
    // The small font is used if it is loaded; otherwise the current one stays.
    const font_t *savedfont = activefont;
    activefont = smallfontdata != nullptr ? smallfontdata : activefont;
    int32_t entered =
        US_EditHiddenLine(88, 72, typed, sizeof(typed), nullptr, 1, VIOLENCEPASSWORDLENGTH, 110, 0);
    activefont = savedfont;
    if (!entered)
    {
        // On cancel the text is wiped here. After an accepted entry, which may be empty, the
        // caller has to wipe it.
        ForgetText(typed, sizeof(typed));
    }
    return entered != 0;
}

// False after a wrong or cancelled password; true without a password.
bool PasswordAccepted(const char *heading, int32_t x)
{
    if (!violencepasswordset)
    {
        return true;
    }
    char typed[PASSWORDBYTES] = {};
    if (!AskPassword(heading, x, typed))
    {
        return false;
    }
    bool right = CheckViolencePassword(typed);
    // Wiped before the message screen, so the text does not linger while the player reads it.
    ForgetText(typed, sizeof(typed));
    if (!right)
    {
        CP_MessageScreen("Violence Password", "Incorrect Password.", 3);
    }
    return right;
}

void DrawLevelButtons()
{
    CP_DrawRadioButtons(&levelmenu, levelitems, gamestate.violence, levelvalues);
}

void DrawLevelPage()
{
    BeginPage("Change Violence Level", MENU_PLAIN);
    CP_SelectByValue(&levelmenu, levelitems, gamestate.violence, levelvalues);
    activeintensityfont = US_CacheIntensityFont("lifont", PU_CACHE);
    DrawMenuBufIntensityString(58, 24, "HOW MUCH ", MENUCOLOUR_ENABLED);
    // Continues at printcursorx, where the previous string ended, so these two lines must stay
    // together and in this order.
    DrawMenuBufIntensityString(printcursorx, 24, "BLOOD", 51);
    DrawMenuBufIntensityString(71, 37, "DO YOU WANT?", MENUCOLOUR_ENABLED);
    CP_DrawMenu(&levelmenu, levelitems);
    DrawLevelButtons();
    CP_DrawInfoLine(0);
    EndPage();
}

//
// User options
//

void DrawUserSigns()
{
    // In row order. The lightdim flag is stored the other way round: the sign shows on when it is
    // 0.
    const bool on[] = {autodetail == 1, lightdim == 0, bobbingon == 1, floorceiling == 1};
    for (int32_t k = 0; k < 4; k++)
    {
        DrawSign(42, usermenu.y + LARGECURSORSTEP * k - 1, on[k]);
    }
}

void DrawUserPage()
{
    BeginPage("User Options", MENU_PLAIN);
    CP_PlaceCursor(&usermenu, useritems);
    DrawUserSigns();
    CP_DrawMenu(&usermenu, useritems);
    CP_DrawInfoLine(0);
    EndPage();
}

// The stored tics run the other way from the slider: "Fast" is few tics.
void SpeedSlider(int32_t *tics, const char *title)
{
    // The slider runs from 5 to 50, which the subtraction turns into 50 down to 5 tics. A stored
    // 20 shows as 35, and moving the slider to 45 stores 10. The same subtraction serves both
    // ways.
    int32_t value = 55 - *tics;
    CP_SliderMenu(&value, 50, 5, 31, 81, 225, 3, "block1", nullptr, title, "Slow", "Fast");
    *tics = 55 - value;
}
} // namespace

void InitViolencePassword()
{
    UnscramblePassword();
}

// Has to follow each change of the violence level or its password, as the callers in this file do.
void CP_StoreViolenceLock()
{
    ScramblePassword();
}

void CP_OptionsMenu()
{
    DrawOptionsPage();
    for (;;)
    {
        int32_t choice = Run(&optionsmenu, optionsitems, MENU_PLAIN);
        if (choice < 0)
        {
            break;
        }
        switch (choice)
        {
        case OPT_CONTROLS:
            // This panel and CP_UserOptions draw the options page again before returning; the
            // sliders below do not, hence the extra call after each of them.
            CP_ControlsMenu();
            break;
        case OPT_USEROPTIONS:
            CP_UserOptions();
            break;
        case OPT_MUSICVOLUME:
            CP_SliderMenu(&musicvolume, 254, 0, 33, 81, 225, 8, "block3", SetMusicVolume,
                          "Music Volume", "Low", "High");
            DrawOptionsPage();
            break;
        case OPT_FXVOLUME:
            CP_SliderMenu(&fxvolume, 254, 0, 33, 81, 225, 8, "block3", SetEffectsVolume,
                          "Sound Volume", "Low", "High");
            DrawOptionsPage();
            break;
        default:
            break;
        }
    }
}

// Does more than draw: it also sets up the devices on first use and leaves exactly one row
// highlighted, matching curpos. DrawControlsMenu and RedrawControlsSigns both depend on that.
void CP_DrawControlsSigns()
{
    if (!controlsdevicesset)
    {
        EnablePresentDevices();
    }
    // In the order of the first six rows, since the index gives the height: sign 3 is drawn at 16
    // - 1 + 14 * 3 = 57.
    const bool on[] = {mouseenabled != 0,  joystickenabled != 0,  joystickport != 0,
                       joypadenabled != 0, spaceballenabled != 0, cybermanenabled != 0};
    for (int32_t k = 0; k < 6; k++)
    {
        DrawSign(SIGNCOLUMN, controlsmenu.y - 1 + LARGECURSORSTEP * k, on[k]);
    }
    int32_t &at = controlsmenu.curpos;
    // A toggle can close the row the cursor stood on, and setup may have left it at -1. The cursor
    // then moves to the first open row; the customize row is open at all times, so the search
    // succeeds.
    if (at < 0 || at >= NUMCONTROLS || controlsitems[at].active == ITEM_DISABLED)
    {
        for (int32_t k = 0; k < NUMCONTROLS; k++)
        {
            if (controlsitems[k].active != ITEM_DISABLED)
            {
                at = k;
                break;
            }
        }
    }
    for (int32_t k = 0; k < NUMCONTROLS; k++)
    {
        if (controlsitems[k].active == ITEM_HIGHLIGHTED && k != at)
        {
            controlsitems[k].active = ITEM_ENABLED;
        }
    }
    controlsitems[at].active = ITEM_HIGHLIGHTED;
}

void CP_ControlsMenu()
{
    DrawControlsMenu();
    // The key that opened this page has to be released first, so that it does not also act on the
    // menu.
    WaitKeyUp();
    for (;;)
    {
        int32_t choice = Run(&controlsmenu, controlsitems, MENU_OPTIONS);
        if (choice < 0)
        {
            break;
        }
        if (ToggleControl(choice))
        {
            RedrawControlsSigns();
        }
        else
        {
            DrawControlsMenu();
        }
    }
    DrawOptionsPage();
}

// Does not restore the controls page itself: ToggleControl returns false after this call, and that
// makes CP_ControlsMenu redraw it. The pages opened from here do bring back the Customize page.
void CP_CustomizeMenu()
{
    DrawCustomizePage();
    for (;;)
    {
        int32_t choice = Run(&customizemenu, customizeitems, MENU_OPTIONS);
        if (choice < 0)
        {
            break;
        }
        switch (choice)
        {
        case 0:
            CP_CustomizeKeyboard();
            break;
        case 1:
            CP_CustomizeMouse();
            break;
        default:
            CP_CustomizeJoystick();
            break;
        }
    }
}

void CP_CustomizeKeyboard()
{
    BeginPage("Customize Keyboard", MENU_PLAIN);
    DrawKeyboardMenu();
    EndPage();
    for (;;)
    {
        int32_t choice = Run(&keyboardmenu, keyboarditems, MENU_PLAIN);
        if (choice < 0 || choice >= NUMKEYACTIONS)
        {
            break;
        }
        CP_DefineKey(choice);
    }
    DrawCustomizePage();
}

// Waits for a key and binds it to the action. Only this action's entry is written, so another
// action bound to the same key keeps it.
void CP_DefineKey(int32_t item)
{
    if (item < 0 || item >= NUMKEYACTIONS)
    {
        return;
    }
    // Blanks stand in for the key name to clear the place where the question mark blinks. The page
    // is redrawn in the current buffer, so no flip interrupts the choice.
    SetColumns(keyboardnames[item], keyactions[item], "     ", 0, KEYNAMEOFFSET);
    ClearMenuBuf();
    CP_DrawMenu(&keyboardmenu, keyboarditems);
    CP_DrawInfoLine(0);
    activeintensityfont = US_CacheIntensityFont(menufonts[0].font, PU_CACHE);
    const int32_t row = keyboardmenu.y + menufonts[0].spacing * item;
    // Colour 0 goes one pixel right and down first, as a shadow; the lit mark is then drawn over
    // it.
    DrawMenuBufIntensityString(174, row - 1, "?", 0);
    DrawMenuBufIntensityString(173, row - 2, "?", 1);
    RefreshMenuBuf(0);

    // The key that chose the item is up by now; only a new press counts.
    lastkeycode = 0;
    int32_t colour = 1;
    int32_t blink = ReadGameClock();
    int32_t scancode = 0;
    while (scancode == 0)
    {
        IN_DrainKeyQueue();
        RefreshMenuBuf(0);
        if (ReadGameClock() - blink >= 10)
        {
            blink = ReadGameClock();
            colour = colour == 1 ? 24 : 1;
            // Both marks are erased and drawn again in the same order, so the shadow stays beneath
            // the new colour. The colour changes each time at least 10 clock tics have passed.
            EraseMenuBufRegion(173, row - 2, 8, 7);
            DrawMenuBufIntensityString(174, row - 1, "?", 0);
            DrawMenuBufIntensityString(173, row - 2, "?", colour);
        }
        // A code the control poll cannot index is never bound.
        if (lastkeycode >= 1 && lastkeycode <= 127)
        {
            scancode = lastkeycode;
        }
        // Cleared on each pass, so a rejected code is dropped and the wait goes on. The loop ends
        // only with a code from 1 to 127; there is no separate way to cancel.
        lastkeycode = 0;
    }
    buttonscan[keybuttons[item]] = scancode;
    // The new key is waited out and its state cleared, otherwise the same press could also steer
    // the menu that runs next.
    WaitKeyUp();
    keystate[scancode] = 0;
    IN_ResetKeyStates();

    ClearMenuBuf();
    SetMenuTitle("Customize Keyboard");
    DrawKeyboardMenu();
    RefreshMenuBuf(0);
}

void CP_CustomizeMouse()
{
    DrawMousePage();
    for (;;)
    {
        int32_t choice = Run(&mousemenu, mouseitems, MENU_PLAIN);
        if (choice < 0 || choice >= NUMMOUSEENTRIES)
        {
            break;
        }
        CP_DefineMouseButton(choice);
    }
    DrawCustomizePage();
}

void CP_DefineMouseButton(int32_t entry)
{
    if (entry < 0 || entry >= NUMMOUSEENTRIES)
    {
        return;
    }
    // Rows past the single clicks map to the double-click table: with three buttons, row 4 is
    // buttondblmouse[1].
    ChooseFunction(entry < NUMMOUSEBUTTONS ? &buttonmouse[entry]
                                           : &buttondblmouse[entry - NUMMOUSEBUTTONS]);
    DrawMousePage();
}

void CP_CustomizeJoystick()
{
    DrawJoystickPage();
    for (;;)
    {
        int32_t choice = Run(&joymenu, joyitems, MENU_PLAIN);
        if (choice < 0 || choice >= NUMJOYENTRIES)
        {
            break;
        }
        CP_DefineJoystickButton(choice);
    }
    DrawCustomizePage();
}

void CP_DefineJoystickButton(int32_t entry)
{
    if (entry < 0 || entry >= NUMJOYENTRIES)
    {
        return;
    }
    ChooseFunction(entry < NUMJOYBUTTONS ? &buttonjoy[entry]
                                         : &buttondbljoy[entry - NUMJOYBUTTONS]);
    DrawJoystickPage();
}

// Returns 1 once two valid corners are read, and 0 if Esc is pressed. Nothing is stored before
// both corners pass the check, so cancelling keeps the previous calibration.
int32_t CP_CalibrateJoystick()
{
    for (;;)
    {
        BeginPage("Calibrate Joystick", MENU_PLAIN);
        DrawCalibrationText("MOVE JOYSTICK TO\nUPPER LEFT AND\nPRESS A BUTTON.");
        EndPage();
        uint16_t x1, y1, x2, y2;
        if (!ReadCorner(&x1, &y1))
        {
            return 0;
        }
        // The second instruction replaces the first on the same page, with a refresh instead of a
        // flip.
        ClearMenuBuf();
        DrawCalibrationText("MOVE JOYSTICK TO\nLOWER RIGHT AND\nPRESS A BUTTON.");
        RefreshMenuBuf(0);
        if (!ReadCorner(&x2, &y2))
        {
            return 0;
        }
        // Both axes must grow strictly from the first corner to the second. Corners (100, 120) and
        // (900, 880) pass; (900, 120) and (100, 880) fail on x, and after the message both corners
        // are asked for again.
        if (x1 < x2 && y1 < y2)
        {
            IN_CalibrateJoystick(joystickport, x1, x2, y1, y2);
            // The limits are also kept in the joystick globals, apart from the call that puts them
            // to use now.
            joyminx = x1;
            joymaxx = x2;
            joyminy = y1;
            joymaxy = y2;
            return 1;
        }
        CP_MessageScreen("Joystick Error",
                         "Calibration failed.  The joystick must be moved to the upper-left "
                         "first and then the lower-right.",
                         2);
    }
}

void CP_UserOptions()
{
    DrawUserPage();
    for (;;)
    {
        int32_t choice = Run(&usermenu, useritems, MENU_PLAIN);
        if (choice < 0)
        {
            break;
        }
        switch (choice)
        {
        case USR_AUTODETAIL:
            autodetail ^= 1;
            break;
        case USR_LIGHTDIM:
            lightdim ^= 1;
            break;
        case USR_BOBBING:
            bobbingon ^= 1;
            break;
        case USR_FLOORCEILING:
            floorceiling ^= 1;
            break;
        case USR_DOUBLECLICK:
            SpeedSlider(&doubleclickspeed, "Double-Click Speed");
            break;
        case USR_MENUFLIP:
            SpeedSlider(&menuflipspeed, "Menu Flip Speed");
            break;
        case USR_DETAIL:
            CP_DetailMenu();
            break;
        case USR_VIOLENCE:
            CP_ViolenceMenu();
            break;
        case USR_SCREENSIZE:
            CP_SliderMenu(&viewsize, LARGESTVIEWSIZE, 0, 33, 81, 225, 1, "block1", nullptr,
                          "Screen Size", "Small", "Large");
            break;
        default:
            break;
        }
        // The toggles leave the page standing, so new signs are enough. The other choices opened
        // pages of their own, and this one has to be drawn from scratch.
        if (choice <= USR_FLOORCEILING)
        {
            DrawUserSigns();
            RefreshMenuBuf(0);
        }
        else
        {
            DrawUserPage();
        }
    }
    DrawOptionsPage();
}

// Each choice takes effect at once and the page stays open until it is left. Drawing the parent
// page again is up to CP_UserOptions.
void CP_DetailMenu()
{
    BeginPage("Detail Menu", MENU_PLAIN);
    CP_SelectByValue(&detailmenu, detailitems, detaillevel, detailvalues);
    CP_DrawMenu(&detailmenu, detailitems);
    CP_DrawRadioButtons(&detailmenu, detailitems, detaillevel, detailvalues);
    CP_DrawInfoLine(0);
    EndPage();
    for (;;)
    {
        int32_t choice = Run(&detailmenu, detailitems, MENU_PLAIN);
        if (choice < 0 || choice >= 3)
        {
            break;
        }
        detaillevel = detailvalues[choice];
        CP_DrawRadioButtons(&detailmenu, detailitems, detaillevel, detailvalues);
        RefreshMenuBuf(0);
    }
}

void CP_ViolenceMenu()
{
    DrawViolencePage();
    for (;;)
    {
        int32_t choice = Run(&violencemenu, violenceitems, MENU_PLAIN);
        if (choice < 0)
        {
            break;
        }
        // Both branches end by drawing the violence page, so the loop can run its menu again
        // straight away.
        if (choice == VIO_SETLEVEL)
        {
            CP_SetViolenceLevel();
        }
        else
        {
            CP_ViolencePassword();
        }
    }
}

void CP_SetViolenceLevel()
{
    // The level cannot be changed during a game, and this is checked before the password is asked
    // for. Without a password set, PasswordAccepted lets the player through directly.
    if (gameinprogress)
    {
        CP_MessageScreen("Change Violence Level",
                         "The current game must be ended to change the Violence Level.", 3);
    }
    else if (PasswordAccepted("ENTER PASSWORD", 58))
    {
        DrawLevelPage();
        for (;;)
        {
            int32_t choice = Run(&levelmenu, levelitems, MENU_PLAIN);
            if (choice < 0 || choice >= 4)
            {
                break;
            }
            gamestate.violence = levelvalues[choice];
            // Stored at once: a quit from this page writes the settings as they are now.
            CP_StoreViolenceLock();
            // The buttons follow gamestate.violence, so they are redrawn after it has been
            // assigned.
            DrawLevelButtons();
            RefreshMenuBuf(0);
        }
        CP_StoreViolenceLock();
    }
    DrawViolencePage();
}

void CP_ViolencePassword()
{
    // An existing password has to be given before it can be changed. Leaving here needs no wiping:
    // the new entries do not exist yet, and PasswordAccepted has wiped its own.
    if (violencepasswordset && !PasswordAccepted("ENTER OLD PASSWORD", 34))
    {
        DrawViolencePage();
        return;
    }
    char typed[PASSWORDBYTES] = {};
    char retyped[PASSWORDBYTES] = {};
    for (;;)
    {
        if (!AskPassword("ENTER NEW PASSWORD", 34, typed))
        {
            break;
        }
        // An empty entry is taken as a wish to remove the password. It needs a confirmation, and
        // refusing leads back to the first question.
        if (typed[0] == 0)
        {
            if (CP_ConfirmDialog("Clear Password?\nAre you sure?", DIALOG_QUESTION))
            {
                SetViolencePassword("");
                CP_StoreViolenceLock();
                break;
            }
            continue;
        }
        if (!AskPassword("RETYPE PASSWORD", 58, retyped))
        {
            break;
        }
        // The comparison ignores case, so "Abc" and "aBC" count as the same. A mismatch starts
        // over from the new password and stores nothing.
        if (UL_CompareNoCase(typed, retyped) != 0)
        {
            CP_MessageScreen("Violence Password", "Passwords did not match.", 3);
            continue;
        }
        SetViolencePassword(typed);
        CP_StoreViolenceLock();
        break;
    }
    // Success, clearing and cancelling all break out of the loop to reach this point, so both
    // entries are wiped on each way out; a return inside the loop would skip that.
    ForgetText(typed, sizeof(typed));
    ForgetText(retyped, sizeof(retyped));
    DrawViolencePage();
}
