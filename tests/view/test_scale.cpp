// The shape scaler: exact pixels of the sprite placement at 1x and 2x, the two post roundings,
// translucency rows, occlusion by wall posts, the screen-shape drawers and the shape check.
#include <cstring>
#include <random>

#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "test_scale_fixture.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"

namespace
{
// Page colour that differs from the texels of the shapes compared pixel by pixel, so an untouched
// pixel can be told from a drawn one.
constexpr uint8_t BACK = 200;

// Three columns: a full one, one run lower down, and two runs with a gap.
testshape_t ThreeColumnShape()
{
    testshape_t shape;
    shape.width = 3;
    shape.height = 4;
    // The texels 1 to 9 are all different, so the letters a to i in PageText name the exact texel
    // that reached each pixel.
    shape.columns = {
        {{0, {1, 2, 3, 4}}},
        {{1, {5, 6}}},
        {{0, {7}}, {2, {8, 9}}},
    };
    return shape;
}

// Every test starts from a 320 by 200 view at the top left of a page filled with BACK, with the
// fixture's own shade table in place. A test that needs another view or detail sets it itself.
struct ScaleTest : ::testing::Test
{
    TempDir dir;

    void SetUp() override
    {
        SetScaleTestView(320, 200);
        ClearTestPage(BACK);
        // Tests change this global and do not put it back: the occlusion test ends with it at 2.
        viewdetailshift = 0;
    }

    void TearDown() override
    {
        // shademaps points at the fixture's table until this puts the former one back for the
        // tests that follow.
        RestoreScaleTestShades();
    }

