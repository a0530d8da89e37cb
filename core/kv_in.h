#pragma once
// Keyboard, mouse and joystick.
#include <cstdint>

extern int32_t keystate[128];
extern int32_t lastkeycode;

void IN_DrainKeyQueue();
void IN_ResetKeyStates();
uint16_t IN_ReadMouseButtons();
