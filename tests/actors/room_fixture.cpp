#include "room_fixture.h"

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "kv_testlevel.h"
#include "kv_viewscene.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"

void RoomTest::SetUp()
{
    StartViewSceneData();
}

void RoomTest::Build(const std::string &legend, const std::string &grid,
                     const std::string &settings)
{
    std::string error;
    ASSERT_TRUE(LoadViewScene(MapText(legend, grid, settings), &error)) << error;
}

actor_t *RoomTest::Place(int32_t obclass, int32_t x, int32_t y)
{
    actor_t *a = GetNewActor();
    a->which = WHICH_ACTOR;
    a->obclass = obclass;
    a->x = a->drawx = x;
    a->y = a->drawy = y;
    a->tilex = static_cast<uint8_t>(x >> 16);
    a->tiley = static_cast<uint8_t>(y >> 16);
    a->z = groundz;
    a->flags = FL_SHOOTABLE | FL_SOLID;
    a->speed = 0x1000;
    a->hitpoints = 100;
    a->areanumber = static_cast<uint8_t>(AreaAtTile(a->tilex, a->tiley));
    if (const state_t *stand = ClassState(SK_STAND, obclass))
    {
        SetActorState(a, stand);
    }
    AddToAreaList(a);
    if (IsInsideMap(a->tilex, a->tiley))
    {
        actorat[a->tilex][a->tiley] = a;
    }
    return a;
}
