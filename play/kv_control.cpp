// Controls polling: the devices turned into this tic's control values.
#include "play/kv_control.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_spbal.h"
#include "core/kv_sqrt.h"
#include "core/kv_swift.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"

// PollControls clears this, and the devices then only set entries, so a button pressed on several
// devices at once counts as one press.
uint8_t buttonpoll[NUMBUTTONTYPES];
int32_t controlx = 0, controly = 0, controlangle = 0;
uint16_t controlbuttons = 0;
uint8_t devicelookup = 0, devicelookdown = 0;
int32_t lastpolltime = 0;

namespace
{
// Fifteen tics of this come to 0x3FFFFFC, just short of 0x4000000, which is 1024 fine angles in
// 16.16 or half a turn.
constexpr int32_t VOLTEFACETURN = 0x444444;

enum turn_t
{
    DEV_KEYBOARD,
    DEV_MOUSE,
    DEV_JOYSTICK,
    DEV_CYBERMAN,
    NUMDEVICES
};
int32_t deviceturn[NUMDEVICES];
int32_t devicemove[NUMDEVICES];

int32_t turnheldtics = 0;
uint8_t volteface = 0;
int32_t voltefacetics = 0;

struct doubleclick_t
{
    uint8_t phase; // 0 idle, 1 first press seen, 2 double click held
    uint8_t pressed;
    int32_t deadline;
};
doubleclick_t mouseclicks[NUMMOUSEBUTTONS];
doubleclick_t joyclicks[NUMJOYBUTTONS];

uint8_t aimmoved = 0;
int32_t lastcybermanx = 0;

constexpr int32_t mousesensitivity[12] = {0, 1, 2, 3, 4, 5, 6, 8, 11, 13, 15, 18};

void PressButton(int32_t button)
{
    if (button >= 0 && button < NUMBUTTONTYPES)
    {
        buttonpoll[button] = 1;
    }
}

// Single map while held; the double-click map after a second press within the window.
void PollClickButton(doubleclick_t *click, bool held, int32_t single, int32_t dbl, int32_t now)
{
    // The single mapping is pressed during a double click as well. Phase 1 outlasts the release,
    // which is how a second press is recognised; the release after phase 2 returns to idle. With
    // doubleclickspeed 20, a press at time 100 sets the deadline to 120: a second at 119 is a
    // double click, one at 120 opens a new window.
    if (held)
    {
        PressButton(single);
    }
    if (dbl != -1)
    {
        const bool press = held && !click->pressed;
        if (press)
        {
            if (click->phase == 1 && now < click->deadline)
            {
                PressButton(dbl);
                click->deadline = 0;
                click->phase = 2;
            }
            else if (click->phase != 2)
            {
                click->deadline = now + doubleclickspeed;
                click->phase = 1;
            }
        }
        else if (held && click->phase == 2)
        {
            PressButton(dbl);
        }
        else if (!held && click->phase == 2)
        {
            click->phase = 0;
        }
    }
    click->pressed = held ? 1 : 0;
}

int32_t ClampIndex(int32_t value, int32_t count)
{
    return value < 0 ? 0 : value >= count ? count - 1 : value;
}

int32_t FineCos(int32_t angle)
{
    return costable[angle & (FINEANGLES - 1)];
}

int32_t FineSin(int32_t angle)
{
    return sintable[angle & (FINEANGLES - 1)];
}

int32_t LocalAngle()
{
    return localplayer != nullptr ? localplayer->angle : 0;
}

} // namespace

// Clears what lasts from one poll to the next: the half turn under way, the held-turn tics, the
// click phases and the aim state. Without it an old first click could pair with a new press.
void ResetControlPollState()
{
    turnheldtics = 0;
    volteface = 0;
    voltefacetics = 0;
    for (doubleclick_t &c : mouseclicks)
    {
        c = {};
    }
    for (doubleclick_t &c : joyclicks)
    {
        c = {};
    }
    aimmoved = 0;
    lastcybermanx = 0;
}

void PollKeyboardButtons()
{
    IN_HandleMessageTyping();
    IN_DrainKeyQueue();
    for (int32_t b = 0; b < NUMBUTTONTYPES; b++)
    {
        const int32_t scan = buttonscan[b];
        if (scan > 0 && scan < NUMKEYS && eventkeystate[scan])
        {
            buttonpoll[b] = 1;
        }
    }
}

