// The screen effects over the rotation copy: the rotate-and-zoom lands on its end picture, the
// screen saver keeps its picture in its box, the copy's border shows off its edges, and a
// shaking view is shown moved while its page stays still.
#include <cstring>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_rand.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "frontend/kv_titles.h"
#include "kv_fakeclock.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "view/kv_frame.h"
#include "world/kv_elev.h"

namespace
{
// Added to the fake clock on every sleep, so a test can make frames run late; TearDown puts it
// back to 0 so the delay can't leak into the next test.
uint32_t extrams = 0;

void SlowFrames()
{
    fakeclock.now += extrams;
}

struct TitlesTest : ::testing::Test
{
    void SetUp() override
    {
        StartViewSceneData();
        VL_SetupPage();
        StartFakeClock(1000);
        SetGameClock(0);
        fakeclock.onsleep = SlowFrames;
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, which leaves the test body before its own
        // clean-up; the saver and the rotation copy are therefore released here for every test.
        StopScreenSaver();
        FreeRotationScreen();
        StopFakeClock();
        extrams = 0;
    }
};

TEST_F(TitlesTest, RotateZoomEndsOnTheExactEndPicture)
{
    struct
    {
        int32_t a1, a2, s1, s2, n;
        uint32_t extra;
    } const cases[] = {
        {0, 2048, 0x4000, 2048, 26, 0},  // a level's first frame
        {0, 2048, 0x4000, 2048, 26, 40}, // frames over a tic long
        {0, 2048, 0x4000, 2048, 26, 97},
        {0, 1024, 2048, 0x20000, 105, 13},
        {0, 8192, 2048, 0x20000, 105, 60},
        {0, 0, 2048, 32, 35, 5},
        {0, 0, 2048, 32, 0, 0}, // no tics at all still ends
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.n * 1000 + static_cast<int32_t>(c.extra));
        extrams = c.extra;
        // The clock runs on from case to case, so the time taken is measured from here.
        const int32_t start = ReadGameClock();
        RotateZoomEffect(c.a1, c.a2, c.s1, c.s2, c.n);
        // Angles wrap at 2048 to the turn: an end angle of 2048 or 8192 must be left as 0, while
        // 1024 stays 1024.
        EXPECT_EQ(rotationlastangle, c.a2 & 2047);
        EXPECT_EQ(rotationlastscale, c.s2);
        EXPECT_EQ(rotationscreenactive, 0) << "the copy is freed";
        // Late frames may stretch the effect, but only in proportion: 26 tics with 40 extra may
        // take 31 + 31 * 40 / 28 = 75 tics, and with no extra 31.
        EXPECT_LE(ReadGameClock() - start,
                  c.n + 5 + (c.n + 5) * static_cast<int32_t>(c.extra) / 28);
    }
}

// A case for each seed of the local random numbers the saver starts from.
struct ScreenSaverTest : TitlesTest, ::testing::WithParamInterface<int32_t>
{
};

