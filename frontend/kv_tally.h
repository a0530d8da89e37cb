#pragma once
// Level tally, high scores and battle statistics.
#include <cstdint>

// The 1-based number of a level within its episode.
int32_t GetLevelInEpisode(int32_t episode, int32_t level);
