// Visible objects: which statics, actors and masked walls are collected, their frames, kinds
// and limits, and what they look like drawn among the walls.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "kv_fakeclock.h"
#include "kv_viewscene.h"
#include "kv_viewtest.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "test_scale_fixture.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_sprite.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
constexpr uint8_t BACK = 200;
constexpr int32_t NUMTESTSHAPES = 40;
constexpr int32_t TILE = 0x10000;

int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// Shape TRANSSHAPE is a translucent block; the others are ordinary.
constexpr int32_t TRANSSHAPE = 39;

// The sprite range: a start marker, shapes 1..NUMTESTSHAPES (shape n an 8 x 16 block of
// colour n), and the stop marker.
std::vector<testlump_t> SpriteLumps()
{
    std::vector<testlump_t> lumps = {{"TSHPSTRT", {}}};
    for (int32_t n = 1; n <= NUMTESTSHAPES; n++)
    {
        testshape_t shape = BlockShape(8, 16, static_cast<uint8_t>(n));
        shape.translucent = n == TRANSSHAPE;
        shape.leftoffset = -28; // centred on the object like a full-width picture

        lumps.push_back({"TSHP" + std::to_string(n), ShapeBytes(shape)});
    }
    lumps.push_back({"TSHPSTOP", {}});
    return lumps;
}

// The collection without walls: the view globals set by hand, every tile seen, no wall posts
// in front. The viewer stands at the centre of tile (64, 64) facing east.
struct CollectTest : ::testing::Test
{
    TempDir dir;
    actor_t viewer = {};
    int32_t base = 0;

    void SetUp() override
    {
        StartViewSceneData();
        base = OpenTestLumps(dir, SpriteLumps());
        firstshapelump = base;
        lastshapelump = base + NUMTESTSHAPES + 1;
        SetScaleTestView(320, 200);
        ClearTestPage(BACK);
        currentshade = identityshade;
        levelfloors = 1;
        levelmaxz = 32;
        groundz = 0;
        viewdetailshift = 0;
        viewer.which = WHICH_ACTOR;
        viewer.obclass = player;
        localplayer = &viewer;
        View(Centre(64), Centre(64), 0);
        memset(tilevisible, 1, sizeof(tilevisible));
        activestatichead = nullptr;
        activehead = nullptr;
        activemaskedhead = nullptr;
        screensplat = nullptr;
        StartFakeClock();
        SetGameClock(0);
    }

    void TearDown() override
    {
        activestatichead = nullptr;
        activehead = nullptr;
        activemaskedhead = nullptr;
        localplayer = nullptr;
        StopFakeClock();
        RestoreScaleTestShades();
    }

    void View(int32_t x, int32_t y, int32_t angle)
    {
        viewer.x = x;
        viewer.y = y;
        viewer.tilex = static_cast<uint8_t>(x >> 16);
        viewer.tiley = static_cast<uint8_t>(y >> 16);
        viewx = x;
        viewy = y;
        viewangle = angle;
        viewsin = sintable[angle];
        viewcos = costable[angle];
        viewz = steadyviewz = groundz + 25;
    }

    static static_t Static(int32_t x, int32_t y, int32_t shapenum)
    {
        static_t s = {};
        s.x = x;
        s.y = y;
        s.tilex = static_cast<uint8_t>(x >> 16);
        s.tiley = static_cast<uint8_t>(y >> 16);
        s.shapenum = shapenum;
        s.itemnumber = -1;
        return s;
    }

    static actor_t Actor(int32_t x, int32_t y, int32_t shapenum, int32_t obclass)
    {
        actor_t a = {};
        a.which = WHICH_ACTOR;
        a.x = x;
        a.y = y;
        a.tilex = static_cast<uint8_t>(x >> 16);
        a.tiley = static_cast<uint8_t>(y >> 16);
        a.shapenum = shapenum;
        a.obclass = obclass;
        return a;
    }

    static void LinkStatics(std::vector<static_t> &statics)
    {
        for (size_t i = 0; i < statics.size(); i++)
        {
            statics[i].nextactive = i + 1 < statics.size() ? &statics[i + 1] : nullptr;
        }
        activestatichead = statics.empty() ? nullptr : &statics[0];
    }

    static void LinkActors(std::vector<actor_t> &actors)
    {
        for (size_t i = 0; i < actors.size(); i++)
        {
            actors[i].activenext = i + 1 < actors.size() ? &actors[i + 1] : nullptr;
        }
        activehead = actors.empty() ? nullptr : &actors[0];
    }

    std::vector<visobj_t> Collect()
    {
        visnext = vislist;
        CollectAndDrawSprites();
        return std::vector<visobj_t>(vislist, visnext);
    }

