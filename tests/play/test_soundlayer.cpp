// The game's sound layer over a fake effects and music layer, with its lumps in memory.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testdate.h"
#include "kv_testsupport.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "soundlayer_fixture.h"
#include "world/kv_mapfile.h"

namespace
{

// Pins single entries of the table, many of them on either side of a change, so that an entry
// inserted or dropped by mistake shifts a value and shows up.
TEST(SoundTable, PrioritiesFlagsAndMissingLumps)
{
    struct
    {
        int32_t sound, priority;
    } priorities[] = {{0, 1},   {7, 1},   {8, 2},   {21, 5},   {23, 16},
                      {26, 6},  {50, 10}, {98, 3},  {128, 11}, {176, 3},
                      {225, 4}, {254, 5}, {255, 3}, {258, 16}, {273, 16}};
    for (const auto &c : priorities)
    {
        EXPECT_EQ(sounds[c.sound].priority, c.priority) << c.sound;
    }
    struct
    {
        int32_t sound, flags;
    } flags[] = {{47, 0},
                 {48, SD_SEVERAL},
                 {58, SD_SEVERAL},
                 {59, 0},
                 {18, SD_FIXEDPITCH},
                 {26, SD_FIXEDPITCH},
                 {121, SD_FIXEDPITCH},
                 {31, 0},
                 {32, SD_WAITDONE},
                 {36, SD_WAITDONE},
                 {42, SD_WAITDONE},
                 {157, SD_WAITDONE},
                 {176, SD_WAITDONE},
                 {177, 0}};
    // Flags are compared whole, so an extra flag fails too. Sounds 47 and 59 bracket the run ends
    // 48 and 58, where several instances are allowed.
    for (const auto &c : flags)
    {
        EXPECT_EQ(sounds[c.sound].flags, c.flags) << c.sound;
    }
    // An entry of -1 means that the bank has no lump for the sound. SD_SoundLump gives -1 for
    // these same two numbers.
    for (int32_t sound : {254, 273})
    {
        EXPECT_EQ(sounds[sound].snds[0], -1) << sound;
    }
    for (int32_t sound : {44, 46, 64, 79, 89, 100, 159, 176, 211, 250, 252, 273})
    {
        EXPECT_EQ(sounds[sound].snds[1], -1) << sound;
    }
    for (int32_t sound : {43, 47, 65, 99, 251})
    {
        EXPECT_NE(sounds[sound].snds[1], -1) << sound;
    }
}

TEST(SongTable, TypesAndTheLevelSong)
{
    EXPECT_STREQ(songs[9].lumpname, "GAZZ!");
    EXPECT_EQ(songs[9].playonce, 1);
    EXPECT_STREQ(songs[33].title, "Here Boy");
    EXPECT_EQ(MU_GetNumForType(SONG_LEVEL), 10);
    EXPECT_EQ(MU_GetNumForType(SONG_MENU), 2);
    EXPECT_EQ(MU_GetNumForType(SONG_TRAP), 9);
    EXPECT_FATAL(MU_GetNumForType(13), "MU_GetNumForType: could not find song type in list");

    // The level song is 10 plus the map's number, with that number held between 0 and 18: 5 gives
    // 15, 19 and 255 give 28, and -3 gives 10. On a holiday the map's number is ignored and the
    // song is 3.
    struct
    {
        int32_t mapsong;
        bool holiday;
        int32_t song;
    } cases[] = {
        {0, false, 10},   {5, false, 15},  {18, false, 28}, {19, false, 28},
        {255, false, 28}, {-3, false, 10}, {4, true, 3},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(MU_LevelSongNumber(c.mapsong, c.holiday), c.song) << c.mapsong;
    }
}

// Starts the sound layer for each test with mode 6, after its lumps and the driver are in place.
// TearDown then checks the bookkeeping for every test: once the layer is closed, each play must
// have been matched by one counted end.
class SoundLayer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallTestLumps(MakeSoundLayerLumps(false));
        UseFakeSoundDriver();
        fxmode = 6;
        musicmode = 6;
        is8250option = 0;
        stereoreverse = 0;
        ASSERT_EQ(SD_Startup(0), 0);
        ASSERT_TRUE(soundstarted);
    }
    void TearDown() override
    {
        SD_Close();
        MU_Close();
        // The counts are checked after SD_Close, which ends the voices still playing, and before
        // the lumps are taken away.
        for (const sound_t &sound : sounds)
        {
            EXPECT_EQ(sound.count, 0);
        }
        RemoveFakeSoundDriver();
        RemoveTestLumps();
    }
    int32_t Tag(int32_t lump)
    {
        // Looks at the block already in lumpcache and does not load the lump, so asking for the
        // tag cannot change it.
        return Z_BlockTag(lumpcache[lump]);
    }
    int32_t Count(int32_t sound)
    {
        return sounds[sound].count;
    }
};

