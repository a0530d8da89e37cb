// Floor, ceiling and sky: the header icons, the sky's join and columns, the flat fill, the
// spans gathered between the wall posts, the plane and sky drawers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view_fixture.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
// Builds small levels from header icons, then checks the textures, sky and pixels that come out.
// StartPlanes turns a set of icons into the shared plane and sky state. A drawing test then sets
// the view size and eye, fills the page with SENTINEL and sets the wall posts before it calls a
// drawer. These steps keep that order because the drawers take their input from globals. Counting
// the SENTINEL bytes left inside and outside the window shows both pixels that were missed and
// pixels drawn too far out.
constexpr uint8_t SENTINEL = 0xEE;
constexpr uint8_t WALLCOLOUR = 0x55;

// The offset counts lumps in archive order from the named one, so sky n has its lower half at
// SKYSTART + 2n - 1 and its upper half at SKYSTART + 2n. For sky 2 these are 3 and 4.
const uint8_t *Lump(const char *name, int32_t after = 0)
{
    return static_cast<const uint8_t *>(
        W_CacheLumpNum(W_GetNumForName(name) + after, PU_CACHE, nullptr, 1));
}

// The icons have to be in place before SetupLevelPlanes, which picks the textures and the sky from
// them. A bad icon or a short lump ends in a fatal error inside this call, so the failure tests
// wrap the whole of it.
void StartPlanes(const levelicons_t &icons)
{
    LoadSampleColourMaps();
    MakeTestLevel();
    SetLevelIcons(icons);
    SetupLightLevels();
    SetupLevelPlanes();
}

// Sky numbers start at 1, so icon 234 is sky 1 and 239 is sky 6. The floor keeps its default icon,
// which gives FLRCL3.
levelicons_t SkyIcons(int32_t sky, uint16_t horizon)
{
    levelicons_t icons;
    icons.ceiling = static_cast<uint16_t>(233 + sky);
    icons.horizon = horizon;
    return icons;
}

// A small generator so every build draws the same posts.
struct lcg_t
{
    uint32_t s;
    // Returns 0 to n - 1, and n must be above zero. The low eight bits are dropped because the low
    // bits of such a generator repeat after very few steps.
    int32_t Next(int32_t n)
    {
        s = s * 1664525u + 1013904223u;
        return static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(n));
    }
};

// Posts as the wall drawer leaves them, each wall straddling the horizon row, and the walls
// painted: top..bottom of every column.
void MakeWalls(uint32_t seed)
{
    lcg_t rng = {seed};
    for (int32_t c = 0; c < viewwidth; c++)
    {
        // About one column in four may reach the full height of the view, the others a third of
        // it. With 200 rows and the horizon at 100, a short post starts between rows 67 and 100.
        int32_t span = rng.Next(4) == 0 ? viewheight : viewheight / 3;
        int32_t top = viewcentery - rng.Next(span / 2 + 1);
        int32_t bottom = viewcentery + rng.Next(span / 2 + 1);
        top = top < 0 ? 0 : top;
        bottom = bottom >= viewheight ? viewheight - 1 : bottom;
        wallposts[c].top = top;
        wallposts[c].bottom = bottom;
        for (int32_t y = top; y <= bottom; y++)
        {
            // Painting the posts matters because the planes leave the horizon row alone. Every
            // post covers that row, so a complete frame has no SENTINEL left.
            drawbuffer[y * rowbytes + c] = WALLCOLOUR;
        }
    }
}

// Both rows belong to the post, so a bottom above the top means no wall at all. Nothing is painted
// here: the rows a post covers keep their SENTINEL. The loop also sets one post past the last
// column.
void SetPosts(int32_t top, int32_t bottom)
{
    for (int32_t c = 0; c <= viewwidth; c++)
    {
        wallposts[c].top = top;
        wallposts[c].bottom = bottom;
    }
}
} // namespace

