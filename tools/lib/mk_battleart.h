#pragma once
// Pictures of the battle menus: "PFIGURE1".."PFIGURE5", the full figure of each player
// character on the uniform colour page, its uniform in the ramp the player colour maps recolour.
#include <vector>

#include "mk_art.h"

std::vector<MkLump> MakeBattleMenuLumps();
