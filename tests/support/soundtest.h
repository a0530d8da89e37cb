#pragma once
// Helpers of the sound tests: sample and song bytes, the audio drivers of SDL, in-memory lumps.
#include <cstdint>
#include <string>
#include <vector>

// A mono WAV at 11025 Hz of the given frames: a square wave of the given half-period, or
// silence when it is 0.
std::vector<uint8_t> MakeTestWav(int32_t frames, int32_t bits, int32_t halfperiod = 20);
// A small one-track MIDI file of n quarter notes at 480 beats per minute.
std::vector<uint8_t> MakeTestMidi(int32_t notes);

// Starts the effects manager on SDL's dummy or disk audio driver (disk: samples go to file).
int32_t StartTestAudio(const char *driver, int32_t voices, int32_t channels, int32_t bits,
                       const char *file = nullptr);
// Stops it and SDL's audio subsystem, so the next start may take another driver.
void StopTestAudio();
// Waits up to the given milliseconds for the voice to finish; true when it did.
bool WaitForVoiceEnd(int32_t handle, int32_t milliseconds);

// An in-memory lump table: every lump is already cached in a zone block, as the lump manager
// would hold it, so no archive file is read.
struct testlump_t
{
    std::string name;
    std::vector<uint8_t> data;
};
void InstallTestLumps(const std::vector<testlump_t> &lumps);
void RemoveTestLumps();
