#pragma once
// The battle menus; their paged list and info line are the menu framework's.
#include <cstdint>

#include "frontend/kv_menu.h"

// The main menu's battle item: whether a battle game was started.
bool CP_BattleModesMenu();
// The routine of a mode item: the battle menu of mode menuposition + 1.
void CP_BattleMenu(int32_t);
// The routine of the battle menu's options item.
void CP_BattleOptionsMenu(int32_t);
// The current battle mode's description on the page's top line, for the master.
void CP_DrawBattleModeDescription();
// The battle set-up sequence: level, code name, character, colour.
void CP_BattleGameSetup();
// Each step of it; true when accepted.
bool CP_EnterCodeName();
bool CP_ChooseUniformColor();
// The level chosen from the level file in use (its map number), or -1.
int32_t CP_LevelSelectionMenu();
// The summary table of the battle options, on the menu page (true) or on the screen.
void CP_DrawBattleOptionsSummary(bool onpage, int32_t x, int32_t y);

// Warning screens of the new-game team checks.
void CP_WarnCaptureTeams();
void CP_WarnTeamCount();

// The warning that battles are meant for more than one player has been shown this run.
extern uint8_t battlealonewarned;
// The character choice of the set-up; the control panel's by default.
extern int32_t (*battlechooseplayer)();
