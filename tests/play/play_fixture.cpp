#include "play_fixture.h"

#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_in.h"
#include "core/kv_gamestate.h"
#include "core/kv_config.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

uint32_t testms = 0;

namespace
{
uint16_t planes[3][PLANEWORDS];
door_t testdoor;

uint32_t TestClock()
{
    return testms;
}

void TestSleep(uint32_t ms)
{
    testms += ms;
}
} // namespace

void SetTestTic(int32_t tic)
{
    SetGameClock(tic);
}

void PlayTest::SetUp()
{
    StartTestZones();
    StartViewSceneData();
    SetClockSource(TestClock, TestSleep);
    testms = 1000;
    SetGameClock(0);
    DefaultMainSettings();
    ResetActorLists();
    for (int32_t p = 0; p < 3; p++)
    {
        memset(planes[p], 0, sizeof(planes[p]));
        levelplanes[p] = planes[p];
    }
    memset(tilegrid, 0, sizeof(tilegrid));
    memset(actorat, 0, sizeof(actorat));
    memset(staticat, 0, sizeof(staticat));
    memset(activeareas, 0, sizeof(activeareas));
    memset(doors, 0, sizeof(doors));
    memset(eventkeystate, 0, sizeof(eventkeystate));
    memset(keystate, 0, sizeof(keystate));
    wallcells[0].which = WHICH_WALL;
    wallcells[0].flags = 0;
    levelfloors = 1;
    levelmaxz = 32;
    groundz = 0;
    levelloading = 0;
    gamestate = {};
    battleactive = 0;
    newgamestarted = 0;
    consoleplayer = 0;
    numplayers = 1;
    localplayer = nullptr;
    localplayerstate = &playerstates[0];
    for (playerstate_t &ps : playerstates)
    {
        ps = {};
    }
    for (actor_t *&a : playerobjects)
    {
        a = nullptr;
    }
    mousepresent = 0;
    mousedx = mousedy = 0;
    mousebuttons = mousebuttonmask = 0;
    joybuttons = 0;
    pausekeyhit = 0;
}

void PlayTest::TearDown()
{
    SetClockSource(nullptr, nullptr);
    for (int32_t p = 0; p < 3; p++)
    {
        levelplanes[p] = nullptr;
    }
    localplayer = nullptr;
}

void PlayTest::Room(const std::vector<std::string> &rows)
{
    for (size_t y = 0; y < rows.size(); y++)
    {
        for (size_t x = 0; x < rows[y].size(); x++)
        {
            const int32_t tx = static_cast<int32_t>(x);
            const int32_t ty = static_cast<int32_t>(y);
            switch (rows[y][x])
            {
            case '#':
                MapWord(PLANE_WALLS, tx, ty) = 1;
                tilegrid[tx][ty] = 1;
                actorat[tx][ty] = &wallcells[0];
                break;
            case '.':
                MapWord(PLANE_WALLS, tx, ty) = FIRSTAREACODE;
                break;
            case ',':
                MapWord(PLANE_WALLS, tx, ty) = FIRSTAREACODE + 1;
                break;
            case 'D':
                MapWord(PLANE_WALLS, tx, ty) = FIRSTAREACODE;
                testdoor = {};
                testdoor.which = WHICH_DOOR;
                testdoor.tilex = static_cast<uint8_t>(tx);
                testdoor.tiley = static_cast<uint8_t>(ty);
                testdoor.action = DOOR_CLOSED;
                doors[0] = &testdoor;
                doornum = 1;
                tilegrid[tx][ty] = TILE_DOOR | 0;
                actorat[tx][ty] = &testdoor;
                break;
            default:
                break;
            }
        }
    }
}

actor_t *PlayTest::Spawn(int32_t tilex, int32_t tiley, int32_t direction, int32_t player)
{
    ResetPlayerState(&playerstates[player]);
    SpawnPlayerObject(tilex, tiley, direction, player);
    return playerobjects[player];
}