TEST_F(SoundLayer, StartUpTakesTheSettingsAndTheBanks)
{
    EXPECT_EQ(fakesound.startdevice, 8);
    EXPECT_EQ(fakesound.startvoices, 8);
    EXPECT_EQ(fakesound.startchannels, 2);
    EXPECT_EQ(fakesound.startbits, 16);
    // The driver calls this back when a voice ends. That is how the layer learns to lower a
    // sound's count and release its lump.
    EXPECT_EQ(fakesound.finished, SD_MakeCacheable);
    EXPECT_EQ(fakesound.mastervolume, fxvolume);
    EXPECT_EQ(fakesound.stereoswap, 0);

    // Lumps follow the sound numbers up to 253; from 255 on they lie one lower, because 254 takes
    // no place. Ridicule sounds count from the remote marker: 263 is marker + 1 and 272 is marker
    // + 10.
    struct
    {
        int32_t sound, lump;
    } lumps[] = {
        {0, FIRSTSOUNDLUMP},
        {253, FIRSTSOUNDLUMP + 253},
        {255, FIRSTSOUNDLUMP + 254}, // the bank has no lump for 254
        {254, -1},
        {273, -1},
        {263, REMOTEMARKER + 1}, // ridicule sounds come from the remote archive
        {272, REMOTEMARKER + 10},
    };
    for (const auto &c : lumps)
    {
        EXPECT_EQ(SD_SoundLump(c.sound), c.lump) << c.sound;
    }

    // The 8250 option overrides the settings: six voices are asked for but four are started, in
    // mono and with 8 bits.
    is8250option = 1;
    stereoreverse = 1;
    numvoices = 6;
    ASSERT_EQ(SD_Startup(0), 0);
    EXPECT_EQ(fakesound.startvoices, 4);
    EXPECT_EQ(fakesound.startchannels, 1);
    EXPECT_EQ(fakesound.startbits, 8);
    EXPECT_EQ(fakesound.stereoswap, 1);
    is8250option = 0;
    // SetUp does not set numvoices, so without this the next test would start with six voices.
    numvoices = 8;
}

TEST_F(SoundLayer, ModesWithoutADeviceAndFailedStarts)
{
    // Modes without a device count as a successful start that leaves the layer off, so later plays
    // quietly return 0.
    for (int32_t mode : {-1, 0, 11})
    {
        fxmode = mode;
        EXPECT_EQ(SD_Startup(0), 0) << mode;
        EXPECT_FALSE(soundstarted) << mode;
        EXPECT_EQ(SD_PlayFlat(20), 0);
    }
    fxmode = 1;
    fakesound.startresult = FX_Error;
    // The argument decides what a failed start does: with 0 the error is returned, with 1 the game
    // stops with the driver's error text.
    EXPECT_EQ(SD_Startup(0), FX_Error);
    EXPECT_FALSE(soundstarted);
    EXPECT_EQ(fakesound.startdevice, 9);
    FX_SetErrorText("No card in this slot.");
    EXPECT_FATAL(SD_Startup(1), "No card in this slot.");
    // No audio device at all is never fatal: the game goes on without sound.
    fakesound.startresult = FX_NoAudioDevice;
    EXPECT_EQ(SD_Startup(1), FX_NoAudioDevice);
    EXPECT_FALSE(soundstarted);
    EXPECT_EQ(SD_PlayFlat(20), 0);
    fakesound.startresult = FX_Ok;

    int32_t voices = 0, bits = 0, channels = 0;
    fxmode = 6;
    EXPECT_EQ(SD_SetupFXCard(&voices, &bits, &channels), FX_Ok);
    EXPECT_EQ(voices, 8);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 2);
    fxmode = 2; // device 0 goes to the SoundBlaster set-up, which always fails
    EXPECT_EQ(SD_SetupFXCard(&voices, &bits, &channels), FX_Error);
}

