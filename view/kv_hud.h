#pragma once
// Status bar and HUD drawing.
#include <cstdint>

// The players of a battle on its loading screen.
void DrawBattlePlayerList();