TEST(PlaneIcons, FloorCeilingAndSkyFromTheHeaderWords)
{
    struct planecase_t
    {
        levelicons_t icons;
        int32_t floor, ceiling, sky, horizon, lightningon;
    };
    levelicons_t a, b;
    a.floor = 179 + 16;
    a.ceiling = 197 + 1;
    levelicons_t c = SkyIcons(1, 90);
    c.lightning = 377;
    levelicons_t d = SkyIcons(6, 457);
    d.floor = 179 + 7;
    levelicons_t e = SkyIcons(3, 450);
    // Each number is the icon less a base: floor 195 - 179 = 16, ceiling 198 - 197 = 1, sky 239 -
    // 233 = 6. Horizon icons come in two runs: 90 gives 1, while 450 gives 9 and 457 gives 16.
    const planecase_t cases[] = {
        {b, 3, 2, 0, 0, 0},  {a, 16, 1, 0, 0, 0}, {c, 3, 0, 1, 1, 1},
        {d, 7, 0, 6, 16, 0}, {e, 3, 0, 3, 9, 0},
    };
    for (const planecase_t &k : cases)
    {
        StartPlanes(k.icons);
        char name[16];
        snprintf(name, sizeof(name), "FLRCL%d", k.floor);
        // The pixels start after an 8-byte header, so the texture pointer is eight past the start
        // of the lump.
        EXPECT_EQ(floortexture, Lump(name) + 8) << name;
        EXPECT_EQ(skynum, k.sky);
        EXPECT_EQ(LevelHasSky(), k.sky != 0);
        EXPECT_EQ(lightning, k.lightningon);
        if (k.sky == 0)
        {
            snprintf(name, sizeof(name), "FLRCL%d", k.ceiling);
            EXPECT_EQ(ceilingtexture, Lump(name) + 8) << name;
            EXPECT_EQ(loadedsky, -1);
            EXPECT_EQ(skyjoined, nullptr);
        }
        else
        {
            // A level has either a ceiling texture or a sky, and the pointer of the other one is
            // null.
            EXPECT_EQ(ceilingtexture, nullptr);
            EXPECT_EQ(horizonheight, k.horizon);
            // A higher horizon number starts the sky further up its column: 1 gives row 142 and 16
            // gives row 52.
            EXPECT_EQ(skyhorizonoffset, 148 - 6 * k.horizon);
            EXPECT_EQ(loadedsky, k.sky);
            EXPECT_NE(skyjoined, nullptr);
        }
    }
}

TEST(PlaneIcons, WrongIconsAreFatal)
{
    LoadSampleColourMaps();
    struct badcase_t
    {
        uint16_t floor, ceiling, horizon;
        const char *message;
    };
    // The values lie just outside the valid runs: tiles 0 and 17 around 1 to 16, sky 7 after 6,
    // and horizon icons 98 and 449 between the two runs. Each row has one bad icon, so the message
    // can only come from that one. The brackets are escaped because the text is matched as a
    // pattern.
    const badcase_t cases[] = {
        {179, 199, 0, "Illegal Floor/Ceiling Tile = 0"},
        {196, 199, 0, "Illegal Floor/Ceiling Tile = 17"},
        {182, 197, 0, "Illegal Floor/Ceiling Tile = 0"},
        {182, 214, 0, "Illegal Floor/Ceiling Tile = 17"},
        {182, 240, 90, "Illegal Sky Tile = 7"},
        {182, 234, 0,
         "You must specify a valid horizon height sprite icon over the sky at "
         "\\(2,0\\) on map 4"},
        {182, 234, 98, "valid horizon height sprite icon over the sky at \\(2,0\\) on map 4"},
        {182, 234, 449, "valid horizon height sprite icon over the sky at \\(2,0\\) on map 4"},
    };
    for (const badcase_t &k : cases)
    {
        levelicons_t icons;
        icons.floor = k.floor;
        icons.ceiling = k.ceiling;
        icons.horizon = k.horizon;
        EXPECT_FATAL(StartPlanes(icons), k.message);
    }
    EXPECT_FATAL(FloorCeilingLump(-3), "Illegal Floor/Ceiling Tile = -3");
    EXPECT_EQ(FloorCeilingLump(16), W_GetNumForName("FLRCL16"));
}

TEST(PlaneLumps, ShortTextureOrSkyHalfIsFatalWithItsName)
{
    LoadSampleColourMaps();
    const std::vector<uint8_t> half(256 * 200);
    struct shortcase_t
    {
        std::vector<MkLump> front;
        levelicons_t icons;
        const char *message;
    };
    // A texture needs 8 + 128 * 128 = 16392 bytes and a sky half 256 * 200 = 51200, so 16391 and
    // 51199 are each one byte short. Both halves are checked: in the last case the upper one is
    // whole and the lower one empty.
    const shortcase_t cases[] = {
        {{{"FLRCL3", std::vector<uint8_t>(16391)}},
         levelicons_t(),
         "FLRCL3 holds 16391 bytes, fewer than 16392"},
        {{{"FLRCL2", std::vector<uint8_t>(8)}}, levelicons_t(), "FLRCL2 holds 8 bytes"},
        {{{"SKYSTART", {}}, {"SKYALO", half}, {"SKYAHI", std::vector<uint8_t>(51199)}},
         SkyIcons(1, 90),
         "SKYAHI holds 51199 bytes, fewer than 51200"},
        {{{"SKYSTART", {}}, {"SKYALO", std::vector<uint8_t>(0)}, {"SKYAHI", half}},
         SkyIcons(1, 90),
         "SKYALO holds 0 bytes"},
    };
    for (const shortcase_t &k : cases)
    {
        EXPECT_FATAL(
            {
                OpenSampleArchive(k.front);
                StartPlanes(k.icons);
            },
            k.message);
    }
    // The plain sample archive goes back in, so later tests don't find the short lumps.
    OpenSampleArchive();
}

