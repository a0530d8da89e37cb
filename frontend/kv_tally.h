#pragma once
// Level tally, high scores and battle statistics.
#include <cstdint>

#include "frontend/kv_score.h"

constexpr int32_t NUMTALLYBONUSES = 11;
constexpr int32_t MAXTALLYLINES = 12;

enum tallylinekind_t : int32_t
{
    TALLY_BONUS = 0,    // sound 18
    TALLY_NOBONUS = 1,  // sound 19
    TALLY_BIGBONUS = 2, // a white flash and sound 252
    TALLY_QUIET = 3,
};

// What the bonuses of a level's end are decided on.
struct tallyfacts_t
{
    int32_t levelstats[16];
    int32_t bonusitems;
    uint8_t pistolsunfired;
    uint8_t groundzerohit;
    int32_t health;
    int32_t maxhealth;
    int32_t lives;
    bool gamecompleted; // the exit leads nowhere: the end-of-game lines instead of the bonuses
    bool curiosity;     // every switch thrown, every pillar moved, every secret wall found
};

struct tallyline_t
{
    char text[32];
    char second[48];
    int32_t kind;
    int32_t points; // added to the score as the line is shown
    bool heal;      // the health becomes full as the line is shown
};

// A pair of level statistics as the tally shows it: 0 when nothing was counted.
int32_t TallyPercent(int32_t found, int32_t total);
// The facts of the level that just ended, for the local player.
tallyfacts_t GatherTallyFacts();
// Every switch has been used and every pillar moved; with secret walls, all of them found.
bool CuriosityConditionsMet();
// The lines of the first tally screen in order ("NO BONUS!" alone when none is earned); returns
// their count. *bonuslines counts the two-text lines.
int32_t PlanTallyLines(const tallyfacts_t *facts, tallyline_t *lines, int32_t *bonuslines);

// The header's area line: its label, and whether the level's number follows it.
const char *TallyAreaLabel(int32_t runstate, int32_t level);
bool TallyShowsAreaNumber(int32_t level);

// The battle statistics: one row per team (page 1) or player (pages 2 and 3) in the order the
// page shows them.
struct statsrow_t
{
    int32_t who;    // team on page 1, player on the others
    int32_t total;  // what the rows are ordered by and the place compares
    int32_t first;  // page 1: kills of other teams' players; page 2 and 3: the total
    int32_t second; // page 1: kills in its own team; 2: the viewer's kills of it; 3: its kills
                    // of the viewer; -1 shows "-"
    char place[8];  // "1", "2", ... or "Tie"
};
constexpr int32_t NUMSTATSPAGES = 3;
// Fills rows (MAXPLAYERS of them) for page 1..3; returns how many.
int32_t BattleStatsRows(int32_t page, int32_t viewer, statsrow_t *rows);
