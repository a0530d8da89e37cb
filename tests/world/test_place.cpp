// Sprite-plane placement: what the map's values place, in which order, with which random draws.
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "lib/mk_map.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// The log that ties the fakes to the tests: a recorder in the spawner table appends one line when
// the placement calls it, and a test compares the whole list, so the order of calls counts as much
// as their arguments. SetUp empties it; a test that places twice and looks at the log again has to
// clear it in between.
std::vector<std::string> calls;

// Recorded and expected lines both go through this formatter, so two lines are equal only if name,
// argument count and each number agree. Call("spring", {4, 7}) gives "spring 4 7".
std::string Call(const char *what, std::initializer_list<int32_t> args)
{
    std::string text = what;
    for (int32_t a : args)
    {
        text += " " + std::to_string(a);
    }
    return text;
}

// The fakes record the call; those whose actor the placement goes on to change make one.
actor_t *MakeActor(int32_t x, int32_t y, int32_t obclass)
{
    // The actor joins the actor list but is not entered in actorat, so its tile still counts as
    // free of actors. Tests read the list from its head and rely on it being in the order of
    // creation.
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = obclass;
    actor->tilex = static_cast<uint8_t>(x);
    actor->tiley = static_cast<uint8_t>(y);
    return actor;
}
// Disk tops by tile for the disk grouping: set by the test.
int32_t disktop[MAPSIZE][MAPSIZE];
// Players occupy their tiles as the real spawner does.
actor_t playeractors[MAXPLAYERS];

// The table is filled by position, so the lambdas must stay in the order of the members of
// placespawners_t. Several share a signature, such as hidden, roboboss, fourway and spring;
// swapping two of those would still compile and just log under the wrong name.
const placespawners_t recorders = {
    [](int32_t c, int32_t x, int32_t y, int32_t d, int32_t a) {
        calls.push_back(Call("stand", {c, x, y, d, a}));
    },
    [](int32_t c, int32_t x, int32_t y, int32_t d) {
        calls.push_back(Call("patrol", {c, x, y, d}));
    },
    [](int32_t x, int32_t y) {
        calls.push_back(Call("hidden", {x, y}));
    },
    [](int32_t c, int32_t x, int32_t y, int32_t d) {
        calls.push_back(Call("darkmonk", {c, x, y, d}));
    },
    [](int32_t x, int32_t y) {
        calls.push_back(Call("roboboss", {x, y}));
    },
    [](int32_t c, int32_t x, int32_t y, int32_t d) {
        calls.push_back(Call("aimedgun", {c, x, y, d}));
    },
    [](int32_t x, int32_t y) {
        calls.push_back(Call("fourway", {x, y}));
    },
    [](int32_t x, int32_t y) {
        calls.push_back(Call("spring", {x, y}));
    },
    [](int32_t x, int32_t y, int32_t v, int32_t d, int32_t k)
    {
        calls.push_back(Call("pillar", {x, y, v, d, k}));
        MakeActor(x, y, pillar);
    },
    [](int32_t x, int32_t y, int32_t k, int32_t m)
    {
        calls.push_back(Call("disk", {x, y, k, m}));
        actor_t *disk = MakeActor(x, y, diskobj);
        // The controller flag m is looked at first, then kind 0 makes an elevator disk and another
        // kind a path disk. The state matters beyond the log, because the disk grouping works on
        // the actors made here.
        disk->state = &states[m ? S_MASTERDISK : (k == 0 ? S_ELEVATORDISK : S_PATHDISK)];
        // A real disk takes its top from the table the test filled, while a controller starts at
        // 0; the grouping test later expects the group's height there.
        disk->temp2 = m ? 0 : disktop[x][y];
    },
    [](int32_t x, int32_t y, int32_t d)
    {
        calls.push_back(Call("wallfire", {x, y, d}));
        MakeActor(x, y, wallfire);
    },
    [](int32_t x, int32_t y, int32_t d, int32_t f, int32_t v)
    {
        calls.push_back(Call("blade", {x, y, d, f, v}));
        MakeActor(x, y, blade);
    },
    [](int32_t x, int32_t y, const state_t *state, int32_t c) -> actor_t *
    {
        // The state is logged by its slot number, which lets an expectation name it by its index,
        // such as S_GASGRATE_IDLE.
        calls.push_back(Call("attile", {x, y, state->slot, c}));
        return MakeActor(x, y, c);
    },
    [](int32_t x, int32_t y, int32_t d)
    {
        calls.push_back(Call("dropper", {x, y, d}));
        MakeActor(x, y, inerttype);
    },
    [](int32_t x, int32_t y, int32_t d, int32_t f) {
        calls.push_back(Call("firejet", {x, y, d, f}));
    },
    [](int32_t x, int32_t y, int32_t f) {
        calls.push_back(Call("spear", {x, y, f}));
    },
    [](int32_t x, int32_t y, int32_t r) {
        calls.push_back(Call("crush", {x, y, r}));
    },
    [](int32_t x, int32_t y, int32_t d, int32_t p)
    {
        calls.push_back(Call("player", {x, y, d, p}));
        // Players live in a fixed array and not in the actor list, so walking the list in a test
        // does not meet them. The counter keeps the player number.
        playeractors[p].which = WHICH_ACTOR;
        playeractors[p].obclass = player;
        playeractors[p].counter = static_cast<int16_t>(p);
        // Holding the tile is what makes a later player find this spawn point taken.
        actorat[x][y] = &playeractors[p];
        playerobjects[p] = &playeractors[p];
    },
    [](int32_t x, int32_t y, int32_t d, actor_t *a) -> actor_t *
    {
        // The counter tells in the log which actor was revived, and handing back the same actor
        // lets the caller's return value be checked.
        calls.push_back(Call("revive", {x, y, d, a->counter}));
        return a;
    },
};

