#include "core/kv_clock.h"

#include <SDL.h>

#include "core/kv_in.h"

uint32_t clockbasems = 0;
int32_t clockbasetic = 0;
int32_t elapsedtics = 0;

namespace
{
millisecondclock_t clocksource = nullptr;
millisecondsleep_t sleepsource = nullptr;
bool sdlticksstarted = false;

void StartSdlTicks()
{
    // SDL starts its millisecond counter in its first initialisation; without one the counter
    // would jump when the video starts. No parachute: the program has its own crash handler.
    if (!sdlticksstarted)
    {
        sdlticksstarted = true;
        SDL_Init(SDL_INIT_NOPARACHUTE);
    }
}
} // namespace

void SetClockSource(millisecondclock_t clock, millisecondsleep_t sleep)
{
    clocksource = clock;
    sleepsource = sleep;
}

uint32_t ReadMilliseconds()
{
    if (clocksource != nullptr)
    {
        return clocksource();
    }
    StartSdlTicks();
    return SDL_GetTicks();
}

void DelayMilliseconds(uint32_t ms)
{
    if (sleepsource != nullptr)
    {
        sleepsource(ms);
        return;
    }
    SDL_Delay(ms);
}

void IdleBetweenPolls()
{
    DelayMilliseconds(POLLPAUSEMS);
}

uint32_t MillisecondsToNextTic()
{
    uint32_t elapsed = ReadMilliseconds() - clockbasems;
    int64_t tics = static_cast<int64_t>(elapsed) * TICRATE / 1000;
    // The first whole millisecond at which the count has gone on.
    int64_t next = ((tics + 1) * 1000 + TICRATE - 1) / TICRATE;
    return static_cast<uint32_t>(next - elapsed);
}

void SleepUntilNextTic()
{
    DelayMilliseconds(MillisecondsToNextTic());
}

void WaitForNextClockTic()
{
    const int32_t tic = ReadGameClock();
    while (ReadGameClock() == tic)
    {
        IdleBetweenPolls();
    }
}

int32_t ReadGameClock()
{
    // 64-bit product: 32 bits would wrap 34 hours after the last re-base.
    uint32_t elapsed = ReadMilliseconds() - clockbasems;
    int64_t tics = static_cast<int64_t>(elapsed) * TICRATE / 1000;
    return static_cast<int32_t>(tics + clockbasetic);
}

void SetGameClock(int32_t tic)
{
    clockbasems = ReadMilliseconds();
    clockbasetic = tic;
}

int32_t ReadProfileClock()
{
    return 0;
}

void ResetProfileClock(int32_t)
{
}

void WaitTenthsOrKey(int32_t tenths)
{
    int32_t tics = tenths * TICRATE / 10;
    IN_ResetKeyStates();
    int32_t start = ReadGameClock();
    while (lastkeycode == 0 && ReadGameClock() < start + tics)
    {
        IN_DrainKeyQueue();
        IdleBetweenPolls();
    }
}