void PollMouseButtons()
{
    const uint16_t held = IN_ReadMouseButtons();
    const int32_t now = ReadGameClock();
    for (int32_t i = 0; i < NUMMOUSEBUTTONS; i++)
    {
        PollClickButton(&mouseclicks[i], (held >> i) & 1, buttonmouse[i], buttondblmouse[i], now);
    }
}

void PollJoystickButtons()
{
    const uint16_t held = IN_GetJoystickButtons();
    const int32_t now = ReadGameClock();
    const int32_t count = joypadenabled ? 4 : 2;
    // Without a pad two buttons are read, and those of port 1 are bits 2 and 3 of the shared word.
    // They still use entries 0 and 1 of joyclicks and of the button mappings.
    const int32_t first = (!joypadenabled && joystickport == 1) ? 2 : 0;
    for (int32_t i = 0; i < count; i++)
    {
        const bool down = (held >> (first + i)) & 1;
        PollClickButton(&joyclicks[i], down, buttonjoy[i], buttondbljoy[i], now);
    }
}

void PollKeyboardMove()
{
    if (buttonpoll[bt_volteface] && !volteface)
    {
        volteface = 1;
        // The elapsed tics added here are taken off again in this same poll, which leaves 15. With
        // polls of 4 tics the count runs 15, 11, 7, 3, -1: four polls turn for 16 tics and the
        // fifth turns back by one.
        voltefacetics = elapsedtics + 15;
        turnheldtics = 0;
    }
    if (volteface)
    {
        deviceturn[DEV_KEYBOARD] = VOLTEFACETURN;
        voltefacetics -= elapsedtics;
        if (voltefacetics <= 0)
        {
            volteface = 0;
            // Takes back the turn of the tics this poll ran past the half turn; the poll's
            // turn drives elapsedtics commands, so the overshoot is shared among them.
            const int32_t tics = elapsedtics > 0 ? elapsedtics : 1;
            deviceturn[DEV_KEYBOARD] =
                static_cast<int32_t>(int64_t{voltefacetics} * VOLTEFACETURN / tics);
        }
    }
    else
    {
        int32_t turn = 0;
        if (buttonpoll[bt_right])
        {
            turnheldtics += elapsedtics;
            // Short taps turn by 10 fine angles (0xA0000), a turn held for 5 tics by 22. Right
            // wins if both are pressed. Running multiplies by 1.875 below, but a turn still in its
            // slow start is left alone so taps stay fine.
            turn = turnheldtics >= 5 ? -0x160000 : -0xA0000;
        }
        else if (buttonpoll[bt_left])
        {
            turnheldtics += elapsedtics;
            turn = turnheldtics >= 5 ? 0x160000 : 0xA0000;
        }
        else
        {
            turnheldtics = 0;
        }
        if (buttonpoll[bt_run] && (turnheldtics == 0 || turnheldtics >= 5))
        {
            turn = FixedMulRound(turn, 0x1E000);
        }
        deviceturn[DEV_KEYBOARD] = turn;
    }
    int32_t move = 0;
    if (buttonpoll[bt_forward])
    {
        move = -0x600;
    }
    else if (buttonpoll[bt_backward])
    {
        move = 0x600;
    }
    // Negative is forward here, a sign that ApplyControlMotion turns round.
    devicemove[DEV_KEYBOARD] = buttonpoll[bt_run] ? move * 2 : move;
}

void PollMouseMove()
{
    int32_t mx = 0;
    int32_t my = 0;
    IN_TakeMouseMotion(&mx, &my);
    // Halving the smaller axis keeps a mostly straight stroke straight; a tie halves my. The
    // threshold and run tests below use the halved values.
    if (std::abs(mx) < std::abs(my))
    {
        mx /= 2;
    }
    else
    {
        my /= 2;
    }
    deviceturn[DEV_MOUSE] = 0;
    devicemove[DEV_MOUSE] = 0;
    if (std::abs(my) >= threshold)
    {
        devicemove[DEV_MOUSE] = my * 20;
        if (std::abs(my) > 200)
        {
            buttonpoll[bt_run] = 1;
        }
    }
    if (std::abs(mx) >= threshold)
    {
        int32_t turn = -5000 * mx;
        const int32_t sens = mousesensitivity[ClampIndex(mouseadjustment, 12)];
        // The sensitivity adds sens times about 2/7 of the base turn. With mx 10 and adjustment 6
        // the base is -50000, the addition about -85716 and the turn about -135716; adjustment 0
        // leaves the base alone.
        turn += FixedMulRound(turn, sens * 0x4925);
        deviceturn[DEV_MOUSE] = turn;
        if (std::abs(my) > 10)
        {
            buttonpoll[bt_run] = 1;
        }
    }
}

