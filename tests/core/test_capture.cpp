// The mix as SDL's disk audio driver writes it: where a 3-D play is heard.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "core/kv_fx.h"
#include "kv_testsupport.h"
#include "soundtest.h"

namespace
{

struct peaks_t
{
    int32_t left = 0;
    int32_t right = 0;
};

// Plays a tone at a direction and distance and returns the loudest sample of each side of
// the 16-bit stereo mix.
// With one voice and a silent sample already on it, so the tone takes the voice over.
peaks_t CapturePlay(int32_t direction, int32_t distance, bool takeover = false)
{
    TempDir dir;
    const std::string file = dir.File("mix.raw");
    peaks_t peaks;
    EXPECT_EQ(StartTestAudio("disk", takeover ? 1 : 2, 2, 16, file.c_str()), FX_Ok)
        << FX_ErrorText(-1);
    if (!fxstarted)
    {
        return peaks;
    }
    const std::vector<uint8_t> silence = MakeTestWav(11025 * 20, 16, 0);
    if (takeover)
    {
        EXPECT_EQ(FX_PlayWAV3D(silence.data(), silence.size(), 0, 0, 0, 1, 0), 1);
    }
    const std::vector<uint8_t> tone = MakeTestWav(2000, 16);
    const int32_t handle = FX_PlayWAV3D(tone.data(), tone.size(), 0, direction, distance, 1, 0);
    EXPECT_EQ(handle, 1);
    EXPECT_TRUE(WaitForVoiceEnd(handle, 10000));
    StopTestAudio();

    const std::string mix = ReadTextFile(file);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(mix.data());
    for (size_t i = 0; i + 4 <= mix.size(); i += 4)
    {
        peaks.left = std::max(peaks.left, std::abs(static_cast<int32_t>(ReadLES16(p + i))));
        peaks.right = std::max(peaks.right, std::abs(static_cast<int32_t>(ReadLES16(p + i + 2))));
    }
    return peaks;
}

TEST(FxCapture, DirectionEightIsHeardOnTheRightOnly)
{
    const peaks_t peaks = CapturePlay(8, 0);
    EXPECT_EQ(peaks.left, 0);
    EXPECT_GT(peaks.right, 10000);
}

TEST(FxCapture, ATakenOverVoiceKeepsTheNewSoundsPanning)
{
    const peaks_t peaks = CapturePlay(8, 0, true);
    EXPECT_EQ(peaks.left, 0);
    EXPECT_GT(peaks.right, 10000);
}

TEST(FxCapture, DirectionTwentyFourIsHeardOnTheLeftOnly)
{
    const peaks_t peaks = CapturePlay(24, 0);
    EXPECT_GT(peaks.left, 10000);
    EXPECT_EQ(peaks.right, 0);
}

TEST(FxCapture, AheadIsCentredAndDistanceQuietens)
{
    const peaks_t near = CapturePlay(0, 0);
    EXPECT_GT(near.left, 10000);
    EXPECT_EQ(near.left, near.right);
    // Distance 128 is step 32: about half the level.
    const peaks_t far = CapturePlay(0, 128);
    EXPECT_NEAR(far.right * 2, near.right, near.right / 10);
    EXPECT_EQ(far.left, far.right);
}

} // namespace
