/*
 * Checks how level files are read, by writing compiled rooms and hand-built byte images to a
 * temporary directory and loading them again. CompileRoom and WriteMaps make well-formed files,
 * while RawLevelFile, Words and FullPlane build files whose header, directory or run data must be
 * exact or deliberately wrong. ReadKORVMap leaves its result in globals such as levelplanes and
 * levelname, and GetNextMap and GetMapSong work on the map loaded last, so a load has to come
 * before them. The LevelFiles fixture resets the choice of level file before a test and goes back
 * to the starting directory after it.
 */
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "lib/mk_map.h"
#include "lib/mk_mapsrc.h"
#include "play/kv_battle.h"
#include "world/kv_mapfile.h"

namespace
{
// The low byte of an exit's info word is the map it leads to: 0xE205 gives 5 and 0xE40A gives 10.
// High byte 0xE2 marks the plain exit, 0xE4 the secret one.
const char *const roomtext = R"(
name     Test Room
slot     3
floor    1
ceiling  1
height   1
darkness 0
song     7
legend
#  wall 1
.  wall 108
P  wall 108 sprite 19
X  wall 108 sprite 107 info 0xE205   ; exit to map 5
S  wall 108 sprite 106 info 0xE40A   ; secret exit to map 10
end
grid
#####
#P.X#
#.S.#
#####
end
)";

// The slot argument replaces the slot given in the text, so one text can fill several slots of a
// file. A compile error is recorded as a test failure, but the map is still returned.
MkMap CompileRoom(const std::string &text, int slot)
{
    MkMap map;
    std::string error;
    EXPECT_TRUE(CompileMapText(text, "room", &map, &error)) << error;
    map.slot = slot;
    return map;
}

// Writes the maps into one level file in the temporary directory and returns its full path. The
// magic is a parameter because battle files carry another one.
std::string WriteMaps(const TempDir &dir, const char *name, const std::vector<MkMap> &maps,
                      const char *magic = "KVL")
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteLevelFile(magic, maps, &bytes, &error)) << error;
    std::string path = dir.File(name);
    // The string is built from a pair of iterators, which keeps the zero bytes that a C string
    // would stop at.
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Overwrites four bytes in place, low byte first. The string must already reach at least to at +
// 4.
void Put32(std::string &s, size_t at, uint32_t v)
{
    WriteLE32(reinterpret_cast<uint8_t *>(&s[at]), v);
}

// A level file with one map in slot 0 whose three planes are the given bytes.
std::string RawLevelFile(const std::string (&planes)[3], uint32_t tag = MK_RLEWTAG)
{
    // Header and directory start as zeros, so the slots not filled in below read as unused.
    std::string file(LEVELHEADERBYTES + NUMMAPS * MAPRECORDBYTES, '\0');
    // Four bytes are copied so that the zero after the letters becomes part of the magic.
    memcpy(&file[0], "KVL", 4);
    Put32(file, 4, LEVELFILEVERSION);
    size_t record = LEVELHEADERBYTES;
    Put32(file, record, 1);
    Put32(file, record + 8, tag);
    for (int i = 0; i < 3; i++)
    {
        // The offset is the file size before the plane is appended, so this must come before the
        // append. Offsets fill record bytes 16 to 27 and lengths bytes 28 to 39, one 32-bit value
        // per plane.
        Put32(file, record + 16 + 4 * i, static_cast<uint32_t>(file.size()));
        Put32(file, record + 28 + 4 * i, static_cast<uint32_t>(planes[i].size()));
        file += planes[i];
    }
    // The name needs no zero of its own, as the record was zeroed above.
    memcpy(&file[record + 40], "raw", 3);
    return file;
}

// Packs words low byte first, as the file stores them: 0x0102 becomes the bytes 02 01.
std::string Words(std::initializer_list<uint16_t> words)
{
    std::string s;
    for (uint16_t w : words)
    {
        s.push_back(static_cast<char>(w & 0xFF));
        s.push_back(static_cast<char>(w >> 8));
    }
    return s;
}

// A whole plane as one run of value.
std::string FullPlane(uint16_t value = 0)
{
    // A run is three words: tag, count, value. A plane of 16384 words thus takes six bytes in the
    // file.
    return Words({MK_RLEWTAG, static_cast<uint16_t>(PLANEWORDS), value});
}

