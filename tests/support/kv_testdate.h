#pragma once
// The day every test and test program runs on unless it sets one: no holiday, so no screen or
// song a test checks changes with the real date, and the random indexes a level or a network
// game seeds from the clock are the same at every run.
#include "core/kv_rand.h"
#include "core/kv_util.h"

inline constexpr calendardate_t ORDINARYDAY = {15, 6, 2000, 5}; // a Thursday
inline constexpr int64_t ORDINARYSECONDS = 961070400;           // its noon

inline void PinOrdinaryDay()
{
    SetCalendarDateOverride(&ORDINARYDAY);
    SetRandomSeedOverride(&ORDINARYSECONDS);
}
