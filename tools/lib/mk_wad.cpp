/*
 * Serialises lumps into one archive image in memory and, separately, checks that a lump list
 * follows the rules on names and wall order. WriteArchive does no checking of its own, so a list
 * should pass CheckArchiveLayout before it is written: otherwise a long name is cut to 8 bytes and
 * a duplicate goes in unnoticed.
 */
#include "mk_wad.h"

#include <cstring>
#include <set>

#include "core/kv_bytes.h"

namespace
{
// The wall lumps a wall word can name: each marker followed by its textures.
struct markerrange_t
{
    const char *marker;
    // Textures after the marker, not counting the marker itself.
    int count;
};
constexpr markerrange_t wallranges[] = {{"WALLSTRT", 74}, {"EXITSTRT", 2}, {"ELEVSTRT", 8}};
constexpr size_t MAXWALLLUMP = 1024;
// With "WALLSTRT" as lump 0, lump 22 is one of its textures.
static_assert(wallranges[0].count >= 22);

void Append32(std::vector<uint8_t> &out, uint32_t v)
{
    uint8_t b[4];
    WriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

bool CheckName(const std::string &name, std::string *error)
{
    bool good = !name.empty() && name.size() <= 8;
    for (char c : name)
    {
        good = good && c > ' ' && c < 127 && !(c >= 'a' && c <= 'z');
    }
    if (!good)
    {
        *error = "lump name \"" + name + "\" is not 1 to 8 upper-case characters";
    }
    return good;
}
} // namespace

std::vector<uint8_t> WriteArchive(const std::vector<MkLump> &lumps)
{
    std::vector<uint8_t> out = {'I', 'W', 'A', 'D'};
    size_t datasize = 0;
    for (const MkLump &lump : lumps)
    {
        datasize += lump.data.size();
    }
    Append32(out, static_cast<uint32_t>(lumps.size()));
    // The directory starts after the 12 header bytes (tag, count, this offset) and the data, so
    // the sizes must be summed before any data is written.
    Append32(out, static_cast<uint32_t>(12 + datasize));
    std::vector<uint8_t> directory;
    for (const MkLump &lump : lumps)
    {
        // out.size() is this lump's offset only until its data is appended at the end of the loop
        // body.
        Append32(directory, static_cast<uint32_t>(out.size()));
        Append32(directory, static_cast<uint32_t>(lump.data.size()));
        uint8_t name[8] = {};
        // Shorter names stay padded with zeros; one of 8 characters has no terminator.
        memcpy(name, lump.name.data(), lump.name.size() < 8 ? lump.name.size() : 8);
        directory.insert(directory.end(), name, name + 8);
        out.insert(out.end(), lump.data.begin(), lump.data.end());
    }
    out.insert(out.end(), directory.begin(), directory.end());
    return out;
}

bool CheckArchiveLayout(const std::vector<MkLump> &lumps, std::string *error)
{
    std::set<std::string> seen;
    for (const MkLump &lump : lumps)
    {
        if (!CheckName(lump.name, error))
        {
            return false;
        }
        if (!seen.insert(lump.name).second)
        {
            *error = "lump name \"" + lump.name + "\" is used twice";
            return false;
        }
    }
    // Without the first marker the order rules do not apply.
    if (seen.count(wallranges[0].marker) == 0)
    {
        return true;
    }
    size_t index = 0;
    for (const markerrange_t &range : wallranges)
    {
        if (index >= lumps.size() || lumps[index].name != range.marker)
        {
            *error = std::string("the wall range needs \"") + range.marker + "\" as lump " +
                     std::to_string(index);
            return false;
        }
        // The markers must sit at 0, 75 and 78, and the range ends at 87.
        index += 1 + static_cast<size_t>(range.count);
        if (index > lumps.size())
        {
            *error = std::string("the wall range after \"") + range.marker + "\" is incomplete";
            return false;
        }
    }
    if (index > MAXWALLLUMP)
    {
        *error = "the wall range does not fit below lump 1024";
        return false;
    }
    return true;
}
