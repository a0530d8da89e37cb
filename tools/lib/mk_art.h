#pragma once
// Procedural art of the sample data set. Every function is deterministic.
#include <cstdint>
#include <string>
#include <vector>

struct MkLump
{
    std::string name; // upper case, at most 8 characters
    std::vector<uint8_t> data;
};

// "pal": 256 colours of three 8-bit components.
std::vector<uint8_t> MakePalette();
// "tables": column angles, sines, pitch values and gamma ramps.
std::vector<uint8_t> MakeTablesLump();
// "colormap": the shade rows of the palette.
std::vector<uint8_t> MakeColormap(const std::vector<uint8_t> &palette);
// "menucmap": the menu's colour map.
std::vector<uint8_t> MakeMenuColormap(const std::vector<uint8_t> &palette);
// The wall textures in archive order, markers included ("WALLSTRT", walls, "EXITSTRT", ...).
std::vector<MkLump> MakeWallLumps(const std::vector<uint8_t> &palette);
