#pragma once
// End-game and story sequences.
#include <cstdint>

void ScrollingCredits();
void ShowStoryPage();
void ShowStoryCaption(int32_t y, const char *lump, int32_t tenths, const char *text);
void PlayEndGameSequence();

// The background the texts are drawn over: the first 200 rows of the draw page.
void SaveScreenCopy();
void RestoreScreenCopy();
void FreeScreenCopy();
extern uint8_t *screencopy;

// Each returns true when a key ended it. A count of 0 tics takes one tic.
bool SlideStoryText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tics, const char *text);
bool ScrollStoryText(int32_t centrey, const char *text, int32_t tics, int32_t holdtenths);
// Lines of text drawn with the clipped drawer, each cut at a newline.
void DrawStoryText(int32_t x, int32_t y, const char *text);

struct creditline_t
{
    char text[80];
    uint8_t font; // 1 tiny, 0 small
    uint8_t y;    // the line's top, less 4
};
static_assert(sizeof(creditline_t) == 82);
constexpr int32_t CREDITLINES1 = 22;
constexpr int32_t CREDITLINES2 = 28;
extern const creditline_t creditlines1[CREDITLINES1];
extern const creditline_t creditlines2[CREDITLINES2];
void DrawCreditLines(int32_t count, const creditline_t *table);
bool ScrollCreditLine(int32_t tics, int32_t index, const creditline_t *table);
// The tics a line of each table takes to rise to its row.
int32_t CreditLineTics(int32_t table, int32_t y);

struct endexplosion_t
{
    uint8_t kind;
    uint8_t frame;
    uint8_t x, y;
};
static_assert(sizeof(endexplosion_t) == 4);
constexpr int32_t NUMENDEXPLOSIONS = 30;
extern endexplosion_t endexplosions[NUMENDEXPLOSIONS];

// Larvae (statics of this item number) left on the level choose the bad ending.
constexpr int32_t LARVAITEM = 84;
int32_t CountLarvae();
