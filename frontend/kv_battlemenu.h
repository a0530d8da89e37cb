#pragma once
// The battle menus and the paged list menu.
#include <cstdint>

typedef void (*listcallback_t)(int32_t index);

int32_t CP_PagedListMenu(const char *const *names, int32_t count, int32_t current,
                         const char *title, listcallback_t onselect, listcallback_t redraw,
                         int32_t leaveonselect);
void CP_DrawMenuInfoLine(const char *text);
// The level index chosen from the level file in use, or -1.
int32_t CP_LevelSelectionMenu();
// The summary table of the battle options, on the menu page (true) or on the screen.
void CP_DrawBattleOptionsSummary(bool onpage, int32_t x, int32_t y);

// Warning screens of the new-game team checks.
void CP_WarnCaptureTeams();
void CP_WarnTeamCount();
