#include "enemy_fixture.h"

#include "actors/kv_actor.h"
#include "actors/kv_spawn.h"
#include "core/kv_rand.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"
#include "play/kv_playr.h"

void EnemyTest::SetUp()
{
    StartViewSceneData();
    ResetGameGlobals();
}

void EnemyTest::TearDown()
{
    ResetGameGlobals();
}

void EnemyTest::Build(const std::string &legend, const std::string &grid,
                      const std::string &settings)
{
    BuildTestLevel(CompileTestMap(MapText(legend, grid, settings)), ProgramTempDir().path);
    ASSERT_NE(Player(), nullptr);
}

actor_t *EnemyTest::Player() const
{
    return playerobjects[0];
}

actor_t *EnemyTest::First(int32_t obclass) const
{
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass == obclass)
        {
            return a;
        }
    }
    return nullptr;
}

int32_t EnemyTest::Count(int32_t obclass) const
{
    int32_t n = 0;
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        n += a->obclass == obclass ? 1 : 0;
    }
    return n;
}

actor_t *EnemyTest::Stand(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                          const state_t *state)
{
    int32_t before = actorcount;
    SpawnStandingEnemy(obclass, tilex, tiley, direction, 0);
    EXPECT_GT(actorcount, before);
    actor_t *actor = newactor;
    if (state != nullptr)
    {
        SetActorState(actor, state);
    }
    return actor;
}

void EnemyTest::Tick(actor_t *actor, int32_t tics)
{
    for (int32_t i = 0; i < tics; i++)
    {
        ActorTick(actor);
    }
}

int32_t IndexBefore(bool (*pred)(const uint8_t *bytes))
{
    for (int32_t i = 0; i + 8 < RANDOMTABLESIZE; i++)
    {
        if (pred(&randombytes[i + 1]))
        {
            return i;
        }
    }
    return -1;
}

void SetRandomBefore(bool (*pred)(const uint8_t *bytes))
{
    int32_t index = IndexBefore(pred);
    ASSERT_GE(index, 0);
    SetGameRandomIndex(index);
}
