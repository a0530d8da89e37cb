#pragma once
// Keyboard, mouse and joystick.
#include <cstdint>

extern int32_t keystate[128];
extern int32_t lastkeycode;

void IN_PumpEvents();
void IN_DrainKeyQueue();
int32_t IN_NextPressedKey();
void IN_ResetKeyStates();
void IN_FlushKeyQueue();
