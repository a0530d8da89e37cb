#pragma once
// Lights, switches and animated walls.
#include <cstdint>

// Lights on per area, indexed by area number.
extern int32_t arealightcount[48];
