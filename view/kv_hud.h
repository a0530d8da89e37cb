#pragma once
// Status bar and HUD drawing.
#include <cstdint>

void CacheHudPics();

// The players of a battle on its loading screen.
void DrawBattlePlayerList();
