#pragma once
// Floor and ceiling textures ("FLRCL1".."FLRCL16"), the skies ("SKYSTART" and six pairs of
// halves) and the colour maps of special tints and player uniforms.
#include <cstdint>
#include <vector>

#include "mk_art.h"
#include "mk_colour.h"

constexpr int32_t MK_FLOORCOUNT = 16;
constexpr int32_t MK_FLOORSIZE = 128;
constexpr int32_t MK_SKYCOUNT = 6;
constexpr int32_t MK_SKYWIDTH = 256;
constexpr int32_t MK_SKYHEIGHT = 400;
// The player colour maps recolour this ramp (the uniform of the player sprites).
constexpr int32_t MK_UNIFORMRAMP = RAMP_OLIVE;
constexpr int32_t MK_PLAYERCOLOURS = 11;
// Boss tints, then whole-view tints 0..16 (0 none, 16 the thickest gas).
constexpr int32_t MK_BOSSTINTROWS = 16;
constexpr int32_t MK_VIEWTINTROWS = 17;

// 128 x 128 texels after an 8-byte header (width, height and two zero 16-bit words), row
// after row: texel (r, c) at 8 + r * 128 + c.
std::vector<MkLump> MakeFloorLumps(const std::vector<uint8_t> &palette);
// "SKYSTART", then for each sky its lower half and its upper half, each 256 columns of 200
// rows, column after column; the game shows the upper half above the lower.
std::vector<MkLump> MakeSkyLumps(const std::vector<uint8_t> &palette);
// One sky as the game joins it: 256 columns of 400 rows, column after column.
std::vector<uint8_t> MakeJoinedSky(const std::vector<uint8_t> &palette, int32_t sky);
// "SPECMAPS", the tint lump; "PLAYMAPS", the eleven uniform colour maps (32 shade rows each).
std::vector<MkLump> MakeShadeLumps(const std::vector<uint8_t> &palette);
