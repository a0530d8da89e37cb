/*
 * Runs the control panel: the main menu, the pages for player and difficulty, ending a game,
 * quitting, help and ordering pages. Esc leads to CP_MainMenu, which loops over the item table and
 * lets the chosen routine do the work; function keys go from CP_ControlPanel straight to one page.
 * Both paths open the menu buffer, call CP_EnterControlPanel, and finish with CP_LeaveControlPanel
 * before closing the buffer. Pages report back through shared state: menudone ends the main loop,
 * menuposition carries the cursor, and RunState or restoringgame tells the game loop what comes
 * next.
 */
#include "frontend/kv_cp.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_options.h"
#include "frontend/kv_savegame.h"
#include "frontend/kv_score.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

// Set by CP_SetEndGameItem and cleared by CP_EndGameReset. While it is set, the main menu offers
// BACK TO GAME, a new game asks for confirmation first, and the quit dialog starts on NO.
uint8_t gameinprogress = 0;
uint8_t canquickload = 0;
int32_t quicksaveslot = -1;
// An item routine sets this to leave the main menu once it returns; left at 0, the main menu is
// drawn again.
uint8_t menudone = 0;
// Pages drawn since the panel opened. CP_FirstPageInPlace tests it for 0, so a page must raise it
// only after deciding how to show itself.
int32_t menupagecount = 0;
uint8_t quickloading = 0;
// Owned here: allocated by CP_EnterControlPanel or CP_AllocSaveThumbnail, and set back to null
// whenever it is freed, so either freeing routine may run after the other.
uint8_t *savethumbnail = nullptr;

namespace
{
void ExitAtOnce()
{
    exit(0);
}
} // namespace

// The exit call is made without a null test and must stay set; the two screen saver calls are
// tested and may be null.
controlpanelcalls_t controlpanelcalls = {ExitAtOnce, nullptr, nullptr};

