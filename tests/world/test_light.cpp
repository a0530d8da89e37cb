// Lamp light in the light map, switchable lights and their switches, the SWITCH block and the
// animated walls.
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "world/kv_light.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// The cell values that the tests below expect a light to write. All four are nonzero, so a cell
// reading 0 means that no light has written it.
constexpr uint32_t P = 0xCDEFFEDC;
constexpr uint32_t D = 0x135789AB;
constexpr uint32_t U = 0xBA987531;
constexpr uint32_t V = 0xBA987351;

struct LightMapTest : ::testing::Test
{
    // The light map is stored by x first, 128 cells for each x, so Cell(10, 10) reads index 10 *
    // 128 + 10 = 1290.
    uint32_t cells[128 * 128] = {};
    static_t lamps[2] = {};
    void SetUp() override
    {
        StartTestZones();
        // The lights stand outside this room: their tiles have no area.
        LoadTestPlanes(CompileTestMap(MapText("", "###\n#P#\n###\n")));
        // The grids and the counters are globals shared with other tests. Clearing them after the
        // map is loaded means that the walls, statics and light counts seen by a test are its own.
        memset(tilegrid, 0, sizeof(tilegrid));
        memset(staticat, 0, sizeof(staticat));
        memset(arealightcount, 0, sizeof(arealightcount));
        lightmap = cells;
        lightsourcing = 1;
    }
    void TearDown() override
    {
        // The map pointer and the staticat entries refer to members of this fixture, so they are
        // cleared before the fixture object goes away.
        lightmap = nullptr;
        lightsourcing = 0;
        memset(tilegrid, 0, sizeof(tilegrid));
        memset(staticat, 0, sizeof(staticat));
    }
    uint32_t Cell(int32_t x, int32_t y) const
    {
        return cells[x * 128 + y];
    }
    // Registers a lamp at a tile without lighting it; the test calls LightSourceOn itself. The
    // entry in staticat is how the switch-off code can find neighbouring lamps.
    void Lamp(int32_t i, int32_t x, int32_t y)
    {
        lamps[i].tilex = static_cast<uint8_t>(x);
        lamps[i].tiley = static_cast<uint8_t>(y);
        lamps[i].flags = SF_LIGHTSOURCE;
        staticat[x][y] = &lamps[i];
    }
};

TEST_F(LightMapTest, TheWallsBesideALightChooseItsPattern)
{
    struct
    {
        const char *what;
        // Wall offsets from the lamp at (10, 10); -9 marks an unused pair. {1, 0} puts a wall at
        // tile (11, 10).
        int32_t walls[2][2];
        uint32_t expected[3][3]; // [dy + 1][dx + 1]
    } const cases[] = {
        {"open floor", {{-9, -9}, {-9, -9}}, {{V, P, D}, {V, P, D}, {D, P, V}}},
        {"wall at x + 1", {{1, 0}, {-9, -9}}, {{D, U, U}, {P, P, P}, {U, D, D}}},
        {"walls at x + 1 and y + 1", {{1, 0}, {0, 1}}, {{V, P, V}, {P, P, P}, {D, P, V}}},
        {"walls at x - 1 and y - 1", {{-1, 0}, {0, -1}}, {{D, P, D}, {P, P, P}, {U, P, U}}},
    };
    for (const auto &c : cases)
    {
        // Light bits are combined with what a cell already holds, so without this the pattern of
        // the previous case would show through in the next.
        memset(cells, 0, sizeof(cells));
        memset(tilegrid, 0, sizeof(tilegrid));
        for (const auto &w : c.walls)
        {
            if (w[0] != -9)
            {
                tilegrid[10 + w[0]][10 + w[1]] = 1;
            }
        }
        LightSourceOn(10, 10);
        for (int32_t dy = -1; dy <= 1; dy++)
        {
            for (int32_t dx = -1; dx <= 1; dx++)
            {
                EXPECT_EQ(Cell(10 + dx, 10 + dy), c.expected[dy + 1][dx + 1])
                    << c.what << " dx " << dx << " dy " << dy;
            }
        }
        // Two tiles from the lamp lies outside the 3 by 3 block, so this cell stays untouched in
        // each case.
        EXPECT_EQ(Cell(12, 10), 0u) << c.what;
    }
}

