#pragma once
// Keyboard, mouse and joystick.
#include <cstdint>

extern int32_t keystate[128];

// What IN_Startup found.
extern uint8_t mousepresent;
extern uint8_t joypresent[2];
extern uint8_t spaceballpresent, spaceballenabled;
extern uint8_t cybermanpresent, cybermanenabled;
extern uint8_t assassinpresent, assassinenabled;

void IN_DrainKeyQueue();
void IN_CalibrateJoystick(int32_t joystick, int32_t minx, int32_t maxx, int32_t miny,
                          int32_t maxy);
