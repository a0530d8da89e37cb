/*
 * Checks the way from map texts and lump lists to finished data files and back. Short texts are
 * compiled in memory and looked at word by word, and the writers are given both good and bad
 * input. The data set tests compare the built files in KORV_DATA_DIR with a fresh compile of the
 * sources and load them through the game's own readers. Those readers leave a level in shared
 * globals such as levelplanes and levelname, so a test has to load a map before it asks about it,
 * and the tests that load game data start the zones first.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "lib/mk_data.h"
#include "lib/mk_map.h"
#include "lib/mk_mapsrc.h"
#include "lib/mk_wad.h"
#include "play/kv_playr.h"
#include "view/kv_bosslevel.h"
#include "world/kv_mapfile.h"

namespace
{
const std::string header = R"(name     Box
slot     4
floor    2
ceiling  3
height   1
darkness 5
fade     6
song     9
)";

// The text is compiled under the name "box", the prefix of the error messages. A failed compile is
// recorded and the map is returned as it stands, so the checks after it may fail too.
MkMap Compile(const std::string &text)
{
    MkMap map;
    std::string error;
    EXPECT_TRUE(CompileMapText(text, "box", &map, &error)) << error;
    return map;
}

// The counterpart of Compile: it expects a refusal and hands back the message. A text that
// compiles by mistake is printed whole.
std::string CompileError(const std::string &text)
{
    MkMap map;
    std::string error;
    EXPECT_FALSE(CompileMapText(text, "box", &map, &error)) << text;
    return error;
}

// Planes are stored row by row: tile (1,2) is word 2 * 128 + 1 = 257. The position is not checked,
// so callers keep x and y below MAPSIZE.
uint16_t At(const MkMap &map, int plane, int x, int y)
{
    return map.planes[plane][y * MAPSIZE + x];
}

std::string SourceDir()
{
    return std::string(KORV_SOURCE_DIR) + "/data";
}
} // namespace

TEST(MapText, GridGoesInsideItsBorderAndIconsIntoRowZero)
{
    // The grid is three wide and two high. With no origin given it starts at (1,2), which leaves
    // row 0 to the settings and row 1 and column 0 to the border.
    MkMap map = Compile(header + R"(
legend
#  wall 1     ; brick
.  wall 108
P  wall 108 sprite 19
X  wall 108 sprite 107 info 0xE205
end
grid
#P.
..X
end
)");
    EXPECT_EQ(map.slot, 4);
    EXPECT_EQ(map.name, "Box");
    // The grid's top-left is tile (1,2); the border ring runs from (0,1) to (4,4).
    EXPECT_EQ(At(map, PLANE_WALLS, 1, 2), 1);
    EXPECT_EQ(At(map, PLANE_SPRITES, 2, 2), 19);
    EXPECT_EQ(At(map, PLANE_WALLS, 2, 2), 108);
    EXPECT_EQ(At(map, PLANE_SPRITES, 3, 3), 107);
    EXPECT_EQ(At(map, PLANE_INFO, 3, 3), 0xE205);
    // The ring's top and bottom edges, at rows 1 and 4; the loop below takes the left and right
    // edges, columns 0 and 4.
    for (int i = 0; i <= 4; i++)
    {
        EXPECT_EQ(At(map, PLANE_WALLS, i, 1), 1) << i;
        EXPECT_EQ(At(map, PLANE_WALLS, i, 4), 1) << i;
    }
    for (int i = 1; i <= 4; i++)
    {
        EXPECT_EQ(At(map, PLANE_WALLS, 0, i), 1) << i;
        EXPECT_EQ(At(map, PLANE_WALLS, 4, i), 1) << i;
    }
    // One tile beyond the ring on the right and one below it must still be empty.
    EXPECT_EQ(At(map, PLANE_WALLS, 5, 2), 0);
    EXPECT_EQ(At(map, PLANE_WALLS, 1, 5), 0);

    // Settings become icon numbers at a fixed distance: floor 2 gives 179 + 2 = 181 and fade 6
    // gives 252 + 6 = 258. Floor 16 and fade 4 in the next test follow the same sums, 195 and 256.
    const uint16_t walls[4] = {181, 200, 221, 258}; // floor 2, ceiling 3, darkness 5, fade 6
    const uint16_t sprites[5] = {90, 0, 104, 0, 0}; // 1 floor, no horizon, no fog, no lights
    for (int x = 0; x < 5; x++)
    {
        // Row 0 has four wall icons but five sprite icons, so the wall list is shorter than the
        // loop.
        if (x < 4)
        {
            EXPECT_EQ(At(map, PLANE_WALLS, x, 0), walls[x]) << x;
        }
        EXPECT_EQ(At(map, PLANE_SPRITES, x, 0), sprites[x]) << x;
    }
    // The low byte is the song, 9 from the header; the high byte is 0xBA.
    EXPECT_EQ(At(map, PLANE_INFO, 0, 0), 0xBA09);
}

TEST(MapText, SkyFogAndOriginSettings)
{
    // This text has its own settings instead of the shared header, since a sky takes the place of
    // the ceiling. It leaves out fade and song to show what the compiler fills in.
    MkMap map = Compile(R"(name Sky
slot 0
floor 16
sky 6
horizon 9
lightning on
height 16
darkness 7
fog on
border 0
origin 10 20
legend
P wall 108 sprite 274
end
grid
P
end
)");
    EXPECT_EQ(At(map, PLANE_WALLS, 0, 0), 195);
    EXPECT_EQ(At(map, PLANE_WALLS, 1, 0), 239);
    EXPECT_EQ(At(map, PLANE_WALLS, 3, 0), 256) << "fade 4 when none is given";
    EXPECT_EQ(At(map, PLANE_SPRITES, 0, 0), 457);
    EXPECT_EQ(At(map, PLANE_SPRITES, 1, 0), 450);
    EXPECT_EQ(At(map, PLANE_SPRITES, 2, 0), 105);
    EXPECT_EQ(At(map, PLANE_SPRITES, 4, 0), 377);
    // Without a song setting the low byte is 0.
    EXPECT_EQ(At(map, PLANE_INFO, 0, 0), 0xBA00);
    // With an origin the grid's first character lands on that very tile, here column 10 and row
    // 20.
    EXPECT_EQ(At(map, PLANE_SPRITES, 10, 20), 274);
    EXPECT_EQ(At(map, PLANE_WALLS, 9, 19), 0) << "border 0 draws no ring";
}

TEST(MapText, MistakesNameTheirLine)
{
    const std::string legend = "legend\n# wall 1\nP wall 108 sprite 19\nend\n";
    struct Case
    {
        std::string text;
        const char *error;
    };
    // Several cases sit right on a limit. Height 17 is one over, 0x10000 is the first value too
    // big for a word, and 24 letters are one more than a name may have. Origin 0 2 would put the
    // border at column -1, origin 1 1 would put it on the settings row, and 127 characters with a
    // border on both sides need 129 tiles. A grid row in a message counts from 0, so row 1 is the
    // second.
    const Case cases[] = {
        {header + legend + "grid\n#P\n#?\nend\n",
         "box:15: grid character '?' is not in the legend"},
        {header + legend + "grid\n#P#\n#P\nend\n",
         "box:15: grid row 1 is 2 characters wide, not 3"},
        {header + legend + "grid\n##\n", "box:14: the grid has no end"},
        {header + legend + "grid\n##\nend\n", "box:14: the grid has no player start"},
        {header + "legend\n# wall 1\n# wall 2\nend\n",
         "box:11: legend character '#' is given twice"},
        {header + "legend\n# wall 0x10000\nend\n", "box:10: wall takes a value from 0 to 0xFFFF"},
        {header + "legend\n# floor 1\nend\n", "box:10: legend fields are wall, sprite and info"},
        {header + "height 17\n", "box:9: height takes one number from 1 to 16"},
        {header + "fog maybe\n", "box:9: fog takes on or off"},
        {header + "colour red\n", "box:9: unknown setting \"colour\""},
        {header + "sky 1\n" + legend + "grid\nP\nend\n", "either a ceiling or a sky"},
        {"name n\nslot 0\nfloor 1\nsky 1\nheight 1\ndarkness 0\n" + legend + "grid\nP\nend\n",
         "a sky needs a horizon"},
        {header + "horizon 2\n" + legend + "grid\nP\nend\n", "horizon and lightning go with a sky"},
        {header + "fog on\nlightsource on\n" + legend + "grid\nP\nend\n",
         "light sourcing cannot be used with fog"},
        {header + legend, "the map has no grid"},
        {header + "name " + std::string(24, 'n') + "\n", "the name must be 1 to 23 characters"},
        {header + "origin 0 2\n" + legend + "grid\nP\nend\n", "does not fit the map"},
        {header + "origin 1 1\n" + legend + "grid\nP\nend\n", "does not fit the map"},
        {header + legend + "grid\n" + std::string(127, 'P') + "\nend\n", "does not fit the map"},
    };
    for (const Case &c : cases)
    {
        std::string error = CompileError(c.text);
        // A part of the message is enough, so the cases written without "box:" and a number do not
        // check which line is named.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(LevelFileWriter, CompressionRoundTripsEveryPlane)
{
    std::vector<uint16_t> plane(PLANEWORDS);
    // The first 5000 words are one long run. After that every index divisible by 7 holds the tag
    // itself, such as 5005, and the words between come in runs of at most three.
    for (int i = 0; i < PLANEWORDS; i++)
    {
        // Long runs, short runs, lone words and words equal to the tag.
        plane[i] = static_cast<uint16_t>(i < 5000 ? 1 : i % 7 == 0 ? MK_RLEWTAG : (i / 3) % 5);
    }
    std::vector<uint8_t> packed = CompressRLEW(plane.data(), PLANEWORDS, MK_RLEWTAG);
    // The long run alone has to save more than the words equal to the tag cost, so the result must
    // come out smaller than the plain plane.
    EXPECT_LT(packed.size(), static_cast<size_t>(PLANEBYTES));
    std::vector<uint16_t> out(PLANEWORDS);
    int32_t written = 0;
    // The game's own expander undoes the packing, so the writer is held to the format that the
    // game reads and not to a second copy of its own rules.
    EXPECT_EQ(ExpandRLEW(packed.data(), static_cast<int32_t>(packed.size()), out.data(), PLANEWORDS,
                         MK_RLEWTAG, &written),
              RLEW_OK);
    EXPECT_EQ(out, plane);
}

TEST(LevelFileWriter, ChecksumIsTheCrc16OfThePlanes)
{
    MkMap map;
    for (std::vector<uint16_t> &plane : map.planes)
    {
        plane.assign(PLANEWORDS, 0);
    }
    // The first word of the first plane and the last word of the last plane are set, so a checksum
    // that left out a plane or stopped short at either end would give another value.
    map.planes[0][0] = 0x1234;
    map.planes[2][PLANEWORDS - 1] = 0xBEEF;
    // CRC-16/ARC of the three planes' little-endian bytes.
    EXPECT_EQ(MapPlanesChecksum(map), 0x2E81);
}

TEST(LevelFileWriter, RefusesMapsThatDoNotFit)
{
    MkMap map;
    for (std::vector<uint16_t> &plane : map.planes)
    {
        plane.assign(PLANEWORDS, 0);
    }
    std::vector<uint8_t> out;
    std::string error;
    // The first number past the range. Each step below first makes the slot valid again, so that
    // one mistake at a time is left to be refused.
    map.slot = 100;
    EXPECT_FALSE(WriteLevelFile("KVL", {map}, &out, &error));
    EXPECT_NE(error.find("slot 100 is outside 0..99"), std::string::npos) << error;
    map.slot = 2;
    // The same map twice, which makes slot 2 a duplicate.
    EXPECT_FALSE(WriteLevelFile("KVL", {map, map}, &out, &error));
    EXPECT_NE(error.find("slot 2 is used twice"), std::string::npos) << error;
    EXPECT_FALSE(WriteLevelFile("KVX", {map}, &out, &error));
    // This comes last because it spoils the map for any further use.
    map.planes[1].resize(10);
    EXPECT_FALSE(WriteLevelFile("KVL", {map}, &out, &error));
    EXPECT_NE(error.find("plane 1 does not hold 128 x 128 words"), std::string::npos) << error;
}

TEST(ArchiveLayout, RulesTheGameReliesOn)
{
    // The smallest list that keeps the rules: empty markers and pictures of a single byte. The
    // layout check goes by names and order, so real pictures are not needed.
    std::vector<MkLump> walls = {{"WALLSTRT", {}}};
    for (int i = 1; i <= 74; i++)
    {
        walls.push_back({"WALL" + std::to_string(i), {1}});
    }
    walls.push_back({"EXITSTRT", {}});
    walls.push_back({"EXIT1", {1}});
    walls.push_back({"EXIT2", {1}});
    walls.push_back({"ELEVSTRT", {}});
    for (int i = 1; i <= 8; i++)
    {
        walls.push_back({"ELEV" + std::to_string(i), {1}});
    }
    std::string error;
    EXPECT_TRUE(CheckArchiveLayout(walls, &error)) << error;
    std::vector<MkLump> withpal = walls;
    withpal.push_back({"PAL", {}});
    // Lumps may follow the wall range freely, and a list without any wall range is accepted as
    // well.
    EXPECT_TRUE(CheckArchiveLayout(withpal, &error)) << error;
    EXPECT_TRUE(CheckArchiveLayout({{"PAL", {}}}, &error)) << "no wall range yet";

    struct Case
    {
        const char *what;
        std::vector<MkLump> lumps;
        const char *error;
    };
    std::vector<Case> cases = {
        {"lower case", {{"pal", {}}}, "lump name \"pal\" is not 1 to 8 upper-case characters"},
        {"nine characters", {{"COLORMAPS", {}}}, "\"COLORMAPS\" is not 1 to 8"},
        {"empty name", {{"", {}}}, "is not 1 to 8"},
        {"twice", {{"PAL", {}}, {"PAL", {}}}, "lump name \"PAL\" is used twice"},
    };
    // Each of these cases copies the good list and breaks it in one place. Here a lump put in
    // front moves WALLSTRT from 0 to 1.
    Case notfirst = {"walls not first", walls, "needs \"WALLSTRT\" as lump 0"};
    notfirst.lumps.insert(notfirst.lumps.begin(), MkLump{"PAL", {}});
    // A lump put in at index 10 moves EXITSTRT from 75 to 76, so the marker is missing where it is
    // looked for.
    Case gap = {"a lump inside the range", walls, "needs \"EXITSTRT\" as lump 75"};
    gap.lumps.insert(gap.lumps.begin() + 10, MkLump{"PAL", {}});
    // Dropping ELEV8 leaves seven pictures after the last marker where eight must follow.
    Case cut = {"range cut short", walls, "the wall range after \"ELEVSTRT\" is incomplete"};
    cut.lumps.pop_back();
    cases.push_back(notfirst);
    cases.push_back(gap);
    cases.push_back(cut);
    for (const Case &c : cases)
    {
        EXPECT_FALSE(CheckArchiveLayout(c.lumps, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DataSet, EveryMapLoadsBackWithItsCompiledPlanes)
{
    StartTestZones();
    for (const MkLevelFile &file : mklevelfiles)
    {
        std::vector<MkMap> maps;
        std::string error;
        // The sources are compiled afresh and held against the built file, so a map edited without
        // building the data again fails here.
        ASSERT_TRUE(CompileMapDirectory(SourceDir() + "/" + file.sourcedir, &maps, &error))
            << error;
        ASSERT_FALSE(maps.empty()) << file.filename;
        std::string path = std::string(KORV_DATA_DIR) + "/" + file.filename;
        maplist_t list;
        ReadMapDirectory(&list, path.c_str());
        ASSERT_EQ(list.count, static_cast<int>(maps.size())) << file.filename;
        for (size_t i = 0; i < maps.size(); i++)
        {
            const MkMap &map = maps[i];
            // The directory must list the maps in the order in which the compiler returned them,
            // as both lists are walked with the same index.
            EXPECT_EQ(list.maps[i].mapnumber, map.slot);
            // Loads the level into the shared globals. The name, plane and song checks below read
            // those, so each pass has to load its map first.
            ReadKORVMap(path.c_str(), map.slot);
            EXPECT_EQ(levelname, map.name);
            for (int plane = 0; plane < 3; plane++)
            {
                EXPECT_EQ(memcmp(levelplanes[plane], map.planes[plane].data(), PLANEBYTES), 0)
                    << file.filename << " slot " << map.slot << " plane " << plane;
            }
            // The song is the low byte of the first info word.
            EXPECT_EQ(GetMapSong(), map.planes[PLANE_INFO][0] & 0xFF);
            maprecord_t record;
            ReadMapRecord(path.c_str(), map.slot, &record);
            // The checksum stored in the file's record must equal the one worked out from the
            // compiled planes.
            EXPECT_EQ(record.checksum, MapPlanesChecksum(map));
        }
    }
}

TEST(DataSet, EpisodeLeadsThroughEveryMapToTheEnd)
{
    StartTestZones();
    std::string path = std::string(KORV_DATA_DIR) + "/ASHFALL.KVL";
    maplist_t list;
    ReadMapDirectory(&list, path.c_str());
    auto inlist = [&list](int map)
    {
        for (int i = 0; i < list.count; i++)
        {
            if (list.maps[i].mapnumber == map)
            {
                return true;
            }
        }
        return false;
    };
    std::vector<int> visited;
    int map = 0;
    // The walk stops at -1, at a slot the file does not have, or once it has made one visit more
    // than there are maps. That last limit turns a circle of maps into a list that is too long,
    // which fails below, instead of a loop without end.
    while (map != -1 && inlist(map) && visited.size() <= static_cast<size_t>(list.count))
    {
        visited.push_back(map);
        ReadKORVMap(path.c_str(), map);
        // The next map is found from the level just loaded, so the load has to come first.
        map = GetNextMap(-1, -1);
    }
    // The checks below load slots up to 7, which takes at least eight maps.
    ASSERT_GE(list.count, 8);
    std::vector<int> every(static_cast<size_t>(list.count));
    for (int i = 0; i < list.count; i++)
    {
        every[static_cast<size_t>(i)] = i;
    }
    // Visiting 0, 1, 2 and so on up to count - 1 shows at once that no map is skipped, repeated or
    // out of order.
    EXPECT_EQ(visited, every) << "every map in slot order";
    // The walk ends at the end of the game, or at the next level of the sequence.
    EXPECT_TRUE(map == -1 || map == list.count) << map;
    // The two boss levels follow the vault and lead on.
    for (int from : {5, 6, 7})
    {
        ReadKORVMap(path.c_str(), from);
        EXPECT_EQ(GetNextMap(-1, -1), from + 1) << "from map " << from;
    }

    ReadKORVMap(path.c_str(), 0);
    EXPECT_EQ(GetMapSong(), 1);
    ReadKORVMap(path.c_str(), 1);
    EXPECT_EQ(GetMapSong(), 2);
    ReadKORVMap(path.c_str(), 2);
    EXPECT_EQ(GetMapSong(), 3);
    ReadKORVMap((std::string(KORV_DATA_DIR) + "/KORVCD.KVC").c_str(), 0);
    EXPECT_EQ(GetMapSong(), 3);
}

// A story page is told before a boss level: the level it comes before holds what the page
// speaks of.
TEST(DataSet, EachStoryPageComesBeforeALevelThatHoldsWhatItTellsOf)
{
    // Each case ties a piece of a page's text, line break included, to tile values of which one
    // must be on the map. Rewording a page or breaking its lines elsewhere means changing the
    // words here too.
    const struct
    {
        const char *words;
        const char *what;
        int plane;
        std::vector<uint16_t> values;
        bool sidebyside; // two of them on neighbouring tiles
    } cases[] = {
        {"pair\nof ominous wooden doors", "two wooden doors side by side", PLANE_WALLS, {91}, true},
        {"machinery",
         "walls of turning gear wheels or steam vents",
         PLANE_WALLS,
         {224, 242},
         false},
        {"undead", "piles of bones or skulls on stakes", PLANE_SPRITES, {34, 35}, false},
    };
    std::vector<MkMap> maps;
    std::string error;
    ASSERT_TRUE(CompileMapDirectory(SourceDir() + "/maps/episode", &maps, &error)) << error;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.words);
        // A boss level may have no page, so the null test has to come before the search in the
        // text.
        auto page = std::find_if(std::begin(bosslevels), std::end(bosslevels),
                                 [&c](const bosslevel_t &b)
                                 { return b.text != nullptr && std::strstr(b.text, c.words); });
        // Asserted because page is read right after this; the map found below is asserted for the
        // same reason.
        ASSERT_NE(page, std::end(bosslevels)) << "no story page tells of it";
        auto map = std::find_if(maps.begin(), maps.end(),
                                [page](const MkMap &m) { return m.slot == page->level; });
        ASSERT_NE(map, maps.end());
        // The bounds test comes first because the search for pairs also asks for x + 1 and y + 1,
        // which are 128 at the last column and row.
        auto is = [&c, &map](int x, int y)
        {
            return x < MAPSIZE && y < MAPSIZE &&
                   std::find(c.values.begin(), c.values.end(), At(*map, c.plane, x, y)) !=
                       c.values.end();
        };
        bool found = false;
        for (int y = 0; y < MAPSIZE; y++)
        {
            for (int x = 0; x < MAPSIZE; x++)
            {
                // Looking right and down is enough: a pair side by side is found from its left
                // tile, and one above the other from its upper tile.
                found = found || (is(x, y) && (!c.sidebyside || is(x + 1, y) || is(x, y + 1)));
            }
        }
        EXPECT_TRUE(found) << map->name << " has no " << c.what;
    }
}

// A player start's words in a map's legend say the way the game turns the player: "facing
// east" is the angle a start of that sprite value gives.
TEST(DataSet, EachPlayerStartFacesTheWayItsWordsSay)
{
    // Angles count 2048 to the circle, so a quarter turn is 512 and they grow from east through
    // north to west.
    const struct
    {
        const char *words;
        int32_t angle;
    } facings[] = {
        {"facing east", 0}, {"facing north", 512}, {"facing west", 1024}, {"facing south", 1536}};
    int32_t starts = 0;
    for (const char *dir : {"episode", "battle", "scenes"})
    {
        for (const auto &entry : std::filesystem::directory_iterator(SourceDir() + "/maps/" + dir))
        {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
            {
                int value = 0;
                // Lets through just the legend lines that give P a wall of 108 and a sprite from
                // 19 to 22, the four facings. A start written with other spacing still matches,
                // since a blank in the pattern takes any run of blanks.
                if (std::sscanf(line.c_str(), "P wall 108 sprite %d", &value) != 1 || value < 19 ||
                    value > 22)
                {
                    continue;
                }
                starts++;
                for (const auto &f : facings)
                {
                    if (line.find(f.words) != std::string::npos)
                    {
                        // The sprite value less 19 is the direction: 20 gives 1, which must be 512
                        // where the words say north. A start without such words is counted but not
                        // compared.
                        EXPECT_EQ(SpawnDirectionAngle(value - 19), f.angle)
                            << entry.path().filename().string() << ": " << line;
                    }
                }
            }
        }
    }
    // If the form of the legend lines changed, nothing would match and the loops would pass
    // without a single check; this makes that fail.
    EXPECT_GT(starts, 0);
}

TEST(DataSet, SameSourcesGiveTheSameBytes)
{
    TempDir a;
    TempDir b;
    std::string error;
    // Two builds into separate directories are compared with each other and with the files in
    // KORV_DATA_DIR, which therefore have to be built again after any change to the sources or the
    // makers.
    ASSERT_TRUE(MakeDataSet(a.path, SourceDir(), &error)) << error;
    ASSERT_TRUE(MakeDataSet(b.path, SourceDir(), &error)) << error;
    const char *files[] = {"ashfall.wad", "remote1.kvs", "ASHFALL.KVL", "KORVCD.KVC"};
    for (const char *name : files)
    {
        std::string first = ReadTextFile(a.File(name));
        // Without this, files that are all empty would count as equal.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadTextFile(b.File(name))) << name;
        EXPECT_EQ(first, ReadTextFile(std::string(KORV_DATA_DIR) + "/" + name)) << name;
    }
}

TEST(DataSet, TheGameFindsItsLumps)
{
    StartTestZones();
    quietstartup = 1;
    std::string wad = std::string(KORV_DATA_DIR) + "/ashfall.wad";
    std::string kvs = std::string(KORV_DATA_DIR) + "/remote1.kvs";
    // The list of file names ends with a null pointer. The two strings above own the characters
    // and must outlive the call.
    const char *files[] = {wad.c_str(), kvs.c_str(), nullptr};
    W_InitFiles(files);
    for (const char *name :
         {"pal", "tables", "colormap", "menucmap", "SHAPSTRT", "SHAPSTOP", "GUNSTART"})
    {
        // The names are given in lower case as well, though archive names must be upper case, so
        // the lookup has to ignore case.
        EXPECT_GE(W_FindLump(name), 0) << name;
    }
    // 256 entries of three bytes.
    EXPECT_EQ(W_LumpLength(W_GetNumForName("pal")), 768);
}

TEST(DataSet, ListShowsLumpsAndMaps)
{
    StartTestZones();
    TempDir dir;
    std::vector<uint8_t> archive =
        WriteArchive({{"WALLSTRT", {}}, {"PAL", std::vector<uint8_t>(768)}, {"X", {1, 2, 3}}});
    WriteTextFile(dir.File("fix.wad"), std::string(archive.begin(), archive.end()));
    std::string listing;
    std::string error;
    ASSERT_TRUE(ListDataFile(dir.File("fix.wad"), &listing, &error)) << error;
    // The listing is compared as a whole, column spacing included, so any change of its layout has
    // to be made here too.
    EXPECT_EQ(listing, "fix.wad: lump archive, 3 lumps\n"
                       "lump  name      size\n"
                       "   0  WALLSTRT  0\n"
                       "   1  PAL       768\n"
                       "   2  X         3\n");

    MkMap box = Compile(header + "legend\nP wall 108 sprite 19\nend\ngrid\nP\nend\n");
    // The second map is a copy with another slot, name and song: 0xBA0C has 0x0C, or 12, in its
    // low byte.
    MkMap other = box;
    other.slot = 12;
    other.name = "Another Box";
    other.planes[PLANE_INFO][0] = 0xBA0C;
    std::vector<uint8_t> level;
    // The maps are handed over with slot 12 before slot 4, while the listing expected below shows
    // slot 4 first.
    ASSERT_TRUE(WriteLevelFile("KVC", {other, box}, &level, &error)) << error;
    WriteTextFile(dir.File("fix.kvc"), std::string(level.begin(), level.end()));
    ASSERT_TRUE(ListDataFile(dir.File("fix.kvc"), &listing, &error)) << error;
    char expected[512];
    // The checksums are worked out here because they depend on the compiled planes; the rest of
    // the text is fixed.
    snprintf(expected, sizeof(expected),
             "fix.kvc: level file KVC version 1.1, 2 maps\n"
             "slot  name                     song  checksum\n"
             "   4  Box                         9  0x%04X\n"
             "  12  Another Box                12  0x%04X\n",
             MapPlanesChecksum(box), MapPlanesChecksum(other));
    EXPECT_EQ(listing, expected);

    WriteTextFile(dir.File("junk.bin"), "not a data file");
    EXPECT_FALSE(ListDataFile(dir.File("junk.bin"), &listing, &error));
    EXPECT_NE(error.find("is neither a lump archive nor a level file"), std::string::npos);
    // The same bytes that were listed as fix.wad are refused under this name, so the ending counts
    // as well as the content.
    WriteTextFile(dir.File("fix.lmp"), std::string(archive.begin(), archive.end()));
    EXPECT_FALSE(ListDataFile(dir.File("fix.lmp"), &listing, &error));
    EXPECT_NE(error.find("must be named *.wad or *.kvs"), std::string::npos);
}

TEST(DataSet, CommandLine)
{
    const char *usage[] = {"mkdata"};
    // Wrong usage gives 2, here for no arguments at all and below for an unknown flag; a run that
    // starts but fails gives 1.
    EXPECT_EQ(MkdataMain(1, const_cast<char **>(usage)), 2);
    const char *badflag[] = {"mkdata", "--lits", "x"};
    EXPECT_EQ(MkdataMain(3, const_cast<char **>(badflag)), 2);
    TempDir dir;
    std::string nosource = dir.File("nosource");
    // The first argument is the directory to write to and the second the sources. The source
    // directory is named but not created, so the arguments are well formed and the work itself
    // fails.
    const char *missing[] = {"mkdata", dir.path.c_str(), nosource.c_str()};
    EXPECT_EQ(MkdataMain(3, const_cast<char **>(missing)), 1);
}