namespace
{
// The order is shared by mainnames, mainitems and the values left in menuposition, so a new item
// has to go into both tables at the same place.
enum mainitem_t : int32_t
{
    MAIN_NEWGAME,
    MAIN_BATTLE,
    MAIN_RESTORE,
    MAIN_SAVE,
    MAIN_OPTIONS,
    MAIN_ORDERING,
    MAIN_SCORES,
    MAIN_BACK,
    MAIN_QUIT,
    NUMMAINITEMS
};

// Each routine leaves its own item in the shared position, so that a menu it ran leaves no
// position the main menu would read as BACK TO ... or Esc.
void NewGameItem(int32_t)
{
    CP_NewGame();
    // A cancelled new game may leave MAIN_BATTLE in the shared position; this puts the cursor back
    // on NEW GAME. When a game does start, the menu closes and the position no longer matters
    // here.
    if (!menudone)
    {
        menuposition = MAIN_NEWGAME;
    }
}

void BattleItem(int32_t)
{
    if (CP_BattleModesMenu())
    {
        menudone = 1;
    }
    menuposition = MAIN_BATTLE;
}

// Takes the place of BattleItem in a network game for consoles other than 0. Unlike BattleItem it
// does not look at a result, so it does not close the main menu itself.
void BattlePlayerItem(int32_t)
{
    CP_BattleGameSetup();
    menuposition = MAIN_BATTLE;
}

void RestoreItem(int32_t)
{
    CP_LoadGame(0, 0);
    menuposition = MAIN_RESTORE;
}

void SaveItem(int32_t)
{
    CP_SaveGame();
    menuposition = MAIN_SAVE;
}

void OptionsItem(int32_t)
{
    CP_OptionsMenu();
    menuposition = MAIN_OPTIONS;
}

void OrderingItem(int32_t)
{
    CP_OrderingInfo();
    menuposition = MAIN_ORDERING;
}

void ScoresItem(int32_t)
{
    CP_ViewScores();
    menuposition = MAIN_SCORES;
}

void EndGameItem(int32_t)
{
    CP_EndGame();
    // END GAME and VIEW SCORES share one slot, hence the scores position.
    menuposition = MAIN_SCORES;
}

void QuitItem(int32_t)
{
    CP_Quit(0);
    menuposition = MAIN_QUIT;
}

// Writable because two rows change at run time: MAIN_BACK on each draw of the main menu,
// MAIN_SCORES when a game starts or ends.
char mainnames[NUMMAINITEMS][MENUNAMEBYTES] = {
    "NEW GAME",      "FRAYLINK\x81 GAME", "RESTORE GAME", "SAVE GAME", "OPTIONS",
    "ORDERING INFO", "VIEW SCORES",       "BACK TO DEMO", "QUIT",
};
// BACK has no routine: CP_MainMenu acts on its index when CP_RunMenu returns it. The active fields
// are live state, changed as games start and end, as save slots fill and for network play.
menuitem_t mainitems[NUMMAINITEMS] = {
    {ITEM_HIGHLIGHTED, "", 'N', NewGameItem}, {ITEM_ENABLED, "", 'F', BattleItem},
    {ITEM_ENABLED, "", 'R', RestoreItem},     {ITEM_DISABLED, "", 'S', SaveItem},
    {ITEM_ENABLED, "", 'O', OptionsItem},     {ITEM_ENABLED, "", 'O', OrderingItem},
    {ITEM_ENABLED, "", 'V', ScoresItem},      {ITEM_ENABLED, "", 'B', nullptr},
    {ITEM_ENABLED, "", 'Q', QuitItem},
};
menuinfo_t mainmenu = {32, 17, NUMMAINITEMS, 0, 32, mainnames, 3};

constexpr int32_t NUMDIFFICULTYITEMS = 7;
constexpr int32_t NUMDIFFICULTYSETS = 3;
constexpr int32_t H = ITEM_HIDDEN;
// Three interchangeable sets of the same four choices. Even rows are choices and odd rows are
// hidden spacers, so row / 2 is the difficulty: row 4 is difficulty 2, Hard.
menuitem_t difficultyitems[NUMDIFFICULTYSETS][NUMDIFFICULTYITEMS] = {
    {{1, "new11", 'E', nullptr},
     {H, "", 0, nullptr},
     {1, "new12", 'M', nullptr},
     {H, "", 0, nullptr},
     {1, "new13", 'H', nullptr},
     {H, "", 0, nullptr},
     {1, "new14", 'C', nullptr}},
    {{1, "new21", 'E', nullptr},
     {H, "", 0, nullptr},
     {1, "new22", 'M', nullptr},
     {H, "", 0, nullptr},
     {1, "new23", 'H', nullptr},
     {H, "", 0, nullptr},
     {1, "new24", 'C', nullptr}},
    {{1, "new31", 'E', nullptr},
     {H, "", 0, nullptr},
     {1, "new32", 'M', nullptr},
     {H, "", 0, nullptr},
     {1, "new33", 'H', nullptr},
     {H, "", 0, nullptr},
     {1, "new34", 'C', nullptr}},
};
menuinfo_t difficultymenu = {0, 32, NUMDIFFICULTYITEMS, 0, 80, nullptr, 3};
int32_t difficultyset = 0;
const char *const difficultynames[] = {"Easy", "Medium", "Hard", "Crezzy Man"};
constexpr int32_t difficultyrows[] = {19, 42, 74, 93};

constexpr int32_t NUMPLAYERITEMS = 5;
char playernames[NUMPLAYERITEMS][MENUNAMEBYTES] = {
    "VELMARO HALVORN", "KESS DUNMOOR", "BRAM PELLIS", "YSOLDE VEY", "OREN TAL OSTRAND",
};
menuitem_t playeritems[NUMPLAYERITEMS] = {
    {ITEM_ENABLED, "", 'V', nullptr}, {ITEM_ENABLED, "", 'K', nullptr},
    {ITEM_ENABLED, "", 'B', nullptr}, {ITEM_ENABLED, "", 'Y', nullptr},
    {ITEM_ENABLED, "", 'O', nullptr},
};
menuinfo_t playermenu = {0, 48, NUMPLAYERITEMS, 0, 80, playernames, 3};
constexpr int32_t playerrows[NUMPLAYERITEMS] = {28, 42, 56, 70, 84};

constexpr int32_t NUMQUITMESSAGES = 7;
// The index also selects the dialog kind and the sound SND_FIRSTQUIT + index in AskQuit, so
// reordering the texts would pair them with other pictures or sounds.
const char *const quitmessages[NUMQUITMESSAGES] = {
    "Press Y to reformat \nand install Windows.", "Press Y to activate \nguillotine.",
    "Press Y to release \nthe cyanide gas.",      "Press Y to open \ntrap door.",
    "Press Y to drive your \ncar off the cliff.", "Press Y to pull \nyour plug.",
    "Press Y to activate \nelectric chair.",
};
int32_t lastquitmessage = 0;

// Set while a panel opened by a function key during play is up.
uint8_t openedbykey = 0;

// The pictures of the player and difficulty menus share this field left of the items.
void ErasePictureField()
{
    EraseMenuBufRegion(25, 18, 52, 125);
}

// Called by CP_RunMenu as the cursor moves, and once by hand for the first draw. Spacer rows and
// out-of-range items leave the picture as it is.
void DrawDifficultyPicture(int32_t item)
{
    if (item < 0 || item >= NUMDIFFICULTYITEMS || item % 2 != 0)
    {
        return;
    }
    int32_t d = item / 2;
    ErasePictureField();
    // Four pictures per set follow NEWG1 in the lump order: Hard in set 1 is NEWG1 + 2 + 4, the
    // seventh picture, drawn at row 74.
    DrawMenuBufPic(25, difficultyrows[d], W_GetNumForName("NEWG1") + d + 4 * difficultyset);
    CP_DrawDifficultyName(d);
}

// The five portraits must lie in the lump order from PLAYER1 on, matching playernames and
// playerrows.
void DrawPlayerPicture(int32_t item)
{
    if (item < 0 || item >= NUMPLAYERITEMS)
    {
        return;
    }
    ErasePictureField();
    DrawMenuBufPic(25, playerrows[item], W_GetNumForName("PLAYER1") + item);
}

// Picks a set other than the present one, so two new games in a row never show the same pictures.
// With set 0 current, a draw of 0 is repeated, 1 and 3 both give set 1, and 2 gives set 2, which
// makes set 1 twice as likely.
void ChooseDifficultySet()
{
    int32_t set;
    do
    {
        int32_t r = LocalRandomByte() & 3;
        set = r == 3 ? 1 : r;
    } while (set == difficultyset);
    difficultyset = set;
}

// Blocks until no key from 1 to NUMKEYS - 1 is down, so that the press which closed a page is not
// still held when its caller resumes.
void WaitAnyKeyUp()
{
    for (;;)
    {
        IN_DrainKeyQueue();
        bool held = false;
        for (int32_t k = 1; k < NUMKEYS; k++)
        {
            held |= keystate[k] != 0;
        }
        if (!held)
        {
            return;
        }
        IdleBetweenPolls();
    }
}

// An index out of range becomes 0, not the nearest end: with a count of 4, both 7 and -1 give 0.
// Used on stored settings before they index a table.
int32_t ClampedIndex(int32_t value, int32_t count)
{
    return value >= 0 && value < count ? value : 0;
}
} // namespace

