#pragma once
// Level files of the sample data set: maps, RLEW compression and the file writer.
#include <cstdint>
#include <string>
#include <vector>

#include "world/kv_mapfile.h"

struct MkMap
{
    int slot = 0;     // 0..99
    std::string name; // at most 23 characters
    uint32_t flags = 0;
    // Three planes of 128 x 128 words, row by row (index y * 128 + x).
    std::vector<uint16_t> planes[3];
};

// The tag word of every map the generator writes.
constexpr uint16_t MK_RLEWTAG = 0xABCD;

std::vector<uint8_t> CompressRLEW(const uint16_t *words, int32_t count, uint16_t tag);

// CRC-16 of the three planes as stored little-endian, in plane order: the record's checksum.
uint16_t MapPlanesChecksum(const MkMap &map);

// magic is "KVL" (episodes) or "KVC" (battle levels).
bool WriteLevelFile(const char *magic, const std::vector<MkMap> &maps, std::vector<uint8_t> *out,
                    std::string *error);
