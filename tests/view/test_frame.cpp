// The frame driver: the view set-up of a frame, the frame order, the frame wait, the detail
// tuner, the shake and damage-flash timers and the pixel primitives.
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "app/kv_frameloop.h"
#include "app/kv_gamekeys.h"
#include "app/kv_gameloop.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "core/kv_vid.h"
#include "kv_fakeclock.h"
#include "kv_viewtest.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

namespace
{
// Sets the globals a frame depends on, calls one step of the frame driver and compares the result
// with values worked out in the test. Tests that call RenderWalls directly first move drawbuffer
// to the window's first pixel and later put it back to the page start, which RenderFrame does for
// itself. The wait tests run on the game clock, partly with a fake time source, and the remaining
// tests set timers and positions by hand. Because this state is shared, many tests put back what
// they changed.
int32_t presents = 0;

void CountPresent(const uint8_t *, const uint8_t *)
{
    presents++;
}

// Each test begins in the same scene with the viewer at its start. That place is kept in start, so
// expected positions can be derived from it and a changed angle restored.
struct FrameTest : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadViewSceneFile("scenes/floors.map", &error)) << error;
        start = ViewSceneStart();
        PlaceViewer(start.x, start.y, start.angle);
    }
    sceneviewer_t start;
};

TEST_F(FrameTest, PitchMovesTheHorizonAndTheEye)
{
    // Pitch wraps at 2048, so 1948 means -100 and moves the horizon the other way. The half turn,
    // 1024, still counts as positive.
    const struct
    {
        int32_t pitch;
        int32_t centre;
    } cases[] = {
        {0, viewheight / 2},
        {100, viewheight / 2 + FixedMulRound(100, pitchscale)},
        {1024, viewheight / 2 + FixedMulRound(1024, pitchscale)},
        {1948, viewheight / 2 - FixedMulRound(100, pitchscale)},
    };
    for (const auto &c : cases)
    {
        localplayer->yzangle = static_cast<int16_t>(c.pitch);
        drawbuffer = drawpagestart + viewoffset;
        RenderWalls();
        drawbuffer = drawpagestart;
        EXPECT_EQ(viewcentery, c.centre) << c.pitch;
        EXPECT_EQ(viewcenteryfrac, c.centre << 16) << c.pitch;
        int32_t p = c.pitch & 2047;
        // The sine is 16.16, so the shift by 14 leaves at most 4 units. Past the half turn the
        // sine is negative and is negated after the shift, so the eye is never moved below its
        // base. The shift rounds down, which makes 100 add 1 but 1948 add 2.
        int32_t eye = groundz + 25 + (c.pitch > 1024 ? -(sintable[p] >> 14) : sintable[p] >> 14);
        EXPECT_EQ(viewz, eye) << c.pitch;
        EXPECT_EQ(steadyviewz, groundz + 25) << c.pitch;
    }
}

TEST_F(FrameTest, TheEyeBobsOnlyOnFirmGroundWithBobbingOn)
{
    bobbingon = 1;
    localplayer->speed = 0x20000;
    SetGameClock(3);
    drawbuffer = drawpagestart + viewoffset;
    RenderWalls();
    int32_t clock = 3;
    // Kept in 64 bits because the product with a table value can pass 31 bits. At tic 3 the eye's
    // index is 384 and the bob comes to 8 units.
    int64_t s = 0x9000;
    EXPECT_EQ(viewz,
              groundz + 25 + static_cast<int32_t>((s * sintable[(clock * 128) & 2047]) >> 28));
    EXPECT_EQ(weaponbobx, static_cast<int32_t>((s * costable[(clock * 32) & 2047]) >> 27));
    // The mask of 1023 keeps the index in the first half turn, where the sine is not negative, so
    // the weapon's vertical bob stays on one side.
    EXPECT_EQ(weaponboby, static_cast<int32_t>((s * sintable[(clock * 32) & 1023]) >> 26));
    // In the air, or paused, the eye stays put.
    localplayer->z = groundz - 20;
    RenderWalls();
    EXPECT_EQ(viewz, groundz - 20 + 25);
    EXPECT_EQ(weaponbobx, 0);
    localplayer->z = groundz;
    gamepaused = 1;
    RenderWalls();
    EXPECT_EQ(viewz, groundz + 25);
    drawbuffer = drawpagestart;
}

