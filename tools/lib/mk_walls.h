#pragma once
// The wall textures: "WALLSTRT", 74 walls, "EXITSTRT", 2 exit walls, "ELEVSTRT", 8 elevator
// walls and switches. Each texture is 64 columns of 64 texels, column after column.
#include <cstdint>
#include <vector>

#include "mk_art.h"

constexpr int32_t MK_WALLCOUNT = 74;
constexpr int32_t MK_EXITCOUNT = 2;
constexpr int32_t MK_ELEVCOUNT = 8;

std::vector<MkLump> MkPaintWalls(const std::vector<uint8_t> &palette);
