// Wall posts drawn as columns (rows, texels, floors, upper textures, sky, detail), segment
// projection and the merge of segments into the posts.
#include <cstring>

#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_viewtest.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_setup.h"

namespace
{
// One screen row per world unit: the scale at which a texel is one row.
constexpr int32_t UNITHEIGHT = 4096;

// A page filled with SENTINEL lets these tests tell a row the column pass wrote from one it left
// alone. The horizon is put at the middle of the view, and the level has one floor unless a test
// calls SetFloors again.
struct WallColumnTest : ViewTest
{
    void SetUp() override
    {
        ViewTest::SetUp();
        FillPage(SENTINEL);
        viewcentery = viewheight / 2;
        viewcenteryfrac = viewcentery << 16;
        SetFloors(1);
    }
    void TearDown() override
    {
        // The floor globals outlive the test object, so a test that used 16 floors must not leave
        // them to the next one.
        SetFloors(1);
        ViewTest::TearDown();
    }
    // Heights count downward from the top of the level. Three floors give levelmaxz 160 and
    // groundz 128, so the first floor's walls cover z 128 to 191 and the two floors above it 0 to
    // 127.
    void SetFloors(int32_t floors)
    {
        levelfloors = floors;
        levelmaxz = 64 * floors - 32;
        groundz = levelmaxz - 32;
    }
    // A wall lump whose texel is first + its row, the same in every column.
    int32_t RowCodedTexture(int32_t lump, uint8_t first)
    {
        // The cached copy itself is overwritten, so it is taken as PU_STATIC: a block purged and
        // read again would show the archive's texels instead of the codes.
        uint8_t *texels = static_cast<uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, nullptr, 1));
        for (int32_t i = 0; i < 4096; i++)
        {
            // Texels lie column after column, 64 to a column, so i % 64 is the row. With first =
            // 100 the codes run from 100 to 163, apart from the 0 to 63 of a wall coded from 0.
            texels[i] = static_cast<uint8_t>(first + i % 64);
        }
        codedlumps.push_back(lump);
        return lump;
    }
    // An upper of 0 means no upper texture, -1 means sky, and another value is the lump drawn
    // above the first floor. The texture position 0x8000 is column 32, the middle of the texture,
    // since the column is the position shifted right by 10.
    wallpost_t Post(int32_t lump, int32_t height, int32_t upper = 0)
    {
        wallpost_t p = {};
        p.lump = lump;
        p.height = height;
        p.upper = upper;
        p.texture = 0x8000;
        return p;
    }
    void Draw(wallpost_t &post, int32_t column)
    {
        DrawWallColumn(&post, drawpagestart + viewoffset + column);
    }
    // The world z shown on a row at one row per unit.
    int32_t ZOfRow(int32_t row) const
    {
        // The horizon row shows the eye's own z, and z grows down the screen. With the eye at 25,
        // z 0 is 25 rows above the horizon and z 63 is 38 rows below it.
        return row - viewcentery + viewz;
    }
};

TEST_F(WallColumnTest, RowsAndTexelsFollowTheLevelHeightAndTheEye)
{
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    const struct
    {
        // The eyes near a ceiling or a floor bring a wall's end into the view. With 16 floors and
        // the eye at 1000, the wall's last unit, z 1023, is 23 rows below the horizon while its
        // top is cut by the view's edge.
        int32_t floors, eye;
    } cases[] = {{1, 25}, {1, 60}, {3, 100}, {3, 180}, {16, 500}, {16, 1000}};
    int32_t column = 0;
    for (const auto &c : cases)
    {
        SetFloors(c.floors);
        viewz = c.eye;
        wallpost_t post = Post(wall, UNITHEIGHT);
        // Each case draws into a column of its own, so the SENTINEL rows around its wall are still
        // those of the first fill.
        Draw(post, column);
        int32_t first = -1, last = -1;
        for (int32_t row = 0; row < viewheight; row++)
        {
            int32_t z = ZOfRow(row);
            uint8_t pixel = ViewPixel(column, row);
            if (z >= 0 && z < 64 * c.floors)
            {
                // A wall of several floors repeats its texture every 64 units.
                ASSERT_EQ(pixel, z % 64) << c.floors << " " << c.eye << " row " << row;
                // The first hit is kept and the last one overwritten, which gives the drawn span
                // as the page shows it. It is compared below with the span the post reports,
                // clipped to the view in both.
                first = first < 0 ? row : first;
                last = row;
            }
            else
            {
                ASSERT_EQ(pixel, SENTINEL) << c.floors << " " << c.eye << " row " << row;
            }
        }
        EXPECT_EQ(post.top, first);
        EXPECT_EQ(post.bottom, last);
        column++;
    }
}

