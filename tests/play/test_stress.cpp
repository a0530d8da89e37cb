// Many short sounds through the whole layer on SDL's dummy audio driver: the audio thread ends
// samples while the game thread plays, stops and takes voices over.
#include <gtest/gtest.h>

#include "SDL.h"

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_sound.h"
#include "soundlayer_fixture.h"
#include "soundtest.h"

namespace
{

class SoundStress : public ::testing::Test
{
  protected:
    // Each test starts the layer anew with eight voices, so the 1500 plays of the stress test have
    // to compete for them.
    void SetUp() override
    {
        InstallTestLumps(MakeSoundLayerLumps(true));
        SD_SetSoundDriver(nullptr);
        // SDL reads this variable when its audio starts, so it has to be set before SD_Startup.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fxmode = 6;
        numvoices = 8;
        numchannels = 2;
        numbits = 16;
        is8250option = 0;
        ASSERT_EQ(SD_Startup(0), 0) << FX_ErrorText(-1);
    }
    void TearDown() override
    {
        SD_Close();
        StopTestAudio();
        RemoveTestLumps();
    }
    // Waits for the mixer to end every sample; false when some voice never ends.
    bool WaitForSilence(int32_t milliseconds)
    {
        // Voices are checked before the first sleep, so a silent layer returns at once. A limit of
        // 5000 allows 1000 rounds; only the sleeps are counted, so the real wait can be longer.
        for (int32_t waited = 0; waited < milliseconds; waited += 5)
        {
            SD_ServiceSounds();
            bool busy = false;
            // Handles run from 1 to fxnumvoices, while fxvoices is indexed from 0.
            for (int32_t handle = 1; handle <= fxnumvoices; handle++)
            {
                busy = busy || SD_VoicePlaying(handle);
            }
            if (!busy)
            {
                return true;
            }
            SDL_Delay(5);
        }
        return false;
    }
};

TEST_F(SoundStress, NoVoiceOrLumpIsLeftStuck)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n)
    {
        // A fixed seed gives the same stream of numbers in each run. The upper half of the state
        // is used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int32_t played = 0;
    int32_t lasthandle = 0;
    for (int32_t i = 0; i < 1500; i++)
    {
        const soundid_t sound = static_cast<soundid_t>(next(PLAYABLESOUNDS));
        // The angle argument runs from -8 to 31 and the distance argument from -20 to 279, so
        // values below zero are covered too.
        const int32_t handle = SD_PlayAtAngle(sound, static_cast<int32_t>(next(40)) - 8,
                                              static_cast<int32_t>(next(300)) - 20);
        if (handle > 0)
        {
            played++;
            lasthandle = handle;
        }
        switch (next(8))
        {
        case 0:
            // The handle may still be 0, or its sound may have ended already; halting must cope
            // with both.
            SD_HaltSound(lasthandle);
            break;
        case 1:
            SD_ServiceSounds();
            SDL_Delay(1);
            break;
        default:
            break;
        }
    }
    // Without enough sounds started, the checks for leftovers below would prove nothing.
    EXPECT_GT(played, 300);
    ASSERT_TRUE(WaitForSilence(5000));

    EXPECT_EQ(FX_HeldSamples(), 0);
    EXPECT_EQ(FX_SoundsPlaying(), 0);
    for (int32_t voice = 0; voice < fxnumvoices; voice++)
    {
        EXPECT_EQ(fxvoices[voice].inuse, 0) << voice;
        EXPECT_EQ(fxvoices[voice].chunk, nullptr) << voice;
    }
    for (soundid_t sound = 0; sound < PLAYABLESOUNDS; sound++)
    {
        EXPECT_EQ(sounds[sound].count, 0) << sound;
        EXPECT_EQ(Z_BlockTag(lumpcache[SD_SoundLump(sound)]), PU_CACHE) << sound;
    }
}

TEST_F(SoundStress, ClosingWithVoicesPlayingBringsTheCountsDown)
{
    // Eight sounds fill the eight voices of SetUp, so each one must get a handle.
    for (soundid_t sound = 48; sound < 56; sound++)
    {
        ASSERT_GT(SD_PlayFlat(sound), 0);
    }
    // TearDown closes the layer once more, so a second SD_Close has to be harmless.
    SD_Close();
    for (soundid_t sound = 48; sound < 56; sound++)
    {
        EXPECT_EQ(sounds[sound].count, 0) << sound;
        EXPECT_EQ(Z_BlockTag(lumpcache[SD_SoundLump(sound)]), PU_CACHE) << sound;
    }
    EXPECT_EQ(FX_HeldSamples(), 0);
}

} // namespace