TEST_P(ScreenSaverTest, StaysInItsBox)
{
    // Uneven frame lengths, 20 tics to every ten steps, so the 1200 steps cover 2400 tics.
    const int32_t steps[] = {1, 1, 2, 1, 3, 1, 5, 1, 1, 4};
    const int32_t seed = GetParam();
    // The index is set before the start, because the saver draws its first values from there: 0,
    // 61 or 122.
    localrandomindex = seed * 61;
    StartScreenSaver();
    ASSERT_EQ(screensaveractive, 1);
    for (int32_t i = 0; i < 1200; i++)
    {
        elapsedtics = steps[i % 10];
        StepScreenSaver();
        const screensaver_t *s = screensaver;
        // The bounds lie 120 across and 60 down from the screen's centre at 160, 100, and they
        // must hold after every step, not just at the end.
        ASSERT_GE(s->x, 40);
        ASSERT_LE(s->x, 280);
        ASSERT_GE(s->y, 40);
        ASSERT_LE(s->y, 160);
        ASSERT_LE(s->dx, 8);
        ASSERT_GE(s->dx, -8);
        ASSERT_LE(s->dy, 8);
        ASSERT_GE(s->dy, -8);
        ASSERT_GE(s->waitx, 0);
        ASSERT_LT(s->waitx, 240);
        ASSERT_GE(s->waity, 0);
        ASSERT_LT(s->waity, 168);
        ASSERT_GE(s->angle, 0);
        ASSERT_LT(s->angle, 2048);
    }
    EXPECT_EQ(screensaver->phase, 1) << "the second phase has no end";
    StopScreenSaver();
    EXPECT_EQ(screensaveractive, 0);
    EXPECT_EQ(rotationscreenactive, 0);
    EXPECT_EQ(screensaver, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScreenSaverTest, ::testing::Values(0, 1, 2));

TEST_F(TitlesTest, PositionsOffTheCopyShowItsBorder)
{
    // Rows are 512 bytes apart. The inside is 5, the first two columns 9 and the border 200, so
    // the value drawn tells which part was read.
    std::vector<uint8_t> source(512 * 256, 5);
    source[0] = 200; // the border fill sits at the copy's corner
    for (int32_t y = 0; y < 256; y++)
    {
        source[y * 512 + 0] = 9; // first column
        source[y * 512 + 1] = 9;
    }
    // The loop has just overwritten the corner with 9, so the border value goes back in.
    source[0] = 200;
    struct
    {
        // Positions are 16.16 fixed point: -0x8000 is column -0.5, which must count as outside.
        // Rounded towards zero it would read column 0 and give 9. Likewise, column 600 wrapped at
        // 512 would read column 88 and give 5.
        int32_t x, y;
        uint8_t expected;
    } const cases[] = {
        {-0x8000, 3 << 16, 200},                                // half a pixel left of the copy
        {-(40 << 16), 3 << 16, 200}, {1 << 16, -0x10000, 200},  // above it
        {1 << 16, 3 << 16, 9},       {600 << 16, 3 << 16, 200}, // past the right edge
        {3 << 16, 300 << 16, 200},                              // below it
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.x);
        uint8_t out[2] = {1, 1};
        rotx = static_cast<uint32_t>(c.x);
        roty = static_cast<uint32_t>(c.y);
        rotxstep = 0;
        rotystep = 0;
        DrawRotatedRow(1, out, source.data());
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], 1) << "one pixel drawn";
        out[0] = 1;
        // The masked drawer gets the same start again, whatever the first one left in these
        // globals.
        rotx = static_cast<uint32_t>(c.x);
        roty = static_cast<uint32_t>(c.y);
        DrawRotatedRowMasked(1, out, source.data());
        EXPECT_EQ(out[0], c.expected);
    }
}

std::vector<uint8_t> shownpage;

void CapturePage(const uint8_t *page, const uint8_t *)
{
    // The bytes are copied so that they can still be compared once the present has returned.
    shownpage.assign(page, page + pagebytes);
}