TEST_F(WallColumnTest, ANearWallOfATallLevelFillsTheColumnWithoutWrapping)
{
    // The nearest height there is: the depth is never below 4096.
    int32_t nearest = static_cast<int32_t>(wallheightscale / 4096);
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    SetFloors(16);
    for (int32_t eye : {1, 500, 1022})
    {
        viewz = eye;
        wallpost_t post = Post(wall, nearest);
        Draw(post, 5);
        int32_t rowsperunit = nearest / UNITHEIGHT;
        // The eye's unit is centred on the horizon, so the wall starts eye + 1/2 units above it.
        // At 40 rows per unit and eye 1 that is 3 * 40 / 2 = 60 rows; a start above the view is
        // reported as row 0.
        int32_t top = viewcentery - (2 * eye + 1) * rowsperunit / 2;
        EXPECT_EQ(post.top, top > 0 ? top : 0) << eye;
        int32_t bottom = post.bottom;
        // The lower end is likewise half a unit short of the plain distance. For eye 1022 it is (2
        // * 2 - 1) * 40 / 2 = 60 rows below the horizon, and the last wall row is the one before
        // it.
        int32_t floorline = viewcentery + (2 * (64 * 16 - eye) - 1) * rowsperunit / 2;
        EXPECT_EQ(bottom, floorline <= viewheight ? floorline - 1 : viewheight - 1) << eye;
        for (int32_t row = post.top; row <= bottom; row++)
        {
            // The texel codes are 0 to 63, so this check depends on SENTINEL lying outside them.
            ASSERT_NE(ViewPixel(5, row), SENTINEL) << eye << " row " << row;
        }
        // The eye's own height is on the horizon row.
        EXPECT_EQ(ViewPixel(5, viewcentery), eye % 64) << eye;
    }
}

TEST_F(WallColumnTest, AnUpperTextureStandsAboveTheFirstFloor)
{
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    int32_t upper = RowCodedTexture(WallTextureLump(4), 100);
    SetFloors(3);
    viewz = 150;
    // The eye is inside the first floor's span, at z 150 with groundz 128. The seam between the
    // two textures is therefore 22 rows above the horizon, and both parts are drawn by one call.
    wallpost_t post = Post(wall, UNITHEIGHT, upper);
    Draw(post, 0);
    for (int32_t row = 0; row < viewheight; row++)
    {
        int32_t z = ZOfRow(row);
        uint8_t pixel = ViewPixel(0, row);
        if (z >= 0 && z < groundz)
        {
            ASSERT_EQ(pixel, 100 + z % 64) << row;
        }
        else if (z >= groundz && z < groundz + 63)
        {
            // The first floor ends a row above the floor line, which the floor pass draws.
            ASSERT_EQ(pixel, z - groundz) << row;
        }
        else
        {
            ASSERT_EQ(pixel, SENTINEL) << row;
        }
    }
    // The last row drawn is z 190, which is 40 rows below the horizon here; z 191 is left to the
    // floor.
    EXPECT_EQ(post.bottom, viewcentery - viewz + groundz + 62);
}

TEST_F(WallColumnTest, SkyAboveDrawsNothingAndMarksTheFloorLine)
{
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    for (int32_t floors : {1, 4})
    {
        SetFloors(floors);
        viewz = 25;
        wallpost_t post = Post(wall, UNITHEIGHT, -1);
        Draw(post, 0);
        // A top one past the bottom is an empty span, so later passes that read the post find no
        // wall rows in it.
        EXPECT_EQ(post.top, post.bottom + 1);
        // The mark is the row where the wall would have ended: 39 rows below the horizon for one
        // floor. For four floors it would be 231 rows below, and is held at viewheight when the
        // view is shorter than that.
        EXPECT_EQ(post.top, std::min(viewcentery - viewz + 64 * floors, viewheight)) << floors;
    }
    for (int32_t row = 0; row < viewheight; row++)
    {
        ASSERT_EQ(ViewPixel(0, row), SENTINEL) << row;
    }
}

TEST_F(WallColumnTest, LumpsThatAreNoWallTexturesDrawNothing)
{
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    viewz = 25;
    // The palette is too short for a texture; the other lump numbers do not exist.
    for (int32_t lump : {W_GetNumForName("pal"), numlumps, numlumps + 5000, 0x7FFF})
    {
        wallpost_t post = Post(lump, UNITHEIGHT);
        Draw(post, 0);
        EXPECT_EQ(ViewPixel(0, viewcentery), SENTINEL) << lump;
        // The post gets its top, the row of z 0, even though no texel is written, so whatever
        // reads the span does not depend on the lump being good.
        EXPECT_EQ(post.top, viewcentery - 25) << lump;
    }
    SetFloors(2);
    // A bad upper lump must not stop the part below it. With groundz 64, the row of z 1 belongs to
    // the upper part and stays SENTINEL, while the row of z 65 shows texel 1 of the first floor.
    wallpost_t post = Post(wall, UNITHEIGHT, 60000);
    Draw(post, 1);
    EXPECT_EQ(ViewPixel(1, viewcentery - viewz + 1), SENTINEL);
    EXPECT_EQ(ViewPixel(1, viewcentery - viewz + groundz + 1), 1);
}

