// The sounds and songs of the sample data set, and the sound layer running on them.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "kv_fakesound.h"
#include "kv_testdate.h"
#include "kv_testsupport.h"
#include "lib/mk_sound.h"
#include "lib/mk_wad.h"
#include "play/kv_sound.h"
#include "world/kv_mapfile.h"

namespace
{

// What ReadWav measures in one sound. valid stays false when the header is refused, and the other
// fields then keep their zeros.
struct wavinfo_t
{
    bool valid = false;
    int32_t bits = 0;
    int32_t frames = 0;
    int32_t peak = 0;      // distance of the loudest sample from silence, in 8-bit steps
    int32_t crossings = 0; // changes of sign between samples away from silence
};

// Takes one narrow form of WAV: a 44-byte header, uncompressed mono at 11025 Hz, with nothing
// after the sample data. It then makes one pass over the samples for loudness and sign changes.
wavinfo_t ReadWav(const std::vector<uint8_t> &d)
{
    wavinfo_t info;
    // The size test must come first: || stops there for short input, and the later reads reach
    // byte 43. Both length fields must agree with the vector: a lump of 1044 bytes has to state
    // 1036 at byte 4 and 1000 at byte 40.
    if (d.size() < 44 || memcmp(d.data(), "RIFF", 4) != 0 || memcmp(&d[8], "WAVEfmt ", 8) != 0 ||
        ReadLE16(&d[20]) != 1 || ReadLE16(&d[22]) != 1 || ReadLE32(&d[24]) != 11025 ||
        memcmp(&d[36], "data", 4) != 0 || ReadLE32(&d[4]) != d.size() - 8 ||
        ReadLE32(&d[40]) != d.size() - 44)
    {
        return info;
    }
    info.bits = ReadLE16(&d[34]);
    const int32_t bytes = info.bits / 8;
    info.frames = static_cast<int32_t>((d.size() - 44) / bytes);
    int32_t last = 0;
    for (int32_t i = 0; i < info.frames; i++)
    {
        // 8-bit WAV samples are unsigned with silence at 128, 16-bit ones signed around 0.
        // Dividing by 256 puts both on a scale of -128 to 127, so one set of limits serves both. A
        // 16-bit sample of 200 or -200 becomes 0 and counts as silence.
        const int32_t v = bytes == 2 ? ReadLES16(&d[44 + 2 * i]) / 256 : d[44 + i] - 128;
        info.peak = std::max(info.peak, v < 0 ? -v : v);
        if (v != 0)
        {
            // Zeros are passed over and last keeps the sign before them: 5, 0, -3 is one crossing,
            // 5, 0, 3 none. As last starts at 0, a sound that opens below silence counts one
            // crossing at once.
            info.crossings += (v < 0) != (last < 0) ? 1 : 0;
            last = v;
        }
    }
    info.valid = bytes == 1 || bytes == 2;
    return info;
}

// Checks lumps[first] up to lumps[first + count - 1]. The set holds whole lumps, header included,
// so a second identical sound makes insert report false. A failed ASSERT leaves this helper only;
// the calling test goes on.
void ExpectDistinctPlayableSamples(const std::vector<MkLump> &lumps, size_t first, size_t count)
{
    std::set<std::vector<uint8_t>> seen;
    for (size_t i = first; i < first + count; i++)
    {
        const wavinfo_t info = ReadWav(lumps[i].data);
        ASSERT_TRUE(info.valid) << lumps[i].name;
        // Full scale is 128 steps, so the loudest sample must come near half of it.
        EXPECT_GT(info.peak, 60) << lumps[i].name;
        // Short: between 10 ms and 1.5 s.
        EXPECT_GT(info.frames, 110) << lumps[i].name;
        EXPECT_LT(info.frames, 16600) << lumps[i].name;
        EXPECT_TRUE(seen.insert(lumps[i].data).second) << lumps[i].name << " repeats a sound";
    }
}

TEST(MkSound, TheDigitalBankHasADistinctSampleForEveryIndex)
{
    const std::vector<MkLump> lumps = MakeSoundLumps();
    // The three extra lumps are the DIGISTRT marker in front and the ADSTART and PCSTART markers
    // behind, so sound n lies in lump n + 1.
    ASSERT_EQ(lumps.size(), static_cast<size_t>(SD_NUMDIGITAL + 3));
    EXPECT_EQ(lumps[0].name, "DIGISTRT");
    EXPECT_TRUE(lumps[0].data.empty());
    EXPECT_EQ(lumps[SD_NUMDIGITAL + 1].name, "ADSTART");
    EXPECT_EQ(lumps[SD_NUMDIGITAL + 2].name, "PCSTART");
    ExpectDistinctPlayableSamples(lumps, 1, SD_NUMDIGITAL);
    std::set<int32_t> sizes;
    for (int32_t i = 1; i <= SD_NUMDIGITAL; i++)
    {
        sizes.insert(ReadWav(lumps[i].data).bits);
    }
    // Equality with the whole set demands that each width occurs at least once and that no third
    // one does.
    EXPECT_EQ(sizes, (std::set<int32_t>{8, 16}));
    std::string error;
    EXPECT_TRUE(CheckArchiveLayout(lumps, &error)) << error;
}

TEST(MkSound, EffectSoundsSoundLikeWhatTheyAre)
{
    // Explosions rumble long and low, launches rush, gore lands short and dull, the hum drones.
    const std::vector<MkLump> lumps = MakeSoundLumps();
    struct
    {
        int32_t sound;
        double shortest, longest; // seconds
        // A plain tone crosses silence twice a cycle, so a limit of 900 keeps a sound near or
        // below 450 Hz.
        int32_t mostcrossings;    // a second
    } const cases[] = {
        {SND_MINEEXPLOSION, 0.6, 1.2, 900}, {SND_EXPLOSION, 0.6, 1.2, 900},
        {SND_MISSILEIMPACT, 0.6, 1.2, 900}, {SND_BAZOOKAFIRE, 0.2, 0.5, 4000},
        {SND_GIBLAND, 0.1, 0.35, 900},      {SND_SQUISH, 0.1, 0.35, 900},
        {SND_AMBIENCE, 0.9, 1.1, 400},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.sound);
        // The added 1 steps over the marker in lump 0.
        const wavinfo_t info = ReadWav(lumps[static_cast<size_t>(c.sound) + 1].data);
        const double seconds = static_cast<double>(info.frames) / 11025;
        EXPECT_GE(seconds, c.shortest);
        EXPECT_LE(seconds, c.longest);
        EXPECT_LE(info.crossings / seconds, c.mostcrossings);
    }
}

