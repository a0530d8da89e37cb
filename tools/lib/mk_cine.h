#pragma once
// The title cinematics: their scripts, written for the build's screen size, and their art.
#include <string>
#include <vector>

#include "mk_art.h"

// "SHARTITL" (dusk over Ashfall: a scrolling sky, the ruined skyline, an airship behind it and
// the river launch coming up the river) and "SHARTIT2" (the title over a wall lit by two
// braziers), with "CINEPAL1".."CINEPAL4" (the palette at a quarter, half, three quarters and
// full brightness), "CINESKY", "CINECITY", "CINESHP1".."CINESHP2", "CINEBOT1".."CINEBOT2",
// "CINEWALL", "CINEFLM1".."CINEFLM4", "CINELOGO" and "CINESUB".
bool MakeCinematicLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                        std::string *error);
