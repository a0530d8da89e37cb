// The wall grid from the wall plane, the wall lumps both ways, the map value predicates, the
// see-through and hazard fix-ups and the plane conversions.
#include <algorithm>
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "level_fixture.h"
#include "world/kv_area.h"
#include "world/kv_census.h"
#include "world/kv_setup.h"

namespace
{
// Values placed on every tile from row 1 on; row 0 keeps its header icons.
constexpr int CHUNKTILES = (MAPSIZE - 1) * MAPSIZE;

// Puts the values first, first + 1 and so on into the wall plane in row order from row 1, so index
// MAPSIZE + i turns back into a tile with % and /. All those tiles get the same info word, and the
// sprite plane is cleared whole. Row 0 of the wall and info planes is left alone.
void FillPlanes(int first, uint16_t info)
{
    memset(levelplanes[PLANE_SPRITES], 0, PLANEBYTES);
    for (int i = 0; i < CHUNKTILES; i++)
    {
        int v = first + i;
        // Past 0xFFFF the cast would wrap round to small values and place their walls a second
        // time, so the tail of the last chunk is filled with 0 instead.
        levelplanes[PLANE_WALLS][MAPSIZE + i] = static_cast<uint16_t>(v <= 0xFFFF ? v : 0);
        levelplanes[PLANE_INFO][MAPSIZE + i] = info;
    }
}

struct Walls : LevelTest
{
    // The base set-up has to run first. The tiny map only gives the tests loaded planes to
    // overwrite tile by tile.
    void SetUp() override
    {
        LevelTest::SetUp();
        LoadTestPlanes(CompileTestMap(MapText("", "P\n")));
    }
    // Places the walls of the current planes into an emptied grid. Without the two clears, a word
    // or occupant left by the previous chunk could pass for a result of this one. The planes are
    // not restored, so info words changed by PlaceWalls stay until the next FillPlanes.
    void Place()
    {
        memset(tilegrid, 0, sizeof(tilegrid));
        memset(actorat, 0, sizeof(actorat));
        PlaceWalls();
    }
};

// Derives the expected word, info word and occupant of each 16-bit value from its row in the wall
// table and compares them with what PlaceWalls left on the tile.
TEST_F(Walls, EveryWallPlaneValueGivesItsWordOccupantAndUpperPart)
{
    int mismatches = 0;
    // Records a failure and answers whether to go on: true for the first 19 mismatches, false at
    // the 20th. Callers write "mismatch && !report(...)", so it runs only on a mismatch and the
    // test returns once it answers false. This keeps one broken rule from printing thousands of
    // failures.
    auto report = [&](int v, uint16_t info, const std::string &what)
    {
        ADD_FAILURE() << "value " << v << " with info " << info << ": " << what;
        return ++mismatches < 20;
    };
    // A zero info word leaves the upper part to the row's alwaysupper flag, while a nonzero one
    // asks for it on every wall.
    for (uint16_t info : {uint16_t(0), uint16_t(0x1234)})
    {
        // One map cannot hold all 65536 values. With a MAPSIZE of 128 a chunk is 127 * 128 = 16256
        // tiles, so five rounds are needed, and the last one starts at 65024 with 512 values left.
        for (int first = 0; first <= 0xFFFF; first += CHUNKTILES)
        {
            FillPlanes(first, info);
            Place();
            for (int i = 0; i < CHUNKTILES && first + i <= 0xFFFF; i++)
            {
                int v = first + i;
                int x = (MAPSIZE + i) % MAPSIZE;
                int y = (MAPSIZE + i) / MAPSIZE;
                const wallrow_t *row = RowFor(v);
                uint16_t word = tilegrid[x][y];
                const void *occupant = actorat[x][y];
                // Read back after placing, because PlaceWalls may itself write to the info plane.
                uint16_t infonow = MapWord(PLANE_INFO, x, y);
                // A value without a table row must leave no trace: no word, no occupant and the
                // info word as it was.
                if (row == nullptr)
                {
                    if ((word != 0 || occupant != nullptr || infonow != info) &&
                        !report(v, info, "placed something"))
                    {
                        return;
                    }
                    continue;
                }
                int lump = W_GetNumForName(row->marker) + v + row->lumpoffset;
                // The upper part comes from either source, and it shows in the word as TILE_ABOVE
                // on top of the lump number.
                bool upper = row->alwaysupper || info != 0;
                uint16_t expected = static_cast<uint16_t>(lump | (upper ? TILE_ABOVE : 0));
                if (word != expected && !report(v, info, "word " + std::to_string(word)))
                {
                    return;
                }
                // A wall that always has an upper part gets INFO_UPPERWALL only where the info
                // word was 0. A word the map already had there, such as 0x1234, must survive.
                uint16_t expectedinfo = info == 0 && row->alwaysupper ? INFO_UPPERWALL : info;
                if (infonow != expectedinfo && !report(v, info, "info " + std::to_string(infonow)))
                {
                    return;
                }
                // Wall cells are indexed by wall number, which is the plane value plus the row's
                // numberoffset. Rows without a cell must leave the tile without an occupant.
                const void *cell = row->cell ? &wallcells[v + row->numberoffset] : nullptr;
                if (occupant != cell && !report(v, info, "occupant"))
                {
                    return;
                }
                // The cell's contents are looked at only for rows that have one, since for the
                // others the index names no cell of theirs.
                if (row->cell &&
                    (wallcells[v + row->numberoffset].which != WHICH_WALL ||
                     wallcells[v + row->numberoffset].wallnumber != v + row->numberoffset))
                {
                    if (!report(v, info, "wall cell"))
                    {
                        return;
                    }
                }
            }
        }
    }
}

TEST_F(Walls, HeaderWordsOfRowZeroAreNotWalls)
{
    for (int x = 0; x < MAPSIZE; x++)
    {
        // 5 is an ordinary wall value, so a tile of this row that stays empty was skipped for its
        // position and not for its value.
        MapWord(PLANE_WALLS, x, 0) = 5;
    }
    Place();
    for (int x = 0; x < MAPSIZE; x++)
    {
        // Only the first HEADERWALLWORDS tiles are exempt; the rest of row 0 places walls like
        // other rows.
        EXPECT_EQ(tilegrid[x][0] != 0, x >= HEADERWALLWORDS) << x;
    }
}

TEST_F(Walls, LumpForEveryValue)
{
    int walls = W_GetNumForName("WALLSTRT");
    for (int v = 0; v <= 0xFFFF; v++)
    {
        const wallrow_t *row = RowFor(v);
        // Values without a row are expected to answer -1.
        int expected = row != nullptr ? W_GetNumForName(row->marker) + v + row->lumpoffset : -1;
        // The animated-wall values have lumps too, though their tiles are placed elsewhere.
        if (v == 44 || v == 45)
        {
            // Gives WALLSTRT + 41 for value 44 and WALLSTRT + 42 for 45, matching the wall numbers
            // 41 and 42 that animated slots 0 and 3 stand for.
            expected = walls + v - 3;
        }
        ASSERT_EQ(WallLumpForValue(v), expected) << v;
    }
    EXPECT_EQ(firstelevatorlump, W_GetNumForName("ELEVSTRT"));
}

TEST_F(Walls, WallNumberFromLumpRoundTripsEveryPlainWall)
{
    for (const wallrow_t &row : wallrows)
    {
        for (int v = row.low; v <= row.high; v++)
        {
            // The answer is the wall number and not the plane value: the two differ by the row's
            // numberoffset, so value 46 comes back as 43.
            EXPECT_EQ(WallValueFromLump(WallLumpForValue(v)), v + row.numberoffset) << v;
        }
    }
    // Value 46's lump comes after those of 80..89; it still names wall number 43.
    EXPECT_EQ(WallValueFromLump(W_GetNumForName("WALLSTRT") + 74), 43);
}

TEST_F(Walls, WallNumberOfAnimatedWordsAndUnknownWords)
{
    // Indexed by animation slot. Slots 0 and 3 are the walls numbered 41 and 42; the other fifteen
    // run from 90 to 104 in order.
    const int numbers[17] = {41, 90, 91, 42,  92,  93,  94,  95, 96,
                             97, 98, 99, 100, 101, 102, 103, 104};
    for (int slot = 0; slot < 17; slot++)
    {
        EXPECT_EQ(WallValueFromLump(TILE_ANIMATED | slot), numbers[slot]) << slot;
    }
    // Slot 17 is one past the last. 0x8000 is the answer for a word that names no wall, and the
    // marker lumps below must give it too.
    EXPECT_EQ(WallValueFromLump(TILE_ANIMATED | 17), 0x8000);
    for (const char *name : {"FILL0", "WALLSTRT", "EXITSTRT", "ELEVSTRT", "SHAPSTRT"})
    {
        EXPECT_EQ(WallValueFromLump(W_GetNumForName(name)), 0x8000) << name;
    }
}

// Fills the table to its limit of 32, then checks that a restored game leaves it alone, then adds
// the spot that overflows it.
TEST_F(Walls, HidingSpotsFillTheirTableAndOneMoreIsFatal)
{
    for (int i = 0; i < 32; i++)
    {
        MapWord(PLANE_INFO, 2 + i, 10) = INFO_HIDINGSPOT;
    }
    Place();
    EXPECT_EQ(actorvars->corvelspotcount, 32);
    EXPECT_EQ(actorvars->corvelspotsleft, 32);
    EXPECT_EQ(actorvars->corvelspots[0][0], 2);
    EXPECT_EQ(actorvars->corvelspots[31][0], 33);
    EXPECT_EQ(actorvars->corvelspots[31][1], 10);

    // The count has to start from zero here, or the 32 spots of the first placement would still be
    // in it when the restoring case expects none.
    memset(actorvars, 0, sizeof(*actorvars));
    restoringgame = 1;
    Place();
    EXPECT_EQ(actorvars->corvelspotcount, 0) << "a restored game has them from its blocks";
    // Must be reset before the last placement: while it is set, hiding spots are not counted and
    // the overflow would go unnoticed. It is a global, so it would also outlive this test.
    restoringgame = 0;

    // Row 10 still holds its 32 spots and the count is 0 again, so the placement counts those
    // first and fails on this one. That is why the message names x=40 y=11.
    MapWord(PLANE_INFO, 40, 11) = INFO_HIDINGSPOT;
    EXPECT_FATAL(Place(), "more than 32 hiding spots .*x=40 y=11");
}

// 1020 lumps before the walls, in the walls' own file or in a modder's file read before it:
// WALLSTRT is lump 1020, so wall 3 is lump 1023 and wall 4 one too many.
TEST(WallLumps, AWallLumpThatDoesNotFitTheWallWordIsFatal)
{
    const struct
    {
        // Lumps in a file read before the game's, and lumps inside the game's own file ahead of
        // its walls. Both cases add up to 1020, so they differ only in which file the message
        // blames.
        int32_t front, filler;
        const char *said;
    } cases[] = {
        {0, 1020,
         "wall value 4 at x=3 y=2 needs lump 1024 \\(WALL4 of .*test\\.wad\\), which does not fit "
         "a wall word: wall lumps must be numbered below 1024, and the files read before "
         ".*test\\.wad hold 0 lumps"},
        {1000, 20,
         "needs lump 1024 \\(WALL4 of .*test\\.wad\\), .* the files read before "
         ".*test\\.wad hold 1000 lumps: 1000 in .*mod\\.wad\\."},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.front);
        ResetGameGlobals();
        TempDir dir;
        std::vector<MkLump> front;
        for (int32_t i = 0; i < c.front; i++)
        {
            front.push_back({"MOD" + std::to_string(i), {1}});
        }
        std::vector<std::string> files = {
            WriteTestArchive(dir, "test.wad", TestArchiveLumps(c.filler))};
        if (c.front > 0)
        {
            // Lumps are numbered in the order the files are listed, so the mod has to come first
            // to push the walls up.
            files.insert(files.begin(), WriteTestArchive(dir, "mod.wad", front));
        }
        OpenLumpFiles(files);
        LoadTestPlanes(CompileTestMap(MapText("3  wall 3\n4  wall 4\n", "P3\n")));
        PlaceWalls();
        // The highest lump that fits. With no info word the grid word is the bare lump number,
        // 1020 + 3.
        EXPECT_EQ(tilegrid[2][2], 1023);
        MapWord(PLANE_WALLS, 3, 2) = 4;
        EXPECT_FATAL(PlaceWalls(), c.said);
    }
}