TEST(Sky, SecondHalfAboveTheFirstColumnsRepeatEveryQuarterTurn)
{
    StartPlanes(SkyIcons(2, 93));
    const uint8_t *lower = Lump("SKYSTART", 3);
    const uint8_t *upper = Lump("SKYSTART", 4);
    for (int32_t c = 0; c < 256; c++)
    {
        // Each joined column is 400 bytes, stored top to bottom: 200 rows of the upper half, then
        // 200 of the lower.
        ASSERT_EQ(memcmp(skyjoined + c * 400, upper + c * 200, 200), 0) << c;
        ASSERT_EQ(memcmp(skyjoined + c * 400 + 200, lower + c * 200, 200), 0) << c;
    }
    EXPECT_EQ(skyhorizonoffset, 148 - 6 * 4);
    for (int32_t i = 0; i < 2048; i++)
    {
        // Columns run backwards as the angle grows, and two neighbouring angles share one. Angles
        // 0 and 1 give 511 and 510, both halved to column 255; angle 511 gives column 0, and 512
        // starts again at 255.
        int32_t c = 511 - (i & 511);
        ASSERT_EQ(skycolumns[i], skyjoined + (c >> 1) * 400 + skyhorizonoffset) << i;
    }
    EXPECT_EQ(skycolumns[0], skycolumns[512]);
    EXPECT_EQ(skycolumns[0], skycolumns[1]);
    EXPECT_EQ(skycolumns[511], skyjoined + skyhorizonoffset);

    uint8_t thumb[64 * 64];
    MakeSkyThumbnail(thumb);
    for (int32_t i = 0; i < 64; i++)
    {
        for (int32_t j = 0; j < 64; j++)
        {
            // The thumbnail lies on its side: its row i is sky column i, taken at angle i * 4. The
            // factor 204800 is 3.125 in 16.16, so j = 63 reads row 196 below the horizon offset.
            // With the offset at 124 that is row 320 of 400.
            ASSERT_EQ(thumb[i * 64 + j], skycolumns[i * 4][(j * 204800) >> 16]);
        }
    }
}

TEST(Sky, NextLevelFreesTheJoinedSky)
{
    // Both levels once first, so that their lumps are in the cache.
    StartPlanes(levelicons_t());
    StartPlanes(SkyIcons(4, 90));
    StartPlanes(levelicons_t());
    EXPECT_EQ(skyjoined, nullptr);
    EXPECT_EQ(loadedsky, -1);
    int32_t plain = LockedMainBytes();
    // One pass would not show a leak. If the old sky stayed allocated, the locked total would grow
    // with each round.
    for (int32_t again = 0; again < 3; again++)
    {
        StartPlanes(SkyIcons(4, 90));
        EXPECT_EQ(loadedsky, 4);
        // The joined sky is a single block of 256 * 400 = 102400 bytes plus its zone header.
        EXPECT_EQ(LockedMainBytes(), plain + 102400 + Z_HEADERSIZE);
    }
    StartPlanes(levelicons_t());
    EXPECT_EQ(LockedMainBytes(), plain);
}

