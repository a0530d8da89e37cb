// The sample floor and ceiling textures, skies, tint maps and uniform colour maps.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "lib/mk_art.h"
#include "lib/mk_colour.h"
#include "lib/mk_floors.h"

namespace
{
// Built on the first call and then shared by all tests of the program that use it. It is handed
// out as const, so no test can change what a later one sees.
const std::vector<uint8_t> &Palette()
{
    static const std::vector<uint8_t> pal = MakePalette();
    return pal;
}

// The palette is fetched inside the first call, so the order in which the tests run does not
// matter.
const std::vector<MkLump> &Floors()
{
    static const std::vector<MkLump> lumps = MakeFloorLumps(Palette());
    return lumps;
}

const std::vector<MkLump> &Skies()
{
    static const std::vector<MkLump> lumps = MakeSkyLumps(Palette());
    return lumps;
}

const std::vector<MkLump> &Shades()
{
    static const std::vector<MkLump> lumps = MakeShadeLumps(Palette());
    return lumps;
}

// Takes a palette index, not a colour. The weights add up to 10, so the result runs from 0 to 2550
// and one grey level counts 10.
int32_t Luma(int32_t index)
{
    const std::vector<uint8_t> &p = Palette();
    return 3 * p[index * 3] + 5 * p[index * 3 + 1] + 2 * p[index * 3 + 2];
}

std::set<uint8_t> Colours(const uint8_t *data, size_t n)
{
    return std::set<uint8_t>(data, data + n);
}
} // namespace

TEST(ArtFloors, NamesHeaderAndDistinctTextures)
{
    const std::vector<MkLump> &lumps = Floors();
    ASSERT_EQ(lumps.size(), static_cast<size_t>(MK_FLOORCOUNT));
    std::set<std::vector<uint8_t>> seen;
    for (int32_t i = 0; i < MK_FLOORCOUNT; i++)
    {
        const MkLump &l = lumps[static_cast<size_t>(i)];
        // The names count from 1 while the list counts from 0: lump 0 is FLRCL1.
        EXPECT_EQ(l.name, "FLRCL" + std::to_string(i + 1));
        // Eight header bytes come before the 128 x 128 texels; the texel checks below skip them.
        ASSERT_EQ(l.data.size(), 8u + 128u * 128u) << l.name;
        // The size fields are 16-bit, low byte first: bytes 128 and 0 give 128.
        EXPECT_EQ(l.data[0] | (l.data[1] << 8), 128) << l.name;
        EXPECT_EQ(l.data[2] | (l.data[3] << 8), 128) << l.name;
        // Shaded art, not flat fills, and never the transparent colour.
        std::set<uint8_t> colours = Colours(l.data.data() + 8, 128 * 128);
        EXPECT_GE(colours.size(), 12u) << l.name;
        EXPECT_EQ(colours.count(MK_TRANSPARENT), 0u) << l.name;
        EXPECT_TRUE(seen.insert(l.data).second) << l.name << " repeats another texture";
    }
}

TEST(ArtSkies, HalvesFollowTheMarkerAndJoinIntoTheSky)
{
    const std::vector<MkLump> &lumps = Skies();
    // One marker and then two halves for each sky, so sky 0 is lumps 1 and 2, and sky 1 is lumps 3
    // and 4.
    ASSERT_EQ(lumps.size(), static_cast<size_t>(1 + 2 * MK_SKYCOUNT));
    EXPECT_EQ(lumps[0].name, "SKYSTART");
    for (int32_t sky = 0; sky < MK_SKYCOUNT; sky++)
    {
        const MkLump &lower = lumps[static_cast<size_t>(1 + 2 * sky)];
        const MkLump &upper = lumps[static_cast<size_t>(2 + 2 * sky)];
        // Both sizes are asserted because the loops below index the halves directly.
        ASSERT_EQ(lower.data.size(), 256u * 200u);
        ASSERT_EQ(upper.data.size(), 256u * 200u);
        std::vector<uint8_t> joined = MakeJoinedSky(Palette(), sky);
        // The game's join: column c is the second lump's column, then the first lump's.
        for (int32_t c : {0, 77, 255})
        {
            for (int32_t r = 0; r < 200; r++)
            {
                // Columns are stored whole, 200 bytes in a half and 400 in the joined sky. Column
                // 77 starts at 30800 in the joined sky and at 15400 in each half; its top 200 rows
                // come from the second lump.
                ASSERT_EQ(joined[static_cast<size_t>(c * 400 + r)], upper.data[c * 200 + r]);
                ASSERT_EQ(joined[static_cast<size_t>(c * 400 + 200 + r)], lower.data[c * 200 + r]);
            }
        }
    }
}

