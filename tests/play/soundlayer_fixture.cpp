/*
 * Builds the lump list the sound layer tests load. Lumps are found by position, so the order and
 * number of the pushes must agree with the header's constants. With 272 digital sounds from index
 * 2, the two empty markers take 274 and 275 and REMOSTRT lands on 276, which is REMOTEMARKER.
 */
#include "soundlayer_fixture.h"

#include <string>

#include "core/kv_util.h"
#include "play/kv_sound.h"

std::vector<testlump_t> MakeSoundLayerLumps(bool realsamples)
{
    std::vector<testlump_t> lumps;
    lumps.push_back({"WALL01", std::vector<uint8_t>(64, 7)});
    lumps.push_back({"DIGISTRT", {}});
    for (int32_t i = 0; i < SD_NUMDIGITAL; i++)
    {
        char name[9];
        UL_FormatString(name, sizeof(name), "DSND%03d", static_cast<int>(i));
        std::vector<uint8_t> data;
        if (realsamples && i < PLAYABLESOUNDS)
        {
            // 5 to 40 ms, both sample sizes.
            data = MakeTestWav(55 + (i * 37) % 386, i % 2 ? 16 : 8, 5 + i % 20);
        }
        else if (i == VOCSOUND)
        {
            const std::string voc = "Cvoc\x1a sample";
            data.assign(voc.begin(), voc.end());
        }
        else
        {
            // The sound's index goes in low byte first, so no two of these lumps are equal: sound
            // 256 ends in 0, 1.
            data = {'R', 'I', 'F', 'F', static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        }
        lumps.push_back({name, data});
    }
    lumps.push_back({"ADSTART", {}});
    lumps.push_back({"PCSTART", {}});
    lumps.push_back({"REMOSTRT", {}});
    for (int32_t i = 1; i <= SD_NUMREMOTE; i++)
    {
        char name[9];
        UL_FormatString(name, sizeof(name), "REMOTE%02d", static_cast<int>(i));
        lumps.push_back({name, MakeTestWav(100 + i, 8)});
    }
    for (const song_t &song : songs)
    {
        const std::string bytes = std::string("MThd") + song.lumpname;
        lumps.push_back({song.lumpname, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    const std::string gus = "[Melodic Patches]\n0=acpiano\n";
    lumps.push_back({"GUSMIDI", std::vector<uint8_t>(gus.begin(), gus.end())});
    return lumps;
}