struct LevelFiles : ::testing::Test
{
    void SetUp() override
    {
        StartTestZones();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        // Some tests change into the temporary directory. The starting one is remembered here and
        // restored in TearDown, which runs before dir is destroyed.
        startcwd = here;
        // The choice of level file lives in globals, and a choice left by an earlier test would
        // make the loaders read another file.
        battleactive = 0;
        gamelevelfile.usefile = 0;
        battlelevelfile.usefile = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(startcwd.c_str()), 0);
    }
    std::string Cwd()
    {
        char here[4096];
        return getcwd(here, sizeof(here)) != nullptr ? here : "";
    }
    TempDir dir;
    std::string startcwd;
};
} // namespace

TEST_F(LevelFiles, MapLoadsBackWithTheCompiledPlanes)
{
    MkMap room = CompileRoom(roomtext, 3);
    room.flags = 1;
    std::string path = WriteMaps(dir, "room.kvl", {room});
    ReadKORVMap(path.c_str(), 3);
    EXPECT_EQ(planewidth, 128);
    EXPECT_EQ(planeheight, 128);
    EXPECT_EQ(levelflags, 1);
    EXPECT_STREQ(levelname, "Test Room");
    for (int plane = 0; plane < 3; plane++)
    {
        ASSERT_NE(levelplanes[plane], nullptr);
        EXPECT_EQ(memcmp(levelplanes[plane], room.planes[plane].data(), PLANEBYTES), 0) << plane;
        // The planes carry a level tag, which is what lets the purge in the next test release
        // them.
        EXPECT_EQ(Z_BlockTag(levelplanes[plane]), PU_LEVELSTRUCT);
    }
    EXPECT_EQ(GetMapSong(), 7);
}

TEST_F(LevelFiles, ReloadAndLevelPurgeLeaveNoStalePlanes)
{
    std::string path = WriteMaps(dir, "room.kvl", {CompileRoom(roomtext, 0)});
    ReadKORVMap(path.c_str(), 0);
    // A second load over the first must replace the planes without harming the zone, which is
    // checked below.
    ReadKORVMap(path.c_str(), 0);
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    // The purge has to clear the loader's own pointers as well, or they would point at freed
    // memory.
    for (uint16_t *plane : levelplanes)
    {
        EXPECT_EQ(plane, nullptr);
    }
    EXPECT_EQ(Z_CheckZone(mainzone), nullptr);
    ReadKORVMap(path.c_str(), 0);
    EXPECT_EQ(GetNextMap(4, 3), 5);
}

TEST_F(LevelFiles, DirectoryListsTheUsedSlotsInOrder)
{
    // The maps are handed over as 17, then 3; the directory lists them by slot number, so 3 comes
    // first.
    std::string path =
        WriteMaps(dir, "two.kvl", {CompileRoom(roomtext, 17), CompileRoom(roomtext, 3)});
    maplist_t list;
    ReadMapDirectory(&list, path.c_str());
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.maps[0].mapnumber, 3);
    EXPECT_EQ(list.maps[1].mapnumber, 17);
    EXPECT_STREQ(list.maps[1].name, "Test Room");
}

TEST_F(LevelFiles, StoredNamesAreCutToTwentyThreeCharacters)
{
    std::string file = RawLevelFile({FullPlane(), FullPlane(), FullPlane()});
    // Twenty-four letters leave no closing zero among them. Both readers must cut the name at 23
    // and end it themselves.
    memset(&file[LEVELHEADERBYTES + 40], 'N', 24);
    WriteTextFile(dir.File("long.kvl"), file);
    ReadKORVMap(dir.File("long.kvl").c_str(), 0);
    EXPECT_EQ(std::string(levelname), std::string(23, 'N'));
    maplist_t list;
    ReadMapDirectory(&list, dir.File("long.kvl").c_str());
    EXPECT_EQ(std::string(list.maps[0].name), std::string(23, 'N'));
}

