#include "kv_viewscene.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "lib/mk_mapsrc.h"
#include "play/kv_playr.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_door.h"
#include "world/kv_mapfile.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{
door_t scenedoors[MAXDOORS];
pushwall_t scenepushwalls[MAXPUSHWALLS];
actor_t viewer;
int32_t doorlump = 0;

uint16_t &Plane(int32_t plane, int32_t x, int32_t y)
{
    return levelplanes[plane][y * MAPSIZE + x];
}

int32_t WallLump(int32_t v)
{
    return WallLumpForValue(v);
}

bool IsDoorValue(int32_t v)
{
    return (v >= 90 && v <= 93) || (v >= 98 && v <= 104) || (v >= 33 && v <= 35) ||
           (v >= 154 && v <= 156);
}

bool IsSolidValue(int32_t v)
{
    return WallLump(v) > 0;
}

int32_t WallValueAt(int32_t x, int32_t y)
{
    return x >= 0 && x < MAPSIZE && y >= 0 && y < MAPSIZE ? Plane(PLANE_WALLS, x, y) : 0;
}

void PlaceDoor(int32_t x, int32_t y)
{
    door_t &d = scenedoors[doornum];
    d = {};
    d.which = 3;
    d.tilex = static_cast<uint8_t>(x);
    d.tiley = static_cast<uint8_t>(y);
    d.basetexture = static_cast<int16_t>(doorlump);
    d.sidepic = static_cast<int16_t>(W_GetNumForName("SIDE8"));
    d.alttexture = static_cast<int16_t>(W_GetNumForName("ABOVEW3"));
    d.eindex = -1;
    bool ns = IsSolidValue(WallValueAt(x, y - 1)) && IsSolidValue(WallValueAt(x, y + 1));
    d.vertical = ns ? 1 : 0;
    uint16_t position = Plane(PLANE_INFO, x, y);
    d.position = position;
    d.action = position == 0 ? DOOR_CLOSED : DOOR_OPENING;
    d.texture = static_cast<int16_t>(d.basetexture + ((position + 1) >> 13));
    tilegrid[x][y] = TILE_DOOR | static_cast<uint16_t>(doornum);
    doors[doornum] = &d;
    doornum++;
}

// Walls beside a door on its axis show the door's side picture.
void MarkDoorSides()
{
    for (int32_t i = 0; i < doornum; i++)
    {
        const door_t &d = *doors[i];
        int32_t sides[2][2] = {{d.tilex, d.tiley - 1}, {d.tilex, d.tiley + 1}};
        if (!d.vertical)
        {
            sides[0][0] = d.tilex - 1;
            sides[0][1] = d.tiley;
            sides[1][0] = d.tilex + 1;
            sides[1][1] = d.tiley;
        }
        for (const auto &s : sides)
        {
            uint16_t &w = tilegrid[s[0]][s[1]];
            if (w != 0 && !(w & TILE_DOOR))
            {
                w |= TILE_MASKED;
            }
            else if (w & TILE_DOOR)
            {
                scenedoors[i].flags |= DOORF_LINKED;
            }
        }
    }
}

