// The shape encoder and the sprite lumps of the sample data.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "kv_testarchive.h"
#include "lib/mk_actorart.h"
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
    // Rebuilds the full box that the encoder trimmed, so a test can compare pixels one for one.
    // With a stored offset of -20, column 0 of the shape lands in column 20 of the box.
    MkSprite s = MkNewSprite(boxw, boxh);
    int32_t width = ReadLES16(&lump[2]);
    int32_t left = -ReadLES16(&lump[6]);
    int32_t top = -ReadLES16(&lump[8]);
    // A translucent shape has one more header word, at byte 10, which moves its column table to
    // 12. The caller must say which kind it holds; the wrong one would take the wrong word for a
    // column offset.
    size_t table = translucent ? 12 : 10;
    for (int32_t c = 0; c < width; c++)
    {
        size_t p = ReadLE16(&lump[table + 2 * static_cast<size_t>(c)]);
        // at() throws when a column has no end mark, which fails the test instead of reading past
        // the lump.
        while (lump.at(p) != 255)
        {
            int32_t row = lump[p];
            int32_t length = lump[p + 1];
            // In a translucent shape 0xFE as the first byte after the length marks a run without
            // texels. It takes three bytes however long the run is, hence the step of 3 below. A
            // texel run there can therefore not begin with colour 0xFE.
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
    // Fills columns 20 to 29 and rows 40 to 63. The two pixels in column 35 then widen the trimmed
    // box to 16 columns and leave 30 to 34 empty, so empty columns are tested as well.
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
    // Comparing the whole box proves the offsets as well as the runs: a shape decoded one column
    // off would differ.
    EXPECT_EQ(back.pixels, s.pixels);
}

TEST(ShapeEncoder, TranslucentRunsCarryNoTexels)
{
    MkSprite s = MkNewSprite(64, 64);
    for (int32_t y = 10; y < 20; y++)
    {
        s.Put(5, y, MK_TRANSLUCENT);
    }
    // The texel sits right under the translucent run, so the encoder must split the column by kind
    // and not only at gaps.
    s.Put(5, 20, 40);
    std::vector<uint8_t> lump = EncodeTransShape(s, 64, 30);
    // The third argument of EncodeTransShape is stored in the extra header word.
    EXPECT_EQ(ReadLES16(&lump[10]), 30);
    // The shape is one column wide, so its single offset leads to the posts and the rest of the
    // lump is that column.
    size_t posts = ReadLE16(&lump[12]);
    // One translucent run of 10 rows (three bytes), one texel run, the end mark.
    std::vector<uint8_t> column(lump.begin() + static_cast<long>(posts), lump.end());
    // Rows count from the top of the trimmed box, where row 0 is row 10 of the picture. The first
    // post covers rows 0 to 9, the next is one texel of colour 40 at row 10, and 255 closes the
    // column.
    std::vector<uint8_t> expected = {0, 10, 0xFE, 10, 1, 40, 255};
    EXPECT_EQ(column, expected);
    EXPECT_EQ(DecodeShape(lump, 64, 64, true).pixels, s.pixels);
}

TEST(ShapeEncoder, AnEmptyPictureStillMakesAShape)
{
    std::vector<uint8_t> lump = EncodeShape(MkNewSprite(64, 64), 64);
    // With nothing to trim to, the shape still gets one column that holds its end mark, so a
    // reader finds a valid column table.
    EXPECT_EQ(ReadLES16(&lump[2]), 1);
    EXPECT_EQ(lump.back(), 255);
}

TEST(SpriteLumps, TheRangeIsCompleteAndEveryNameIsUnique)
{
    std::vector<MkLump> lumps = MakeSpriteLumps();
    // The markers take lump 0 and lump MKSPRITECOUNT, so the shapes are numbers 1 to MKSPRITECOUNT
    // - 1. The pose tests below use that as their upper bound.
    ASSERT_EQ(lumps.size(), static_cast<size_t>(MKSPRITECOUNT + 1));
    EXPECT_EQ(lumps.front().name, "SHAPSTRT");
    EXPECT_EQ(lumps.back().name, "SHAPSTOP");
    std::set<std::string> names;
    for (size_t i = 1; i + 1 < lumps.size(); i++)
    {
        EXPECT_FALSE(lumps[i].data.empty()) << lumps[i].name;
        // A WAD name field holds eight characters.
        EXPECT_LE(lumps[i].name.size(), 8u);
        EXPECT_TRUE(names.insert(lumps[i].name).second) << lumps[i].name;
        // The lump's index is its shape number. ShapePicture and the static checks index the list
        // directly on the strength of this.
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
        {"BULLETHO", 2850}, {"ALTBHO", 2851},   {"HLVSHO11", 1127}, {"BCRAFT16", 1765},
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
    // The shape of static 85 must be translucent and the one right after it solid.
    const int32_t hole = statictypes[85].shape;
    int32_t width = ReadLES16(&lumps[static_cast<size_t>(hole)].data[2]);
    // The first column's data follows the table directly, so its offset tells the two layouts
    // apart. At a width of 20 it is 12 + 40 = 52 in a translucent shape and 10 + 40 = 50 in a
    // solid one.
    EXPECT_EQ(firstcolumn(hole, 12), 12u + 2u * static_cast<uint32_t>(width));
    width = ReadLES16(&lumps[static_cast<size_t>(hole + 1)].data[2]);
    EXPECT_EQ(firstcolumn(hole + 1, 10), 10u + 2u * static_cast<uint32_t>(width));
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
    // This count includes the GUNSTART marker, so a frame's index in the list equals its offset
    // from the marker.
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
    // Holds pointers into the two vectors below, which must not grow or go away while the map is
    // in use.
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
        // Tested before the lookup because operator[] would add a missing name with a null
        // pointer.
        ASSERT_EQ(names.count(use.name), 1u) << use.name;
        const std::vector<uint8_t> &lump = names[use.name]->data;
        // Offsets are subtracted, as when the game draws. The hats are placed at 0, 0, so their
        // own negative offsets carry them to their spot on the screen.
        int32_t left = use.x - ReadLES16(&lump[6]);
        int32_t top = use.y - ReadLES16(&lump[8]);
        EXPECT_GE(left, 0) << use.name;
        EXPECT_GE(top, 0) << use.name;
        EXPECT_LE(left + ReadLES16(&lump[2]), 320) << use.name;
        EXPECT_LE(top + ReadLES16(&lump[4]), 200) << use.name;
    }
    const std::vector<uint8_t> &mmbk = names["MMBK"]->data;
    ASSERT_EQ(mmbk.size(), 2u + 320u * 200u);
    // The full width of 320 would not fit in a byte; the header holds a quarter of it.
    EXPECT_EQ(mmbk[0], 80);
    EXPECT_EQ(mmbk[1], 200);
}

// The archive the build made from the sources (DataSet pins it to a fresh run).
TEST(SpriteLumps, TheArchiveKeepsTheRangesInOrder)
{
    std::vector<MkLump> lumps = SampleArchiveLumps();
    ASSERT_FALSE(lumps.empty());
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < lumps.size(); i++)
    {
        // If a name occurs twice, the later lump is the one remembered.
        index[lumps[i].name] = i;
    }
    ASSERT_EQ(index.count("SHAPSTRT"), 1u);
    // The distance between the markers equals the count because SHAPSTRT itself is number 0. A
    // lump slipped in between them would shift the shape numbers after it.
    EXPECT_EQ(index["SHAPSTOP"] - index["SHAPSTRT"], static_cast<size_t>(MKSPRITECOUNT));
    EXPECT_EQ(index["GUNSTART"], index["SHAPSTOP"] + 1);
    // Matches the gun list above, where DOGPAW4 is entry 92.
    EXPECT_EQ(index["DOGPAW4"] - index["GUNSTART"], 92u);
}