// True for the first page of a panel opened by a function key. Such a page is drawn into the
// current buffer and refreshed; later ones are flipped in from the alternate buffer.
bool CP_FirstPageInPlace()
{
    return openedbykey && menupagecount == 0;
}

// More than a test: a match also sets inmenu. During demo playback only Esc counts; otherwise F1
// to F4 and F8 to F10 do too.
bool CP_IsPanelKey(int32_t scancode)
{
    bool panel = scancode == sc_Escape;
    if (!demoplayback)
    {
        panel |= (scancode >= sc_F1 && scancode <= sc_F1 + 3) ||
                 (scancode >= sc_F8 && scancode <= sc_F10);
    }
    if (panel)
    {
        inmenu = 1;
    }
    return panel;
}

void CP_ControlPanel(int32_t scancode)
{
    // The main menu opens and closes the menu buffer itself, so this path must return before the
    // function-key setup below.
    if (scancode == sc_Escape)
    {
        CP_MainMenu();
        if (RunState == RUN_PLAYING && !restoringgame)
        {
            levelfirstframe = 1;
        }
        return;
    }
    OpenMenuBuf();
    menupagecount = 0;
    menudone = 0;
    openedbykey = 1;
    CP_EnterControlPanel();
    // These keys lead to a dialog or a quick load, so the press that opened them is wiped before
    // anything there reads the keyboard.
    if (scancode == sc_F8 || scancode == sc_F9 || scancode == sc_F10)
    {
        lastkeycode = 0;
        keystate[scancode] = 0;
    }
    switch (scancode)
    {
    case sc_F1:
        CP_Help();
        break;
    case sc_F1 + 1:
        CP_SaveGame();
        break;
    case sc_F1 + 2:
        CP_LoadGame(0, 0);
        break;
    case sc_F1 + 3:
        CP_OptionsMenu();
        break;
    case sc_F8:
        CP_EndGame();
        break;
    case sc_F9:
        quickloading = 1;
        CP_LoadGame(1, 0);
        break;
    case sc_F10:
        SetMenuTitle("Quit");
        // Mode -1 tells AskQuit not to draw the main menu after a NO, as none is open behind this
        // dialog.
        CP_Quit(-1);
        break;
    default:
        break;
    }
    CP_LeaveControlPanel();
    CloseMenuBuf();
    openedbykey = 0;
    // With a restore pending the play screen is not redrawn and inmenu stays set; the restored
    // level takes over from here.
    if (!restoringgame)
    {
        DrawPlayScreen(0);
        levelfirstframe = 1;
        inmenu = 0;
    }
    quickloading = 0;
}

