/*
 * Checks the random byte table and the two indexes that walk it, one for the game and one for
 * local use. Each draw moves its index on by one, wraps it at the table size of 2048, and returns
 * the byte found there. The tests set the shared indexes themselves before relying on them.
 */
#include <cstdint>

#include "core/kv_rand.h"
#include "kv_testsupport.h"

TEST(Random, TableStartsWithTheFixedLeadingValues)
{
    const uint8_t leading[32] = {107, 65,  179, 81,  212, 1,   34,  230, 167, 142, 82,
                                 27,  62,  88,  140, 119, 222, 252, 254, 160, 26,  33,
                                 30,  234, 162, 216, 126, 42,  20,  108, 245, 150};
    for (int32_t i = 0; i < 32; i++)
    {
        EXPECT_EQ(randombytes[i], leading[i]) << i;
    }
}

TEST(Random, AnyFullCycleHoldsEveryValueEightTimes)
{
    // Starting at 1234 or 2047 makes the cycle cross the table's end. 2048 draws over 256 values
    // give 8 of each, and the index is back where it began.
    for (int32_t start : {0, 1234, 2047})
    {
        SetGameRandomIndex(start);
        int32_t counts[256] = {};
        for (int32_t i = 0; i < RANDOMTABLESIZE; i++)
        {
            int32_t value = GameRandomByte();
            ASSERT_GE(value, 0);
            ASSERT_LE(value, 255);
            counts[value]++;
        }
        for (int32_t v = 0; v < 256; v++)
        {
            EXPECT_EQ(counts[v], 8) << "value " << v << " from " << start;
        }
        EXPECT_EQ(GetGameRandomIndex(), start);
    }
}

TEST(Random, IndexWrapsToTheFirstByte)
{
    SetGameRandomIndex(2047);
    // The index moves before the read, so 2047 wraps to 0 and yields the table's first byte.
    EXPECT_EQ(GameRandomByte(), 107);
    EXPECT_EQ(GetGameRandomIndex(), 0);
    EXPECT_EQ(GameRandomByte(), 65);

    localrandomindex = 2047;
    EXPECT_EQ(LocalRandomByte(), 107);
    EXPECT_EQ(localrandomindex, 0);
}

TEST(Random, GameAndLocalIndexesAreIndependent)
{
    SeedRandomNumbers();
    EXPECT_GE(gamerandomindex, 0);
    EXPECT_LT(gamerandomindex, RANDOMTABLESIZE);
    EXPECT_GE(localrandomindex, 0);
    EXPECT_LT(localrandomindex, RANDOMTABLESIZE);

    SetGameRandomIndex(10);
    localrandomindex = 500;
    for (int32_t i = 0; i < 7; i++)
    {
        LocalRandomByte();
    }
    // Seven local draws must not move the game index.
    EXPECT_EQ(GetGameRandomIndex(), 10);
    EXPECT_EQ(GameRandomByte(), randombytes[11]);
    EXPECT_EQ(localrandomindex, 507);
}

// Both indexes come from the clock's seconds, whole turns of the table left out.
TEST(Random, SeedsAreTheSecondsOfTheClockRoundTheTable)
{
    const struct
    {
        int64_t seconds;
        // 2048 divides 4294967296 exactly, so 4294967297 leaves 1.
        int32_t index;
    } cases[] = {{0, 0}, {2047, 2047}, {2048, 0}, {961070400, 1344}, {4294967297, 1}};
    for (const auto &c : cases)
    {
        SetRandomSeedOverride(&c.seconds);
        // -5 is never a valid index, so a seed that was not written is noticed.
        gamerandomindex = localrandomindex = -5;
        SeedRandomNumbers();
        EXPECT_EQ(gamerandomindex, c.index) << c.seconds;
        EXPECT_EQ(localrandomindex, c.index) << c.seconds;
    }
}

TEST(Random, SetIndexKeepsAReceivedIndexInsideTheTable)
{
    SetGameRandomIndex(2048 + 5);
    EXPECT_EQ(GetGameRandomIndex(), 5);
    // The index wraps and is not clamped. A plain C++ remainder would leave -1 as it is.
    SetGameRandomIndex(-1);
    EXPECT_EQ(GetGameRandomIndex(), 2047);
}
