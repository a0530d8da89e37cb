#pragma once
// Keyboard, mouse and joystick.
#include <cstdint>

extern int32_t keystate[128];

void IN_DrainKeyQueue();