TEST(ExpandRLEW, RunsLiteralsAndBoundedEnds)
{
    struct Case
    {
        const char *what;
        std::string source;
        uint32_t tag;
        rlewresult_t result;
        std::vector<uint16_t> expected; // the words written
    };
    // In the first case 1 is copied, the run 0xFEFE, 2, 9 gives 9, 9, and 2 is copied. A run that
    // does not fit writes none of its words: after 1 there is room for three, so a run of four
    // leaves just {1}.
    const Case cases[] = {
        {"runs and literals", Words({1, 0xFEFE, 2, 9, 2}), 0xFEFE, RLEW_OK, {1, 9, 9, 2}},
        {"a run of 0 writes nothing",
         Words({0xFEFE, 0, 7, 1, 2, 3, 4}),
         0xFEFE,
         RLEW_OK,
         {1, 2, 3, 4}},
        {"a tag above 0xFFFF never matches",
         Words({0xFEFE, 2, 9, 8}),
         0x1FEFE,
         RLEW_OK,
         {0xFEFE, 2, 9, 8}},
        {"data ends early", Words({1, 2, 3}), 0xFEFE, RLEW_SHORT, {1, 2, 3}},
        {"a run without its count", Words({1, 2, 0xFEFE, 5}), 0xFEFE, RLEW_SHORT, {1, 2}},
        {"a run past the end", Words({1, 0xFEFE, 4, 6}), 0xFEFE, RLEW_OVERRUN, {1}},
        {"words after the end", Words({1, 2, 3, 4, 5}), 0xFEFE, RLEW_LONG, {1, 2, 3, 4}},
        {"an odd byte after the end", Words({1, 2, 3, 4}) + "x", 0xFEFE, RLEW_LONG, {1, 2, 3, 4}},
    };
    for (const Case &c : cases)
    {
        uint16_t out[5] = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
        // Starts at a count that no case expects, so a call that fails to set it is noticed.
        int32_t written = -1;
        // The plane is four words long; the fifth word shows nothing is written past it.
        rlewresult_t result =
            ExpandRLEW(reinterpret_cast<const uint8_t *>(c.source.data()),
                       static_cast<int32_t>(c.source.size()), out, 4, c.tag, &written);
        EXPECT_EQ(result, c.result) << c.what;
        // The count is an ASSERT so that the words are compared only when it is right.
        ASSERT_EQ(written, static_cast<int32_t>(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); i++)
        {
            EXPECT_EQ(out[i], c.expected[i]) << c.what << " word " << i;
        }
        EXPECT_EQ(out[4], 0x5A5A) << c.what;
    }
}

TEST_F(LevelFiles, VersionOnePointOneLoadsAndOnePointTwoIsRefused)
{
    std::string file = RawLevelFile({FullPlane(), FullPlane(), FullPlane()});
    // The version keeps its major number in the high byte and its minor number in the low one:
    // 0x101 is 1.1 and 0x102 is 1.2.
    Put32(file, 4, 0x101);
    WriteTextFile(dir.File("v11.kvl"), file);
    ReadKORVMap(dir.File("v11.kvl").c_str(), 0);
    EXPECT_STREQ(levelname, "raw");

    Put32(file, 4, 0x102);
    WriteTextFile(dir.File("v12.kvl"), file);
    EXPECT_FATAL(CheckLevelFile(dir.File("v12.kvl").c_str()),
                 "^The file '.*/v12.kvl' is a version 1.2 KVL file. The highest this version of "
                 "KORV can load is 1.1. \n");
}

