#pragma once
// Enemy and disk placement.
#include <cstdint>

// The disk (or disk static) standing on a tile, null when none.
void *FindDiskOnTile(int32_t tilex, int32_t tiley);
