#pragma once
// Level files: maps, their checksums and their songs.
#include <cstdint>

int32_t GetMapSong();