TEST(MkSound, TheRemoteArchiveHasItsMarkerAndTenSounds)
{
    const std::vector<MkLump> lumps = MakeRemoteSoundLumps();
    ASSERT_EQ(lumps.size(), 11u);
    EXPECT_EQ(lumps[0].name, "REMOSTRT");
    ExpectDistinctPlayableSamples(lumps, 1, 10);
}

// The chunks of a one-track MIDI file, checked as a player walks them.
bool WalkMidi(const std::vector<uint8_t> &d, int32_t *notes, int32_t *ticks)
{
    // A 14-byte file header and an 8-byte track header make the 22 bytes needed before any event.
    // Format 0 with one track is required.
    if (d.size() < 22 || memcmp(d.data(), "MThd", 4) != 0 || d[9] != 0 || d[11] != 1 ||
        memcmp(&d[14], "MTrk", 4) != 0)
    {
        return false;
    }
    // MIDI lengths are big-endian. The track must end exactly where the lump does.
    const size_t length = (size_t(d[18]) << 24) | (d[19] << 16) | (d[20] << 8) | d[21];
    if (22 + length != d.size())
    {
        return false;
    }
    size_t p = 22;
    *notes = 0;
    *ticks = 0;
    while (p < d.size())
    {
        uint32_t delta = 0;
        do
        {
            // A delta time comes seven bits to a byte, highest first, with the top bit set on each
            // byte but the last: 0x83 0x00 gives 3 * 128 + 0 = 384 ticks.
            delta = (delta << 7) | (d[p] & 0x7F);
        } while (d[p++] & 0x80 && p < d.size());
        *ticks += static_cast<int32_t>(delta);
        // Each event must carry its own status byte. Running status is not followed: a data byte
        // found here ends in the last branch and fails the walk.
        const uint8_t status = d[p++];
        if (status == 0xFF)
        {
            const uint8_t type = d[p];
            const uint8_t n = d[p + 1];
            p += 2 + n;
            if (type == 0x2F)
            {
                // The end-of-track event has to be the last thing in the lump.
                return p == d.size();
            }
        }
        else if ((status & 0xF0) == 0xC0)
        {
            p += 1;
        }
        else if ((status & 0xE0) == 0x80 || (status & 0xF0) == 0xB0)
        {
            *notes += (status & 0xF0) == 0x90 && d[p + 1] > 0;
            // Note off, note on and controller events have two data bytes. A note on with velocity
            // 0 means note off, so it is not counted.
            p += 2;
        }
        else
        {
            return false;
        }
    }
    return false;
}

