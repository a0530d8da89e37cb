#include "play_fixture.h"

#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_zone.h"
#include "kv_fakeclock.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
door_t testdoor;
} // namespace

void SetTestTic(int32_t tic)
{
    SetGameClock(tic);
}

void PlayTest::SetUp()
{
    StartViewSceneData();
    StartFakeClock(1000);
    SetGameClock(0);
    DefaultMainSettings();
    ResetGameGlobals();
    for (int32_t p = 0; p < 3; p++)
    {
        // Zone blocks, as a level load leaves them.
        if (levelplanes[p] != nullptr)
        {
            Z_Free(levelplanes[p]);
        }
        Z_Malloc(PLANEBYTES, PU_STATIC, &levelplanes[p]);
        memset(levelplanes[p], 0, PLANEBYTES);
    }
}

void PlayTest::TearDown()
{
    StopFakeClock();
    for (int32_t p = 0; p < 3; p++)
    {
        Z_Free(levelplanes[p]);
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