    // The lump of the one object collected, counted from the start marker.
    int32_t CollectedShape()
    {
        std::vector<visobj_t> got = Collect();
        return got.size() == 1 ? got[0].lump - base : -1;
    }
};

TEST_F(CollectTest, AFullListKeepsTheNearestObjects)
{
    // 300 statics one tenth of a tile apart, listed far to near: the list holds 255, and the
    // 45 farthest are the ones left out.
    std::vector<static_t> statics;
    std::vector<int32_t> scales;
    for (int32_t i = 299; i >= 0; i--)
    {
        int32_t x = viewx + TILE / 2 + i * (TILE / 10);
        int32_t y = viewy + ((i % 7) - 3) * (TILE / 10);
        statics.push_back(Static(x, y, 1 + i % 30));
        visobj_t v;
        int32_t sx;
        ASSERT_TRUE(ProjectSpritePoint(x, y, &sx, &v));
        ASSERT_GE(v.scale, MINSPRITESCALE);
        scales.push_back(v.scale);
    }
    LinkStatics(statics);
    std::vector<visobj_t> got = Collect();
    ASSERT_EQ(got.size(), 255u);
    std::vector<int32_t> kept;
    for (const visobj_t &v : got)
    {
        kept.push_back(v.scale);
    }
    std::sort(kept.begin(), kept.end());
    std::sort(scales.begin(), scales.end());
    EXPECT_EQ(kept, std::vector<int32_t>(scales.end() - 255, scales.end()));
    for (int32_t i = 1; i < 255; i++)
    {
        EXPECT_LE(vissortlist[i - 1]->scale, vissortlist[i]->scale);
    }
    // The nearest one is drawn, over everything behind it.
    const visobj_t *nearest = vissortlist[254];
    EXPECT_EQ(nearest->scale, scales.back());
    EXPECT_EQ(PagePixel(nearest->x1, 20), statics.back().shapenum);
}

TEST_F(CollectTest, TooNearAndTooSmallAreNotCollected)
{
    int32_t farthest = static_cast<int32_t>(wallheightscale / MINSPRITESCALE);
    struct Case
    {
        int32_t depth;
        bool collected;
    };
    const Case cases[] = {{MINSPRITEDEPTH - 1, false},
                          {MINSPRITEDEPTH, true},
                          {farthest, true},
                          {farthest + 1, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.depth);
        std::vector<static_t> statics = {Static(viewx + c.depth, viewy, 1)};
        LinkStatics(statics);
        EXPECT_EQ(Collect().size(), c.collected ? 1u : 0u);
        EXPECT_EQ((statics[0].flags & (SF_SEEN | SF_VISIBLE)) != 0, c.collected);
    }
}

TEST_F(CollectTest, ObjectsAreSeenThroughTheThreeByThreeBlockAroundThem)
{
    struct Case
    {
        int32_t tilex, tiley; // the object
        int32_t seenx, seeny; // the one tile the rays crossed
        bool collected;
    };
    const Case cases[] = {
        {10, 10, 11, 11, true},   {10, 10, 9, 10, true},       {10, 10, 12, 10, false},
        {0, 0, 1, 1, true},       {0, 0, 2, 0, false},         {127, 127, 126, 127, true},
        {127, 64, 127, 65, true}, {127, 127, 125, 127, false}, {0, 127, 1, 126, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tilex) + "," + std::to_string(c.tiley));
        // The viewer three tiles away, facing the object.
        bool east = c.tilex >= 3;
        View(Centre(c.tilex + (east ? -3 : 3)), Centre(c.tiley), east ? 0 : 1024);
        memset(tilevisible, 0, sizeof(tilevisible));
        tilevisible[c.seenx][c.seeny] = 1;
        std::vector<static_t> statics = {Static(Centre(c.tilex), Centre(c.tiley), 1)};
        statics[0].flags = SF_VISIBLE;
        std::vector<actor_t> actors = {Actor(Centre(c.tilex), Centre(c.tiley), 2, lowguard)};
        LinkStatics(statics);
        LinkActors(actors);
        EXPECT_EQ(Collect().size(), c.collected ? 2u : 0u);
        EXPECT_EQ((statics[0].flags & SF_VISIBLE) != 0, c.collected);
    }
}

