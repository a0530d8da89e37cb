#pragma once
// The level tally, entering a high score in the table the settings keep, and the battle
// statistics.
#include <cstdint>

#include "core/kv_config.h"

// The end-of-level screen for a run state that ends a level.
void RunLevelTally(int32_t runstate);
// completed is the level index + 1; inmenu 1 from the control panel.
void EnterHighScore(int32_t score, int32_t completed, int32_t inmenu);
void ShowBattleStats(int32_t viewer);