TEST(ArtSkies, ZenithDiffersFromLandAndColumnsWrapAround)
{
    for (int32_t sky = 0; sky < MK_SKYCOUNT; sky++)
    {
        std::vector<uint8_t> joined = MakeJoinedSky(Palette(), sky);
        EXPECT_GE(Colours(joined.data(), joined.size()).size(), 20u) << "sky " << sky + 1;
        // The land at the bottom is darker than the sky just above the horizon.
        int64_t horizon = 0, land = 0;
        int64_t seam = 0, inner = 0;
        for (int32_t c = 0; c < 256; c++)
        {
            // Row 240 is taken as the sky above the horizon and row 380 as the land. Summing all
            // 256 columns keeps one bright or dark spot from deciding the result.
            horizon += Luma(joined[static_cast<size_t>(c * 400 + 240)]);
            land += Luma(joined[static_cast<size_t>(c * 400 + 380)]);
        }
        EXPECT_GT(horizon, land) << "sky " << sky + 1;
        // The sky repeats every 256 columns: across the seam it changes no more than between
        // neighbours elsewhere.
        for (int32_t r = 100; r < 300; r++)
        {
            // Column 255 is compared with column 0, its neighbour once the sky repeats; the pair
            // 127 and 128 below serves as the ordinary neighbours.
            seam += std::abs(Luma(joined[static_cast<size_t>(255 * 400 + r)]) -
                             Luma(joined[static_cast<size_t>(r)]));
            inner += std::abs(Luma(joined[static_cast<size_t>(127 * 400 + r)]) -
                              Luma(joined[static_cast<size_t>(128 * 400 + r)]));
        }
        // The added 2000 spreads over 200 rows as 10 each, one grey level. It keeps a very smooth
        // sky, whose inner sum is close to 0, from failing on tiny differences.
        EXPECT_LT(seam, inner * 3 + 2000) << "sky " << sky + 1;
    }
}

TEST(ArtShadeMaps, TintsStartPlainAndUniformsRecolourOnlyTheUniform)
{
    const std::vector<MkLump> &lumps = Shades();
    // Marker, tints, marker, then one map for each player colour; the map of colour n is therefore
    // lump 3 + n.
    ASSERT_EQ(lumps.size(), 2u + 1u + MK_PLAYERCOLOURS);
    EXPECT_EQ(lumps[0].name, "SPECMAPS");
    EXPECT_EQ(lumps[2].name, "PLAYMAPS");
    const std::vector<uint8_t> &tints = lumps[1].data;
    ASSERT_EQ(tints.size(), static_cast<size_t>((MK_BOSSTINTROWS + MK_VIEWTINTROWS) * 256));
    // The tint lump holds the boss rows first and the view rows after them, each of 256 bytes.
    const uint8_t *view = &tints[MK_BOSSTINTROWS * 256];
    int32_t changed0 = 0, changed16 = 0;
    for (int32_t i = 0; i < 256; i++)
    {
        changed0 += view[i] != i;
        changed16 += view[16 * 256 + i] != i;
    }
    // View row 0 must leave every colour as it is, since it stands for no tint; by row 16 more
    // than 150 of the 256 entries must have changed.
    EXPECT_EQ(changed0, 0);
    EXPECT_GT(changed16, 150);

    // The plain colour map is the reference: outside the uniform's ramp a player map must equal it
    // in all 32 rows.
    std::vector<uint8_t> shades = MakeColormap(Palette());
    const mkramp_info_t &uniform = mkramps[MK_UNIFORMRAMP];
    for (int32_t n = 0; n < MK_PLAYERCOLOURS; n++)
    {
        const std::vector<uint8_t> &map = lumps[static_cast<size_t>(3 + n)].data;
        ASSERT_EQ(map.size(), shades.size());
        std::set<int32_t> uniformramps;
        for (int32_t r = 0; r < 32; r++)
        {
            for (int32_t i = 0; i < 256; i++)
            {
                bool isuniform = i >= uniform.first && i < uniform.first + uniform.count;
                if (!isuniform)
                {
                    ASSERT_EQ(map[r * 256 + i], shades[r * 256 + i]) << n << " " << r << " " << i;
                }
                else if (r == 16)
                {
                    // Ramps are collected from row 16 alone, the row in which the plain map
                    // changes no colour, so the recolouring is seen without darkening or fog.
                    uniformramps.insert(RampOfColour(map[r * 256 + i]));
                }
            }
        }
        // The ramp the menus' colour name promises.
        static const int32_t named[MK_PLAYERCOLOURS] = {
            RAMP_GREY, RAMP_BROWN, RAMP_GREY,  RAMP_TAN,    RAMP_RED,   RAMP_OLIVE,
            RAMP_BLUE, RAMP_GREY,  RAMP_GREEN, RAMP_PURPLE, RAMP_ORANGE};
        // The set must hold exactly one ramp, so a single shade that strays into another ramp
        // fails. Three of the uniforms share the grey ramp, which means that the ramp does not
        // tell those maps apart.
        EXPECT_EQ(uniformramps, std::set<int32_t>{named[n]}) << "uniform " << n;
    }
}

