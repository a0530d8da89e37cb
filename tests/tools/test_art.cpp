// The procedural palette, view tables, colour maps and wall textures of the sample data.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "lib/mk_art.h"
#include "lib/mk_colour.h"

namespace
{

struct rgb_t
{
    int32_t r, g, b;
};

// The palette is packed as three bytes per entry with no header, so entry 51 sits at bytes 153 to
// 155. The index is not checked and must be 0 to 255 for a palette of 768 bytes.
rgb_t Entry(const std::vector<uint8_t> &pal, int32_t i)
{
    return {pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]};
}

// The weights add up to 10, so a grey of level v gives 10 * v and full white gives 2550. The
// limits in the tests below are written the same way: 10 * 40 means as dark as grey level 40.
int32_t Luma(rgb_t c)
{
    return 3 * c.r + 5 * c.g + 2 * c.b;
}

// The four blocks of the tables lump, each a count and its values.
struct tables_t
{
    // Angles count 2048 to the full circle, so 256 is 45 degrees.
    std::vector<int32_t> columnangles;
    // Fixed point with 0x10000 as one. The 2560 values are one circle of 2048 and a further
    // quarter of 512, which lets a cosine be read at angle + 512 without wrapping.
    std::vector<int32_t> sines;
    // Signed 16-bit tangents; pitch p is stored at index p + 256.
    std::vector<int32_t> pitches;
    // Eight ramps of 64 levels each, one after another.
    std::vector<uint8_t> gamma;
    // How many bytes the four blocks took; compared with the lump's size, it shows whether bytes
    // are left over at the end.
    size_t consumed;
};

// One cursor, pos, walks the whole lump, so the blocks must be read in their stored order. Each
// block starts with a 32-bit little-endian count, and its values are then 4, 4, 2 and 1 bytes
// wide.
tables_t ReadTables(const std::vector<uint8_t> &lump)
{
    tables_t t;
    size_t pos = 0;
    auto count = [&]()
    {
        // An ASSERT would not compile here, since it returns nothing from a lambda that has to
        // return n.
        EXPECT_LE(pos + 4, lump.size());
        int32_t n = ReadLES32(&lump[pos]);
        pos += 4;
        return n;
    };
    int32_t a = count();
    // The loop header moves pos along with i, so after the last value it already stands on the
    // count of the next block.
    for (int32_t i = 0; i < a; i++, pos += 4)
    {
        t.columnangles.push_back(ReadLES32(&lump[pos]));
    }
    int32_t b = count();
    for (int32_t i = 0; i < b; i++, pos += 4)
    {
        t.sines.push_back(ReadLES32(&lump[pos]));
    }
    int32_t c = count();
    for (int32_t i = 0; i < c; i++, pos += 2)
    {
        t.pitches.push_back(ReadLES16(&lump[pos]));
    }
    int32_t d = count();
    for (int32_t i = 0; i < d; i++, pos++)
    {
        t.gamma.push_back(lump[pos]);
    }
    t.consumed = pos;
    return t;
}

} // namespace

TEST(ArtPalette, HasRampsThatBrightenAndDiffer)
{
    // The ramps must lie in index order and fill entries 0 to 254 without gaps or overlaps.
    std::vector<uint8_t> pal = MakePalette();
    ASSERT_EQ(pal.size(), 768u);
    rgb_t black = Entry(pal, 0);
    EXPECT_EQ(black.r + black.g + black.b, 0);
    // The transparent colour is black too, and a search never lands on it.
    rgb_t key = Entry(pal, MK_TRANSPARENT);
    EXPECT_EQ(key.r + key.g + key.b, 0);
    EXPECT_NE(BestColour(pal, 0, 0, 0), MK_TRANSPARENT);

    int32_t next = 0;
    std::set<int32_t> brightest;
    for (int32_t ramp = 0; ramp < NUMRAMPS; ramp++)
    {
        const mkramp_info_t &info = mkramps[ramp];
        // next holds the entry just past the ramp before, so a gap and an overlap both fail here.
        EXPECT_EQ(info.first, next) << "ramp " << ramp;
        next = info.first + info.count;
        for (int32_t i = 1; i < info.count; i++)
        {
            // Each shade must be strictly brighter than the one below it; two equal steps in a
            // ramp fail.
            EXPECT_GT(Luma(Entry(pal, info.first + i)), Luma(Entry(pal, info.first + i - 1)))
                << "ramp " << ramp << " step " << i;
        }
        rgb_t top = Entry(pal, info.first + info.count - 1);
        // The top shade is packed into one number, and the set drops repeats: its size equals
        // NUMRAMPS only when no two ramps end in the same colour.
        brightest.insert((top.r << 16) | (top.g << 8) | top.b);
    }
    EXPECT_EQ(next, 255);
    EXPECT_EQ(brightest.size(), static_cast<size_t>(NUMRAMPS));

    // Every entry but the key is a distinct colour, so a search finds each one exactly.
    for (int32_t i = 1; i < 255; i++)
    {
        rgb_t c = Entry(pal, i);
        // Were two entries the same colour, both searches would give the same index and one of
        // them would fail. Entry 0 is left out of the loop because black is shared with the key.
        EXPECT_EQ(BestColour(pal, c.r, c.g, c.b), i);
    }
}

