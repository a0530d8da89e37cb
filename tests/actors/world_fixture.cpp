/*
 * Builds a level from map text and puts enemies on it by hand. Build resets the globals first, so
 * one test may call it repeatedly; Enemy links its actor into the current level's area list,
 * active list and tile grid, so it must come after Build.
 */
#include "world_fixture.h"

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"

void WorldTest::SetUp()
{
    StartViewSceneData();
    ResetGameGlobals();
}

void WorldTest::TearDown()
{
    woundless = 0;
    timelimitmode = 0;
    ResetGameGlobals();
}

void WorldTest::Build(const std::string &legend, const std::string &grid,
                      const std::string &settings)
{
    ResetGameGlobals();
    BuildTestLevel(CompileTestMap(MapText(legend, grid, settings)), ProgramTempDir().path);
    ASSERT_EQ(RunState, RUN_PLAYING);
    gravity = 30000;
}

actor_t *WorldTest::Enemy(int32_t obclass, int32_t tilex, int32_t tiley)
{
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = obclass;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    // Positions are 16.16 fixed point and 0x8000 is half a tile: tile 5 gives 0x58000.
    actor->x = (tilex << 16) + 0x8000;
    actor->y = (tiley << 16) + 0x8000;
    actor->z = groundz;
    actor->areanumber = static_cast<uint8_t>(AreaAtTile(tilex, tiley));
    actor->flags = FL_SHOOTABLE | FL_SOLID | FL_ACTIVE;
    // Read at the current difficulty, so a test must set that first; classes past the table get 0.
    actor->hitpoints = static_cast<int16_t>(
        obclass < HITPOINTCLASSES ? starthitpoints[gamestate.difficulty][obclass] : 0);
    actor->speed = 0x1000;
    const state_t *stand = ClassState(SK_STAND, obclass);
    SetActorState(actor, stand != nullptr ? stand : &states[S_LOWGUARD_STAND]);
    AddToAreaList(actor);
    AddToActiveList(actor);
    actorat[tilex][tiley] = actor;
    return actor;
}

int32_t IndexBeforeByte(bool (*wanted)(int32_t byte))
{
    for (int32_t index = 0; index < RANDOMTABLESIZE; index++)
    {
        // A draw steps the index before reading, hence the + 1; the mask wraps the last index to
        // byte 0.
        if (wanted(randombytes[(index + 1) & (RANDOMTABLESIZE - 1)]))
        {
            return index;
        }
    }
    // Marks the test failed but lets it run on with index 0.
    ADD_FAILURE() << "no such byte in the random table";
    return 0;
}