// A modder's file read before the game's pushes every wall of it up by its lumps, which is
// known once the files are read: the start-up says so rather than the first level's set-up.
TEST(WallLumps, WallsPushedPastTheWallWordAreRefusedAtStartUp)
{
    ResetGameGlobals();
    OpenLumpFiles({SampleArchivePath()});
    int32_t highest = 0;
    for (int32_t v = 0; v < 0x10000; v++)
    {
        // Values that PlacesWall turns down are left out, since a lump alone does not mean that a
        // wall word has to hold it.
        highest = PlacesWall(v) && WallLumpForValue(v) > highest ? WallLumpForValue(v) : highest;
    }
    // Keeps room from going negative, which would make the cases below meaningless.
    ASSERT_LT(highest, MAXWALLLUMP);
    const std::vector<MkLump> sample = SampleArchiveLumps();
    // How many lumps can go in front before the highest wall passes 1023. Were the highest 100,
    // room would be 1023 - 100 = 923: 923 lumps still fit and 924 do not.
    const int32_t room = MAXWALLLUMP - 1 - highest;
    const std::string said = "which does not fit a wall word: wall lumps must be numbered below "
                             "1024, and the files read before .*ashfall\\.wad hold ";
    // The refusal names each file read before the game's, with its lumps.
    const struct
    {
        const char *what;
        int32_t front, second; // lumps of the mod and of a second one after it
        std::string text;      // empty when it starts
    } cases[] = {
        {"no mod", 0, 0, ""},
        {"a mod that leaves the highest wall on lump 1023", room, 0, ""},
        {"one lump more", room + 1, 0,
         "Wall value [0-9]+ needs lump 1024 \\([A-Z0-9]+ of .*ashfall\\.wad\\), " + said +
             std::to_string(room + 1) + " lumps: " + std::to_string(room + 1) +
             " in .*mod\\.wad\\."},
        {"two mods", room, 1,
         said + std::to_string(room + 1) + " lumps: " + std::to_string(room) +
             " in .*mod\\.wad, 1 in .*mod2\\.wad\\."},
        {"the whole sprite range", 2890, 0,
         "Wall value 1 needs lump 2891 \\(" + sample[1].name + " of .*ashfall\\.wad\\), " + said +
             "2890 lumps: 2890 in .*mod\\.wad\\."},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetGameGlobals();
        TempDir dir;
        // Lumps of names of the mod's own, or the sample's sprites with their markers.
        std::vector<MkLump> front;
        for (int32_t i = 0; i < c.front; i++)
        {
            front.push_back({"MOD" + std::to_string(i), {1}});
        }
        // Swaps the made-up lumps for the sample's own sprites. The assertion on the last name
        // proves that 2890 lumps are exactly the range from SHAPSTRT to SHAPSTOP. With that many
        // in front even wall 1 no longer fits, so it is the value named, at lump 2890 + 1.
        if (c.front == 2890)
        {
            auto first = std::find_if(sample.begin(), sample.end(),
                                      [](const MkLump &lump) { return lump.name == "SHAPSTRT"; });
            front.assign(first, first + c.front);
            ASSERT_EQ(front.back().name, "SHAPSTOP");
        }
        std::vector<std::string> files = {SampleArchivePath()};
        if (c.second > 0)
        {
            // Inserted before mod.wad is, so that mod.wad then lands ahead of it and the order is
            // mod, mod2, game. The expected message lists them in that order.
            files.insert(files.begin(), WriteTestArchive(dir, "mod2.wad", {{"SECOND", {1}}}));
        }
        if (c.front > 0)
        {
            files.insert(files.begin(), WriteTestArchive(dir, "mod.wad", front));
        }
        OpenLumpFiles(files);
        if (c.text.empty())
        {
            // A case without a text only has to return from the check.
            CheckWallLumps();
        }
        else
        {
            EXPECT_FATAL(CheckWallLumps(), c.text);
        }
    }
}

