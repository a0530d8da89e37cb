#include "soundtest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SDL.h"

#include "core/kv_bytes.h"
#include "core/kv_fx.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"

std::vector<uint8_t> MakeTestWav(int32_t frames, int32_t bits, int32_t halfperiod)
{
    const int32_t bytes = bits / 8;
    const int32_t datasize = frames * bytes;
    std::vector<uint8_t> wav(44 + datasize);
    uint8_t *p = wav.data();
    memcpy(p, "RIFF", 4);
    WriteLE32(p + 4, static_cast<uint32_t>(36 + datasize));
    memcpy(p + 8, "WAVEfmt ", 8);
    WriteLE32(p + 16, 16);
    WriteLE16(p + 20, 1);
    WriteLE16(p + 22, 1);
    WriteLE32(p + 24, 11025);
    WriteLE32(p + 28, static_cast<uint32_t>(11025 * bytes));
    WriteLE16(p + 32, static_cast<uint16_t>(bytes));
    WriteLE16(p + 34, static_cast<uint16_t>(bits));
    memcpy(p + 36, "data", 4);
    WriteLE32(p + 40, static_cast<uint32_t>(datasize));
    for (int32_t i = 0; i < frames; i++)
    {
        const bool high = halfperiod > 0 && (i / halfperiod) % 2 == 0;
        const int32_t sign = halfperiod == 0 ? 0 : (high ? 1 : -1);
        if (bits == 8)
        {
            p[44 + i] = static_cast<uint8_t>(128 + sign * 100);
        }
        else
        {
            WriteLE16(p + 44 + i * 2, static_cast<uint16_t>(sign * 20000));
        }
    }
    return wav;
}

std::vector<uint8_t> MakeTestMidi(int32_t notes)
{
    std::vector<uint8_t> track;
    auto event = [&track](std::initializer_list<uint8_t> bytes)
    { track.insert(track.end(), bytes); };
    // Tempo 125000 us per quarter: 480 beats per minute.
    event({0x00, 0xFF, 0x51, 0x03, 0x01, 0xE8, 0x48});
    event({0x00, 0xC0, 0x00});
    for (int32_t i = 0; i < notes; i++)
    {
        const uint8_t note = static_cast<uint8_t>(60 + (i * 4) % 12);
        event({0x00, 0x90, note, 100});
        event({0x60, 0x80, note, 0});
    }
    event({0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                 1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 0};
    const uint32_t n = static_cast<uint32_t>(track.size());
    midi[18] = static_cast<uint8_t>(n >> 24);
    midi[19] = static_cast<uint8_t>(n >> 16);
    midi[20] = static_cast<uint8_t>(n >> 8);
    midi[21] = static_cast<uint8_t>(n);
    midi.insert(midi.end(), track.begin(), track.end());
    return midi;
}

int32_t StartTestAudio(const char *driver, int32_t voices, int32_t channels, int32_t bits,
                       const char *file)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (file != nullptr)
    {
        setenv("SDL_DISKAUDIOFILE", file, 1);
        // Milliseconds between buffers: a few times faster than real time.
        setenv("SDL_DISKAUDIODELAY", "4", 1);
    }
    return FX_Start(FX_DEVICE, voices, channels, bits, 11025);
}

void StopTestAudio()
{
    if (fxstarted)
    {
        FX_Stop();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WaitForVoiceEnd(int32_t handle, int32_t milliseconds)
{
    for (int32_t waited = 0; waited < milliseconds; waited += 5)
    {
        if (!FX_SoundActive(handle))
        {
            return true;
        }
        SDL_Delay(5);
    }
    return !FX_SoundActive(handle);
}

static std::vector<lumpentry_t> testentries;
static std::vector<void *> testcache;

void InstallTestLumps(const std::vector<testlump_t> &lumps)
{
    StartTestZones();
    // The archives a test before left open, closed as the next opening would close them.
    if (lumpentries != nullptr && lumpentries != testentries.data())
    {
        W_CloseFiles();
    }
    RemoveTestLumps();
    testentries.assign(lumps.size(), lumpentry_t{});
    testcache.assign(lumps.size(), nullptr);
    for (size_t i = 0; i < lumps.size(); i++)
    {
        lumpentry_t &entry = testentries[i];
        memcpy(entry.name, lumps[i].name.c_str(),
               std::min(lumps[i].name.size(), sizeof(entry.name)));
        entry.handle = -1;
        entry.size = static_cast<int32_t>(lumps[i].data.size());
        // Purgeable blocks are reclaimed only by an allocation that needs the room; the
        // tests allocate little, so the lumps stay.
        void *block = Z_Malloc(entry.size > 0 ? entry.size : 1, PU_CACHE, &testcache[i]);
        if (entry.size > 0)
        {
            memcpy(block, lumps[i].data.data(), lumps[i].data.size());
        }
    }
    lumpentries = testentries.data();
    numlumps = static_cast<int32_t>(testentries.size());
    lumpcache = testcache.data();
}

void RemoveTestLumps()
{
    for (void *&block : testcache)
    {
        if (block != nullptr)
        {
            Z_Free(block);
        }
    }
    testentries.clear();
    testcache.clear();
    lumpentries = nullptr;
    numlumps = 0;
    lumpcache = nullptr;
}

// SDL_mixer loses the 68-byte path of its soundfont check at every audio open. Its frames
// carry no symbols, so only the library can be named; the tests count the samples held
// instead (FX_HeldSamples) to catch a lost sample of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL_mixer-1.2.so\n";
}
