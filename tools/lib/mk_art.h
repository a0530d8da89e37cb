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
// "colormap": 32 shade rows of 256 entries: rows 0..15 fog (row 0 the thickest), row 16 the
// palette itself, rows 17..31 darker and darker.
std::vector<uint8_t> MakeColormap(const std::vector<uint8_t> &palette);
// "menucmap": 256 rows of 256 entries; entry [level * 256 + colour] is the colour at the
// brightness of palette entry `level`, so intensity pictures are drawn in the greys 0..31
// (0 black, 31 the colour itself).
std::vector<uint8_t> MakeMenuColormap(const std::vector<uint8_t> &palette);
// The wall textures in archive order, markers included ("WALLSTRT", walls, "EXITSTRT", ...).
std::vector<MkLump> MakeWallLumps(const std::vector<uint8_t> &palette);
