#pragma once
// Sounds and songs of the sample data set, synthesised. Every function is deterministic.
#include <cstdint>
#include <vector>

#include "mk_art.h"

constexpr int32_t MKSOUNDRATE = 11025;

// "DIGISTRT" and one sample for every digital index, then the markers of the other two banks
// ("ADSTART", "PCSTART"), which hold no samples.
std::vector<MkLump> MakeSoundLumps();
// The songs of the song table under their lump names, and "GUSMIDI", the patch list written
// out for music device 9.
std::vector<MkLump> MakeSongLumps();
// "REMOSTRT" and the ten remote-ridicule sounds, for "remote1.kvs".
std::vector<MkLump> MakeRemoteSoundLumps();

// A mono WAV file at MKSOUNDRATE of samples in -1..1, stored with 8 or 16 bits.
std::vector<uint8_t> EncodeWav(const std::vector<float> &samples, int32_t bits);
