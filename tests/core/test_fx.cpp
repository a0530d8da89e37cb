// The effects manager over SDL_mixer, on SDL's dummy audio driver where it needs a device.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SDL.h"
#include "SDL_mixer.h"

#include "core/kv_fx.h"
#include "core/kv_wad.h"
#include "kv_testsupport.h"
#include "soundtest.h"

namespace
{

// Zero and positive numbers look up fixed library texts, while -1 and -2 return whatever error or
// warning was stored last. The tests below rely on this to learn why a call failed. 7 and -3 stand
// for numbers the table does not know, one past each end.
TEST(FxErrors, LibraryNumbersAndStoredTexts)
{
    struct
    {
        int32_t number;
        const char *text;
    } cases[] = {
        {0, "OK; no error."},       {1, "Incorrect sound library version."},
        {2, "SoundBlaster Error."}, {3, "General sound card error."},
        {4, "Invalid sound card."}, {5, "Multiple voc error."},
        {6, "DPMI error."},         {7, "Unknown error."},
        {-3, "Unknown error."},
    };
    for (const auto &c : cases)
    {
        EXPECT_STREQ(FX_ErrorText(c.number), c.text) << c.number;
    }
    FX_SetErrorText("an error");
    FX_SetWarningText("a warning");
    EXPECT_STREQ(FX_ErrorText(-1), "an error");
    EXPECT_STREQ(FX_ErrorText(-2), "a warning");

    // A text of 120 characters reads back as its first 79, so longer messages are cut at the end
    // and must put what matters first.
    const std::string longtext(120, 'x');
    FX_SetErrorText(longtext.c_str());
    EXPECT_EQ(std::string(FX_ErrorText(-1)), std::string(79, 'x'));
}

// Each row spoils one argument and keeps the others acceptable, so the text proves which check
// refused the call. The row {8, 9, 2, 16}, for instance, can only fail on its 9 voices.
TEST(FxErrors, StartRejectsBadArgumentsBeforeOpeningAnything)
{
    struct
    {
        int32_t device, voices, channels, bits;
        const char *text;
    } cases[] = {
        {3, 4, 2, 16, "Card not found."},
        {8, 9, 2, 16, "Invalid number of voices to mix (must be 0-8)."},
        {8, -1, 2, 16, "Invalid number of voices to mix (must be 0-8)."},
        {8, 4, 3, 16, "Invalid number of channels (must be 1 or 2)."},
        {8, 4, 2, 12, "Invalid sample size (must be 8 or 16)."},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(FX_Start(c.device, c.voices, c.channels, c.bits, 11025), FX_Error);
        EXPECT_STREQ(FX_ErrorText(FX_Error), c.text);
        // A refused start must leave the system closed, or the FX_Stop below would find something
        // to stop instead of reporting an error.
        EXPECT_EQ(fxstarted, 0);
    }
    EXPECT_EQ(FX_Stop(), FX_Error);
    EXPECT_STREQ(FX_ErrorText(FX_Error), "Sound system is not currently initialized.");
}

TEST(FxErrors, CardSetupAndPlaceholders)
{
    fx_device limits = {};
    EXPECT_EQ(FX_SetupCard(8, &limits), FX_Ok);
    EXPECT_EQ(limits.MaxVoices, 8);
    EXPECT_EQ(limits.MaxSampleBits, 16);
    EXPECT_EQ(limits.MaxChannels, 2);
    EXPECT_EQ(FX_SetupCard(6, &limits), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "Card not found.");
    // Card 8 is accepted above, so the null pointer is the only thing left to refuse here. It has
    // to be reported, not written through.
    EXPECT_EQ(FX_SetupCard(8, nullptr), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "fx_device is NULL in FX_SetupCard!");
    fx_blaster_config blaster = {};
    EXPECT_EQ(FX_NoBlasterCard(&blaster), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "No SoundBlaster cards available.");

    // One byte is enough for the raw plays, because each of these calls is expected to fail with a
    // fixed text that names it.
    const uint8_t byte = 0;
    EXPECT_EQ(FX_PlayRaw(&byte, 1, 11025, 0, 255, 255, 255, 1, 0), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "FX_PlayRaw() ... NOT IMPLEMENTED!");
    EXPECT_EQ(FX_PlayLoopedRaw(&byte, 1, &byte, &byte, 11025, 0, 255, 255, 255, 1, 0), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "FX_PlayLoopedRaw() ... NOT IMPLEMENTED!");
    EXPECT_EQ(FX_StartDemandFeedPlayback(nullptr, 7000, 0, 255, 255, 255, 1, 0), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "FX_StartDemandFeedPlayback() ... NOT IMPLEMENTED!");
    EXPECT_EQ(FX_StartRecording(7000, nullptr), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "FX_StartRecording() ... NOT IMPLEMENTED!");
    // Only the stored text is looked at here. FX_StopRecord reports through the same error slot as
    // the calls above, so the text must have replaced that of FX_StartRecording.
    FX_StopRecord();
    EXPECT_STREQ(FX_ErrorText(-1), "FX_StopRecord() ... NOT IMPLEMENTED!");
}

TEST(FxErrors, ReverbIsOnlyStored)
{
    // The first call brings the level to 0 whatever ran before, so the second sets a value that is
    // already held. Setting the same level again must leave the stored warning alone; only a
    // change, such as the 90 below, stores a new one.
    FX_SetReverbLevel(0);
    FX_SetWarningText("");
    FX_SetReverbLevel(0);
    EXPECT_STREQ(FX_ErrorText(-2), "");
    FX_SetReverbLevel(90);
    EXPECT_EQ(FX_GetReverbLevel(), 90);
    EXPECT_STREQ(FX_ErrorText(-2), "reverb filter is not yet implemented!");
    FX_SetFastReverbLevel(30);
    EXPECT_STREQ(FX_ErrorText(-2), "fast reverb filter is not yet implemented!");
    // Closed, the longest delay is 256.
    FX_SetReverbDelay(10);
    // The delay of 10 is raised and the 5000 below is lowered to the same 256, so while the system
    // is closed the shortest and longest delays coincide.
    EXPECT_EQ(FX_GetReverbDelay(), 256);
    FX_SetReverbDelay(5000);
    EXPECT_EQ(FX_GetReverbDelay(), 256);
    EXPECT_STREQ(FX_ErrorText(-2), "reverb delay is not yet implemented!");
}

// The log is looked for once per process: each case runs in a fresh one.
TEST(FxDebugLog, WritesTaggedLinesToTheNamedFile)
{
    // The threadsafe style starts the test program anew for each death test instead of merely
    // forking it, so a log lookup already made by the parent is not inherited by the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs the test again, so the file is named the same in both.
    const char *log = "fxdebug.log";
    // Lines left by an earlier run must not mix with the new ones. The child passes here as well,
    // before it reaches its own statement and opens the log.
    remove(log);
    EXPECT_EXIT(
        {
            setenv("BRAXSND_DEBUG", log, 1);
            fx_device limits;
            FX_SetupCard(2, &limits);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Refusing card 2 writes two lines in this order: the error text as it is stored, in brackets,
    // and then the explanation. The comparison is exact, so any additional log line on this path
    // breaks it.
    EXPECT_EQ(ReadTextFile(log), "BRAXSND: Error message set to [Card not found.].\n"
                                 "BRAXSND: We pretend to be an Ensoniq SoundScape only.\n");
    // Only the parent gets this far, since the child leaves through exit inside the statement
    // above.
    remove(log);
}

TEST(FxDebugLog, DashMeansStandardOutputAndABadNameWarns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test matches its pattern against the child's standard error only, so standard output
    // has to be sent there before the log writes its first line. The 9 voices are refused without
    // opening a device, yet the INIT line still shows the arguments as they were given.
    EXPECT_EXIT(
        {
            RedirectStdoutToStderr();
            setenv("BRAXSND_DEBUG", "-", 1);
            FX_Start(8, 9, 2, 16, 11025);
            exit(0);
        },
        ::testing::ExitedWithCode(0),
        "BRAXSND: INIT! card=>8, voices=>9, chan=>2, bits=>16, rate=>11025u...\n");
    // A log that cannot be opened costs only a warning on standard error. The call goes on and the
    // process still ends with code 0.
    EXPECT_EXIT(
        {
            setenv("BRAXSND_DEBUG", "/nonexistent/dir/snd.log", 1);
            FX_SetupCard(8, nullptr);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "BRAXSND: -WARNING- Could not open debug file!");
}

// One row for FX_Levels3D: direction and distance go in, and the other three are the levels
// expected back. Directions count 32 steps round the listener, so 40 is the same as 8.
struct levelcase_t
{
    int32_t direction, distance, left, right, volume;
};

class FxOpen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a device. The three
        // voices asked for here are what the tests count on: handles 1 to 3 are valid, 4 is not,
        // and handle n is fxvoices[n - 1].
        ASSERT_EQ(StartTestAudio("dummy", 3, 2, 16), FX_Ok) << FX_ErrorText(-1);
        FX_SetFinishedCallback(Finished);
        // The list is static and outlives each test object, so values from the test before would
        // still be in it.
        finished.clear();
    }
    void TearDown() override
    {
        StopTestAudio();
        // Runs after every test of this fixture, so a decoded sample that some path forgets to
        // release fails the test that used it.
        EXPECT_EQ(FX_HeldSamples(), 0);
    }
    // The callback receives a value but no object, so it has to be static and write to a static
    // list. The order of the list is the order in which the sounds were reported as ended.
    static void Finished(int32_t value)
    {
        finished.push_back(value);
    }
    static std::vector<int32_t> finished;

    // Lasts far longer than any test.
    std::vector<uint8_t> longsample = MakeTestWav(11025 * 20, 8);
    // 300 frames are about 27 ms at 11025 frames a second, short enough for a test to wait for the
    // end.
    std::vector<uint8_t> shortsample = MakeTestWav(300, 16);

    // Returns the voice handle, counted from 1, or FX_Error if no voice can be claimed for this
    // priority. The value is what Finished receives when the sound ends, so give each sound its
    // own value to tell them apart.
    int32_t PlayLong(int32_t priority, int32_t value)
    {
        return FX_PlayWAV3D(longsample.data(), longsample.size(), 0, 0, 0, priority, value);
    }
};
std::vector<int32_t> FxOpen::finished;

TEST_F(FxOpen, PanTableAndThreeDLevels)
{
    const levelcase_t cases[] = {
        {8, 0, 0, 255, 255},    // right only
        {24, 0, 255, 0, 255},   // left only
        {0, 0, 255, 255, 255},  // ahead
        {16, 0, 255, 255, 255}, // behind
        {31, 0, 255, 255, 255}, // as ahead
        {8, 255, 0, 0, 0},      // the last distance step is silent
        {8, 300, 0, 0, 0},      // farther is the same
        {24, -10, 0, 246, 245}, // behind: like direction 8 at 10
        {-8, 0, 255, 0, 255},   // negative directions wrap
        {-24, 0, 0, 255, 255},  {40, 0, 0, 255, 255},
    };
    for (const levelcase_t &c : cases)
    {
        int32_t left, right, volume;
        FX_Levels3D(c.direction, c.distance, &left, &right, &volume);
        EXPECT_EQ(left, c.left) << c.direction << " " << c.distance;
        EXPECT_EQ(right, c.right) << c.direction << " " << c.distance;
        EXPECT_EQ(volume, c.volume) << c.direction << " " << c.distance;
    }
    // A negative distance means the opposite direction at the positive distance: 8 at -10 becomes
    // 8 + 16 = 24 at 10. This is the mirror of the {24, -10} row above.
    int32_t l1, r1, v1, l2, r2, v2;
    FX_Levels3D(8, -10, &l1, &r1, &v1);
    FX_Levels3D(24, 10, &l2, &r2, &v2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);

    // The right level falls by 32 a step from 224 to 64, drops to 0 at directions 23 and 24, and
    // climbs again to 255 at 31. The two halves are not mirror images, so do not replace the list
    // with a symmetric formula.
    const int32_t rightlevels[] = {224, 192, 160, 128, 96,  64,  0,  0,
                                   64,  96,  128, 160, 192, 224, 255};
    for (int32_t direction = 17; direction <= 31; direction++)
    {
        EXPECT_EQ(pantable[direction][0][0], 255) << direction;
        EXPECT_EQ(pantable[direction][0][1], rightlevels[direction - 17]) << direction;
    }
    for (int32_t direction = 0; direction <= 16; direction++)
    {
        EXPECT_EQ(pantable[direction][0][1], 255) << direction;
    }
}

TEST_F(FxOpen, ClaimTakesAFreeVoiceThenTheOldestAtOrBelowThePriority)
{
    const int32_t a = PlayLong(5, 10);
    // The pauses give the voices different start times. Without them, which of the two voices at
    // priority 5 is the oldest would depend on how a tie is broken.
    SDL_Delay(2);
    const int32_t b = PlayLong(5, 11);
    SDL_Delay(2);
    const int32_t c = PlayLong(7, 12);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);

    // Copies, not references, so that the loop below compares with the state before the questions
    // were asked.
    const voice_t before[3] = {fxvoices[0], fxvoices[1], fxvoices[2]};
    // The voices hold priorities 5, 5 and 7. A request at 4 is below all of them, while 5 is
    // enough because an equal priority may take a voice over.
    EXPECT_FALSE(FX_CanClaimVoice(4));
    EXPECT_TRUE(FX_CanClaimVoice(5));
    EXPECT_TRUE(FX_CanClaimVoice(16));
    for (int32_t i = 0; i < 3; i++)
    {
        // Asking changes nothing.
        EXPECT_EQ(fxvoices[i].inuse, 1);
        EXPECT_EQ(fxvoices[i].priority, before[i].priority);
        EXPECT_EQ(fxvoices[i].starttime, before[i].starttime);
        EXPECT_EQ(fxvoices[i].callbackval, before[i].callbackval);
        EXPECT_TRUE(FX_SoundActive(i + 1));
    }
    EXPECT_TRUE(finished.empty());

    // The refused play must not end any sound either: the list checked below holds only the 10 of
    // the next, successful claim.
    EXPECT_EQ(PlayLong(4, 20), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "No available channels");

    // Equal priority: the voice started longest ago; its sound is told it ended first.
    EXPECT_EQ(PlayLong(5, 21), 1);
    ASSERT_EQ(finished, std::vector<int32_t>{10});
    // The list shows the old 10 while the voice already holds 21, so the old value has to be
    // reported before the new one replaces it.
    EXPECT_EQ(fxvoices[0].callbackval, 21);
    EXPECT_EQ(fxvoices[0].priority, 5);
    // SDL_mixer counts its channels from 0, so handle 1 is channel 0.
    EXPECT_TRUE(Mix_Playing(0));
    // Now voice 1 is the oldest at priority 5.
    EXPECT_EQ(PlayLong(6, 22), 2);
    // At or below priority 6 there are the sounds with values 21 and 11. The one with 11 started
    // earlier and gives way, and the one at priority 7 is out of reach.
    EXPECT_EQ(finished, (std::vector<int32_t>{10, 11}));
}

TEST_F(FxOpen, ASampleThatEndsFreesItsVoiceOnTheGameThread)
{
    // The VOC call is handed WAV data and still plays it, so the format must be found from the
    // bytes and not from the name of the function called.
    const int32_t handle = FX_PlayVOC3D(shortsample.data(), shortsample.size(), 0, 4, 30, 3, 77);
    ASSERT_EQ(handle, 1);
    EXPECT_NE(fxvoices[0].chunk, nullptr);
    ASSERT_TRUE(WaitForVoiceEnd(handle, 3000));
    EXPECT_EQ(finished, std::vector<int32_t>{77});
    EXPECT_EQ(fxvoices[0].inuse, 0);
    EXPECT_EQ(fxvoices[0].chunk, nullptr);
    EXPECT_EQ(FX_HeldSamples(), 0);
    // An ended sound's handle gives -1 and not the old 77, so -1 should not be used as a callback
    // value that has to be told apart.
    EXPECT_EQ(FX_VoiceCallbackValue(handle), -1);
    // Finished once only, however often it is asked.
    FX_ServiceVoices();
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(FxOpen, StoppingFinishesAtOnce)
{
    const int32_t a = PlayLong(3, 1);
    const int32_t b = PlayLong(3, 2);
    EXPECT_EQ(FX_VoiceCallbackValue(b), 2);
    // The callback has run by the time FX_StopVoice returns, with no call to FX_ServiceVoices in
    // between. A callback must therefore expect to be entered from inside a stop.
    EXPECT_EQ(FX_StopVoice(a), FX_Ok);
    EXPECT_EQ(finished, std::vector<int32_t>{1});
    EXPECT_FALSE(FX_SoundActive(a));
    EXPECT_TRUE(FX_SoundActive(b));
    EXPECT_EQ(FX_StopAllVoices(), FX_Ok);
    // Stopping everything adds only the 2. The voice already stopped is not reported a second
    // time.
    EXPECT_EQ(finished, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(FX_SoundsPlaying(), 0);
}

TEST_F(FxOpen, BadHandlesAndIdleVoicesAreWarnings)
{
    // 0 and 4 lie just outside the three valid handles. Handle 1 further down is valid but idle,
    // which is also a warning but has its own text.
    EXPECT_EQ(FX_StopVoice(0), FX_Warning);
    EXPECT_EQ(FX_StopVoice(4), FX_Warning);
    EXPECT_EQ(FX_Pan3D(9, 0, 0), FX_Warning);
    EXPECT_STREQ(FX_ErrorText(-2), "Invalid handle in FX_Pan3D().");
    EXPECT_EQ(FX_Pan3D(1, 0, 0), FX_Warning);
    EXPECT_STREQ(FX_ErrorText(-2), "voice is no longer playing in FX_Pan3D().");
    EXPECT_EQ(FX_SetPan(0, 1, 2, 3), FX_Warning);
    EXPECT_STREQ(FX_ErrorText(-2), "Invalid handle in doSetPan().");
    EXPECT_EQ(FX_SetPan(2, 1, 2, 3), FX_Warning);
    EXPECT_STREQ(FX_ErrorText(-2), "voice is no longer playing in doSetPan().");

    const int32_t handle = PlayLong(1, 0);
    EXPECT_EQ(FX_Pan3D(handle, 8, 0), FX_Ok);
    FX_SetErrorText("");
    // Rejected levels are an error text, not a failure.
    EXPECT_EQ(FX_SetPan(handle, 10, 300, 0), FX_Ok);
    EXPECT_STREQ(FX_ErrorText(-1), "Invalid argument to FX_SetPan().");
}

TEST_F(FxOpen, AnUndecodableSampleLeavesTheVoiceFree)
{
    const uint8_t junk[64] = {'C', 'r', 'a', 'p'};
    EXPECT_EQ(FX_PlayVOC3D(junk, sizeof(junk), 0, 0, 0, 1, 5), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "Couldn't decode voice sample.");
    EXPECT_EQ(FX_PlayWAV3D(junk, 0, 0, 0, 0, 1, 5), FX_Error);
    // The voice meant for the sample must be free again after a failed decode. The callback stays
    // silent, because a sound that never started has not ended.
    for (int32_t handle = 1; handle <= 3; handle++)
    {
        EXPECT_FALSE(FX_SoundActive(handle));
    }
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(FX_HeldSamples(), 0);
}

TEST_F(FxOpen, MasterVolumeAndStereoSwap)
{
    // SDL_mixer's own volume scale stops at 128, yet the level set here has to read back as 200.
    FX_SetMasterVolume(200);
    EXPECT_EQ(FX_GetMasterVolume(), 200);
    FX_SetStereoSwap(1);
    EXPECT_EQ(FX_GetStereoSwap(), 1);
    // Once open at 11025 frames a second the limit is half a second, 5512 frames after integer
    // division, instead of the 256 that holds while closed.
    EXPECT_EQ(FX_GetMaxReverbDelay(), 11025 / 2);
    FX_SetReverbDelay(100000);
    EXPECT_EQ(FX_GetReverbDelay(), 11025 / 2);
}

// The calls without a length need a cached lump to know where the sample ends.
class FxLumpPlay : public FxOpen
{
  protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so without the call there would be no device. The
        // same goes for TearDown below, which would lose the check for held samples.
        FxOpen::SetUp();
        // Lump 0 is a proper sample of 1000 frames. Lump 1 is three bytes that cannot be decoded.
        InstallTestLumps({{"SAMPLE", MakeTestWav(1000, 8)}, {"OTHER", {1, 2, 3}}});
    }
    void TearDown() override
    {
        RemoveTestLumps();
        FxOpen::TearDown();
    }
    // Returns the cached address itself. The calls without a length recognise a lump by where it
    // lies in memory, so a copy of the same bytes would not do.
    const uint8_t *Lump(int32_t n)
    {
        return static_cast<const uint8_t *>(lumpcache[n]);
    }
};

TEST_F(FxLumpPlay, LoopedPlaysCutTheSampleToTheLoop)
{
    struct
    {
        int32_t start, end, frames;
    } cases[] = {
        {100, 300, 200},  // the loop only
        {5000, 10, 1000}, // a start beyond the sample keeps it whole
        {-1, 10, 1000},
        {100, 99999, 900}, // the end is clamped
    };
    // With 1000 frames in the sample, 100 to 300 leaves 200 and 100 to 99999 leaves 1000 - 100 =
    // 900. The row {5000, 10} also shows the order of the checks: a start beyond the sample drops
    // the loop before its end is compared with its start.
    for (const auto &c : cases)
    {
        const int32_t handle = FX_PlayLooped2D(Lump(0), c.start, c.end, 0, 255, 255, 255, 1, 0);
        // Fatal on purpose: the handle is used as an index below, and an error result would reach
        // in front of the array.
        ASSERT_GT(handle, 0) << c.start;
        // 16-bit stereo frames.
        EXPECT_EQ(fxvoices[handle - 1].chunk->alen, static_cast<Uint32>(c.frames * 4)) << c.start;
        FX_StopVoice(handle);
    }
    EXPECT_EQ(FX_PlayLooped2D(Lump(0), 300, 100, 0, 255, 255, 255, 1, 0), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "Loop end is before loop start.");
    // A loop of no length is refused like a reversed one. Both failures must also give back the
    // sample and the voice, as the next checks show.
    EXPECT_EQ(FX_PlayLooped2D(Lump(0), 300, 300, 0, 255, 255, 255, 1, 0), FX_Error);
    EXPECT_EQ(FX_HeldSamples(), 0);
    for (int32_t handle = 1; handle <= 3; handle++)
    {
        EXPECT_FALSE(FX_SoundActive(handle));
    }
}

TEST_F(FxLumpPlay, PlaysWithoutALengthReadOnlyTheLump)
{
    const int32_t handle = FX_Play2D(Lump(0), 0, 255, 255, 255, 1, 3);
    EXPECT_GT(handle, 0);
    // The full 1000 frames show that the end of the sample was found from the lump, since the call
    // gave no length.
    EXPECT_EQ(fxvoices[handle - 1].chunk->alen, 1000u * 4);
    EXPECT_EQ(FX_Play3D(Lump(1), 0, 0, 0, 1, 4), FX_Error);
    // A proper WAV, but not in the lump cache. Nothing tells how far it may be read, so it is
    // refused with the same text as a sample that cannot be decoded.
    const std::vector<uint8_t> outside = MakeTestWav(100, 8);
    EXPECT_EQ(FX_PlayWAV(outside.data(), 0, 255, 255, 255, 1, 5), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "Couldn't decode voice sample.");
}

TEST(FxStop, VoicesStillPlayingAreFinishedWithTheCallback)
{
    // Static, so that the lambda below can use it without a capture. Only a lambda without
    // captures converts to a plain function pointer.
    static std::vector<int32_t> ended;
    ASSERT_EQ(StartTestAudio("dummy", 2, 1, 8), FX_Ok);
    EXPECT_EQ(fxstereo, 0);
    FX_SetFinishedCallback([](int32_t value) { ended.push_back(value); });
    const std::vector<uint8_t> sample = MakeTestWav(11025 * 20, 16);
    EXPECT_EQ(FX_PlayWAV3D(sample.data(), sample.size(), 0, 0, 0, 1, 40), 1);
    EXPECT_EQ(FX_PlayWAV3D(sample.data(), sample.size(), 0, 0, 0, 1, 41), 2);
    // The second start is refused before it touches anything: both sounds are still there for
    // FX_Stop to report.
    EXPECT_EQ(FX_Start(8, 2, 1, 8, 11025), FX_Error);
    EXPECT_STREQ(FX_ErrorText(-1), "Sound system is already initialized.");
    EXPECT_EQ(FX_Stop(), FX_Ok);
    EXPECT_EQ(ended, (std::vector<int32_t>{40, 41}));
    EXPECT_EQ(fxvoices, nullptr);
    // Stopping also forgets the callback, so it has to be set again after each start, as FxOpen
    // does in its SetUp.
    EXPECT_EQ(fxfinishedcallback, nullptr);
    EXPECT_EQ(FX_GetMaxReverbDelay(), 256);
    StopTestAudio();
}

} // namespace
