#pragma once
// Fixed point and geometry helpers.
#include <cstdint>

int32_t ApproxDistance(int32_t dx, int32_t dy);
int32_t ApproxAngle(int32_t dx, int32_t dy);
