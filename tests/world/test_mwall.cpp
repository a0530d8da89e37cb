// Masked walls: placement and kinds, areas, breaking alone and in groups, the break animation,
// platforms and the MWALL block.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "world/kv_area.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"

namespace
{
// Three linked panes (158) on the line between areas 1 and 2, a lone breakable screen (162),
// a pane that stops blocking when broken (168), and a railing (179).
const char *const legend = ",  wall 109\n"
                           "G  wall 158\n"
                           "W  wall 162\n"
                           "B  wall 168\n"
                           "R  wall 179\n";
const char *const grid = "##########\n"
                         "#..P.....#\n"
                         "#GGG#W#B##\n"
                         "#,,,,,,,R#\n"
                         "##########\n";

// Map texts put their grid's top left corner at tile (1, 2); tests name grid positions.
constexpr int32_t OX = 1;
constexpr int32_t OY = 2;

uint16_t &Word(int32_t x, int32_t y)
{
    return tilegrid[x + OX][y + OY];
}

int32_t Index(int32_t x, int32_t y)
{
    return Word(x, y) & TILE_INDEXMASK;
}

struct MaskedWallTest : LevelTest
{
    maskedwall_t *At(int32_t x, int32_t y)
    {
        uint16_t w = Word(x, y);
        EXPECT_EQ(w & 0xFC00, TILE_DOOR | TILE_MASKED) << x << "," << y;
        return maskedwalls[w & TILE_INDEXMASK];
    }
    static std::string Name(int32_t lump)
    {
        return lump < 0 ? "-"
                        : std::string(W_GetNameForNum(lump), strnlen(W_GetNameForNum(lump), 8));
    }
    static int32_t AnimationCount()
    {
        int32_t n = 0;
        for (maskedwallanim_t *a = firstanimmasked; a != nullptr; a = a->next)
        {
            n++;
        }
        return n;
    }
};

TEST_F(MaskedWallTest, PlacesEachKindWithItsPicturesFlagsAndArea)
{
    Build(MapText(legend, grid));
    ASSERT_EQ(maskednum, 6);
    struct
    {
        int32_t x, y;
        uint16_t flags;
        const char *bottom, *middle, *above;
        bool side;
    } const cases[] = {
        {1, 2, 0xF, "MULTI1", "ABOVEM5A", "ABOVEM5", true},
        {5, 2, 0x3, "MASKED1", "ABOVEM4A", "ABOVEM4", true},
        {7, 2, 0xB, "MASKED4", "ABOVEM4A", "ABOVEM4", true},
        {8, 3, 0x110, "RAILING", "-", "-", false},
    };
    for (const auto &c : cases)
    {
        maskedwall_t *wall = At(c.x, c.y);
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->which, WHICH_MASKEDWALL);
        EXPECT_EQ(wall->tilex, c.x + OX);
        EXPECT_EQ(wall->tiley, c.y + OY);
        EXPECT_EQ(wall->flags & ~MW_ACTIVE, c.flags) << c.bottom;
        EXPECT_EQ(Name(wall->bottom), c.bottom);
        EXPECT_EQ(Name(wall->middle), c.middle);
        EXPECT_EQ(Name(wall->above), c.above);
        EXPECT_EQ(wall->side != 0, c.side) << c.bottom;
    }
    // Panes in a row along x between open floor run along x, and their area is the one south.
    EXPECT_EQ(At(1, 2)->vertical, 0);
    EXPECT_EQ(At(1, 2)->areanumber, 2);
    EXPECT_EQ(Name(At(1, 2)->side), "SIDE21");
    // The railing with walls north and south of it runs along y.
    EXPECT_EQ(At(8, 3)->vertical, 1);
    // The walls beside a pane show its side; one seen and shot through joins its two areas.
    EXPECT_NE(Word(4, 2) & TILE_MASKED, 0);
    EXPECT_NE(Word(0, 2) & TILE_MASKED, 0);
    EXPECT_GE(areaconnections[1][2], 1);
    EXPECT_GE(areaconnections[2][1], 1);
    EXPECT_EQ(actorat[1 + OX][2 + OY], nullptr) << "masked walls are reached through the wall grid";
}

TEST_F(MaskedWallTest, UnbreakablePanesShowTheirBrokenFrame)
{
    Build(MapText("g  wall 176\n", "#####\n#.P.#\n#g###\n#...#\n#####\n"));
    ASSERT_EQ(maskednum, 1);
    EXPECT_EQ(maskedwalls[0]->bottom, W_GetNumForName("MULTI1") + 9);
    EXPECT_EQ(maskedwalls[0]->flags & MW_SHOOTABLE, 0);
}