TEST(FlatFill, ClearsSeenTilesAndFillsOnlyTheWindow)
{
    StartPlanes(levelicons_t());
    struct fillcase_t
    {
        // The split is the first row expected in the floor colour: centery held between 0 and the
        // view height, so -7 gives 0 and 500 gives 88.
        int32_t width, height, centery, split;
    };
    // The last cases reach below the 320 x 224 area of the 2-D update test.
    const fillcase_t cases[] = {
        {160, 88, 44, 44},
        {160, 88, -7, 0},
        {160, 88, 500, 88},
        {160, 88, 0, 0},
        {160, 88, 88, 88},
        {SCREENWIDTH, SCREENHEIGHT, SCREENHEIGHT / 2, SCREENHEIGHT / 2},
        {SCREENWIDTH - 2, SCREENHEIGHT - 2, SCREENHEIGHT - 3, SCREENHEIGHT - 3}};
    for (const fillcase_t &k : cases)
    {
        SetTestView(k.width, k.height);
        FillPage(SENTINEL);
        // Set after SetTestView so that the horizon under test is the one in force, even where it
        // lies outside the window.
        viewcentery = k.centery;
        tilevisible[3][9] = 1;
        floorceiling = 0;
        ClearViewToFlatColours();
        floorceiling = 1;
        EXPECT_EQ(tilevisible[3][9], 0);
        EXPECT_EQ(CountOutsideView(SENTINEL), SCREENBYTES - k.width * k.height)
            << "the border is kept";
        for (int32_t y = 0; y < viewheight; y++)
        {
            for (int32_t x = 0; x < viewwidth; x++)
            {
                ASSERT_EQ(ViewPixel(x, y), y < k.split ? 24 : 32) << x << " " << y;
            }
        }
    }
    SetTestView(160, 88);
    FillPage(SENTINEL);
    tilevisible[3][9] = 1;
    // With floorceiling on, the call still clears the seen tiles but leaves the pixels alone.
    ClearViewToFlatColours();
    EXPECT_EQ(tilevisible[3][9], 0);
    EXPECT_EQ(CountInView(SENTINEL), 160 * 88) << "with floors on the planes cover the view";
}

TEST(Spans, NoSentinelLeftInAnyViewSizeWithSkyOnOrOff)
{
    for (bool sky : {false, true})
    {
        StartPlanes(sky ? SkyIcons(5, 92) : levelicons_t());
        for (const viewwindow_t &w : BuildViewWindows())
        {
            for (int32_t angle : {0, 300, 1024, 1900})
            {
                SetTestView(w.width, w.height);
                SetTestEye(angle);
                FillPage(SENTINEL);
                // The seed depends on width and angle but not on the sky, so both sky settings
                // meet the same walls.
                MakeWalls(static_cast<uint32_t>(w.width * 7 + angle));
                DrawFloorAndCeiling();
                EXPECT_EQ(CountInView(SENTINEL), 0)
                    << w.width << "x" << w.height << " angle " << angle << " sky " << sky;
                EXPECT_EQ(CountOutsideView(SENTINEL), SCREENBYTES - w.width * w.height)
                    << w.width << "x" << w.height << " drew outside the window";
            }
        }
    }
}

TEST(Spans, HorizonRowIsNeverDrawnByThePlanes)
{
    StartPlanes(levelicons_t());
    SetTestView(320, 200);
    SetTestEye(0);
    FillPage(SENTINEL);
    // A bottom of -1 lies above the top of 0, so each post is empty and the planes have the whole
    // column.
    SetPosts(0, -1); // no walls anywhere
    DrawFloorAndCeiling();
    EXPECT_EQ(CountInView(SENTINEL), 320);
    for (int32_t x = 0; x < viewwidth; x++)
    {
        ASSERT_EQ(ViewPixel(x, viewcentery), SENTINEL);
    }
    // Nor a row of nothing: a ceiling row on a sky level, an empty span.
    StartPlanes(SkyIcons(1, 90));
    FillPage(SENTINEL);
    DrawPlaneRow(0, viewwidth - 1, 10);
    DrawPlaneRow(50, 49, viewcentery + 10);
    EXPECT_EQ(CountInView(SENTINEL), 320 * 200);
}