struct PlaceTest : LevelTest
{
    // The base fixture goes first, then level memory and statics are emptied, and only then are
    // the recorders put in place of the default spawners.
    void SetUp() override
    {
        LevelTest::SetUp();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        ResetStatics();
        calls.clear();
        memset(disktop, 0, sizeof(disktop));
        memset(playeractors, 0, sizeof(playeractors));
        placespawners = recorders;
        // A known place in the random sequence, so that a test can set the same index again and
        // replay the draws that the build made.
        gamestate.randomindex = 77;
    }
    // This runs even when a fatal assertion has left a test halfway, so the state most likely to
    // upset another test is restored here: the real spawners, no battle and one player.
    void TearDown() override
    {
        placespawners = defaultplacespawners;
        battleactive = 0;
        numplayers = 1;
        LevelTest::TearDown();
    }
    // A floor of area 1, w by h, with the player start at its last tile.
    static MkMap Floor(int32_t w, int32_t h, const std::string &legend = "")
    {
        std::string grid;
        for (int32_t y = 0; y < h; y++)
        {
            // The start replaces the last dot of the last row, so the floor stays exactly w wide.
            // The grid's first tile lands at map (1, 2), which puts the start of Floor(24, 22) at
            // (24, 23).
            grid += std::string(static_cast<size_t>(w - 1), '.') + (y == h - 1 ? "P" : ".") + "\n";
        }
        return CompileTestMap(MapText(legend, grid));
    }
    // The planes of a map, with the area sizes the free-tile counts read.
    static void LoadPlanes(const MkMap &map)
    {
        LoadTestPlanes(map);
        CountAreaTiles();
    }
    // This changes the MkMap alone. The planes in use see the value only after the next LoadPlanes
    // or BuildMap. The planes are stored row by row, unlike staticat, actorat and tilegrid, which
    // are indexed by x first.
    static void Put(MkMap &map, int32_t plane, int32_t x, int32_t y, uint16_t value)
    {
        map.planes[plane][static_cast<size_t>(y * MAPSIZE + x)] = value;
    }
    // Writes the map as the episode and the battle level file, and builds it.
    void BuildMap(const MkMap &map)
    {
        UseMap(map);
        std::vector<uint8_t> bytes;
        std::string error;
        MkMap placed = map;
        // The battle file gets a copy of the map in the slot of the current level, so both files
        // hold the same map for the level being built, whether or not battleactive is set.
        placed.slot = gamestate.level;
        // A failed assertion leaves only this helper, not the test that called it; the level is
        // then not built.
        ASSERT_TRUE(WriteLevelFile("KVC", {placed}, &bytes, &error)) << error;
        WriteTextFile(dir.File("KORVCD.KVC"), std::string(bytes.begin(), bytes.end()));
        BuildLevel();
    }
    static std::vector<std::string> CallsStarting(const char *prefix)
    {
        std::vector<std::string> out;
        for (const std::string &call : calls)
        {
            // Searching backwards from position 0 can match only at the very start, so a prefix
            // found later in a line does not count.
            if (call.rfind(prefix, 0) == 0)
            {
                out.push_back(call);
            }
        }
        return out;
    }
};

// What the sprite-plane tables say, written out apart from the placement code.
struct actorrow_t
{
    int32_t first; // the value of direction 0 at any difficulty; + 18 only at difficulty 3
    const char *call;
    int32_t obclass;
    // -1 marks the calls that take no ambush argument, patrol and aimedgun; ExpectedActor then
    // leaves it off the line.
    int32_t ambush;
};
// Each row stands for four values in a row, one per direction, and again for the four that lie 18
// higher. None of these groups overlap, so the order of the rows does not matter.
const actorrow_t actorrows[] = {
    {108, "stand", lowguard, 0},      {112, "patrol", lowguard, -1},
    {116, "stand", lowguard, 1},      {144, "stand", highguard, 0},
    {148, "patrol", highguard, -1},   {152, "stand", highguard, 1},
    {158, "patrol", roboguard, -1},   {180, "stand", strikeguard, 0},
    {184, "patrol", strikeguard, -1}, {188, "stand", strikeguard, 1},
    {194, "aimedgun", patrolgun, -1}, {216, "stand", overpatrol, 0},
    {220, "patrol", overpatrol, -1},  {224, "stand", overpatrol, 1},
    {288, "stand", vexilenforcer, 0}, {292, "patrol", vexilenforcer, -1},
    {296, "stand", vexilenforcer, 1}, {324, "stand", blitzguard, 0},
    {328, "patrol", blitzguard, -1},  {332, "stand", blitzguard, 1},
    {360, "stand", deathmonk, 0},     {364, "patrol", deathmonk, -1},
    {368, "stand", deathmonk, 1},     {396, "stand", dfiremonk, 0},
    {400, "patrol", dfiremonk, -1},   {404, "stand", dfiremonk, 1},
    {408, "patrol", wallop, -1},
};

// Gives the one line the actor pass should log for a value, or an empty string if it places no
// actor. Values with a call of their own are settled in the switch, the regular groups of four by
// the table.
std::string ExpectedActor(int32_t v, int32_t x, int32_t y, int32_t difficulty)
{
    switch (v)
    {
    case 99:
        return Call("stand", {b_corvel, x, y, 0, 0});
    case 100:
        return Call("stand", {b_dravos, x, y, 0, 0});
    case 101:
        return Call("stand", {b_roboboss, x, y, 0, 0});
    case 102:
        return Call("darkmonk", {b_darkmonk, x, y, 0});
    case 103:
        return Call("roboboss", {x, y});
    case 120:
        return Call("hidden", {x, y});
    case 138:
        // The same step of 18 as in the table: 138 is the hard form of 120 and places nothing
        // below difficulty 3.
        return difficulty >= 3 ? Call("hidden", {x, y}) : "";
    default:
        break;
    }
    for (const actorrow_t &row : actorrows)
    {
        for (int32_t hard = 0; hard <= 1; hard++)
        {
            // For example, 128 is outside 108 to 111 but inside 126 to 129, so at difficulty 3 it
            // is a standing lowguard with direction 2. At difficulty 2 the hard group is passed
            // over and the value places nothing.
            int32_t first = row.first + 18 * hard;
            if (v < first || v > first + 3 || (hard && difficulty < 3))
            {
                continue;
            }
            int32_t d = v - first;
            if (row.ambush < 0)
            {
                return Call(row.call, {row.obclass, x, y, d});
            }
            return Call(row.call, {row.obclass, x, y, d, row.ambush});
        }
    }
    return "";
}

