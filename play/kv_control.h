#pragma once
// Controls polling: the devices turned into this tic's control values.
#include <cstdint>

// Buttons named by the frame's key handling.
enum button_t : int32_t
{
    bt_autorun = 14,
    bt_map = 24,
    bt_sendmessage = 25,
    bt_directmessage = 26,
    NUMBUTTONTYPES = 27,
};

// The buttons seen down in this poll.
extern uint8_t buttonpoll[NUMBUTTONTYPES];

void PollControls();