TEST(WallLumps, AWallRangeCutShortIsFatal)
{
    ResetGameGlobals();
    TempDir dir;
    // The three markers are lumps 0 to 2 and the five walls 3 to 7, eight in all. Wall 20 would be
    // lump 2 + 20 = 22, past the end.
    std::vector<MkLump> lumps = {{"EXITSTRT", {}}, {"ELEVSTRT", {}}, {"WALLSTRT", {}}};
    for (int i = 1; i <= 5; i++)
    {
        lumps.push_back({"WALL" + std::to_string(i), {1}});
    }
    OpenTestArchive(dir, lumps);
    LoadTestPlanes(CompileTestMap(MapText("w  wall 20\n", "Pw\n")));
    EXPECT_FATAL(PlaceWalls(), "wall value 20 at x=2 y=2 needs lump 22, but the archives hold 8");
}

TEST_F(Walls, ValuePredicates)
{
    // The ranges are spelled out here and not taken from the wall table, so a wrong table row
    // cannot also change what is expected.
    auto iswall = [](int v)
    {
        return (v >= 1 && v <= 89) || v == 106 || v == 107 || (v >= 224 && v <= 233) ||
               (v >= 242 && v <= 244);
    };
    for (int v = 0; v <= 0xFFFF; v++)
    {
        ASSERT_EQ(IsWallValue(static_cast<uint16_t>(v)), iswall(v)) << v;
        bool platform = v == 1 || (v >= 4 && v <= 9);
        ASSERT_EQ(IsPlatformCode(static_cast<uint16_t>(v)), platform) << v;
    }
    // The wall value alone settles most cases. Value 108 depends on the other two words: info 1 to
    // 9 makes it masked at the values tried and 10 does not. In the grid word 0x8000 alone means a
    // door, 0x8000 with 0x4000 a masked wall, and 0x4000 alone neither.
    struct
    {
        uint16_t wall;
        uint16_t info;
        uint16_t grid;
        bool door;
        bool masked;
    } const cases[] = {
        {0, 0, 0, false, false},        {33, 0, 0, true, false},
        {35, 0, 0, true, false},        {36, 0, 0, false, false},
        {90, 0, 0, true, false},        {104, 0, 0, true, false},
        {154, 0, 0, true, false},       {156, 0, 0, true, false},
        {157, 0, 0, false, true},       {161, 0, 0, false, false},
        {179, 0, 0, false, true},       {180, 0, 0, false, false},
        {108, 1, 0, false, true},       {108, 4, 0, false, true},
        {108, 9, 0, false, true},       {108, 10, 0, false, false},
        {108, 0, 0x8005, true, false},  {108, 0, 0xC005, false, true},
        {108, 0, 0x4005, false, false},
    };
    for (const auto &c : cases)
    {
        MapWord(PLANE_WALLS, 10, 10) = c.wall;
        MapWord(PLANE_INFO, 10, 10) = c.info;
        tilegrid[10][10] = c.grid;
        EXPECT_EQ(IsDoorTile(10, 10), c.door) << c.wall << " " << c.info << " " << c.grid;
        EXPECT_EQ(IsMaskedWallTile(10, 10), c.masked) << c.wall << " " << c.info << " " << c.grid;
    }
    // Coordinates outside the map must answer false on either side of it.
    EXPECT_FALSE(IsDoorTile(-1, 5));
    EXPECT_FALSE(IsMaskedWallTile(5, MAPSIZE));
}

