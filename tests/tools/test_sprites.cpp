// The shape encoder and the sprite lumps of the sample data.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_bytes.h"
#include "lib/mk_art.h"
#include "lib/mk_colour.h"
#include "lib/mk_data.h"
#include "lib/mk_shape.h"
#include "lib/mk_sprites.h"
#include "world/kv_static.h"

namespace
{
// Draws a shape lump back into a box the way the game reads it: posts from the column
// offsets, placed by the negated offsets.
MkSprite DecodeShape(const std::vector<uint8_t> &lump, int32_t boxw, int32_t boxh, bool translucent)
{
    MkSprite s = MkNewSprite(boxw, boxh);
    int32_t width = ReadLES16(&lump[2]);
    int32_t left = -ReadLES16(&lump[6]);
    int32_t top = -ReadLES16(&lump[8]);
    size_t table = translucent ? 12 : 10;
    for (int32_t c = 0; c < width; c++)
    {
        size_t p = ReadLE16(&lump[table + 2 * static_cast<size_t>(c)]);
        while (lump.at(p) != 255)
        {
            int32_t row = lump[p];
            int32_t length = lump[p + 1];
            if (translucent && lump[p + 2] == 0xFE)
            {
                for (int32_t r = 0; r < length; r++)
                {
                    s.Put(left + c, top + row + r, MK_TRANSLUCENT);
                }
                p += 3;
                continue;
            }
            for (int32_t r = 0; r < length; r++)
            {
                s.Put(left + c, top + row + r, lump.at(p + 2 + static_cast<size_t>(r)));
            }
            p += 2 + static_cast<size_t>(length);
        }
    }
    return s;
}

} // namespace

TEST(ShapeEncoder, TrimsTheBoxAndDecodesToTheSamePixels)
{
    MkSprite s = MkNewSprite(64, 64);
    SpriteFillRect(s, 20, 40, 10, 24, RAMP_RED, 150, 40);
    s.Put(35, 50, 7); // a second run in one column set apart by a gap
    s.Put(35, 52, 8);
    std::vector<uint8_t> lump = EncodeShape(s, 64);
    EXPECT_EQ(ReadLES16(&lump[0]), 64);
    EXPECT_EQ(ReadLES16(&lump[2]), 16); // columns 20..35
    EXPECT_EQ(ReadLES16(&lump[4]), 24); // rows 40..63
    EXPECT_EQ(ReadLES16(&lump[6]), -20);
    EXPECT_EQ(ReadLES16(&lump[8]), -40);
    MkSprite back = DecodeShape(lump, 64, 64, false);
    EXPECT_EQ(back.pixels, s.pixels);
}

TEST(ShapeEncoder, TranslucentRunsCarryNoTexels)
{
    MkSprite s = MkNewSprite(64, 64);
    for (int32_t y = 10; y < 20; y++)
    {
        s.Put(5, y, MK_TRANSLUCENT);
    }
    s.Put(5, 20, 40);
    std::vector<uint8_t> lump = EncodeTransShape(s, 64, 30);
    EXPECT_EQ(ReadLES16(&lump[10]), 30);
    size_t posts = ReadLE16(&lump[12]);
    // One translucent run of 10 rows (three bytes), one texel run, the end mark.
    std::vector<uint8_t> column(lump.begin() + static_cast<long>(posts), lump.end());
    std::vector<uint8_t> expected = {0, 10, 0xFE, 10, 1, 40, 255};
    EXPECT_EQ(column, expected);
    EXPECT_EQ(DecodeShape(lump, 64, 64, true).pixels, s.pixels);
}

TEST(ShapeEncoder, AnEmptyPictureStillMakesAShape)
{
    std::vector<uint8_t> lump = EncodeShape(MkNewSprite(64, 64), 64);
    EXPECT_EQ(ReadLES16(&lump[2]), 1);
    EXPECT_EQ(lump.back(), 255);
}

TEST(SpriteLumps, TheRangeIsCompleteAndEveryNameIsUnique)
{
    std::vector<MkLump> lumps = MakeSpriteLumps();
    ASSERT_EQ(lumps.size(), static_cast<size_t>(MKSPRITECOUNT + 1));
    EXPECT_EQ(lumps.front().name, "SHAPSTRT");
    EXPECT_EQ(lumps.back().name, "SHAPSTOP");
    std::set<std::string> names;
    for (size_t i = 1; i + 1 < lumps.size(); i++)
    {
        EXPECT_FALSE(lumps[i].data.empty()) << lumps[i].name;
        EXPECT_LE(lumps[i].name.size(), 8u);
        EXPECT_TRUE(names.insert(lumps[i].name).second) << lumps[i].name;
        EXPECT_EQ(lumps[i].name, MkSpriteName(static_cast<int32_t>(i)));
    }
}