TEST_F(LightMapTest, SwitchingOffKeepsTheCellsAnotherLightReaches)
{
    // The lamps stand two tiles apart, so their 3 by 3 blocks overlap in the column x = 11 and
    // nowhere else.
    Lamp(0, 10, 10);
    Lamp(1, 12, 10);
    LightSourceOn(10, 10);
    LightSourceOn(12, 10);
    uint32_t shared = Cell(11, 10);
    // With no walls both lamps use the open floor pattern. The cell is at dx 1 of the first lamp,
    // which gives D, and at dx -1 of the second, which gives V.
    EXPECT_EQ(shared, D | V) << "both lights' bits";
    // The other lamp need not be lit to protect the cells it could write.
    lamps[1].flags &= ~SF_LIGHTON;
    LightSourceOff(10, 10);
    EXPECT_EQ(Cell(11, 10), shared);
    EXPECT_EQ(Cell(11, 9), D | V);
    EXPECT_EQ(Cell(9, 10), 0u) << "only the lamp switched off reached it";
    EXPECT_EQ(Cell(10, 10), 0u) << "its own tile is out of the other's reach";
    // Two lights went on and one went off. The count follows the calls, not the SF_LIGHTON flag
    // cleared by hand above.
    EXPECT_EQ(arealightcount[0], 1);
}

TEST_F(LightMapTest, LightsAtTheMapEdgeCountButWriteNoCells)
{
    // A full 3 by 3 block here would need x = -1, and the next light would need x = 128 and y =
    // 128. Such a light writes nothing at all, not even its cells inside the map, but the area
    // still counts it.
    LightSourceOn(0, 5);
    LightSourceOn(127, 127);
    EXPECT_EQ(arealightcount[0], 2);
    for (uint32_t c : cells)
    {
        // ASSERT stops at the first bad cell instead of reporting up to 16384 of them.
        ASSERT_EQ(c, 0u);
    }
    LightSourceOff(0, 5);
    EXPECT_EQ(arealightcount[0], 1);
}

// Grid positions are tiles less the map origin (1, 2). A lamp (28) tied to a wall switch (76)
// at grid (5, 0), a plain lamp (23), a lamp without a link,
// a switch that starts on (79) and an animated fire (44) and furnace (45).
const char *const legend = "S  wall 76\n"
                           "I  wall 79\n"
                           "F  wall 44\n"
                           "U  wall 45\n"
                           "L  wall 108 sprite 28 info 0x0602\n"
                           "K  wall 108 sprite 23\n"
                           "N  wall 108 sprite 28\n";
const char *const grid = "#####S#I##\n"
                         "#.P....L.#\n"
                         "#..K...N.#\n"
                         "#........#\n"
                         "###FU#####\n";

constexpr int32_t OX = 1;
constexpr int32_t OY = 2;

// Returns a reference into the live tile grid, so callers see later changes to the wall.
uint16_t &Word(int32_t x, int32_t y)
{
    return tilegrid[x + OX][y + OY];
}

struct SwitchTest : LevelTest
{
    static switch_t *Switch(int32_t x, int32_t y)
    {
        return SwitchAt(x + OX, y + OY);
    }
    static static_t *Static(int32_t x, int32_t y)
    {
        return staticat[x + OX][y + OY];
    }
};

TEST_F(SwitchTest, ALampOnAnOffSwitchStartsUnlitAndEachThrowFlipsIt)
{
    Build(MapText(legend, grid, "lightsource on\n"));
    ASSERT_EQ(nextswitch - switches, 2);
    switch_t *sw = Switch(5, 0);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->flags, SWF_SWITCH | SWF_TWOWAY) << "a lamp makes its switch two-way";
    EXPECT_EQ(Switch(7, 0)->flags, SWF_SWITCH | SWF_ON);
    // Plate numbers in touchplateat count from 1, while touchtriggered counts from 0: plate 1 is
    // fired through touchtriggered[0] below.
    EXPECT_EQ(touchplateat[5 + OX][0 + OY], 1);
    EXPECT_EQ(touchplateat[7 + OX][0 + OY], 2);

    static_t *lamp = Static(7, 1);
    static_t *plain = Static(3, 2);
    static_t *free = Static(7, 2);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->flags & SF_LIGHTON, 0u);
    EXPECT_EQ(lamp->linked, 0);
    EXPECT_NE(plain->flags & SF_LIGHTON, 0u);
    EXPECT_NE(free->flags & SF_LIGHTON, 0u) << "info word 0: on, linked to nothing";
    EXPECT_EQ(lamp->shapenum, free->shapenum - 1) << "the unlit picture";
    // The lit lamps filled their cells; the unlit one's tile holds only what its
    // neighbour below wrote.
    ASSERT_NE(lightmap, nullptr);
    EXPECT_NE(lightmap[(3 + OX) * 128 + 2 + OY], 0u);
    // Of the three lamps in area 1, the plain one and the unlinked one are lit.
    EXPECT_EQ(arealightcount[1], 2);

    // Setting the trigger by hand stands for a throw of the switch. One run of the plates carries
    // it out.
    touchtriggered[0] = 1;
    RunTouchplates();
    EXPECT_NE(lamp->flags & SF_LIGHTON, 0u);
    EXPECT_EQ(lamp->shapenum, free->shapenum);
    EXPECT_EQ(arealightcount[1], 3);
    // By the end of this further run the trigger has fallen back to 0, so it has to be set again
    // before the lamp can flip a second time.
    RunTouchplates();
    EXPECT_EQ(touchtriggered[0], 0);
    touchtriggered[0] = 1;
    RunTouchplates();
    EXPECT_EQ(lamp->flags & SF_LIGHTON, 0u) << "the second throw turns it off";
    EXPECT_EQ(arealightcount[1], 2);
}

