#pragma once
// The 35 Hz game clock over the SDL millisecond counter, and the millisecond delays.
#include <cstdint>

constexpr int32_t TICRATE = 35;

extern uint32_t clockbasems;
extern int32_t clockbasetic;

// Tics since the previous frame (1 or more), set by the frame wait.
extern int32_t elapsedtics;

int32_t ReadGameClock();
void SetGameClock(int32_t tic);
int32_t ReadProfileClock();
void ResetProfileClock(int32_t n);
void WaitTenthsOrKey(int32_t tenths);

// Every reader of time and every sleep goes through these two, so tests can run a fake clock.
uint32_t ReadMilliseconds();
void DelayMilliseconds(uint32_t ms);

// The sleep of one turn of any loop that polls the clock, keys or devices while it waits, so a
// wait costs next to no processor time (and moves the tests' fake clock on).
constexpr uint32_t POLLPAUSEMS = 1;
void IdleBetweenPolls();
// Milliseconds from now until the game clock reads its next tic: 1 to 29.
uint32_t MillisecondsToNextTic();
// Sleeps until the game clock's next tic: a loop that has nothing to do before then wakes once a
// tic, not once a millisecond.
void SleepUntilNextTic();
// Waits, sleeping between polls, until the game clock reads a later tic than it does now: the
// menus' and tests' key timing counts those polls.
void WaitForNextClockTic();

typedef uint32_t (*millisecondclock_t)();
typedef void (*millisecondsleep_t)(uint32_t ms);
// Null for either restores the SDL call.
void SetClockSource(millisecondclock_t clock, millisecondsleep_t sleep);
