/*
 * Tests palette setting, gamma ramps, fades and nearest-colour search. The fixture installs a hook
 * that stores a copy of each palette sent out, and a fake clock, so a fade can be checked step by
 * step and by the time it took. Colours are six-bit (0 to 63) on the way in and on reading back,
 * but the hook sees them multiplied by 4. Tests share the global gammatable, gammaindex and
 * palettefaded, which the fixture resets before each test; palettefaded decides whether a fade-out
 * runs at all.
 */
#include <cstring>
#include <vector>

#include "core/kv_clock.h"
#include "core/kv_pal.h"
#include "core/kv_sqrt.h"
#include "core/kv_vid.h"
#include "kv_fakeclock.h"
#include "kv_testsupport.h"

namespace
{
// One entry for each call of the hook, oldest first. Tests clear it after their own setup so that
// the count covers just the call under test.
std::vector<std::vector<uint8_t>> coloursseen;

void RecordColours(const uint8_t *colours)
{
    // The bytes are copied, 256 entries of 3 components, so a later palette change cannot alter
    // what was recorded.
    coloursseen.emplace_back(colours, colours + 768);
}

// Since 7 and 64 share no factor, each run of 64 bytes holds every six-bit value once: byte 1 is
// 7, byte 9 is 63, byte 10 wraps to 6. A shifted or swapped component therefore shows up.
std::vector<uint8_t> RampPalette()
{
    std::vector<uint8_t> palette(768);
    for (int32_t k = 0; k < 768; k++)
    {
        palette[k] = static_cast<uint8_t>((k * 7) % 64);
    }
    return palette;
}

struct PaletteTest : ::testing::Test
{
    void SetUp() override
    {
        for (int32_t i = 0; i < NUMGAMMARAMPS * 64; i++)
        {
            // Every ramp maps a value to itself, so gamma changes nothing unless a test edits the
            // table.
            gammatable[i] = static_cast<uint8_t>(i & 63);
        }
        gammaindex = 0;
        palettefaded = 0;
        StartFakeClock();
        std::vector<uint8_t> black(768, 0);
        // Black is set before the hook goes in, so the starting palette is known and is not
        // recorded.
        VL_SetGammaPalette(black.data());
        coloursseen.clear();
        VL_SetColoursHook(RecordColours);
    }
    void TearDown() override
    {
        VL_SetColoursHook(nullptr);
        StopFakeClock();
    }
};
} // namespace

TEST_F(PaletteTest, GammaRampIsAppliedAndReadBack)
{
    // Ramp 3 brightens by 10; the other ramps stay identity.
    for (int32_t c = 0; c < 64; c++)
    {
        // The ramp saturates at 63: 50 becomes 60, while 53 and above all become 63.
        gammatable[3 * 64 + c] = static_cast<uint8_t>(c + 10 > 63 ? 63 : c + 10);
    }
    gammaindex = 3;
    std::vector<uint8_t> palette = RampPalette();
    VL_SetGammaPalette(palette.data());
    ASSERT_EQ(coloursseen.size(), 1u);
    uint8_t back[768];
    VL_ReadPalette6Bit(back);
    for (int32_t k = 0; k < 768; k++)
    {
        int32_t expected = palette[k] + 10 > 63 ? 63 : palette[k] + 10;
        // Byte 1 of the ramp palette is 7: gamma makes it 17, the hook sees 68, and reading back
        // gives 17 again.
        ASSERT_EQ(coloursseen[0][k], expected * 4) << k;
        ASSERT_EQ(back[k], expected) << k;
    }
}

TEST_F(PaletteTest, GammaIndexFromOutsideIsClampedToTheRamps)
{
    for (int32_t r = 0; r < NUMGAMMARAMPS; r++)
    {
        // Ramp r turns every value into r, so any byte read back names the ramp that was used.
        memset(gammatable + r * 64, r, 64);
    }
    std::vector<uint8_t> palette = RampPalette();
    struct Case
    {
        int32_t index;
        int32_t used;
    };
    for (Case c : {Case{42, 7}, Case{-5, 0}, Case{8, 7}, Case{5, 5}})
    {
        gammaindex = c.index;
        VL_SetGammaPalette(palette.data());
        uint8_t back[768];
        VL_ReadPalette6Bit(back);
        EXPECT_EQ(back[100], c.used) << c.index;
        // The clamped value is also written back to the global: 42 becomes 7 and -5 becomes 0.
        EXPECT_EQ(gammaindex, c.used);
    }
}

