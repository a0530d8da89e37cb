/*
 * Checks the pictures made for the title, memorial and boss screens, together with the shape
 * encoder behind them. PaintShape is the common measure: it draws an encoded lump on a 320 by 200
 * screen and fails when data or position run over, so a picture that paints also fits. The
 * portrait test goes further and follows each boss level from its map to the boss placed there,
 * then to that boss's standing sprite, and compares main colours. With KORV_ART_SHEET set, the
 * fitting test also writes its screens out as images.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_draw.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "lib/mk_colour.h"
#include "lib/mk_data.h"
#include "lib/mk_shape.h"
#include "lib/mk_sprites.h"
#include "lib/mk_story.h"
#include "view/kv_bosslevel.h"
#include "world/kv_mapfile.h"

namespace
{
// Paints a shape lump the way the scaler reads it, at (x - leftoffset, y - topoffset) on a
// 320 by 200 screen; false when a post leaves the lump or the screen.
bool PaintShape(const std::vector<uint8_t> &lump, int32_t x, int32_t y,
                std::vector<uint8_t> *screen)
{
    // The header is five 16-bit words; width, height, left offset and top offset follow the first
    // one. Anything shorter cannot be read.
    if (lump.size() < 10)
    {
        return false;
    }
    int32_t width = ReadLES16(&lump[2]);
    int32_t height = ReadLES16(&lump[4]);
    int32_t left = x - ReadLES16(&lump[6]);
    int32_t top = y - ReadLES16(&lump[8]);
    // The whole box is tested before anything is drawn, so the pixel writes below need no test of
    // their own. The column table takes two bytes a column after the ten of the header.
    if (left < 0 || left + width > 320 || top < 0 || top + height > 200 ||
        lump.size() < static_cast<size_t>(10 + 2 * width))
    {
        return false;
    }
    for (int32_t c = 0; c < width; c++)
    {
        // Column offsets count from the start of the lump, not from the end of the table.
        size_t p = ReadLE16(&lump[10 + 2 * c]);
        for (;;)
        {
            if (p >= lump.size())
            {
                return false;
            }
            int32_t row = lump[p];
            // 255 in the place of a row number ends the column.
            if (row == 255)
            {
                break;
            }
            if (p + 2 > lump.size())
            {
                return false;
            }
            int32_t length = lump[p + 1];
            // A post is its row, its length and then that many pixels. It must end inside both the
            // shape's height and the lump before any of it is copied.
            if (row + length > height || p + 2 + length > lump.size())
            {
                return false;
            }
            for (int32_t r = 0; r < length; r++)
            {
                (*screen)[(top + row + r) * 320 + left + c] = lump[p + 2 + r];
            }
            p += 2 + length;
        }
    }
    return true;
}

// Returns a reference into lumps, which must outlive its use. A missing name records a failure and
// yields an empty lump that PaintShape refuses, so the calling test can go on.
const std::vector<uint8_t> &Lump(const std::vector<MkLump> &lumps, const char *name)
{
    for (const MkLump &lump : lumps)
    {
        if (lump.name == name)
        {
            return lump.data;
        }
    }
    static const std::vector<uint8_t> none;
    ADD_FAILURE() << "no lump " << name;
    return none;
}

// The colour ramp most of a shape's pixels are drawn in, greys aside: they are every figure's
// outline, shadow and steel.
int32_t MainRamp(const std::vector<uint8_t> &shape)
{
    std::vector<uint8_t> screen(320 * 200, MK_TRANSPARENT);
    // Drawing at 128, 64 leaves room for offsets of either sign: a left offset of -20 puts the
    // first column at 148.
    EXPECT_TRUE(PaintShape(shape, 128, 64, &screen));
    std::vector<int32_t> counts(NUMRAMPS, 0);
    for (uint8_t c : screen)
    {
        int32_t ramp = RampOfColour(c);
        if (ramp > RAMP_GREY)
        {
            counts[static_cast<size_t>(ramp)]++;
        }
    }
    // On a tie the lowest ramp wins. A picture without any counted colour gives 0.
    return static_cast<int32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

std::string UpperCase(std::string text)
{
    for (char &c : text)
    {
        // toupper is undefined for negative values, which a plain char may hold, hence the cast to
        // unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}
} // namespace

TEST(MkShape, PostsHoldEveryOpaquePixelInItsColumnAndRow)
{
    MkPicture picture = MkNewPicture(5, 6, MK_TRANSPARENT);
    picture.Put(0, 0, 7);
    // Rows 0 and 5 of one column need two posts with a gap between them. Column 2 does the same
    // with a run of two pixels and a single one.
    picture.Put(0, 5, 8);
    picture.Put(2, 1, 9);
    picture.Put(2, 2, 10);
    picture.Put(2, 4, 11);
    // The highest colour used, in the last column and row, so the far corner is covered too.
    picture.Put(4, 5, 255 - 1);
    std::vector<uint8_t> lump;
    std::string error;
    ASSERT_TRUE(EncodeShape(picture, MK_TRANSPARENT, 64, 0, 0, &lump, &error)) << error;
    EXPECT_EQ(ReadLES16(&lump[0]), 64);
    EXPECT_EQ(ReadLES16(&lump[2]), 5);
    EXPECT_EQ(ReadLES16(&lump[4]), 6);
    // Column 1 is empty: only its end mark.
    EXPECT_EQ(lump[ReadLE16(&lump[12])], 255);

    std::vector<uint8_t> screen(320 * 200, 0);
    ASSERT_TRUE(PaintShape(lump, 0, 0, &screen));
    for (int32_t y = 0; y < 6; y++)
    {
        for (int32_t x = 0; x < 5; x++)
        {
            // The screen was cleared to 0 and none of the colours put above is 0, so a pixel
            // painted where the picture is transparent would be noticed.
            uint8_t want = picture.Get(x, y) == MK_TRANSPARENT ? 0 : picture.Get(x, y);
            EXPECT_EQ(screen[y * 320 + x], want) << x << "," << y;
        }
    }
}

TEST(MkShape, RefusesWhatTheFormatCannotHold)
{
    std::vector<uint8_t> lump;
    std::string error;
    EXPECT_FALSE(EncodeShape(MkNewPicture(4, 255, 1), MK_TRANSPARENT, 64, 0, 0, &lump, &error));
    // Here the size is at fault: 300 full columns of 250 pixels take 75000 bytes, while a 16-bit
    // column offset reaches no further than 65535.
    EXPECT_FALSE(EncodeShape(MkNewPicture(300, 250, 1), MK_TRANSPARENT, 256, 0, 0, &lump, &error));
}

// The places the title, memorial and boss screens draw these pictures.
TEST(MkStory, PicturesFitWhereTheScreensDrawThem)
{
    std::vector<uint8_t> palette = MkBuildPalette();
    std::vector<MkLump> lumps;
    std::string error;
    ASSERT_TRUE(MakeStoryLumps(palette, &lumps, &error)) << error;

    std::vector<uint8_t> title(320 * 200, 0);
    // With zero offsets this place leaves 94 columns and 41 rows.
    EXPECT_TRUE(PaintShape(Lump(lumps, "RSAC"), 226, 159, &title));

    std::vector<uint8_t> memorial(320 * 200, 0);
    EXPECT_TRUE(PaintShape(Lump(lumps, "MEMORIA"), 0, 30, &memorial));
    EXPECT_TRUE(PaintShape(Lump(lumps, "ONEYEAR"), 0, 168, &memorial));
    // 256 colours of three bytes each.
    EXPECT_EQ(Lump(lumps, "MEMPAL").size(), 768u);

    const std::vector<uint8_t> &backdrop = Lump(lumps, "DEADBOSS");
    std::vector<uint8_t> boss(320 * 200, 0);
    ASSERT_GE(backdrop.size(), static_cast<size_t>(PACKEDPIC_HEADER));
    EXPECT_EQ(ReadLES16(&backdrop[0]), 320);
    EXPECT_EQ(ReadLES16(&backdrop[2]), 200);
    // The unpacked count must be the full 64000 pixels, neither short nor over.
    EXPECT_EQ(UnpackPackedRuns(&backdrop[PACKEDPIC_HEADER],
                               static_cast<int32_t>(backdrop.size()) - PACKEDPIC_HEADER,
                               boss.data(), 320 * 200),
              320 * 200);
    std::vector<uint8_t> withportrait = boss;
    for (const char *name : {"DEADKOLB", "DEADRUK", "DEADROBO", "DEADFEN"})
    {
        const std::vector<uint8_t> &shape = Lump(lumps, name);
        ASSERT_GE(shape.size(), 10u);
        int32_t origsize = ReadLES16(&shape[0]);
        int32_t height = ReadLES16(&shape[4]);
        int32_t topoffset = ReadLES16(&shape[8]);
        int32_t x = (320 - origsize) >> 1;
        // The portrait is centred across by its first header word and down by its height. One 120
        // rows high with no top offset gets y = (230 - 120) >> 1 = 55 and ends at row 175, above
        // the caption.
        int32_t y = (230 - (height - topoffset)) >> 1;
        // Each portrait goes on a fresh copy of the backdrop, so none is drawn over another.
        std::vector<uint8_t> screen = boss;
        EXPECT_TRUE(PaintShape(shape, x, y, &screen)) << name;
        // The caption's row 180 stays clear of the portrait.
        EXPECT_LE(y - topoffset + height, 180) << name;
        if (std::string(name) == "DEADKOLB")
        {
            withportrait = screen;
        }
    }

    if (const char *dir = std::getenv("KORV_ART_SHEET"))
    {
        std::vector<uint8_t> sheet(320 * 400, 0);
        std::copy(memorial.begin(), memorial.end(), sheet.begin());
        std::copy(withportrait.begin(), withportrait.end(), sheet.begin() + 320 * 200);
        // PaintShape writes within the first 200 rows only, so this lands on the memorial half of
        // the sheet and leaves the boss screen below as it is.
        PaintShape(Lump(lumps, "RSAC"), 226, 159, &sheet);
        EXPECT_TRUE(WritePaletteImage(std::string(dir) + "/story.ppm", sheet.data(), 320, 400, 320,
                                      palette.data()));
        const char *names[] = {"DEADKOLB", "DEADRUK", "DEADROBO", "DEADFEN"};
        // Side by side, each whole.
        std::vector<uint8_t> big(512 * 128, 0);
        for (int32_t i = 0; i < 4; i++)
        {
            std::vector<uint8_t> one(320 * 200, 0);
            PaintShape(Lump(lumps, names[i]), 0, 0, &one);
            for (int32_t y = 0; y < 128; y++)
            {
                for (int32_t x = 0; x < 128; x++)
                {
                    big[y * 512 + i * 128 + x] = one[y * 320 + x];
                }
            }
        }
        EXPECT_TRUE(WritePaletteImage(std::string(dir) + "/portraits.ppm", big.data(), 512, 128,
                                      512, palette.data()));
    }
}

// The boss screen after a boss level shows the boss just fought: its portrait is drawn in the
// colours of that boss's standing figure on the level.
TEST(MkStory, EachPortraitWearsTheColoursOfTheBossOfItsLevel)
{
    // The bosses' sprite-plane values and the states they stand in as placed.
    const struct
    {
        // Two values, 101 and 103, share one standing state. The check further down compares
        // states, so it sees them as the same boss.
        uint16_t value;
        const state_t *stand;
    } placed[] = {{99, ClassState(SK_STAND, b_corvel)},
                  {100, ClassState(SK_STAND, b_dravos)},
                  {101, ClassState(SK_STAND, b_roboboss)},
                  {102, &states[S_DARKMONK_STAND]},
                  {103, ClassState(SK_STAND, b_roboboss)}};
    std::vector<MkMap> maps;
    std::string error;
    ASSERT_TRUE(
        CompileMapDirectory(std::string(KORV_SOURCE_DIR) + "/data/maps/episode", &maps, &error))
        << error;
    const std::vector<MkLump> archive = SampleArchiveLumps();
    for (const bosslevel_t &boss : bosslevels)
    {
        SCOPED_TRACE(boss.portrait);
        auto map = std::find_if(maps.begin(), maps.end(),
                                [&boss](const MkMap &m) { return m.slot == boss.level; });
        ASSERT_NE(map, maps.end()) << "no map in slot " << boss.level;
        const state_t *stand = nullptr;
        for (uint16_t value : map->planes[PLANE_SPRITES])
        {
            for (const auto &p : placed)
            {
                if (p.value == value)
                {
                    ASSERT_NE(p.stand, nullptr);
                    // A map may place its boss more than once, but two different standing states
                    // would leave no single figure to compare the portrait with.
                    EXPECT_TRUE(stand == nullptr || stand == p.stand) << map->name;
                    stand = p.stand;
                }
            }
        }
        // Stops the whole test, as a null state has no shape number to look up.
        ASSERT_NE(stand, nullptr) << map->name << " holds no boss";
        int32_t figure = MainRamp(Lump(archive, MkSpriteName(stand->shapenum).c_str()));
        // Lump compares names exactly, so the portrait's name is put in capitals first. Only the
        // main ramps are compared, which leaves portrait and sprite free to differ in size and
        // drawing.
        EXPECT_EQ(MainRamp(Lump(archive, UpperCase(boss.portrait).c_str())), figure)
            << "the boss of " << map->name;
    }
}