void PollJoystickMove()
{
    int32_t jx = 0;
    int32_t jy = 0;
    IN_ScaledJoystickMotion(joystickport, &jx, &jy);
    deviceturn[DEV_JOYSTICK] = 0;
    devicemove[DEV_JOYSTICK] = 0;
    // A pad acts as the four direction buttons, which PollKeyboardMove turns into motion, so the
    // joystick's own slots stay 0. It has to be polled before that function.
    if (joypadenabled)
    {
        if (jx >= threshold)
        {
            buttonpoll[bt_right] = 1;
        }
        if (-jx >= threshold)
        {
            buttonpoll[bt_left] = 1;
        }
        if (jy >= threshold)
        {
            buttonpoll[bt_backward] = 1;
        }
        if (-jy >= threshold)
        {
            buttonpoll[bt_forward] = 1;
        }
        return;
    }
    const int32_t factor = buttonpoll[bt_run] ? 2 : 1;
    if (std::abs(jx) >= threshold)
    {
        deviceturn[DEV_JOYSTICK] = -jx * 10240 * factor;
        turnheldtics += elapsedtics;
    }
    if (std::abs(jy) >= threshold)
    {
        devicemove[DEV_JOYSTICK] = jy * 16 * factor;
    }
}

void PollCybermanControls()
{
    swift3dstatus_t s = {};
    SWIFT_Get3DStatus(&s);
    const int32_t now = ReadGameClock();
    const int32_t bits[3] = {4, 2, 1};
    for (int32_t i = 0; i < NUMMOUSEBUTTONS; i++)
    {
        PollClickButton(&mouseclicks[i], (s.buttons & bits[i]) != 0, buttonmouse[i],
                        buttondblmouse[i], now);
    }
    if (s.pitch > 0)
    {
        devicelookup = 1;
    }
    else if (s.pitch < 0)
    {
        devicelookdown = 1;
    }
    const int32_t x = s.x;
    deviceturn[DEV_CYBERMAN] = 0;
    if (std::abs(x) > 6000)
    {
        // The turn grows from 0 at the edge of the dead zone: an x of 6500 gives 500 << 10, or
        // 512000, to the right. Inside the zone a change of x gives one fixed nudge, and
        // lastcybermanx keeps it from repeating while x rests.
        const int32_t t = (std::abs(x) - 6000) << 10;
        deviceturn[DEV_CYBERMAN] = x > 0 ? -t : t;
        turnheldtics += elapsedtics;
    }
    else if (x != lastcybermanx)
    {
        turnheldtics += elapsedtics;
        deviceturn[DEV_CYBERMAN] = x > lastcybermanx ? -0xB8000 : 0xB8000;
        lastcybermanx = x;
    }
    devicemove[DEV_CYBERMAN] = std::abs(static_cast<int32_t>(s.y)) > 6000 ? s.y >> 2 : 0;
}