TEST_F(SoundLayer, PlaysCarryTheTablesPriorityAndTheLump)
{
    // These sounds have five different priorities: 1, 16, 10, 3 and 4. A play that used a fixed
    // priority or a neighbour's entry would fail here.
    for (int32_t sound : {0, 23, 50, 176, 225})
    {
        fakesound.plays.clear();
        const int32_t handle = SD_PlayFlat(sound);
        ASSERT_GT(handle, 0) << sound;
        ASSERT_EQ(fakesound.plays.size(), 1u);
        const fakeplay_t &play = fakesound.plays[0];
        const int32_t lump = SD_SoundLump(sound);
        EXPECT_EQ(play.sound, sound);
        EXPECT_EQ(play.priority, sounds[sound].priority);
        // The driver gets the cached block itself and not a copy, which is why a lump must not be
        // purged while it plays.
        EXPECT_EQ(play.data, lumpcache[lump]);
        EXPECT_EQ(play.length, static_cast<uint32_t>(lumpentries[lump].size));
        EXPECT_FALSE(play.voc);
        SD_HaltSound(handle);
    }
    // Data beginning with "C" goes the VOC way.
    ASSERT_GT(SD_PlayFlat(VOCSOUND), 0);
    EXPECT_TRUE(fakesound.plays.back().voc);
}

TEST_F(SoundLayer, VolumePitchAndFixedPitch)
{
    // Volume runs opposite to distance, as 255 minus the volume: volume 255 gives distance 0, and
    // volume 0 gives 255.
    SD_PlayAtVolumePitch(20, 255, 7);
    EXPECT_EQ(fakesound.plays.back().distance, 0);
    EXPECT_EQ(fakesound.plays.back().pitch, 7);
    SD_PlayAtVolumePitch(21, 0, -3);
    EXPECT_EQ(fakesound.plays.back().distance, 255);
    SD_PlayAtAngle(18, 12, 30);
    EXPECT_EQ(fakesound.plays.back().direction, 12);
    EXPECT_EQ(fakesound.plays.back().distance, 30);
    // Sound 18 carries SD_FIXEDPITCH, so it gets no pitch change, while its direction and distance
    // pass through unchanged.
    EXPECT_EQ(fakesound.plays.back().pitch, 0);
}

// Sound 48 has SD_SEVERAL. The second play is farther away and would be refused for a
// single-instance sound, yet here it gets its own voice. prevhandle stays 0 because no earlier
// voice has to be remembered.
TEST_F(SoundLayer, SeveralInstancesNeverStopEachOther)
{
    const int32_t first = SD_PlayFlat(48);
    const int32_t second = SD_PlayAtAngle(48, 0, 200);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(fakesound.stops.empty());
    EXPECT_EQ(Count(48), 2);
    EXPECT_EQ(sounds[48].prevhandle, 0);
}

// Sound 20 has one instance at a time. A second play at distance 200 is dropped while the first
// sounds at 100; at 50 the old voice is stopped and the sound starts again. An equal distance also
// restarts it.
TEST_F(SoundLayer, OneInstanceTheNearerPlayWins)
{
    struct
    {
        int32_t first, second;
        bool replayed;
    } cases[] = {{100, 200, false}, {100, 50, true}, {100, 100, true}};
    for (const auto &c : cases)
    {
        fakesound.plays.clear();
        fakesound.stops.clear();
        const int32_t old = SD_PlayAtAngle(20, 0, c.first);
        ASSERT_GT(old, 0);
        const int32_t again = SD_PlayAtAngle(20, 0, c.second);
        // The count stays 1 either way: a refused play adds nothing, and a replay first gives up
        // the old voice's share.
        EXPECT_EQ(Count(20), 1) << c.second;
        if (c.replayed)
        {
            EXPECT_GT(again, 0);
            EXPECT_EQ(fakesound.stops, std::vector<int32_t>{old});
            EXPECT_EQ(fakesound.plays.size(), 2u);
            EXPECT_EQ(sounds[20].prevdistance, c.second);
            // The voice is halted so that the next case finds sound 20 silent; otherwise its
            // distance would be compared with this one's.
            SD_HaltSound(again);
        }
        else
        {
            EXPECT_EQ(again, 0);
            EXPECT_TRUE(fakesound.stops.empty());
            EXPECT_TRUE(SD_VoicePlaying(old));
            SD_HaltSound(old);
        }
        EXPECT_EQ(Count(20), 0);
    }
}

TEST_F(SoundLayer, AVoiceNowPlayingAnotherSoundIsNotStopped)
{
    // A remembered handle alone does not prove that the sound still plays, so the value carried by
    // the voice is compared as well. Voice 1 now says 21, so the play at 150 starts although it is
    // farther than 100, and the foreign voice is left alone.
    const int32_t old = SD_PlayAtAngle(20, 0, 100);
    // Its end not yet told, the voice already carries another sound.
    fakesound.voices[old - 1].callbackval = 21;
    const int32_t again = SD_PlayAtAngle(20, 0, 150);
    EXPECT_GT(again, 0);
    EXPECT_NE(again, old);
    EXPECT_TRUE(fakesound.stops.empty());
    // The voice's end is counted for the sound number it carries. With 21 left here, sound 20
    // would keep a count of 1 and TearDown's check would fail.
    fakesound.voices[old - 1].callbackval = 20;
}

