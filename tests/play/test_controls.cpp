// The control poll: keys, mouse and joystick turned into this poll's control values.
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_angle.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_sqrt.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play_fixture.h"

namespace
{
// The poll keeps state between calls, such as how long a turn key has been held, so SetUp resets
// it. Input is fed through the same globals the devices fill, and the results are read from the
// control globals.
struct ControlTest : PlayTest
{
    actor_t *pl = nullptr;
    void SetUp() override
    {
        PlayTest::SetUp();
        Room({"#####", "#...#", "#.P.#", "#####"});
        ResetControlPollState();
        mouseenabled = 1;
        joystickenabled = 0;
        joystickport = 0;
        pl = Spawn(3, 4, 1); // facing east
        Face(0);
        // One tic for each poll, so a count of polls is a count of tics.
        elapsedtics = 1;
    }
    void Face(int32_t angle)
    {
        pl->angle = static_cast<int16_t>(angle);
        // Motion goes along the view vector, which is kept apart from the actor's angle; both have
        // to be changed together.
        viewcos = costable[angle];
        viewsin = sintable[angle];
    }
    void Hold(int32_t button, bool down = true)
    {
        eventkeystate[buttonscan[button]] = down ? 1 : 0;
    }
};

TEST_F(ControlTest, ForwardAndBackKeysMoveAlongTheViewAndRunDoublesThem)
{
    // A circle is 2048 fine angles, and y grows to the south. Facing north (512), a step forward
    // is -0x600 in y; facing south (1536), a running step back is also north, -0xC00.
    const struct
    {
        int32_t angle;
        int32_t button;
        bool run;
        int32_t x, y;
    } cases[] = {
        {0, bt_forward, false, 0x600, 0},     {0, bt_backward, false, -0x600, 0},
        {512, bt_forward, false, 0, -0x600},  {1024, bt_forward, true, -0xC00, 0},
        {1536, bt_backward, true, 0, -0xC00},
    };
    for (const auto &c : cases)
    {
        // Held keys stay down until cleared, so the previous case's key would add its motion.
        memset(eventkeystate, 0, sizeof(eventkeystate));
        Face(c.angle);
        Hold(c.button);
        Hold(bt_run, c.run);
        PollControls();
        EXPECT_EQ(controlx, c.x) << c.angle;
        EXPECT_EQ(controly, c.y) << c.angle;
        EXPECT_EQ(controlangle, 0);
    }
}

TEST_F(ControlTest, HeldTurnKeysStartSlowThenTurnFaster)
{
    Hold(bt_left);
    // In 16.16 these are 10 and 22 fine angles a tic. The slow rate lasts four tics and the fast
    // one begins with the fifth.
    const int32_t slow = 0xA0000;
    const int32_t fast = 0x160000;
    for (int32_t tic = 1; tic <= 6; tic++)
    {
        PollControls();
        EXPECT_EQ(controlangle, tic < 5 ? slow : fast) << tic;
    }
    Hold(bt_left, false);
    PollControls();
    EXPECT_EQ(controlangle, 0);
    Hold(bt_right);
    PollControls();
    EXPECT_EQ(controlangle, -slow) << "a new turn starts slow again";
    Hold(bt_run);
    // The poll above was the first tic of this turn, so the loop ends on the fifth, the first fast
    // one. Run scales it by 0x1E000, or 1.875: 22 x 1.875 = 41.25.
    for (int32_t tic = 2; tic <= 5; tic++)
    {
        PollControls();
    }
    EXPECT_EQ(controlangle, -FixedMulRound(fast, 0x1E000)) << "41.25 fine angles a tic";
}

TEST_F(ControlTest, AVolteFaceTurnsHalfACircleWhateverTheTicsPerPoll)
{
    // Steps of 2, 4 and 6 do not divide the 15 tics of the turn evenly, so its last poll has to be
    // shortened.
    for (int32_t step : {1, 2, 3, 4, 6})
    {
        ResetControlPollState();
        elapsedtics = step;
        int64_t total = 0;
        Hold(bt_volteface);
        for (int32_t poll = 0; poll < 40; poll++)
        {
            PollControls();
            // The control value is a rate for each tic, so it counts once for every tic the poll
            // covers.
            total += int64_t{controlangle} * step;
            // One press is enough: the turn carries on after the key is let go.
            Hold(bt_volteface, false);
        }
        // 15 x 0x444444 is 67108860, within 4 of 1024 fine angles in 16.16, half a circle.
        EXPECT_EQ(total, 15 * 0x444444) << step << " tics a poll";
    }
}

TEST_F(ControlTest, StrafeTurnsTheTurnIntoSidewaysMotion)
{
    Face(0);
    Hold(bt_strafe);
    Hold(bt_left);
    PollControls();
    EXPECT_EQ(controlangle, 0);
    EXPECT_EQ(controlx, 0);
    EXPECT_LT(controly, 0) << "left of east is north";
    memset(eventkeystate, 0, sizeof(eventkeystate));
    Hold(bt_strafeleft);
    PollControls();
    EXPECT_EQ(controly, -1760);
    EXPECT_EQ(controlx, 0);
}

TEST_F(ControlTest, TheMouseTurnsAndMovesAndItsSmallerAxisIsHalved)
{
    mousepresent = 1;
    mouseenabled = 1;
    mousedx = 10;
    mousedy = 3;
    PollControls();
    EXPECT_LT(controlangle, 0) << "moving right turns clockwise";
    const int32_t turn = -5000 * 10;
    // The turn is -50000 plus that value times 5 x 0x4925 / 0x10000, about 1.43, which makes
    // -121430 in all.
    EXPECT_EQ(controlangle, turn + FixedMulRound(turn, 5 * 0x4925));
    EXPECT_EQ(controlx, -20) << "dy 3 halves to 1: one step back, not three";
    mousedx = 0;
    // With dx at 0 the vertical axis is the larger one and is not halved: 30 x 20 = 600.
    mousedy = -30;
    PollControls();
    EXPECT_EQ(controlx, 600) << "pushing the mouse away walks forward";
    mousedy = -300;
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_run]) << "a fast push runs";
}

