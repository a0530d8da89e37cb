#pragma once
// The settings files and the settings they hold.
#include <cstdint>

extern uint8_t mouseenabled;