TEST_F(Walls, AreaCodeNearLooksAtTheTileThenItsNeighboursInOrder)
{
    LoadTestPlanes(CompileTestMap(MapText("b  wall 109\nc  wall 110\nd  wall 111\n", "#b#\n"
                                                                                     "c#d\n"
                                                                                     "#.#\n"
                                                                                     "P..\n")));
    // The grid starts at tile (1, 2): its middle tile is (2, 3).
    EXPECT_EQ(AreaCodeNear(2, 3), 111) << "east first";
    // Each step turns the neighbour just found into a plain wall, which has no area code, so the
    // next one in the search order comes to light. The four neighbours carry different codes to
    // tell them apart.
    MapWord(PLANE_WALLS, 3, 3) = 1;
    EXPECT_EQ(AreaCodeNear(2, 3), 110) << "then west";
    MapWord(PLANE_WALLS, 1, 3) = 1;
    EXPECT_EQ(AreaCodeNear(2, 3), 109) << "then north";
    MapWord(PLANE_WALLS, 2, 2) = 1;
    EXPECT_EQ(AreaCodeNear(2, 3), 108) << "then south";
    MapWord(PLANE_WALLS, 2, 4) = 1;
    EXPECT_EQ(AreaCodeNear(2, 3), 153) << "none: the last area";
    EXPECT_EQ(AreaCodeNear(2, 5), 108) << "the tile's own code";
    // This is the bottom left corner, so its west and south neighbours do not exist.
    MapWord(PLANE_WALLS, 0, 127) = 1;
    EXPECT_EQ(AreaCodeNear(0, 127), 153) << "neighbours off the map are skipped";
}

