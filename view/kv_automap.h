#pragma once
// The automap.
#include <cstdint>

void RunAutomap(int32_t tilex, int32_t tiley);
