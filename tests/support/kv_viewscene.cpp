#include "kv_viewscene.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "kv_testarchive.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "play/kv_playr.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_door.h"
#include "world/kv_mapfile.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{
actor_t viewer;
int32_t doorlump = 0;

// A door or push wall of the scene caught in motion: how many tics it has run (the distance
// asked for, to the next whole step).
struct scenemotion_t
{
    int32_t x, y;
    bool door;
    int32_t tics;
};

constexpr int32_t DOORSTEPTICS = 4096; // door position gained per tic
constexpr int32_t SLIDESTEP = 8;       // 1/256 tiles a push wall slides per tic (speed 2)

bool IsDoorValue(int32_t v)
{
    return (v >= 90 && v <= 104) || (v >= 33 && v <= 35) || (v >= 154 && v <= 156);
}

// Takes the scene's motions out of the info plane, where the level set-up would read them
// as trigger locks and touchplate links.
std::vector<scenemotion_t> TakeMotions(MkMap *map)
{
    std::vector<scenemotion_t> motions;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (y == 0 && x < 5)
            {
                continue;
            }
            size_t at = static_cast<size_t>(y * MAPSIZE + x);
            uint16_t &info = map->planes[PLANE_INFO][at];
            uint16_t sprite = map->planes[PLANE_SPRITES][at];
            if (info == 0)
            {
                continue;
            }
            if (IsDoorValue(map->planes[PLANE_WALLS][at]))
            {
                motions.push_back({x, y, true, (info + DOORSTEPTICS - 1) / DOORSTEPTICS});
                info = 0;
            }
            else if (sprite >= 72 && sprite <= 79)
            {
                motions.push_back({x, y, false, (info + SLIDESTEP - 1) / SLIDESTEP});
                info = 0;
            }
        }
    }
    return motions;
}

// Each door opens and each push wall slides through the game's own motion, started so that
// all of them have run their tics when the last tic ends.
void RunMotions(const std::vector<scenemotion_t> &motions)
{
    int32_t longest = 0;
    for (const scenemotion_t &m : motions)
    {
        longest = m.tics > longest ? m.tics : longest;
    }
    for (int32_t tic = 0; tic < longest; tic++)
    {
        for (const scenemotion_t &m : motions)
        {
            if (m.tics != longest - tic)
            {
                continue;
            }
            if (m.door)
            {
                OpenDoor(FindDoor(m.x, m.y));
            }
            else
            {
                ActivatePushWall(FindPushWall(m.x, m.y));
            }
        }
        RunDoors();
        RunPushWalls();
    }
}
} // namespace

void StartViewSceneData()
{
    // Every test ends with the colour maps given back: the first call of a test opens the
    // sample archive again, whatever the last test left open, as in a process of its own.
    if (ColorMapsLoaded())
    {
        return;
    }
    OpenLumpFiles({SampleArchivePath()});
    static bool started = false;
    if (!started)
    {
        started = true;
        InitViewTables();
        VL_SetupPage();
    }
    LoadColorMap();
    doorlump = W_GetNumForName("RAMDOOR1");
}

namespace
{
bool BuildScene(const std::string &maptext, bool withmotions, std::string *error)
{
    StartViewSceneData();
    MkMap map;
    if (!CompileTestMap(maptext, &map, error))
    {
        return false;
    }
    std::vector<scenemotion_t> motions;
    if (withmotions)
    {
        motions = TakeMotions(&map);
    }
    ResetGameGlobals();
    BuildTestLevel(map, ProgramTempDir().path);
    RunMotions(motions);
    return true;
}
} // namespace

bool LoadViewScene(const std::string &maptext, std::string *error)
{
    return BuildScene(maptext, true, error);
}

bool LoadViewSceneFile(const std::string &relativepath, std::string *error)
{
    std::ifstream in(std::string(KORV_SOURCE_DIR) + "/data/maps/" + relativepath);
    if (!in)
    {
        *error = "cannot open " + relativepath;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return BuildScene(text.str(), relativepath.rfind("scenes/", 0) == 0, error);
}

void ClearViewScene()
{
    ResetGameGlobals();
}

sceneviewer_t ViewSceneStart()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t s = MapWord(PLANE_SPRITES, x, y);
            if (!(y == 0 && x < 5) && s >= 19 && s <= 22)
            {
                return {(x << 16) + 0x8000, (y << 16) + 0x8000, SpawnDirectionAngle(s - 19)};
            }
        }
    }
    return {(64 << 16) + 0x8000, (64 << 16) + 0x8000, 0};
}

void PlaceViewer(int32_t x, int32_t y, int32_t angle)
{
    viewer = {};
    viewer.which = 2;
    viewer.x = x;
    viewer.y = y;
    viewer.tilex = static_cast<uint8_t>(x >> 16);
    viewer.tiley = static_cast<uint8_t>(y >> 16);
    viewer.z = groundz;
    viewer.angle = static_cast<int16_t>(angle);
    localplayer = &viewer;
    localplayerstate = &playerstates[0];
    localplayerstate->height = 25;
    localplayerstate->heightoffset = 0;
}

int32_t ViewSceneDoorLump()
{
    return doorlump;
}