TEST_F(LevelFiles, BadLevelFilesAreFatalWithTheirMessage)
{
    const std::string good = RawLevelFile({FullPlane(), FullPlane(), FullPlane()});
    // 200 bytes make 100 words, none of them a run, so the plane ends after 100 of its 16384
    // words.
    std::string shortplane(200, '\1');
    // After two literals 16382 words are left, and the run asks for 16383, one too many. The error
    // is reported at word 2, where the run would start.
    std::string overrun = Words({1, 2, MK_RLEWTAG, static_cast<uint16_t>(PLANEWORDS - 1), 0});
    struct Case
    {
        const char *what;
        std::string file;
        int mapnumber;
        const char *message;
    };
    // Each case changes one thing in a file that is otherwise good, or asks the good file for a
    // wrong map number, so the message can be tied to a single cause.
    std::vector<Case> cases = {
        {"bad magic", "KVX" + good.substr(3), 0,
         "^The file '.*/bad.kvl' is not a valid level file"},
        {"magic without its zero", "KVLC" + good.substr(4), 0,
         "^The file '.*/bad.kvl' is not a valid level file"},
        {"no header", "KVL", 0, "^The file '.*/bad.kvl' is not a valid level file"},
        {"directory cut short", good.substr(0, 3000), 0,
         "^The file '.*/bad.kvl' is not a valid level file"},
        {"version 0x102", good.substr(0, 4) + Words({0x102, 0}) + good.substr(8), 0,
         "is a version 1.2 KVL file"},
        {"RLEW overrun", RawLevelFile({FullPlane(), overrun, FullPlane()}), 0,
         "^ReadKORVMap: plane 1 of map 0 in .*/bad.kvl has a run past the end of the plane at "
         "word 2."},
        {"short plane", RawLevelFile({FullPlane(), FullPlane(), shortplane}), 0,
         "^ReadKORVMap: plane 2 of map 0 in .*/bad.kvl is short: its data ends after 100 of "
         "16384 words."},
        {"long plane", RawLevelFile({FullPlane() + Words({4}), FullPlane(), FullPlane()}), 0,
         "^ReadKORVMap: plane 0 of map 0 in .*/bad.kvl is long: data is left after its 16384 "
         "words."},
        {"plane over the length limit",
         RawLevelFile({FullPlane(), std::string(MAXPLANEBYTES + 2, '\0'), FullPlane()}), 0,
         "^ReadKORVMap: plane 1 of map 0 in .*/bad.kvl is 98306 bytes long, over the limit of "
         "98304."},
        {"map 100", good, 100, "^ReadKORVMap: map number 100 is outside 0..99."},
        {"map -1", good, -1, "^ReadKORVMap: map number -1 is outside 0..99."},
        {"empty slot", good, 1, "^ReadKORVMap: Tried to load a non existent map!"},
    };
    // The offset 4294967290 plus the length 6 is exactly 2 to the power 32, which wraps to 0 in 32
    // bits. A bounds check that adds the two in 32 bits would accept this plane.
    Case pastend = {"plane past the end", good, 0,
                    "^ReadKORVMap: plane 2 of map 0 in .*/bad.kvl at offset 4294967290, length 6 "
                    "lies outside the file"};
    // Plane offsets begin at byte 16 of the record, so 8 bytes further is the offset of plane 2.
    Put32(pastend.file, LEVELHEADERBYTES + 16 + 8, 0xFFFFFFFA);
    cases.push_back(pastend);
    for (const Case &c : cases)
    {
        WriteTextFile(dir.File("bad.kvl"), c.file);
        EXPECT_FATAL(ReadKORVMap(dir.File("bad.kvl").c_str(), c.mapnumber), c.message) << c.what;
    }
    EXPECT_FATAL(ReadKORVMap(dir.File("missing.kvl").c_str(), 0),
                 "^Error opening .*/missing.kvl: No such file or directory");
}

TEST_F(LevelFiles, NextMapComesFromTheExitTile)
{
    // The maps built from this text differ in their grids. They cover an exit code without the
    // exit sprite, the code 0xFF, and a map number one past the highest, 99.
    const std::string noexit = R"(
name n
slot 0
floor 1
ceiling 1
height 1
darkness 0
legend
.  wall 108
P  wall 108 sprite 19
F  wall 108 sprite 107 info 0xE2FF
B  wall 108 sprite 107 info 0xE264   ; map 100
W  wall 108 sprite 19 info 0xE201    ; an exit code without the exit sprite
end
)";
    std::string path = WriteMaps(
        dir, "exits.kvl",
        {CompileRoom(roomtext, 0), CompileRoom(noexit + "grid\nP.W\nend\n", 1),
         CompileRoom(noexit + "grid\nPF.\nend\n", 2), CompileRoom(noexit + "grid\nP.B\nend\n", 3)});

    // The grid starts at (1,2): the exit to map 5 is at (4,3), the secret exit at (3,4).
    ReadKORVMap(path.c_str(), 0);
    EXPECT_EQ(GetNextMap(4, 3), 5);
    EXPECT_EQ(GetNextMap(3, 4), 10);
    EXPECT_EQ(GetNextMap(2, 3), 5) << "not on an exit: the first exit in row order";
    // Coordinates outside the map are treated like a tile without an exit and must not be used to
    // index the planes.
    EXPECT_EQ(GetNextMap(-1, 400), 5);

    ReadKORVMap(path.c_str(), 2);
    // The exit at grid (1, 0) has the low byte 0xFF, which is returned as -1 and not as map 255.
    EXPECT_EQ(GetNextMap(2, 2), -1);

    // The messages take the map number from gamestate.level, not from the file slot. That is why
    // the last check loads slot 3 and still expects "map 1".
    gamestate.level = 1;
    ReadKORVMap(path.c_str(), 1);
    EXPECT_FATAL(GetNextMap(0, 0), "^GetNextMap : No exit tile on map 1. \n");
    ReadKORVMap(path.c_str(), 3);
    EXPECT_FATAL(GetNextMap(3, 2),
                 "^GetNextMap : The exit at 3,2 on map 1 leads to map 100, outside 0..99. \n");
}