TEST_F(CollectTest, TheShapeRangeIsCheckedOnTheFinalLump)
{
    // A rotating static on the last shape: from the front it shows frame 0 and passes; from
    // the side its frame leaves the range.
    std::vector<static_t> statics = {Static(viewx + 3 * TILE, viewy, NUMTESTSHAPES)};
    statics[0].flags = SF_ROTATING;
    statics[0].frame = 4; // facing west, towards the viewer
    LinkStatics(statics);
    EXPECT_EQ(CollectedShape(), NUMTESTSHAPES);
    statics[0].frame = 3;
    std::string message = "actor shapenum " + std::to_string(lastshapelump) + " out of range \\(" +
                          std::to_string(firstshapelump) + "-" + std::to_string(lastshapelump) +
                          "\\)";
    EXPECT_FATAL(Collect(), message.c_str());
    // Height frames count too.
    statics[0].flags = SF_HEIGHTFRAMES;
    statics[0].itemnumber = HEIGHTFRAMEDITEM;
    statics[0].z = steadyviewz + 100;
    EXPECT_FATAL(Collect(), "actor shapenum .* out of range");
    statics[0].shapenum = NUMTESTSHAPES - 4;
    EXPECT_EQ(CollectedShape(), NUMTESTSHAPES);
}

TEST_F(CollectTest, TheScreenSplatIsNotASprite)
{
    std::vector<actor_t> actors = {Actor(viewx + 2 * TILE, viewy, 5, inerttype),
                                   Actor(viewx + 3 * TILE, viewy, 6, lowguard)};
    LinkActors(actors);
    screensplat = &actors[0];
    EXPECT_EQ(CollectedShape(), 6);
    screensplat = nullptr;
    EXPECT_EQ(Collect().size(), 2u);
}

// Only a restored game gives an actor a picture outside the sprites: it is not drawn, and the
// others are.
TEST_F(CollectTest, AnActorWithAPictureOutsideTheSpritesIsNotDrawn)
{
    picturepastspritessaid = 0;
    testing::internal::CaptureStdout();
    for (int32_t shape : {0, -2, NUMTESTSHAPES + 1, 1 << 20})
    {
        SCOPED_TRACE(shape);
        std::vector<actor_t> actors = {Actor(viewx + 2 * TILE, viewy, shape, lowguard),
                                       Actor(viewx + 3 * TILE, viewy, 5, lowguard)};
        LinkActors(actors);
        EXPECT_EQ(CollectedShape(), 5);
        EXPECT_EQ(actors[0].flags & FL_VISIBLE, 0u);
    }
    // Said once, of the first.
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find(std::string("A ") + ClassName(lowguard) + " at x="), 0u) << said;
    EXPECT_NE(said.find(", which is no sprite, as its saved game left it: it is not drawn\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

struct FrameCase
{
    int32_t obclass;
    uint8_t rotate;
    int32_t movedir;
    int16_t angle;
    int32_t position; // the viewer stands in direction position * 256 from the object
    int32_t frame;
};

// Unit offsets of the eight directions, y growing southward as the angles count it.
const int32_t directionoffset[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                       {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

TEST_F(CollectTest, RotationFramesFollowTheViewerAroundTheObject)
{
    // Statics: seen from the direction they face, frame 0; a step of one eighth of a turn
    // around them, one frame on.
    for (int32_t facing = 0; facing < 8; facing++)
    {
        for (int32_t p = 0; p < 8; p++)
        {
            static_t s = Static(Centre(64), Centre(64), 1);
            s.frame = static_cast<uint8_t>(facing);
            View(s.x + directionoffset[p][0] * 3 * TILE, s.y + directionoffset[p][1] * 3 * TILE, 0);
            EXPECT_EQ(StaticViewFrame(&s), (p - facing) & 7) << facing << " " << p;
        }
    }
    state_t rotating = {};
    const FrameCase cases[] = {
        // Enemies by their move direction: 8, 16 and 2 views.
        {lowguard, 1, 0, 0, 0, 0},
        {lowguard, 1, 2, 0, 5, 3},
        {lowguard, 1, 7, 0, 0, 1},
        {wallop, 16, 0, 0, 1, 2},
        {wallop, 16, 3, 0, 1, 15},
        {wallop, 16, 12, 0, 6, 0},
        {lowguard, 2, 0, 0, 1, 0},
        {lowguard, 2, 0, 0, 3, 0},
        {lowguard, 2, 0, 0, 4, 4},
        {lowguard, 2, 0, 0, 7, 4},
        // Hazards by their angle, like enemies; projectiles by their angle, from behind.
        {blade, 1, 0, 512, 2, 0},
        {blade, 1, 0, 512, 3, 1},
        {missile, 1, 0, 512, 6, 0},
        {missile, 1, 0, 0, 4, 0},
        {p_bazooka, 1, 0, 256, 6, 1},
        // A direction outside the table counts as none, which is east.
        {lowguard, 1, 99, 0, 3, 3},
        {lowguard, 1, -1, 0, 3, 3},
        {wallop, 16, 40, 0, 1, 2},
    };
    for (const FrameCase &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.obclass) + " rotate " + std::to_string(c.rotate) + " dir " +
                     std::to_string(c.movedir) + " at " + std::to_string(c.position));
        rotating.rotate = c.rotate;
        actor_t a = Actor(Centre(64), Centre(64), 1, c.obclass);
        a.state = &rotating;
        a.movedir = c.movedir;
        a.angle = c.angle;
        View(a.x + directionoffset[c.position][0] * 3 * TILE,
             a.y + directionoffset[c.position][1] * 3 * TILE, 0);
        EXPECT_EQ(ActorViewFrame(&a), c.frame);
    }
}

TEST_F(CollectTest, HeightFramesFollowTheEyeAboveTheObject)
{
    struct Case
    {
        int32_t item; // -2 for the disk actor, -3 for a pillar
        uint32_t flags;
        int32_t above; // steadyviewz - z
        int32_t added;
    };
    const Case cases[] = {
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 105, 0},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 104, 1},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 57, 1},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 56, 2},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 8, 2},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, 7, 3},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, -40, 3},
        {HEIGHTFRAMEDITEM, SF_HEIGHTFRAMES, -41, 4},
        {HEIGHTFRAMEDITEM, 0, -41, 0},
        {60, SF_HEIGHTFRAMES, -17, 1},
        {60, SF_HEIGHTFRAMES, -16, 0},
        {-1, SF_HEIGHTFRAMES, -17, 0},
        {-2, 0, 104, 1},
        {-2, 0, -41, 4},
        {-3, 0, -17, 1},
        {-3, 0, -16, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.item) + " at " + std::to_string(c.above));
        std::vector<static_t> statics;
        std::vector<actor_t> actors;
        int32_t z = steadyviewz - c.above;
        if (c.item >= -1)
        {
            statics.push_back(Static(viewx + 3 * TILE, viewy, 10));
            statics[0].itemnumber = c.item;
            statics[0].flags = c.flags;
            statics[0].z = z;
        }
        else
        {
            actors.push_back(Actor(viewx + 3 * TILE, viewy, 10, c.item == -2 ? diskobj : pillar));
            actors[0].z = z;
        }
        LinkStatics(statics);
        LinkActors(actors);
        EXPECT_EQ(CollectedShape(), 10 + c.added);
    }
}

