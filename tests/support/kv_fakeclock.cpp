/*
 * Answers the program's clock and sleep calls from one shared struct, so time moves only by a
 * test's hand, by a sleep or by the jump that breaks a busy wait.
 */
#include "kv_fakeclock.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/kv_clock.h"

fakeclock_t fakeclock;

namespace
{
uint32_t FakeClockRead()
{
    if (fakeclock.onread != nullptr)
    {
        fakeclock.onread();
    }
    // With spinreads at 100, the hundredth read without a sleep adds 1000 and counts one spin.
    if (fakeclock.spinreads != 0 && ++fakeclock.readssincesleep >= fakeclock.spinreads)
    {
        fakeclock.readssincesleep = 0;
        fakeclock.now += 1000;
        fakeclock.spins++;
    }
    return fakeclock.now;
}

void FakeClockSleep(uint32_t ms)
{
    if (!fakeclock.frozen)
    {
        fakeclock.now += ms;
    }
    fakeclock.slept += ms;
    fakeclock.sleeps++;
    fakeclock.readssincesleep = 0;
    if (fakeclock.onsleep != nullptr)
    {
        fakeclock.onsleep();
    }
}
} // namespace

void StartFakeClock(uint32_t now)
{
    fakeclock = {};
    fakeclock.now = now;
    SetClockSource(FakeClockRead, FakeClockSleep);
}

void StopFakeClock()
{
    SetClockSource(nullptr, nullptr);
    fakeclock = {};
}

void ExpectWaitSleeps(const char *name, void (*wait)())
{
    SCOPED_TRACE(name);
    EXPECT_EXIT(
        {
            alarm(5);
            fakeclock.spinreads = 100;
            wait();
            _exit(fakeclock.sleeps > 0 && fakeclock.spins == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
