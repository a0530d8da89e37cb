#pragma once
// Lights, switches and animated walls.
#include <cstdint>

// Lights on per area, indexed by area number.
extern int32_t arealightcount[48];

void PlaceSwitches();
void PlaceAnimatedWalls();
void LinkLights();
void LightUpStatics();