TEST_F(CollectTest, KindsAndShadesOfStaticsAndActors)
{
    fakeclock.now = 0x1D5 * 1000 / TICRATE + 1;
    int32_t clock = ReadGameClock();
    flickerlevel = 17;
    std::vector<static_t> statics = {Static(viewx + 3 * TILE, viewy, 1)};
    LinkStatics(statics);
    struct StaticCase
    {
        uint32_t flags;
        int16_t hitpoints;
        int32_t kind, h2;
    };
    const StaticCase staticcases[] = {
        {SF_TRANSLUCENT, 0, VIS_TRANSLUCENT, STATICTRANSLEVEL},
        {SF_TRANSLUCENT | SF_FLICKERING, 0, VIS_TRANSLUCENT, 17},
        {SF_FADING, 247, VIS_SOLID, 247},
        // A colour map index from a saved game that no map has is drawn unmapped.
        {SF_VEXIL, 300, VIS_SPRITE, -1},
        {SF_VEXIL, -5, VIS_SPRITE, -1},
    };
    for (const StaticCase &c : staticcases)
    {
        statics[0].flags = c.flags;
        statics[0].shapenum = c.kind == VIS_TRANSLUCENT ? TRANSSHAPE : 1;
        statics[0].hitpoints = c.hitpoints;
        std::vector<visobj_t> got = Collect();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, c.kind);
        if (c.h2 >= 0)
        {
            EXPECT_EQ(got[0].h2, c.h2);
        }
        EXPECT_EQ(statics[0].flags & (SF_SEEN | SF_VISIBLE), SF_SEEN | SF_VISIBLE);
    }
    statics.clear();
    LinkStatics(statics);

    uint8_t tints[16 * 256];
    specialmaps = tints;
    std::vector<actor_t> actors = {Actor(viewx + 3 * TILE, viewy, 1, player)};
    LinkActors(actors);
    actors[0].flags = FL_GODMODE;
    std::vector<visobj_t> got = Collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, VIS_SOLID);
    EXPECT_EQ(got[0].h2, 0xF0 + (clock & 7));
    EXPECT_EQ(actors[0].flags & (FL_SEEN | FL_VISIBLE), FL_SEEN | FL_VISIBLE);
    // Player numbers and colours from a saved game or a peer are checked before use.
    actors[0].flags = FL_MATERIALISED;
    for (int16_t number : {0, 10, 11, 99, -1})
    {
        actors[0].counter = number;
        playerstates[0].uniformcolor = 1000;
        EXPECT_EQ(Collect().size(), 1u);
    }

    actorvars_t vars = {};
    actorvars_t *savedvars = actorvars;
    actorvars = &vars;
    actors[0].obclass = b_dravos;
    actors[0].flags = 0;
    // Rows outside the tint table leave the shade to the light code.
    struct BossCase
    {
        int32_t row;
        const uint8_t *shade;
    };
    const BossCase bosscases[] = {
        {0, nullptr}, {1, tints}, {16, tints + 15 * 256}, {17, nullptr}, {-3, nullptr}};
    for (const BossCase &c : bosscases)
    {
        vars.specialmaprow = c.row;
        got = Collect();
        ASSERT_EQ(got.size(), 1u);
        if (c.shade != nullptr)
        {
            EXPECT_EQ(got[0].shade, c.shade) << c.row;
        }
        else
        {
            EXPECT_TRUE(got[0].shade < tints || got[0].shade >= tints + sizeof(tints)) << c.row;
        }
    }
    actorvars = savedvars;
    specialmaps = nullptr;

    // A distorted view draws every actor in one changing colour.
    viewer.flags = FL_SHROOMS;
    actors[0].obclass = lowguard;
    got = Collect();
    viewer.flags = 0;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, VIS_SOLID);
    EXPECT_EQ(got[0].h2, clock & 0xFF);
}