void ApplyControlMotion()
{
    int32_t turn = 0;
    int32_t move = 0;
    for (int32_t d = 0; d < NUMDEVICES; d++)
    {
        turn += deviceturn[d];
        move += devicemove[d];
    }
    // While aim is held, motion becomes target buttons instead of travel. aimmoved remembers this
    // until aim is released, so the two look buttons are pressed here only while no motion has
    // come since aim went down.
    if (buttonpoll[bt_aim])
    {
        if (move > 0)
        {
            buttonpoll[bt_targetup] = 1;
        }
        else if (move < 0)
        {
            buttonpoll[bt_targetdn] = 1;
        }
        if (move != 0)
        {
            move = 0;
            aimmoved = 1;
        }
        else if (!aimmoved)
        {
            buttonpoll[bt_lookup] = 1;
            buttonpoll[bt_lookdn] = 1;
        }
    }
    else
    {
        aimmoved = 0;
    }
    if (localplayer != nullptr && (localplayer->flags & FL_MERCURY))
    {
        move += move >> 1;
    }
    const int32_t angle = LocalAngle();
    // Netted: no motion, and the turn goes out whole as the wiggle the world tic weighs.
    if (localplayerstate->netstate == 1 && !localplayerstate->hasknife)
    {
        controlangle = turn;
        return;
    }
    if (buttonpoll[bt_strafe] && !volteface)
    {
        // Turn becomes sideways speed at 1.5/1024: 0x160000 gives 1408 + 704 = 2112. A negative
        // turn goes right, along angle - 512, and s is negative with it, so the minus sign makes
        // the thrust point that way. The y terms have the opposite sign because y grows southward.
        const int32_t s = (turn >> 10) + (turn >> 11);
        if (turn < 0)
        {
            const int32_t d = (angle - 512) & (FINEANGLES - 1);
            controlx = -FixedMulRound(s, FineCos(d));
            controly = FixedMulRound(s, FineSin(d));
        }
        else if (turn > 0)
        {
            const int32_t d = (angle + 512) & (FINEANGLES - 1);
            controlx = FixedMulRound(s, FineCos(d));
            controly = -FixedMulRound(s, FineSin(d));
        }
        if (move != 0)
        {
            controlx += -FixedMulRound(move, viewcos);
            controly += FixedMulRound(move, viewsin);
        }
    }
    else
    {
        if (move != 0)
        {
            controlx = -FixedMulRound(move, viewcos);
            controly = FixedMulRound(move, viewsin);
        }
        if (turn != 0)
        {
            controlangle = turn;
        }
    }
    // -1 means no strafe button. The thrust goes against d, so the left button takes the direction
    // on the right and pushes away from it; left wins over right.
    int32_t d = -1;
    if (buttonpoll[bt_strafeleft])
    {
        d = (angle - 512) & (FINEANGLES - 1);
    }
    else if (buttonpoll[bt_straferight])
    {
        d = (angle + 512) & (FINEANGLES - 1);
    }
    if (d >= 0)
    {
        controlx += -FixedMulRound(1760, FineCos(d));
        controly += FixedMulRound(1760, FineSin(d));
    }
}

// Runs after ApplyControlMotion and adds its motion to that result, but a yaw other than 0
// replaces the turn of the other devices.
void PollAssassinControls()
{
    swift3dstatus_t s = {};
    SWIFT_Get3DStatus(&s);
    const int32_t now = ReadGameClock();
    const int32_t bits[3] = {4, 2, 1};
    for (int32_t i = 0; i < NUMMOUSEBUTTONS; i++)
    {
        PollClickButton(&mouseclicks[i], (s.buttons & bits[i]) != 0, buttonmouse[i],
                        buttondblmouse[i], now);
    }
    if (s.buttons & (1 << 7))
    {
        buttonpoll[bt_targetup] = 1;
    }
    if (s.buttons & (1 << 8))
    {
        buttonpoll[bt_targetdn] = 1;
    }
    int32_t pitch = s.pitch;
    // The dead zone is subtracted so that motion starts from 0: 1500 becomes 220. The run limit of
    // 3840 applies after that and so equals the 5120 that roll is tested against before its own
    // subtraction.
    pitch = std::abs(pitch) < 1280 ? 0 : pitch > 0 ? pitch - 1280 : pitch + 1280;
    if (std::abs(pitch) > 3840)
    {
        buttonpoll[bt_run] = 1;
    }
    int32_t roll = s.roll;
    if (std::abs(roll) > 5120)
    {
        buttonpoll[bt_run] = 1;
    }
    roll = std::abs(roll) < 1280 ? 0 : roll > 0 ? roll - 1280 : roll + 1280;
    const int32_t d = (LocalAngle() - 512) & (FINEANGLES - 1);
    // 64-bit products: a full pitch times a unit cosine passes 31 bits.
    const int64_t vc = viewcos;
    const int64_t vs = viewsin;
    controlx += static_cast<int32_t>((-(pitch * vc) >> 16) + ((-roll * int64_t{FineCos(d)}) >> 16));
    controly += static_cast<int32_t>(((pitch * vs) >> 16) - ((-roll * int64_t{FineSin(d)}) >> 16));
    // A continuous curve: each segment starts where the one before it ends.
    constexpr int32_t breaks[4] = {0, 4, 10, 25};
    constexpr int32_t slopes[4] = {280000, 380000, 480000, 680000};
    const int32_t yaw = std::abs(static_cast<int32_t>(s.yaw));
    int64_t response = 0;
    // A yaw of 12 gives 4 * 280000 + 6 * 380000 + 2 * 480000 = 4360000. The last segment has no
    // upper break, so its end is the yaw itself.
    for (int32_t i = 0; i < 4; i++)
    {
        const int32_t end = i < 3 ? breaks[i + 1] : yaw;
        if (yaw <= breaks[i])
        {
            break;
        }
        const int32_t upto = yaw < end ? yaw : end;
        response += int64_t{upto - breaks[i]} * slopes[i];
    }
    if (yaw != 0)
    {
        const int32_t r = static_cast<int32_t>(response > 0x7FFFFFF ? 0x7FFFFFF : response);
        controlangle = s.yaw > 0 ? -r : r;
    }
}

