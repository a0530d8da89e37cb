#pragma once
// Table-driven random numbers with a game index and a local index.
#include <cstdint>

void SeedRandomNumbers();
void SetGameRandomIndex(int32_t index);
