#include "play_fixture.h"

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "kv_fakeclock.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_playr.h"
#include "world/kv_place.h"

namespace
{
void PlaceNoPlayer(int32_t, int32_t, int32_t, int32_t)
{
}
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
}

void PlayTest::TearDown()
{
    StopFakeClock();
    localplayer = nullptr;
}

void PlayTest::Room(const std::vector<std::string> &rows)
{
    std::string grid;
    for (const std::string &row : rows)
    {
        grid += row + "\n";
    }
    // Each test places its own players, where it needs them.
    placespawners.playerobject = PlaceNoPlayer;
    BuildTestLevel(CompileTestMap(MapText(",  wall 109\nD  wall 90\n_  wall 0\n", grid)),
                   ProgramTempDir().path);
    placespawners = defaultplacespawners;
}

actor_t *PlayTest::Spawn(int32_t tilex, int32_t tiley, int32_t direction, int32_t player)
{
    ResetPlayerState(&playerstates[player]);
    SpawnPlayerObject(tilex, tiley, direction, player);
    return playerobjects[player];
}