void CP_DrawMainMenu()
{
    menukind = MENU_PLAIN;
    UL_CopyString(mainnames[MAIN_BACK], gameinprogress ? "BACK TO GAME" : "BACK TO DEMO");
    CP_PlaceCursor(&mainmenu, mainitems);
    SetMenuTitle("Main Menu");
    CP_DrawMenu(&mainmenu, mainitems);
    menupagecount++;
    CP_DrawInfoLine(0);
}

namespace
{
void AskQuit(int32_t mode, bool noselected);
} // namespace

// Returns once an item sets menudone or BACK is chosen. RunState is noted at entry because the
// items may change it before the last test.
void CP_MainMenu()
{
    bool fromtitles = RunState == RUN_TITLES;
    // The key or button that brought the menu up does nothing in it: queued, held or tapped.
    IN_DrainKeyQueue();
    IN_ResetKeyStates();
    IN_MaskHeldMouseButtons();
    OpenMenuBuf();
    menupagecount = 0;
    openedbykey = 0;
    CP_EnterControlPanel();
    CP_DrawMainMenu();
    menudone = 0;
    while (!menudone)
    {
        menudone = 0;
        IN_ResetKeyStates();
        menukind = MENU_PLAIN;
        int32_t which = CP_RunMenu(&mainmenu, mainitems, nullptr);
        if (which == MENU_BACK)
        {
            // One Esc too many must not end a game the player has not saved.
            AskQuit(0, gameinprogress != 0);
        }
        else if (which == MAIN_BACK)
        {
            if (!gameinprogress)
            {
                RunState = RUN_TITLES;
            }
            menudone = 1;
        }
        // The item's own pages have replaced the main menu on screen, so it is built again in the
        // alternate buffer and flipped in whole.
        if (!menudone)
        {
            SetAlternateMenuBuf();
            ClearMenuBuf();
            CP_DrawMainMenu();
            FlipMenuBuf();
        }
    }
    CP_LeaveControlPanel();
    CloseMenuBuf();
    if (fromtitles && restoringgame)
    {
        DrawPlayScreen(0);
    }
}

// Gives a zeroed thumbnail without entering the panel, reusing a buffer that is already there. It
// also sets inmenu, which CP_FreeSaveThumbnail clears.
void CP_AllocSaveThumbnail()
{
    if (savethumbnail == nullptr)
    {
        savethumbnail = static_cast<uint8_t *>(SafeMalloc(THUMBNAILBYTES));
    }
    memset(savethumbnail, 0, THUMBNAILBYTES);
    inmenu = 1;
    menupagecount = 0;
}

void CP_FreeSaveThumbnail()
{
    if (savethumbnail != nullptr)
    {
        SafeFree(savethumbnail);
        savethumbnail = nullptr;
    }
    inmenu = 0;
}

