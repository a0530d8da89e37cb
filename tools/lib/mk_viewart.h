#pragma once
// Pictures the 3-D view looks up: the background tile around a small view, the full-view
// overlays, and the door set the sample scenes use.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

constexpr int32_t MK_DOORFRAMES = 9;

// "backtile", "net1".."net4" (the net overlay's frames), "p_gmask", "RAMDOOR1".."RAMDOOR9" (closed to open), "SIDE8", "ABOVEW3".
bool MakeViewLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                   std::string *error);