TEST_F(ControlTest, ASecondRightClickInTimeAlsoHoldsUse)
{
    SetTestTic(100);
    mousebuttons = 2;
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_strafe]);
    EXPECT_FALSE(buttonpoll[bt_use]);
    mousebuttons = 0;
    PollControls();
    SetTestTic(110);
    // Ten tics after the first click counts as a double click; the 30 tics between 200 and 230
    // below do not.
    mousebuttons = 2;
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_use]);
    SetTestTic(150);
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_use]) << "held after the double click";
    mousebuttons = 0;
    PollControls();
    EXPECT_FALSE(buttonpoll[bt_use]);
    SetTestTic(200);
    mousebuttons = 2;
    PollControls();
    mousebuttons = 0;
    PollControls();
    SetTestTic(230);
    mousebuttons = 2;
    PollControls();
    EXPECT_FALSE(buttonpoll[bt_use]) << "too slow a second click is a new first one";
    EXPECT_EQ(controlbuttons & (1 << bt_strafe), 1 << bt_strafe);
}

TEST_F(ControlTest, JoystickButtonsAndAutorunPressTheirButtons)
{
    joystickenabled = 1;
    joybuttons = 1;
    gamestate.autorun = 1;
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_fire]);
    EXPECT_TRUE(buttonpoll[bt_run]);
    // Each button is the bit of its own number, and nothing else may be set.
    EXPECT_EQ(controlbuttons, (1 << bt_fire) | (1 << bt_run));
    joystickport = 1;
    PollControls();
    EXPECT_FALSE(buttonpoll[bt_fire]) << "port 1 reads the third and fourth buttons";
}

TEST_F(ControlTest, ADeadPlayersControlsNeverReachTheCommand)
{
    pl->flags |= FL_DYING;
    // One key for each kind of control value: buttons, motion and turn.
    Hold(bt_fire);
    Hold(bt_forward);
    Hold(bt_left);
    PollControls();
    EXPECT_EQ(controlbuttons, 0);
    EXPECT_EQ(controlx, 0);
    EXPECT_EQ(controlangle, 0);
}

TEST_F(ControlTest, AimWithoutMotionCentresAndWithMotionAims)
{
    Hold(bt_aim);
    PollControls();
    EXPECT_TRUE(buttonpoll[bt_lookup] && buttonpoll[bt_lookdn]);
    Hold(bt_forward);
    PollControls();
    // While Aim is held the forward key lowers the target instead of walking, and having aimed
    // cancels the centring for the rest of that hold.
    EXPECT_TRUE(buttonpoll[bt_targetdn]);
    EXPECT_EQ(controlx, 0) << "aiming does not walk";
    Hold(bt_forward, false);
    PollControls();
    EXPECT_FALSE(buttonpoll[bt_lookup]) << "no centring until Aim is let go";
}

// The poll only reports the wiggle: the escape is the world's, on every node and in a replay.
TEST_F(ControlTest, NettedWithoutAKnifeTheTurnGoesOutWholeAndNothingMoves)
{
    playerstates[0].netstate = 1;
    Hold(bt_forward);
    for (int32_t tic = 0; tic < 300; tic++)
    {
        SetTestTic(tic);
        // The side changes every second tic: left on tics 0 and 1, right on 2 and 3. Left is the
        // positive turn.
        Hold(bt_left, (tic / 2) % 2 == 0);
        Hold(bt_right, (tic / 2) % 2 == 1);
        PollControls();
        EXPECT_EQ(controlx, 0);
        EXPECT_EQ(controly, 0);
        EXPECT_NE(controlangle, 0) << "every poll's turn is a wiggle";
        EXPECT_EQ((controlangle > 0), (tic / 2) % 2 == 0);
    }
    EXPECT_EQ(playerstates[0].netstate, 1) << "polling frees nobody";
}
} // namespace