TEST(ArtPalette, NamedColoursOfTheMenusAndViewLookRight)
{
    // The entries are plain numbers here, so moving or resizing a ramp in the palette can change
    // what they name, and this test then shows it.
    std::vector<uint8_t> pal = MakePalette();
    rgb_t red = Entry(pal, 51);
    EXPECT_GT(red.r, 2 * red.g);
    // 7 (disabled items) is darker than 21 (enabled), 241 (highlight) a bright warm light.
    EXPECT_LT(Luma(Entry(pal, 7)), Luma(Entry(pal, 21)));
    rgb_t hi = Entry(pal, 241);
    EXPECT_GT(hi.r, 200);
    EXPECT_GT(hi.r, hi.b + 100);
}

TEST(ArtTables, LayoutAndKnownValues)
{
    std::vector<uint8_t> lump = MakeTablesLump();
    tables_t t = ReadTables(lump);
    EXPECT_EQ(t.consumed, lump.size());
    // The sizes are asserted, not just expected, because the loops below index the blocks without
    // further checks.
    ASSERT_EQ(t.sines.size(), 2560u);
    ASSERT_EQ(t.gamma.size(), 512u);
    ASSERT_EQ(t.columnangles.size(), 512u);
    ASSERT_EQ(t.pitches.size(), 512u);
    // The four counts and their values: 2052 + 10244 + 1028 + 516 = 13840 bytes.
    EXPECT_EQ(lump.size(), 4u + 4 * 512 + 4 + 4 * 2560 + 4 + 2 * 512 + 4 + 512);

    // The sines are rounded to the nearest 1/65536. Angle 256 is 45 degrees: 65536 * 0.70711 =
    // 46340.95, stored as 46341. Angle 171 is 30.06 degrees, a little over one half, hence 32826
    // and not 32768.
    struct
    {
        int32_t angle;
        int32_t sine;
    } const cases[] = {
        {0, 0},          {512, 0x10000}, {1024, 0},      {1536, -0x10000}, {2048, 0},
        {2559, 0x10000}, {256, 46341},   {1280, -46341}, {1, 201},         {171, 32826},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(t.sines[c.angle], c.sine) << "angle " << c.angle;
    }
    // Cosine read 512 further on, and the symmetries of the circle.
    for (int32_t a = 0; a < 2048; a++)
    {
        // Up to a = 1535 both indices are the same. From 1536 on this compares the extra quarter
        // with the start of the circle, for example sines[2048] with sines[0].
        EXPECT_EQ(t.sines[a + 512], t.sines[(a + 512) % 2048]);
        // Half a turn must negate the value exactly, so rounding has to treat both signs alike.
        EXPECT_EQ(t.sines[(a + 1024) % 2048], -t.sines[a]);
        // The mirror about the quarter turn stops at 512, where 512 - a reaches index 0.
        if (a <= 512)
        {
            EXPECT_EQ(t.sines[512 - a], t.sines[512 + a]);
        }
    }
}

