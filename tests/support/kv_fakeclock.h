#pragma once
// The fake clock of the tests, through the clock seam: milliseconds only the test moves, and
// sleeps that pass that time at once.
#include <cstdint>

struct fakeclock_t
{
    uint32_t now;   // milliseconds the clock reads
    uint32_t slept; // milliseconds slept since the clock started
    uint32_t sleeps;
    // Sleeping leaves the time where it is.
    bool frozen;
    // Called before every read, and after every sleep, when set.
    void (*onread)();
    void (*onsleep)();
    // When set, this many reads in a row without a sleep between them are a busy wait: the
    // clock jumps a second so the wait still ends, and spins counts it.
    uint32_t spinreads;
    uint32_t spins;
    uint32_t readssincesleep;
};
extern fakeclock_t fakeclock;

// Puts the fake clock in, reading now, with nothing slept and no hooks.
void StartFakeClock(uint32_t now = 0);
// Gives the clock back to SDL.
void StopFakeClock();

// Runs a wait in a child process on the fake clock already started, with a few real seconds to
// end in: it passes when the wait slept between its polls and never polled over and over,
// whether it read the clock meanwhile (spinreads) or not (the child's alarm then ends it).
void ExpectWaitSleeps(const char *name, void (*wait)());
