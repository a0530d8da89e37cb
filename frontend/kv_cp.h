#pragma once
// The control panel.
#include <cstdint>

// A game runs: the main menu shows END GAME and BACK TO GAME.
extern uint8_t gameinprogress;
// An item routine ended the main menu.
extern uint8_t menudone;
extern uint8_t canquickload;
// The slot of the last save, -1 none.
extern int32_t quicksaveslot;
// An item routine ended the main menu.
extern uint8_t menudone;
// Pages drawn since the panel opened.
extern int32_t menupagecount;
// Set while F9 runs: the load plays the choose sound.
extern uint8_t quickloading;

constexpr int32_t NUMMENUSLOTS = 14;
constexpr int32_t SLOTDESCRIPTIONBYTES = 32;
constexpr int32_t SLOTDESCRIPTIONCHARS = 22;
// The quick save's backup: a file of the saved-game names that is never a slot.
constexpr int32_t QUICKBACKUPSLOT = 15;

extern int32_t savedslotused[NUMMENUSLOTS];
extern char saveddescriptions[NUMMENUSLOTS][SLOTDESCRIPTIONBYTES];
// 160 x 100, column by column; allocated while the panel is open.
extern uint8_t *savethumbnail;

// What the panel needs of the program above it, filled at start-up.
struct controlpanelcalls_t
{
    void (*exitprogram)();    // the orderly quit; never returns in the program
    bool (*screensaverran)(); // the screen saver has drawn over the view
    void (*armscreensaver)();
};
extern controlpanelcalls_t controlpanelcalls;

// Returns with the run state set to the chosen course.
void CP_MainMenu();
void CP_DrawMainMenu();
void CP_ControlPanel(int32_t scancode);
// Around every panel visit: the thumbnail, the saved games, the settings written on leaving.
void CP_EnterControlPanel();
void CP_LeaveControlPanel();
bool CP_IsPanelKey(int32_t scancode);
void CP_SetViewScoresItem();
void CP_SetEndGameItem();
void CP_AllocSaveThumbnail();
void CP_FreeSaveThumbnail();
// The top-left 320 x 200 of the screen page at half size.
void CP_TakeThumbnail(uint8_t *thumbnail);
// The first page of a panel opened by a key during a game is shown in place, without a flip.
bool CP_FirstPageInPlace();
// RESTORE GAME follows whether any slot is used.
void CP_UpdateRestoreItem();
// With no saved game left, the main menu's cursor returns to NEW GAME.
void CP_RestoreItemGone();

void CP_NewGame();
void CP_DrawDifficultyMenu();
// The chosen difficulty's name beside the difficulty menu.
void CP_DrawDifficultyName(int32_t difficulty);
void CP_EndGame();
void CP_ViewScores();
void CP_Help();
void CP_OrderingInfo();
// mode -1: F10 during play, which draws no main menu after a no.
void CP_Quit(int32_t mode);

void CP_SaveGame();
int32_t CP_LoadGame(int32_t quick, int32_t noconfirm);
int32_t CP_LoadSlot(int32_t slot);
void CP_RedrawSaveLoadMenu(bool save);
void CP_ScanSavedGames();
// After the Delete key of the save and load menus on a used slot (the menu framework asks and
// deletes the file): forgets the slot when deleted is set, rescans the slots and redraws the
// menu with the slot's information, the cursor on the slot.
void CP_SaveSlotDeleted(int32_t slot, int32_t deleted);
void CP_QuickSave();
void CP_UndoQuickSave();
// The area of a saved game's level as its slot shows it after "E n A": its number within the
// episode, nothing for the last level, whose tally shows none either.
void CP_FormatSlotArea(char *text, int32_t size, int32_t episode, int32_t map);
// The character choice of a new game and a battle; 0 when cancelled.
int32_t CP_ChoosePlayer();
// Ends the game in progress: purges its caches and offers the high-score entry.
void CP_EndGameReset();