struct SeeThrough : LevelTest
{
    // Loads two see-through walls, at (1, 3) and (2, 4), and resolves them. PlaceWalls must run
    // first: it reads info word 13 to give the wall its upper part, and ResolveInfoCode13 may
    // clear that word afterwards.
    void Resolve(const std::string &settings)
    {
        LoadTestPlanes(CompileTestMap(MapText("s  wall 5 info 13\n",
                                              "###\n"
                                              "s..\n"
                                              "#s#\n"
                                              "P##\n",
                                              settings)));
        PlaceWalls();
        ResolveInfoCode13();
    }
};

TEST_F(SeeThrough, WallStaysDrawnButBecomesWalkableFloor)
{
    Resolve("");
    // (1, 3) has area 1 east of it; (2, 4) has it north.
    EXPECT_EQ(actorat[1][3], nullptr);
    EXPECT_EQ(tilegrid[1][3], W_GetNumForName("WALLSTRT") + 5 + TILE_ABOVE)
        << "the info word made an upper part before it was cleared";
    EXPECT_EQ(MapWord(PLANE_INFO, 1, 3), 0);
    // The wall value is replaced by the area code found next to it, which is what makes the tile
    // count as floor.
    EXPECT_EQ(MapWord(PLANE_WALLS, 1, 3), 108);
    EXPECT_EQ(MapWord(PLANE_WALLS, 2, 4), 108);
}

