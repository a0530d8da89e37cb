#include "kv_fakeclock.h"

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