// A masked wall across the view two tiles ahead, with bottom, middle and upper pictures in
// colours 1, 2 and 3.
struct MaskedWallTest : CollectTest
{
    maskedwall_t wall = {};
    int32_t lumps = 0;

    void SetUp() override
    {
        CollectTest::SetUp();
        testshape_t bottom = BlockShape(64, 64, 1);
        bottom.translucent = true;
        testshape_t bottom2 = BlockShape(64, 64, 7);
        bottom2.translucent = true;
        lumps = OpenTestLumps(dir, {{"MWBOTTOM", ShapeBytes(bottom)},
                                    {"MWBOTTM2", ShapeBytes(bottom2)},
                                    {"MWMIDDLE", ShapeBytes(BlockShape(64, 64, 2))},
                                    {"MWABOVE", ShapeBytes(BlockShape(64, 64, 3))},
                                    {"MWABOVE2", ShapeBytes(BlockShape(64, 64, 4))}});
        wall.which = WHICH_MASKEDWALL;
        wall.tilex = 68;
        wall.tiley = 64;
        wall.vertical = 1;
        wall.bottom = static_cast<int16_t>(lumps);
        wall.middle = static_cast<int16_t>(lumps + 2);
        wall.above = static_cast<int16_t>(lumps + 3);
        activemaskedhead = &wall;
    }

    void Floors(int32_t floors)
    {
        levelfloors = floors;
        levelmaxz = 64 * floors - 32;
        groundz = levelmaxz - 32;
        View(Centre(64), Centre(64), 0);
    }

    std::vector<int32_t> ColoursShown()
    {
        std::vector<int32_t> seen;
        for (int32_t colour = 1; colour <= 7; colour++)
        {
            for (int32_t i = 0; i < SCREENBYTES; i++)
            {
                if (drawpagestart[i] == colour)
                {
                    seen.push_back(colour);
                    break;
                }
            }
        }
        return seen;
    }
};

TEST_F(MaskedWallTest, OneFloorShowsTheBottomTwoTheUpperAndMoreTheMiddle)
{
    struct Case
    {
        int32_t floors;
        std::vector<int32_t> colours;
    };
    const Case cases[] = {{1, {1}}, {2, {1, 3}}, {3, {1, 2, 3}}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.floors);
        Floors(c.floors);
        ClearTestPage(BACK);
        mapseen[68][64] = 0;
        std::vector<visobj_t> got = Collect();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, VIS_MASKEDWALL);
        EXPECT_EQ(ColoursShown(), c.colours);
        EXPECT_EQ(mapseen[68][64], 1);
    }
    // Not drawn where a nearer wall post stands, nor when its tile was not crossed.
    Floors(1);
    ClearTestPage(BACK);
    for (wallpost_t &post : wallposts)
    {
        post.height = 1 << 20;
    }
    Collect();
    EXPECT_TRUE(ColoursShown().empty());
    SetScaleTestView(320, 200);
    tilevisible[68][64] = 0;
    EXPECT_TRUE(Collect().empty());
}

TEST_F(MaskedWallTest, PlatformsSeenFromAboveShowTheNextPicture)
{
    Floors(2); // steadyviewz 89
    wall.flags = MW_UPPERPLATFORM;
    std::vector<visobj_t> got = Collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, lumps + 4);
    EXPECT_EQ(got[0].lump, lumps);
    EXPECT_EQ(ColoursShown(), (std::vector<int32_t>{1, 4}));
    wall.flags = MW_ABOVEPLATFORM;
    steadyviewz = levelmaxz - 31;
    got = Collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, lumps + 3);
    EXPECT_EQ(got[0].lump, lumps + 1);
    EXPECT_EQ(ColoursShown(), (std::vector<int32_t>{3, 7}));
}