// The hazards are placed in three sweeps over the map, and a value belongs to one of them. Asked
// about another pass, this returns an empty string; any pass other than 1 and 2 is treated as the
// third.
std::string ExpectedHazard(int32_t pass, int32_t v, int32_t x, int32_t y)
{
    if (pass == 1)
    {
        if (v == 193)
        {
            return Call("spring", {x, y});
        }
        if (v >= 285 && v <= 287)
        {
            // These pillars are logged with 8 in the direction argument, while those of pass 2 get
            // 0, 2, 4 or 6.
            return Call("pillar", {x, y, v - 285, 8, 0});
        }
        if (v >= 462 && v <= 466)
        {
            return Call("disk", {x, y, v - 462, 0});
        }
        return "";
    }
    if (pass == 2)
    {
        if (v >= 140 && v <= 143)
        {
            return Call("wallfire", {x, y, v - 140});
        }
        const int32_t firsts[4] = {303, 321, 339, 357};
        for (int32_t i = 0; i < 4; i++)
        {
            // Groups of three lie 18 apart, one per direction in steps of two. 340 falls in the
            // third group, 339 to 341, and gives variant 1 with direction 4.
            if (v >= firsts[i] && v <= firsts[i] + 2)
            {
                return Call("pillar", {x, y, v - firsts[i], 2 * i, 0});
            }
        }
        return "";
    }
    switch (v)
    {
    case 89:
        return Call("fourway", {x, y});
    case 156:
    case 157:
        return Call("blade", {x, y, 8, 0, v - 156});
    case 174:
    case 175:
        return Call("blade", {x, y, 8, 1, v - 174});
    case 192:
        return Call("attile", {x, y, S_GASGRATE_IDLE, gasgrate});
    case 372:
        return Call("firejet", {x, y, 8, 0});
    case 390:
        return Call("firejet", {x, y, 8, 1});
    case 412:
        return Call("spear", {x, y, 0});
    case 430:
        return Call("spear", {x, y, 1});
    // The last argument runs the other way here: for fire jets and spears the value 18 higher
    // turns it from 0 to 1, but for crush the lower value has 1 and the higher 0.
    case 413:
        return Call("crush", {x, y, 1});
    case 431:
        return Call("crush", {x, y, 0});
    default:
        break;
    }
    if (v >= 278 && v <= 281)
    {
        return Call("dropper", {x, y, v - 278});
    }
    const int32_t blades[4] = {301, 319, 337, 355};
    for (int32_t i = 0; i < 4; i++)
    {
        // The blades' directions step by two like the moving pillars': 320 is the second group's
        // second value, so direction 2 and kind 1.
        if (v == blades[i] || v == blades[i] + 1)
        {
            return Call("blade", {x, y, 2 * i, v - blades[i], 0});
        }
    }
    // Fire jets have four directions in consecutive values, numbered 0 to 3 and not 0 to 6 by twos
    // as for the blades: 375 gives direction 2.
    if (v >= 373 && v <= 376)
    {
        return Call("firejet", {x, y, v - 373, 0});
    }
    if (v >= 391 && v <= 394)
    {
        return Call("firejet", {x, y, v - 391, 1});
    }
    return "";
}

// Static kinds of the sprite values (-1 none), and the level-statistics totals they raise.
int32_t ExpectedKind(int32_t v)
{
    // Three runs of values map by a fixed offset and the rest through the pairs. 46 becomes kind
    // 23 here, 230 becomes 53 in the run from 228, and 250 becomes 61 in the run from 246.
    if (v >= 23 && v <= 71)
    {
        return v - 23;
    }
    const int32_t pairs[][2] = {{98, 49},  {210, 50}, {252, 71}, {253, 72}, {254, 73}, {255, 79},
                                {260, 74}, {261, 75}, {262, 84}, {264, 63}, {265, 64}, {266, 65},
                                {267, 83}, {268, 66}, {269, 67}, {270, 77}, {271, 78}, {272, 76},
                                {282, 68}, {283, 69}, {284, 70}, {461, 89}};
    for (const auto &pair : pairs)
    {
        if (pair[0] == v)
        {
            return pair[1];
        }
    }
    if (v >= 228 && v <= 233)
    {
        return v - 177;
    }
    if (v >= 246 && v <= 251)
    {
        return v - 189;
    }
    return -1;
}
} // namespace