// A sound with SD_WAITDONE is refused while its voice plays, even at the same distance, where an
// ordinary single-instance sound would restart.
TEST_F(SoundLayer, WaitDoneSoundsWaitForTheirVoice)
{
    const int32_t handle = SD_PlayFlat(32);
    ASSERT_GT(handle, 0);
    EXPECT_FALSE(SD_SoundCanStart(32));
    EXPECT_EQ(SD_PlayFlat(32), 0);
    EXPECT_TRUE(fakesound.stops.empty());
    FakeVoiceEnds(handle);
    EXPECT_EQ(Count(32), 0);
    const int32_t next = SD_PlayFlat(32);
    EXPECT_GT(next, 0);
    // Its voice taken by another sound: it may start again.
    fakesound.voices[next - 1].callbackval = 25;
    EXPECT_TRUE(SD_SoundCanStart(32));
    // Put back so that the end of this voice is counted for sound 32 and not for 25.
    fakesound.voices[next - 1].callbackval = 32;
}

namespace
{
// Kept outside the test because the sleep hook and the lambda below take no captures and could not
// reach a local handle.
int32_t waitedvoice = 0;

// Ends the voice at the tenth sleep of the fake clock. A wait that spun without sleeping would
// never get there.
void VoiceEndsAfterTenSleeps()
{
    if (fakeclock.sleeps == 10)
    {
        FakeVoiceEnds(waitedvoice);
    }
}
} // namespace

TEST_F(SoundLayer, WaitingForASoundToEndSleeps)
{
    waitedvoice = SD_PlayFlat(20);
    ASSERT_GT(waitedvoice, 0);
    StartFakeClock();
    fakeclock.onsleep = VoiceEndsAfterTenSleeps;
    ExpectWaitSleeps("SD_WaitForSoundEnd", [] { SD_WaitForSoundEnd(waitedvoice); });
    StopFakeClock();
    FakeVoiceEnds(waitedvoice);
}

// The count works as a lock on the lump. The first play makes the block PU_STATIC, and only the
// end that brings the count back to 0 makes it purgeable again, so with two voices the first end
// changes nothing but the count.
TEST_F(SoundLayer, ALumpStaysWhilePlayingAndIsPurgeableAfterTheLastVoice)
{
    const int32_t lump = SD_SoundLump(48);
    EXPECT_EQ(Tag(lump), PU_CACHE);
    const int32_t a = SD_PlayFlat(48);
    const int32_t b = SD_PlayFlat(48);
    EXPECT_EQ(Count(48), 2);
    EXPECT_EQ(Tag(lump), PU_STATIC);
    FakeVoiceEnds(a);
    EXPECT_EQ(Count(48), 1);
    EXPECT_EQ(Tag(lump), PU_STATIC);
    FakeVoiceEnds(b);
    EXPECT_EQ(Count(48), 0);
    EXPECT_EQ(Tag(lump), PU_CACHE);

    // An end nobody counted leaves the count at 0; numbers outside the table are ignored.
    SD_MakeCacheable(48);
    EXPECT_EQ(Count(48), 0);
    // The last valid number is 273, so 274 is the first one past the table.
    for (int32_t sound : {-1, -7, 274, 100000})
    {
        SD_MakeCacheable(sound);
    }
}

TEST_F(SoundLayer, NoVoiceOrAFailedPlayLeavesNothingBehind)
{
    // Eight different sounds fill all eight voices. Repeating one number would not do, since a
    // single-instance sound replaces its own voice or is refused.
    for (int32_t sound : {23, 24, 25, 32, 33, 34, 35, 36})
    {
        ASSERT_GT(SD_PlayFlat(sound), 0) << sound;
    }
    const int32_t lump = SD_SoundLump(0);
    // The ninth play gets no voice. Its count and the lump's tag must be undone, or the block
    // would stay locked with no voice end to release it.
    EXPECT_EQ(SD_PlayFlat(0), 0);
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(Tag(lump), PU_CACHE);
    EXPECT_EQ(FakeVoicesInUse(), 8);

    SD_Close();
    EXPECT_EQ(FakeVoicesInUse(), 0);
    ASSERT_EQ(SD_Startup(0), 0);
    // Here the driver reports an error rather than a lack of voices. The caller still sees 0, and
    // the same clean-up applies.
    fakesound.playresult = FX_Error;
    EXPECT_EQ(SD_PlayFlat(20), 0);
    EXPECT_EQ(Count(20), 0);
    EXPECT_EQ(Tag(SD_SoundLump(20)), PU_CACHE);
}

