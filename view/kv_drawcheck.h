#pragma once
// The start-up check of the pictures: every lump of the table of drawn lumps, whichever file
// gives it, is held to the kind it is drawn as, so that a damaged one is refused before play
// rather than when it is first drawn.
#include <cstddef>
#include <cstdint>

#include "core/kv_drawn.h"

constexpr size_t DRAWNFAULTBYTES = 320;

// The refusal of length bytes of lump as kind, naming the lump and its file, into text; false
// when it can be drawn as that kind.
bool DescribeDrawnLumpFault(int32_t lump, const uint8_t *data, int32_t length, drawnkind_t kind,
                            char *text, size_t size);
// The refusal of the first drawn lump of a file other than ownfile (the game's own archive, as
// it was opened; null for none) that cannot be drawn as its kind, or of a run counted from such
// a lump that leaves its file; false when there is none.
bool FindDrawnLumpFault(const char *ownfile, char *text, size_t size);
// Ends the start-up with that refusal, the lumps of every file held to it.
void CheckDrawnLumps();
