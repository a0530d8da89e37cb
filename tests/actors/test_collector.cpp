// The Eluders of the battle modes: where they are placed, who touches them, that their
// wandering keeps out of pits, and the look the GLUMFINN option gives them.
#include "actors/kv_actor.h"
#include "actors/kv_collector.h"
#include "actors/kv_states.h"
#include "actors/kv_thinks.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_mapfile.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"
#include "world_fixture.h"

namespace
{
// Area 1: tiles x 2..10, y 3..7; area 2 is the closet at (12, 3).
const char *const room = "#############\n"
                         "#P........#,#\n"
                         "#.........###\n"
                         "#.........###\n"
                         "#.........###\n"
                         "#.........###\n"
                         "#############\n";

// Positions are 16.16 fixed point, with the tile in the high half and 0x8000 as half a tile.
// Centre(4) gives 0x48000, and shifting that right by 16 gives tile 4 back.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// The tests call the spawn and think functions directly on a freshly built room, so no game loop
// runs between steps. The look option and the battle session are globals. TearDown resets them
// before the base class does its own work, or one test's battle would carry over into the next.
struct CollectorTest : WorldTest
{
    void SetUp() override
    {
        WorldTest::SetUp();
        Build(",  wall 109\n", room);
        battleviewcalls = {};
        glumfinnmode = 0;
    }
    void TearDown() override
    {
        glumfinnmode = 0;
        ClearBattleSession();
        WorldTest::TearDown();
    }

    // The count serves as the write index and ends as the number of points, so a call replaces the
    // earlier list. The points given must fit in the spawnpoints array.
    static void SetSpawnPoints(std::initializer_list<std::pair<int32_t, int32_t>> points)
    {
        spawnpointcount = 0;
        for (const auto &p : points)
        {
            spawnpoints[spawnpointcount].tilex = p.first;
            spawnpoints[spawnpointcount].tiley = p.second;
            spawnpointcount++;
        }
    }

    // The Eluder placed last, or null when none was.
    static actor_t *NewestEluder(const actor_t *before)
    {
        // The walk returns the first match from the head of the list. An Eluder already in
        // S_REMOVE still matches here, unlike in CountEluders, so the tests remove the old one
        // before they ask for a new one.
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == collectorobj && a != before)
            {
                return a;
            }
        }
        return nullptr;
    }

    static int32_t CountEluders()
    {
        int32_t n = 0;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            // The condition adds 0 or 1. A touched Eluder stays in the list in S_REMOVE until it
            // is taken out, so that state is left out of the count.
            n += a->obclass == collectorobj && a->state != &states[S_REMOVE];
        }
        return n;
    }

    // Dresses a guard up as a player: the class is changed, counter holds the player number and
    // playerobjects points at it. Enemy takes whole tiles, so the exact position is written
    // afterwards. The caller must put the class and playerobjects back before removing the actor.
    actor_t *Dog(int32_t number, int32_t x, int32_t y, bool scratching)
    {
        actor_t *dog = Enemy(lowguard, x >> 16, y >> 16);
        dog->obclass = player;
        dog->x = x;
        dog->y = y;
        dog->counter = static_cast<int16_t>(number);
        dog->state = scratching ? &states[S_DOG_SCRATCH] : &states[S_DOG_SCRATCH - 1];
        playerobjects[number] = dog;
        return dog;
    }
};