// Every value from 1 to 470 on a tile of its own; the recording follows the map in scan order,
// step by step, with the hard values only at difficulty 3.
TEST_F(PlaceTest, EveryValueOfTheSpritePlanePlacesWhatTheMapSays)
{
    // Both rounds use the same layout, so a difference between them can come only from the hard
    // values.
    for (int32_t difficulty : {2, 3})
    {
        calls.clear();
        gamestate.difficulty = difficulty;
        // The 528 tiles are enough for the 450 values left after the gaps. They fill rows 2 to 20,
        // which keeps row 22 free for the clock's target and the start at (24, 23) uncovered.
        MkMap map = Floor(24, 22);
        std::vector<std::array<int32_t, 3>> tiles; // x, y, value
        int32_t value = 1;
        for (int32_t y = 2; y < 2 + 22 && value <= 470; y++)
        {
            for (int32_t x = 1; x < 1 + 24 && value <= 470; x++)
            {
                if (value == 19)
                {
                    value = 23; // one player start is enough: the grid's own, at its end
                }
                // Elevator cars need doors and move walls need walls: tested with them.
                while ((value >= 90 && value <= 97) || (value >= 256 && value <= 259) ||
                       value == 300 || value == 318 || value == 336 || value == 354)
                {
                    // Stepping one at a time in a loop crosses a whole gap: 90 moves on to 98, and
                    // 256 to 260.
                    value++;
                }
                Put(map, PLANE_SPRITES, x, y, static_cast<uint16_t>(value));
                // The list grows row by row, which is the map's scan order; the expected calls
                // below depend on that.
                tiles.push_back({x, y, value});
                value++;
            }
        }
        // The clock (121) controls an empty floor tile, whose neighbour holds its end time.
        for (const auto &t : tiles)
        {
            if (t[2] == 121)
            {
                // The target tile is packed with x in the high byte and y in the low one, here
                // (10, 22).
                Put(map, PLANE_INFO, t[0], t[1], (10 << 8) | 22);
            }
        }
        Put(map, PLANE_INFO, 10, 22, 0x0010);
        Put(map, PLANE_INFO, 11, 22, 0x0020);
        BuildMap(map);

        std::vector<std::string> expected;
        // The start is the last tile of the map, yet its call comes first: players are placed
        // before the actors and hazards.
        expected.push_back(Call("player", {24, 23, 0, 0}));
        for (const auto &t : tiles)
        {
            std::string call = ExpectedActor(t[2], t[0], t[1], difficulty);
            if (!call.empty())
            {
                expected.push_back(call);
            }
        }
        // Each pass walks the whole map again, so a pass 1 hazard near the bottom is logged before
        // a pass 3 hazard at the top.
        for (int32_t pass = 1; pass <= 3; pass++)
        {
            for (const auto &t : tiles)
            {
                std::string call = ExpectedHazard(pass, t[2], t[0], t[1]);
                if (!call.empty())
                {
                    expected.push_back(call);
                }
            }
        }
        // The elevator disk (462) of height 0 gets its controller.
        expected.push_back(Call("disk", {64, 64, 0, 1}));
        // One controller is enough, since the fake turns 463 to 466 into path disks and only 462
        // into an elevator disk.
        EXPECT_EQ(calls, expected) << "difficulty " << difficulty;

        for (const auto &t : tiles)
        {
            int32_t kind = ExpectedKind(t[2]);
            static_t *s = staticat[t[0]][t[1]];
            if (kind < 0)
            {
                // A value without a static must also leave its tile empty, which catches a table
                // that places too much.
                EXPECT_EQ(s, nullptr) << "value " << t[2];
            }
            else
            {
                ASSERT_NE(s, nullptr) << "value " << t[2];
                EXPECT_EQ(s->itemnumber, kind) << "value " << t[2];
            }
        }
        // Totals: health (36..39, 44), weapons (46, 50..56), secrets (252..255, 260, 261,
        // 270..272), specials (44, 261), bonus (264, 265), treasure (57..60).
        const int32_t *stats = gamestate.levelstats;
        // A value may count twice: 44 is in health and specials, 261 in secrets and specials. Both
        // rounds expect the same numbers, so the totals must start from zero with each build.
        EXPECT_EQ(stats[7], 5);
        EXPECT_EQ(stats[8], 8);
        EXPECT_EQ(stats[6], 9);
        EXPECT_EQ(stats[12], 2);
        EXPECT_EQ(stats[13], 2);
        EXPECT_EQ(stats[1], 4);
    }
}

TEST_F(PlaceTest, RandomWeaponsReplaceAllWeaponsButTheKnife)
{
    gamestate.battleoptions[BO_RANDOMWEAPONS] = 1;
    MkMap map = Floor(8, 2);
    const int32_t values[] = {46, 47, 48, 56};
    for (int32_t i = 0; i < 4; i++)
    {
        Put(map, PLANE_SPRITES, 1 + i, 2, static_cast<uint16_t>(values[i]));
    }
    BuildMap(map);
    // Replay the draws: one per weapon but the knife, each in turn with the statics' own.
    const int32_t list[10] = {46, 48, 49, 50, 51, 52, 53, 54, 55, 56};
    // The index SetUp chose, so the replay starts where the build's own draws did.
    SetGameRandomIndex(77);
    for (int32_t i = 0; i < 4; i++)
    {
        int32_t expected = values[i] - 23;
        if (values[i] != 47)
        {
            // The knife, 47, keeps its kind and takes no draw. For another weapon the byte picks
            // from the ten: 13 gives entry 3, value 50, kind 27. Leaving out a draw here, or
            // adding one, would shift those that follow.
            int32_t byte = GameRandomByte();
            expected = list[byte % 10] - 23;
            if (expected == 23)
            {
                GameRandomByte(); // the Excalibat animates from a random frame
            }
        }
        ASSERT_NE(staticat[1 + i][2], nullptr);
        EXPECT_EQ(staticat[1 + i][2]->itemnumber, expected) << values[i];
    }
}

TEST_F(PlaceTest, KeysOnDoorsAreLeftOutAndBattlesPutCratesInstead)
{
    MkMap map = Floor(8, 2);
    Put(map, PLANE_SPRITES, 1, 2, 29);
    Put(map, PLANE_SPRITES, 2, 2, 32);
    Put(map, PLANE_WALLS, 2, 2, 90); // a door
    BuildMap(map);
    ASSERT_NE(staticat[1][2], nullptr);
    EXPECT_EQ(staticat[1][2]->itemnumber, 6);
    // The key at (2, 2) lies on a door tile and is dropped, while the one on open floor becomes
    // kind 29 - 23 = 6.
    EXPECT_EQ(staticat[2][2], nullptr);
    battleactive = 1;
    BuildMap(map);
    ASSERT_NE(staticat[1][2], nullptr);
    EXPECT_EQ(staticat[1][2]->itemnumber, STAT_BATTLEKEY);
}