TEST_F(FrameTest, TheEyeStaysInsideTheLevel)
{
    drawbuffer = drawpagestart + viewoffset;
    localplayerstate->heightoffset = 5000;
    RenderWalls();
    // The offset is far larger than the level, so only the limits remain: the eye is held between
    // 1 and levelmaxz + 30.
    EXPECT_EQ(viewz, levelmaxz + 30);
    localplayerstate->heightoffset = -5000;
    RenderWalls();
    EXPECT_EQ(viewz, 1);
    localplayerstate->heightoffset = 0;
    drawbuffer = drawpagestart;
}

TEST_F(FrameTest, AMissileCameraLooksFromOneTileBehindTheMissile)
{
    actor_t missile = {};
    missile.x = start.x;
    missile.y = start.y - 0x30000;
    missile.z = 40;
    missile.angle = 300;
    missilecam = &missile;
    drawbuffer = drawpagestart + viewoffset;
    RenderWalls();
    drawbuffer = drawpagestart;
    // The missile is a local variable, so the global pointer has to be cleared before the test
    // returns.
    missilecam = nullptr;
    EXPECT_EQ(viewangle, 300);
    EXPECT_EQ(viewx, missile.x - costable[300]);
    EXPECT_EQ(viewy, missile.y + sintable[300]);
    // The camera sits 32 units from the missile's own height: 40 + 32 = 72.
    EXPECT_EQ(viewz, 72);
    EXPECT_EQ(tilevisible[missile.x >> 16][missile.y >> 16], 1);
}

TEST_F(FrameTest, ADistortedViewWobblesTheAngleAndTheFocalWidth)
{
    localplayer->flags |= 0x20;
    SetGameClock(5);
    drawbuffer = drawpagestart + viewoffset;
    RenderWalls();
    drawbuffer = drawpagestart;
    int64_t wobble = sintable[(5 * 32) & 2047];
    // The wobble swings the angle by up to 128 and the focal width by up to 40. At tic 5 the index
    // is 160, which gives about 60 and 18, so the focal width is 178.
    EXPECT_EQ(viewangle, (start.angle + static_cast<int32_t>((2048 * wobble) >> 20)) & 2047);
    EXPECT_EQ(focalwidth, 160 + static_cast<int32_t>((40 * wobble) >> 16));
    EXPECT_NE(viewangle, start.angle);
    // Flag and focal width outlast the frame, so both are reset for the tests that follow.
    localplayer->flags &= ~0x20u;
    ResetFocalWidth();
}

TEST_F(FrameTest, AViewAngleOutOfRangeIsFatal)
{
    // Valid angles are 0 to 2047, so this is the first one outside.
    localplayer->angle = 2048;
    EXPECT_FATAL(RenderWalls(), "View angle out of range = 2048");
    localplayer->angle = static_cast<int16_t>(start.angle);
}

TEST_F(FrameTest, AFrameIsDrawnPresentedAndCounted)
{
    presents = 0;
    VL_SetPresentHook(CountPresent);
    int32_t frames = gamestate.framecount;
    actor_t *player = localplayer;
    levelfirstframe = 1;
    FillPage(SENTINEL);
    RenderFrame();
    // The hook is global and would go on counting frames of later tests.
    VL_SetPresentHook(nullptr);
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(gamestate.framecount, frames + 1);
    EXPECT_EQ(localplayer, player);
    EXPECT_EQ(levelfirstframe, 0);
    EXPECT_EQ(drawbuffer, drawpagestart);
    EXPECT_EQ(WrittenOutsideView(), "");
    EXPECT_NE(ViewPixel(viewcenterx, viewcentery), SENTINEL);
}

// Starts each test with no tics owed and no demo running, since either would change how many tics
// WaitForTics reports.
struct WaitTest : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        frametic = ReadGameClock();
        demoplayback = 0;
        demorecording = 0;
    }
    void TearDown() override
    {
        demoplayback = 0;
        ViewTest::TearDown();
    }
};

