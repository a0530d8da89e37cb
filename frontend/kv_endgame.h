#pragma once
// End-game and story sequences.
#include <cstdint>

void ScrollingCredits();
void ShowStoryPage();
void ShowStoryCaption(int32_t y, const char *lump, int32_t tenths, const char *text);
void PlayEndGameSequence();