TEST_F(PlaceTest, RandomActorsDrawTileClassAndAmbushInTurn)
{
    MkMap map = Floor(12, 2);
    for (int32_t i = 0; i < 10; i++)
    {
        // The four values carry the direction, so tile i faces i % 4.
        Put(map, PLANE_SPRITES, 1 + i, 2, static_cast<uint16_t>(122 + i % 4));
    }
    LoadPlanes(map);
    // The counts only say which classes are present. The replay picks between the two with % 2, so
    // deathmonk's count of 2 gives it no greater chance.
    levelclasscount[lowguard] = 1;
    levelclasscount[deathmonk] = 2;
    gamestate.difficulty = 1; // 8 of the 10 tiles
    SetGameRandomIndex(300);
    PlaceRandomActors();

    std::vector<std::string> expected;
    std::set<int32_t> used;
    SetGameRandomIndex(300);
    const int32_t classes[2] = {lowguard, deathmonk};
    while (expected.size() < 8)
    {
        // A tile already used costs one draw and starts the turn over, before class and ambush are
        // drawn. Drawing all three and then rejecting would put the replay out of step.
        int32_t tile = GameRandomByte() % 10;
        if (used.count(tile))
        {
            continue;
        }
        int32_t c = classes[GameRandomByte() % 2];
        // The lower half of the byte's range, 0 to 127, means ambush.
        int32_t ambush = GameRandomByte() < 128 ? 1 : 0;
        used.insert(tile);
        expected.push_back(Call("stand", {c, 1 + tile, 2, tile % 4, ambush}));
    }
    EXPECT_EQ(calls, expected);
    // The counts are global, so they are cleared before another test can take them for its own
    // enemies.
    memset(levelclasscount, 0, sizeof(levelclasscount));
}

TEST_F(PlaceTest, RandomActorsNeedAStandingEnemyAndAreBounded)
{
    MkMap map = Floor(12, 12);
    LoadPlanes(map);
    Put(map, PLANE_SPRITES, 1, 2, 122);
    LoadPlanes(map);
    memset(levelclasscount, 0, sizeof(levelclasscount));
    int32_t before = GetGameRandomIndex();
    PlaceRandomActors();
    EXPECT_TRUE(calls.empty());
    // Without a class to choose from, even the random sequence must stay untouched, or later draws
    // in the level would change.
    EXPECT_EQ(GetGameRandomIndex(), before);

    // One tile more than the limit of 100, in rows of twelve from (1, 2) to (5, 10).
    for (int32_t i = 0; i < 101; i++)
    {
        Put(map, PLANE_SPRITES, 1 + i % 12, 2 + i / 12, 123);
    }
    LoadPlanes(map);
    // With a class counted, the early way out tested above no longer applies and the tile limit is
    // reached.
    levelclasscount[lowguard] = 1;
    EXPECT_FATAL(PlaceRandomActors(), "^Max random actors \\(100\\) exceeded");
    memset(levelclasscount, 0, sizeof(levelclasscount));
}

TEST_F(PlaceTest, SpawnPointsKeepTheFirstFiftyAndAStartIsNeeded)
{
    MkMap map = Floor(20, 4);
    for (int32_t i = 0; i < 60; i++)
    {
        Put(map, PLANE_SPRITES, 1 + i % 20, 2 + i / 20, static_cast<uint16_t>(274 + i % 4));
    }
    LoadPlanes(map);
    ResetActorLists();
    PlacePlayers();
    // Of 60 points the first fifty in scan order stay. The last one kept is number 49, at (10, 4)
    // with direction 1.
    EXPECT_EQ(spawnpointcount, 50);
    EXPECT_EQ(spawnpoints[49].tilex, 1 + 49 % 20);
    EXPECT_EQ(spawnpoints[49].tiley, 2 + 49 / 20);
    EXPECT_EQ(spawnpoints[49].direction, 49 % 4);
    EXPECT_EQ(playerstartx, 20);
    EXPECT_EQ(playerstarty, 5);

    MkMap nostart = Floor(4, 2);
    Put(nostart, PLANE_SPRITES, 4, 3, 274); // the start becomes a battle spawn point
    LoadPlanes(nostart);
    ResetActorLists();
    EXPECT_FATAL(PlacePlayers(), "^No player start found on map.");
    // With neither a start nor a spawn point the message is a different one, about the missing
    // spawn locations.
    Put(nostart, PLANE_SPRITES, 4, 3, 0);
    LoadPlanes(nostart);
    ResetActorLists();
    EXPECT_FATAL(PlacePlayers(), "^No spawn locations found on map.");
}

TEST_F(PlaceTest, BattlePlayersTakeFreePointsThenTheNearestFreeTile)
{
    MkMap map = Floor(10, 3);
    // Removes the grid's own start, leaving the two battle points as the only places given by the
    // map.
    Put(map, PLANE_SPRITES, 10, 4, 0);
    Put(map, PLANE_SPRITES, 3, 3, 275);
    Put(map, PLANE_SPRITES, 7, 3, 277);
    LoadPlanes(map);
    ResetActorLists();
    battleactive = 1;
    numplayers = 3;
    levelloading = 1;
    SetGameRandomIndex(500);
    PlacePlayers();
    levelloading = 0;
    ASSERT_EQ(calls.size(), 3u);
    // Replay: a point for each of the first two (re-drawn when taken), then any point.
    SetGameRandomIndex(500);
    int32_t first = GameRandomByte() % 2;
    int32_t second;
    do
    {
        // A point already taken is drawn again, and each retry uses up a byte, so the replay has
        // to loop in the same way.
        second = GameRandomByte() % 2;
    } while (second == first);
    // With both points held there is no redraw: one draw names the point whose surroundings are
    // searched, and the player also takes its direction.
    int32_t third = GameRandomByte() % 2;
    const int32_t xs[2] = {3, 7}, dirs[2] = {1, 3};
    EXPECT_EQ(calls[0], Call("player", {xs[first], 3, dirs[first], 0}));
    EXPECT_EQ(calls[1], Call("player", {xs[second], 3, dirs[second], 1}));
    // The point itself is held: the first free tile in ring order is its upper-left corner.
    EXPECT_EQ(calls[2], Call("player", {xs[third] - 1, 2, dirs[third], 2}));
}