TEST(Spans, ShadeRowsGrowWithDistanceWithoutFogAndFogWithIt)
{
    for (bool fog : {false, true})
    {
        levelicons_t icons;
        icons.fog = fog ? 105 : 104;
        icons.darkness = 216;
        icons.fade = 252 + 4;
        StartPlanes(icons);
        uint8_t *saved = shademaps;
        // In this map each row turns every colour into its own row number, so a pixel read back is
        // the shade row that was used. The real pointer is put back straight after drawing.
        shademaps = const_cast<uint8_t *>(RowRevealingMap());
        SetTestView(320, 200);
        SetTestEye(200);
        FillPage(SENTINEL);
        // A one-row wall on the horizon hides none of the plane rows.
        SetPosts(viewcentery, viewcentery);
        DrawFloorAndCeiling();
        shademaps = saved;
        for (int32_t x = 0; x < viewwidth; x += 7)
        {
            // From the nearest row (the view's edge) toward the horizon.
            int32_t first = ViewPixel(x, viewheight - 1);
            int32_t previous = first;
            for (int32_t y = viewheight - 2; y > viewcentery; y--)
            {
                int32_t row = ViewPixel(x, y);
                if (fog)
                {
                    ASSERT_LE(row, previous) << x << " " << y;
                }
                else
                {
                    ASSERT_GE(row, previous) << x << " " << y;
                }
                previous = row;
            }
            // The bottom row is 99 rows below the horizon: distance term 12.
            EXPECT_EQ(first, fog ? 12 : 19);
            // Next to the horizon the distance term has fallen to 0. Fog uses the term as the row,
            // and without fog it is taken from 31, so the bottom row's 12 becomes 31 - 12 = 19 and
            // the last row 31.
            EXPECT_EQ(previous, fog ? 0 : 31);
            previous = ViewPixel(x, 0);
            for (int32_t y = 1; y < viewcentery; y++)
            {
                int32_t row = ViewPixel(x, y);
                ASSERT_TRUE(fog ? row <= previous : row >= previous) << x << " " << y;
                previous = row;
            }
        }
    }
}

TEST(PlaneSpan, PackedPositionStepsRowsAndColumnsAndWraps)
{
    static uint8_t texture[128 * 128];
    for (int32_t i = 0; i < 128 * 128; i++)
    {
        // One column further changes the byte by 7 and one row further by 909, which is 141 modulo
        // 256, so a read that is off by one shows up.
        texture[i] = static_cast<uint8_t>(i * 7 + (i >> 7) * 13);
    }
    // With the identity shade the output bytes are the texture's own and can be compared directly.
    currentshade = identityshade;
    struct spancase_t
    {
        int32_t x, y, dx, dy;
    };
    // Row from bits 9..15 of x, column from bits 9..15 of y; the low half's carry runs into
    // the column.
    const spancase_t cases[] = {
        {0, 0, 512, 0},
        {5 << 9, 9 << 9, 0, 512},
        {0x7E00, 0, 512, 0},
        {0x1234, -0x40000, 700, -333},
        {-1, 0x7FFFFFFF, -512, 512},
        {0xFE00, 0, 0x200, 0},
        {0x12345678, 0x0ABCDEF0, 0x1FF, 0x301},
    };
    for (const spancase_t &k : cases)
    {
        spanxfrac = k.x;
        spanyfrac = k.y;
        spanxstep = k.dx;
        spanystep = k.dy;
        uint8_t out[300];
        DrawPlaneSpan(300, out, texture);
        // The expected walk keeps only the low 16 bits of each position, as unsigned values, so
        // negative starts and steps wrap. -1 becomes 0xFFFF, which is row 127.
        uint64_t low = static_cast<uint32_t>(k.x) & 0xFFFF;
        uint64_t high = static_cast<uint32_t>(k.y) & 0xFFFF;
        for (int32_t i = 0; i < 300; i++)
        {
            int32_t row = static_cast<int32_t>((low >> 9) & 127);
            int32_t column = static_cast<int32_t>((high >> 9) & 127);
            ASSERT_EQ(out[i], texture[row * 128 + column]) << k.x << " " << i;
            low += static_cast<uint32_t>(k.dx) & 0xFFFF;
            // The overflow of the row half is added to the column half. Starting at 0xFE00 with
            // step 0x200, row 127 is followed by row 0 and the column position gains 1. The high
            // half needs no mask because only seven of its bits are read.
            high += (static_cast<uint32_t>(k.dy) & 0xFFFF) + (low >> 16);
            low &= 0xFFFF;
        }
    }
}

TEST(PlaneRow, EyeAtOrPastAPlaneStillDraws)
{
    StartPlanes(levelicons_t());
    SetTestView(320, 200);
    for (int32_t z : {0, -20, 64, 200})
    {
        SetTestEye(100);
        // Set after SetTestEye, which places the eye itself. The heights put the eye on or beyond
        // a plane, where its distance is zero or negative, and every row must still be filled.
        viewz = z;
        FillPage(SENTINEL);
        SetPosts(viewcentery, viewcentery);
        DrawFloorAndCeiling();
        EXPECT_EQ(CountInView(SENTINEL), 320) << z << ": all but the one-row wall";
    }
}