TEST(SpriteLumps, NamedRangesLieWhereTheStatesAndStaticsLookForThem)
{
    struct
    {
        const char *name;
        int32_t shape;
    } const places[] = {
        {"LWGSHOO1", 1},    {"ROBODIE1", 374},  {"ROBODEAD", 383},  {"EXPLOS1", 384},
        {"GREXP25", 448},   {"BJMISS1", 502},   {"GUTS12", 541},    {"SKEL48", 758},
        {"BULLETHO", 1001}, {"ALTBHO", 1002},   {"HLVSHO11", 1127}, {"BCRAFT16", 1765},
        {"ZEKSAUC4", 2139}, {"GODFIRE1", 2252},
    };
    for (const auto &place : places)
    {
        EXPECT_EQ(MkSpriteName(place.shape), place.name);
    }
    // A player's character set is 86 shapes long.
    EXPECT_EQ(MkSpriteName(1127 + 85), "HLVWDEAD");
}

TEST(SpriteLumps, TranslucentStaticsAreTranslucentShapesAndTheFogHoleIsSolid)
{
    std::vector<MkLump> lumps = MakeSpriteLumps();
    // A translucent shape's column table starts at 12; its first column offset points past it.
    auto firstcolumn = [&](int32_t shape, size_t table)
    { return ReadLE16(&lumps[static_cast<size_t>(shape)].data[table]); };
    int32_t width = ReadLES16(&lumps[1001].data[2]);
    EXPECT_EQ(firstcolumn(1001, 12), 12u + 2u * static_cast<uint32_t>(width));
    width = ReadLES16(&lumps[1002].data[2]);
    EXPECT_EQ(firstcolumn(1002, 10), 10u + 2u * static_cast<uint32_t>(width));
    for (int32_t kind = 45; kind <= 48; kind++)
    {
        int32_t shape = statictypes[kind].shape;
        width = ReadLES16(&lumps[static_cast<size_t>(shape)].data[2]);
        EXPECT_EQ(firstcolumn(shape, 12), 12u + 2u * static_cast<uint32_t>(width)) << kind;
    }
}

TEST(GunLumps, TheWeaponFramesFollowTheMarkerInTheViewsOrder)
{
    std::vector<MkLump> lumps = MakeGunLumps();
    ASSERT_EQ(lumps.size(), static_cast<size_t>(MKGUNCOUNT));
    EXPECT_EQ(lumps[0].name, "GUNSTART");
    // Offsets of the weapon table: knife 1, pistols 20 (29 and 11 for the other characters),
    // MP40 38 and on, the dog 85.
    EXPECT_EQ(lumps[1].name, "KNIFE1");
    EXPECT_EQ(lumps[10].name, "KNIFE10");
    EXPECT_EQ(lumps[11].name, "RBMPIST1");
    EXPECT_EQ(lumps[19].name, "LBMPIST3");
    EXPECT_EQ(lumps[20].name, "RMPIST1");
    EXPECT_EQ(lumps[28].name, "LMPIST3");
    EXPECT_EQ(lumps[29].name, "RFPIST1");
    EXPECT_EQ(lumps[37].name, "LFPIST3");
    EXPECT_EQ(lumps[38].name, "MP401");
    EXPECT_EQ(lumps[41].name, "BAZOOKA1");
    EXPECT_EQ(lumps[60].name, "GODHAND1");
    EXPECT_EQ(lumps[72].name, "KES1");
    EXPECT_EQ(lumps[78].name, "EXBAT1");
    EXPECT_EQ(lumps[85].name, "DOGNOSE1");
    EXPECT_EQ(lumps[92].name, "DOGPAW4");
}

