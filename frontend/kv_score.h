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

constexpr int32_t HIGHSCORENAMECHARS = 10;
constexpr int32_t HIGHSCORENAMEWIDTH = 98;
// Puts a new row with an empty name into `highscores` where it belongs, the rows below moving
// down one; returns its row, or -1 when it does not enter (a score of 0 never does).
int32_t InsertHighScore(int32_t score, uint16_t completed, uint16_t episode);
// The table on the menu page, in the small font; names are cut to their column.
void DrawScoreTable();
// The completed column of a row for a game that ended on the level of this index: its number
// within the episode, or 10 ("D") for the last level, which has no number.
uint16_t HighScoreLevel(int32_t episode, int32_t level);
// The completed column: "B", "S", "C", "D" for levels 7 to 10, else the number.
void FormatCompletedLevel(char *text, int32_t size, uint16_t completed);