// Not a test, so disabled by name: `make sheets` runs it. KORV_ART_SHEET=dir writes every sprite as
// contact sheets (sprites.ppm, guns.ppm) to look at.
TEST(SpriteSheet, DISABLED_WritesContactSheetsWhenAsked)
{
    const char *dir = std::getenv("KORV_ART_SHEET");
    ASSERT_NE(dir, nullptr) << "KORV_ART_SHEET names the directory (make sheets)";
    std::vector<uint8_t> pal = MakePalette();
    // Draws lumps first to last, both included, into cells of box by box pixels, 32 to a row, and
    // writes them as one image. A failed ASSERT inside leaves only this lambda.
    auto sheet = [&](const std::string &name, const std::vector<MkLump> &lumps, size_t first,
                     size_t last, int32_t box)
    {
        int32_t perrow = 32;
        int32_t count = static_cast<int32_t>(last - first + 1);
        // Rounds up, so 33 pictures take two rows.
        int32_t rows = (count + perrow - 1) / perrow;
        int32_t w = perrow * box, h = rows * box;
        // A dark grey ground keeps the transparent parts apart from black pixels.
        std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3), 40);
        for (int32_t i = 0; i < count; i++)
        {
            const MkLump &lump = lumps[first + static_cast<size_t>(i)];
            // Finds the layout from the data: in a translucent shape the word at 12 is the first
            // column's offset and points just past the table. In a solid shape of several columns
            // that word belongs to the second column.
            bool trans = lump.data.size() > 12 &&
                         ReadLE16(&lump.data[12]) == 12 + 2 * ReadLE16(&lump.data[2]);
            MkSprite s = DecodeShape(lump.data, box, box, trans);
            for (int32_t y = 0; y < box; y++)
            {
                for (int32_t x = 0; x < box; x++)
                {
                    uint8_t c = s.Get(x, y);
                    // Picture 33 with a box of 64 goes to cell row 1, cell column 1, so its top
                    // left pixel is at 64, 64. The factor 3 is for the bytes of red, green and
                    // blue.
                    size_t at =
                        static_cast<size_t>(((i / perrow) * box + y) * w + (i % perrow) * box + x) *
                        3;
                    if (c == MK_TRANSLUCENT)
                    {
                        // Translucent pixels have no colour of their own, so they show as a
                        // lighter grey than the ground.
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
        // Binary mode, or some systems would change bytes in the pixel data that look like line
        // ends.
        FILE *f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    };
    std::vector<MkLump> sprites = MakeSpriteLumps();
    // The sprite list has a marker at both ends, hence size - 2. The gun list has only the one in
    // front, so it runs to size - 1.
    sheet("sprites.ppm", sprites, 1, sprites.size() - 2, 64);
    std::vector<MkLump> guns = MakeGunLumps();
    sheet("guns.ppm", guns, 1, guns.size() - 1, 128);
}

// ---------------------------------------------------------------------------------------------
// Actor poses: what the state tables show must be painted as that pose.

namespace
{
// Built on the first call and shared by the pose tests, which ask for thousands of pictures.
// Without this each request would generate the full list again.
const std::vector<MkLump> &SpriteLumpsOnce()
{
    static const std::vector<MkLump> lumps = MakeSpriteLumps();
    return lumps;
}

// Reads the shape as a solid one in a 64 by 64 box, so it does not suit shapes with the
// translucent layout.
MkSprite ShapePicture(int32_t shape)
{
    return DecodeShape(SpriteLumpsOnce()[static_cast<size_t>(shape)].data, 64, 64, false);
}

// Starts inside out, left and top beyond right and bottom, so the first pixel found sets all four
// edges. An empty picture keeps that state and gives a width of -64, so pixels is the field that
// tells whether there is anything. The start values suit pictures up to 64 a side.
struct box_t
{
    int32_t left = 64, top = 64, right = -1, bottom = -1, pixels = 0;
    int32_t Width() const
    {
        // Both edges are part of the box: columns 20 to 35 make 16.
        return right - left + 1;
    }
    int32_t Height() const
    {
        return bottom - top + 1;
    }
};

box_t PictureBox(const MkSprite &s)
{
    box_t b;
    for (int32_t y = 0; y < s.height; y++)
    {
        for (int32_t x = 0; x < s.width; x++)
        {
            if (s.Get(x, y) != MK_TRANSPARENT)
            {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                b.pixels++;
            }
        }
    }
    return b;
}

int32_t CountRamp(const MkSprite &s, int32_t ramp)
{
    int32_t count = 0;
    for (uint8_t c : s.pixels)
    {
        // Transparent pixels are ruled out first, so the marker value is not looked up as if it
        // were a colour.
        count += c != MK_TRANSPARENT && RampOfColour(c) == ramp;
    }
    return count;
}

// The states of a chain in play order, up to the first repeat.
std::vector<const state_t *> ChainFrom(const state_t *start)
{
    std::vector<const state_t *> chain;
    std::set<const state_t *> seen;
    // insert reports false on a state already seen, which ends looping chains: a walk of four
    // states gives four entries, a state that leads to itself gives one. A null start gives an
    // empty list.
    for (const state_t *st = start; st != nullptr && seen.insert(st).second; st = NextState(st))
    {
        chain.push_back(st);
    }
    return chain;
}

int32_t Views(const state_t &st)
{
    // The number of consecutive shapes one state uses, one for each direction it can be seen from.
    return st.rotate == 1 ? 8 : (st.rotate == 16 ? 16 : 1);
}
} // namespace

TEST(ActorPoses, EveryFrameAStartStateReachesIsPaintedInItsPose)
{
    const std::vector<mkshapepose_t> &poses = MkShapePoses();
    // Start states with the shape offsets their actors may be drawn with.
    struct start_t
    {
        // Each delta is added to the shape number of every state in the chain, so one start covers
        // all looks of its actor.
        const state_t *state;
        std::vector<int32_t> deltas;
    };
    std::vector<start_t> starts;
    for (int32_t cls = CLASSSTATEFIRST; cls < CLASSSTATEFIRST + CLASSSTATECLASSES; cls++)
    {
        for (int32_t kind = 0; kind < NUMSTATEKINDS; kind++)
        {
            const state_t *st = ClassState(kind, cls);
            // Not every class has every kind of state; ClassState gives null for those. The
            // alternative deaths are left out of this check.
            if (st == nullptr || kind == SK_ALTDIE)
            {
                continue;
            }
            std::vector<int32_t> deltas = {0};
            bool hurt =
                kind == SK_PAIN1 || kind == SK_PAIN2 || kind == SK_DIE || kind == SK_CRUSHED;
            // Only the pain, death and crushed chains are tried with the low-gore pictures. A
            // delta that is not above 0 means the class has no such set.
            if (hurt && LowGoreShapeDelta(cls) > 0)
            {
                deltas.push_back(LowGoreShapeDelta(cls));
            }
            if (cls == 13)
            {
                // Replaces the list instead of adding to it. The steps of 16 match the 16 views of
                // this figure, so the phases do not overlap.
                deltas = {0, 16, 32, 48}; // the dark monk's damage phases
            }
            starts.push_back({st, deltas});
        }
    }
    std::vector<int32_t> characters;
    // The last character's delta equals MAXPLAYERSHAPEDELTA at most, hence <=.
    for (int32_t c = 0; c * 86 <= MAXPLAYERSHAPEDELTA; c++)
    {
        characters.push_back(c * 86);
    }
    for (int32_t slot : {S_PLAYER_STAND, S_PLAYER_WALK, S_PLAYER_BULLETFIRE, S_PLAYER_MISSILEFIRE,
                         S_PLAYER_DEATHFALL})
    {
        starts.push_back({&states[slot], characters});
    }

    int32_t checked = 0;
    for (const start_t &start : starts)
    {
        for (const state_t *st : ChainFrom(start.state))
        {
            // A negative number cannot index the pose table or the lumps.
            if (st->shapenum < 0)
            {
                continue;
            }
            for (int32_t delta : start.deltas)
            {
                for (int32_t view = 0; view < Views(*st); view++)
                {
                    // The lowguard's corpse is shape 51 and its low-gore set lies 7 on, so view 0
                    // of that twin is 51 + 7 + 0 = 58.
                    int32_t shape = st->shapenum + delta + view;
                    ASSERT_GT(shape, 0);
                    // These bounds must hold before the number is used as an index into poses and
                    // the lump list.
                    ASSERT_LT(shape, MKSPRITECOUNT);
                    if (MkStaticOwnsShape(shape))
                    {
                        continue; // both name the number; the static's picture stays
                    }
                    const mkshapepose_t &pose = poses[static_cast<size_t>(shape)];
                    EXPECT_NE(pose.pose, MKPOSE_NONE) << "slot " << st->slot << " shape " << shape;
                    EXPECT_NE(pose.figure, MKFIG_NONE) << "slot " << st->slot;
                    EXPECT_FALSE(pose.filler) << "slot " << st->slot;
                    // The pose table says only what was asked for; counting pixels shows that
                    // something was really painted.
                    EXPECT_GT(PictureBox(ShapePicture(shape)).pixels, 40)
                        << "slot " << st->slot << " shape " << shape;
                    checked++;
                }
            }
        }
    }
    // Guards the loops themselves: if the tables came up empty or nearly all shapes were skipped,
    // the checks above would pass without having looked at much.
    EXPECT_GT(checked, 1000);
}

TEST(ActorPoses, ChainsGiveEachFramePoseAndView)
{
    const std::vector<mkshapepose_t> &poses = MkShapePoses();
    auto at = [&](int32_t shape) { return poses[static_cast<size_t>(shape)]; };
    // lowguard: stand 5 (8 views), walk 13/21/29/37, attack 1..4 firing on 3, pain 45,
    // die 47..50 and the corpse 51; the low-gore set 7 shapes on.
    EXPECT_EQ(at(5).pose, MKPOSE_STAND);
    // Views lie side by side from the state's own shape and count from 0, so 5 + 4 is view 4 of 8.
    EXPECT_EQ(at(5 + 4).view, 4);
    EXPECT_EQ(at(5 + 4).views, 8);
    EXPECT_EQ(at(29 + 2).pose, MKPOSE_WALK);
    // 29 starts the third of the four walk states, which is frame 2 counted from 0. The 2 added
    // here only picks a view.
    EXPECT_EQ(at(29 + 2).frame, 2);
    EXPECT_EQ(at(29 + 2).frames, 4);
    EXPECT_EQ(at(3).pose, MKPOSE_FIRE);
    EXPECT_EQ(at(2).pose, MKPOSE_AIM);
    EXPECT_EQ(at(45).pose, MKPOSE_PAIN);
    EXPECT_EQ(at(48).pose, MKPOSE_DIE);
    EXPECT_EQ(at(51).pose, MKPOSE_DEAD);
    EXPECT_TRUE(at(51 + 7).lowgore);
    EXPECT_EQ(at(51 + 7).pose, MKPOSE_DEAD);
    EXPECT_EQ(at(59).pose, MKPOSE_HIDDEN);
    EXPECT_EQ(at(61).pose, MKPOSE_RISE);
    EXPECT_EQ(at(192).pose, MKPOSE_ROLL);
    EXPECT_EQ(at(284).pose, MKPOSE_BEG);
    // roboguard and the dark monk turn through 16 views; the players' five sets follow 1127.
    EXPECT_EQ(at(358 + 15).views, 16);
    // 48 is three steps of 16, which makes variant 3, and the last 3 is a view within it.
    EXPECT_EQ(at(1956 + 48 + 3).variant, 3);
    EXPECT_EQ(at(1127 + 3 * 86).figure, MKFIG_PLAYER0 + 3);
    // The same frame in the next character's set, 86 shapes on, must have the same pose.
    EXPECT_EQ(at(1173 + 86).pose, MKPOSE_DEAD);
    // Explosions run through their chain from the first frame to the last.
    EXPECT_EQ(at(424).pose, MKPOSE_EFFECT);
    EXPECT_EQ(at(424).frame, 0);
    // Shapes 424 to 448 are 25 frames, so the last one is 24.
    EXPECT_EQ(at(448).frame, 24);
}

TEST(ActorPoses, PosesTellApartByShape)
{
    // Per class: its stand, walk, die and attack starts.
    for (int32_t cls : {2, 3, 4, 5, 7, 9})
    {
        SCOPED_TRACE(cls);
        const state_t *stand = ClassState(SK_STAND, cls);
        box_t upright = PictureBox(ShapePicture(stand->shapenum));
        // Clearly taller than wide: a figure 20 columns wide must be more than 30 rows high.
        EXPECT_GT(upright.Height(), upright.Width() * 3 / 2);
        // The box's last row is 63, so the feet must reach one of the lowest three rows.
        EXPECT_GE(upright.bottom, 61); // stands on the floor

        std::set<std::vector<uint8_t>> views;
        for (int32_t v = 0; v < 8; v++)
        {
            views.insert(ShapePicture(stand->shapenum + v).pixels);
        }
        // The set drops equal pictures, so fewer than eight means two directions look the same.
        EXPECT_EQ(views.size(), 8u);

        std::vector<const state_t *> walk = ChainFrom(ClassState(SK_CHASE, cls));
        // The chase chain loops, and ChainFrom stops at the repeat, which leaves its four states.
        ASSERT_EQ(walk.size(), 4u);
        for (int32_t v = 0; v < 8; v += 2)
        {
            std::set<std::vector<uint8_t>> frames;
            for (const state_t *st : walk)
            {
                // The four steps are compared within one view; frames of different views would
                // differ anyway.
                frames.insert(ShapePicture(st->shapenum + v).pixels);
            }
            EXPECT_EQ(frames.size(), 4u) << "view " << v;
        }

        // The fall gets lower frame by frame and ends on the floor, long and flat, in blood.
        std::vector<const state_t *> die = ChainFrom(ClassState(SK_DIE, cls));
        // The full box height, so the first frame passes whatever its size. After that each frame
        // is held against the one before it and may be at most one row higher.
        int32_t previous = 64;
        for (const state_t *st : die)
        {
            box_t b = PictureBox(ShapePicture(st->shapenum));
            EXPECT_LE(b.Height(), previous + 1) << "shape " << st->shapenum;
            previous = b.Height();
        }
        MkSprite dead = ShapePicture(die.back()->shapenum);
        box_t corpse = PictureBox(dead);
        // The last state of the death chain is the corpse. It must be more than twice as wide as
        // high, lie on the floor and be less than half the height of the standing figure.
        EXPECT_GT(corpse.Width(), corpse.Height() * 2);
        EXPECT_GE(corpse.bottom, 62);
        EXPECT_LT(corpse.Height(), upright.Height() / 2);

        // The firing frame flashes; the frame before it does not.
        std::vector<const state_t *> attack = ChainFrom(ClassState(SK_ATTACK, cls));
        // Starts at 1 because each firing frame is compared with the one before it. The margin of
        // 10 pixels keeps a few stray fire colours from passing as a flash.
        for (size_t i = 1; i < attack.size(); i++)
        {
            if (attack[i]->think == TH_Shoot)
            {
                EXPECT_GT(CountRamp(ShapePicture(attack[i]->shapenum), RAMP_FIRE),
                          CountRamp(ShapePicture(attack[i - 1]->shapenum), RAMP_FIRE) + 10);
            }
        }
    }
}

TEST(ActorPoses, LowGoreFramesShedNoBlood)
{
    // The lowguard's corpse and its low-gore twin: the same body, the pool left out.
    int32_t dead = ChainFrom(ClassState(SK_DIE, 2)).back()->shapenum;
    int32_t blood = CountRamp(ShapePicture(dead), RAMP_RED);
    // For class 2 the delta is 7, so the twin of corpse 51 is shape 58. Not one red pixel is
    // allowed in it, while the normal corpse needs more than 20.
    int32_t clean = CountRamp(ShapePicture(dead + LowGoreShapeDelta(2)), RAMP_RED);
    EXPECT_GT(blood, 20);
    EXPECT_EQ(clean, 0);
}

TEST(ActorPoses, AnExplosionGrowsThenFades)
{
    std::vector<const state_t *> chain = ChainFrom(&states[S_BIGEXPLOSION]);
    // Keeps the first, middle and last frames well apart; in a very short chain they could be the
    // same picture.
    ASSERT_GT(chain.size(), 10u);
    int32_t first = PictureBox(ShapePicture(chain.front()->shapenum)).pixels;
    int32_t middle = PictureBox(ShapePicture(chain[chain.size() / 2]->shapenum)).pixels;
    EXPECT_GT(middle, first * 2);
    int32_t firemiddle = CountRamp(ShapePicture(chain[chain.size() / 2]->shapenum), RAMP_FIRE);
    int32_t firelast = CountRamp(ShapePicture(chain.back()->shapenum), RAMP_FIRE);
    // Fading is measured by fire colours and not by size, so the last frame may still be large as
    // long as little of it burns.
    EXPECT_LT(firelast, firemiddle / 2);
}

TEST(ActorPoses, ParticlesShowDebrisAndGibsAndNoStaticTakesTheirPictures)
{
    // Every look of the particle chains, the pieces, the wall smear and the screen splat; the
    // debris is grey, the two looks of ordinary gibs red.
    struct
    {
        int16_t chain;
        // How many pictures each state of the chain can be shown with.
        int32_t looks;
    } const chains[] = {{S_PARTICLE, 10}, {S_PARTICLESPLAT, 10},  {S_BONEPIECE, 1},
                        {S_PIECE2, 1},    {S_DEATHBURSTPIECE, 1}, {S_WALLGIB, 1}};
    for (const auto &c : chains)
    {
        for (const state_t *st : ChainFrom(&states[c.chain]))
        {
            for (int32_t look = 0; look < c.looks; look++)
            {
                // The looks lie 12 shapes apart: look 2 of a state is its own shape plus 24.
                int32_t shape = st->shapenum + look * 12;
                SCOPED_TRACE(shape);
                ASSERT_LT(shape, MKSPRITECOUNT);
                EXPECT_FALSE(MkStaticOwnsShape(shape));
                MkSprite s = ShapePicture(shape);
                int32_t pixels = PictureBox(s).pixels;
                EXPECT_GT(pixels, 3);
                if (c.chain == S_PARTICLE && look == 0)
                {
                    // Doubling the count asks for more than half the pixels without the rounding
                    // of a division. Only the S_PARTICLE chain has its colours checked; the others
                    // need just be painted and not belong to a static.
                    EXPECT_GT(CountRamp(s, RAMP_GREY) * 2, pixels);
                }
                if (c.chain == S_PARTICLE && (look == 1 || look == 2))
                {
                    EXPECT_GT(CountRamp(s, RAMP_RED) * 2, pixels);
                }
            }
        }
    }
    for (const state_t *st : ChainFrom(&states[S_SCREENSPLAT]))
    {
        // The shape numbers in this chain count from SCREENSPLATSHAPEBASE, unlike those of the
        // chains above.
        MkSprite s = ShapePicture(SCREENSPLATSHAPEBASE + st->shapenum);
        // The picture has 64 * 64 = 4096 pixels, so 600 is about a seventh of it.
        EXPECT_GT(CountRamp(s, RAMP_RED), 600) << "a splash over a good part of the view";
    }
}

TEST(ActorPoses, NoActorFrameDrawsAPictureAStaticOwns)
{
    // A state sharing a number with a static is painted as that static: a trap or a boss part
    // would show up as an item.
    std::set<int32_t> shared;
    // Goes through the whole state table and not just the chains reached from a start state.
    // Shapes are gathered in a set, so one used by several states is listed once.
    for (const state_t &st : states)
    {
        if (st.shapenum < 0)
        {
            continue;
        }
        // Any rotate value other than 0 and 1 is taken as 16 views here, while Views gives 16 only
        // for the value 16 and one for the rest.
        int32_t views = st.rotate == 0 ? 1 : (st.rotate == 1 ? 8 : 16);
        for (int32_t view = 0; view < views; view++)
        {
            if (MkStaticOwnsShape(st.shapenum + view))
            {
                shared.insert(st.shapenum + view);
            }
        }
    }
    std::string list;
    for (int32_t shape : shared)
    {
        list += " " + std::to_string(shape);
    }
    // Reports after the loop, so a single failure lists all the shared numbers in rising order.
    EXPECT_TRUE(shared.empty()) << "shared shapes:" << list;
}