// The guard stands on the middle point, index 1. Start 0 finds (3, 4) free at once, start 1 passes
// over the guard to (7, 4), and start 2 takes (7, 4) directly.
TEST_F(CollectorTest, PlacementTakesTheFirstFreeSpawnPointFromARandomStart)
{
    SetSpawnPoints({{3, 4}, {5, 4}, {7, 4}});
    Enemy(lowguard, 5, 4);
    // Whatever the start, the occupied point is passed over in order, wrapping.
    const int32_t expected[3][2] = {{3, 4}, {7, 4}, {7, 4}};
    for (int32_t start = 0; start < 3; start++)
    {
        SCOPED_TRACE(start);
        // A table index whose byte gives this start.
        int32_t index = 0;
        for (; index < RANDOMTABLESIZE; index++)
        {
            SetGameRandomIndex(index);
            if (GameRandomByte() % 3 == start)
            {
                break;
            }
        }
        // Trying a byte in the search moved the random index on, so it is set back here. The spawn
        // then draws the very byte that gave this start.
        SetGameRandomIndex(index);
        SpawnCollectorAtRandom();
        actor_t *eluder = NewestEluder(nullptr);
        ASSERT_NE(eluder, nullptr);
        EXPECT_EQ(eluder->tilex, expected[start][0]);
        EXPECT_EQ(eluder->tiley, expected[start][1]);
        EXPECT_EQ(eluder->hitpoints, 500);
        EXPECT_EQ(eluder->speed, 0x3000);
        EXPECT_EQ(eluder->counter, 175);
        // Comparing the masked flags with the mask itself demands all four bits and ignores
        // whatever other flags are set.
        EXPECT_EQ(eluder->flags & 0x80800101u, 0x80800101u);
        EXPECT_EQ(eluder->state, &states[S_COLLECTOR_WANDER]);
        // The tile and the actor are both cleared, so that the next start meets the same single
        // occupied point and NewestEluder cannot return the old Eluder.
        actorat[eluder->tilex][eluder->tiley] = nullptr;
        RemoveObj(eluder);
    }
}