TEST(ArtTables, ColumnAnglesPitchesAndGamma)
{
    tables_t t = ReadTables(MakeTablesLump());
    // From the centre outward to the edge of a 90 degree view, never falling.
    EXPECT_EQ(t.columnangles.front(), 0);
    // The angle is taken at the middle of a column: the last one gives atan(511.5 / 512) = 44.97
    // degrees, or 255.84 units, which rounds to 256.
    EXPECT_EQ(t.columnangles.back(), 256);
    EXPECT_EQ(t.columnangles[212], 128); // atan(212.5 / 512) = 22.54 degrees
    for (size_t i = 1; i < t.columnangles.size(); i++)
    {
        EXPECT_GE(t.columnangles[i], t.columnangles[i - 1]);
    }
    // Pitch -256 .. 255: tangent in 1/16384.
    EXPECT_EQ(t.pitches[0], -16384);
    EXPECT_EQ(t.pitches[256], 0);
    // 0.41421 * 16384 = 6786.4, stored as 6786.
    EXPECT_EQ(t.pitches[256 + 128], 6786); // tan(22.5 degrees) = 0.41421
    // Ramp 0 is the identity; every ramp keeps black and full and never gets darker.
    for (int32_t ramp = 0; ramp < 8; ramp++)
    {
        EXPECT_EQ(t.gamma[ramp * 64], 0);
        EXPECT_EQ(t.gamma[ramp * 64 + 63], 63);
        for (int32_t i = 0; i < 64; i++)
        {
            if (ramp == 0)
            {
                EXPECT_EQ(t.gamma[i], i);
            }
            else
            {
                // Each ramp is held against the one before it at the same level, so a higher ramp
                // number may brighten a level or leave it, but not lower it.
                EXPECT_GE(t.gamma[ramp * 64 + i], t.gamma[(ramp - 1) * 64 + i]);
            }
        }
    }
    // Eight copies of the identity would pass all the checks above; this one demands that the last
    // ramp really lifts the middle level 32.
    EXPECT_GT(t.gamma[7 * 64 + 32], 40);
}

TEST(ArtColormap, RowsFogDarkenAndKeepTheKey)
{
    std::vector<uint8_t> pal = MakePalette();
    std::vector<uint8_t> map = MakeColormap(pal);
    ASSERT_EQ(map.size(), 32u * 256);
    for (int32_t i = 0; i < 256; i++)
    {
        // Row 16 is the plain row: it gives each colour back unchanged. Lower rows go towards the
        // fog and higher rows towards black.
        EXPECT_EQ(map[16 * 256 + i], i);
        // Comparing the two conditions covers both directions: the key stays the key, and no other
        // colour turns into it.
        EXPECT_EQ(map[31 * 256 + i] == MK_TRANSPARENT, i == MK_TRANSPARENT);
    }
    // The largest value lets row 16, the first one summed, pass the comparison.
    int64_t previous = INT64_MAX;
    for (int32_t row = 16; row < 32; row++)
    {
        int64_t sum = 0;
        for (int32_t i = 0; i < 255; i++)
        {
            sum += Luma(Entry(pal, map[row * 256 + i]));
        }
        // The whole row must get darker, so a single colour may keep its palette entry from one
        // row to the next as long as the sum falls.
        EXPECT_LT(sum, previous) << "row " << row;
        previous = sum;
    }
    // The last shade row is dark; row 0 is nearly the fog grey whatever the colour.
    for (int32_t i = 0; i < 255; i++)
    {
        rgb_t dark = Entry(pal, map[31 * 256 + i]);
        EXPECT_LT(Luma(dark), 10 * 40) << i;
        rgb_t fog = Entry(pal, map[0 * 256 + i]);
        // Small differences between the channels mean a near grey, and the check below asks for
        // more brightness than grey level 110.
        EXPECT_LT(std::abs(fog.r - fog.g) + std::abs(fog.g - fog.b), 40) << i;
        EXPECT_GT(Luma(fog), 10 * 110) << i;
    }
    // A dimmed lamp colour stays a lamp colour; other colours never darken into one.
    for (int32_t row = 17; row < 32; row++)
    {
        for (int32_t i = 0; i < 255; i++)
        {
            bool glow = i >= MK_FIRSTGLOW && i <= MK_LASTGLOW;
            uint8_t v = map[row * 256 + i];
            if (!glow)
            {
                EXPECT_FALSE(v >= MK_FIRSTGLOW && v <= MK_LASTGLOW) << row << " " << i;
            }
        }
    }
}

