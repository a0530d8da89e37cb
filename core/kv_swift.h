#pragma once
// The SWIFT devices (Cyberman, Assassin): placeholders, no device is ever reported.
#include <cstdint>

struct swift3dstatus_t
{
    int16_t x, y, z;
    int16_t pitch, roll, yaw;
    int16_t buttons;
};

int32_t SWIFT_Initialize();
void SWIFT_Terminate();
void SWIFT_Get3DStatus(swift3dstatus_t *status);
void SWIFT_TactileFeedback(int32_t duration, int32_t on, int32_t off);
int32_t SWIFT_GetDynamicDeviceData();
