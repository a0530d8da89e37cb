// Colour maps beside "colormap": tints for bosses and the whole view, and the uniform colours.
#include <string>

#include "mk_floors.h"

namespace
{
struct rgb_t
{
    int32_t r, g, b;
};

rgb_t PaletteRgb(const std::vector<uint8_t> &palette, int32_t i)
{
    return {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
}

// Every colour moved part of the way (strength / 256) toward a tint, matched to the palette.
void TintRow(const std::vector<uint8_t> &palette, rgb_t tint, int32_t strength, uint8_t *row)
{
    for (int32_t i = 0; i < 256; i++)
    {
        if (i == MK_TRANSPARENT || strength == 0)
        {
            row[i] = static_cast<uint8_t>(i);
            continue;
        }
        rgb_t c = PaletteRgb(palette, i);
        row[i] = BestColour(palette, c.r + (tint.r - c.r) * strength / 256,
                            c.g + (tint.g - c.g) * strength / 256,
                            c.b + (tint.b - c.b) * strength / 256);
    }
}

// Uniform colour n, in the order of the colour names the menus show (Grey, Brown, Black, Tan,
// Red, Olive, Blue, White, Green, Purple, Orange): the part of a ramp the uniform's olive moves
// to, from its darkest to its brightest entry.
struct uniformtarget_t
{
    int32_t ramp;
    int32_t low, high; // entries of the ramp, counted from its first
};
constexpr uniformtarget_t uniformtargets[MK_PLAYERCOLOURS] = {
    {RAMP_GREY, 6, 24},  {RAMP_BROWN, 0, 15},  {RAMP_GREY, 1, 12},   {RAMP_TAN, 0, 15},
    {RAMP_RED, 0, 15},   {RAMP_OLIVE, 0, 15},  {RAMP_BLUE, 0, 15},   {RAMP_GREY, 14, 31},
    {RAMP_GREEN, 0, 15}, {RAMP_PURPLE, 0, 15}, {RAMP_ORANGE, 0, 15},
};
} // namespace

std::vector<MkLump> MakeShadeLumps(const std::vector<uint8_t> &palette)
{
    std::vector<MkLump> lumps;
    lumps.push_back({"SPECMAPS", {}});
    MkLump tints;
    tints.name = "SPECTINT";
    tints.data.resize(static_cast<size_t>((MK_BOSSTINTROWS + MK_VIEWTINTROWS) * 256));
    // Boss rows: a glow of red that grows row by row (hits, rage).
    for (int32_t k = 0; k < MK_BOSSTINTROWS; k++)
    {
        TintRow(palette, {255, 40, 24}, (k + 1) * 160 / MK_BOSSTINTROWS, &tints.data[k * 256]);
    }
    // View rows: the gas trap's yellow-green haze, none at row 0.
    for (int32_t k = 0; k < MK_VIEWTINTROWS; k++)
    {
        TintRow(palette, {150, 180, 40}, k * 150 / (MK_VIEWTINTROWS - 1),
                &tints.data[(MK_BOSSTINTROWS + k) * 256]);
    }
    lumps.push_back(std::move(tints));

    lumps.push_back({"PLAYMAPS", {}});
    std::vector<uint8_t> shades = MakeColormap(palette);
    const int32_t rows = static_cast<int32_t>(shades.size() / 256);
    const mkramp_info_t &uniform = mkramps[MK_UNIFORMRAMP];
    for (int32_t n = 0; n < MK_PLAYERCOLOURS; n++)
    {
        uint8_t remap[256];
        const uniformtarget_t &target = uniformtargets[n];
        const int32_t first = mkramps[target.ramp].first + target.low;
        const int32_t span = target.high - target.low;
        for (int32_t i = 0; i < 256; i++)
        {
            int32_t j = i - uniform.first;
            remap[i] = static_cast<uint8_t>(
                j >= 0 && j < uniform.count ? first + j * span / (uniform.count - 1) : i);
        }
        MkLump map;
        map.name = "PLAYMP" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        map.data.resize(shades.size());
        for (int32_t r = 0; r < rows; r++)
        {
            for (int32_t i = 0; i < 256; i++)
            {
                map.data[static_cast<size_t>(r * 256 + i)] = shades[r * 256 + remap[i]];
            }
        }
        lumps.push_back(std::move(map));
    }
    return lumps;
}