// Ridicule sounds are found through the marker lump's name, and the lookup happens at start-up.
// That is why the layer is closed before the name is changed and then started again.
TEST_F(SoundLayer, RidiculeSoundsNeedTheRemoteArchive)
{
    ASSERT_GT(SD_PlayFlat(265), 0);
    // Sound 265 is the third ridicule sound, 263 being the first, so it lies at marker + 3.
    EXPECT_EQ(fakesound.plays.back().data, lumpcache[REMOTEMARKER + 3]);
    SD_Close();

    // Lump names fill eight bytes without a terminator, so exactly eight are copied.
    memcpy(lumpentries[REMOTEMARKER].name, "NOTREMOT", 8);
    ASSERT_EQ(SD_Startup(0), 0);
    fakesound.plays.clear();
    EXPECT_FALSE(SD_SoundCanStart(265));
    EXPECT_EQ(SD_PlayFlat(265), 0);
    // Losing the remote archive costs only the ridicule sounds; an ordinary one still takes the
    // first voice.
    EXPECT_EQ(SD_PlayFlat(20), 1);
    EXPECT_EQ(fakesound.plays.size(), 1u);
    memcpy(lumpentries[REMOTEMARKER].name, "REMOSTRT", 8);
}

// Negative numbers mean no sound and return 0, while a number past the table is fatal. With the
// layer closed even 274 returns 0, so the check for a started layer comes before the range check.
TEST_F(SoundLayer, SoundNumbersOutsideTheTable)
{
    EXPECT_EQ(SD_PlayFlat(-3), 0);
    EXPECT_EQ(SD_PlayAtAngle(-300, 0, 0), 0);
    EXPECT_TRUE(fakesound.plays.empty());
    EXPECT_FATAL(SD_PlayFlat(274), "Illegal sound number, sound number = 274");
    SD_Close();
    EXPECT_EQ(SD_PlayFlat(274), 0);
}

TEST_F(SoundLayer, PlaysAtASpotFollowTheLocalPlayer)
{
    actor_t player = {};
    // Coordinates are 16.16 fixed point with one tile as 0x10000, so the player stands at tile 64
    // on both axes and looks along positive x.
    player.x = 0x400000;
    player.y = 0x400000;
    player.angle = 0;
    localplayer = &player;
    struct
    {
        int32_t dx, dy;
        int32_t handle; // 0: nothing plays
        // A full turn has 32 directions, so a quarter turn is 8: positive y gives 8, and negative
        // y gives -8, which wraps to 24. Distance grows by about 15 a tile: 2 tiles give 30 and 16
        // give 246.
        int32_t direction, distance;
    } cases[] = {
        {0x110000, 0, 0, 0, 0}, // 16 tiles by the distance estimate: too far
        {0, -0x110000, 0, 0, 0},
        {0x100000, 0, 1, 0, 246}, // 16 tiles along an axis is estimated nearer
        {0x800, 0x100, 1, 0, 0},  // nearer than 1/16 tile: centred
        {0x20000, 0, 1, 0, 30},   // ahead
        {0, -0x20000, 1, 24, 30}, // a negative angle difference wraps to the left
        {0, 0x20000, 1, 8, 30},   // to the right
    };
    for (const auto &c : cases)
    {
        fakesound.plays.clear();
        const int32_t handle = SD_PlayAtSpot(20, player.x + c.dx, player.y + c.dy);
        // Only whether a voice was given is compared, not which one.
        EXPECT_EQ(handle > 0, c.handle > 0) << c.dx << " " << c.dy;
        if (handle > 0)
        {
            EXPECT_EQ(fakesound.plays[0].direction, c.direction) << c.dx << " " << c.dy;
            EXPECT_EQ(fakesound.plays[0].distance, c.distance) << c.dx << " " << c.dy;
            SD_HaltSound(handle);
        }
    }
    // The player is a local of this test, so the global pointer must not outlive it.
    localplayer = nullptr;
}

