#pragma once
// 16.16 fixed point (1.0 = 0x10000), fast approximate distances and angles, a square root.
#include <cstdint>

int32_t FixedMulRound(int32_t a, int32_t b);
int32_t FixedProductShift(int32_t a, int32_t b, int32_t n);
// The divisor is never 0 at any call; ApproxAngle tests for (0, 0) before it divides.
int32_t FixedDivide(int32_t a, int32_t b);
int32_t FixedMulDiv(int32_t a, int32_t b, int32_t c);
int32_t FixedSqrtPrecise(int32_t x);

int32_t ApproxDistance(int32_t dx, int32_t dy);
int32_t ApproxDistance3D(int32_t dx, int32_t dy, int32_t dz);
// A fine angle 0..2047, 0 along +x and 512 along +y, linear in the tangent within each eighth.
int32_t ApproxAngle(int32_t dx, int32_t dy);
int32_t PointSideOfLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
