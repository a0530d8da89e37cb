/*
 * Checks 16.16 fixed-point multiply, divide and square root, and the approximate distance, angle
 * and line-side routines, against literal tables. A table test walks its rows and streams the
 * failing inputs into the message. The square root also gets a sweep against a reference worked
 * out in the test itself. Many expected values pin rounding, wrapping and approximation error, so
 * a more exact routine would fail them.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/kv_sqrt.h"
#include "kv_testsupport.h"

namespace
{
struct binarycase_t
{
    int32_t a, b, expected;
};
} // namespace

TEST(FixedPoint, MulRoundRoundsHalfUpAndKeepsLow32Bits)
{
    // The product gets 0x8000 added and is then shifted down by 16. 0x7FFFFFFF squared is
    // 0x3FFFFFFF00000001; after the shift 0x3FFFFFFF0000 remains, whose low 32 bits are -65536.
    const binarycase_t cases[] = {
        {0x10000, 0x10000, 0x10000},
        {0x18000, 0x8000, 0xC000},
        {1, 0x8000, 1},   // exactly half rounds up
        {-1, 0x8000, 0},  // -0.5 rounds up to 0
        {-1, 0x8001, -1}, // the shift is arithmetic
        {0x7FFFFFFF, 0x7FFFFFFF, -65536},
        {0x40000, 256, 0x400},
    };
    for (const binarycase_t &c : cases)
    {
        EXPECT_EQ(FixedMulRound(c.a, c.b), c.expected) << c.a << " x " << c.b;
    }
}

TEST(FixedPoint, ProductShiftUses64BitProduct)
{
    EXPECT_EQ(FixedProductShift(0x30000, 0x20000, 16), 0x60000);
    EXPECT_EQ(FixedProductShift(0x100000, 0x100000, 16), 0x1000000);
    EXPECT_EQ(FixedProductShift(0x1000000, 0x1000000, 16), 0); // 2^32: only the low bits remain
    // An arithmetic shift rounds down, so -1.5 becomes -2, whereas the divide routines below give
    // -1 for the same value.
    EXPECT_EQ(FixedProductShift(-3, 1, 1), -2);
}

TEST(FixedPoint, DivideAndMulDivTruncateTowardZero)
{
    const binarycase_t divides[] = {
        {1, 2, 0x8000},
        {-1, 2, -0x8000},
        {-3, 0x20000, -1}, // -1.5 units: truncated, not floored
        {0x30000, 0x20000, 0x18000},
        {0x7FFFFFFF, 1, -65536}, // low 32 bits of the 64-bit quotient
    };
    for (const binarycase_t &c : divides)
    {
        EXPECT_EQ(FixedDivide(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    // The product 0x100000000 already needs 33 bits, so the multiply must be done in 64 bits
    // before dividing by 8.
    EXPECT_EQ(FixedMulDiv(0x40000000, 4, 8), 0x20000000);
    EXPECT_EQ(FixedMulDiv(-7, 1, 2), -3);
    EXPECT_EQ(FixedMulDiv(0x12345, 0x10000, 0x10000), 0x12345);
}

TEST(FixedPoint, SquareRootKnownValues)
{
    const struct
    {
        uint32_t x, root;
    } cases[] = {
        {0, 0},
        {1, 0x100},
        {0x10000, 0x10000}, // 1.0
        {0x20000, 0x16A09}, // 2.0
        {0x40000, 0x20000}, // 4.0
        {0xFFFFFFF, 0x3FFFFF},
        {0x10000000, 0x400000}, // 4096.0
        {0x10008000, 0x4000FF}, // remainder past 32768 still fits in 32 unsigned bits
        {0x40000000, 0x800000}, // 16384.0
        // Past 16384.0 the remainder's shift wraps and the low bits come out low.
        {0x40010000, 0x800000}, // exact 0x8000FF
        {0x7FFFFFFF, 0xB5043E}, // exact 0xB504F3
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(FixedSqrtPrecise(static_cast<int32_t>(c.x)), static_cast<int32_t>(c.root))
            << std::hex << c.x;
    }
}

TEST(FixedPoint, SquareRootIsExactBelow16384)
{
    // The step is odd, so the low bits of x vary through the sweep.
    for (uint32_t x = 0; x < 0x40000000; x += 0x1357)
    {
        uint64_t scaled = static_cast<uint64_t>(x) << 16;
        // The scaled value stays below 2^46, which a double holds exactly; the two loops then
        // correct any rounding in the root, leaving the largest integer whose square fits.
        uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(scaled)));
        while (root * root > scaled)
        {
            root--;
        }
        while ((root + 1) * (root + 1) <= scaled)
        {
            root++;
        }
        ASSERT_EQ(FixedSqrtPrecise(static_cast<int32_t>(x)), static_cast<int32_t>(root))
            << std::hex << x;
    }
}

TEST(Geometry, ApproxDistance)
{
    const struct
    {
        // True lengths would be 0x50000 for the 3-4-5 rows and 0x10000 for the last; the table
        // pins the approximation's own 0x50A00 and 0xF600.
        int32_t dx, dy, expected;
    } cases[] = {
        {3, 4, 5},
        {-4, 3, 5},
        {0, 0, 0},
        {0x30000, 0x40000, 0x50A00},
        {-0x40000, -0x30000, 0x50A00},
        {0x10000, 0, 0xF600},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(ApproxDistance(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
    }
}

TEST(Geometry, ApproxDistance3DTakesTheLargestAxis)
{
    EXPECT_EQ(ApproxDistance3D(0x10000, 0x20000, 0x30000), 0x3F000);
    EXPECT_EQ(ApproxDistance3D(0x30000, -0x20000, 0x10000), 0x3F000);
    EXPECT_EQ(ApproxDistance3D(-3, 4, -12), 13);
    EXPECT_EQ(ApproxDistance3D(0, 0, 0), 0);
}

TEST(Geometry, ApproxAngleOctants)
{
    const struct
    {
        // A full turn is 2048 units. Within an octant the angle follows the ratio of the sides,
        // not the arctangent: (2, 1) gives 256 * 1/2 = 128, where the true angle is about 151.
        int32_t dx, dy, angle;
    } cases[] = {
        {0, 0, 0},    {1, 0, 0},      {0, 1, 512},    {-1, 0, 1024}, {0, -1, 1536}, {1, 1, 256},
        {-1, 1, 768}, {-1, -1, 1280}, {1, -1, 1792},  {2, 1, 128},   {1, 2, 384},   {-1, 2, 640},
        {-2, 1, 896}, {-2, -1, 1152}, {-1, -2, 1408}, {1, -2, 1664}, {2, -1, 1920}, {100, -1, 2045},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(ApproxAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    }
    // Just short of a full turn rounds up to 2048, which wraps to 0.
    EXPECT_EQ(ApproxAngle(1000000, -1), 0);
}

TEST(Geometry, PointSideOfLine)
{
    // The line from the origin one tile along +x.
    const struct
    {
        // The side is 0 anywhere on the infinite line, including points beyond either end of the
        // segment.
        int32_t px, py, side;
    } cases[] = {
        {0, 0x10000, -1},
        {0x8000, -0x10000, 1},
        {0x20000, 0, 0},
        {-0x30000, 0, 0},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(PointSideOfLine(0, 0, 0x10000, 0, c.px, c.py), c.side) << c.px << "," << c.py;
    }
    EXPECT_EQ(PointSideOfLine(0x10000, 0x10000, 0x30000, 0x30000, 0x20000, 0x20000), 0);
    // In units of 0x10000 the direction is (-2, -2) and the point lies at (-3, -2) from the start.
    // The cross product is 4 - 6 = -2, and a negative one means side 1.
    EXPECT_EQ(PointSideOfLine(0x30000, 0x30000, 0x10000, 0x10000, 0, 0x10000), 1);
}