TEST_F(TitlesTest, AShakingViewIsShownMovedAndItsPageKept)
{
    for (int32_t i = 0; i < pagebytes; i++)
    {
        // A pixel differs from its neighbour by 7 and from the one a row below by 2241, which is
        // 193 modulo 256, so a shift shows up in either direction.
        drawpagestart[i] = static_cast<uint8_t>(i * 7 + i / 320);
    }
    const std::vector<uint8_t> drawn(drawpagestart, drawpagestart + pagebytes);
    VL_SetPresentHook(CapturePage);
    shaketime = 100;
    elapsedtics = 1;
    PresentFrame();
    VL_SetPresentHook(nullptr);
    // The offset is saved, then the shake is switched off before the first ASSERT, which could
    // otherwise leave the globals shaking for later tests.
    const int32_t offset = shakeoffset;
    shaketime = SHAKE_NONE;
    shakeoffset = 0;
    ASSERT_NE(offset, 0);
    EXPECT_EQ(std::vector<uint8_t>(drawpagestart, drawpagestart + pagebytes), drawn)
        << "the page itself is kept still";
    ASSERT_EQ(static_cast<int32_t>(shownpage.size()), pagebytes);
    // A pixel in the middle of the page leaves room for an offset of either sign.
    const int32_t at = pagebytes / 2;
    EXPECT_EQ(shownpage[at], drawn[at + offset]);
    EXPECT_NE(shownpage, drawn);
}
// The screen as drawn before an effect: no pixel is the sentinel, none is 0.
constexpr uint8_t SENTINEL = 250;
std::vector<uint8_t> FillScreenPicture()
{
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            // The values run from 1 to 200: x 28, y 1 gives 1 + 199 = 200, still below the
            // sentinel.
            drawpagestart[y * rowbytes + x] = static_cast<uint8_t>(1 + (x * 7 + y * 3) % 200);
        }
    }
    return std::vector<uint8_t>(drawpagestart, drawpagestart + pagebytes);
}

int32_t SentinelPixels()
{
    int32_t n = 0;
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        for (int32_t x = 0; x < SCREENWIDTH; x++)
        {
            n += drawpagestart[y * rowbytes + x] == SENTINEL ? 1 : 0;
        }
    }
    return n;
}

// Each frame shown is counted for what the last frame left, then the page is made stale.
int32_t stalepixels = 0;
int32_t framesshown = 0;
void CountStaleAndSpoil(const uint8_t *, const uint8_t *)
{
    // The first frame isn't counted, since the page had not been spoiled before it. From the
    // second on, a sentinel still there is a pixel the effect failed to redraw.
    if (framesshown++ > 0)
    {
        stalepixels += SentinelPixels();
    }
    memset(drawpagestart, SENTINEL, pagebytes);
}

TEST_F(TitlesTest, TheTurnedScreenIsTheWholeScreenAndCoversItAll)
{
    const std::vector<uint8_t> picture = FillScreenPicture();
    StartScreenSaver();
    // The saver has taken its copy by now; with the page spoiled, a match below can only come from
    // that copy.
    memset(drawpagestart, SENTINEL, pagebytes);
    DrawRotatedScreen(160, 100, drawpagestart, 0, 2048, 0);
    EXPECT_EQ(std::vector<uint8_t>(drawpagestart, drawpagestart + pagebytes), picture)
        << "full size and straight, the copy is the screen it was taken from";
    for (int32_t i = 0; i < 200; i++)
    {
        memset(drawpagestart, SENTINEL, pagebytes);
        elapsedtics = 1 + i % 3;
        StepScreenSaver();
        ASSERT_EQ(SentinelPixels(), 0) << "step " << i;
    }
}

TEST_F(TitlesTest, TheRotateZoomEffectsRedrawEveryPixelOfEveryFrame)
{
    struct
    {
        int32_t a1, a2, s1, s2, n;
    } const cases[] = {
        {0, 2048, 0x4000, 2048, 26}, // a level's first frame
        {0, 0, 2048, 0x20000, 70},   // a death: the view shrinks away
        {0, 8192, 2048, 0x20000, 105},
        {0, 0, 2048, 32, 35},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.s2);
        // The hook leaves the page full of sentinels, so each case needs a fresh picture for the
        // effect to copy.
        FillScreenPicture();
        stalepixels = 0;
        framesshown = 0;
        VL_SetPresentHook(CountStaleAndSpoil);
        RotateZoomEffect(c.a1, c.a2, c.s1, c.s2, c.n);
        VL_SetPresentHook(nullptr);
        // Without several frames the stale count would be 0 for lack of anything to compare.
        EXPECT_GT(framesshown, 3);
        EXPECT_EQ(stalepixels, 0);
    }
}
} // namespace