TEST_F(PlaceTest, TagGamesArmOnlyThePlayerWhoIsIt)
{
    MkMap map = Floor(10, 3);
    Put(map, PLANE_SPRITES, 2, 3, 274);
    Put(map, PLANE_SPRITES, 4, 3, 274);
    LoadPlanes(map);
    ResetActorLists();
    battleactive = 1;
    numplayers = 3;
    gamestate.battlemode = BATTLE_TAG;
    levelloading = 1;
    PlacePlayers();
    levelloading = 0;
    // The mode is put back before the assertions, because a failing one would leave the test at
    // once.
    gamestate.battlemode = 0;
    // The range is checked first: with specialteam outside 0 to 2, the loop would expect no armed
    // player at all and could pass for the wrong reason.
    ASSERT_GE(specialteam, 0);
    ASSERT_LT(specialteam, 3);
    for (int32_t p = 0; p < 3; p++)
    {
        int32_t weapon = p == specialteam ? 8 : -1;
        EXPECT_EQ(playerstates[p].weapon, weapon);
        EXPECT_EQ(playerstates[p].missileweapon, weapon);
        EXPECT_EQ(playerstates[p].savedmissileweapon, weapon);
        EXPECT_EQ(playerstates[p].bulletweapon, -1);
        EXPECT_EQ((playeractors[p].flags & 0x20000000) != 0, p == specialteam);
    }
}

TEST_F(PlaceTest, TeamsFormByColourInPlayerOrder)
{
    numplayers = 5;
    gamestate.teamplay = 1;
    const int32_t colours[5] = {4, 2, 4, 7, 2};
    for (int32_t p = 0; p < 5; p++)
    {
        playerstates[p].uniformcolor = colours[p];
    }
    // Teams are numbered by the first player wearing a colour: 4 makes team 0 for players 0 and 2,
    // 2 makes team 1 for players 1 and 4, and 7 makes team 2 for player 3.
    BuildTeamTable();
    EXPECT_EQ(teamcount, 3);
    EXPECT_EQ(teams[0].colour, 4);
    EXPECT_EQ(teams[0].members, 2);
    EXPECT_EQ(teams[1].colour, 2);
    EXPECT_EQ(teams[1].members, 2);
    EXPECT_EQ(teams[2].members, 1);
    const int32_t expected[5] = {0, 1, 0, 2, 1};
    for (int32_t p = 0; p < 5; p++)
    {
        EXPECT_EQ(playerstates[p].team, expected[p]);
    }
    gamestate.battlemode = BATTLE_CAPTURE_THE_VEXIL;
    EXPECT_FATAL(BuildTeamTable(),
                 "^players selected more colors\\(3\\) than Capture the Vexil allows");
    gamestate.battlemode = 0;
    gamestate.teamplay = 0;
    // With team play off, building again must empty the table and not keep the three teams from
    // before.
    BuildTeamTable();
    EXPECT_EQ(teamcount, 0);
}

TEST_F(PlaceTest, TeamBasesNeedRoomAndEnoughPoints)
{
    MkMap map = Floor(10, 3);
    Put(map, PLANE_SPRITES, 10, 4, 0);
    Put(map, PLANE_SPRITES, 3, 3, 274);
    LoadPlanes(map);
    ResetActorLists();
    battleactive = 1;
    gamestate.teamplay = 1;
    numplayers = 2;
    playerstates[0].uniformcolor = 1;
    playerstates[1].uniformcolor = 5;
    // The table comes before PlacePlayers, which needs the teams to give each a base. The second
    // placement below uses the same table.
    BuildTeamTable();
    EXPECT_FATAL(PlacePlayers(), "^More teams than spawn locations !");

    Put(map, PLANE_SPRITES, 7, 3, 274);
    LoadPlanes(map);
    ResetActorLists();
    levelloading = 1;
    PlacePlayers();
    levelloading = 0;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(teams[0].tilex, teams[1].tilex);
    // Each team has a single player, who stands on the base itself, facing direction 0 as value
    // 274 says.
    EXPECT_EQ(calls[0], Call("player", {teams[0].tilex, 3, 0, 0}));
    EXPECT_EQ(calls[1], Call("player", {teams[1].tilex, 3, 0, 1}));
    gamestate.teamplay = 0;
}