// Not a test, so disabled by name: `make sheets` runs it. With KORV_ART_SHEET=dir, writes the
// floors (plain and through a dark and a fog row) and the skies as PPM pictures for a person to
// look at.
TEST(ArtSheet, DISABLED_WritesFloorAndSkySheetsWhenAsked)
{
    const char *dir = std::getenv("KORV_ART_SHEET");
    ASSERT_NE(dir, nullptr) << "KORV_ART_SHEET names the directory (make sheets)";
    const std::vector<uint8_t> &pal = Palette();
    std::vector<uint8_t> map = MakeColormap(pal);
    auto save = [&](const std::string &name, int32_t w, int32_t h, const std::vector<uint8_t> &px)
    {
        std::string path = std::string(dir) + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (uint8_t p : px)
        {
            std::fwrite(&pal[p * 3], 1, 3, f);
        }
        std::fclose(f);
    };
    // A cell is two repeats of 128 texels and a gap of 4.
    const int32_t cols = 4, cell = 260;
    for (int32_t row : {16, 24, 6})
    {
        // Four rows of four cells give room for 16 floors; a larger MK_FLOORCOUNT needs a taller
        // sheet, as the writes below are not bounded.
        std::vector<uint8_t> sheet(static_cast<size_t>(cols * cell * 4 * cell), 0);
        for (int32_t k = 0; k < MK_FLOORCOUNT; k++)
        {
            const uint8_t *t = Floors()[static_cast<size_t>(k)].data.data() + 8;
            int32_t ox = (k % cols) * cell, oy = (k / cols) * cell;
            // Two by two repeats show the tiling.
            for (int32_t y = 0; y < 256; y++)
            {
                for (int32_t x = 0; x < 256; x++)
                {
                    // Floors are stored row by row, unlike walls and skies. The remainder repeats
                    // the tile: x = 130 reads texel 2.
                    uint8_t p = t[(y % 128) * 128 + (x % 128)];
                    sheet[static_cast<size_t>((oy + y) * cols * cell + ox + x)] =
                        map[row * 256 + p];
                }
            }
        }
        save("floors-row" + std::to_string(row) + ".ppm", cols * cell, 4 * cell, sheet);
    }
    // Every sky as the game joins it, two quarter turns side by side.
    std::vector<uint8_t> sheet(static_cast<size_t>(3 * 520 * 2 * 404), 0);
    for (int32_t sky = 0; sky < MK_SKYCOUNT; sky++)
    {
        std::vector<uint8_t> joined = MakeJoinedSky(pal, sky);
        int32_t ox = (sky % 3) * 520, oy = (sky / 3) * 404;
        for (int32_t y = 0; y < 400; y++)
        {
            for (int32_t x = 0; x < 512; x++)
            {
                // The sky's 256 columns are drawn twice, so the seam shows in the middle of each
                // picture. The source is read by column and the sheet written by row.
                sheet[static_cast<size_t>((oy + y) * 3 * 520 + ox + x)] =
                    joined[static_cast<size_t>((x % 256) * 400 + y)];
            }
        }
    }
    save("skies.ppm", 3 * 520, 2 * 404, sheet);
}
