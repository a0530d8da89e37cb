#pragma once
// Table-driven random numbers with two indexes: the game index replays identically in demos
// and stays in step between network nodes; the local index serves presentation only.
#include <cstdint>

constexpr int32_t RANDOMTABLESIZE = 2048;

extern const uint8_t randombytes[RANDOMTABLESIZE];
extern int32_t gamerandomindex;
extern int32_t localrandomindex;

// Both indexes from the clock's seconds.
void SeedRandomNumbers();
// Tests pin the seconds the indexes are seeded from; null returns to the clock.
void SetRandomSeedOverride(const int64_t *seconds);
void SetGameRandomIndex(int32_t index);
int32_t GetGameRandomIndex();
int32_t GameRandomByte();
int32_t LocalRandomByte();
