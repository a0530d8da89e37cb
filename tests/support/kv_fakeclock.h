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
};
extern fakeclock_t fakeclock;

// Puts the fake clock in, reading now, with nothing slept and no hooks.
void StartFakeClock(uint32_t now = 0);
// Gives the clock back to SDL.
void StopFakeClock();