TEST_F(SwitchTest, TheSwitchBlockRestoresPicturesAndPlates)
{
    Build(MapText(legend, grid));
    uint16_t off = Word(5, 0);
    uint16_t on = Word(7, 0);
    // The flags are changed directly and the wall words are left as built, so the pictures
    // expected later can come only from RestoreSwitches.
    Switch(5, 0)->flags |= SWF_ON | SWF_USED;
    Switch(7, 0)->flags &= ~SWF_ON;
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveSwitches(&block, &size);
    // Two switches at 12 bytes each. In the record checked below, byte 4 starts the flags and
    // bytes 8 and 9 are the tile (6, 2).
    ASSERT_EQ(size, 24);
    const uint8_t first[12] = {1, 0, 0, 0, SWF_SWITCH | SWF_ON | SWF_USED | SWF_TWOWAY, 0, 0, 0,
                               6, 2, 0, 0};
    EXPECT_EQ(memcmp(block, first, 12), 0);

    // Switches and plates are both emptied first, so what is found afterwards was rebuilt from the
    // block.
    ResetSwitches();
    touchplatecount = 0;
    memset(touchplateat, 0, sizeof(touchplateat));
    RestoreSwitches(block, size);
    EXPECT_EQ(Word(5, 0), off + 1) << "a thrown 76 shows the picture after its own";
    EXPECT_EQ(Word(7, 0), on - 1) << "a 79 turned off shows the one before";
    EXPECT_EQ(actorat[5 + OX][0 + OY], &switches[0]);
    EXPECT_EQ(touchplateat[7 + OX][0 + OY], 2);
    EXPECT_EQ(nextswitch, switches + 2);
    SafeFree(block);
    // The count is taken from the block size: 65 * 12 = 780 bytes is one record more than the
    // limit of 64.
    std::vector<uint8_t> many(65 * 12, 0);
    EXPECT_FATAL(RestoreSwitches(many.data(), 65 * 12), "holds 65 switches, more than 64");
}

TEST_F(SwitchTest, AnimatedWallsCycleTheirFrames)
{
    Build(MapText(legend, grid));
    // The low bits of an animated wall's word select its slot in animwallslots: 0 for the fire and
    // 3 for the furnace.
    EXPECT_EQ(Word(3, 4), TILE_ANIMATED | 0);
    EXPECT_EQ(Word(4, 4), TILE_ANIMATED | 3);
    EXPECT_EQ(actorat[3 + OX][4 + OY], &wallcells[41]);
    EXPECT_EQ(wallcells[41].flags & WALLCELL_HURTS, WALLCELL_HURTS) << "the fire burns";
    EXPECT_EQ(wallcells[42].flags & WALLCELL_HURTS, 0);
    EXPECT_EQ(wallcells[42].wallnumber, 42);
    animwallslot_t &fire = animwallslots[0];
    int32_t first = W_GetNumForName("FPLACE1");
    EXPECT_EQ(fire.texture, first);
    int32_t saved = elapsedtics;
    // One tic per call makes the timing exact: the picture changes on calls 4, 8, 12 and 16. The
    // old value is put back at the end.
    elapsedtics = 1;
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 16; i++)
    {
        AnimateWalls();
        shown.push_back(fire.texture - first);
    }
    // Three tics a frame: a new picture every fourth frame, back to the first after four.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0}));
    EXPECT_EQ(animwallslots[1].active, 0);

    // Eight calls would otherwise bring two more changes, so an unchanged picture shows that the
    // mode stops the animation.
    lowmemorymode = 1;
    int32_t before = fire.texture;
    for (int32_t i = 0; i < 8; i++)
    {
        AnimateWalls();
    }
    lowmemorymode = 0;
    elapsedtics = saved;
    EXPECT_EQ(fire.texture, before) << "low memory: the walls stand still";
}
} // namespace