TEST(LoadingLumps, PicturesFitWhereTheLoadingScreenDrawsThem)
{
    std::map<std::string, const MkLump *> names;
    std::vector<MkLump> loading = MakeLoadingLumps(MakePalette());
    std::vector<MkLump> holidays = MakeHolidayLumps();
    for (const MkLump &lump : loading)
    {
        names[lump.name] = &lump;
    }
    for (const MkLump &lump : holidays)
    {
        names[lump.name] = &lump;
    }
    // Shape, its screen position, and the 320 x 200 layout it must stay inside.
    struct
    {
        const char *name;
        int32_t x, y;
    } const uses[] = {{"CACHEBAR", 28, 178}, {"LED1", 4 * 56 + 37, 186}, {"LED2", 4 * 56 + 37, 190},
                      {"SANTAHAT", 0, 0},    {"SOMBRERO", 0, 0},         {"AMFLAG", 0, 0},
                      {"WITCHHAT", 0, 0},    {"ESTERHAT", 0, 0}};
    for (const auto &use : uses)
    {
        ASSERT_EQ(names.count(use.name), 1u) << use.name;
        const std::vector<uint8_t> &lump = names[use.name]->data;
        int32_t left = use.x - ReadLES16(&lump[6]);
        int32_t top = use.y - ReadLES16(&lump[8]);
        EXPECT_GE(left, 0) << use.name;
        EXPECT_GE(top, 0) << use.name;
        EXPECT_LE(left + ReadLES16(&lump[2]), 320) << use.name;
        EXPECT_LE(top + ReadLES16(&lump[4]), 200) << use.name;
    }
    const std::vector<uint8_t> &mmbk = names["MMBK"]->data;
    ASSERT_EQ(mmbk.size(), 2u + 320u * 200u);
    EXPECT_EQ(mmbk[0], 80);
    EXPECT_EQ(mmbk[1], 200);
}

TEST(SpriteLumps, TheArchiveKeepsTheRangesInOrder)
{
    std::vector<MkLump> lumps;
    std::string error;
    ASSERT_TRUE(MakeMainArchiveLumps(KORV_SOURCE_DIR "/data", &lumps, &error)) << error;
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < lumps.size(); i++)
    {
        index[lumps[i].name] = i;
    }
    ASSERT_EQ(index.count("SHAPSTRT"), 1u);
    EXPECT_EQ(index["SHAPSTOP"] - index["SHAPSTRT"], static_cast<size_t>(MKSPRITECOUNT));
    EXPECT_EQ(index["GUNSTART"], index["SHAPSTOP"] + 1);
    EXPECT_EQ(index["DOGPAW4"] - index["GUNSTART"], 92u);
}

// KORV_ART_SHEET=dir writes every sprite as contact sheets (sprites.ppm, guns.ppm) to look at.
TEST(SpriteSheet, WritesContactSheetsWhenAsked)
{
    const char *dir = std::getenv("KORV_ART_SHEET");
    if (dir == nullptr)
    {
        GTEST_SKIP() << "KORV_ART_SHEET not set";
    }
    std::vector<uint8_t> pal = MakePalette();
    auto sheet = [&](const std::string &name, const std::vector<MkLump> &lumps, size_t first,
                     size_t last, int32_t box)
    {
        int32_t perrow = 32;
        int32_t count = static_cast<int32_t>(last - first + 1);
        int32_t rows = (count + perrow - 1) / perrow;
        int32_t w = perrow * box, h = rows * box;
        std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3), 40);
        for (int32_t i = 0; i < count; i++)
        {
            const MkLump &lump = lumps[first + static_cast<size_t>(i)];
            bool trans = lump.data.size() > 12 &&
                         ReadLE16(&lump.data[12]) == 12 + 2 * ReadLE16(&lump.data[2]);
            MkSprite s = DecodeShape(lump.data, box, box, trans);
            for (int32_t y = 0; y < box; y++)
            {
                for (int32_t x = 0; x < box; x++)
                {
                    uint8_t c = s.Get(x, y);
                    size_t at =
                        static_cast<size_t>(((i / perrow) * box + y) * w + (i % perrow) * box + x) *
                        3;
                    if (c == MK_TRANSLUCENT)
                    {
                        rgb[at] = rgb[at + 1] = rgb[at + 2] = 90;
                    }
                    else if (c != MK_TRANSPARENT)
                    {
                        rgb[at] = pal[c * 3];
                        rgb[at + 1] = pal[c * 3 + 1];
                        rgb[at + 2] = pal[c * 3 + 2];
                    }
                }
            }
        }
        FILE *f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    };
    std::vector<MkLump> sprites = MakeSpriteLumps();
    sheet("sprites.ppm", sprites, 1, sprites.size() - 2, 64);
    std::vector<MkLump> guns = MakeGunLumps();
    sheet("guns.ppm", guns, 1, guns.size() - 1, 128);
}
