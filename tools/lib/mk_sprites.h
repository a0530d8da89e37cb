#pragma once
// The sprites of the sample data: the whole shape range between "SHAPSTRT" and "SHAPSTOP",
// the weapon frames after "GUNSTART", the loading-screen pictures and the holiday pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

constexpr int32_t MKSPRITECOUNT = 2889; // shape numbers 1..2888; 0 is "SHAPSTRT" itself
constexpr int32_t MKGUNCOUNT = 93;      // "GUNSTART" + 1 .. + 92

// The lump name of a shape number 1..2888, or of a weapon frame 1..92 after "GUNSTART".
std::string MkSpriteName(int32_t shape);
std::string MkGunName(int32_t offset);

// True when a static kind's picture takes the shape number; it wins over any actor frame that
// names the same number.
bool MkStaticOwnsShape(int32_t shape);
// "SHAPSTRT", the 2888 sprites, "SHAPSTOP".
std::vector<MkLump> MakeSpriteLumps();
// "GUNSTART" and the weapon frames drawn over the view.
std::vector<MkLump> MakeGunLumps();
// "CACHEBAR", "LED1", "LED2" (shapes) and "MMBK" (a 320 x 200 planar picture).
std::vector<MkLump> MakeLoadingLumps(const std::vector<uint8_t> &palette);
// "SANTAHAT", "SOMBRERO", "AMFLAG", "WITCHHAT", "ESTERHAT", drawn at the screen's top left.
std::vector<MkLump> MakeHolidayLumps();
