#pragma once
// The status bar's pictures: the two bars, digits, health segments, keys, portraits, power-up
// and weapon icons, the battle bar pictures, the pause pictures and the automap's lock tiles.
#include <vector>

#include "mk_art.h"

std::vector<MkLump> MakeHudLumps();
