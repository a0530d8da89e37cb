/*
 * Gives the player tests a fresh game on a fake clock, a room built from text, and recorders in
 * place of the game's notice and battle hooks. SetUp resets the globals, Room builds the level,
 * and Spawn then puts a player in it. The logs are globals that TearDown leaves as they are; only
 * the Record calls empty them.
 */
#include "play_fixture.h"

#include "actors/kv_actor.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "kv_fakeclock.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_contact.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "world/kv_place.h"

noticelog_t noticelog;
battlelog_t battlelog;

namespace
{
void PlaceNoPlayer(int32_t, int32_t, int32_t, int32_t)
{
}

int32_t RecordSound(int32_t sound, int32_t, int32_t)
{
    noticelog.sounds.push_back(sound);
    return 0;
}

int32_t RecordMessage(const char *text, int32_t)
{
    noticelog.messages.emplace_back(text);
    return 0;
}

void RecordNoWay()
{
    noticelog.noways++;
}

int32_t RecordEvent(int32_t event, int32_t player)
{
    // An event names no victim, so -1 fills that field.
    battlelog.events.push_back({event, player, -1});
    return battlelog.eventresult;
}

int32_t RecordKill(int32_t kind, int32_t killer, int32_t victim)
{
    battlelog.kills.push_back({kind, killer, victim});
    return 0;
}
} // namespace

void RecordBattleReports()
{
    // This also sets eventresult back to 0, so a test that wants another answer sets it after this
    // call.
    battlelog = {};
    battlereports = {RecordEvent, RecordKill};
}

void RecordNotices()
{
    noticelog = {};
    playernotices = {RecordSound, RecordMessage, RecordNoWay};
}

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
    // The pointer is global and would otherwise carry this test's actor into the next one.
    localplayer = nullptr;
    playernotices = defaultplayernotices;
    battlereports = defaultbattlereports;
}

void PlayTest::Room(const std::vector<std::string> &rows, const std::string &legend)
{
    std::string grid;
    for (const std::string &row : rows)
    {
        // Every row, the last included, ends in a newline.
        grid += row + "\n";
    }
    // Each test places its own players, where it needs them.
    placespawners.playerobject = PlaceNoPlayer;
    BuildTestLevel(CompileTestMap(MapText(",  wall 109\nD  wall 90\n_  wall 0\n" + legend, grid)),
                   ProgramTempDir().path);
    placespawners = defaultplacespawners;
}

actor_t *PlayTest::Spawn(int32_t tilex, int32_t tiley, int32_t direction, int32_t player)
{
    ResetPlayerState(&playerstates[player]);
    SpawnPlayerObject(tilex, tiley, direction, player);
    return playerobjects[player];
}
