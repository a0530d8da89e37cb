#include <cstdint>

#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "kv_testsupport.h"

namespace
{
uint32_t fakenow = 0;
uint32_t fakeslept = 0;

uint32_t FakeClock()
{
    return fakenow;
}

void FakeSleep(uint32_t ms)
{
    fakenow += ms;
    fakeslept += ms;
}

struct FakeClockTest : ::testing::Test
{
    void SetUp() override
    {
        fakenow = 5000;
        fakeslept = 0;
        SetClockSource(FakeClock, FakeSleep);
        SetGameClock(0);
    }
    void TearDown() override
    {
        SetClockSource(nullptr, nullptr);
    }
};
} // namespace

TEST_F(FakeClockTest, CountsThirtyFiveTicsASecondFromTheBase)
{
    SetGameClock(100);
    fakenow += 1000;
    EXPECT_EQ(ReadGameClock(), 135);
    fakenow += 28; // 1028 ms is 35.98 tics: the count truncates
    EXPECT_EQ(ReadGameClock(), 135);
    fakenow += 1;
    EXPECT_EQ(ReadGameClock(), 136);
}

TEST_F(FakeClockTest, SurvivesTheMillisecondCounterWrapping)
{
    fakenow = 0xFFFFFF00u;
    SetGameClock(7);
    fakenow += 1000; // wraps past zero
    EXPECT_EQ(ReadGameClock(), 42);
}

TEST_F(FakeClockTest, LongRunsDoNotWrapTheProduct)
{
    // 40 hours: milliseconds times 35 passes 32 bits after about 34 hours.
    SetGameClock(0);
    fakenow += 40u * 3600u * 1000u;
    EXPECT_EQ(ReadGameClock(), 40 * 3600 * 35);
}

TEST_F(FakeClockTest, WaitTenthsWaitsWholeTics)
{
    struct Case
    {
        int32_t tenths;
        int32_t tics;
    };
    for (Case c : {Case{30, 105}, Case{1, 3}, Case{0, 0}})
    {
        int32_t start = ReadGameClock();
        WaitTenthsOrKey(c.tenths);
        EXPECT_EQ(ReadGameClock() - start, c.tics) << c.tenths << " tenths";
    }
}

TEST_F(FakeClockTest, ProfileClockIsAbsent)
{
    ResetProfileClock(99);
    EXPECT_EQ(ReadProfileClock(), 0);
}

TEST_F(FakeClockTest, DelaysGoThroughTheSleepSeam)
{
    DelayMilliseconds(16);
    EXPECT_EQ(fakeslept, 16u);
    EXPECT_EQ(ReadMilliseconds(), 5016u);
}

namespace
{
void KeyAfterOneSecond(uint32_t ms)
{
    FakeSleep(ms);
    if (fakeslept >= 1000)
    {
        lastkeycode = 30;
    }
}
} // namespace

TEST_F(FakeClockTest, WaitTenthsEndsAtAKeyAndKeepsIt)
{
    SetClockSource(FakeClock, KeyAfterOneSecond);
    int32_t start = ReadGameClock();
    WaitTenthsOrKey(30);
    EXPECT_EQ(ReadGameClock() - start, 35);
    EXPECT_EQ(lastkeycode, 30);
    lastkeycode = 0;
}
