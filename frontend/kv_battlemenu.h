#pragma once
// The battle menus; their paged list and info line are the menu framework's.
#include <cstdint>

#include "frontend/kv_menu.h"

// The main menu's battle item: whether a battle game was started.
bool CP_BattleModesMenu();
// The battle set-up sequence: level, code name, character, colour.
void CP_BattleGameSetup();
// The level index chosen from the level file in use, or -1.
int32_t CP_LevelSelectionMenu();
// The summary table of the battle options, on the menu page (true) or on the screen.
void CP_DrawBattleOptionsSummary(bool onpage, int32_t x, int32_t y);

// Warning screens of the new-game team checks.
void CP_WarnCaptureTeams();
void CP_WarnTeamCount();
