#pragma once
// Pictures the 3-D view looks up: the background tile around a small view, the full-view
// overlays, and the door set the sample scenes use.
#include <cstdint>
#include <vector>

#include "mk_art.h"
#include "mk_pics.h"

// A shape lump (scaled sprite format) of a picture; MK_TRANSPARENT pixels are left out.
std::vector<uint8_t> EncodeShape(const MkPicture &picture, int32_t origsize, int32_t leftoffset,
                                 int32_t topoffset);

constexpr int32_t MK_DOORFRAMES = 9;

// "backtile", "net1", "p_gmask", "RAMDOOR1".."RAMDOOR9" (closed to open), "SIDE8", "ABOVEW3".
std::vector<MkLump> MakeViewLumps(const std::vector<uint8_t> &palette);