TEST_F(WallColumnTest, TheWallLumpIsPurgeableAgainAfterAColumnWithAnUpperPart)
{
    // The plain lumps are used here and not RowCodedTexture, which would itself cache them as
    // PU_STATIC and so disturb the tags under test.
    int32_t wall = WallTextureLump(5);
    int32_t upper = WallTextureLump(6);
    SetFloors(2);
    viewz = 40;
    wallpost_t post = Post(wall, UNITHEIGHT, upper);
    Draw(post, 0);
    // The draw must have loaded the lump. The assertion ends the test before the tag of a null
    // block is asked for.
    ASSERT_NE(lumpcache[wall], nullptr);
    EXPECT_EQ(Z_BlockTag(lumpcache[wall]), PU_CACHE);
    EXPECT_EQ(Z_BlockTag(lumpcache[upper]), PU_CACHE);
}

TEST_F(WallColumnTest, ColumnsGoThroughTheShadeRow)
{
    int32_t wall = RowCodedTexture(WallTextureLump(3), 0);
    uint8_t inverted[256];
    for (int32_t i = 0; i < 256; i++)
    {
        inverted[i] = static_cast<uint8_t>(255 - i);
    }
    currentshade = inverted;
    viewz = 25;
    wallpost_t post = Post(wall, UNITHEIGHT);
    Draw(post, 0);
    // The horizon shows z 25, whose texel is 25, and the shade row turns it into 230.
    EXPECT_EQ(ViewPixel(0, viewcentery), 255 - 25);
    // currentshade points at an array on this function's stack and must be set back before it
    // goes. The check above is an EXPECT, so this line is reached even when it fails.
    currentshade = identityshade;
}

TEST_F(WallColumnTest, HalfDetailDrawsEveryPostIntoTwoColumns)
{
    int32_t wall = CodeTexture(WallTextureLump(3), 0);
    viewz = 25;
    // The loop includes the post at viewwidth, the guard post behind the last column. Neighbours
    // differ in height by 37 and in texture by nearly one column, so a pair can only match if the
    // odd post was not drawn from its own values.
    for (int32_t c = 0; c <= viewwidth; c++)
    {
        wallposts[c] = Post(wall, 1000 + 37 * c, 0);
        wallposts[c].texture = (c * 977) & 0xFFFF;
    }
    viewdetailshift = 2;
    // DrawWallColumns starts from drawbuffer, so this is moved to the view's top left for the call
    // and set back to the page start afterwards.
    drawbuffer = drawpagestart + viewoffset;
    DrawWallColumns();
    drawbuffer = drawpagestart;
    for (int32_t c = 0; c < viewwidth; c += 2)
    {
        // The odd post must also take over the span of the even one, since its own height would
        // give other rows: post 1 was set to 1037 against 1000 for post 0.
        EXPECT_EQ(wallposts[c + 1].top, wallposts[c].top) << c;
        EXPECT_EQ(wallposts[c + 1].bottom, wallposts[c].bottom) << c;
        for (int32_t row = 0; row < viewheight; row++)
        {
            ASSERT_EQ(ViewPixel(c + 1, row), ViewPixel(c, row)) << c << " row " << row;
        }
        // The coded texel on the horizon row is the texture column. Post 2 has position 1954, and
        // 1954 >> 10 is column 1.
        EXPECT_EQ(ViewPixel(c, viewcentery), (wallposts[c].texture >> 10)) << c;
    }
    EXPECT_EQ(WrittenOutsideView(), "");
}

struct SegmentTest : ViewTest
{
    // The values are unlike one another to show which field of a post each one reaches: lump2
    // becomes upper, x becomes kind, and kind becomes tile. The texture range is the full width, 0
    // to 0xFFFF.
    visobj_t Segment(int32_t x1, int32_t x2, int32_t h1, int32_t h2, int32_t lump)
    {
        visobj_t v = {};
        v.x1 = x1;
        v.x2 = x2;
        v.h1 = h1;
        v.h2 = h2;
        v.texstart = 0;
        v.texend = 0xFFFF;
        v.lump = lump;
        v.lump2 = 77;
        v.x = 1;
        v.kind = 4242;
        return v;
    }
};

