#pragma once
// Battle menus.
#include <cstdint>

// The summary table of the battle options, on the menu page (true) or on the screen.
void CP_DrawBattleOptionsSummary(bool onpage, int32_t x, int32_t y);