TEST_F(MaskedWallTest, LinkedPanesBreakTogetherOthersAlone)
{
    Build(MapText(legend, grid));
    maskedwall_t *g[3] = {At(1, 2), At(2, 2), At(3, 2)};
    EXPECT_EQ(BreakMaskedWall(Index(2, 2)), 1);
    for (maskedwall_t *wall : g)
    {
        EXPECT_EQ(wall->flags & MW_SHOOTABLE, 0);
        // 0xF had 0x8: it stops blocking and can be passed at the bottom.
        EXPECT_EQ(wall->flags & (MW_BLOCKING | MW_BLOCKINGCHANGES), 0);
        EXPECT_NE(wall->flags & MW_BOTTOMPASSABLE, 0);
    }
    EXPECT_EQ(AnimationCount(), 3);
    EXPECT_EQ(BreakMaskedWall(Index(1, 2)), 0) << "already broken";

    maskedwall_t *screen = At(5, 2);
    EXPECT_EQ(BreakMaskedWall(Index(5, 2)), 1);
    EXPECT_EQ(screen->flags & ~MW_ACTIVE, MW_BLOCKING) << "0x3 keeps blocking";
    EXPECT_EQ(AnimationCount(), 4);
    EXPECT_EQ(BreakMaskedWall(Index(8, 3)), 0) << "a railing is not glass";
}

TEST_F(MaskedWallTest, BreakAnimationEndsOnTheNinthFrame)
{
    Build(MapText(legend, grid));
    maskedwall_t *pane = At(7, 2);
    int32_t intact = pane->bottom;
    BreakMaskedWall(Index(7, 2));
    int32_t saved = elapsedtics;
    elapsedtics = 1;
    // Three tics a frame: the first frame shows after the fourth rendered frame.
    for (int32_t i = 0; i < 3; i++)
    {
        StepAnimatedMaskedWalls();
    }
    EXPECT_EQ(pane->bottom, intact);
    StepAnimatedMaskedWalls();
    EXPECT_EQ(pane->bottom, intact + 1);
    // A long frame steps several pictures at once, and never past the last.
    elapsedtics = 200;
    StepAnimatedMaskedWalls();
    elapsedtics = saved;
    EXPECT_EQ(pane->bottom, intact + 9);
    EXPECT_EQ(Name(pane->bottom), "MASKD9");
    EXPECT_EQ(firstanimmasked, nullptr);
    EXPECT_EQ(lastanimmasked, nullptr);
}

TEST_F(MaskedWallTest, PlatformsSetHeightsAndMetalOnesLeaveNoWall)
{
    Build(MapText("5  wall 108 info 5\n"
                  "1  wall 108 info 1\n"
                  "4  wall 108 info 4\n"
                  "m  wall 21 info 6\n",
                  "#######\n#.P...#\n#.5.1.#\n#.4.m.#\n#.....#\n#######\n", "height 2\n"));
    ASSERT_EQ(maskednum, 4);
    EXPECT_EQ(PlatformHeight(2 + OX, 2 + OY), groundz - 64) << "one floor up";
    EXPECT_EQ(PlatformHeight(4 + OX, 2 + OY), -10);
    EXPECT_EQ(PlatformHeight(2 + OX, 3 + OY), groundz);
    EXPECT_EQ(PlatformHeight(1 + OX, 1 + OY), groundz);
    EXPECT_EQ(PlatformHeight(-1, 500), groundz);
    int32_t h = W_GetNumForName("HMSKSTRT");
    maskedwall_t *plain = At(2, 2); // type 15
    EXPECT_EQ(plain->bottom, h + 8);
    EXPECT_NE(plain->flags & MW_ABOVEPLATFORM, 0);
    maskedwall_t *metal = At(4, 3); // type 16 on metal
    EXPECT_EQ(metal->bottom, h + 14);
    EXPECT_EQ(metal->above, h + 15);
    EXPECT_EQ(metal->flags & MW_ABOVEPLATFORM, 0);
    EXPECT_EQ(actorat[4 + OX][3 + OY], nullptr);
    // A platform takes the area code of its tile.
    EXPECT_EQ(plain->areanumber, 1);
}

TEST_F(MaskedWallTest, MapErrorsAreFatal)
{
    EXPECT_FATAL(Build(MapText("x  wall 1 info 5\n", "#####\n#.P.#\n#.x.#\n#####\n")),
                 "You have what appears to be a platform ontop a wall at x=3 y=4");
    EXPECT_FATAL(Build(MapText("x  wall 108 info 1\n", "#####\n#.P.#\n#...#\n#.x.#\n#...#\n"
                                                       "#####\n")),
                 "Perpendicular platform used with no wall near it");
}

TEST_F(MaskedWallTest, SavedBlockBreaksTheBrokenPanesAgainSilently)
{
    Build(MapText(legend, grid));
    BreakMaskedWall(Index(5, 2));
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveMaskedWallBlock(&block, &size);
    ASSERT_EQ(size, 2 * maskednum);
    int32_t screen = Index(5, 2);
    EXPECT_EQ(block[2 * screen] | (block[2 * screen + 1] << 8), maskedwalls[screen]->flags);

    // What the reader sees: the level rebuilt from the map, the panes whole.
    restoringgame = 1;
    BuildLevel();
    ASSERT_EQ(maskednum, 0);
    LoadMaskedWallBlock(block, size);
    restoringgame = 0;
    ASSERT_EQ(maskednum, 6);
    EXPECT_EQ(maskedwalls[screen]->flags & MW_SHOOTABLE, 0);
    EXPECT_EQ(AnimationCount(), 1) << "the break shows again; the active panes stay whole";
    EXPECT_NE(At(1, 2)->flags & MW_SHOOTABLE, 0);

    EXPECT_FATAL(LoadMaskedWallBlock(block, size - 2),
                 "Different number of Masked Walls when trying to load a game maskednum=6 num=5");
    SafeFree(block);
}
} // namespace