// The menu page may have put in a window of its own: the view is drawn in the play window,
// where the thumbnail takes it from, and the menu's window is put back.
static void RenderPlayViewUnderMenu()
{
    // The indices are matched by hand to the assignments below; a value added here needs its line
    // there, or the menu page resumes with the play view's window.
    const int32_t saved[] = {viewwidth, viewheight,  viewoffset,  viewleft,
                             viewtop,   viewcenterx, viewcentery, viewcenteryfrac};
    SetViewSize(ClampViewSize(viewsize));
    RenderFrame();
    viewwidth = saved[0];
    viewheight = saved[1];
    viewoffset = saved[2];
    viewleft = saved[3];
    viewtop = saved[4];
    viewcenterx = saved[5];
    viewcentery = saved[6];
    viewcenteryfrac = saved[7];
}

void CP_TakeThumbnail(uint8_t *thumbnail)
{
    // Without a draw page there is nothing to sample, but the buffer is still filled so that a
    // save never stores stray memory.
    if (drawpagestart == nullptr)
    {
        memset(thumbnail, 0, THUMBNAILBYTES);
        return;
    }
    // The play view, whatever its size and the screen's, scaled to the thumbnail: the menu
    // page may have set a window of its own, so the window comes from the view size.
    const playwindow_t window = PlayWindowOfSize(viewsize, (hudflags & HUD_KILLSBAR) != 0);
    for (int32_t x = 0; x < THUMBNAILWIDTH; x++)
    {
        // Multiplying before dividing keeps the precision, and as x stays below THUMBNAILWIDTH the
        // column stays inside the window.
        const int32_t column = window.left + x * window.width / THUMBNAILWIDTH;
        for (int32_t y = 0; y < THUMBNAILHEIGHT; y++)
        {
            const int32_t row = window.top + y * window.height / THUMBNAILHEIGHT;
            // Stored by columns: the pixel at column 2, row 5 goes to 2 * THUMBNAILHEIGHT + 5.
            thumbnail[x * THUMBNAILHEIGHT + y] = drawpagestart[row * rowbytes + column];
        }
    }
}

void CP_EnterControlPanel()
{
    if (savethumbnail == nullptr)
    {
        savethumbnail = static_cast<uint8_t *>(SafeMalloc(THUMBNAILBYTES));
    }
    // The thumbnail is read from the draw page, so if the screen saver ran, the play view is
    // rendered again before it is taken. The pause flag is cleared for that frame only.
    if (controlpanelcalls.screensaverran != nullptr && controlpanelcalls.screensaverran())
    {
        uint8_t paused = gamepaused;
        gamepaused = 0;
        RenderPlayViewUnderMenu();
        gamepaused = paused;
        PresentFrame();
        PresentFrame();
    }
    CP_TakeThumbnail(savethumbnail);
    CP_ScanSavedGames();
    if (networkgame)
    {
        mainitems[MAIN_BATTLE].active = ITEM_ENABLED;
        for (int32_t k : {MAIN_NEWGAME, MAIN_RESTORE, MAIN_SAVE, MAIN_BACK})
        {
            mainitems[k].active = ITEM_DISABLED;
        }
        // The cursor must not rest on an item just disabled: if it was on SAVE, say, it moves to
        // the battle item.
        mainmenu.curpos = ClampedIndex(mainmenu.curpos, NUMMAINITEMS);
        if (mainitems[mainmenu.curpos].active == ITEM_DISABLED)
        {
            mainmenu.curpos = MAIN_BATTLE;
        }
        mainitems[mainmenu.curpos].active = ITEM_HIGHLIGHTED;
        if (consoleplayer != 0)
        {
            mainitems[MAIN_BATTLE].routine = BattlePlayerItem;
        }
    }
}

// Also called by AskQuit just before the program exits, since the normal close after the menu loop
// is then not reached. It can run twice in a row: the thumbnail is tested for null.
void CP_LeaveControlPanel()
{
    if (RunState == RUN_NEW_GAME || restoringgame)
    {
        StopControlClock();
    }
    if (savethumbnail != nullptr)
    {
        SafeFree(savethumbnail);
        savethumbnail = nullptr;
    }
    WriteAllSettings();
    // Motion gathered while the menus ran is thrown away.
    if (joystickenabled && joypresent[0])
    {
        uint16_t x, y;
        IN_ReadJoystickAxes(0, &x, &y);
    }
    if (mouseenabled && mousepresent)
    {
        PollMouseMove();
    }
    if (cybermanenabled && cybermanpresent)
    {
        PollCybermanControls();
    }
    if (controlpanelcalls.armscreensaver != nullptr)
    {
        controlpanelcalls.armscreensaver();
    }
}

