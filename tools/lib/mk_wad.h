#pragma once
// Lump archives of the sample data set: the writer and the layout rules the game relies on.
#include <cstdint>
#include <string>
#include <vector>

#include "mk_art.h"

// Header, the lumps' data in order, then the directory.
std::vector<uint8_t> WriteArchive(const std::vector<MkLump> &lumps);

// Names upper case, 1 to 8 characters, no name twice; when the wall range is present it comes
// first, complete and contiguous, so that every wall word holds a lump number below 1024 and
// lump 22 is a wall texture. False with a message on the first rule broken.
bool CheckArchiveLayout(const std::vector<MkLump> &lumps, std::string *error);
