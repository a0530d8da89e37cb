#pragma once
// Fixed-point arithmetic and geometry helpers.
#include <cstdint>

int32_t FixedMulRound(int32_t a, int32_t b);