TEST_F(SeeThrough, OnASkyLevelTheUpperPartShowsTheSky)
{
    Resolve("sky 2\nhorizon 3\n");
    EXPECT_EQ(actorat[2][4], nullptr);
    EXPECT_NE(tilegrid[2][4] & TILE_ABOVE, 0);
    // Here the info word is kept, and although the occupant is gone the tile must not be used for
    // spawning.
    EXPECT_EQ(MapWord(PLANE_INFO, 2, 4), 13);
    EXPECT_FALSE(IsSpawnableTile(2, 4));
}

TEST_F(SeeThrough, WithoutAnAreaAroundItTakesTheLastArea)
{
    LoadTestPlanes(CompileTestMap(MapText("s  wall 5 info 13\n", "###\n#s#\n###\nP..\n")));
    PlaceWalls();
    ResolveInfoCode13();
    EXPECT_EQ(MapWord(PLANE_WALLS, 2, 3), 153);
    // Area numbers count up from code 108 as area 1, so 153 is area 153 - 107 = 46.
    EXPECT_EQ(AreaAtTile(2, 3), 46);
}

TEST_F(Walls, HazardTilesOnWallsGetTheUpperPartCode)
{
    // The four tiles separate the two conditions: the code is due only where a hazard sprite and a
    // wall share a tile, so a hazard on floor and another sprite on a wall both keep info 0.
    LoadTestPlanes(CompileTestMap(MapText("f  wall 1 sprite 140\ng  wall 108 sprite 192\n"
                                          "b  wall 1 sprite 281\nn  wall 1 sprite 144\n",
                                          "fgbnP\n")));
    PlaceWalls();
    FlagHazardTiles();
    EXPECT_EQ(MapWord(PLANE_INFO, 1, 2), INFO_UPPERWALL);
    EXPECT_EQ(MapWord(PLANE_INFO, 2, 2), 0) << "a hazard on open floor";
    EXPECT_EQ(MapWord(PLANE_INFO, 3, 2), INFO_UPPERWALL);
    EXPECT_EQ(MapWord(PLANE_INFO, 4, 2), 0) << "not a hazard";
}

