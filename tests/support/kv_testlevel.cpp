#include "kv_testlevel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_zone.h"
#include "kv_testsupport.h"
#include "lib/mk_mapsrc.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

std::string MapText(const std::string &legend, const std::string &grid, const std::string &settings)
{
    std::string text = "name Test\nslot 0\nfloor 1\nheight 1\ndarkness 0\n";
    text += settings.find("sky") == std::string::npos ? "ceiling 1\n" : "";
    text += settings;
    text += "\nlegend\n#  wall 1\n.  wall 108\nP  wall 108 sprite 19\n" + legend + "\nend\n";
    text += "grid\n" + grid + "end\n";
    return text;
}

bool CompileTestMap(const std::string &text, MkMap *map, std::string *error)
{
    return CompileMapText(text, "test", map, error);
}

MkMap CompileTestMap(const std::string &text)
{
    MkMap map;
    std::string error;
    EXPECT_TRUE(CompileTestMap(text, &map, &error)) << error;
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

void WriteTestLevelFile(const std::string &directory, const MkMap &map)
{
    std::vector<uint8_t> bytes;
    std::string error;
    MkMap placed = map;
    placed.slot = gamestate.level;
    ASSERT_TRUE(WriteLevelFile("KVL", {placed}, &bytes, &error)) << error;
    std::string path = (directory.empty() ? std::string(".") : directory) + "/ASHFALL.KVL";
    // Written aside and renamed: processes forked from one test read and write the same file.
    const std::string aside = path + "." + std::to_string(getpid());
    WriteTextFile(aside, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0) << path << ": " << strerror(errno);
}

namespace
{
// The game seeds its random numbers from the clock; a test's level starts them where a demo
// does, so what a test sees never hangs on the second it runs in.
void BuildLevelFromFixedRandom()
{
    const int32_t asked = gamestate.randomindex;
    if (asked == -1)
    {
        gamestate.randomindex = 0;
    }
    BuildLevel();
    gamestate.randomindex = asked;
}
} // namespace

void BuildTestLevel(const MkMap &map, const std::string &directory)
{
    WriteTestLevelFile(directory, map);
    if (directory.empty())
    {
        BuildLevelFromFixedRandom();
        return;
    }
    // The level file of a launcher choice: the game reads it from that directory.
    filechoice_t saved = gamelevelfile;
    ASSERT_LT(directory.size(), sizeof(gamelevelfile.directory));
    memset(&gamelevelfile, 0, sizeof(gamelevelfile));
    memcpy(gamelevelfile.directory, directory.data(), directory.size());
    memcpy(gamelevelfile.filename, "ASHFALL.KVL", 11);
    gamelevelfile.usefile = 1;
    BuildLevelFromFixedRandom();
    gamelevelfile = saved;
}
