#pragma once
// The control panel.
#include <cstdint>

// The panel is active.
extern uint8_t inmenu;