namespace
{
// A sky whose row r (of 400) holds r / 2.
std::vector<MkLump> RowNumberSky()
{
    // In the joined column the upper half gives 0 to 99 and the lower half 100 to 199. No value
    // reaches SENTINEL, which is 238, so a drawn pixel can't be taken for an untouched one.
    std::vector<uint8_t> lower(256 * 200), upper(256 * 200);
    for (int32_t c = 0; c < 256; c++)
    {
        for (int32_t r = 0; r < 200; r++)
        {
            upper[c * 200 + r] = static_cast<uint8_t>(r / 2);
            lower[c * 200 + r] = static_cast<uint8_t>((200 + r) / 2);
        }
    }
    // The halves are found by their place after SKYSTART, so their own names don't matter.
    return {{"SKYSTART", {}}, {"SKYROWLO", lower}, {"SKYROWHI", upper}};
}
} // namespace

// The joined sky has 400 rows; a taller view draws every sky row twice so the view still shows
// a whole sky, and no read leaves the sky's column.
TEST(Sky, TallViewStretchesTheSkyAndNeverReadsPastItsRows)
{
    LoadSampleColourMaps();
    OpenSampleArchive(RowNumberSky());
    StartPlanes(SkyIcons(1, 90));
    viewwindow_t tallest = BuildViewWindows().back();
    for (viewwindow_t w : {viewwindow_t{320, 200}, tallest})
    {
        // The last two centres put the horizon far above and far below the window, where an
        // unbounded row would leave the 400-row column.
        for (int32_t centre : {w.height / 2, -300, w.height + 400})
        {
            for (int32_t horizon : {90, 457})
            {
                StartPlanes(SkyIcons(1, static_cast<uint16_t>(horizon)));
                SetTestView(w.width, w.height);
                SetTestEye(700);
                viewcentery = centre;
                FillPage(SENTINEL);
                drawbuffer = drawpagestart; // the death view calls it from the page start
                DrawFullSky();
                int32_t shift = w.height > 399 ? 1 : 0;
                EXPECT_EQ(skyrowshift, shift);
                // Rounds up, so an odd height counts its last, half-shown sky row: 401 rows at
                // shift 1 show 201.
                int32_t shown = (w.height + (1 << shift) - 1) >> shift;
                for (int32_t x = 0; x < w.width; x += 13)
                {
                    int32_t top = ViewPixel(x, 0);
                    int32_t last = ViewPixel(x, w.height - 1);
                    for (int32_t y = 1; y < w.height; y++)
                    {
                        // A sky row holds half its number, so moving down by no row or one row
                        // changes the value by 0 or 1. A jump or a wrap to another column would
                        // break this.
                        int32_t d = ViewPixel(x, y) - ViewPixel(x, y - 1);
                        ASSERT_TRUE(d == 0 || d == 1) << w.height << " " << x << " " << y;
                    }
                    // About `shown` sky rows from inside the 400.
                    EXPECT_NEAR((last - top) * 2, shown, 2) << w.height << " " << centre;
                    EXPECT_LE(last, 199);
                }
                EXPECT_EQ(CountOutsideView(SENTINEL), SCREENBYTES - w.width * w.height);
                EXPECT_EQ(drawbuffer, drawpagestart);
            }
        }
    }
    OpenSampleArchive();
}

TEST(Sky, BehindTheWallsDownToEachPostsTop)
{
    LoadSampleColourMaps();
    OpenSampleArchive(RowNumberSky());
    StartPlanes(SkyIcons(1, 90));
    SetTestView(320, 200);
    SetTestEye(0);
    // This drawer starts from the window's first pixel, while the full sky is called with
    // drawbuffer at the page start.
    drawbuffer = drawpagestart + viewoffset;
    FillPage(SENTINEL);
    for (int32_t c = 0; c < viewwidth; c++)
    {
        // Tops run from -10 to 219 in a window of 200 rows.
        wallposts[c].top = (c * 3) % 230 - 10; // some above the view, some below its bottom
    }
    DrawSkyBehindWalls();
    for (int32_t c = 0; c < viewwidth; c++)
    {
        // A top above the window leaves no sky in its column, and one below the window gives a
        // column full of sky: -10 counts as 0 and 210 as 200.
        int32_t top = std::min(std::max(wallposts[c].top, 0), 200);
        for (int32_t y = 0; y < 200; y++)
        {
            ASSERT_EQ(ViewPixel(c, y) != SENTINEL, y < top) << c << " " << y;
        }
    }
    EXPECT_EQ(CountOutsideView(SENTINEL), SCREENBYTES - 320 * 200);
    OpenSampleArchive();
}