    // Builds a sprite for the drawers; at scale 4096 one texel covers about one pixel, at 8192
    // two. Callers set h2 themselves where a drawer needs it.
    visobj_t Sprite(int32_t lump, int32_t scale, int32_t x, int32_t h1)
    {
        visobj_t v = {};
        v.scale = scale;
        v.x = x;
        v.lump = lump;
        v.h1 = h1;
        // Row 16 of the test shades maps each colour to itself, so texels reach the page
        // unchanged.
        v.shade = shademaps + 16 * 256;
        return v;
    }
};

TEST_F(ScaleTest, SpritePlacementGivesExactPixels)
{
    int32_t lump = OpenTestLumps(dir, {{"SHAPE", ShapeBytes(ThreeColumnShape())}});
    struct Case
    {
        const char *name;
        int32_t scale;
        int32_t detail;
        // The corners of the page area compared, both included. It is one pixel wider than the
        // sprite on each side, so a stray column or row shows up.
        int32_t x0, y0, x1, y1;
        // At 1x the texels a, e, g and h are missing because each begins a run, whose first row is
        // dropped. At 2x the four texels of the first column fill 7 rows instead of 8, with a
        // single row for a, and the three columns take 3, 2 and 1 pixels.
        const char *expected;
    };
    // At 1x every run lands exactly on a row boundary, so its first row is not drawn, and the
    // column step just under one texel shows the first texture column twice and cuts the last;
    // at 2x the step just under a half texel gives the first texture column three columns.
    const Case cases[] = {
        {"1x", 4096, 0, 67, 91, 71, 96,
         ".....\n"
         ".....\n"
         ".bb..\n"
         ".ccf.\n"
         ".dd..\n"
         ".....\n"},
        {"1x low detail", 4096, 2, 67, 91, 72, 96,
         "......\n"
         "......\n"
         ".bb...\n"
         ".ccff.\n"
         ".dd...\n"
         "......\n"},
        {"2x", 8192, 0, 35, 83, 42, 92,
         "........\n"
         "........\n"
         ".aaa..g.\n"
         ".bbb....\n"
         ".bbbee..\n"
         ".cccff..\n"
         ".cccffh.\n"
         ".ddd..i.\n"
         ".ddd..i.\n"
         "........\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTestPage(BACK);
        viewdetailshift = c.detail;
        // A fresh sprite for each case, since the drawer writes its screen columns back into it.
        visobj_t v = Sprite(lump, c.scale, 100, 8);
        DrawSpriteVis(&v);
        EXPECT_EQ(PageText(c.x0, c.y0, c.x1, c.y1, BACK), c.expected);
    }
}

TEST_F(ScaleTest, ScaledAndScreenPostsRoundTheTopRowDifferently)
{
    // One run from texel 0 with three texels, then the end mark 255.
    const std::vector<uint8_t> posts = {0, 3, 1, 2, 3, 255};
    // One texel to a row and the centre at row 0, so coltopfrac alone is the top row in 16.16.
    colscale = colstep = 0x10000;
    viewcentery = colcentery = 0;
    struct Case
    {
        // The scaled post begins at the whole part of topfrac plus one, the screen post at topfrac
        // rounded up. The two differ only on an exact boundary: 10.0 gives 11 and 10, while a
        // little more gives 11 for both. The last row is the same for both.
        int64_t topfrac;
        int32_t scaledtop, screentop, bottom;
    };
    const Case cases[] = {
        {10 << 16, 11, 10, 12},       // exactly on a boundary: one row lower when scaled
        {(10 << 16) + 1, 11, 11, 13}, // just past it: both round up
        {(10 << 16) - 1, 10, 10, 12},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.topfrac);
        coltopfrac = c.topfrac;
        // With the centre at row 0, this makes texel 0 fall at topfrac; a different value would
        // draw the wrong texels in the right rows.
        coltexmid = -c.topfrac;
        currentshade = shademaps + 16 * 256;
        ClearTestPage(BACK);
        // The two drawers get neighbouring columns of one page, so both can be checked after a
        // single clear.
        DrawScaledPost(posts.data(), drawbuffer + 5);
        DrawScreenPost(posts.data(), drawbuffer + 6);
        EXPECT_EQ(PagePixel(5, c.scaledtop - 1), BACK);
        EXPECT_NE(PagePixel(5, c.scaledtop), BACK);
        EXPECT_EQ(PagePixel(6, c.screentop - 1), BACK);
        EXPECT_NE(PagePixel(6, c.screentop), BACK);
        for (int32_t x : {5, 6})
        {
            EXPECT_NE(PagePixel(x, c.bottom), BACK);
            EXPECT_EQ(PagePixel(x, c.bottom + 1), BACK);
        }
    }
}

TEST_F(ScaleTest, TranslucentRunsRemapTheScreenThroughTheirLevelsRow)
{
    testshape_t shape;
    shape.translucent = true;
    shape.width = 1;
    shape.height = 8;
    // A run without texels but with a length is translucent: it begins at texel 2 and covers three
    // rows, here 22 to 24.
    testrun_t glass = {2, {}, 3};
    shape.columns = {{{0, {1, 2}}, glass}};
    std::vector<uint8_t> bytes = ShapeBytes(shape);
    const uint8_t *posts = ShapeColumnPosts(bytes.data(), TRANSSHAPEHEADERBYTES, 0);
    colscale = colstep = 0x10000;
    viewcentery = 0;
    // One step below row 20, so that the scaled rounding starts the post on row 20 and not on 21.
    coltopfrac = (20 << 16) - 1;
    coltexmid = -coltopfrac;
    struct Case
    {
        int32_t level;
        int32_t row;
    };
    // The row is 16 plus a quarter of the level, kept within 0 to 31: 30 gives 16 + 7 = 23, -64
    // gives 0, and 200 would give 66 but stops at 31.
    const Case cases[] = {{30, 23}, {0, 16}, {-64, 0}, {63, 31}, {200, 31}, {-300, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.level);
        ClearTestPage(BACK);
        currentshade = shademaps + 16 * 256;
        DrawTransPost(posts, drawbuffer + 3, c.level);
        EXPECT_EQ(PagePixel(3, 20), 1);
        EXPECT_EQ(PagePixel(3, 21), 2);
        for (int32_t y = 22; y <= 24; y++)
        {
            // Row 16 leaves the background as it was; the other rows turn any colour into
            // SHADEDCOLOUR plus the row.
            EXPECT_EQ(PagePixel(3, y), c.row == 16 ? BACK : SHADEDCOLOUR + c.row);
        }
        EXPECT_EQ(PagePixel(3, 25), BACK);
        // The translucent run uses another shade row, and the drawer must put the caller's back.
        EXPECT_EQ(currentshade, shademaps + 16 * 256);
    }
}

TEST_F(ScaleTest, TranslucentSpriteDrawsAtItsLevel)
{
    testshape_t shape = BlockShape(4, 8, 5);
    shape.translucent = true;
    // Column 1 becomes one translucent run over the full height, between opaque columns.
    shape.columns[1] = {{0, {}, 8}};
    int32_t lump = OpenTestLumps(dir, {{"GLASS", ShapeBytes(shape)}});
    visobj_t v = Sprite(lump, 4096, 100, 8);
    // For a translucent sprite h2 is the level: 30 selects row 23, as in the post test.
    v.h2 = 30;
    DrawTransSpriteVis(&v);
    EXPECT_EQ(PagePixel(67, 95), BACK);
    EXPECT_EQ(PagePixel(68, 95), 5);
    EXPECT_EQ(PagePixel(69, 95), 5);
    // Texture column 0 shows twice, at 68 and 69, so the translucent column 1 lands on 70 and
    // column 2 on 71.
    EXPECT_EQ(PagePixel(70, 95), SHADEDCOLOUR + 23);
    EXPECT_EQ(PagePixel(71, 95), 5);
}

TEST_F(ScaleTest, SpriteShowsOnlyWhereItIsAtLeastAsNearAsTheWall)
{
    int32_t lump = OpenTestLumps(dir, {{"BLOCK", ShapeBytes(BlockShape(8, 8, 9))}});
    struct Case
    {
        const char *name;
        int32_t scale;
        int32_t x;
    };
    // The positions make the sprite straddle column 100, where the walls change from nearer to
    // farther.
    const Case cases[] = {{"scaled", 4096, 130}, {"near", 8192, 160}, {"low detail", 4096, 131}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        viewdetailshift = strcmp(c.name, "low detail") == 0 ? 2 : 0;
        ClearTestPage(BACK);
        // A wall post's height is compared with the sprite's scale: at 4096 the walls are 4097 on
        // the left, 4096 at column 100 and 4095 to the right. The equal one must not hide the
        // sprite.
        for (int32_t x = 0; x < 320; x++)
        {
            // Nearer walls on the left half, an equal one at 100, farther ones to the right.
            wallposts[x].height = x < 100 ? c.scale + 1 : (x == 100 ? c.scale : c.scale - 1);
        }
        visobj_t v = Sprite(lump, c.scale, c.x, 4);
        DrawSpriteVis(&v);
        // DrawSpriteVis has filled in x1 and x2, the first and last screen column. Unless they lie
        // on both sides of 100, the loop below would not test both outcomes.
        EXPECT_LT(v.x1, 100);
        EXPECT_GT(v.x2, 100);
        for (int32_t x = 0; x < 320; x++)
        {
            bool drawn = false;
            for (int32_t y = 0; y < 200; y++)
            {
                drawn = drawn || PagePixel(x, y) == 9;
            }
            bool covered = x >= v.x1 && x <= v.x2;
            // Low detail draws pairs: the column left of the first visible one may show.
            bool expected = covered && (x >= 100 || (viewdetailshift == 2 && x == 99));
            EXPECT_EQ(drawn, expected) << "column " << x;
        }
    }
}

TEST_F(ScaleTest, SolidSpriteFillsItsRunsWithOneColour)
{
    int32_t lump = OpenTestLumps(dir, {{"SHAPE", ShapeBytes(ThreeColumnShape())}});
    visobj_t v = Sprite(lump, 8192, 100, 8);
    // The solid drawer takes its fill colour from h2. The outline must be that of the 2x placement
    // case, whose scale and position are the same.
    v.h2 = 77;
    DrawSolidSpriteVis(&v);
    EXPECT_EQ(PageText(36, 84, 41, 91, BACK), "......\n"
                                              "###..#\n"
                                              "###...\n"
                                              "#####.\n"
                                              "#####.\n"
                                              "######\n"
                                              "###..#\n"
                                              "###..#\n");
    // PageText shows every colour above 26 as #, so the colour itself needs its own check.
    EXPECT_EQ(PagePixel(36, 85), 77);
}

TEST_F(ScaleTest, WeaponShapeStandsAtTheBottomCentreOfTheView)
{
    int32_t lump = OpenTestLumps(dir, {{"GUN", ShapeBytes(BlockShape(64, 64, 3))}});
    // The weapon scale is 1 in this view, so the 64 by 64 block is centred on 160 and covers
    // columns 128 to 191 and rows 136 to 199.
    DrawWeaponShape(0, 0, lump);
    EXPECT_EQ(PagePixel(127, 199), BACK);
    EXPECT_EQ(PagePixel(128, 199), 3);
    EXPECT_EQ(PagePixel(191, 199), 3);
    EXPECT_EQ(PagePixel(192, 199), BACK);
    EXPECT_EQ(PagePixel(160, 135), BACK);
    EXPECT_EQ(PagePixel(160, 136), 3);
    // The overlay form is the weapon form moved by (-160, -200).
    ClearTestPage(BACK);
    // (170, 200) becomes (10, 0) in the weapon form, which moves the left edge from 128 to 138.
    DrawOverlayShape(160 + 10, 200, lump);
    EXPECT_EQ(PagePixel(137, 199), BACK);
    EXPECT_EQ(PagePixel(138, 199), 3);
}

TEST_F(ScaleTest, FullViewShapeCoversTheWholeViewWidthAndNothingElse)
{
    int32_t lump = OpenTestLumps(dir, {{"NET", ShapeBytes(BlockShape(64, 64, 4))}});
    // The view is smaller than the page and sits at its top left, so a shape that runs past column
    // 159 or row 99 is seen.
    SetScaleTestView(160, 100);
    ClearTestPage(BACK);
    DrawFullViewShape(lump);
    for (int32_t x = 0; x < SCREENWIDTH; x++)
    {
        EXPECT_EQ(PagePixel(x, 50) == 4, x < 160) << x;
    }
    for (int32_t y = 0; y < SCREENHEIGHT; y++)
    {
        EXPECT_EQ(PagePixel(80, y) == 4, y < 100) << y;
    }
}

TEST_F(ScaleTest, ShadedScreenShapeIsUnscaledThroughItsRow)
{
    testshape_t shape = BlockShape(6, 4, 1);
    shape.leftoffset = 1;
    int32_t lump = OpenTestLumps(dir, {{"END", ShapeBytes(shape)}});
    DrawShadedScreenShape(100, 50, lump, 20);
    // x - (origsize / 2 + leftoffset) = 67; rows from y - height / 2.
    EXPECT_EQ(PageText(66, 47, 73, 52, BACK), "........\n"
                                              ".######.\n"
                                              ".######.\n"
                                              ".######.\n"
                                              ".######.\n"
                                              "........\n");
    // Confirms the row passed in: the test shades turn the texel into SHADEDCOLOUR plus that row.
    EXPECT_EQ(PagePixel(67, 48), SHADEDCOLOUR + 20);
}

TEST_F(ScaleTest, ScaledScreenShapeTakesSizePixelsPerTile)
{
    int32_t lump = OpenTestLumps(dir, {{"HEAD", ShapeBytes(BlockShape(64, 64, 6))},
                                       {"HEADT", ShapeBytes(
                                                     []
                                                     {
                                                         // Only the header differs: the runs are opaque, so
                                                         // both drawing paths must give the same columns.
                                                         testshape_t t = BlockShape(64, 64, 6);
                                                         t.translucent = true;
                                                         return t;
                                                     }())}});
    for (bool translucent : {false, true})
    {
        ClearTestPage(BACK);
        DrawScaledScreenShape(100, 100, lump + (translucent ? 1 : 0), 32, translucent);
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 320; x++)
        {
            if (PagePixel(x, 100) == 6)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // 64 texels at size 32 take 32 pixels centred on 100: from 100 - 16 = 84 to 84 + 31 = 115.
        EXPECT_EQ(first, 84);
        EXPECT_EQ(last, 115);
    }
    ClearTestPage(BACK);
    // A size of 0 must draw nothing and return normally.
    DrawScaledScreenShape(100, 100, lump, 0, false);
    EXPECT_EQ(PagePixel(100, 100), BACK);
}

TEST_F(ScaleTest, NormalSpriteIsUnscaledAndKeptInsideTheLayout)
{
    testshape_t shape = BlockShape(10, 5, 2);
    shape.leftoffset = 2;
    shape.topoffset = 1;
    // A run longer than the shape's height is cut at row 199, not written below it.
    shape.columns[9] = {{0, std::vector<uint8_t>(9, 3)}};
    int32_t lump = OpenTestLumps(dir, {{"ICON", ShapeBytes(shape)}});
    // The offsets are subtracted, so the icon covers columns 310 to 319 and rows 195 to 199,
    // exactly up to the corner of the 320 by 200 layout.
    DrawNormalSprite(312, 196, lump);
    EXPECT_EQ(PagePixel(310, 195), 2);
    EXPECT_EQ(PagePixel(319, 199), 3);
    EXPECT_EQ(PagePixel(309, 195), BACK);
    EXPECT_EQ(PagePixel(310, 194), BACK);
    // Row 200 can be read only where the page is taller than the layout.
    if (SCREENHEIGHT > 200)
    {
        EXPECT_EQ(PagePixel(319, 200), BACK);
    }
    // The message gives the end of the shape, not its start, even when the start is what lies
    // outside: 313 - 2 + 10 = 321, and 1 - 2 + 10 = 9 for a shape that would start at -1.
    EXPECT_FATAL(DrawNormalSprite(313, 50, lump), "DrawNormalSprite: x is out of range x=321");
    EXPECT_FATAL(DrawNormalSprite(1, 50, lump), "DrawNormalSprite: x is out of range x=9");
    EXPECT_FATAL(DrawNormalSprite(100, 197, lump), "DrawNormalSprite: y is out of range y=201");
    EXPECT_FATAL(DrawNormalSprite(100, 0, lump), "DrawNormalSprite: y is out of range y=4");
}

struct BadShape
{
    const char *name;
    // Selects the shape check used, as a translucent shape has a longer header.
    bool translucent;
    std::vector<uint8_t> (*make)();
    // A pattern, not plain text: the .* stands for the part of the message between the lump's name
    // and the fault.
    const char *message;
};

// The shape that the damaged ones start from, 36 bytes long: a 10-byte header, three 16-bit column
// offsets and the posts. The edits below rely on these positions, so a change to ThreeColumnShape
// means checking them again.
std::vector<uint8_t> GoodBytes()
{
    return ShapeBytes(ThreeColumnShape());
}

const BadShape badshapes[] = {
    {"OFFSET", false,
     []
     {
         std::vector<uint8_t> b = GoodBytes();
         // Byte 12 is the low byte of column 1's offset, after the header and column 0's entry. It
         // becomes 36 + 4 = 40, past the end.
         b[12] = static_cast<uint8_t>(b.size() + 4);
         return b;
     },
     "Shape lump OFFSET of .* is damaged: column 1 starts past the end"},
    {"NOEND", false,
     []
     {
         std::vector<uint8_t> b = GoodBytes();
         // The last byte is the end mark of column 2.
         b.pop_back();
         return b;
     },
     "Shape lump NOEND of .* is damaged: column 2 has no end"},
    {"SIZE0", false,
     []
     {
         std::vector<uint8_t> b = GoodBytes();
         // The low byte of the original size; the high byte is already 0.
         b[0] = 0;
         return b;
     },
     "Shape lump SIZE0 of .* is damaged: its size 0 is not 64, 128 or 256"},
    {"SHORT", false,
     [] {
         return std::vector<uint8_t>{64, 0, 1};
     },
     "Shape lump SHORT of .* is damaged: the header is cut short"},
    {"WIDE", false,
     []
     {
         std::vector<uint8_t> b = GoodBytes();
         // A width of 200 needs 10 + 2 * 200 = 410 bytes for header and offsets, far more than the
         // 36 there are.
         b[2] = 200;
         return b;
     },
     "Shape lump WIDE of .* is damaged: the column offsets run past the end"},
    {"LONGRUN", false,
     []
     {
         std::vector<uint8_t> b = GoodBytes();
         // The lump ends with length, two texels and the end mark, so the length is the fourth
         // byte from the end.
         b[b.size() - 4] = 40; // the last run's length
         return b;
     },
     "Shape lump LONGRUN of .* is damaged: column 2 runs past the end"},
    {"GLASSEND", true,
     []
     {
         testshape_t t = BlockShape(1, 4, 1);
         t.translucent = true;
         t.columns[0] = {{0, {}, 4}};
         std::vector<uint8_t> b = ShapeBytes(t);
         b.pop_back();
         return b;
     },
     "Shape lump GLASSEND of .* is damaged: column 0 has no end"},
};

TEST_F(ScaleTest, DamagedShapesAreFatalNamingTheLump)
{
    std::vector<testlump_t> lumps;
    for (const BadShape &bad : badshapes)
    {
        lumps.push_back({bad.name, bad.make()});
    }
    // The sound shape goes last, at the index just past the table, and shows that the check does
    // not refuse everything in this archive.
    lumps.push_back({"GOOD", GoodBytes()});
    int32_t lump = OpenTestLumps(dir, lumps);
    for (size_t i = 0; i < std::size(badshapes); i++)
    {
        SCOPED_TRACE(badshapes[i].name);
        // The lumps are numbered in the order they were added, so the table index leads to the
        // lump.
        int32_t bad = lump + static_cast<int32_t>(i);
        if (badshapes[i].translucent)
        {
            EXPECT_FATAL(CacheTransShape(bad, PU_CACHE), badshapes[i].message);
        }
        else
        {
            EXPECT_FATAL(CacheShape(bad, PU_CACHE), badshapes[i].message);
        }
    }
    EXPECT_NE(CacheShape(lump + static_cast<int32_t>(std::size(badshapes)), PU_CACHE), nullptr);
}

TEST_F(ScaleTest, ALumpCachedByAnotherReaderIsStillChecked)
{
    // Index 1 is the NOEND entry; the table's order matters here.
    int32_t lump = OpenTestLumps(dir, {{"NOEND", badshapes[1].make()}});
    // This loads the raw bytes into the cache without a shape check, so CacheShape finds the lump
    // there already and must not take that as proof that it was checked.
    W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1);
    EXPECT_FATAL(CacheShape(lump, PU_CACHE), "Shape lump NOEND of .* is damaged");
}

