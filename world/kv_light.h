#pragma once
// Lights, switches and animated walls.
#include <cstdint>

// Lights on per area, indexed by area number.
extern int32_t arealightcount[48];

void PlaceSwitches();
void PlaceAnimatedWalls();
void LinkLights();
void LightUpStatics();
// Empties the switch table (the statics reset does it unless a game is being restored).
void ResetSwitches();

// Once per frame.
void AnimateWalls();

constexpr int32_t NUMANIMWALLS = 17;

// One animated-wall slot; every tile of the slot shows `texture`.
struct animwallslot_t
{
    uint8_t active;
    uint8_t frame;
    int8_t ticcount;
    int32_t texture;
    int32_t basetexture;
};

extern animwallslot_t animwallslots[NUMANIMWALLS];
