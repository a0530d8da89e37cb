/*
 * Turns finished maps into the bytes of one level file held in memory. The writer checks the magic
 * and each map's slot and name, then fills a fixed directory and appends the planes in compressed
 * form behind it. Offsets and lengths are patched into the directory as the file grows. On failure
 * it returns false with a message in error and leaves out untouched.
 */
#include "mk_map.h"

#include <cstring>

#include "core/kv_bytes.h"
#include "core/kv_crc.h"

namespace
{
void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    uint8_t b[2];
    WriteLE16(b, v);
    out.insert(out.end(), b, b + 2);
}

void Put32At(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    WriteLE32(out.data() + at, v);
}
} // namespace

// Four equal words 5 5 5 5 become tag, 4, 5. Three equal words would gain nothing and stay plain,
// while a lone tag word becomes tag, 1, tag. The run stops at 0xFFFF because its length must fit
// one word.
std::vector<uint8_t> CompressRLEW(const uint16_t *words, int32_t count, uint16_t tag)
{
    std::vector<uint8_t> out;
    int32_t i = 0;
    while (i < count)
    {
        uint16_t word = words[i];
        int32_t run = 1;
        while (i + run < count && words[i + run] == word && run < 0xFFFF)
        {
            run++;
        }
        // A run costs three words; a word equal to the tag can only be written as a run.
        if (run > 3 || word == tag)
        {
            Put16(out, tag);
            Put16(out, static_cast<uint16_t>(run));
            Put16(out, word);
            i += run;
        }
        else
        {
            // Writes one word of a short run; the next pass counts the remainder again.
            Put16(out, word);
            i++;
        }
    }
    return out;
}

// Sums the words before compression, low byte first, so the result does not depend on how runs are
// packed.
uint16_t MapPlanesChecksum(const MkMap &map)
{
    uint16_t crc = 0;
    for (const std::vector<uint16_t> &plane : map.planes)
    {
        for (uint16_t word : plane)
        {
            uint8_t b[2];
            WriteLE16(b, word);
            crc = Crc16Byte(Crc16Byte(crc, b[0]), b[1]);
        }
    }
    return crc;
}

bool WriteLevelFile(const char *magic, const std::vector<MkMap> &maps, std::vector<uint8_t> *out,
                    std::string *error)
{
    if (strcmp(magic, "KVL") != 0 && strcmp(magic, "KVC") != 0)
    {
        *error = std::string("level file magic \"") + magic + "\" is neither KVL nor KVC";
        return false;
    }
    // The directory has a record for each slot, used or not; the records of unused slots stay
    // zero.
    std::vector<uint8_t> file(LEVELHEADERBYTES + NUMMAPS * MAPRECORDBYTES, 0);
    memcpy(file.data(), magic, 3);
    Put32At(file, 4, LEVELFILEVERSION);
    bool used[NUMMAPS] = {};
    for (const MkMap &map : maps)
    {
        if (map.slot < 0 || map.slot >= NUMMAPS)
        {
            *error =
                "map \"" + map.name + "\": slot " + std::to_string(map.slot) + " is outside 0..99";
            return false;
        }
        if (used[map.slot])
        {
            *error =
                "map \"" + map.name + "\": slot " + std::to_string(map.slot) + " is used twice";
            return false;
        }
        if (map.name.size() > 23)
        {
            *error = "map \"" + map.name + "\": the name is longer than 23 characters";
            return false;
        }
        used[map.slot] = true;
    }
    // Planes follow the directory in slot order, so the bytes do not depend on the order given.
    for (int slot = 0; slot < NUMMAPS; slot++)
    {
        const MkMap *map = nullptr;
        for (const MkMap &m : maps)
        {
            if (m.slot == slot)
            {
                map = &m;
            }
        }
        if (map == nullptr)
        {
            continue;
        }
        // Kept as an offset, not a pointer, because appending planes can move the file's storage.
        size_t record = LEVELHEADERBYTES + static_cast<size_t>(slot) * MAPRECORDBYTES;
        Put32At(file, record, 1);
        Put32At(file, record + 4, MapPlanesChecksum(*map));
        Put32At(file, record + 8, MK_RLEWTAG);
        Put32At(file, record + 12, map->flags);
        for (int plane = 0; plane < 3; plane++)
        {
            if (map->planes[plane].size() != static_cast<size_t>(PLANEWORDS))
            {
                *error = "map \"" + map->name + "\": plane " + std::to_string(plane) +
                         " does not hold 128 x 128 words";
                return false;
            }
            std::vector<uint8_t> packed =
                CompressRLEW(map->planes[plane].data(), PLANEWORDS, MK_RLEWTAG);
            // The plane starts at the current end of the file, so its offset must be taken before
            // the insert.
            Put32At(file, record + 16 + 4 * plane, static_cast<uint32_t>(file.size()));
            Put32At(file, record + 28 + 4 * plane, static_cast<uint32_t>(packed.size()));
            file.insert(file.end(), packed.begin(), packed.end());
        }
        memcpy(file.data() + record + 40, map->name.data(), map->name.size());
    }
    *out = std::move(file);
    return true;
}
