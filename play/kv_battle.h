#pragma once
// Battle-mode rules and scoring.
#include <cstdint>

extern uint8_t battleactive;