TEST_F(PlaceTest, CaptureTheVexilBasesStandFarApartUnderTheirFlags)
{
    MkMap map = Floor(20, 3);
    Put(map, PLANE_SPRITES, 20, 4, 0);
    Put(map, PLANE_SPRITES, 2, 3, 274);
    Put(map, PLANE_SPRITES, 4, 3, 274);
    Put(map, PLANE_SPRITES, 18, 3, 274);
    LoadPlanes(map);
    ResetActorLists();
    battleactive = 1;
    gamestate.teamplay = 1;
    gamestate.battlemode = BATTLE_CAPTURE_THE_VEXIL;
    numplayers = 2;
    playerstates[0].uniformcolor = 1;
    playerstates[1].uniformcolor = 5;
    BuildTeamTable();
    levelloading = 1;
    PlacePlayers();
    levelloading = 0;
    // Whichever point team 0 got, team 1 takes the one farthest from it.
    int32_t farthest = teams[0].tilex == 18 ? 2 : 18;
    // From 18 the distances are 16 to point 2 and 14 to point 4, so 2 wins; from 2 or 4 it is 18
    // in either case.
    EXPECT_EQ(teams[1].tilex, farthest);
    for (int32_t team = 0; team < 2; team++)
    {
        static_t *vexil = staticat[teams[team].tilex][3];
        ASSERT_NE(vexil, nullptr);
        EXPECT_EQ(vexil->itemnumber, STAT_VEXIL);
        EXPECT_NE(vexil->flags & SF_VEXIL, 0u);
        // The vexil keeps the number of its team in hitpoints.
        EXPECT_EQ(vexil->hitpoints, team);
    }
    EXPECT_EQ(CallsStarting("attile").size(), 2u);

    // Points on platforms cannot hold a base.
    for (int32_t x : {2, 4, 18})
    {
        Put(map, PLANE_INFO, x, 3, 4);
    }
    LoadPlanes(map);
    // Actors and statics of the first placement are cleared, so that the platform codes are the
    // only reason left for refusing a point.
    ResetActorLists();
    ResetStatics();
    EXPECT_FATAL(PlacePlayers(), "^No spawn location available for team 0, capture the flag");
    gamestate.battlemode = 0;
    gamestate.teamplay = 0;
}

TEST_F(PlaceTest, RespawnsGoToTheFirstFreePointFromARandomStart)
{
    LoadPlanes(Floor(10, 3));
    spawnpointcount = 3;
    for (int32_t i = 0; i < 3; i++)
    {
        // The points are set by hand at x = 2, 5 and 8, each with its own index as direction, so
        // the logged call tells which one was used.
        spawnpoints[i] = {2 + 3 * i, 3, i};
    }
    actor_t someone = {};
    someone.which = WHICH_ACTOR;
    someone.counter = 4;
    SetGameRandomIndex(900);
    // A draw moves the index on before it reads, so after setting 900 the first byte is the one at
    // 901.
    int32_t start = randombytes[901] % 3;
    actorat[2 + 3 * start][3] = &someone; // the random start is held
    // The search wraps round: from point 2 it goes on to point 0.
    int32_t next = (start + 1) % 3;
    EXPECT_EQ(RespawnAtSpawnPoint(&someone), &someone);
    EXPECT_EQ(calls.back(), Call("revive", {2 + 3 * next, 3, next, 4}));

    // All held: the nearest free tile of the point tried first.
    for (int32_t i = 0; i < 3; i++)
    {
        actorat[2 + 3 * i][3] = &someone;
    }
    // The same index gives the same first point as before, and it is around that one that the
    // search for a free tile starts.
    SetGameRandomIndex(900);
    RespawnAtSpawnPoint(&someone);
    // The ring starts at the upper-left corner; column 1 is never spawnable.
    int32_t x = start == 0 ? 2 : 2 + 3 * start - 1;
    EXPECT_EQ(calls.back(), Call("revive", {x, 2, start, 4}));
}

TEST_F(PlaceTest, TrapsWithoutALinkStartArmed)
{
    MkMap map = Floor(10, 3);
    Put(map, PLANE_SPRITES, 2, 2, 301); // moving blade
    Put(map, PLANE_SPRITES, 3, 2, 301);
    // The link is packed like other tile references, x in the high byte and y in the low: 0x0203
    // is (2, 3), the plate set below.
    Put(map, PLANE_INFO, 3, 2, 0x0203); // obeys the plate at (2, 3)
    Put(map, PLANE_SPRITES, 4, 2, 278); // boulder dropper
    Put(map, PLANE_SPRITES, 5, 2, 140); // wall fire shooter
    Put(map, PLANE_INFO, 5, 2, 4);      // a platform code is no link
    LoadPlanes(map);
    ResetActorLists();
    ResetTouchplates();
    touchplateat[2][3] = 1;
    touchplatecount = 1;
    PlaceHazards();
    std::vector<actor_t *> made;
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        made.push_back(a);
    }
    ASSERT_EQ(made.size(), 4u);
    // Scan order by pass: the wall fire shooter (pass 2) comes before the blades (pass 3).
    EXPECT_EQ(made[0]->obclass, wallfire);
    // The fakes do not set this flag, so finding it shows that the placement armed the actor after
    // the spawner made it.
    EXPECT_NE(made[0]->flags & FL_ARMED, 0u);
    EXPECT_NE(made[1]->flags & FL_ARMED, 0u);
    EXPECT_EQ(made[2]->flags & FL_ARMED, 0u) << "a linked blade waits for its trigger";
    // Blades and dropper belong to the same pass and so come in map order, which makes the dropper
    // at (4, 2) the last.
    EXPECT_NE(made[3]->flags & FL_ARMED, 0u);

    // Battles without dangers place no traps, wall fire included; the chute still marks a wall.
    calls.clear();
    Put(map, PLANE_WALLS, 6, 2, 1);
    Put(map, PLANE_SPRITES, 6, 2, 141);
    LoadPlanes(map);
    tilegrid[6][2] = 1;
    ResetActorLists();
    battleactive = 1;
    gamestate.battleoptions[BO_SPAWNDANGERS] = 0;
    PlaceHazards();
    EXPECT_TRUE(calls.empty());
    // The info word is written even though no shooter was placed, so this marking must not depend
    // on the danger option.
    EXPECT_EQ(MapWord(PLANE_INFO, 6, 2), INFO_UPPERWALL);
}

