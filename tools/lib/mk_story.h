#pragma once
// Pictures of the titles, the first episode's memorial page and the boss screens.
#include <string>
#include <vector>

#include "mk_art.h"

// "RSAC" (the plaque of the attract loop), "MEMORIA", "ONEYEAR" and "MEMPAL" (the memorial
// page and its sepia palette), "DEADBOSS" (the boss screen's backdrop), "BOOTNORM" and "BOOTBLOD"
// (the game-over page) and the defeated bosses' portraits "DEADKOLB", "DEADRUK", "DEADROBO",
// "DEADFEN".
bool MakeStoryLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                    std::string *error);
