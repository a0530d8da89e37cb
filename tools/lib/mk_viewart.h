#pragma once
// Pictures the 3-D view looks up: the background tile around a small view, the full-view
// overlays, and the door sets.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

constexpr int32_t MK_DOORFRAMES = 9;

// "backtile", "net1".."net4" (the net overlay's frames), "p_gmask"; the door sets (nine
// frames each, closed to open) "RAMDOOR1", "DOOR2", "VXLDOOR1", "SDOOR4", "EDOOR", "SNDOOR",
// "SNADOOR", "SNKDOOR", "TNDOOR", "TNADOOR", "TNKDOOR"; "SIDE8", "SIDE16", "SIDE17", "ABOVEW3",
// "ABOVEW16", "ABOVEW17" and the lock jambs "LOCK1".."LOCK4".
bool MakeViewLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                   std::string *error);
