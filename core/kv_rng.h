#pragma once
// The game's table-driven random numbers.
#include <cstdint>

int32_t LocalRandomByte();
