#include "mk_art.h"

// Plain stand-ins until the procedural art set is written.

std::vector<uint8_t> MakePalette()
{
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; i++)
    {
        pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = static_cast<uint8_t>(i);
    }
    return pal;
}

std::vector<uint8_t> MakeTablesLump()
{
    return {};
}

std::vector<uint8_t> MakeColormap(const std::vector<uint8_t> &)
{
    return std::vector<uint8_t>(256 * 32);
}

std::vector<uint8_t> MakeMenuColormap(const std::vector<uint8_t> &)
{
    return std::vector<uint8_t>(256);
}

std::vector<MkLump> MakeWallLumps(const std::vector<uint8_t> &)
{
    return {};
}