TEST_F(MaskedWallTest, ColumnsFollowTheDoorMergesTextureStepping)
{
    // Shape column i in colour i + 1: each screen column must show the texture column the
    // door merge would give it, also when the segment starts left of the view or runs
    // backwards through the texture.
    testshape_t striped = BlockShape(64, 64, 1);
    striped.translucent = true;
    for (int32_t i = 0; i < 64; i++)
    {
        striped.columns[static_cast<size_t>(i)] = {
            {0, std::vector<uint8_t>(64, static_cast<uint8_t>(i + 1))}};
    }
    int32_t lump = OpenTestLumps(dir, {{"MWSTRIPE", ShapeBytes(striped)}});
    struct Case
    {
        int32_t x1, x2, h1, h2, texstart, texend;
    };
    const Case cases[] = {
        {10, 300, 2000, 700, 0x0400, 0xF800},
        {-37, 250, 3000, 900, 0x0400, 0xF800},
        {-5000, 200, 9000, 1200, 0xF800, 0x0400},
        {40, 319, 800, 2600, 0xF800, 0x0400},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.x1);
        SetScaleTestView(320, 200);
        ClearTestPage(BACK);
        visobj_t v = {};
        v.x1 = c.x1;
        v.x2 = c.x2;
        v.h1 = c.h1;
        v.h2 = c.h2;
        v.texstart = c.texstart;
        v.texend = c.texend;
        v.lump = lump;
        v.lump2 = -1;
        v.x = -1;
        DrawMaskedWallSegment(&v);
        MergeSegmentIntoPosts(&v);
        int32_t shown = 0;
        for (int32_t x = 0; x < 320; x++)
        {
            bool covered = x >= c.x1 && x <= c.x2;
            int32_t expected = covered ? (wallposts[x].texture >> 10) + 1 : BACK;
            EXPECT_EQ(PagePixel(x, viewcentery), expected) << "column " << x;
            shown += covered ? 1 : 0;
        }
        EXPECT_GT(shown, 150);
    }
}

TEST_F(MaskedWallTest, AnOpeningDoorShowsItsFrameAndTheUpperTextureAbove)
{
    int32_t upper = OpenTestLumps(dir, {{"DOOR", ShapeBytes(BlockShape(64, 64, 5))},
                                        {"UPPER", std::vector<uint8_t>(4096, 6)},
                                        {"SHORT", std::vector<uint8_t>(4000, 6)}}) +
                    1;
    activemaskedhead = nullptr;
    int32_t x = Centre(66);
    for (int32_t floors : {1, 2})
    {
        SCOPED_TRACE(floors);
        Floors(floors);
        ClearTestPage(BACK);
        visnext = vislist;
        visobj_t *v = visnext;
        *v = {};
        ASSERT_TRUE(ProjectWallSegment(x, 64 * TILE, x, 64 * TILE + 0xFFFF, v));
        v->lump = upper - 1;
        v->lump2 = upper;
        v->kind = VIS_TALLDOOR;
        visnext++;
        CollectAndDrawSprites();
        bool door = false, above = false;
        for (int32_t i = 0; i < SCREENBYTES; i++)
        {
            door = door || drawpagestart[i] == 5;
            above = above || drawpagestart[i] == 6;
        }
        EXPECT_TRUE(door);
        EXPECT_EQ(above, floors > 1);
    }
    visobj_t v = {};
    ASSERT_TRUE(ProjectWallSegment(x, 64 * TILE, x, 64 * TILE + 0xFFFF, &v));
    v.lump = upper - 1;
    v.lump2 = upper + 1;
    EXPECT_FATAL(DrawTallDoor(&v), "Wall texture SHORT is shorter than 4096 bytes");
}
} // namespace

namespace
{
// The first floor tile of the grid (tile (1, 2)) holds the player start the map format asks
// for.
std::string Room(const std::string &legend, std::string grid)
{
    grid[grid.find('.')] = 'P';
    return "name Room\nslot 0\nfloor 3\nceiling 2\nheight 1\ndarkness 0\nborder 1\nlegend\n"
           ".  wall 108\n#  wall 1\nP  wall 108 sprite 19\n" +
           legend + "end\ngrid\n" + grid + "end\n";
}

// Walls and doors of a real scene with a sprite of colour 255, a colour no wall or flat uses.
struct SpriteSceneTest : ViewTest
{
    TempDir dir;
    std::vector<static_t> statics;

