// The generated sounds and songs through SDL_mixer's own decoders, on the dummy audio driver.
#ifdef KORV_HAVE_MKDATA
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "SDL_mixer.h"

#include "core/kv_fx.h"
#include "core/kv_music.h"
#include "kv_testsupport.h"
#include "lib/mk_sound.h"
#include "play/kv_sound.h"
#include "soundtest.h"

namespace
{

// Plays every non-empty generated lump through the real decoders without waiting between them. A
// positive handle shows that a lump was accepted; the waits at the end show that the voices finish
// unaided.
TEST(SampleData, EverySoundDecodesAndEndsByItself)
{
    ASSERT_EQ(StartTestAudio("dummy", 8, 2, 16), FX_Ok);
    std::vector<MkLump> lumps = MakeSoundLumps();
    const std::vector<MkLump> remote = MakeRemoteSoundLumps();
    lumps.insert(lumps.end(), remote.begin(), remote.end());
    int32_t decoded = 0;
    for (const MkLump &lump : lumps)
    {
        // An empty lump has nothing to decode and is left out of the count, which must still reach
        // the full number of local and remote sounds.
        if (lump.data.empty())
        {
            continue;
        }
        const int32_t handle =
            FX_PlayWAV3D(lump.data.data(), lump.data.size(), 0, 0, 0, 1, decoded);
        EXPECT_GT(handle, 0) << lump.name << ": " << FX_ErrorText(-1);
        decoded += handle > 0;
    }
    EXPECT_EQ(decoded, SD_NUMDIGITAL + SD_NUMREMOTE);
    // Handles 1 to 8 match the eight voices asked for at the start.
    for (int32_t handle = 1; handle <= 8; handle++)
    {
        EXPECT_TRUE(WaitForVoiceEnd(handle, 5000)) << handle;
    }
    StopTestAudio();
}

TEST(SampleData, SongsLoadInTheMusicPlayer)
{
    TempDir dir;
    char previous[4096];
    ASSERT_EQ(getcwd(previous, sizeof(previous)), previous);
    // Relative file names now lead into the temporary directory. The old directory is restored at
    // the end, before dir goes out of scope.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    ASSERT_EQ(StartTestAudio("dummy", 2, 2, 16), FX_Ok);
    ASSERT_EQ(MUSIC_Start(FX_DEVICE, 0x330), MUSIC_Ok);
    const std::vector<MkLump> lumps = MakeSongLumps();
    // Loading is slow with a large patch set: a looping song and a song played once.
    for (int32_t n : {10, 0})
    {
        // The loop argument is the reverse of playonce: song 10 loops and song 0 plays once.
        EXPECT_EQ(MUSIC_PlayMidi(lumps[n].data.data(), lumps[n].data.size(), !songs[n].playonce),
                  MUSIC_Ok)
            << lumps[n].name << ": " << MUSIC_ErrorText(-1);
        EXPECT_TRUE(MUSIC_IsPlaying()) << lumps[n].name;
    }
    MUSIC_Close();
    StopTestAudio();
    EXPECT_EQ(chdir(previous), 0);
}

} // namespace
#endif