void PlacePushWall(int32_t x, int32_t y, int32_t sprite)
{
    static const int32_t dirs[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                       {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};
    pushwall_t &p = scenepushwalls[pwallnum];
    p = {};
    p.which = 4;
    p.dir = static_cast<uint8_t>(sprite == 80 ? 8 : sprite - 72);
    p.num = static_cast<uint8_t>(pwallnum);
    p.speed = 2;
    p.texture = static_cast<int16_t>(tilegrid[x][y] & ~TILE_ABOVE);
    p.x = (x << 16) + 0x8000;
    p.y = (y << 16) + 0x8000;
    int32_t offset = Plane(PLANE_INFO, x, y);
    if (offset != 0 && p.dir < 8)
    {
        p.state = PW_PUSHED;
        p.x += dirs[p.dir][0] * offset * 256;
        p.y += dirs[p.dir][1] * offset * 256;
        p.tilex = static_cast<uint8_t>(p.x >> 16);
        p.tiley = static_cast<uint8_t>(p.y >> 16);
        tilegrid[x][y] = 0;
    }
    else
    {
        p.state = PW_IDLE;
        p.tilex = static_cast<uint8_t>(x);
        p.tiley = static_cast<uint8_t>(y);
        tilegrid[x][y] = static_cast<uint16_t>(p.texture) | TILE_PUSHWALL;
    }
    pushwalls[pwallnum] = &p;
    pwallnum++;
}

void PlaceScene(const MkMap &map)
{
    for (int32_t p = 0; p < 3; p++)
    {
        if (levelplanes[p] == nullptr)
        {
            Z_Malloc(PLANEBYTES, PU_STATIC, &levelplanes[p]);
        }
        memcpy(levelplanes[p], map.planes[p].data(), PLANEBYTES);
    }
    memset(tilegrid, 0, sizeof(tilegrid));
    memset(mapseen, 0, sizeof(mapseen));
    memset(tilevisible, 0, sizeof(tilevisible));
    doornum = 0;
    pwallnum = 0;
    uint16_t height = Plane(PLANE_SPRITES, 0, 0);
    levelfloors = height >= 450 ? height - 441 : height - 89;
    levelmaxz = 64 * levelfloors - 32;
    groundz = levelmaxz - 32;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (y == 0 && x < 4)
            {
                continue;
            }
            int32_t v = Plane(PLANE_WALLS, x, y);
            int32_t lump = WallLump(v);
            if (lump > 0)
            {
                uint16_t info = Plane(PLANE_INFO, x, y);
                if ((v == 47 || v == 48) && info == 0)
                {
                    Plane(PLANE_INFO, x, y) = info = 21;
                }
                tilegrid[x][y] = static_cast<uint16_t>(lump | (info != 0 ? TILE_ABOVE : 0));
            }
        }
    }
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (!(y == 0 && x < 4) && IsDoorValue(Plane(PLANE_WALLS, x, y)))
            {
                PlaceDoor(x, y);
            }
        }
    }
    MarkDoorSides();
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t s = Plane(PLANE_SPRITES, x, y);
            if (!(y == 0 && x < 5) && s >= 72 && s <= 80 && tilegrid[x][y] != 0 &&
                !(tilegrid[x][y] & TILE_DOOR))
            {
                // The push wall's own info word says how far it moved, not what stands above.
                tilegrid[x][y] &= static_cast<uint16_t>(~TILE_ABOVE);
                PlacePushWall(x, y, s);
            }
        }
    }
    SetupLightLevels();
    SetupLevelPlanes();
}
} // namespace

void StartViewSceneData()
{
    static bool started = false;
    if (started)
    {
        return;
    }
    started = true;
    if (!zonesstarted)
    {
        Z_StartZones(50000, 1000000);
    }
    quietstartup = 1;
    static const char archive[] = KORV_DATA_DIR "/ashfall.wad";
    const char *files[] = {archive, nullptr};
    W_InitFiles(files);
    InitViewTables();
    LoadColorMap();
    VL_SetupPage();
    doorlump = W_GetNumForName("RAMDOOR1");
}

bool LoadViewScene(const std::string &maptext, std::string *error)
{
    StartViewSceneData();
    MkMap map;
    if (!CompileMapText(maptext, "scene", &map, error))
    {
        return false;
    }
    PlaceScene(map);
    return true;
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
    return LoadViewScene(text.str(), error);
}

void ClearViewScene()
{
    memset(tilegrid, 0, sizeof(tilegrid));
    doornum = 0;
    pwallnum = 0;
    localplayer = nullptr;
}

sceneviewer_t ViewSceneStart()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t s = Plane(PLANE_SPRITES, x, y);
            if (!(y == 0 && x < 5) && s >= 19 && s <= 22)
            {
                return {(x << 16) + 0x8000, (y << 16) + 0x8000, (s - 19) * 512};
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