    void SetUp() override
    {
        ViewTest::SetUp();
        int32_t base = OpenTestLumps(
            dir,
            {{"SCNSTRT", {}}, {"SCNBLOCK", ShapeBytes(BlockShape(64, 64, 255))}, {"SCNSTOP", {}}});
        firstshapelump = base;
        lastshapelump = base + 2;
        activestatichead = nullptr;
        activehead = nullptr;
        activemaskedhead = nullptr;
    }

    void TearDown() override
    {
        activestatichead = nullptr;
        ViewTest::TearDown();
    }

    void Load(const std::string &text)
    {
        std::string error;
        int32_t first = firstshapelump, last = lastshapelump;
        ASSERT_TRUE(LoadViewScene(text, &error)) << error;
        // The level set-up takes the sample's sprite range; these tests draw their own.
        firstshapelump = first;
        lastshapelump = last;
    }

    void Place(std::vector<std::pair<int32_t, int32_t>> positions)
    {
        statics.clear();
        for (const auto &p : positions)
        {
            static_t s = {};
            s.x = p.first;
            s.y = p.second;
            s.tilex = static_cast<uint8_t>(p.first >> 16);
            s.tiley = static_cast<uint8_t>(p.second >> 16);
            s.z = groundz;
            s.shapenum = 1;
            s.itemnumber = -1;
            statics.push_back(s);
        }
        for (size_t i = 0; i < statics.size(); i++)
        {
            statics[i].nextactive = i + 1 < statics.size() ? &statics[i + 1] : nullptr;
        }
        activestatichead = statics.empty() ? nullptr : &statics[0];
    }

    // One frame of walls and sprites from (x, y) facing east; the page as it was drawn.
    std::vector<uint8_t> Render(int32_t x, int32_t y)
    {
        FillPage(SENTINEL);
        visnext = vislist;
        RenderWallsFrom(x, y, 0);
        drawbuffer = drawpagestart + viewoffset;
        CollectAndDrawSprites();
        drawbuffer = drawpagestart;
        return std::vector<uint8_t>(drawpagestart, drawpagestart + SCREENBYTES);
    }

    // View columns where two pages differ.
    std::vector<bool> ChangedColumns(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
    {
        std::vector<bool> changed(static_cast<size_t>(viewwidth), false);
        for (int32_t row = 0; row < viewheight; row++)
        {
            for (int32_t c = 0; c < viewwidth; c++)
            {
                size_t i = static_cast<size_t>(viewoffset + row * SCREENWIDTH + c);
                changed[static_cast<size_t>(c)] = changed[static_cast<size_t>(c)] || a[i] != b[i];
            }
        }
        return changed;
    }
};

TEST_F(SpriteSceneTest, ASpriteShowsExactlyWhereItIsNearerThanTheWalls)
{
    Load(Room("", ".........\n"
                  ".........\n"
                  "....#....\n"
                  ".........\n"
                  ".........\n"));
    int32_t x = Centre(1), y = Centre(4);
    Place({});
    std::vector<uint8_t> bare = Render(x, y);

    // Straight behind the pillar: collected (its block of tiles was crossed), never shown.
    Place({{Centre(7), Centre(4)}});
    std::vector<uint8_t> hidden = Render(x, y);
    ASSERT_EQ(visnext - vislist, 1);
    EXPECT_EQ(hidden, bare);

    // Beside it: shown in exactly the columns where it is at least as near as the wall post.
    Place({{Centre(7), Centre(3)}});
    std::vector<uint8_t> beside = Render(x, y);
    ASSERT_EQ(visnext - vislist, 1);
    const visobj_t &v = vislist[0];
    std::vector<bool> changed = ChangedColumns(bare, beside);
    int32_t shown = 0, behind = 0;
    for (int32_t c = 0; c < viewwidth; c++)
    {
        bool nearer = c >= v.x1 && c <= v.x2 && v.scale >= wallposts[c].height;
        EXPECT_EQ(changed[static_cast<size_t>(c)], nearer) << "column " << c;
        shown += nearer ? 1 : 0;
        behind += c >= v.x1 && c <= v.x2 && !nearer ? 1 : 0;
    }
    EXPECT_GT(shown, viewwidth / 64);
    EXPECT_GT(behind, viewwidth / 64);
    EXPECT_EQ(WrittenOutsideView(), "");
}

TEST_F(SpriteSceneTest, NothingShowsThroughAClosedDoor)
{
    Load(Room("D  wall 90\n", "....D....\n"));
    int32_t x = Centre(1), y = Centre(2);
    Place({});
    std::vector<uint8_t> bare = Render(x, y);
    // Just behind the door: its block holds the door tile, so it is collected but hidden.
    Place({{Centre(6), y}});
    EXPECT_EQ(Render(x, y), bare);
    EXPECT_EQ(visnext - vislist, 1);
    // Further on: the rays flagged nothing behind the door, so it is not collected.
    Place({{Centre(8), y}});
    EXPECT_EQ(Render(x, y), bare);
    EXPECT_EQ(visnext - vislist, 0);
}
} // namespace

namespace
{
// A room of the sample data with statics of many kinds and a few standing enemies, drawn
// with the sample sprite range and written out as a picture to look at.
struct SampleRoomTest : ViewTest
{
    std::vector<actor_t> actors;