void CP_SetEndGameItem()
{
    UL_CopyString(mainnames[MAIN_SCORES], "END GAME");
    mainitems[MAIN_SCORES].letter = 'E';
    mainitems[MAIN_SCORES].routine = EndGameItem;
    // Only a disabled SAVE is raised, so one that holds the cursor keeps its highlight.
    if (mainitems[MAIN_SAVE].active == ITEM_DISABLED)
    {
        mainitems[MAIN_SAVE].active = ITEM_ENABLED;
    }
    gameinprogress = 1;
}

// Undoes the menu side of CP_SetEndGameItem. It leaves gameinprogress alone, which CP_EndGameReset
// clears itself.
void CP_SetViewScoresItem()
{
    UL_CopyString(mainnames[MAIN_SCORES], "VIEW SCORES");
    mainitems[MAIN_SCORES].letter = 'V';
    mainitems[MAIN_SCORES].routine = ScoresItem;
    mainitems[MAIN_SAVE].active = ITEM_DISABLED;
}

// RESTORE is usable when at least one slot is filled. It is disabled even if it holds the cursor,
// which CP_RestoreItemGone then has to move; in a network game it is never enabled again here.
void CP_UpdateRestoreItem()
{
    bool any = false;
    for (int32_t k = 0; k < NUMMENUSLOTS; k++)
    {
        any |= savedslotused[k] != 0;
    }
    if (!any)
    {
        mainitems[MAIN_RESTORE].active = ITEM_DISABLED;
    }
    else if (mainitems[MAIN_RESTORE].active == ITEM_DISABLED && !networkgame)
    {
        mainitems[MAIN_RESTORE].active = ITEM_ENABLED;
    }
}

void CP_RestoreItemGone()
{
    if (mainitems[MAIN_RESTORE].active != ITEM_DISABLED)
    {
        return;
    }
    // The old highlight is cleared wherever it is, so that NEW GAME ends up as the sole
    // highlighted item.
    for (menuitem_t &item : mainitems)
    {
        if (item.active == ITEM_HIGHLIGHTED)
        {
            item.active = ITEM_ENABLED;
        }
    }
    mainitems[MAIN_NEWGAME].active = ITEM_HIGHLIGHTED;
    mainmenu.curpos = MAIN_NEWGAME;
}

void CP_ViewScores()
{
    EnterHighScore(0, 0, 1);
}

// Under the picture field and above the info line at row 149, which the name would cut into.
void CP_DrawDifficultyName(int32_t difficulty)
{
    constexpr int32_t NAMEROW = 139;
    EraseMenuBufRegion(25, NAMEROW, 64, 9);
    activefont = US_CacheFont("smallfont", PU_CACHE);
    DrawMenuBufPropString(25, NAMEROW, difficultynames[ClampedIndex(difficulty, 4)]);
}

// Expects difficultyset and difficultymenu.curpos to be chosen already, since it draws the items
// of that set and the picture of that row.
void CP_DrawDifficultyMenu()
{
    menukind = MENU_NOCURSOR;
    SetAlternateMenuBuf();
    ClearMenuBuf();
    SetMenuTitle("Choose Difficulty");
    CP_DrawMenu(&difficultymenu, difficultyitems[difficultyset]);
    DrawDifficultyPicture(difficultymenu.curpos);
    CP_DrawInfoLine(0);
    FlipMenuBuf();
    menupagecount++;
}