TEST_F(LevelFiles, SongIsTheFirstSongIconOfRowZero)
{
    std::string path = WriteMaps(dir, "room.kvl", {CompileRoom(roomtext, 0)});
    ReadKORVMap(path.c_str(), 0);
    // The loaded info plane is edited in place, so the file need not be written again for each
    // arrangement.
    uint16_t *info = levelplanes[PLANE_INFO];
    EXPECT_EQ(GetMapSong(), 7);
    info[0] = 0;
    // The low byte is the song: 0x2A is 42. The icon at index 20 would give 3, but the search
    // stops at the first one.
    info[9] = 0xBA2A;
    info[20] = 0xBA03;
    EXPECT_EQ(GetMapSong(), 42);
    info[9] = 0;
    info[20] = 0;
    info[128 + 5] = 0xBA05; // row 1 does not count
    // Row 0 now holds no icon, and the song falls back to 0.
    EXPECT_EQ(GetMapSong(), 0);
}

TEST_F(LevelFiles, FileInUseFollowsTheChoices)
{
    MkMap episode = CompileRoom(roomtext, 0);
    MkMap battle = CompileRoom(roomtext, 0);
    battle.name = "Battle";
    // A different first info word gives each map different planes, so the checksums below can tell
    // which file was read, as the names do.
    battle.planes[PLANE_INFO][0] = 0xBA09;
    MkMap chosen = CompileRoom(roomtext, 0);
    chosen.name = "Chosen";
    chosen.planes[PLANE_INFO][0] = 0xBA0B;
    // The default level files are looked up by bare name in the current directory, so the test has
    // to stand where it writes them.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    WriteMaps(dir, "ASHFALL.KVL", {episode});
    WriteMaps(dir, "KORVCD.KVC", {battle}, "KVC");
    ASSERT_EQ(mkdir(dir.File("levels").c_str(), 0700), 0);
    WriteMaps(dir, "levels/mine.kvl", {chosen});

    struct Case
    {
        uint8_t battle;
        uint8_t usegame;
        uint8_t usebattle;
        const char *file;
        const char *map;
        uint16_t checksum;
    };
    // In a battle the battle choice applies if it is set, then the game choice, then KORVCD.KVC.
    // Outside a battle the battle choice is ignored and the fallback is ASHFALL.KVL.
    const Case cases[] = {
        {0, 0, 0, "ASHFALL.KVL", "Test Room", MapPlanesChecksum(episode)},
        {1, 0, 0, "KORVCD.KVC", "Battle", MapPlanesChecksum(battle)},
        {0, 1, 0, "mine.kvl", "Chosen", MapPlanesChecksum(chosen)},
        {1, 1, 0, "mine.kvl", "Chosen", MapPlanesChecksum(chosen)},
        {0, 0, 1, "ASHFALL.KVL", "Test Room", MapPlanesChecksum(episode)},
        {1, 0, 1, "mine.kvl", "Chosen", MapPlanesChecksum(chosen)},
    };
    // Both choices name the same file and are filled in once; the cases switch them on and off
    // through usefile alone.
    UL_CopyString(gamelevelfile.directory, "levels");
    UL_CopyString(gamelevelfile.filename, "mine.kvl");
    UL_CopyString(battlelevelfile.directory, "levels");
    UL_CopyString(battlelevelfile.filename, "mine.kvl");
    for (const Case &c : cases)
    {
        battleactive = c.battle;
        gamelevelfile.usefile = c.usegame;
        battlelevelfile.usefile = c.usebattle;
        std::string what = std::string(c.file) + " battle " + std::to_string(c.battle);
        char name[20];
        GetLevelFileName(name);
        EXPECT_STREQ(name, c.file) << what;
        LoadMapPlanes(0);
        EXPECT_STREQ(levelname, c.map) << what;
        maplist_t list;
        GetLevelList(&list);
        ASSERT_EQ(list.count, 1) << what;
        EXPECT_STREQ(list.maps[0].name, c.map) << what;
        EXPECT_EQ(GetMapChecksum(0), c.checksum) << what;
        // Reading a chosen file goes through its directory. If the loader stayed there, the next
        // lookup by relative name would fail.
        EXPECT_EQ(Cwd(), dir.path) << what << ": back in the directory it started in";
    }

    // An empty directory reads from the current one.
    gamelevelfile.directory[0] = '\0';
    UL_CopyString(gamelevelfile.filename, "ASHFALL.KVL");
    // The last case left usefile at 0, and this direct call reads the file all the same: the flag
    // matters to the callers that pick a file.
    ReadKORVMapElsewhere(&gamelevelfile, 0);
    EXPECT_STREQ(levelname, "Test Room");
    EXPECT_EQ(Cwd(), dir.path);

    UL_CopyString(gamelevelfile.directory, "nowhere");
    EXPECT_FATAL(ReadKORVMapElsewhere(&gamelevelfile, 0),
                 "^ERROR : Can't change to alternate directory nowhere! \n");
}