void StartVRFeedback()
{
    KV_STUB();
}

void StopVRFeedback()
{
    KV_STUB();
}

void PollVirtualReality()
{
    KV_STUB();
}

void PollControls()
{
    if (standaloneserver)
    {
        return;
    }
    lastpolltime = controlupdatetime;
    for (uint8_t &b : buttonpoll)
    {
        b = 0;
    }
    controlx = controly = controlangle = 0;
    devicelookup = devicelookdown = 0;
    for (int32_t d = 0; d < NUMDEVICES; d++)
    {
        deviceturn[d] = 0;
        devicemove[d] = 0;
    }
    if (gamestate.autorun)
    {
        buttonpoll[bt_run] = 1;
    }
    // Buttons come before motion because bt_run, from autorun or a button, already doubles the
    // joystick's motion.
    PollKeyboardButtons();
    if (mouseenabled && !cybermanenabled)
    {
        PollMouseButtons();
    }
    if (joystickenabled)
    {
        PollJoystickButtons();
        PollJoystickMove();
    }
    // The Cyberman shares mouseclicks with the mouse and replaces it, so both the buttons above
    // and the motion here come from one or the other.
    if (cybermanenabled)
    {
        PollCybermanControls();
    }
    else if (mouseenabled && mousepresent)
    {
        PollMouseMove();
    }
    // Runs after the other devices, so that run set by a fast mouse and directions from the pad
    // take effect in it.
    PollKeyboardMove();
    if (vrmode)
    {
        PollVirtualReality();
    }
    // The device's tilt travels as the look buttons: the world sees only the command.
    if (devicelookup)
    {
        buttonpoll[bt_lookup] = 1;
    }
    if (devicelookdown)
    {
        buttonpoll[bt_lookdn] = 1;
    }
    ApplyControlMotion();
    if (spaceballenabled)
    {
        PollSpaceBall();
    }
    else if (assassinenabled)
    {
        PollAssassinControls();
    }
    controlbuttons = 0;
    // A dying player sends no motion or buttons. Fire, strafe or use asks for a respawn once
    // respawnready is set; in a hunter battle a member of specialteam gets one without pressing
    // anything. The wipe follows these tests because they read buttonpoll.
    if (localplayer != nullptr && (localplayer->flags & FL_DYING))
    {
        const bool asks =
            respawnready && (buttonpoll[bt_fire] || buttonpoll[bt_strafe] || buttonpoll[bt_use]);
        const bool hunted = battleactive && gamestate.battlemode == BATTLE_HUNTER &&
                            localplayerstate->team == specialteam;
        if (asks || hunted)
        {
            AddRespawnCommand();
        }
        for (uint8_t &b : buttonpoll)
        {
            b = 0;
        }
        controlx = controly = controlangle = 0;
    }
    if (pausekeyhit && !networkgame)
    {
        pausekeyhit = 0;
        // A demo holds no pause: pausing a recording would make its playback run on.
        if (!demorecording)
        {
            AddPauseCommand(gamepaused ? 11 : 5);
        }
    }
    if (keystate[sc_Insert] && keystate[sc_X])
    {
        AddExitCommand();
    }
    // Button n becomes bit n, so button 3 adds 8. The word has room for the first 16 buttons and
    // no more.
    for (int32_t n = 0; n < 16; n++)
    {
        if (buttonpoll[n])
        {
            controlbuttons = static_cast<uint16_t>(controlbuttons | (1u << n));
        }
    }
    UpdateClientControls();
}