TEST_F(CollectorTest, FullSpawnPointsSendItToTheNearestFreeTileOrNowhere)
{
    struct
    {
        const char *name;
        int32_t tilex, tiley;
        bool placed;
    } const cases[] = {
        {"the nearest free tile of the start's area", 5, 5, true},
        {"a full area places none", 12, 3, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both points name the tile the guard stands on, so the search through the points fails
        // wherever it starts and the nearest-tile fallback has to decide. The closet at (12, 3) is
        // one tile, which the guard fills.
        SetSpawnPoints({{c.tilex, c.tiley}, {c.tilex, c.tiley}});
        actor_t *guard = Enemy(lowguard, c.tilex, c.tiley);
        const int32_t before = CountEluders();
        SpawnCollectorAtRandom();
        actor_t *eluder = NewestEluder(nullptr);
        if (!c.placed)
        {
            // The Eluder of the first case is still in the room, so the count is compared with the
            // one taken before the spawn and not with zero.
            EXPECT_EQ(CountEluders(), before);
            continue;
        }
        ASSERT_NE(eluder, nullptr);
        EXPECT_EQ(AreaAtTile(eluder->tilex, eluder->tiley), AreaAtTile(c.tilex, c.tiley));
        EXPECT_LE(std::abs(eluder->tilex - c.tilex), 1);
        EXPECT_LE(std::abs(eluder->tiley - c.tiley), 1);
        EXPECT_EQ(actorat[eluder->tilex][eluder->tiley], eluder);
        EXPECT_EQ(actorat[c.tilex][c.tiley], guard);
    }
}

// The random index must still be 10 afterwards. A draw would move it and so change the later
// random choices, even though nothing was placed.
TEST_F(CollectorTest, WithoutSpawnPointsNothingIsPlacedAndNothingDrawn)
{
    spawnpointcount = 0;
    SetGameRandomIndex(10);
    SpawnCollectorAtRandom();
    EXPECT_EQ(CountEluders(), 0);
    EXPECT_EQ(GetGameRandomIndex(), 10);
}

TEST_F(CollectorTest, ADogScratchingInReachScoresTheLowerPlayerFirst)
{
    // Reach along x includes 0xC000, three quarters of a tile, while 0xC001 is already outside it.
    // When both dogs qualify, player 0 scores although player 1 is nearer, at 0x4000 against
    // 0xC000.
    struct
    {
        const char *name;
        bool scratch0;
        int32_t dx0; // from the Eluder, in x
        bool scratch1;
        int32_t dx1;
        int32_t scorer; // -1 none
    } const cases[] = {
        {"both in reach", true, 0xC000, true, -0x4000, 0},
        {"the lower one out of reach", true, 0xC001, true, 0x4000, 1},
        {"the lower one not scratching", false, 0, true, 0x8000, 1},
        {"neither scratching", false, 0, false, 0, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        battleoptions_t o{};
        o.gravity = 30000;
        o.pointgoal = 21;
        o.friendlyfire = 1;
        PutBattleOptions(&o);
        StartBattleSession(BATTLE_ELUDER, 2);
        spawnpointcount = 0;
        SetSpawnPoints({{6, 6}});
        SpawnCollectorAtRandom();
        actor_t *eluder = NewestEluder(nullptr);
        ASSERT_NE(eluder, nullptr);
        spawnpointcount = 0; // no new one after the touch
        actor_t *const player0 = playerobjects[0];
        actor_t *dog0 = Dog(0, eluder->x + c.dx0, Centre(4), c.scratch0);
        actor_t *dog1 = Dog(1, eluder->x + c.dx1, Centre(4), c.scratch1);
        // The dogs are created on row 4, clear of the Eluder on row 6, and then moved to its y.
        // That leaves the x offset of the case as the sole distance between them.
        dog0->y = dog1->y = eluder->y;
        T_CollectorWander(eluder);
        EXPECT_EQ(teampoints[0], c.scorer == 0 ? 1 : 0);
        EXPECT_EQ(teampoints[1], c.scorer == 1 ? 1 : 0);
        EXPECT_EQ(eluder->state == &states[S_REMOVE], c.scorer >= 0);
        RemoveObj(eluder);
        // The player pointers are put back before the dogs are removed, so playerobjects does not
        // keep pointing at a removed actor.
        playerobjects[0] = player0;
        playerobjects[1] = nullptr;
        for (actor_t *dog : {dog0, dog1})
        {
            dog->obclass = lowguard; // only a stand-in for a player
            RemoveObj(dog);
        }
        ClearBattleSession();
    }
}

TEST_F(CollectorTest, WanderingNeverEntersAPit)
{
    // A band of pits across the room, the Eluder on the near side.
    for (int32_t y = 3; y <= 7; y++)
    {
        // An info word of 13 marks a pit. Columns 6 and 7 are filled over the room's full height,
        // which leaves the Eluder x 2 to 5 to wander in.
        MapWord(PLANE_INFO, 6, y) = 13;
        MapWord(PLANE_INFO, 7, y) = 13;
    }
    SetSpawnPoints({{4, 5}});
    SpawnCollectorAtRandom();
    actor_t *eluder = NewestEluder(nullptr);
    ASSERT_NE(eluder, nullptr);
    int32_t moves = 0;
    int32_t lastx = eluder->x;
    for (int32_t tic = 0; tic < 3000; tic++)
    {
        // The think is called directly, so the level time has to be moved on by hand.
        gamestate.leveltime = tic;
        T_CollectorWander(eluder);
        ASSERT_NE(MapWord(PLANE_INFO, eluder->tilex, eluder->tiley), 13) << "tic " << tic;
        // Counts the tics on which x changed. Without it, an Eluder that never moved would pass
        // the pit check too.
        moves += eluder->x != lastx;
        lastx = eluder->x;
    }
    EXPECT_GT(moves, 100) << "it wandered";
    EXPECT_EQ(eluder->state, &states[S_COLLECTOR_WANDER]) << "no doors: it wanders for ever";
}

TEST_F(CollectorTest, TheLookDecidesWhetherItSeeksDoors)
{
    for (uint8_t glum : {0, 1})
    {
        SCOPED_TRACE(glum);
        glumfinnmode = glum;
        SetSpawnPoints({{4, 5}});
        SpawnCollectorAtRandom();
        actor_t *eluder = NewestEluder(nullptr);
        ASSERT_NE(eluder, nullptr);
        EXPECT_EQ(eluder->state, &states[glum ? S_COLLECTOR_GLUMWANDER : S_COLLECTOR_WANDER]);
        // A counter of zero makes the next think leave the wandering state and set the counter to
        // 165. The plain look goes on to seek a door, while the glum look's door state still has
        // the wandering think.
        eluder->counter = 0;
        T_CollectorWander(eluder);
        EXPECT_EQ(eluder->state, &states[glum ? S_COLLECTOR_GLUMDOOR : S_COLLECTOR_DOOR]);
        EXPECT_EQ(eluder->counter, 165);
        EXPECT_EQ(eluder->state->think, glum ? TH_CollectorWander : TH_CollectorSeekDoor);
        actorat[eluder->tilex][eluder->tiley] = nullptr;
        RemoveObj(eluder);
    }
}
} // namespace