TEST_F(LevelFiles, ChecksumIgnoresTheUsedFlagAndRefusesBadMapNumbers)
{
    std::string file = RawLevelFile({FullPlane(), FullPlane(), FullPlane()});
    // Writes the checksum field, at byte 4 of record 5, while the used flag at byte 0 stays 0. The
    // result is the low 16 bits of the field, so 0x12345678 reads as 0x5678.
    Put32(file, LEVELHEADERBYTES + 5 * MAPRECORDBYTES + 4, 0x12345678);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    WriteTextFile(dir.File("ASHFALL.KVL"), file);
    EXPECT_EQ(GetMapChecksum(5), 0x5678);
    EXPECT_EQ(GetMapChecksum(6), 0);
    EXPECT_FATAL(GetMapChecksum(100), "^GetMapChecksum: map number 100 is outside 0..99. \n");
}

TEST_F(LevelFiles, BattleLevelFileFromThePeerMustBeABareName)
{
    EXPECT_TRUE(SetBattleLevelFile("ARENA.KVC"));
    EXPECT_EQ(battlelevelfile.usefile, 1);
    EXPECT_STREQ(battlelevelfile.filename, "ARENA.KVC");
    // Thirteen characters is the longest name accepted; the fourteen in the refused list are one
    // too many.
    EXPECT_TRUE(SetBattleLevelFile("thirteen.kvc_"));
    EXPECT_STREQ(battlelevelfile.filename, "thirteen.kvc_");

    // The name must stand alone, so path separators of either kind and ".." are refused, as are
    // names that are too long or hold a control character.
    const char *refused[] = {
        "",
        "../ARENA.KVC",
        "..",
        "maps/ARENA.KVC",
        "/etc/passwd",
        "maps\\ARENA.KVC",
        "fourteen.kvc__",
        "bad\x01name",
    };
    for (const char *name : refused)
    {
        // Set again for each name, so that the 0 found afterwards shows that this refusal switched
        // the choice off. The file name accepted last stays as it was.
        battlelevelfile.usefile = 1;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(SetBattleLevelFile(name)) << name;
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("SetBattleLevelFile: refused the level file name"), std::string::npos)
            << name;
        EXPECT_EQ(battlelevelfile.usefile, 0) << name;
        EXPECT_STREQ(battlelevelfile.filename, "thirteen.kvc_") << name;
    }
}