// Sets RunState to RUN_NEW_GAME only after the player and the difficulty are both chosen; backing
// out of either page returns to the main menu with menudone untouched.
void CP_NewGame()
{
    ChooseDifficultySet();
    if (gameinprogress)
    {
        if (!CP_ConfirmDialogNo(
                "You are currently in\na game. Continuing will\nerase old game. Ok?",
                DIALOG_QUESTION))
        {
            return;
        }
        // The running game ends here, before the choices below, so backing out of them does not
        // bring it back.
        CP_EndGameReset();
    }
    if (!CP_ChoosePlayer())
    {
        return;
    }
    menuitem_t *items = difficultyitems[difficultyset];
    // The previous visit may have left a highlight on another choice. Stepping by two resets the
    // four choices and keeps the spacers hidden.
    for (int32_t k = 0; k < NUMDIFFICULTYITEMS; k += 2)
    {
        items[k].active = ITEM_ENABLED;
    }
    // Difficulty 2 puts the cursor on row 4, and row 4 is halved back to 2 below; a stored value
    // outside 0 to 3 starts on Easy.
    difficultymenu.curpos = 2 * ClampedIndex(defaultdifficulty, 4);
    items[difficultymenu.curpos].active = ITEM_HIGHLIGHTED;
    CP_DrawDifficultyMenu();
    menukind = MENU_NOCURSOR;
    int32_t which = CP_RunMenu(&difficultymenu, items, DrawDifficultyPicture);
    if (which < 0)
    {
        menuposition = MAIN_BATTLE;
        return;
    }
    defaultdifficulty = which / 2;
    mainitems[MAIN_SAVE].active = ITEM_ENABLED;
    gamestate.battlemode = 0;
    menudone = 1;
    RunState = RUN_NEW_GAME;
}

// Returns 1 with the choice stored, 0 when the player backs out.
int32_t CP_ChoosePlayer()
{
    CP_SelectItem(&playermenu, playeritems, ClampedIndex(defaultplayercharacter, NUMPLAYERITEMS));
    // Read before menupagecount is raised, because the same answer decides both which buffer is
    // drawn and whether it is refreshed or flipped.
    bool inplace = CP_FirstPageInPlace();
    if (!inplace)
    {
        SetAlternateMenuBuf();
    }
    ClearMenuBuf();
    menukind = MENU_NOCURSOR;
    SetMenuTitle("Choose Player");
    CP_DrawMenu(&playermenu, playeritems);
    DrawPlayerPicture(playermenu.curpos);
    CP_DrawInfoLine(0);
    CP_DrawBattleModeDescription();
    if (inplace)
    {
        RefreshMenuBuf(0);
    }
    else
    {
        FlipMenuBuf();
    }
    menupagecount++;
    int32_t which;
    // An item marked ITEM_NOCURSOR cannot be taken: choosing it runs the menu again.
    do
    {
        menukind = MENU_NOCURSOR;
        which = CP_RunMenu(&playermenu, playeritems, DrawPlayerPicture);
    } while (which >= 0 && playeritems[which].active == ITEM_NOCURSOR);
    if (which < 0)
    {
        menuposition = MAIN_BATTLE;
        return 0;
    }
    defaultplayercharacter = which;
    // The player record may not exist yet; defaultplayercharacter holds the choice in either case.
    if (localplayerstate != nullptr)
    {
        localplayerstate->character = static_cast<uint8_t>(which);
    }
    return 1;
}

void CP_EndGame()
{
    SetMenuTitle("End Game");
    int32_t yes = CP_ConfirmDialogNo(
        "Are you sure you want\nto end the game you\nare playing? (Y or N):", DIALOG_QUESTION);
    // Cleared whatever the answer, so from the main menu END GAME returns to the menu and does not
    // close it.
    menudone = 0;
    if (yes)
    {
        CP_EndGameReset();
        canquickload = 0;
    }
}

// The score is entered while gamestate still holds the finished game, with the level counted from
// 1: level 4 goes in as 5. Callers ask for confirmation first; this does not.
void CP_EndGameReset()
{
    PurgeLevel();
    canquickload = 0;
    EnterHighScore(gamestate.score, gamestate.level + 1, 1);
    if (localplayerstate != nullptr)
    {
        localplayerstate->lives = 0;
    }
    RunState = RUN_DIED;
    damagecount = 0;
    SetScreenBorderColour(0);
    CP_SetViewScoresItem();
    gameinprogress = 0;
    gamepaused = 0;
}

