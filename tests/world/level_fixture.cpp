#include "level_fixture.h"

#include <cstring>
#include <unistd.h>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "core/kv_launch.h"
#include "lib/mk_mapsrc.h"
#include "lib/mk_viewart.h"
#include "lib/mk_wad.h"
#include "play/kv_battle.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "world/kv_cache.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

std::vector<MkLump> SampleArchiveLumps()
{
    std::string bytes = ReadTextFile(KORV_DATA_DIR "/ashfall.wad");
    std::vector<MkLump> lumps;
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at))) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 1))) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 2))) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 3))) << 24;
    };
    uint32_t count = le32(4);
    uint32_t directory = le32(8);
    for (uint32_t i = 0; i < count; i++)
    {
        size_t entry = directory + 16 * static_cast<size_t>(i);
        uint32_t position = le32(entry);
        uint32_t size = le32(entry + 4);
        std::string name(bytes, entry + 8, 8);
        name = name.substr(0, name.find('\0'));
        lumps.push_back({name, std::vector<uint8_t>(bytes.begin() + position,
                                                    bytes.begin() + position + size)});
    }
    return lumps;
}

std::vector<MkLump> TestArchiveLumps(int filler)
{
    std::vector<MkLump> lumps;
    for (int i = 0; i < filler; i++)
    {
        lumps.push_back({"FILL" + std::to_string(i), {1}});
    }
    struct
    {
        const char *marker;
        const char *prefix;
        int count;
    } const ranges[] = {{"WALLSTRT", "WALL", 74}, {"EXITSTRT", "EXIT", 2}, {"ELEVSTRT", "ELEV", 8}};
    for (const auto &range : ranges)
    {
        lumps.push_back({range.marker, {}});
        for (int i = 1; i <= range.count; i++)
        {
            lumps.push_back({std::string(range.prefix) + std::to_string(i), {2, 3}});
        }
    }
    // What the statics, the pre-cache, the loading screen and the play screen look up:
    // everything of the sample archive after its walls.
    std::vector<MkLump> sample = SampleArchiveLumps();
    bool afterwalls = false;
    for (MkLump &lump : sample)
    {
        afterwalls = afterwalls || lump.name == "PAL";
        if (afterwalls)
        {
            lumps.push_back(std::move(lump));
        }
    }
    return lumps;
}

void OpenTestArchive(const TempDir &dir, const std::vector<MkLump> &lumps, bool withsample)
{
    std::vector<uint8_t> bytes = WriteArchive(lumps);
    std::string path = dir.File("test.wad");
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
    quietstartup = 1;
    std::string sample = std::string(KORV_DATA_DIR) + "/ashfall.wad";
    const char *files[] = {path.c_str(), withsample ? sample.c_str() : nullptr, nullptr};
    W_InitFiles(files);
}

const wallrow_t wallrows[8] = {
    {1, 32, "WALLSTRT", 0, 0, true, false},     {36, 43, "WALLSTRT", -3, -3, true, false},
    {46, 46, "WALLSTRT", 28, -3, true, false},  {47, 48, "EXITSTRT", -46, -3, true, true},
    {49, 71, "WALLSTRT", -8, -3, true, false},  {72, 75, "ELEVSTRT", -71, -3, true, true},
    {76, 79, "ELEVSTRT", -71, -3, false, true}, {80, 89, "WALLSTRT", -16, -3, true, false},
};

const wallrow_t *RowFor(int v)
{
    for (const wallrow_t &row : wallrows)
    {
        if (v >= row.low && v <= row.high)
        {
            return &row;
        }
    }
    return nullptr;
}

MkMap CompileTestMap(const std::string &text)
{
    MkMap map;
    std::string error;
    EXPECT_TRUE(CompileMapText(text, "test", &map, &error)) << error;
    return map;
}

void LoadTestPlanes(const MkMap &map)
{
    for (int plane = 0; plane < 3; plane++)
    {
        if (levelplanes[plane] == nullptr)
        {
            Z_Malloc(PLANEBYTES, PU_LEVELSTRUCT, &levelplanes[plane]);
        }
        memcpy(levelplanes[plane], map.planes[plane].data(), PLANEBYTES);
    }
    planewidth = MAPSIZE;
    planeheight = MAPSIZE;
}

std::string MapText(const std::string &legend, const std::string &grid, const std::string &settings)
{
    std::string text = "name Test\nslot 0\nfloor 1\nheight 1\ndarkness 0\n";
    text += settings.find("sky") == std::string::npos ? "ceiling 1\n" : "";
    text += settings;
    text += "\nlegend\n#  wall 1\n.  wall 108\nP  wall 108 sprite 19\n" + legend + "\nend\n";
    text += "grid\n" + grid + "end\n";
    return text;
}

void ResetGameForTest()
{
    StartTestZones();
    InstallProgramCalls();
    memset(&gamestate, 0, sizeof(gamestate));
    gamestate.randomindex = -1;
    battleactive = 0;
    restoringgame = 0;
    newgamestarted = 0;
    demorecording = 0;
    demoplayback = 0;
    lowmemorymode = 0;
    networkgame = 0;
    numplayers = 1;
    tilestatsoption = 0;
    mapstatsoption = 0;
    gamelevelfile.usefile = 0;
    localplayer = nullptr;
    memset(playerobjects, 0, sizeof(playerobjects));
    memset(playerstates, 0, sizeof(playerstates));
    memset(actorvars, 0, sizeof(*actorvars));
    ResetActorLists();
    staticlisthead = staticlisttail = nullptr;
    memset(tilegrid, 0, sizeof(tilegrid));
    memset(actorat, 0, sizeof(actorat));
    memset(staticat, 0, sizeof(staticat));
    // Touchplates are counted until the touchplate module resets them with the level.
    touchplatecount = 0;
    memset(touchplateat, 0, sizeof(touchplateat));
}

void LevelTest::SetUp()
{
    ResetGameForTest();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    startcwd = here;
    OpenTestArchive(dir, TestArchiveLumps(3), true);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

void LevelTest::TearDown()
{
    CloseLogFiles();
    EXPECT_EQ(chdir(startcwd.c_str()), 0);
}

void LevelTest::UseMap(const MkMap &map)
{
    std::vector<uint8_t> bytes;
    std::string error;
    MkMap placed = map;
    placed.slot = gamestate.level;
    ASSERT_TRUE(WriteLevelFile("KVL", {placed}, &bytes, &error)) << error;
    WriteTextFile(dir.File("ASHFALL.KVL"), std::string(bytes.begin(), bytes.end()));
}

void LevelTest::Build(const std::string &text)
{
    UseMap(CompileTestMap(text));
    BuildLevel();
}