TEST(ArtColormap, MenuMapTintsByLevel)
{
    std::vector<uint8_t> pal = MakePalette();
    std::vector<uint8_t> menu = MakeMenuColormap(pal);
    // The map is indexed by level * 256 + colour.
    ASSERT_EQ(menu.size(), 256u * 256);
    // Level 31 (white) is the colour itself, level 0 black, and levels between brighten. The
    // menu items' column 24 (an item that needs company) holds a grey between the disabled
    // items' 7 and the enabled items' 21 instead.
    for (int32_t colour : {7, 21, 24, 51, 241})
    {
        if (colour != 24)
        {
            EXPECT_EQ(menu[31 * 256 + colour], colour);
        }
        EXPECT_EQ(menu[0 * 256 + colour], 0);
        for (int32_t level = 1; level < 32; level++)
        {
            // Equal brightness is allowed, as two neighbouring levels may land on the same palette
            // entry.
            EXPECT_GE(Luma(Entry(pal, menu[level * 256 + colour])),
                      Luma(Entry(pal, menu[(level - 1) * 256 + colour])));
        }
    }
    EXPECT_GT(Luma(Entry(pal, menu[31 * 256 + 24])), Luma(Entry(pal, 7)));
    EXPECT_LT(Luma(Entry(pal, menu[31 * 256 + 24])), Luma(Entry(pal, 21)));
}

TEST(ArtWalls, NamesOrderAndSizes)
{
    std::vector<MkLump> lumps = MakeWallLumps(MakePalette());
    // The total is 87: a marker and 74 walls, a marker and two exit pictures, a marker and eight
    // elevator pictures. The markers therefore stand at 0, 75 and 78, and the tests below find
    // pictures by these positions.
    ASSERT_EQ(lumps.size(), 1u + 74 + 1 + 2 + 1 + 8);
    EXPECT_EQ(lumps[0].name, "WALLSTRT");
    EXPECT_EQ(lumps[75].name, "EXITSTRT");
    EXPECT_EQ(lumps[78].name, "ELEVSTRT");
    std::set<std::string> names;
    std::set<std::string> pictures;
    for (size_t i = 0; i < lumps.size(); i++)
    {
        const MkLump &l = lumps[i];
        // insert reports false for a name already in the set, so this catches duplicates.
        EXPECT_TRUE(names.insert(l.name).second) << l.name;
        EXPECT_LE(l.name.size(), 8u);
        for (char ch : l.name)
        {
            EXPECT_FALSE(ch >= 'a' && ch <= 'z') << l.name;
        }
        bool marker = i == 0 || i == 75 || i == 78;
        // Markers are empty; a picture is 64 x 64 texels of one byte.
        EXPECT_EQ(l.data.size(), marker ? 0u : 4096u) << l.name;
        if (!marker)
        {
            // The string is built from a pair of iterators, so zero bytes are kept and whole
            // pictures are compared.
            EXPECT_TRUE(pictures.insert(std::string(l.data.begin(), l.data.end())).second)
                << l.name << " repeats a picture";
            for (uint8_t texel : l.data)
            {
                // The ASSERT ends the test at the first bad texel instead of reporting up to 4096
                // of them.
                ASSERT_NE(texel, MK_TRANSPARENT) << l.name;
            }
        }
    }
}

TEST(ArtWalls, TexturesUseManyShadesAndTheLightGlows)
{
    std::vector<MkLump> lumps = MakeWallLumps(MakePalette());
    for (const MkLump &l : lumps)
    {
        if (l.data.empty())
        {
            continue;
        }
        std::set<uint8_t> used(l.data.begin(), l.data.end());
        EXPECT_GE(used.size(), 8u) << l.name << " is flat";
    }
    // The exit signs and lamps of the switches are drawn in light colours.
    for (size_t i : {76u, 77u, 79u, 80u})
    {
        bool glow = false;
        for (uint8_t texel : lumps[i].data)
        {
            glow = glow || (texel >= MK_FIRSTGLOW && texel <= 254);
        }
        EXPECT_TRUE(glow) << lumps[i].name;
    }
}

TEST(ArtWalls, SwitchPicturesDifferFromTheirOtherState)
{
    std::vector<MkLump> lumps = MakeWallLumps(MakePalette());
    // ELEVSTRT + 1/+2, +5/+6, +7/+8 are off/on pairs of the same switch.
    for (size_t off : {79u, 83u, 85u})
    {
        // The two states are neighbours in the list. With the marker at 78, index 79 is ELEVSTRT +
        // 1, 83 is + 5 and 85 is + 7.
        const std::vector<uint8_t> &a = lumps[off].data, &b = lumps[off + 1].data;
        int32_t differ = 0;
        for (size_t k = 0; k < a.size(); k++)
        {
            differ += a[k] != b[k];
        }
        // Of 4096 texels more than 20 must change for the switch to be seen, and fewer than 1200,
        // under a third, for it to stay recognisable.
        EXPECT_GT(differ, 20) << lumps[off].name;
        EXPECT_LT(differ, 1200) << lumps[off].name << " is not the same switch";
    }
}