TEST_F(WaitTest, WaitingSleepsUntilTheNextTic)
{
    StartFakeClock();
    SetGameClock(0);
    frametic = 0;
    WaitForTics();
    EXPECT_EQ(elapsedtics, 1);
    EXPECT_EQ(frametic, 1);
    // One tic is 1000 / 35 ms: the wait slept through it between its polls and woke in it.
    EXPECT_GE(fakeclock.sleeps, 1u);
    EXPECT_EQ(fakeclock.slept, 29u);
    // This adds 142 + 10 = 152 ms to the 29 already slept. At 181 ms the clock is in tic 6, five
    // after the last frame.
    fakeclock.now += 5 * 1000 / 35 + 10;
    WaitForTics();
    EXPECT_EQ(elapsedtics, 5);
}

TEST_F(WaitTest, ADemoStallAdvancesAtMostTenTicsAndSetsTheClockBack)
{
    StartFakeClock();
    SetGameClock(0);
    frametic = 0;
    for (uint8_t *flag : {&demoplayback, &demorecording})
    {
        *flag = 1;
        int32_t before = frametic;
        // A second is 35 tics, of which a demo frame takes only 10. The clock is set back to
        // match, so the other 25 are not owed to the next frame.
        fakeclock.now += 1000;
        WaitForTics();
        EXPECT_EQ(elapsedtics, 10);
        EXPECT_EQ(frametic, before + 10);
        EXPECT_EQ(ReadGameClock(), before + 10);
        *flag = 0;
    }
    fakeclock.now += 1000;
    int32_t before = frametic;
    WaitForTics();
    EXPECT_EQ(elapsedtics, 35);
    EXPECT_EQ(frametic, before + 35);
}

TEST_F(WaitTest, AClockSetBackCountsAsOneTic)
{
    frametic = 1000;
    // The difference would be -990. One tic is reported instead, and frametic follows the clock
    // down to 10.
    SetGameClock(10);
    WaitForTics();
    EXPECT_EQ(elapsedtics, 1);
    EXPECT_EQ(frametic, 10);
}

TEST(DetailTuner, SlowFramesHalveTheDetailAndFastOnesRestoreIt)
{
    const struct
    {
        int32_t tics;
        int32_t shift;
    } steps[] = {
        {2, 0}, {2, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 1}, {9, 2}, {1, 1}, {1, 0}, {1, 0},
    };
    // The ring carries frame times from call to call, so the steps depend on their order. Four
    // frames of 5 tics change nothing and the fifth raises the shift; afterwards each fast frame
    // lowers it by one until it reaches 0.
    for (int32_t &slot : detailring)
    {
        slot = 0x10000;
    }
    detailringindex = 0;
    viewdetailshift = 0;
    int32_t n = 0;
    for (const auto &s : steps)
    {
        elapsedtics = s.tics;
        TuneDetailLevel();
        EXPECT_EQ(viewdetailshift, s.shift) << "step " << n;
        EXPECT_EQ(detailringindex, (n + 1) % 3);
        n++;
    }
    // A very long stall does not wrap the frame time.
    elapsedtics = 100000;
    TuneDetailLevel();
    EXPECT_EQ(viewdetailshift, 1);
    // The ring has three slots, so 3 is the first index outside it.
    detailringindex = 3;
    EXPECT_FATAL(TuneDetailLevel(), "preindex out of range");
    detailringindex = 0;
    viewdetailshift = 0;
}

TEST(ScreenShake, EndsWhenItsTimeRunsOut)
{
    shaketime = 35;
    elapsedtics = 10;
    for (int32_t left : {25, 15, 5})
    {
        JitterDisplay();
        EXPECT_EQ(shaketime, left);
        // The direction varies from call to call, so any of the six offsets is accepted.
        EXPECT_TRUE(shakeoffset == 1 || shakeoffset == -1 || shakeoffset == 3 * SCREENWIDTH ||
                    shakeoffset == -3 * SCREENWIDTH || shakeoffset == 288 || shakeoffset == -288);
    }
    JitterDisplay();
    EXPECT_EQ(shaketime, SHAKE_NONE);
    // The offset is checked only after one more call, made when the time has already run out.
    JitterDisplay();
    EXPECT_EQ(shaketime, SHAKE_NONE);
    EXPECT_EQ(shakeoffset, 0);
}

