// The music manager over SDL_mixer's music player, on SDL's dummy audio driver.
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "SDL.h"
#include "SDL_mixer.h"

#include "core/kv_fx.h"
#include "core/kv_music.h"
#include "kv_testsupport.h"
#include "soundtest.h"

namespace
{

// The data directory is the current directory: each test works in a fresh one.
class MusicTest : public ::testing::Test
{
  protected:
    // Each test runs inside its own directory, because the music code writes tmpsong.mid by a
    // relative name. The old directory is saved first so that TearDown can go back to it.
    void SetUp() override
    {
        ASSERT_EQ(getcwd(previous, sizeof(previous)), previous);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override
    {
        // MUSIC_Close reports an error when the library is not started, so it is called only for
        // tests that left it running. The order matters: the music goes before the audio device it
        // plays through, and the working directory is restored before the dir member is destroyed.
        if (musiclibstarted)
        {
            MUSIC_Close();
        }
        StopTestAudio();
        EXPECT_EQ(chdir(previous), 0);
    }
    // The effects device has to be up first, since songs are refused without it; the music library
    // then starts on top of it.
    void StartAll()
    {
        ASSERT_EQ(StartTestAudio("dummy", 2, 2, 16), FX_Ok) << FX_ErrorText(-1);
        ASSERT_EQ(MUSIC_Start(FX_DEVICE, 0x330), MUSIC_Ok);
    }
    // Polls every 10 ms. The count adds up the requested sleeps, not measured time, so the real
    // wait can be longer than the limit. The result is asked afresh at the end, so a song that
    // stops during the last sleep still counts as stopped.
    bool WaitUntilStopped(int32_t milliseconds)
    {
        for (int32_t waited = 0; waited < milliseconds && MUSIC_IsPlaying(); waited += 10)
        {
            SDL_Delay(10);
        }
        return !MUSIC_IsPlaying();
    }
    TempDir dir;
    char previous[4096];
    // The short song is for tests that let it play out or replace another song; the long one is
    // still playing when a test looks at it.
    std::vector<uint8_t> song = MakeTestMidi(4);
    std::vector<uint8_t> longsong = MakeTestMidi(200);
};

TEST_F(MusicTest, StartAndCloseFollowTheLibraryRules)
{
    // A refused card leaves the library closed, which is why the MUSIC_Close after it fails too.
    // Passing -1 to MUSIC_ErrorText gives the text of the latest failure instead of that of a
    // fixed code.
    EXPECT_EQ(MUSIC_Start(3, 0x330), MUSIC_Error);
    EXPECT_STREQ(MUSIC_ErrorText(MUSIC_Error), "Card not found.");
    EXPECT_EQ(MUSIC_Close(), MUSIC_Error);
    EXPECT_STREQ(MUSIC_ErrorText(-1), "Music system is not currently initialized.");
    EXPECT_EQ(MUSIC_Start(FX_DEVICE, 0x330), MUSIC_Ok);
    EXPECT_EQ(MUSIC_Start(FX_DEVICE, 0x330), MUSIC_Error);
    EXPECT_STREQ(MUSIC_ErrorText(-1), "Music system is already initialized.");
    MUSIC_SetContext(3);
    EXPECT_EQ(MUSIC_GetContext(), 3);
    EXPECT_EQ(MUSIC_Close(), MUSIC_Ok);
    // Closing resets the context, here from 3 back to 0.
    EXPECT_EQ(MUSIC_GetContext(), 0);

    // The position in this array is the error code, from 0 to 9, so the order of the texts must
    // not change.
    const char *texts[] = {"OK; no error.",
                           "Incorrect sound library version.",
                           "General sound card error.",
                           "MPU401 error.",
                           "Invalid sound card.",
                           "MIDI error.",
                           "Task Manager error.",
                           "FM not detected error.",
                           "DPMI error.",
                           "Unknown error."};
    for (int32_t n = 0; n <= 9; n++)
    {
        EXPECT_STREQ(MUSIC_ErrorText(n), texts[n]) << n;
    }
}

TEST_F(MusicTest, WithoutTheEffectsDeviceNothingPlays)
{
    ASSERT_EQ(MUSIC_Start(FX_DEVICE, 0x330), MUSIC_Ok);
    // The library itself starts without the effects device; the missing device is only reported
    // once a song is halted or played.
    EXPECT_EQ(MUSIC_Halt(), MUSIC_Error);
    EXPECT_STREQ(MUSIC_ErrorText(-1), "Need FX system initialized, too. Sorry.");
    EXPECT_EQ(MUSIC_PlayMidi(song.data(), song.size(), 1), MUSIC_Error);
    EXPECT_FALSE(MUSIC_IsPlaying());
    // The file is still written.
    EXPECT_EQ(ReadTextFile("tmpsong.mid"), std::string(song.begin(), song.end()));
}

TEST_F(MusicTest, EachSongOverwritesTheTemporaryFile)
{
    StartAll();
    ASSERT_EQ(MUSIC_PlayMidi(longsong.data(), longsong.size(), 1), MUSIC_Ok) << MUSIC_ErrorText(-1);
    EXPECT_TRUE(MUSIC_IsPlaying());
    EXPECT_EQ(ReadTextFile("tmpsong.mid"), std::string(longsong.begin(), longsong.end()));
    ASSERT_EQ(MUSIC_PlayMidi(song.data(), song.size(), 1), MUSIC_Ok);
    // The whole file is compared, so bytes left over from the long song would fail here as well as
    // a wrong beginning.
    EXPECT_EQ(ReadTextFile("tmpsong.mid"), std::string(song.begin(), song.end()));
    EXPECT_TRUE(MUSIC_IsPlaying());
    EXPECT_EQ(MUSIC_Halt(), MUSIC_Ok);
    EXPECT_FALSE(MUSIC_IsPlaying());
    EXPECT_FALSE(MUSIC_SongLoaded());
}

TEST_F(MusicTest, AnUnwritableTemporaryFileTurnsTheMusicOffWithAnError)
{
    StartAll();
    ASSERT_EQ(MUSIC_PlayMidi(longsong.data(), longsong.size(), 1), MUSIC_Ok);
    // A directory in the way fails the write even for root.
    ASSERT_EQ(mkdir("tmpsong.mid.dir", 0755), 0);
    // A directory cannot be renamed over a regular file, so the song file has to be removed first.
    ASSERT_EQ(unlink("tmpsong.mid"), 0);
    ASSERT_EQ(rename("tmpsong.mid.dir", "tmpsong.mid"), 0);
    EXPECT_EQ(MUSIC_PlayMidi(song.data(), song.size(), 1), MUSIC_Error);
    EXPECT_STREQ(MUSIC_ErrorText(-1), "Could not write tmpsong.mid.");
    // The long song was playing when the write failed. The failed call must drop it as well, not
    // leave the old music running.
    EXPECT_FALSE(MUSIC_IsPlaying());
    EXPECT_FALSE(MUSIC_SongLoaded());
}

TEST_F(MusicTest, ASongThatPlaysOnceEnds)
{
    StartAll();
    // The last argument 0 plays the song once; the tests that need it to go on pass 1.
    ASSERT_EQ(MUSIC_PlayMidi(song.data(), song.size(), 0), MUSIC_Ok) << MUSIC_ErrorText(-1);
    EXPECT_TRUE(MUSIC_IsPlaying());
    EXPECT_TRUE(WaitUntilStopped(5000));
}

TEST_F(MusicTest, PauseResumeAndAResumeThatStops)
{
    StartAll();
    ASSERT_EQ(MUSIC_PlayMidi(longsong.data(), longsong.size(), 1), MUSIC_Ok);
    MUSIC_PauseSong();
    EXPECT_TRUE(Mix_PausedMusic());
    MUSIC_Resume();
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_TRUE(MUSIC_IsPlaying());
    // Not paused: the song stops but stays loaded.
    MUSIC_Resume();
    EXPECT_FALSE(MUSIC_IsPlaying());
    EXPECT_TRUE(MUSIC_SongLoaded());
}

TEST_F(MusicTest, FadeOutTakesItsTimeWhateverTheVolume)
{
    StartAll();
    MUSIC_SetVolumeLevel(200);
    EXPECT_EQ(MUSIC_GetVolumeLevel(), 200);
    ASSERT_EQ(MUSIC_PlayMidi(longsong.data(), longsong.size(), 1), MUSIC_Ok);
    const Uint32 start = SDL_GetTicks();
    // The song must end after the fade even though the first argument is 77, not 0.
    EXPECT_EQ(MUSIC_FadeOut(77, 200), MUSIC_Ok);
    EXPECT_TRUE(MUSIC_IsFading());
    EXPECT_TRUE(WaitUntilStopped(3000));
    // The fade is asked to take 200 ms; the lower bound of 150 lets it end slightly early but
    // catches a song cut off at once.
    EXPECT_GE(SDL_GetTicks() - start, 150u);
    EXPECT_FALSE(MUSIC_IsFading());
}

TEST_F(MusicTest, SongPositionsAreAlwaysZero)
{
    songposition_t position;
    // The fields are filled with a nonzero pattern so that the zeros below can only come from
    // MUSIC_GetSongPosition.
    memset(&position, 0xAB, sizeof(position));
    MUSIC_SetSongTime(5000);
    MUSIC_GetSongPosition(&position);
    EXPECT_EQ(position.tickposition, 0u);
    EXPECT_EQ(position.milliseconds, 0u);
    EXPECT_EQ(position.tick, 0u);
}

TEST_F(MusicTest, StoppingTheEffectsDeviceTakesTheSong)
{
    StartAll();
    ASSERT_EQ(MUSIC_PlayMidi(longsong.data(), longsong.size(), 1), MUSIC_Ok);
    // The device is stopped with no MUSIC_Halt or MUSIC_Close before it, so the song has to be
    // released by FX_Stop itself.
    EXPECT_EQ(FX_Stop(), FX_Ok);
    EXPECT_FALSE(MUSIC_SongLoaded());
    EXPECT_FALSE(MUSIC_IsPlaying());
}

} // namespace
