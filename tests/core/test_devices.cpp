/*
 * Drives the input code with synthetic mouse, key and joystick events and checks what it reports.
 * The input suites are aliases of one fixture, InputTest, so they share its setup. A test pushes
 * events or sets globals such as keystate, calls a reading function, then compares the result and
 * the globals left behind. The replaced clock is put back at the end of its test because later
 * tests share it.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_spbal.h"
#include "core/kv_swift.h"
#include "core/kv_vid.h"
#include "input_fixture.h"

using ::testing::HasSubstr;

using MouseTest = InputTest;

TEST_F(MouseTest, GrabbedMotionIsRelativeAndTakenOnce)
{
    PushMouseMotion(10, 10, 5, -3);
    PushMouseMotion(12, 10, 2, 0);
    int32_t dx, dy;
    IN_TakeMouseMotion(&dx, &dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -3);
    EXPECT_EQ(mouselastx, 7);
    EXPECT_EQ(mouselasty, -3);
    IN_TakeMouseMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(MouseTest, UngrabbedMotionIsMeasuredFromTheLastPositionSeen)
{
    // The grabbed event adds (4, 4) and leaves the last position there. Ctrl+G drops the grab, and
    // later events add their distance from the last position: 46 then 5 in x, 56 then 0 in y,
    // giving 55 and 60.
    PushMouseMotion(100, 100, 4, 4);
    PushKey(SDLK_g, true, KMOD_LCTRL);
    PushMouseMotion(50, 60, 1, 1); // the relative values are not used without the grab
    PushMouseMotion(55, 60, 5, 0);
    int32_t dx, dy;
    IN_TakeMouseMotion(&dx, &dy);
    EXPECT_EQ(inputgrabbed, 0);
    EXPECT_EQ(dx, 4 + (50 - 4) + 5);
    EXPECT_EQ(dy, 4 + (60 - 4));
    EXPECT_EQ(mouselastx, 55);
    EXPECT_EQ(mouselasty, 60);
}

TEST_F(MouseTest, BallMotionIsDividedByAHundredTowardZero)
{
    // -199 tells truncation from rounding down, which would give -2.
    PushBallMotion(250, -199);
    int32_t dx, dy;
    IN_TakeMouseMotion(&dx, &dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, -1);
}

TEST_F(MouseTest, ButtonsMapLeftRightMiddle)
{
    const struct
    {
        uint8_t button;
        uint16_t bit;
    } cases[] = {{SDL_BUTTON_LEFT, 1},
                 {SDL_BUTTON_RIGHT, 2},
                 {SDL_BUTTON_MIDDLE, 4},
                 {SDL_BUTTON_WHEELUP, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.button);
        ResetInputState();
        PushMouseButton(c.button, true);
        EXPECT_EQ(IN_ReadMouseButtons(), c.bit);
        PushMouseButton(c.button, false);
        EXPECT_EQ(IN_ReadMouseButtons(), 0);
    }
}

TEST_F(MouseTest, MaskedButtonStaysHiddenUntilReleased)
{
    // The mask hides the press that is down when it is taken, not the button for good: after a
    // release, a new press shows again.
    PushMouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(IN_MaskHeldMouseButtons(), 1);
    PushMouseButton(SDL_BUTTON_RIGHT, true);
    EXPECT_EQ(IN_ReadMouseButtons(), 2) << "the held left button is hidden";
    PushMouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(IN_ReadMouseButtons(), 2);
    PushMouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(IN_ReadMouseButtons(), 3) << "pressed again, it shows";
}

using JoystickTest = InputTest;

TEST_F(JoystickTest, CalibrationSplitsEachAxisInThirds)
{
    // The thresholds sit a third of the range either side of the centre, in whole numbers: 5000 /
    // 3 = 1666, so 2500 - 1666 = 834 and 2500 + 1666 = 4166. Each scale is 0x8000 divided by the
    // width of its outer zone.
    IN_CalibrateJoystick(1, 0, 5000, 1000, 1300);
    const joycalib_t &c = joycalib[1];
    EXPECT_EQ(c.minx, 0);
    EXPECT_EQ(c.lowthresholdx, 834);
    EXPECT_EQ(c.highthresholdx, 4166);
    EXPECT_EQ(c.maxx, 5000);
    EXPECT_EQ(c.lowscalex, 0x8000 / 834);
    EXPECT_EQ(c.highscalex, 0x8000 / 834);
    EXPECT_EQ(c.miny, 1000);
    EXPECT_EQ(c.lowthresholdy, 1050);
    EXPECT_EQ(c.highthresholdy, 1250);
    EXPECT_EQ(c.maxy, 1300);
    EXPECT_EQ(c.lowscaley, 0x8000 / 50);
    EXPECT_EQ(c.highscaley, 0x8000 / 50);
}

TEST_F(JoystickTest, CalibrationWithoutRoomDoesNotDivideByZero)
{
    // Equal limits come from a settings file; ranges 1 and 3 leave an outer zone of no width.
    const struct
    {
        int32_t min, max;
        uint16_t lowscale, highscale;
    } cases[] = {{3000, 3000, 0, 0}, {3000, 3001, 0, 0x8000}, {3000, 3003, 0, 0x8000}};
    // With range 1 the third is 0 and both thresholds fall on 3000: the low zone has no width and
    // gets scale 0, the high zone is 1 wide and gets 0x8000. Range 3 gives thresholds 3000 and
    // 3002 and the same scales.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.max - c.min);
        IN_CalibrateJoystick(0, c.min, c.max, c.min, c.max);
        EXPECT_EQ(joycalib[0].lowscalex, c.lowscale);
        EXPECT_EQ(joycalib[0].highscalex, c.highscale);
        EXPECT_EQ(joycalib[0].lowscaley, c.lowscale);
        int32_t dx = 99, dy = 99;
        IN_ScaledJoystickMotion(0, &dx, &dy); // no stick: both axes read 0, below the range
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
    }
}

TEST_F(JoystickTest, ScaledMotionFromRawAxesWithoutAStick)
{
    // With no joystick open both raw axes read 0.
    uint16_t x = 1, y = 1;
    IN_ReadJoystickAxes(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // Motion is negative below the low threshold: the distance to it times the scale, shifted
    // right by 8. For 100 to 5000 the threshold is 2550 - 1633 = 917, and 817 * 40 >> 8 = 127.
    const struct
    {
        int32_t min, max, expected;
    } cases[] = {
        {0, 5000, -127},   // full low zone: 834 * 39 >> 8 = 127
        {0, 6000, -125},   // 1000 * 32 >> 8: the scale is an integer quotient
        {0, 2, -127},      // 1 * 0x8000 kept to 16 bits >> 8 = 128, capped
        {100, 5000, -127}, // below the minimum counts as the minimum
        {0, 0, 0},         // 0 lies between equal thresholds
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.max);
        IN_CalibrateJoystick(0, c.min, c.max, c.min, c.max);
        int32_t dx = 99, dy = 99;
        IN_ScaledJoystickMotion(0, &dx, &dy);
        EXPECT_EQ(dx, c.expected);
        EXPECT_EQ(dy, c.expected);
    }
}

TEST_F(JoystickTest, ButtonsFollowTheTwoSticksOfOnePort)
{
    // Bit 3 is set from both sticks, and the last event on it wins: releasing stick 1 button 1
    // clears it although stick 0 button 3 is still down.
    PushJoystickButton(0, 0, true);
    PushJoystickButton(0, 3, true);
    PushJoystickButton(1, 1, true);
    PushJoystickButton(1, 2, true); // beyond the two buttons of the second stick
    IN_PumpEvents();
    EXPECT_EQ(IN_GetJoystickButtons(), 1 | 8);
    PushJoystickButton(1, 1, false);
    IN_PumpEvents();
    EXPECT_EQ(IN_GetJoystickButtons(), 1) << "stick 1 button 1 shares bit 3 with stick 0 button 3";
    PushJoystickButton(0, 0, false);
    IN_PumpEvents();
    EXPECT_EQ(IN_GetJoystickButtons(), 0);
}

using MenuSampleTest = InputTest;

TEST_F(MenuSampleTest, KeypadDirectionsAndButtons)
{
    // Directions run clockwise from 0 for up to 7 for up-left, and 8 means centred. Of two
    // opposite keys, up (72) beats down (80) and left (75) beats right (77).
    const struct
    {
        int32_t keys[2];
        int32_t xaxis, yaxis, dir;
    } cases[] = {
        {{0, 0}, 0, 0, 8},     {{72, 0}, 0, -1, 0},  {{72, 77}, 1, -1, 1}, {{77, 0}, 1, 0, 2},
        {{80, 77}, 1, 1, 3},   {{80, 0}, 0, 1, 4},   {{80, 75}, -1, 1, 5}, {{75, 0}, -1, 0, 6},
        {{72, 75}, -1, -1, 7}, {{72, 80}, 0, -1, 0}, {{75, 77}, -1, 0, 6},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dir);
        IN_ResetKeyStates();
        keystate[c.keys[0]] = 1;
        keystate[c.keys[1]] = 1;
        // Cases with a single key have 0 in the second slot, which has just marked entry 0 as
        // pressed.
        keystate[0] = 0;
        inputsample_t sample;
        IN_SampleControl(0, &sample);
        EXPECT_EQ(sample.xaxis, c.xaxis);
        EXPECT_EQ(sample.yaxis, c.yaxis);
        EXPECT_EQ(sample.x, c.xaxis * 127);
        EXPECT_EQ(sample.y, c.yaxis * 127);
        EXPECT_EQ(sample.dir, c.dir);
    }

    IN_ResetKeyStates();
    keystate[29] = 1;
    inputsample_t sample;
    IN_SampleControl(0, &sample);
    EXPECT_EQ(sample.button[0], 1);
    EXPECT_EQ(sample.button[1], 0);
    // Control 1 must report nothing although three keys are down. The sample still holds button 0
    // from the call before, so this also shows that it gets overwritten.
    keystate[56] = 1;
    keystate[72] = 1;
    IN_SampleControl(1, &sample);
    EXPECT_EQ(sample.button[0] | sample.button[1] | sample.xaxis | sample.yaxis, 0);
    EXPECT_EQ(sample.dir, 8);
}

using WaitTest = InputTest;

static int32_t fakeclock;
// Moves on one tic at each reading, so a timed wait runs out without real time passing.
static int32_t StepClock()
{
    return fakeclock++;
}

TEST_F(WaitTest, ButtonHeldWhenArmedMustBeReleasedAndPressedAgain)
{
    // Entry 0 belongs to the left mouse button, entry 5 to button 1 of the first stick. Being down
    // when armed, neither counts as a press. The mouse button's release clears its entry, so its
    // next press counts.
    PushMouseButton(SDL_BUTTON_LEFT, true);
    PushJoystickButton(0, 1, true);
    IN_ArmButtonWait();
    EXPECT_EQ(armedbuttons[0], 1);
    EXPECT_EQ(armedbuttons[5], 1);
    EXPECT_FALSE(IN_AnyNewPress());

    PushMouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_FALSE(IN_AnyNewPress());
    EXPECT_EQ(armedbuttons[0], 0);
    EXPECT_EQ(armedbuttons[5], 1);

    PushMouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_TRUE(IN_AnyNewPress());
}

TEST_F(WaitTest, NewJoystickButtonOrKeyEndsTheWait)
{
    IN_ArmButtonWait();
    EXPECT_FALSE(IN_AnyNewPress());
    PushJoystickButton(1, 0, true);
    EXPECT_TRUE(IN_AnyNewPress());

    PushKey(SDLK_SPACE, true);
    IN_ArmButtonWait(); // a key pumped while arming still counts
    EXPECT_TRUE(IN_AnyNewPress());
    EXPECT_EQ(lastkeycode, 57) << "the key that ended the wait stays";

    PushKey(SDLK_SPACE, false);
    // Queued before the call because the untimed wait needs a press to return, and nothing could
    // supply one while it blocks.
    PushKey(SDLK_x, true);
    IN_WaitForAnyPress();
    EXPECT_EQ(lastkeycode, 45);
}

TEST_F(WaitTest, TimedWaitEndsAfterItsTicsOrOnAPress)
{
    inputclock = StepClock;
    fakeclock = 1000;
    EXPECT_FALSE(IN_WaitForAnyPressTimed(0));

    fakeclock = 1000;
    EXPECT_FALSE(IN_WaitForAnyPressTimed(20));
    EXPECT_GE(fakeclock, 1020);
    EXPECT_LE(fakeclock, 1022);

    PushMouseButton(SDL_BUTTON_RIGHT, true);
    fakeclock = 0;
    EXPECT_FALSE(IN_WaitForAnyPressTimed(5)) << "held before the wait";

    PushKey(SDLK_x, true);
    fakeclock = 0;
    EXPECT_TRUE(IN_WaitForAnyPressTimed(5));
    // Left in place, StepClock would give later tests a clock that moves only when read.
    inputclock = ReadGameClock;
}

using StartupTest = InputTest;

TEST_F(StartupTest, OptionsForbidAndAskForDevices)
{
    static char program[] = "korv";
    static char nomouse[] = "-NOMOUSE";
    static char spaceball[] = "spaceball";
    static char cyberman[] = "/cyberman";
    static char nojoys[] = "nojoys";
    // Static because commandargs still points here after the test returns.
    static char *args[] = {program, nomouse, spaceball, nojoys, nullptr};
    IN_Close();

    commandargcount = 4;
    commandargs = args;
    quietstartup = 0;
    mouseenabled = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    IN_Startup();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mousepresent, 0);
    EXPECT_EQ(mouseenabled, 0);
    // The option only asks for the device: the flag stays 1 although the placeholder opens
    // nothing. The SWIFT option below ends with its enabled flag at 0.
    EXPECT_EQ(spaceballenabled, 1);
    EXPECT_EQ(spaceballpresent, 0);
    EXPECT_EQ(out, "");
    EXPECT_THAT(err, HasSubstr("STUB: OpenSpaceBall"));
    IN_Close();

    args[1] = cyberman;
    args[2] = nojoys;
    commandargcount = 3;
    mouseenabled = 1;
    testing::internal::CaptureStderr();
    IN_Startup();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mousepresent, 0) << "a SWIFT device takes the mouse's place";
    EXPECT_EQ(cybermanpresent, 0);
    EXPECT_EQ(cybermanenabled, 0);
    EXPECT_THAT(err, HasSubstr("STUB: SWIFT_Initialize"));
    IN_Close();

    commandargcount = 2;
    args[1] = nojoys;
    mouseenabled = 1;
    testing::internal::CaptureStdout();
    IN_Startup();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "IN_Startup: Mouse Present\n");
    EXPECT_EQ(mousepresent, 1);
    EXPECT_EQ(mouseenabled, 1);
    EXPECT_EQ(joypresent[0] | joypresent[1], 0);
    quietstartup = 1;
    spaceballenabled = 0;
}

TEST(DevicePlaceholders, PrintOnlyTheirStubLine)
{
    testing::internal::CaptureStderr();
    PollSpaceBall();
    EXPECT_EQ(GetSpaceBallButtons(), 0);
    swift3dstatus_t status{};
    status.x = 7;
    SWIFT_Get3DStatus(&status);
    SWIFT_TactileFeedback(1, 2, 3);
    EXPECT_EQ(SWIFT_GetDynamicDeviceData(), 0);
    SWIFT_Terminate();
    CloseSpaceBall();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.x, 7);
    const char *names[] = {
        "PollSpaceBall",         "GetSpaceBallButtons",        "SWIFT_Get3DStatus",
        "SWIFT_TactileFeedback", "SWIFT_GetDynamicDeviceData", "SWIFT_Terminate"};
    size_t at = 0;
    for (const char *name : names)
    {
        // Each search starts at the previous match, so the lines must come in call order. Seven
        // calls give six lines because CloseSpaceBall prints nothing.
        at = err.find(std::string("STUB: ") + name, at);
        EXPECT_NE(at, std::string::npos) << name;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 6) << err;
}
