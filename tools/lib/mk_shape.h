#pragma once
// The shape lump the scaler draws: a header, column offsets and runs of posts per column.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_pics.h"

// Every pixel of the picture but the transparent colour becomes a texel. origsize is 64, 128
// or 256; the offsets are the hot spot. False, with a message, for a picture the format cannot
// hold (more than 254 rows, or a lump past the reach of its 16-bit column offsets).
bool EncodeShape(const MkPicture &picture, uint8_t transparent, int32_t origsize,
                 int32_t leftoffset, int32_t topoffset, std::vector<uint8_t> *lump,
                 std::string *error);
