// The tile buckets over the area lists: what a gather finds, that it follows every way an
// actor joins, leaves or moves, and that the actor step with them runs the world exactly as
// the whole-list walk does.
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "core/kv_rand.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world_fixture.h"

namespace
{
constexpr int32_t REACH = 0xC000;

struct ActorIndexTest : WorldTest
{
    void TearDown() override
    {
        actorindexenabled = true;
        WorldTest::TearDown();
    }
    static std::vector<actor_t *> Gather(int32_t area, int32_t x, int32_t y, int32_t max = 16)
    {
        actor_t *out[16];
        const int32_t count = GatherNearbyActors(area, x, y, REACH, out, max);
        if (count < 0)
        {
            return {nullptr};
        }
        return std::vector<actor_t *>(out, out + count);
    }
};

// Area 1 on the west, area 2 on the east, no wall between them.
const char *const tworooms = "##########\n"
                             "#....,,,,#\n"
                             "#P...,,,,#\n"
                             "#....,,,,#\n"
                             "##########\n";
const char *const tworoomslegend = ", wall 109\n";

TEST_F(ActorIndexTest, AGatherFindsTheActorsWithinReachOfItsAreaInListOrder)
{
    Build(tworoomslegend, tworooms);
    // Joined east first: the order of the list, not that of the tiles.
    actor_t *east = Enemy(lowguard, 4, 3);
    actor_t *west = Enemy(lowguard, 3, 3);
    actor_t *other = Enemy(lowguard, 7, 3); // area 2
    SyncActorIndex();
    const int32_t between = 4 << 16;
    const int32_t row = (3 << 16) + 0x8000;
    EXPECT_EQ(Gather(1, between, row), (std::vector<actor_t *>{east, west}));
    EXPECT_EQ(Gather(2, other->x, row), (std::vector<actor_t *>{other}));
    EXPECT_EQ(Gather(1, between, row, 1), (std::vector<actor_t *>{nullptr})) << "more than max";

    struct
    {
        const char *what;
        int32_t dx, dy;
        bool found;
    } const cases[] = {
        {"on the spot", 0, 0, true},
        {"just inside reach on x", REACH - 1, 0, true},
        {"at reach on x", REACH, 0, false},
        {"just inside reach on both, west and north", -(REACH - 1), -(REACH - 1), true},
        {"at reach on y", 0, -REACH, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        bool found = false;
        for (actor_t *a : Gather(1, west->x + c.dx, west->y + c.dy))
        {
            found = found || a == west;
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(ActorIndexTest, TheIndexFollowsJoiningMovingAndLeaving)
{
    Build(tworoomslegend, tworooms);
    SyncActorIndex();
    actor_t *a = Enemy(lowguard, 3, 3);
    // Joined before its position is written, as the player's placement does: still found.
    const int32_t farx = (5 << 16) + 0x8000, fary = (5 << 16) + 0x8000;
    a->x = farx;
    a->y = fary;
    EXPECT_EQ(Gather(1, farx, fary), (std::vector<actor_t *>{a}));

    // Written outside the actor step: the step's sync finds it there.
    SyncActorIndex();
    const int32_t x = (3 << 16) + 0x8000, y = (4 << 16) + 0x8000;
    a->x = x;
    a->y = y;
    EXPECT_TRUE(Gather(1, x, y).empty());
    SyncActorIndex();
    EXPECT_EQ(Gather(1, x, y), (std::vector<actor_t *>{a}));

    // A move tells the index, also one too long for its old tile to lie within reach.
    a->momx = 0x20000;
    a->momy = 0;
    CommitActorMove(a);
    EXPECT_TRUE(Gather(1, x, y).empty());
    EXPECT_EQ(Gather(1, x + 0x20000, y), (std::vector<actor_t *>{a}));

    // Across into area 2, then out of every list.
    a->momx = 0x10000;
    CommitActorMove(a);
    ASSERT_EQ(a->areanumber, 2);
    EXPECT_TRUE(Gather(1, a->x, a->y).empty());
    EXPECT_EQ(Gather(2, a->x, a->y), (std::vector<actor_t *>{a}));
    const int32_t lastx = a->x, lasty = a->y;
    RemoveObj(a);
    EXPECT_TRUE(Gather(2, lastx, lasty).empty());
}

TEST_F(ActorIndexTest, AMoveMeetsTheActorsInTheOrderOfTheirList)
{
    // A guard standing on another's head walks into a third beside it at its own height: the
    // one below is hurt by the landing only when the list reaches it before the blocker stops
    // the move.
    struct
    {
        const char *what;
        bool belowfirst;
        bool indexed;
    } const cases[] = {
        {"below first, by the index", true, true},
        {"below first, by the list", true, false},
        {"blocker first, by the index", false, true},
        {"blocker first, by the list", false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Two floors high, so a guard fits on another's head.
        ResetGameGlobals();
        BuildTestLevel(CompileTestMap(MapText(tworoomslegend, tworooms, "height 2\n")),
                       ProgramTempDir().path);
        actor_t *mover = Enemy(lowguard, 3, 4);
        actor_t *below = nullptr;
        actor_t *blocker = nullptr;
        if (c.belowfirst)
        {
            below = Enemy(lowguard, 4, 4);
            blocker = Enemy(lowguard, 3, 3);
        }
        else
        {
            blocker = Enemy(lowguard, 3, 3);
            below = Enemy(lowguard, 4, 4);
        }
        mover->z = groundz - ACTORHEIGHT;
        below->x = mover->x;
        below->y = mover->y;
        blocker->x = mover->x + 0x4000;
        blocker->y = mover->y - 0x4000;
        blocker->z = mover->z;
        const int16_t hitpoints = below->hitpoints;
        SyncActorIndex();
        actorindexlive = c.indexed;
        EXPECT_FALSE(TryMoveActor(mover, mover->x + 0x1000, mover->y, mover->z));
        actorindexlive = false;
        EXPECT_EQ(below->hitpoints < hitpoints, c.belowfirst);
    }
}

// A digest of everything the actor step may change, after each of `tics` tics.
std::vector<uint64_t> RunTics(int32_t tics)
{
    std::vector<uint64_t> out;
    for (int32_t tic = 0; tic < tics; tic++)
    {
        RunDoors();
        TickActiveActors();
        actorvars->weaponnoise = 0;
        uint64_t h = WorldStateDigest();
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            h = h * 31 + static_cast<uint32_t>(a->momx);
            h = h * 31 + static_cast<uint32_t>(a->momy);
            h = h * 31 + a->flags;
            h = h * 31 + static_cast<uint32_t>(a->hitpoints);
            h = h * 31 + static_cast<uint32_t>(a->movedir);
            h = h * 31 + a->areanumber;
        }
        out.push_back(h);
    }
    return out;
}

// Guards of several classes, standing, patrolling and in ambush, most already chasing,
// crowding round the player in two areas joined by a door and among pillars.
void PlaceCrowd()
{
    const int32_t classes[] = {lowguard,      highguard, overpatrol, strikeguard,
                               vexilenforcer, deathmonk, dfiremonk,  blitzguard};
    int32_t k = 0;
    for (int32_t y = 3; y <= 16; y += 2)
    {
        for (int32_t x = 3; x <= 26; x += 3)
        {
            if (tilegrid[x][y] != 0 || actorat[x][y] != nullptr)
            {
                continue;
            }
            const int32_t obclass = classes[k % 8];
            if (k % 3 == 0)
            {
                SpawnPatrollingEnemy(obclass, x, y, k % 4);
            }
            else
            {
                SpawnStandingEnemy(obclass, x, y, k % 4, k % 5 == 0);
            }
            if (newactor != nullptr && k % 4 != 3)
            {
                FirstSighting(newactor);
            }
            k++;
        }
    }
    RecomputeActiveAreas();
}

TEST_F(ActorIndexTest, TheActorStepRunsTheWorldAsTheWholeListWalkDoes)
{
    std::string grid;
    for (int32_t r = 0; r < 18; r++)
    {
        for (int32_t c = 0; c < 30; c++)
        {
            const bool edge = r == 0 || c == 0 || r == 17 || c == 29;
            const bool pillar = r % 5 == 2 && c % 6 == 4;
            char ch = c < 15 ? '.' : ',';
            if (c == 15)
            {
                ch = r == 8 ? 'D' : '#';
            }
            if (r == 8 && c == 7)
            {
                ch = 'P';
            }
            grid += edge || pillar ? '#' : ch;
        }
        grid += '\n';
    }
    const std::string legend = ", wall 109\nD wall 90\n";
    std::vector<uint64_t> runs[2];
    for (int32_t pass = 0; pass < 2; pass++)
    {
        Build(legend, grid);
        woundless = 1;
        SetGameRandomIndex(0);
        actorindexenabled = pass == 0;
        PlaceCrowd();
        // The door stands open so the crowd flows between the areas.
        OpenDoorGroup(0);
        runs[pass] = RunTics(300);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t tic = 0; tic < runs[0].size(); tic++)
    {
        ASSERT_EQ(runs[0][tic], runs[1][tic]) << "the worlds part at tic " << tic;
    }
}
} // namespace