TEST(DamageFlash, FadesBySixAFrameFromAtMostAHundred)
{
    damagecount = 250;
    damageflashon = 0;
    FadeDamageFlash();
    // 250 is first cut to 100, then loses 6. Sixteen more frames would take off 96, so the count
    // stops at 0 instead of -2. The flash stays on for that frame and goes off in the next.
    EXPECT_EQ(damagecount, 94);
    EXPECT_EQ(damageflashon, 1);
    for (int32_t i = 0; i < 16; i++)
    {
        FadeDamageFlash();
    }
    EXPECT_EQ(damagecount, 0);
    EXPECT_EQ(damageflashon, 1);
    FadeDamageFlash();
    EXPECT_EQ(damageflashon, 0);
}

TEST(PixelPrimitives, ColumnStretchersStepDownTheScreen)
{
    std::vector<uint8_t> source(64);
    for (int32_t i = 0; i < 64; i++)
    {
        source[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> page(SCREENWIDTH * 8, 0xEE);
    stretchstart = 3 << 16;
    stretchstep = 0x18000;
    StretchColumn(4, source.data(), page.data() + 2);
    // Positions are 3, 4.5, 6 and 7.5 with the fraction dropped.
    const uint8_t stretched[4] = {3, 4, 6, 7};
    for (int32_t r = 0; r < 4; r++)
    {
        EXPECT_EQ(page[r * SCREENWIDTH + 2], stretched[r]) << r;
    }
    EXPECT_EQ(page[4 * SCREENWIDTH + 2], 0xEE);
    // Begins at source row 0 whatever stretchstart holds: 0, 1.5 and 3 give rows 0, 1 and 3.
    StretchColumnFromTop(3, source.data(), page.data() + 5);
    EXPECT_EQ(page[5], 0);
    EXPECT_EQ(page[SCREENWIDTH + 5], 1);
    EXPECT_EQ(page[2 * SCREENWIDTH + 5], 3);
    stretchstart = 0;
    stretchstep = 0x10000;
}

TEST(PixelPrimitives, RotatedRowsSampleTheCopyAndFallBackOutsideIt)
{
    std::vector<uint8_t> copy(512 * 256);
    for (int32_t i = 0; i < 512 * 256; i++)
    {
        // The remainder never exceeds 250, so the 255 set below is the only transparent pixel in
        // the copy.
        copy[i] = static_cast<uint8_t>(i % 251);
    }
    // The first pixel is what the unmasked drawer writes for a position outside the 512 by 256
    // copy, so it gets a value the test can recognise.
    copy[0] = 7;
    copy[1 * 512 + 510] = 255;
    uint8_t row[6];
    memset(row, 0xEE, sizeof(row));
    rotx = 509u << 16;
    roty = 1u << 16;
    rotxstep = 1u << 16;
    rotystep = 0;
    DrawRotatedRow(4, row, copy.data());
    EXPECT_EQ(row[0], copy[512 + 509]);
    EXPECT_EQ(row[1], 255);
    EXPECT_EQ(row[2], copy[512 + 511]);
    EXPECT_EQ(row[3], 7) << "x 512 is outside the copy";
    memset(row, 0xEE, sizeof(row));
    rotx = 509u << 16;
    DrawRotatedRowMasked(3, row, copy.data());
    EXPECT_EQ(row[0], copy[512 + 509]);
    EXPECT_EQ(row[1], 0xEE) << "255 leaves the pixel";
    // Negative positions are huge unsigned ones: outside too.
    rotx = static_cast<uint32_t>(-1 << 16);
    roty = 300u << 16;
    DrawRotatedRow(1, row, copy.data());
    EXPECT_EQ(row[0], 7);
}
} // namespace