TEST_F(PaletteTest, SolidPaletteSkipsGamma)
{
    // Ramp 0, the one in use, now turns everything to 0, so a solid colour sent through gamma
    // would read back as black.
    memset(gammatable, 0, 64);
    VL_SolidPalette(63, 32, 1);
    uint8_t back[768];
    VL_ReadPalette6Bit(back);
    EXPECT_EQ(back[0], 63);
    EXPECT_EQ(back[766], 32);
    EXPECT_EQ(back[767], 1);
}

TEST_F(PaletteTest, TenStepFadeSetsTenPalettesThenTheSolidColour)
{
    std::vector<uint8_t> palette = RampPalette();
    VL_SetGammaPalette(palette.data());
    coloursseen.clear();
    uint32_t before = fakeclock.now;

    VL_FadeToColour(0, 255, 0, 0, 0, 10);

    ASSERT_EQ(coloursseen.size(), 11u);
    for (int32_t i = 0; i < 10; i++)
    {
        // A stride of 37 is not a multiple of 3, so the samples take in red, green and blue in
        // turn.
        for (int32_t k = 0; k < 768; k += 37)
        {
            // The division truncates toward zero. For byte 1, which starts at 7, step 3 is 7 +
            // (-21 / 10) = 5, seen by the hook as 20. Step 10 is not part of this loop: the solid
            // colour set after it ends the fade.
            int32_t expected = palette[k] + i * (0 - palette[k]) / 10;
            ASSERT_EQ(coloursseen[i][k], expected * 4) << "step " << i << " byte " << k;
        }
    }
    for (int32_t k = 0; k < 768; k++)
    {
        ASSERT_EQ(coloursseen[0][k], palette[k] * 4) << "the first step is the start palette";
    }
    EXPECT_EQ(coloursseen[10], std::vector<uint8_t>(768, 0));
    EXPECT_EQ(palettefaded, 1);
    EXPECT_EQ(fakeclock.now - before, 16u * 11u); // one sleep before the read-back and one per step

    coloursseen.clear();
    // palettefaded is 1 from the first fade, so this call returns without setting a palette or
    // sleeping.
    VL_FadeToColour(0, 255, 0, 0, 0, 10);
    EXPECT_TRUE(coloursseen.empty()) << "a second fade-out must do nothing";
    EXPECT_EQ(fakeclock.now - before, 16u * 11u);

    // Fading in clears palettefaded, which is what allows the next fade-out to run. Four steps and
    // the final palette make five sets.
    VL_FadeToPalette(0, 255, palette.data(), 4);
    EXPECT_EQ(coloursseen.size(), 5u);
    EXPECT_EQ(palettefaded, 0);
    coloursseen.clear();
    VL_FadeToColour(0, 255, 63, 63, 63, 2);
    EXPECT_EQ(coloursseen.size(), 3u) << "after a fade-in the fade-out runs again";
}

TEST_F(PaletteTest, FadeStepsOnlyTheChosenEntries)
{
    std::vector<uint8_t> palette = RampPalette();
    VL_SetGammaPalette(palette.data());
    coloursseen.clear();
    VL_FadeToColour(10, 19, 63, 0, 0, 4);
    ASSERT_EQ(coloursseen.size(), 5u);
    const std::vector<uint8_t> &step3 = coloursseen[3];
    for (int32_t e = 0; e < 256; e++)
    {
        for (int32_t c = 0; c < 3; c++)
        {
            int32_t k = e * 3 + c;
            int32_t target = c == 0 ? 63 : 0;
            // At step 3 of 4, the red of entry 10 starts at 18 and is 18 + 3 * 45 / 4 = 51; its
            // green starts at 25 and is 25 - 18 = 7. Entries outside 10 to 19 keep their start
            // values.
            int32_t expected =
                (e >= 10 && e <= 19) ? palette[k] + 3 * (target - palette[k]) / 4 : palette[k];
            ASSERT_EQ(step3[k], expected * 4) << "entry " << e;
        }
    }
    // The final palette is solid over every entry.
    EXPECT_EQ(coloursseen[4][0], 252);
    EXPECT_EQ(coloursseen[4][1], 0);
}

