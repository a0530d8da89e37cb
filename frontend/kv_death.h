#pragma once
// The death sequence.
#include <cstdint>

void RunPlayerDeath();
// The orbiting camera has room: the body shows and no wall stands within 1.25 tiles.
bool HasDeathCamRoom();

// The world tic lives in the program above; filled at start-up, null runs no world tic.
struct deathcalls_t
{
    void (*worldtic)();
};
extern deathcalls_t deathcalls;

// The orbit ends this many tics after its two turns even if the body never settles.
constexpr int32_t DEATHCAMSETTLETICS = 350;