TEST(ArtDeterminism, TwoRunsGiveTheSameBytes)
{
    // Each maker runs twice in one process, so random state kept from one call to the next would
    // show as different bytes.
    std::vector<uint8_t> pal = MakePalette();
    EXPECT_EQ(pal, MakePalette());
    EXPECT_EQ(MakeTablesLump(), MakeTablesLump());
    EXPECT_EQ(MakeColormap(pal), MakeColormap(pal));
    EXPECT_EQ(MakeMenuColormap(pal), MakeMenuColormap(pal));
    std::vector<MkLump> a = MakeWallLumps(pal), b = MakeWallLumps(pal);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++)
    {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].data, b[i].data) << a[i].name;
    }
}

// Not a test, so disabled by name: `make sheets` runs it. With KORV_ART_SHEET=dir, writes the
// palette and a sheet of every wall (plain, darkened and fogged through the colour map) as PPM
// pictures for a person to look at.
TEST(ArtSheet, DISABLED_WritesContactSheetsWhenAsked)
{
    const char *dir = std::getenv("KORV_ART_SHEET");
    ASSERT_NE(dir, nullptr) << "KORV_ART_SHEET names the directory (make sheets)";
    std::vector<uint8_t> pal = MakePalette();
    std::vector<uint8_t> map = MakeColormap(pal);
    std::vector<MkLump> lumps = MakeWallLumps(pal);
    auto save =
        [&](const std::string &name, int32_t w, int32_t h, const std::vector<uint8_t> &pixels)
    {
        std::string path = std::string(dir) + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        // The ASSERT leaves just this lambda; the failure is recorded and the test goes on to the
        // next picture.
        ASSERT_NE(f, nullptr) << path;
        // P6 is the binary PPM format: after this header come three raw bytes per pixel, row by
        // row. That is why the file is opened in binary mode.
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (uint8_t p : pixels)
        {
            std::fwrite(&pal[p * 3], 1, 3, f);
        }
        std::fclose(f);
    };
    std::vector<uint8_t> swatches(256 * 16 * 16);
    for (int32_t i = 0; i < 256 * 256; i++)
    {
        int32_t x = i % 256, y = i / 256;
        // Sixteen by sixteen squares of 16 pixels: pixel x = 40, y = 20 shows entry (20 / 16) * 16
        // + 40 / 16 = 18.
        swatches[static_cast<size_t>(i)] = static_cast<uint8_t>((y / 16) * 16 + x / 16);
    }
    save("palette.ppm", 256, 256, swatches);

    // A cell is 64 texels and a gap of 2, which stays at entry 0, black.
    const int32_t cols = 12, cell = 66;
    for (int32_t row : {16, 24, 12, 6})
    {
        int32_t count = static_cast<int32_t>(lumps.size());
        // Rounds up so that a part-filled last row gets room: (87 + 11) / 12 = 8 rows.
        int32_t rows = (count + cols - 1) / cols;
        std::vector<uint8_t> sheet(static_cast<size_t>(cols * cell * rows * cell), 0);
        for (int32_t k = 0; k < count; k++)
        {
            const MkLump &l = lumps[static_cast<size_t>(k)];
            int32_t ox = (k % cols) * cell, oy = (k / cols) * cell;
            // A marker has no data, so the loop does not start and its cell stays black.
            for (int32_t x = 0; x < 64 && !l.data.empty(); x++)
            {
                for (int32_t y = 0; y < 64; y++)
                {
                    // Walls are stored column by column, while the sheet is stored row by row; x
                    // and y change places between the two.
                    uint8_t texel = l.data[static_cast<size_t>(x * 64 + y)];
                    sheet[static_cast<size_t>((oy + y) * cols * cell + ox + x)] =
                        map[row * 256 + texel];
                }
            }
        }
        save("walls" + std::to_string(row) + ".ppm", cols * cell, rows * cell, sheet);
    }
}