// Adds a started music layer with no song and no remembered position. The base SetUp comes first,
// because the songs are read from the lumps it installs.
class MusicLayer : public SoundLayer
{
  protected:
    void SetUp() override
    {
        SoundLayer::SetUp();
        ASSERT_EQ(MU_Startup(0), 0);
        ASSERT_TRUE(MU_IsStarted());
        currentsong = -1;
        // Nothing remembered from an earlier test.
        MU_ReturnToPosition();
        // Cleared after the call above, which may itself have set a song time if a position was
        // still remembered.
        fakesound.songtimes.clear();
        // The level song hangs on the date and the level's song icon: neither may leak in.
        PinOrdinaryDay();
        levelplanes[PLANE_INFO] = nullptr;
    }
    void TearDown() override
    {
        PinOrdinaryDay();
        SoundLayer::TearDown();
    }
    int32_t SongLump(int32_t song)
    {
        return W_GetNumForName(songs[song].lumpname);
    }
    std::vector<uint8_t> Save()
    {
        uint8_t *block = nullptr;
        int32_t size = 0;
        // SaveMusic allocates the block and hands it over, so it is copied and freed here.
        SaveMusic(&block, &size);
        EXPECT_EQ(size, SD_SONGBLOCKSIZE);
        std::vector<uint8_t> bytes(block, block + size);
        SafeFree(block);
        return bytes;
    }
    std::vector<int32_t> Words(const std::vector<uint8_t> &block)
    {
        // The block is three little-endian 32-bit words: the song, its position, and the position
        // remembered for a later return, or -1 if there is none.
        return {ReadLES32(&block[0]), ReadLES32(&block[4]), ReadLES32(&block[8])};
    }
    // Builds the same layout as Words reads, so tests can supply song numbers that the game would
    // not save.
    std::vector<uint8_t> Block(int32_t song, int32_t position, int32_t stored)
    {
        std::vector<uint8_t> block(SD_SONGBLOCKSIZE);
        WriteLE32(&block[0], static_cast<uint32_t>(song));
        WriteLE32(&block[4], static_cast<uint32_t>(position));
        WriteLE32(&block[8], static_cast<uint32_t>(stored));
        return block;
    }
};

TEST_F(MusicLayer, SongsPlayFromTheirLumpsAndLoopUnlessPlayedOnce)
{
    EXPECT_EQ(fakesound.musicdevice, 8);
    EXPECT_EQ(fakesound.volumelevel, musicvolume);
    MU_PlaySongNumber(5);
    ASSERT_EQ(fakesound.songs.size(), 1u);
    EXPECT_EQ(fakesound.songs[0].data, lumpcache[SongLump(5)]);
    EXPECT_EQ(fakesound.songs[0].length, lumpentries[SongLump(5)].size);
    EXPECT_EQ(fakesound.songs[0].loop, 1);
    EXPECT_EQ(Tag(SongLump(5)), PU_STATIC);
    MU_PlaySongNumber(0);
    EXPECT_EQ(fakesound.songs.back().loop, 0);
    // Starting another song releases the lump of the one before it, and halting does the same for
    // the current one. Only the playing song's block is locked.
    EXPECT_EQ(Tag(SongLump(5)), PU_CACHE);
    EXPECT_EQ(currentsong, 0);
    MU_HaltSong();
    EXPECT_EQ(Tag(SongLump(0)), PU_CACHE);

    // -1 stands for no song and is ignored. The table ends at 33, so 34 is fatal.
    MU_PlaySongNumber(-1);
    EXPECT_EQ(fakesound.songs.size(), 2u);
    EXPECT_FATAL(MU_PlaySongNumber(34), "Song number out of range");

    MU_StartSongOfType(SONG_LEVEL);
    EXPECT_EQ(currentsong, 10);
    MU_StartSongOfType(SONG_DEATH);
    EXPECT_EQ(currentsong, 7);
    MU_FadeAway(200);
    EXPECT_EQ(fakesound.fadeouts, 1);
    MU_HaltSong();
    MU_FadeAway(200);
    // With no song playing there is nothing to fade, so the number of fade-outs stays at 1.
    EXPECT_EQ(fakesound.fadeouts, 1);
}

TEST_F(MusicLayer, MusicModesAndTheJukebox)
{
    MU_JukeboxSelect(4);
    EXPECT_EQ(currentsong, 4);
    // With music off, a pick leaves currentsong alone, and a new start succeeds without starting
    // anything. The driver has therefore seen only song 4.
    musicmode = 0;
    MU_JukeboxSelect(6);
    EXPECT_EQ(currentsong, 4);
    EXPECT_EQ(MU_Startup(0), 0);
    EXPECT_FALSE(MU_IsStarted());
    MU_PlaySongNumber(3);
    EXPECT_EQ(fakesound.songs.size(), 1u);
    musicmode = 6;
    fakesound.musicstartresult = MUSIC_Error;
    EXPECT_EQ(MU_Startup(0), MUSIC_Error);
    EXPECT_FALSE(MU_IsStarted());
}

