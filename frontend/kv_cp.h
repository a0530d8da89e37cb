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

// Returns with the run state set to the chosen course.
void CP_MainMenu();
void CP_ControlPanel(int32_t scancode);
// Around every panel visit: the thumbnail, the saved games, the settings written on leaving.
void CP_EnterControlPanel();
void CP_LeaveControlPanel();
bool CP_IsPanelKey(int32_t scancode);
void CP_SetViewScoresItem();
void CP_SetEndGameItem();
void CP_AllocSaveThumbnail();
void CP_FreeSaveThumbnail();
int32_t CP_LoadGame(int32_t quick, int32_t noconfirm);
// After the Delete key of the save and load menus on a used slot (the menu framework asks and
// deletes the file): forgets the slot when deleted is set, rescans the slots and redraws the
// menu with the slot's information, the cursor on the slot.
void CP_SaveSlotDeleted(int32_t slot, int32_t deleted);
void CP_QuickSave();
void CP_UndoQuickSave();
// The character choice of a new game and a battle; 0 when cancelled.
int32_t CP_ChoosePlayer();
// Ends the game in progress: purges its caches and offers the high-score entry.
void CP_EndGameReset();
