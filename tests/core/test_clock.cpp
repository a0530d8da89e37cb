/*
 * Checks the game clock and the waits built on it, with the millisecond counter replaced by a fake
 * that the tests move by hand. SetGameClock ties a tic count to the counter's present value, and
 * ReadGameClock adds 35 tics a second from there, rounded down. The waits move the fake on through
 * their sleeps, and its onsleep hook lets a test press a key in the middle of one.
 */
#include <cstdint>

#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "kv_fakeclock.h"
#include "kv_testsupport.h"

namespace
{
struct FakeClockTest : ::testing::Test
{
    void SetUp() override
    {
        // The fake comes first, as SetGameClock ties count 0 to the counter's reading at that
        // moment, 5000.
        StartFakeClock(5000);
        SetGameClock(0);
    }
    void TearDown() override
    {
        StopFakeClock();
    }
};
} // namespace

TEST_F(FakeClockTest, CountsThirtyFiveTicsASecondFromTheBase)
{
    SetGameClock(100);
    fakeclock.now += 1000;
    EXPECT_EQ(ReadGameClock(), 135);
    fakeclock.now += 28; // 1028 ms is 35.98 tics: the count truncates
    EXPECT_EQ(ReadGameClock(), 135);
    fakeclock.now += 1;
    EXPECT_EQ(ReadGameClock(), 136);
}

// A wait with nothing to do before the next tic sleeps once, to the millisecond the count moves
// on, from wherever in a tic it starts, the counter wrapped or not.
TEST_F(FakeClockTest, SleepsOnceToTheNextTic)
{
    // Tic n begins at the first whole millisecond not below n * 1000 / 35. From 40 ms, inside tic
    // 1, tic 2 begins at 57.14, so at 58, which is 18 ms away.
    const struct
    {
        uint32_t base, past;
        uint32_t ms;
    } cases[] = {
        {5000, 0, 29},  {5000, 28, 1},    {5000, 29, 29},       {5000, 40, 18},
        {5000, 999, 1}, {5000, 1000, 29}, {0xFFFFFFF0u, 20, 9}, {0xFFFFFFF0u, 1000, 29},
    };
    for (const auto &c : cases)
    {
        fakeclock.now = c.base;
        SetGameClock(7);
        fakeclock.now = c.base + c.past;
        const int32_t tic = ReadGameClock();
        EXPECT_EQ(MillisecondsToNextTic(), c.ms) << c.base << " + " << c.past;
        const uint32_t sleeps = fakeclock.sleeps;
        SleepUntilNextTic();
        EXPECT_EQ(fakeclock.sleeps - sleeps, 1u) << c.base << " + " << c.past;
        EXPECT_EQ(ReadGameClock(), tic + 1) << c.base << " + " << c.past;
    }
}

TEST_F(FakeClockTest, SurvivesTheMillisecondCounterWrapping)
{
    // The counter wraps after 256 ms and ends at 744, yet the unsigned difference is still 1000
    // ms: 35 tics on top of 7.
    fakeclock.now = 0xFFFFFF00u;
    SetGameClock(7);
    fakeclock.now += 1000; // wraps past zero
    EXPECT_EQ(ReadGameClock(), 42);
}

TEST_F(FakeClockTest, LongRunsDoNotWrapTheProduct)
{
    // 40 hours: milliseconds times 35 passes 32 bits after about 34 hours.
    SetGameClock(0);
    fakeclock.now += 40u * 3600u * 1000u;
    EXPECT_EQ(ReadGameClock(), 40 * 3600 * 35);
}

TEST_F(FakeClockTest, WaitTenthsWaitsWholeTics)
{
    // A tenth is 3.5 tics and the fraction is dropped, so 1 tenth waits 3 tics.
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
    EXPECT_EQ(fakeclock.slept, 16u);
    EXPECT_EQ(ReadMilliseconds(), 5016u);
}

namespace
{
void KeyAfterOneSecond()
{
    if (fakeclock.slept >= 1000)
    {
        lastkeycode = 30;
    }
}
} // namespace

TEST_F(FakeClockTest, WaitTenthsEndsAtAKeyAndKeepsIt)
{
    fakeclock.onsleep = KeyAfterOneSecond;
    int32_t start = ReadGameClock();
    WaitTenthsOrKey(30);
    EXPECT_EQ(ReadGameClock() - start, 35);
    EXPECT_EQ(lastkeycode, 30);
    // The key code is a global, so it is cleared for the tests that follow.
    lastkeycode = 0;
}

namespace
{
void KeyAfterTwentySleeps()
{
    if (fakeclock.sleeps >= 20)
    {
        lastkeycode = 30;
    }
}
} // namespace

TEST_F(FakeClockTest, EveryWaitSleepsBetweenItsPolls)
{
    // IN_WaitForAnyPress is given no time limit, so it needs the hook's key to end.
    fakeclock.onsleep = KeyAfterTwentySleeps;
    const struct
    {
        const char *name;
        void (*wait)();
    } waits[] = {
        {"WaitTenthsOrKey", [] { WaitTenthsOrKey(30); }},
        {"WaitForNextClockTic", [] { WaitForNextClockTic(); }},
        {"IN_WaitForAnyPress", [] { IN_WaitForAnyPress(); }},
        {"IN_WaitForAnyPressTimed", [] { IN_WaitForAnyPressTimed(35); }},
    };
    for (const auto &w : waits)
    {
        ExpectWaitSleeps(w.name, w.wait);
    }
}
