#pragma once
// The level tally, the high-score table and the battle statistics.
#include <cstdint>

struct highscore_t
{
    char name[60]; // zero-terminated
    int32_t score;
    uint16_t completed; // level within its episode
    uint16_t episode;
};
static_assert(sizeof(highscore_t) == 68);

constexpr int32_t NUMHIGHSCORES = 7;
constexpr int32_t HIGHSCOREBYTES = 68;

// Rows in descending order of score; "scores.kor" holds them raw.
extern highscore_t highscores[NUMHIGHSCORES];

// The end-of-level screen for a run state that ends a level.
void RunLevelTally(int32_t runstate);
// completed is the level index + 1; inmenu 1 from the control panel.
void EnterHighScore(int32_t score, int32_t completed, int32_t inmenu);
void ShowBattleStats(int32_t viewer);
