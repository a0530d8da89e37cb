#pragma once
// Demo recording and playback.
#include <cstdint>

extern uint8_t demorecording;
extern uint8_t demoplayback;
