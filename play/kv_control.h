#pragma once
// Controls polling: the devices turned into this tic's control values.
#include <cstdint>

// The buttons, in the order of their settings keys; 0..15 travel in the command.
enum button_t : int32_t
{
    bt_fire = 0,
    bt_strafe = 1,
    bt_run = 2,
    bt_use = 3,
    bt_lookup = 4,
    bt_lookdn = 5,
    bt_swap = 6,
    bt_drop = 7,
    bt_targetup = 8,
    bt_targetdn = 9,
    bt_selpistol = 10,
    bt_seldualpistol = 11,
    bt_selmp40 = 12,
    bt_selmissile = 13,
    bt_autorun = 14,
    bt_liveremrid = 15,
    bt_strafeleft = 16,
    bt_straferight = 17,
    bt_volteface = 18,
    bt_aim = 19,
    bt_forward = 20,
    bt_right = 21,
    bt_backward = 22,
    bt_left = 23,
    bt_map = 24,
    bt_sendmessage = 25,
    bt_directmessage = 26,
    NUMBUTTONTYPES = 27,
};

// The buttons seen down in this poll.
extern uint8_t buttonpoll[NUMBUTTONTYPES];

// This poll's control values: motion in world axes (16.16 per tic, y southward), the turn in
// 1/65536 fine angles (counter-clockwise positive) and buttons 0..15 as bits.
extern int32_t controlx, controly, controlangle;
extern uint16_t controlbuttons;
// Look flags a device sets; read by the look code.
extern uint8_t devicelookup, devicelookdown;
// The command tic at the start of the last poll.
extern int32_t lastpolltime;

void PollControls();
void PollKeyboardButtons();
void PollMouseButtons();
void PollJoystickButtons();
void PollKeyboardMove();
// Also called only to throw away motion gathered while the game did not read it.
void PollMouseMove();
void PollJoystickMove();
void PollCybermanControls();
void ApplyControlMotion();
void PollAssassinControls();
void StartVRFeedback();
void StopVRFeedback();
void PollVirtualReality();
// Forgets the state polls carry from one to the next (double clicks, turns, net escape).
void ResetControlPollState();