    void TearDown() override
    {
        activehead = nullptr;
        ResetStatics();
        ViewTest::TearDown();
    }
};

TEST_F(SampleRoomTest, StaticsAndActorsStandInTheRoom)
{
    std::string error;
    ASSERT_TRUE(LoadViewScene(Room("=  wall 5\n", "...........\n"
                                                  "...........\n"
                                                  "......=....\n"
                                                  "...........\n"
                                                  "...........\n"
                                                  "...........\n"
                                                  "...........\n"),
                              &error))
        << error;
    firstshapelump = W_GetNumForName("SHAPSTRT");
    lastshapelump = W_GetNumForName("SHAPSTOP");
    ResetStatics();
    // Kinds by tile of the 11 x 7 room at (1, 2): lights, treasure and keys near, weapons and
    // health further in, furniture and a statue at the back.
    const int32_t placed[][3] = {
        {3, 3, 0},  {3, 7, 1},  {4, 4, 34},  {4, 6, 7},   {5, 3, 13},  {5, 5, 23},
        {5, 7, 16}, {6, 4, 27}, {6, 6, 45},  {7, 3, 57},  {8, 6, 38},  {9, 2, 51},
        {9, 4, 69}, {9, 8, 52}, {10, 3, 63}, {10, 7, 59}, {11, 5, 65}, {11, 8, 54},
    };
    for (const auto &p : placed)
    {
        static_t *stat = SpawnStatic(p[0], p[1], p[2], -1);
        ASSERT_NE(stat, nullptr);
        AddToActiveStatics(stat);
    }
    const struct
    {
        int32_t obclass;
        int32_t state;
        int32_t tilex, tiley, movedir;
    } enemies[] = {
        {lowguard, S_LOWGUARD_STAND, 6, 6, 4},
        {highguard, S_HIGHGUARD_STAND, 8, 7, 3},
        {strikeguard, S_STRIKEGUARD_STAND, 9, 3, 4},
        {blitzguard, S_BLITZGUARD_STAND, 10, 5, 5},
    };
    actors.clear();
    for (const auto &e : enemies)
    {
        actor_t a = {};
        a.which = WHICH_ACTOR;
        a.obclass = e.obclass;
        a.state = &states[e.state];
        a.shapenum = a.state->shapenum;
        a.tilex = static_cast<uint8_t>(e.tilex);
        a.tiley = static_cast<uint8_t>(e.tiley);
        a.x = Centre(e.tilex);
        a.y = Centre(e.tiley);
        a.z = groundz;
        a.movedir = e.movedir;
        actors.push_back(a);
    }
    for (size_t i = 0; i < actors.size(); i++)
    {
        actors[i].activenext = i + 1 < actors.size() ? &actors[i + 1] : nullptr;
    }
    activehead = &actors[0];

    // Whole frames, floor, ceiling and light included: without the objects, then with them.
    UseSampleShading();
    PlaceViewer(Centre(1), Centre(5), 0);
    viewsize = LARGESTVIEWSIZE;
    controlsstarted = 1;
    static_t *objects = activestatichead;
    activestatichead = nullptr;
    activehead = nullptr;
    FillPage(SENTINEL);
    DrawPlayScreen(1);
    std::vector<uint8_t> bare(drawpagestart, drawpagestart + SCREENBYTES);
    activestatichead = objects;
    activehead = &actors[0];
    FillPage(SENTINEL);
    DrawPlayScreen(1);
    controlsstarted = 0;
    int32_t collected = static_cast<int32_t>(visnext - vislist);
    EXPECT_GE(collected, 18);
    int32_t changed = 0;
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        changed += bare[static_cast<size_t>(i)] != drawpagestart[i] ? 1 : 0;
    }
    // Every changed pixel lies in the view window.
    int32_t inview = 0;
    for (int32_t row = 0; row < viewheight; row++)
    {
        for (int32_t c = 0; c < viewwidth; c++)
        {
            size_t i = static_cast<size_t>(viewoffset + row * SCREENWIDTH + c);
            inview += bare[i] != drawpagestart[i] ? 1 : 0;
        }
    }
    EXPECT_EQ(inview, changed);
    EXPECT_GT(changed, viewwidth * viewheight / 100);
    for (const actor_t &a : actors)
    {
        EXPECT_NE(a.flags & FL_SEEN, 0u);
    }
    DumpPageImage("sample-room-sprites");
}
} // namespace