// Shapes the check passes are drawn by every post drawer at random consistent scales without
// a read outside the lump (each copy is a heap block of exactly the lump's size).
TEST_F(ScaleTest, ShortFuzzOfTheCheckAndThePostDrawers)
{
    // The fixed seed makes every run try the same shapes, so a failure can be repeated.
    std::mt19937 random(1234);
    int32_t sound = 0;
    for (int32_t round = 0; round < 3000; round++)
    {
        testshape_t base = ThreeColumnShape();
        // Odd rounds are translucent, so both header sizes and both sets of drawers are tried.
        base.translucent = (round & 1) != 0;
        if (base.translucent)
        {
            base.columns[1].push_back({5, {}, 3});
        }
        std::vector<uint8_t> bytes = ShapeBytes(base);
        int32_t flips = 1 + static_cast<int32_t>(random() % 4);
        for (int32_t f = 0; f < flips; f++)
        {
            size_t at = random() % bytes.size();
            bytes[at] = static_cast<uint8_t>(random());
        }
        // About a quarter of the lumps are also cut, to any length from nothing to the full size.
        if (random() % 4 == 0)
        {
            bytes.resize(random() % (bytes.size() + 1));
        }
        int32_t length = static_cast<int32_t>(bytes.size());
        // The vector keeps its storage when it shrinks, so a read past the end could go unnoticed
        // there. The 1 avoids malloc(0), which may return null.
        uint8_t *copy = static_cast<uint8_t *>(malloc(bytes.empty() ? 1 : bytes.size()));
        memcpy(copy, bytes.data(), bytes.size());
        if (FindShapeFault(copy, length, base.translucent).what == nullptr)
        {
            sound++;
            shape_t s;
            memcpy(&s, copy, sizeof(s));
            int32_t header = base.translucent ? TRANSSHAPEHEADERBYTES : SHAPEHEADERBYTES;
            // At least 2, because the step for 1 would be 0xFFFFFFFF and not fit a positive
            // int32_t; for 2 it is 0x7FFFFFFF.
            colscale = 2 + static_cast<int32_t>(random() % 0x40000);
            // The reciprocal of the scale in 16.16: 0x10000 gives 0xFFFF, just under one texel a
            // row.
            colstep = static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(colscale));
            coltexmid = (static_cast<int64_t>(random() % 512) - 256) << 16;
            // The top must agree with coltexmid and the scale, or rows would map to texels outside
            // the column. With the centre at 100, a texel middle of 16 and scale 1, it is 100 - 16
            // = 84.
            coltopfrac = viewcenteryfrac - ((coltexmid * colscale + 0x8000) >> 16);
            colcentery = viewcentery;
            currentshade = shademaps + 16 * 256;
            for (int32_t i = 0; i < s.width; i++)
            {
                const uint8_t *posts = ShapeColumnPosts(copy, header, i);
                // A changed width can exceed the screen and still pass the check, so the column
                // wraps at 320.
                uint8_t *column = drawbuffer + (i % 320);
                // The shape was checked as one kind only, so it goes only to the drawers of that
                // kind.
                if (base.translucent)
                {
                    DrawTransPost(posts, column, 30);
                    DrawTransScreenPost(posts, column, 30);
                }
                else
                {
                    DrawScaledPost(posts, column);
                    DrawScreenPost(posts, column);
                    DrawSolidPost(1, posts, column);
                    // The start is at most 299, and 299 + 9 is still within the 320 columns.
                    DrawPostRepeated(posts, drawbuffer, i % 300, 9);
                    DrawUnscaledPost(posts, column, static_cast<int32_t>(random() % 400) - 200);
                }
            }
        }
        free(copy);
    }
    // Makes sure the drawers really ran: if the check refused nearly every shape, the loop would
    // prove nothing.
    EXPECT_GT(sound, 100);
}
} // namespace