TEST_F(PlaceTest, ElevatorDisksGroupByTheirTops)
{
    MkMap map = Floor(10, 3);
    const int32_t tops[4] = {32, 64, 32, 0};
    for (int32_t i = 0; i < 4; i++)
    {
        // Three elevator disks at x = 2, 4 and 6, then a path disk at 8, whose top of 0 must not
        // open a group.
        Put(map, PLANE_SPRITES, 2 + 2 * i, 3, i == 3 ? 463 : 462);
        disktop[2 + 2 * i][3] = tops[i];
    }
    LoadPlanes(map);
    ResetActorLists();
    PlaceHazards();
    std::vector<actor_t *> disks, masters;
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        (a->state == &states[S_MASTERDISK] ? masters : disks).push_back(a);
    }
    ASSERT_EQ(masters.size(), 2u) << "the path disk has no controller";
    // Controllers come in the order in which their heights are first met: 32 at x = 2, then 64 at
    // x = 4. The disk at 6 joins the first group.
    EXPECT_EQ(masters[0]->temp2, 32);
    EXPECT_EQ(masters[1]->temp2, 64);
    EXPECT_EQ(disks[0]->target, masters[0]);
    EXPECT_EQ(disks[1]->target, masters[1]);
    EXPECT_EQ(disks[2]->target, masters[0]);
    EXPECT_EQ(disks[3]->target, nullptr);
    // Each controller ends on its group's last disk, active.
    EXPECT_EQ(masters[0]->tilex, 6);
    // The centre of tile 6 in fixed point: 6 whole tiles of 65536 plus half a tile, 425984.
    EXPECT_EQ(masters[0]->x, (6 << 16) + 0x8000);
    EXPECT_EQ(masters[0]->areanumber, 1);
    EXPECT_EQ(masters[1]->tilex, 4);
    EXPECT_NE(masters[0]->flags & FL_ACTIVE, 0u);

    ResetActorLists();
    for (int32_t i = 0; i < 31; i++)
    {
        MakeActor(1, 2, diskobj)->state = &states[S_ELEVATORDISK];
        // A new actor goes to the end of the list, so the tail is the disk just made. Giving each
        // its own top makes 31 groups; that all stand on one tile does not matter here.
        actorlisttail->temp2 = i;
    }
    EXPECT_FATAL(GroupDisks(), "^Too many elevator disk heights");
}

TEST_F(PlaceTest, PathPointsAreTheArrowsOnTheFloorOfTheSpecialMap)
{
    MkMap map = Floor(10, 3);
    Put(map, PLANE_SPRITES, 2, 2, 72);
    Put(map, PLANE_SPRITES, 5, 3, 79);
    Put(map, PLANE_SPRITES, 7, 3, 80);
    LoadPlanes(map);
    tilegrid[5][3] = 5; // a wall over the arrow
    specialmapkind = 1;
    pathpointcount = 0;
    CollectPathPoints();
    // Only (2, 2) counts: the arrow at (5, 3) is covered by a wall, and 80 is not an arrow.
    ASSERT_EQ(pathpointcount, 1);
    EXPECT_EQ(pathpoints[0].tilex, 2);
    EXPECT_EQ(pathpoints[0].tiley, 2);

    MkMap full = Floor(20, 20);
    for (int32_t i = 0; i < MAXPATHPOINTS + 1; i++)
    {
        Put(full, PLANE_SPRITES, 1 + i % 20, 2 + i / 20, 75);
    }
    LoadPlanes(full);
    // The wall set at (5, 3) above could hide one of these arrows and keep the count from passing
    // the limit.
    memset(tilegrid, 0, sizeof(tilegrid));
    pathpointcount = 0;
    EXPECT_FATAL(CollectPathPoints(), "^Too many path points");
    specialmapkind = 0;
}

TEST_F(PlaceTest, LoftedStaticsFollowTheArcAndTheRamp)
{
    MkMap map = Floor(12, 6);
    LoadPlanes(map);
    levelfloors = 1;
    levelmaxz = 32;
    groundz = 0;
    for (int32_t i = 0; i < 3; i++)
    {
        // The last argument picks the shape. The two groups are kept apart, so that neither is
        // taken for part of the other.
        SpawnStatic(3 + i, 3, 13, 11); // an arc along x
        SpawnStatic(8, 3 + i, 13, 12); // a ramp along y
    }
    actor_t board = {};
    board.which = WHICH_ACTOR;
    board.obclass = spring;
    actorat[8][6] = &board; // the springboard after the ramp's end
    LoftStatics();
    // Arc: (M + 20) high in the middle, falling towards the ends.
    EXPECT_EQ(staticat[3][3]->z, -7);
    EXPECT_EQ(staticat[4][3]->z, -20);
    EXPECT_EQ(staticat[5][3]->z, -7);
    // Ramp: climbing away from the springboard at its end.
    EXPECT_EQ(staticat[8][5]->z, 6);
    EXPECT_EQ(staticat[8][4]->z, -7);
    EXPECT_EQ(staticat[8][3]->z, -20);
    // The board is a local variable, so the grid must let go of it before the test returns.
    actorat[8][6] = nullptr;
}

TEST_F(PlaceTest, BadLoftsAreFatal)
{
    MkMap map = Floor(12, 6);
    LoadPlanes(map);
    SpawnStatic(3, 3, 13, 11);
    SpawnStatic(4, 3, 13, 11);
    EXPECT_FATAL(LoftStatics(),
                 "^Are You kidding me\\? You are trying to loft <3 sprites in an arc");
    // Sprites left from one case would join the next group and change its length or shape.
    ResetStatics();
    SpawnStatic(3, 3, 13, 12);
    SpawnStatic(3, 4, 13, 12);
    EXPECT_FATAL(LoftStatics(),
                 "^Are You kidding me\\? You are trying to loft <3 sprites\\?\\?\\? x=3");
    ResetStatics();
    // Three sprites pass the length check, so the search for a springboard is what fails.
    for (int32_t i = 0; i < 3; i++)
    {
        SpawnStatic(3 + i, 3, 13, 12);
    }
    EXPECT_FATAL(LoftStatics(), "^Cannot find a spring board around a ramp ascension near x=3 y=3");
    ResetStatics();
    // A lone sprite has no neighbour to show which way its group runs.
    SpawnStatic(6, 5, 13, 11);
    EXPECT_FATAL(LoftStatics(), "^Sprite Lofter is confused around x=6 y=5");
}
