#pragma once
// Pictures of the publisher title, the title head and the end-game scenes.
#include <string>
#include <vector>

#include "mk_art.h"

// "VL_PAL", "VL_TITL" (the publisher's mark, masked), "VL_WRLD" (the sky it turns over, the
// build's screen size), "TITLHEAD", the scenes "FINLDOOR", "TRANSMIT", "FINLFIRE", "FINALE",
// "OUREARTH", "GROUPPIC", "BUDGCUT", their palettes "FINDRPAL" and "FINFRPAL", and the five
// members' pictures "PLAYER1".."PLAYER5" (planar); the pictures of the episode
// introduction "BINOCULR", "BINOSEE", "BOATGARD", "BOATBLOW", "EPI12", "EPI23", "EPI34".
bool MakeEndingLumps(const std::vector<uint8_t> &palette, std::vector<MkLump> *lumps,
                     std::string *error);
