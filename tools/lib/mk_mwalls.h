#pragma once
// Masked walls (glass, grates, arches, railings, switches and platforms, with the nine break
// frames after every breakable pane) and the frames of the 17 animated walls.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

// The first lump of each animated wall and its frame count, in slot order.
struct MkAnimWall
{
    const char *firstlump;
    int32_t frames;
};
extern const MkAnimWall mkanimwalls[17];

// "HMSKSTRT" and the fifteen platform and switch pictures after it.
constexpr int32_t MK_PLATFORMPICTURES = 16;

std::vector<MkLump> MakeMaskedWallLumps();
std::vector<MkLump> MakeAnimatedWallLumps();