namespace
{
// Stands in for the menu: picks the songs of picks in turn, then leaves; records the lines.
std::vector<int32_t> jukeboxpicks;
std::vector<std::string> jukeboxlines;
std::string jukeboxlist;

// Packs what the jukebox passed to the menu into one string for a single comparison, then drives
// its callbacks: one redraw for the current entry and one onselect for each pick. Returning -1
// leaves the menu.
int32_t PickFromJukebox(const char *const *names, int32_t count, int32_t current, const char *title,
                        void (*onselect)(int32_t), void (*redraw)(int32_t), int32_t leaveonselect)
{
    jukeboxlist = std::string(title) + " " + std::to_string(count) + " " + std::to_string(current) +
                  " " + names[0] + " " + std::to_string(leaveonselect);
    redraw(current);
    for (int32_t pick : jukeboxpicks)
    {
        onselect(pick);
    }
    return -1;
}

void RecordJukeboxLine(const char *text)
{
    jukeboxlines.push_back(text);
}
} // namespace

TEST_F(MusicLayer, TheJukeboxListsTheSongsAndPlaysEachPick)
{
    // The call table is global, so it is saved here and put back at the end of the test.
    const jukeboxcalls_t saved = jukeboxcalls;
    jukeboxcalls = {PickFromJukebox, RecordJukeboxLine};
    jukeboxlines.clear();
    MU_PlaySongNumber(3);
    jukeboxpicks = {4, 12};
    MU_RunJukebox();
    EXPECT_EQ(jukeboxlist, std::string("Jukebox 34 3 ") + songs[0].title + " 0");
    // The first line comes from the redraw of song 3, which was already playing, and the others
    // from the picks 4 and 12.
    EXPECT_EQ(jukeboxlines,
              (std::vector<std::string>{songs[3].title, songs[4].title, songs[12].title}));
    EXPECT_EQ(currentsong, 12) << "a looping pick plays on";

    // A song that plays once gives way to the level song when the jukebox closes.
    jukeboxpicks = {9};
    MU_RunJukebox();
    EXPECT_EQ(songs[9].playonce, 1);
    // Guards the table lookup below, as currentsong is -1 when no song plays.
    ASSERT_GE(currentsong, 0);
    EXPECT_EQ(songs[currentsong].type, SONG_LEVEL);
    jukeboxcalls = saved;
}

// Mode 1 selects device 9. The driver's start is made to fail, yet the patch file is there, so it
// is written whether or not the start succeeds. The temporary directory keeps it out of the
// working directory.
TEST_F(MusicLayer, MusicDeviceNineGetsItsPatchFile)
{
    TempDir dir;
    char previous[4096];
    ASSERT_EQ(getcwd(previous, sizeof(previous)), previous);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    musicmode = 1;
    fakesound.musicstartresult = MUSIC_Error;
    EXPECT_EQ(MU_Startup(0), MUSIC_Error);
    EXPECT_EQ(fakesound.musicdevice, 9);
    const testlump_t gus = MakeSoundLayerLumps(false)[GUSMIDILUMP];
    EXPECT_EQ(ReadTextFile("gusmidi.ini"), std::string(gus.data.begin(), gus.data.end()));
    // One already there is kept.
    WriteTextFile("gusmidi.ini", "mine");
    MU_Startup(0);
    EXPECT_EQ(ReadTextFile("gusmidi.ini"), "mine");
    musicmode = 6;
    EXPECT_EQ(chdir(previous), 0);
}

// Position 1000 is remembered and the song then moves on to 4321, so the block holds 5, 4321 and
// 1000. Loading it starts song 5, moves to 4321 and also restores the remembered 1000, which the
// next return uses.
TEST_F(MusicLayer, TheSongBlockRoundTrip)
{
    MU_PlaySongNumber(5);
    fakesound.songposition = 1000;
    MU_RememberPosition();
    fakesound.songposition = 4321;
    const std::vector<uint8_t> block = Save();
    EXPECT_EQ(Words(block), (std::vector<int32_t>{5, 4321, 1000}));

    MU_PlaySongNumber(7);
    MU_ReturnToPosition();
    EXPECT_EQ(fakesound.songtimes, std::vector<uint32_t>{1000});
    MU_ReturnToPosition(); // consumed
    EXPECT_EQ(fakesound.songtimes.size(), 1u);

    LoadMusic(block.data(), block.size());
    EXPECT_EQ(currentsong, 5);
    EXPECT_EQ(fakesound.songs.back().data, lumpcache[SongLump(5)]);
    EXPECT_EQ(fakesound.songtimes.back(), 4321u);
    MU_ReturnToPosition();
    EXPECT_EQ(fakesound.songtimes.back(), 1000u);

    // The song already playing is not started again.
    const size_t plays = fakesound.songs.size();
    LoadMusic(block.data(), block.size());
    EXPECT_EQ(fakesound.songs.size(), plays);
}

