#pragma once
// Areas: the numbered floor regions of a map, their open connections and which are active.
#include <cstdint>

// Floor tiles per area, indexed by area number.
extern int32_t areatilecount[48];
