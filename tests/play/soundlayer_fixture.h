#pragma once
// The lumps the sound layer tests run on, always in this order: the digital bank is turned
// into lump numbers once per run, so every test must see the same numbers.
#include <cstdint>
#include <vector>

#include "soundtest.h"

constexpr int32_t DIGITALMARKER = 1;
constexpr int32_t FIRSTSOUNDLUMP = DIGITALMARKER + 1;
constexpr int32_t REMOTEMARKER = FIRSTSOUNDLUMP + 272 + 2;
constexpr int32_t FIRSTSONGLUMP = REMOTEMARKER + 11;
constexpr int32_t GUSMIDILUMP = FIRSTSONGLUMP + 34;
// Its data begins with "C".
constexpr int32_t VOCSOUND = 60;
// With real samples, the sounds below this one are short playable WAVs.
constexpr int32_t PLAYABLESOUNDS = 60;

std::vector<testlump_t> MakeSoundLayerLumps(bool realsamples);