TEST_F(PaletteTest, FadeInEndsOnTheExactPalette)
{
    std::vector<uint8_t> palette = RampPalette();
    palettefaded = 1;
    VL_FadeToPalette(0, 255, palette.data(), 7);
    uint8_t back[768];
    VL_ReadPalette6Bit(back);
    // Equality over all 768 bytes leaves no room for a remainder from dividing by 7 steps.
    EXPECT_EQ(std::vector<uint8_t>(back, back + 768), palette);
    EXPECT_EQ(palettefaded, 0);
}

TEST_F(PaletteTest, FadeThroughBlackClearsTheLayoutArea)
{
    VL_SetupPage();
    VL_ClearBuffer(drawbuffer, 77);
    std::vector<uint8_t> palette = RampPalette();
    VL_FadeThroughBlack(palette.data(), 9); // 4 steps out, 4 in
    // Each half sets its four step palettes and then its exact end palette.
    EXPECT_EQ(coloursseen.size(), 5u + 5u);
    // The fill went to drawbuffer but the checks read showbuffer, so the cleared page must also
    // have been shown. These two pixels are opposite corners of the 320 by 200 area.
    EXPECT_EQ(showbuffer[0], 0);
    EXPECT_EQ(showbuffer[199 * rowbytes + 319], 0);
    // Only a wider screen has pixels outside that area: the first one to its right and the first
    // one below it must keep the fill.
    if (SCREENWIDTH > 320)
    {
        EXPECT_EQ(showbuffer[320], 77);
        EXPECT_EQ(showbuffer[200 * rowbytes], 77);
    }
}

TEST(PaletteConversion, LumpPalettesBecomeSixBit)
{
    std::vector<uint8_t> palette(768);
    for (int32_t k = 0; k < 768; k++)
    {
        // The cast wraps at 256, so byte 256 holds 0 again.
        palette[k] = static_cast<uint8_t>(k);
    }
    VL_PaletteTo6Bit(palette.data());
    EXPECT_EQ(palette[255], 63);
    EXPECT_EQ(palette[256], 0);
    // The conversion divides by 4 and drops the remainder: 7 becomes 1, not 2.
    EXPECT_EQ(palette[7], 1);
}

TEST(BestPaletteColour, PicksTheNearestEntryByWeightedDistance)
{
    std::vector<uint8_t> palette(768, 0);
    auto set = [&](int32_t i, uint8_t r, uint8_t g, uint8_t b)
    {
        palette[i * 3] = r;
        palette[i * 3 + 1] = g;
        palette[i * 3 + 2] = b;
    };
    for (int32_t i = 0; i < 256; i++)
    {
        set(i, 200, 200, 200);
    }
    set(5, 100, 0, 0);
    set(6, 0, 100, 0);
    set(9, 100, 0, 0); // same as 5: ties keep the lower index
    set(12, 50, 60, 70);

    // Entry 0 is light grey here, so 0 is not a match for black but the result when no entry is
    // near enough.
    EXPECT_EQ(BestPaletteColour(0, 0, 0, palette.data()), 0);
    EXPECT_EQ(BestPaletteColour(95, 5, 0, palette.data()), 5);
    EXPECT_EQ(BestPaletteColour(0, 90, 0, palette.data()), 6);
    EXPECT_EQ(BestPaletteColour(50, 60, 70, palette.data()), 12);
    // Each entry is 10 away from (70, 70, 70) in one component; the weights 3, 5, 2 decide.
    set(20, 80, 70, 70);
    set(21, 70, 80, 70);
    set(22, 70, 70, 80);
    // The differences are equal, so blue with the smallest weight wins; once entry 22 is grey
    // again, red is next.
    EXPECT_EQ(BestPaletteColour(70, 70, 70, palette.data()), 22);
    set(22, 200, 200, 200);
    EXPECT_EQ(BestPaletteColour(70, 70, 70, palette.data()), 20);
    EXPECT_EQ(BestPaletteColour(80, 20, 0, palette.data()), 5);
    // Nothing is nearer than twice the distance from black: the answer is 0.
    EXPECT_EQ(BestPaletteColour(4, 4, 4, palette.data()), 0);
}