TEST_F(MusicLayer, SavingFromTheControlPanelStoresTheLevelSong)
{
    MU_PlaySongNumber(13);
    fakesound.songposition = 2500;
    MU_RememberPosition();
    MU_PlaySongNumber(MU_GetNumForType(SONG_MENU));
    const std::vector<uint8_t> block = Save();
    // While the menu song plays, the block names the level song 10, not the 13 heard before. Its
    // position is the remembered 2500, and since that has moved into the second word the third
    // holds -1.
    EXPECT_EQ(Words(block), (std::vector<int32_t>{10, 2500, -1}));
    LoadMusic(block.data(), block.size());
    EXPECT_EQ(currentsong, 10);
    EXPECT_EQ(fakesound.songtimes.back(), 2500u);

    // Nothing remembered.
    MU_ReturnToPosition();
    MU_PlaySongNumber(MU_GetNumForType(SONG_MENU));
    EXPECT_EQ(Words(Save()), (std::vector<int32_t>{10, -1, -1}));
}

// On 24 and 25 December the level song is the holiday song, in play and in a save from the
// control panel; on every other day, holidays with a picture too, the level's own.
TEST_F(MusicLayer, TheLevelSongIsTheHolidaySongOnChristmasEveAndDayOnly)
{
    const int32_t holiday = MU_GetNumForType(SONG_HOLIDAY);
    const int32_t level = MU_GetNumForType(SONG_LEVEL);
    // If both types gave the same song, every check below would pass without proving anything.
    ASSERT_NE(holiday, level);
    // The dates are day, month, year and weekday, with Sunday as 1. Besides the days next to
    // Christmas there are the 24th of November and the 25th of January, which catch a test of the
    // day alone.
    const struct
    {
        calendardate_t date;
        bool christmas;
    } days[] = {
        {{24, 12, 2026, 5}, true},  {{25, 12, 2026, 6}, true},  {{23, 12, 2026, 4}, false},
        {{26, 12, 2026, 7}, false}, {{24, 11, 2026, 3}, false}, {{25, 1, 2027, 2}, false},
        {{5, 5, 2026, 3}, false},   {{4, 7, 2026, 7}, false},   {{31, 10, 2026, 7}, false},
        {{20, 4, 2025, 1}, false},
    };
    for (const auto &d : days)
    {
        SCOPED_TRACE(testing::Message() << int{d.date.day} << "." << int{d.date.month});
        SetCalendarDateOverride(&d.date);
        const int32_t song = d.christmas ? holiday : level;
        MU_StartSongOfType(SONG_LEVEL);
        EXPECT_EQ(currentsong, song);
        // The menu song sends the save down the control panel's path, which works out the level
        // song again from the date.
        MU_PlaySongNumber(MU_GetNumForType(SONG_MENU));
        EXPECT_EQ(Words(Save())[0], song);
    }
}

TEST_F(MusicLayer, BadBlocks)
{
    for (int32_t song : {99, -7, 34})
    {
        // Song 4 plays first, so finding song 10 afterwards shows that the load replaced the bad
        // number with the level song and did not just leave the music alone.
        MU_PlaySongNumber(4);
        const std::vector<uint8_t> block = Block(song, 0, -1);
        LoadMusic(block.data(), block.size());
        EXPECT_EQ(currentsong, 10) << song;
    }
    const std::vector<uint8_t> block = Block(5, 0, -1);
    // The size must match exactly: 11 is one byte short of the three words, and 16 is one word too
    // many.
    EXPECT_FATAL(LoadMusic(block.data(), 11), "LoadMusic: Different number of parameters");
    EXPECT_FATAL(LoadMusic(block.data(), 16), "LoadMusic: Different number of parameters");
}

// The song number outlasts MU_Close and is still saved, but no position can be asked for: the 700
// set above is not stored, and the word is 0.
TEST_F(MusicLayer, WithoutMusicTheBlockHoldsNoPosition)
{
    MU_PlaySongNumber(6);
    fakesound.songposition = 700;
    MU_Close();
    EXPECT_EQ(Words(Save()), (std::vector<int32_t>{6, 0, -1}));
}

} // namespace