namespace
{
// Yes leaves the program; noselected puts the cursor on NO, for a quit that would lose a game.
void AskQuit(int32_t mode, bool noselected)
{
    int32_t index;
    do
    {
        // The draw gives 0 to 7 for seven messages, so 7 is drawn again, as is the last one shown.
        // After message 3, both 3 and 7 are repeated.
        index = LocalRandomByte() & 7;
    } while (index == 7 || index == lastquitmessage);
    lastquitmessage = index;
    if (noselected ? CP_ConfirmDialogNo(quitmessages[index], index)
                   : CP_ConfirmDialog(quitmessages[index], index))
    {
        MU_FadeAway(310);
        int32_t handle = SD_PlayFlat(SND_FIRSTQUIT + index);
        VL_FadeToColour(0, 255, 0, 0, 0, 10);
        // The settings are written here, before the exit call. The wait for the sound follows, as
        // exiting sooner would cut it off.
        CP_LeaveControlPanel();
        SD_WaitForSoundEnd(handle);
        controlpanelcalls.exitprogram();
        // Only a test's quit returns.
        menudone = 1;
        return;
    }
    if (mode != -1)
    {
        ClearMenuBuf();
        CP_DrawMainMenu();
        RefreshMenuBuf(0);
    }
}
} // namespace

void CP_Quit(int32_t mode)
{
    AskQuit(mode, gameinprogress != 0);
}

// Draws on the screen itself, not in the menu buffer, and waits for a press and then its release;
// CP_ControlPanel puts the play screen back afterwards.
void CP_Help()
{
    lastkeycode = 0;
    DrawScreenLump(W_GetNumForName("vxllogo"));
    DrawNormalSprite(0, 0, W_GetNumForName("help"));
    RefreshScreen();
    IN_ResetKeyStates();
    IN_WaitForAnyPress();
    WaitAnyKeyUp();
}

namespace
{
void DrawOrderingPage(int32_t first, int32_t page)
{
    // The marker lump is followed by an overlay shared by the plain pages, then by the pages: with
    // the marker at 100, the overlay is 101 and page 1 is 102.
    int32_t lump = first + page + 1;
    const char *name = W_GetNameForNum(lump);
    // The first letter of the lump name tells the format: S marks a planar picture drawn alone,
    // others are sprites laid over the backdrop and the overlay.
    if (name[0] == 'S' || name[0] == 's')
    {
        DrawPlanarPic(0, 0, CachePlanarPicNum(lump, PU_CACHE));
    }
    else
    {
        DrawScreenLump(W_GetNumForName("vxllogo"));
        DrawNormalSprite(0, 0, first + 1);
        DrawNormalSprite(0, 0, lump);
    }
    RefreshScreen();
}
} // namespace

void CP_OrderingInfo()
{
    int32_t first = W_GetNumForName("ORDRSTRT");
    // Leaves out the start marker and the overlay: markers at 100 and 108 give 6 pages, lumps 102
    // to 107.
    int32_t pages = W_GetNumForName("ORDRSTOP") - first - 2;
    if (pages < 1)
    {
        return;
    }
    int32_t page = 1;
    DrawOrderingPage(first, page);
    lastkeycode = 0;
    IN_ResetKeyStates();
    for (;;)
    {
        IN_DrainKeyQueue();
        // Taken and cleared at once, so that one press is acted on once.
        int32_t key = lastkeycode;
        lastkeycode = 0;
        if (key == sc_Escape)
        {
            CP_PlayMenuSound(SND_MENUBACK);
            break;
        }
        int32_t next = page;
        switch (key)
        {
        case sc_Home:
            next = 1;
            break;
        case sc_UpArrow:
        case sc_PgUp:
        case sc_LeftArrow:
            next = page > 1 ? page - 1 : page;
            break;
        case sc_RightArrow:
        case sc_DownArrow:
        case sc_PgDn:
            next = page < pages ? page + 1 : page;
            break;
        case sc_End:
            next = pages;
            break;
        default:
            break;
        }
        // At the first or last page the number does not change, so there is neither a sound nor a
        // redraw.
        if (next != page)
        {
            page = next;
            CP_PlayMenuSound(SND_MENUMOVE);
            DrawOrderingPage(first, page);
            // Holding a key turns one page only: the loop waits for its release, draining the
            // queue meanwhile.
            while (keystate[key])
            {
                IN_DrainKeyQueue();
                IdleBetweenPolls();
            }
        }
        IdleBetweenPolls();
    }
    // Esc has to be up before returning, or the main menu could take the same press as its own.
    WaitKeyUp();
    IN_ResetKeyStates();
}