TEST(MkSound, EverySongIsASmallMidiFileUnderItsLumpName)
{
    const std::vector<MkLump> lumps = MakeSongLumps();
    ASSERT_EQ(lumps.size(), static_cast<size_t>(NUMSONGS + 1));
    std::set<std::vector<uint8_t>> seen;
    for (int32_t n = 0; n < NUMSONGS; n++)
    {
        EXPECT_EQ(lumps[n].name, songs[n].lumpname);
        // Zeroed here because WalkMidi returns before it sets them when it refuses the header.
        int32_t notes = 0, ticks = 0;
        EXPECT_TRUE(WalkMidi(lumps[n].data, &notes, &ticks)) << lumps[n].name;
        EXPECT_GT(notes, 20) << lumps[n].name;
        // Loops run whole bars of 384 ticks, so they come round on the beat.
        if (!songs[n].playonce)
        {
            EXPECT_EQ(ticks % 384, 0) << lumps[n].name;
        }
        EXPECT_TRUE(seen.insert(lumps[n].data).second) << lumps[n].name;
    }
    EXPECT_EQ(lumps[NUMSONGS].name, "GUSMIDI");
    std::string error;
    EXPECT_TRUE(CheckArchiveLayout(lumps, &error)) << error;
}

TEST(MkSound, TheSameEveryTime)
{
    // Each side is a fresh run, so a generator that carried state from one call to the next would
    // show up as differing bytes.
    EXPECT_EQ(WriteArchive(MakeSoundLumps()), WriteArchive(MakeSoundLumps()));
    EXPECT_EQ(WriteArchive(MakeSongLumps()), WriteArchive(MakeSongLumps()));
    EXPECT_EQ(WriteArchive(MakeRemoteSoundLumps()), WriteArchive(MakeRemoteSoundLumps()));
}

TEST(MkSound, TheSoundLayerRunsOnTheArchives)
{
    StartTestZones();
    TempDir dir;
    std::vector<MkLump> main = MakeSoundLumps();
    const std::vector<MkLump> songlumps = MakeSongLumps();
    main.insert(main.end(), songlumps.begin(), songlumps.end());
    const std::vector<uint8_t> wad = WriteArchive(main);
    const std::vector<uint8_t> kvs = WriteArchive(MakeRemoteSoundLumps());
    const std::string wadpath = dir.File("ashfall.wad");
    const std::string kvspath = dir.File("remote1.kvs");
    WriteTextFile(wadpath, std::string(wad.begin(), wad.end()));
    WriteTextFile(kvspath, std::string(kvs.begin(), kvs.end()));
    // The list ends with nullptr in place of a count. The two path strings own the characters and
    // must outlive the call.
    const char *files[] = {wadpath.c_str(), kvspath.c_str(), nullptr};
    quietstartup = 1;
    W_InitFiles(files);

    // The level song hangs on the date and the level's song icon: neither may leak in.
    PinOrdinaryDay();
    levelplanes[PLANE_INFO] = nullptr;
    // The fake driver goes in before either startup call and comes out after both close calls.
    UseFakeSoundDriver();
    fxmode = 6;
    musicmode = 6;
    ASSERT_EQ(SD_Startup(0), 0);
    ASSERT_GT(SD_PlayFlat(20), 0);
    EXPECT_STREQ(std::string(W_GetNameForNum(SD_SoundLump(20)), 7).c_str(), "DSND020");
    ASSERT_GT(SD_PlayFlat(264), 0);
    // Sound 264 must resolve to a lump of the second archive. The name is copied by length because
    // eight characters fill a WAD name field and leave no room for a terminator.
    EXPECT_EQ(std::string(W_GetNameForNum(SD_SoundLump(264)), 8), "REMOTE02");
    ASSERT_EQ(MU_Startup(0), 0);
    MU_StartSongOfType(SONG_LEVEL);
    ASSERT_EQ(fakesound.songs.size(), 1u);
    // The song is recognised by its length alone: it must equal that of song lump 10.
    EXPECT_EQ(fakesound.songs[0].length, static_cast<int32_t>(songlumps[10].data.size()));
    MU_Close();
    SD_Close();
    RemoveFakeSoundDriver();
}

} // namespace