TEST_F(Walls, LowMemoryFoldsValuesIntoSharedOnes)
{
    // Pairs with equal values are ones that must stay as they are, and a sprite turned into 0 is
    // dropped from the map.
    struct
    {
        int plane;
        uint16_t from;
        uint16_t to;
    } const cases[] = {
        {PLANE_WALLS, 3, 1},       {PLANE_WALLS, 5, 5},       {PLANE_WALLS, 24, 21},
        {PLANE_WALLS, 230, 21},    {PLANE_WALLS, 243, 21},    {PLANE_WALLS, 34, 101},
        {PLANE_WALLS, 102, 102},   {PLANE_WALLS, 155, 101},   {PLANE_WALLS, 71, 69},
        {PLANE_WALLS, 83, 83},     {PLANE_WALLS, 84, 83},     {PLANE_WALLS, 178, 177},
        {PLANE_WALLS, 165, 165},   {PLANE_WALLS, 167, 165},   {PLANE_WALLS, 233, 44},
        {PLANE_WALLS, 108, 108},   {PLANE_SPRITES, 42, 43},   {PLANE_SPRITES, 64, 43},
        {PLANE_SPRITES, 108, 324}, {PLANE_SPRITES, 137, 353}, {PLANE_SPRITES, 139, 0},
        {PLANE_SPRITES, 121, 121}, {PLANE_SPRITES, 413, 372}, {PLANE_SPRITES, 430, 390},
        {PLANE_SPRITES, 215, 211}, {PLANE_SPRITES, 216, 180}, {PLANE_SPRITES, 245, 209},
        {PLANE_SPRITES, 283, 266}, {PLANE_SPRITES, 302, 391}, {PLANE_SPRITES, 356, 394},
        {PLANE_SPRITES, 377, 0},   {PLANE_SPRITES, 378, 378},
    };
    for (const auto &c : cases)
    {
        // All cases reuse one tile, and each writes its own value before converting, so an earlier
        // result in the same plane does not carry over.
        MapWord(c.plane, 7, 9) = c.from;
        ConvertForLowMemory();
        EXPECT_EQ(MapWord(c.plane, 7, 9), c.to) << c.plane << ": " << c.from;
    }
}

TEST_F(Walls, EditionTurnsKeyDoorsIntoDoorsWithTheirKey)
{
    // The three arrays run in parallel. 94 to 97 all become door 101 and differ only in the key
    // sprite, 29 to 32, put on the same tile. 228 and 232 change their wall alone, and 229 stays
    // untouched.
    const uint16_t from[] = {94, 95, 96, 97, 228, 232, 229};
    const uint16_t wall[] = {101, 101, 101, 101, 230, 231, 229};
    const uint16_t sprite[] = {29, 30, 31, 32, 0, 0, 0};
    for (int i = 0; i < 7; i++)
    {
        MapWord(PLANE_WALLS, 10 + i, 20) = from[i];
    }
    ConvertForEdition();
    for (int i = 0; i < 7; i++)
    {
        EXPECT_EQ(MapWord(PLANE_WALLS, 10 + i, 20), wall[i]) << from[i];
        EXPECT_EQ(MapWord(PLANE_SPRITES, 10 + i, 20), sprite[i]) << from[i];
    }
}
} // namespace