TEST_F(SegmentTest, NearerAndEqualSegmentsReplacePostsAndFartherOnesDoNot)
{
    for (int32_t c = 0; c <= viewwidth; c++)
    {
        wallposts[c] = {};
        wallposts[c].height = 1000;
        wallposts[c].lump = 5;
    }
    // Running past both edges of the view: only the columns inside are touched.
    visobj_t near = Segment(-20, viewwidth + 20, 2000, 2000, 9);
    MergeSegmentIntoPosts(&near);
    // Starting at -1 lets column 0 pass the left-to-right check even with a texture position of 0.
    int32_t previous = -1;
    for (int32_t c = 0; c < viewwidth; c++)
    {
        const wallpost_t &p = wallposts[c];
        ASSERT_EQ(p.lump, 9) << c;
        ASSERT_EQ(p.height, 2000) << c;
        ASSERT_EQ(p.upper, 77);
        ASSERT_EQ(p.kind, 1);
        ASSERT_EQ(p.tile, 4242);
        // Snapped to the start of a texture column, running left to right.
        ASSERT_EQ(p.texture & 0x3FF, 0) << c;
        ASSERT_GE(p.texture, previous) << c;
        previous = p.texture;
    }
    // Both ends have the same height, so the texture runs evenly over the screen. In a view 320
    // wide, 20 of about 360 columns are cut off on the left, so column 0 is near position 3640,
    // under 0x1000; the right edge is near 61700, over 0xE000.
    EXPECT_LT(wallposts[0].texture, 0x1000);
    EXPECT_GE(wallposts[viewwidth - 1].texture, 0xE000);
    EXPECT_EQ(wallposts[viewwidth].height, 1000) << "the guard post is not touched";

    visobj_t far = Segment(0, viewwidth - 1, 500, 500, 11);
    MergeSegmentIntoPosts(&far);
    EXPECT_EQ(wallposts[viewcenterx].lump, 9);
    // A greater height is nearer. At equal heights the segment merged last wins, so the order of
    // merging decides between walls at the same distance.
    visobj_t equal = Segment(0, viewwidth - 1, 2000, 2000, 12);
    MergeSegmentIntoPosts(&equal);
    EXPECT_EQ(wallposts[viewcenterx].lump, 12);
}

TEST_F(SegmentTest, PerspectiveMagnifiesTheTextureAtTheNearEnd)
{
    for (int32_t c = 0; c < viewwidth; c++)
    {
        // Empty posts have height 0, so the segment wins in each column.
        wallposts[c] = {};
    }
    // The left end four times as near as the right one is magnified: a quarter of the way
    // across the screen shows much less than a quarter of the texture, as the depths say.
    visobj_t v = Segment(0, viewwidth - 1, 4000, 1000, 9);
    MergeSegmentIntoPosts(&v);
    // Heights stand for inverse depths. A quarter of the way across, the share of the texture is
    // 250 / (3000 + 250), about 0.077 or 0x13B1, where an even spread would give 0x4000. At three
    // quarters it is 750 / (1000 + 750), about 0.43 or 0x6DB7.
    EXPECT_LT(wallposts[viewwidth / 4].texture, 0x1800);
    EXPECT_GT(wallposts[3 * viewwidth / 4].texture, 0x6000);
    EXPECT_GT(wallposts[0].height, wallposts[viewwidth - 1].height);
}

TEST_F(SegmentTest, AnEndParallelToTheEdgeRayFailsTheVisibilityBound)
{
    // At 45 degrees the leftmost ray runs along y, exactly as the sample sine table has it.
    int32_t angle = 256;
    ASSERT_EQ(sintable[angle], costable[angle]) << "the sample sine table's 45 degrees";
    PlaceViewer(64 << 16, 64 << 16, angle);
    // The globals are set outright after PlaceViewer, so the eye is exactly on the given point and
    // the wall's offsets from it are exact.
    viewx = 64 << 16;
    viewy = 64 << 16;
    viewangle = angle;
    viewsin = sintable[angle];
    viewcos = costable[angle];
    int32_t x, height, texture = 0;
    // The wall runs along y at two tiles from the eye, parallel to the edge ray, so the two have
    // no proper crossing. The height that comes out is far above the 163840 that the smallest
    // depth gives at a half width of 160.
    ClipWallEndpoint(viewx - 0x20000, viewy - 0xA0000, &x, &height, &texture, true);
    EXPECT_EQ(height, 1280000);
    visobj_t v = {};
    // The same wall, from ten tiles to one tile away in y, must be turned down as a whole and not
    // reach the posts with that height.
    EXPECT_FALSE(
        ProjectWallSegment(viewx - 0x20000, viewy - 0xA0000, viewx - 0x20000, viewy - 0x10000, &v));
}
} // namespace