TEST(BestPaletteColour, MatchTextColoursFindsTheBasicColours)
{
    std::vector<uint8_t> palette(768, 0);
    for (int32_t i = 0; i < 16; i++)
    {
        for (int32_t c = 0; c < 3; c++)
        {
            // The basic colours sit at entries 100 to 115, away from their own numbers, so a map
            // that merely copied the index would fail.
            palette[(100 + i) * 3 + c] = basiccolours[i][c];
        }
    }
    // basepalette is put back before the local vector it points to goes away.
    uint8_t *saved = basepalette;
    basepalette = palette.data();
    MatchTextColours();
    basepalette = saved;
    EXPECT_EQ(basiccolourmap[0], 0); // black is entry 0 already
    for (int32_t i = 1; i < 16; i++)
    {
        EXPECT_EQ(basiccolourmap[i], 100 + i) << i;
    }
}

namespace
{
// Stands in for the play frame: records each step and reports the tics it is told to.
struct fadesteps_t
{
    int32_t begun = 0;
    std::vector<int32_t> steps;
    std::vector<int32_t> passed; // tics each step reports, the last repeated
};
// Global because the two callbacks are plain functions and have no other way to reach the test's
// data.
fadesteps_t fadesteps;

void RecordFadeBegin(int32_t tics)
{
    fadesteps.begun = tics;
}

int32_t RecordFadeStep(int32_t tics, int32_t t)
{
    EXPECT_EQ(tics, fadesteps.begun);
    size_t n = fadesteps.steps.size();
    fadesteps.steps.push_back(t);
    // The n-th call reports passed[n], and calls beyond the end repeat the last value. passed must
    // hold at least one value whenever a step can run.
    return fadesteps.passed[n < fadesteps.passed.size() ? n : fadesteps.passed.size() - 1];
}
} // namespace

TEST_F(PaletteTest, FadeInPlayStepsColoursByTheTicsEachFrameTook)
{
    const struct
    {
        std::vector<int32_t> passed;
        std::vector<int32_t> steps;
    } cases[] = {
        {{1}, {0, 1, 2, 3}},
        {{2, 1}, {0, 2, 3}},
        {{0}, {0, 1, 2, 3}}, // a clock that stands still still moves the fade on
        {{9}, {0}},
    };
    for (const auto &c : cases)
    {
        std::vector<uint8_t> palette(768, 40);
        palettefaded = 0;
        VL_SetGammaPalette(palette.data());
        coloursseen.clear();
        fadesteps = {};
        fadesteps.passed = c.passed;
        playfadecalls = {RecordFadeBegin, RecordFadeStep};
        VL_FadeToColourInPlay(4, 252, 0, 128);
        playfadecalls = {nullptr, nullptr};
        EXPECT_EQ(fadesteps.begun, 4);
        EXPECT_EQ(fadesteps.steps, c.steps);
        ASSERT_EQ(coloursseen.size(), c.steps.size() + 1);
        for (size_t k = 0; k < c.steps.size(); k++)
        {
            int32_t t = c.steps[k];
            // The change per tic is a 16.16 fixed-point number. Green falls from 40 to 0 in 4
            // tics, 10 for each, so at t = 3 it is 10 and the hook sees 40.
            int32_t red = 40 + FixedMulRound((63 - 40) * 0x10000 / 4, t);
            int32_t green = 40 + FixedMulRound((0 - 40) * 0x10000 / 4, t);
            EXPECT_EQ(coloursseen[k][0], red * 4) << t;
            EXPECT_EQ(coloursseen[k][1], green * 4) << t;
        }
        EXPECT_EQ(coloursseen.back()[0], 252);
        EXPECT_EQ(coloursseen.back()[2], 128);
        EXPECT_EQ(palettefaded, 1);
    }
    coloursseen.clear();
    fadesteps = {};
    playfadecalls = {RecordFadeBegin, RecordFadeStep};
    // palettefaded is still 1 from the last case, so neither callback may run; passed is empty
    // here.
    VL_FadeToColourInPlay(4, 0, 0, 0);
    playfadecalls = {nullptr, nullptr};
    EXPECT_TRUE(coloursseen.empty()) << "a faded palette does not fade again";
    EXPECT_TRUE(fadesteps.steps.empty());
}

TEST_F(PaletteTest, FadeInPlayWithoutTheViewStepsOnlyThePalette)
{
    std::vector<uint8_t> palette(768, 40);
    VL_SetGammaPalette(palette.data());
    coloursseen.clear();
    // With no callbacks set the fade still takes one palette for each of its 3 tics, and then the
    // solid colour.
    VL_FadeToColourInPlay(3, 0, 0, 0);
    EXPECT_EQ(coloursseen.size(), 4u);
    EXPECT_EQ(palettefaded, 1);
}
