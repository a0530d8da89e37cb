// The bosses b_corvel and b_dravos on small levels: Corvel's pads, hiding spots and door walks,
// his rise and the spears he calls down; Dravos's volleys, his two hit reactions and his death
// spin; both in long fights with a moving player, and a fight replayed from its demo.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_boss.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "enemy_fixture.h"
#include "kv_gamerun.h"
#include "kv_testlevel.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// Map positions are 16.16 fixed point with the tile number in the upper half, so the middle of
// tile 3 is 0x30000 + 0x8000 = 0x38000, and shifting right by 16 gives the 3 back.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// Floor words 108 and 109 make two areas, which the tests see as areanumber 1 and 2; s and t carry
// the same info word and differ in that floor alone. A character at column c, row r of a plan,
// both counted from 0, lands on tile (c + 1, r + 2): the right-hand pad in pads, at column 10 and
// row 3, is staticat[11][5].
const char *const bosslegend = "C  wall 108 sprite 99\n"
                               "V  wall 108 sprite 100\n"
                               "s  wall 108 info 0xEEEE\n"
                               "p  wall 108 sprite 98\n"
                               ",  wall 109\n"
                               "t  wall 109 info 0xEEEE\n"
                               "D  wall 90\n";

// Shared ground for the boss tests. Level builds a plan and may be called again within one test
// for the next case; Boss wakes the boss; from there a test either drives one actor with ActorTick
// or a think function, or runs doors and active actors together with WorldTic.
struct BossTest : EnemyTest
{
    void TearDown() override
    {
        // woundless is a global that Level switches on, so it is cleared here or it would carry
        // over into whatever test runs next in the same process.
        woundless = 0;
        EnemyTest::TearDown();
    }
    // Starts a fresh level. Actor pointers taken from the level before are stale after this call,
    // so the tests fetch the boss and the player again.
    void Level(const std::string &grid)
    {
        Build(bosslegend, grid);
        woundless = 1;
        RecomputeActiveAreas();
    }
    // One step of the world without the rest of the game loop: no input is read and nothing is
    // drawn. It is static so that Fight, which is not a member, can call it too.
    static void WorldTic()
    {
        RunDoors();
        TickActiveActors();
        gamestate.leveltime++;
        // Cleared after the actors have run, so noise made before or during this tic can still be
        // noticed by them, but does not last into the next tic.
        actorvars->weaponnoise = 0;
        oldpolltime++;
    }
    // A woken boss, as the map placed it.
    actor_t *Boss(int32_t obclass)
    {
        actor_t *boss = First(obclass);
        // An ASSERT would not compile in a function that returns a value, so the failure is
        // recorded and null goes back to the caller, who has to check before using it.
        EXPECT_NE(boss, nullptr);
        if (boss != nullptr)
        {
            FirstSighting(boss);
        }
        return boss;
    }
    // Puts an actor on a point of the map, its tile, cell and area following.
    static void MoveTo(actor_t *a, int32_t x, int32_t y)
    {
        // The old tile is cleared only if it still holds this actor; another one may have been
        // entered there since, and wiping that entry would make it vanish from the map.
        if (actorat[a->tilex][a->tiley] == a)
        {
            actorat[a->tilex][a->tiley] = nullptr;
        }
        // The drawn position is set along with the real one, so the jump leaves no gap between the
        // two.
        a->x = a->drawx = x;
        a->y = a->drawy = y;
        a->tilex = static_cast<uint8_t>(x >> 16);
        a->tiley = static_cast<uint8_t>(y >> 16);
        const int32_t area = AreaAtTile(a->tilex, a->tiley);
        // The area lists are touched only when the area changes. The actor leaves its list while
        // areanumber still has the old value and joins again once the new one is stored; swapping
        // these steps would mix up the two areas.
        if (area != a->areanumber)
        {
            RemoveFromAreaList(a);
            a->areanumber = static_cast<uint8_t>(area);
            AddToAreaList(a);
        }
        // No check is made for someone already on the target tile: that entry is simply
        // overwritten, so the caller has to choose a free tile, as Fight does by looking at
        // actorat first.
        actorat[a->tilex][a->tiley] = a;
    }
    // Counts by the exact state slot. An actor that has moved on to a later state of the same
    // sequence is not counted, which matters when a test looks for things that have just been
    // spawned.
    static int32_t CountInState(int32_t slot)
    {
        int32_t n = 0;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            n += a->state == &states[slot] ? 1 : 0;
        }
        return n;
    }
    // A player's projectile that struck the boss.
    void Hit(actor_t *boss, int32_t damage)
    {
        // A zeroed actor on the stack, linked into no list and no map tile. It gets just a kind, a
        // class and the player as its owner, and exists for the length of the call.
        actor_t shot{};
        shot.which = WHICH_ACTOR;
        shot.obclass = p_bazooka;
        shot.link = Player();
        ProjectileHitActor(Player(), &shot, boss, damage, 0, 0);
    }
};

// A predicate for SetRandomBefore that accepts whatever bytes it is shown. The tests that use it
// ask nothing of the coming draws, unlike those further down that want a first byte of 0 or 255.
bool AnyByte(const uint8_t *)
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// Corvel's plans

// Corvel east of the player; two hiding spots he can see below him.
const char *const openspots = "##########\n"
                              "#P.....C.#\n"
                              "#........#\n"
                              "#..s...s.#\n"
                              "#........#\n"
                              "##########\n";

// Corvel with the player; the hiding spots lie in a room behind a door, out of his sight.
const char *const spotsbehinddoor = "############\n"
                                    "#P....#,,,,#\n"
                                    "#....CD,,,,#\n"
                                    "#.....#,tt,#\n"
                                    "#.....#,,,,#\n"
                                    "############\n";

// Two summoning pads, the far one further from Corvel.
const char *const pads = "############\n"
                         "#P.........#\n"
                         "#..........#\n"
                         "#.p.....C.p#\n"
                         "#..........#\n"
                         "############\n";

// Neither pads nor hiding spots, so both of those plans are exhausted at the first decision.
const char *const bareroom = "############\n"
                             "#P.........#\n"
                             "#..........#\n"
                             "#........C.#\n"
                             "#..........#\n"
                             "############\n";

// The first tick after waking makes the choice, so a single ActorTick per level is enough to read
// the plan, its target tile and the flags that say which plans are used up.
TEST_F(BossTest, CorvelGoesToThePadsThenTheHidingSpotsThenChases)
{
    struct
    {
        const char *what;
        const char *grid;
        // 3 is the walk to a pad, 1 a hiding spot in sight, 2 a spot reached through a door and 4
        // the chase. Under plan 2 the target is the tile just past the door, (8, 4) for the door
        // at (7, 4), and not the spot itself.
        int32_t plan;
        int32_t destx, desty; // -1: the player's tile
        // The flags as they stand after that tick: a level without pads marks them done at once,
        // and the chase comes when both are set.
        bool padsdone, spotsdone;
    } const cases[] = {
        {"pads first, the nearest one", pads, 3, 11, 5, false, false},
        {"no pads: a spot in sight", openspots, 1, 8, 5, true, false},
        {"no pads: a spot behind a door", spotsbehinddoor, 2, 8, 4, true, false},
        {"neither: the chase", bareroom, 4, -1, -1, true, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Level(c.grid);
        SetRandomBefore(AnyByte);
        actor_t *corvel = Boss(b_corvel);
        ASSERT_NE(corvel, nullptr);
        EXPECT_EQ(corvel->speed, 0x1200);
        ActorTick(corvel);
        EXPECT_EQ(actorvars->corvelplan, c.plan);
        EXPECT_EQ(actorvars->corvelpadsdone != 0, c.padsdone);
        EXPECT_EQ(actorvars->corvelspotsdone != 0, c.spotsdone);
        const actor_t *pl = Player();
        // The chase has no fixed target, so the table's -1 is replaced by the tile the player
        // stands on.
        EXPECT_EQ(corvel->destx, c.destx < 0 ? pl->tilex : c.destx);
        EXPECT_EQ(corvel->desty, c.desty < 0 ? pl->tiley : c.desty);
        if (c.plan == 3)
        {
            ASSERT_NE(corvelpad, nullptr);
            // From (9, 5) the pads at (11, 5) and (3, 5) are two and six tiles away, so the nearer
            // one must be the pointer kept.
            EXPECT_EQ(corvelpad, staticat[11][5]);
        }
        if (c.plan == 2)
        {
            EXPECT_EQ(corvel->temp1, 0) << "east, through the door";
        }
    }
}

// Follows a whole hide: the walk to a spot, the sinking, the wait below and the rise. The case
// behind the door also has him leave the player's area, and he must come up in the area where he
// went down.
TEST_F(BossTest, CorvelSinksAtAHidingSpotAndRisesAtAnotherOfHisArea)
{
    struct
    {
        const char *what;
        const char *grid;
        int32_t area; // where he sinks
    } const cases[] = {
        {"a spot in sight", openspots, 1},
        {"through the door", spotsbehinddoor, 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Level(c.grid);
        SetRandomBefore(AnyByte);
        actor_t *corvel = Boss(b_corvel);
        ASSERT_NE(corvel, nullptr);
        int32_t tic = 0;
        // The limit only keeps a boss who gets stuck from hanging the test; the assertion after
        // the loop tells a timeout from a success.
        for (; tic < 1400 && actorvars->corvelhidden == 0; tic++)
        {
            WorldTic();
        }
        ASSERT_EQ(actorvars->corvelhidden, 1) << "never sank";
        // corvelhidden is already 1 when the sinking starts, so at this point he is in the sinking
        // state and not yet in S_CORVEL_HIDDEN. He can no longer be shot from this moment on.
        EXPECT_EQ(corvel->state, &states[S_CORVEL_SINK]);
        EXPECT_FALSE(corvel->flags & FL_SHOOTABLE);
        EXPECT_EQ(corvel->areanumber, c.area);
        const uint16_t info = MapWord(PLANE_INFO, corvel->tilex, corvel->tiley);
        EXPECT_EQ(info, INFO_HIDINGSPOT)
            << "sank at " << int(corvel->tilex) << "," << int(corvel->tiley);
        // The hiding spots of each plan used here lie in one row, so comparing x alone is enough
        // to tell that he changed spots.
        const int32_t sankx = corvel->tilex;
        for (tic = 0; tic < 200 && actorvars->corvelhidden != 0; tic++)
        {
            WorldTic();
        }
        ASSERT_EQ(actorvars->corvelhidden, 0) << "never rose";
        EXPECT_TRUE(corvel->flags & FL_SHOOTABLE);
        EXPECT_NE(corvel->tilex, sankx) << "rose where he sank";
        EXPECT_EQ(MapWord(PLANE_INFO, corvel->tilex, corvel->tiley), INFO_HIDINGSPOT);
        EXPECT_EQ(corvel->areanumber, c.area);
        // With a second spot to move to, neither is used up by the hide. The test of the last spot
        // below shows the other outcome.
        EXPECT_EQ(actorvars->corvelspotsleft, 2);
    }
}

// Sunk under the floor he is out of the fight: a missile flies over his spot and the player
// walks across it; risen, he stops both again.
TEST_F(BossTest, SunkOutOfSightCorvelStopsNeitherMissilesNorThePlayer)
{
    Level(openspots);
    SetRandomBefore(AnyByte);
    actor_t *corvel = Boss(b_corvel);
    ASSERT_NE(corvel, nullptr);
    // Waits for the hidden state itself. corvelhidden would be too early, since it is set while he
    // is still sinking.
    for (int32_t tic = 0; tic < 1400 && corvel->state != &states[S_CORVEL_HIDDEN]; tic++)
    {
        WorldTic();
    }
    ASSERT_EQ(corvel->state, &states[S_CORVEL_HIDDEN]);
    const int16_t hitpoints = corvel->hitpoints;
    actor_t *pl = Player();
    // Three tiles off on his row, on the side with room beyond him for the missile.
    const int32_t side = corvel->tilex <= 5 ? 1 : -1;
    MoveTo(pl, Centre(corvel->tilex + 3 * side), corvel->y);
    // The hidden pass has to come first: he rises by himself as the tics go by, and the second
    // pass picks him up from there.
    for (bool hidden : {true, false})
    {
        SCOPED_TRACE(hidden ? "hidden" : "risen");
        if (!hidden)
        {
            for (int32_t tic = 0; tic < 400 && !(corvel->flags & FL_SHOOTABLE); tic++)
            {
                WorldTic();
            }
            ASSERT_TRUE(corvel->flags & FL_SHOOTABLE) << "never rose";
            MoveTo(pl, Centre(corvel->tilex + 3 * side), corvel->y);
        }
        // The target point is a quarter of a tile from his centre, well inside his body. The move
        // must succeed while he is sunk and fail once he is back.
        EXPECT_EQ(TryMoveActor(pl, corvel->x + side * 0x4000, corvel->y, pl->z), hidden)
            << "the player stepping onto his spot";
        actor_t *missile = LaunchProjectile(pl, p_bazooka, 0x6000, AngleToTarget(pl, corvel),
                                            &states[S_PLAYERMISSILE], 0x7000);
        ASSERT_NE(missile, nullptr);
        // -1 means no burst so far. The loop ends on the first explosion state, and the missile's
        // x at that moment is where it went off.
        int32_t burst = -1;
        for (int32_t tic = 0; tic < 30 && burst < 0; tic++)
        {
            WorldTic();
            if (IsExplosionState(missile->state))
            {
                burst = missile->x;
            }
        }
        ASSERT_GE(burst, 0) << "the missile never burst";
        // A burst less than a tile from his centre counts as one on him. A missile that passes
        // over him ends at the outer wall instead, a tile and a half behind the spot at x 8 or two
        // and a half behind the one at x 4.
        EXPECT_EQ(std::abs(burst - corvel->x) < 0x10000, !hidden)
            << "burst at " << std::hex << burst << ", Corvel at " << corvel->x;
        if (hidden)
        {
            EXPECT_EQ(corvel->hitpoints, hitpoints);
        }
    }
}

TEST_F(BossTest, ALastSpotOfHisAreaIsUsedUpWhenHeRisesThere)
{
    // Two spots, one in each room: hidden in the first, he finds none other in his area.
    Level("############\n"
          "#P....#,,,,#\n"
          "#.s..CD,,,,#\n"
          "#.....#,,t,#\n"
          "############\n");
    actor_t *corvel = Boss(b_corvel);
    ASSERT_NE(corvel, nullptr);
    // The situation is set up by hand instead of being played out: pads finished, a spot in sight
    // as the plan, and Corvel already below the floor.
    actorvars->corvelpadsdone = 1;
    actorvars->corvelplan = 1;
    actorvars->corvelhidden = 1;
    corvel->temp3 = 0; // the spot at (3, 4), the first placed
    // temp3 is an index into corvelspots, so this makes sure that entry 0 really is the spot he is
    // placed on below.
    ASSERT_EQ(actorvars->corvelspots[0][0], 3);
    MoveTo(corvel, Centre(3), Centre(4));
    SetActorState(corvel, &states[S_CORVEL_HIDDEN]);
    // Zeroed after SetActorState, so that the single direct call below finds the state's time run
    // out and makes its decision.
    corvel->ticcount = 0;
    SetRandomBefore(AnyByte);
    const int32_t index = GetGameRandomIndex();
    T_CorvelHidden(corvel);
    EXPECT_EQ(corvel->tilex, 3);
    EXPECT_EQ(corvel->tiley, 4);
    // A used-up spot is emptied to (0, 0) and the table keeps its length; corvelspotsleft falls
    // from 2 to 1 with it.
    EXPECT_EQ(actorvars->corvelspots[0][0], 0);
    EXPECT_EQ(actorvars->corvelspots[0][1], 0);
    EXPECT_EQ(actorvars->corvelspotsleft, 1);
    EXPECT_EQ(actorvars->corvelrising, 1);
    EXPECT_EQ(actorvars->corvelhidden, 0);
    EXPECT_GE(corvel->counter, 17);
    EXPECT_LE(corvel->counter, 51);
    // The index wraps at the end of the random table: the mask turns one past the last entry into
    // 0, which works because the table size is a power of two. An extra draw here would also shift
    // later random results, and demos depend on those.
    EXPECT_EQ(GetGameRandomIndex(), (index + 1) & (RANDOMTABLESIZE - 1)) << "one draw, the wait";
}

TEST_F(BossTest, APillarOnAHidingSpotTakesItAway)
{
    Level(openspots);
    actor_t *corvel = Boss(b_corvel);
    ASSERT_NE(corvel, nullptr);
    // The pillar arrives after the level has counted its spots, so the count still reads 2 until
    // Corvel's next decision looks at them again.
    SpawnActorAtTile(8, 5, &states[S_PILLAR], pillar);
    ASSERT_EQ(actorvars->corvelspotsleft, 2);
    ActorTick(corvel);
    EXPECT_EQ(actorvars->corvelspotsleft, 1);
    int32_t left = 0;
    // Empty entries are (0, 0), so the spots left are counted by looking for entries that are not,
    // and the total has to agree with corvelspotsleft.
    for (const auto &spot : actorvars->corvelspots)
    {
        left += spot[0] != 0 || spot[1] != 0 ? 1 : 0;
        EXPECT_FALSE(spot[0] == 8 && spot[1] == 5);
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(actorvars->corvelplan, 4) << "one spot left is none to hop between";
}

// Corvel is brought to the pad and into the summons, then the spear think is called once by hand.
// The cases differ only in whether a spear may appear; what happens to the pad and to Corvel is
// the same in all three.
TEST_F(BossTest, CorvelOnAPadCallsASpearDownOnThePlayer)
{
    struct
    {
        const char *what;
        bool staticonplayer;
        bool otherarea;
        bool spear;
    } const cases[] = {
        {"in the player's area", false, false, true},
        {"a static on the player's tile", true, false, false},
        {"the player in another area", false, true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Level("#############\n"
              "#P.........,#\n"
              "#.p......C.,#\n"
              "#############\n");
        actor_t *corvel = Boss(b_corvel);
        ASSERT_NE(corvel, nullptr);
        actor_t *pl = Player();
        if (c.otherarea)
        {
            // The last column of the plan has the other floor word, so (12, 3) is in a different
            // area although no wall stands between the two.
            MoveTo(pl, Centre(12), Centre(3));
        }
        if (c.staticonplayer)
        {
            SpawnStatic(pl->tilex, pl->tiley, 10, 0);
            ASSERT_NE(staticat[pl->tilex][pl->tiley], nullptr);
        }
        ActorTick(corvel); // picks the pad
        ASSERT_EQ(corvelpad, staticat[3][4]);
        // Beside the pad: the next step summons.
        MoveTo(corvel, Centre(3) + 0x4C00, Centre(4));
        // With the x above, 0x38000 + 0x4C00 = 0x3CC00, he is still in tile 3, a little over a
        // quarter of a tile east of the pad's centre. The leftover steps and speed make him look
        // as if he were in the middle of a walk.
        corvel->counter = 5;
        corvel->momx = corvel->momy = 0x400;
        ActorTick(corvel);
        ASSERT_EQ(corvel->state, &states[S_CORVEL_SUMMON]);
        int32_t tic = 0;
        // Only Corvel is ticked, so the player and the doors stand still while his summoning
        // states run up to the one that throws the spears.
        for (; tic < 200 && corvel->state->think != TH_CorvelSpears; tic++)
        {
            ActorTick(corvel);
        }
        ASSERT_EQ(corvel->state->think, TH_CorvelSpears);
        corvel->ticcount = 0;
        // A speed is put in so that the zero checked at the end proves the think stopped him.
        corvel->momx = 0x800;
        T_CorvelSpears(corvel);
        EXPECT_EQ(CountInState(S_SUMMONEDSPEAR), c.spear ? 1 : 0);
        const actor_t *spearactor = First(spear);
        if (c.spear)
        {
            ASSERT_NE(spearactor, nullptr);
            EXPECT_EQ(spearactor->tilex, pl->tilex);
            EXPECT_EQ(spearactor->tiley, pl->tiley);
            EXPECT_EQ(spearactor->z, 0);
            EXPECT_TRUE(spearactor->flags & FL_ACTIVE);
        }
        // These hold with or without a spear: the pad starts to move, and Corvel stands still and
        // blocked even if the call brought nothing down.
        EXPECT_TRUE(corvelpad->flags & SF_ANIMATED);
        EXPECT_TRUE(corvel->flags & FL_BLOCKED);
        EXPECT_EQ(corvel->momx, 0);
    }
}

TEST_F(BossTest, CorvelInThePlayersTileAttacksWhateverTheDistanceThere)
{
    // Opposite corners of one tile: farther apart than a tile by the approximate distance.
    Level(bareroom);
    actor_t *corvel = Boss(b_corvel);
    ASSERT_NE(corvel, nullptr);
    actor_t *pl = Player();
    MoveTo(corvel, (6 << 16) + 0x0100, (4 << 16) + 0x0100);
    MoveTo(pl, (6 << 16) + 0xFF00, (4 << 16) + 0xFF00);
    // The two differ by 0xFE00 on each axis, less than a tile, yet the combined distance is more
    // than one. A distance check alone would refuse the attack, so being in the same tile has to
    // count by itself.
    ASSERT_FALSE(IsWithinTiles(corvel, pl, 1));
    actorvars->corvelpadsdone = actorvars->corvelspotsdone = 1;
    actorvars->corvelplan = 4;
    // The counter and the speed start above zero so that the resets checked below can be seen.
    corvel->counter = 3;
    corvel->momx = 0x800;
    corvel->ticcount = 0;
    // Looks for a place in the random table where the byte is 255, the highest a byte can hold, so
    // the attack is shown to happen even at that end of the range.
    SetRandomBefore([](const uint8_t *b) { return b[0] == 255; });
    T_CorvelChase(corvel);
    EXPECT_EQ(corvel->state, &states[S_CORVEL_ATTACK]);
    EXPECT_EQ(corvel->momx, 0);
    EXPECT_EQ(corvel->counter, 0);
}

TEST_F(BossTest, CorvelRisenFarOrNearShootsAndGoesBackToTheChase)
{
    Level(openspots);
    actor_t *corvel = Boss(b_corvel);
    ASSERT_NE(corvel, nullptr);
    SetActorState(corvel, &states[S_CORVEL_RISEN]);
    actorvars->corvelrising = 1;
    // One call is enough when the player is in view: the rising flag is cleared and the attack
    // state entered together.
    T_CorvelEmerge(corvel);
    EXPECT_EQ(actorvars->corvelrising, 0);
    EXPECT_EQ(corvel->state, &states[S_CORVEL_ATTACK]);
    // Hidden from the player he waits where he rose.
    Level("##########\n"
          "#P...#.C.#\n"
          "######...#\n"
          "##########\n");
    corvel = Boss(b_corvel);
    SetActorState(corvel, &states[S_CORVEL_RISEN]);
    // Ten calls with a wall between them must change nothing; he does not attack blindly or give
    // up the spot after a few tries.
    for (int32_t tic = 0; tic < 10; tic++)
    {
        T_CorvelEmerge(corvel);
    }
    EXPECT_EQ(corvel->state, &states[S_CORVEL_RISEN]);
}

// ---------------------------------------------------------------------------------------------
// Dravos

const char *const hall = "################\n"
                         "#..............#\n"
                         "#..............#\n"
                         "#V............P#\n"
                         "#..............#\n"
                         "#..............#\n"
                         "################\n";

// Checks both conditions for a volley: a distance strictly over two tiles, so exactly 0x20000
// gives none, and a clear line from the side as well as from his centre.
TEST_F(BossTest, DravosFiresAVolleyOnlyBeyondTwoTilesAndWithRoomBesideHim)
{
    struct
    {
        const char *what;
        int32_t distance; // 16.16, the player east of him
        bool sidewall;
        bool volley;
    } const cases[] = {
        {"a tile and a half", 0x18000, false, false},
        {"two tiles", 0x20000, false, false},
        {"two and a half", 0x28000, false, true},
        {"six tiles", 0x60000, false, true},
        {"six tiles, a wall beside him", 0x60000, true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Level(hall);
        actor_t *dravos = Boss(b_dravos);
        ASSERT_NE(dravos, nullptr);
        actor_t *pl = Player();
        MoveTo(dravos, Centre(4), Centre(5));
        // The distance is counted from his centre, 0x48000: two and a half tiles put the player at
        // 0x70000, the western edge of tile 7, and six put him in the middle of tile 10.
        MoveTo(pl, Centre(4) + c.distance, Centre(5));
        if (c.sidewall)
        {
            // Between the player and the point a tile to Dravos's left (north of him).
            tilegrid[6][4] = 1;
        }
        dravos->ticcount = 0;
        // Started at 10 so that the reset to 0 at the beginning of a volley shows.
        dravos->counter = 10;
        // A first byte of 0 makes the volley come at the first chance; the cases without one then
        // fail on distance or line and not on the draw.
        SetRandomBefore([](const uint8_t *b) { return b[0] == 0; });
        T_DravosChase(dravos);
        EXPECT_EQ(dravos->state == &states[S_DRAVOS_VOLLEY], c.volley);
        if (c.volley)
        {
            EXPECT_EQ(dravos->target, pl);
            EXPECT_EQ(dravos->counter, 0);
        }
    }
}

TEST_F(BossTest, AVolleyFiresOneMissileFromEachSide)
{
    Level(hall);
    actor_t *dravos = Boss(b_dravos);
    ASSERT_NE(dravos, nullptr);
    MoveTo(dravos, Centre(4), Centre(5));
    SetActorState(dravos, &states[S_DRAVOS_VOLLEY]);
    std::vector<int32_t> sides; // y offset of each missile when launched
    // Only Dravos is ticked, so the missiles stay where they were launched and their offsets from
    // him can be read exactly.
    for (int32_t tic = 0; tic < 60 && dravos->state != &states[S_DRAVOS_CHASE]; tic++)
    {
        ActorTick(dravos);
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            // temp2 serves as a mark: a new missile has 0 there, and setting it to 1 keeps the
            // same missile from being counted again on the next pass.
            if (a->obclass == missile && a->temp2 == 0)
            {
                a->temp2 = 1;
                sides.push_back(a->y - dravos->y);
                EXPECT_EQ(a->x, dravos->x + 0x8000) << "ahead of him";
                EXPECT_EQ(a->link, dravos);
            }
        }
    }
    EXPECT_EQ(dravos->state, &states[S_DRAVOS_CHASE]);
    ASSERT_EQ(sides.size(), 2u);
    // He faces east and y grows to the south, so his left is the negative side: a quarter of a
    // tile north first, then the same to the south.
    EXPECT_EQ(sides[0], -0x4000) << "the left cannon first";
    EXPECT_EQ(sides[1], 0x4000);

    // The player gone from the line beside him: the check ends the volley before a shot.
    Level(hall);
    dravos = Boss(b_dravos);
    MoveTo(dravos, Centre(4), Centre(5));
    // A wall on the tile directly in front of him blocks the way to the player.
    tilegrid[5][5] = 1;
    SetActorState(dravos, &states[S_DRAVOS_VOLLEY]);
    dravos->ticcount = 0;
    ActorTick(dravos);
    EXPECT_EQ(dravos->state, &states[S_DRAVOS_CHASE]);
    EXPECT_EQ(First(missile), nullptr);
}

// The distance at the moment of the hit picks the reaction: within three tiles he charges, beyond
// that he turns round and lays mines. dravosfire and dravosmine record the choice, and one of them
// is set while the other is not.
TEST_F(BossTest, DravosHitNearChargesAndTurnsAndHitFarLaysThreeMinesFacingAway)
{
    struct
    {
        const char *what;
        int32_t distance;
        bool mines;
    } const cases[] = {
        {"within three tiles", 0x28000, false},
        {"beyond three tiles", 0x60000, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Level(hall);
        actor_t *dravos = Boss(b_dravos);
        ASSERT_NE(dravos, nullptr);
        actor_t *pl = Player();
        MoveTo(dravos, Centre(4), Centre(5));
        MoveTo(pl, Centre(4) + c.distance, Centre(5));
        // Directions are eighths of a circle with 0 for east, so the 4 expected when the mines
        // appear is a full half turn.
        dravos->movedir = 0; // facing the player
        SetRandomBefore(AnyByte);
        Hit(dravos, 10);
        ASSERT_EQ(dravos->state, &states[S_DRAVOS_HIT]);
        EXPECT_EQ(actorvars->dravosmine != 0, c.mines);
        EXPECT_EQ(actorvars->dravosfire != 0, !c.mines);
        // Kept to detect the charge: the player is east of him, so going forward makes x larger.
        const int32_t x = dravos->x;
        std::vector<int32_t> angles;
        int32_t tic = 0;
        for (; tic < 200 && dravos->state == &states[S_DRAVOS_HIT]; tic++)
        {
            ActorTick(dravos);
            for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
            {
                if (a->obclass == h_mine && a->temp2 == 0)
                {
                    a->temp2 = 1;
                    angles.push_back(a->angle);
                    EXPECT_EQ(dravos->movedir, 4) << "his back to the player";
                    EXPECT_EQ(a->counter, 140);
                }
            }
        }
        EXPECT_NE(dravos->state, &states[S_DRAVOS_HIT]) << "still hit after " << tic;
        if (c.mines)
        {
            ASSERT_EQ(angles.size(), 3u);
            // Mine angles point towards the player although Dravos looks away. The circle has 2048
            // units, so the three are straight east, 56 units to one side stored as 2048 - 56 =
            // 1992, and 56 to the other, just under ten degrees each.
            EXPECT_EQ(angles[0], 0);
            EXPECT_EQ(angles[1], 2048 - 56);
            EXPECT_EQ(angles[2], 56);
            // Both are back to zero once the mines are laid, so the next hit starts its choice
            // afresh.
            EXPECT_EQ(actorvars->dravosmine, 0);
            EXPECT_EQ(dravosmines, 0);
        }
        else
        {
            EXPECT_TRUE(angles.empty());
            EXPECT_GT(dravos->x, x) << "no charge";
        }
    }
}

TEST_F(BossTest, DravosSpinsFasterAndBlowsUpWhenHeDies)
{
    Level(hall);
    actor_t *dravos = Boss(b_dravos);
    ASSERT_NE(dravos, nullptr);
    MoveTo(dravos, Centre(6), Centre(5));
    // Less than the damage of the hit below, so that one hit kills him.
    dravos->hitpoints = 5;
    Hit(dravos, 10);
    ASSERT_EQ(dravos->state, &states[S_DRAVOS_DIE]);
    std::vector<int32_t> steps; // tics between turns
    int32_t last = 0;
    int32_t dir = dravos->movedir;
    int32_t fountains = 0;
    int32_t generators = 0;
    bool fountainseen = false;
    int32_t tic = 0;
    for (; tic < 1200 && dravos->state->think != TH_BossDefeated; tic++)
    {
        WorldTic();
        if (dravos->movedir != dir)
        {
            // He turns one eighth at a time in the same direction, and the mask takes 7 back to 0.
            EXPECT_EQ(dravos->movedir, (dir + 1) & 7);
            dir = dravos->movedir;
            steps.push_back(tic - last);
            last = tic;
        }
        fountainseen = fountainseen || dravosfountain != nullptr;
        // The largest number seen in a single tic is kept, so a second fountain or generator would
        // show even if it lasted for one tic.
        fountains = std::max(fountains, CountInState(S_GIBFOUNTAIN));
        generators = std::max(generators, CountInState(S_BLASTGENERATOR));
    }
    ASSERT_EQ(dravos->state->think, TH_BossDefeated) << "no end after " << tic;
    ASSERT_GT(steps.size(), 8u * 5);
    // The first entry also holds the time before the spin began, so the pace is read from the
    // second.
    EXPECT_EQ(steps[1], 5) << "the first lap at five tics a step";
    EXPECT_EQ(steps.back(), 1) << "the last at one";
    // Eight turns make a lap, so twelve laps come to 96 turns.
    EXPECT_EQ(steps.size(), 8u * (4 + 8)) << "four slowing laps and eight at full speed";
    EXPECT_TRUE(fountainseen);
    EXPECT_EQ(fountains, 1);
    EXPECT_EQ(generators, 1);
    EXPECT_EQ(dravosfountain, nullptr);
    EXPECT_EQ(CountInState(S_GIBFOUNTAIN), 0) << "the fountain outlived the spin";
}

// The danger is in walking a linked list whose next member is taken off by the actor being run.
// Dravos removes his fountain, which comes straight after him, and the witness behind it must
// still get its turn.
TEST_F(BossTest, TheFountainTakenAwayMidTicLeavesTheRestOfTheTicToRun)
{
    Level(hall);
    actor_t *dravos = Boss(b_dravos);
    ASSERT_NE(dravos, nullptr);
    // A state three slots before S_DRAVOS_DIE; the assertion that follows makes sure it is one
    // that runs the death think, should the table ever be rearranged.
    SetActorState(dravos, &states[S_DRAVOS_DIE - 3]);
    ASSERT_EQ(dravos->state->think, TH_DravosDeath);
    dravos->flags |= FL_DYING;
    // The last step of the last lap comes now: the fountain goes.
    dravos->temp1 = 1;
    dravos->temp3 = 0;
    dravos->temp2 = 3;
    dravos->movedir = 2;
    dravos->counter = 0;
    // Dravos, then his fountain, then a witness, at the end of the walk.
    RemoveFromActiveList(dravos);
    // Taking him off and adding him again moves him to the end of the list, so the fountain and
    // the witness added below follow him in that order.
    AddToActiveList(dravos);
    actor_t *fountain = SpawnActorAtTile(6, 5, &states[S_GIBFOUNTAIN], inerttype);
    // Large enough that the fountain cannot run out by itself in this tic; if it goes, Dravos took
    // it.
    fountain->counter = 1000;
    AddToActiveList(fountain);
    dravosfountain = fountain;
    actor_t *witness = SpawnActorAtTile(7, 5, &states[S_BLASTGENERATOR], inerttype);
    witness->temp1 = 1;
    witness->counter = 10;
    AddToActiveList(witness);
    WorldTic();
    EXPECT_EQ(dravosfountain, nullptr);
    EXPECT_EQ(dravos->temp1, 0);
    // The removed actor can still be read here: removal is shown by the flag, and its memory is
    // not handed back within the tic.
    EXPECT_TRUE(fountain->flags & FL_NOTINMAP);
    // From 10 to 9 means the witness ran exactly once: it was neither skipped nor visited twice.
    EXPECT_EQ(witness->counter, 9) << "the walk stopped at the removed fountain";
}

// ---------------------------------------------------------------------------------------------
// Long fights

// The player walks a loop of points round the arena and fires a missile at the boss now and
// then; nothing may go wrong for the whole fight.
struct fight_t
{
    std::set<uint8_t> thinks; // what the boss ran
    // Set once the boss has been seen dying and kept from then on, whatever state he ends in.
    bool defeated = false;
};

// index is the starting place in the random table, so the same index gives the same fight. loop
// holds x, y tiles, and points must match its length, since the position wraps by that number. The
// player jumps from point to point and does not walk.
fight_t Fight(BossTest &test, int32_t obclass, int32_t index, const int32_t (*loop)[2],
              int32_t points)
{
    fight_t result;
    SetGameRandomIndex(index);
    actor_t *boss = test.Boss(obclass);
    if (boss == nullptr)
    {
        // An empty result makes the caller's expectations fail, so a missing boss is still
        // reported.
        return result;
    }
    actor_t *pl = test.Player();
    playerstate_t *ps = PlayerStateOf(pl);
    ps->health = 100;
    // The count runs on after the boss has fallen, so what is left of the level is exercised as
    // well.
    for (int32_t tic = 0; tic < 10000; tic++)
    {
        // A new point comes every 40 tics, so a loop of eight points takes 320 tics to go round.
        if (tic % 40 == 0)
        {
            const int32_t *p = loop[(tic / 40) % points];
            // If someone else stands on the next point the player stays where he is, because
            // MoveTo would overwrite that actor's entry in the map.
            if (actorat[p[0]][p[1]] == nullptr || actorat[p[0]][p[1]] == pl)
            {
                BossTest::MoveTo(pl, Centre(p[0]), Centre(p[1]));
                // MoveTo can put the player in another area, so the active areas have to be worked
                // out again before the actors run.
                RecomputeActiveAreas();
            }
        }
        // The first missile leaves at tic 3060, the first multiple of 90 from 3000 on. Until then
        // the boss is left unharmed and has time to go through his own plans.
        if (tic >= 3000 && tic % 90 == 0 && !(boss->flags & FL_DYING))
        {
            // The mask keeps the angle inside one full circle before it is handed to the launch.
            LaunchProjectile(pl, p_heatseek, 0x8000, AngleToTarget(pl, boss) & FINEANGLEMASK,
                             &states[S_PLAYERMISSILE], 0x7000);
        }
        BossTest::WorldTic();
        EXPECT_TRUE(IsInsideMap(boss->tilex, boss->tiley));
        if (boss->state != nullptr)
        {
            result.thinks.insert(boss->state->think);
        }
        result.defeated = result.defeated || (boss->flags & FL_DYING);
    }
    return result;
}

// The player starts in the west room, spends four stops in the east room beyond the wall at x 10,
// and comes back to (9, 4), so Corvel has to deal with a player in either area.
const int32_t corvelloop[][2] = {{2, 3},  {5, 3},  {9, 3},  {12, 3},
                                 {16, 3}, {16, 8}, {12, 8}, {9, 4}};

TEST_F(BossTest, CorvelFightsAMovingPlayerForTenThousandTics)
{
    // Two pads and three hiding spots in the west room and four spots in the east one, joined by a
    // single door, so he has somewhere to hop in both.
    const std::string grid = "##################\n"
                             "#P.......#,,,,,,,#\n"
                             "#........#,t,,,t,#\n"
                             "#..s..C..D,,,,,,,#\n"
                             "#........#,,t,,,,#\n"
                             "#..p..s..#,,,,,,,#\n"
                             "#........#,,,,t,,#\n"
                             "#..s...p.#,,,,,,,#\n"
                             "##################\n";
    // Three starting places in the random table give three different fights; the level is rebuilt
    // for each of them.
    for (int32_t index : {0, 700, 1555})
    {
        SCOPED_TRACE(index);
        Level(grid);
        const fight_t f = Fight(*this, b_corvel, index, corvelloop, 8);
        EXPECT_TRUE(f.thinks.count(TH_CorvelSpears)) << "never summoned";
        EXPECT_TRUE(f.thinks.count(TH_CorvelHidden)) << "never hid";
        EXPECT_TRUE(f.thinks.count(TH_LaunchAttack)) << "never shot";
        EXPECT_TRUE(f.defeated) << "never fell";
    }
}

// A ring round the arena with one stop near the middle, (8, 8), which brings the player close
// enough for Dravos's near reactions as well as the far ones.
const int32_t dravosloop[][2] = {{2, 3}, {9, 3}, {15, 3}, {15, 10}, {9, 10}, {2, 10}, {8, 8}};

TEST_F(BossTest, DravosFightsAMovingPlayerForTenThousandTics)
{
    const std::string grid = "################\n"
                             "#P.............#\n"
                             "#..............#\n"
                             "#...#......#...#\n"
                             "#.......V......#\n"
                             "#..............#\n"
                             "#...#......#...#\n"
                             "#..............#\n"
                             "#..............#\n"
                             "################\n";
    for (int32_t index : {0, 900, 1777})
    {
        SCOPED_TRACE(index);
        Level(grid);
        const fight_t f = Fight(*this, b_dravos, index, dravosloop, 7);
        EXPECT_TRUE(f.thinks.count(TH_DravosMissile)) << "never fired";
        EXPECT_TRUE(f.thinks.count(TH_DravosHit)) << "never reacted to a hit";
        // Which way he turns depends on where the player happens to be, so one of the two is
        // enough.
        EXPECT_TRUE(f.thinks.count(TH_DravosTurnLeft) || f.thinks.count(TH_DravosTurnRight))
            << "never turned";
        EXPECT_TRUE(f.defeated) << "never fell";
    }
}

// ---------------------------------------------------------------------------------------------
// A fight from a demo

TEST_F(BossTest, ABossFightReplaysFromItsDemoTicForTic)
{
    // B stands for the boss, and a single legend line decides who it is, so both fights run in the
    // same arena. The spots and the pad are there for Dravos too.
    const char *const arena = "######################\n"
                              "#....................#\n"
                              "#..s.....s......s....#\n"
                              "#.........B..........#\n"
                              "#..s..........p......#\n"
                              "#....................#\n"
                              "#....................#\n"
                              "#....................#\n"
                              "#....................#\n"
                              "#....................#\n"
                              "#.........P..........#\n"
                              "#....................#\n"
                              "######################\n";
    struct
    {
        const char *what;
        const char *boss;
    } const cases[] = {
        {"Corvel", "B  wall 108 sprite 99\n"},
        {"Dravos", "B  wall 108 sprite 100\n"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        gamerun_t run;
        run.tics = 210;
        run.mode = GAMERUN_RECORD;
        run.keys = {{21, 60, sc_DownArrow},  {40, 70, sc_LeftArrow},    {80, 120, sc_UpArrow},
                    {100, 130, sc_Control},  {140, 180, sc_RightArrow}, {180, 200, sc_UpArrow},
                    {190, 210, sc_LeftArrow}};
        run.maptext = MapText(std::string(c.boss) + "s  wall 108 info 0xEEEE\n"
                                                    "p  wall 108 sprite 98\n",
                              arena);
        const std::vector<uint64_t> recorded = RunSampleGame(run);
        ASSERT_EQ(recorded.size(), 210u);
        // Read right after the recording and before the replay runs. Without it two fights in
        // which nothing was fired would match and prove little.
        EXPECT_GT(gamerunprojectiletics, 0) << "the boss never fired";
        // The mode is the only thing changed between the two runs; the map, the length and the
        // keys stay as they were.
        run.mode = GAMERUN_REPLAY;
        const std::vector<uint64_t> replayed = RunSampleGame(run);
        ASSERT_EQ(replayed.size(), recorded.size());
        for (size_t tic = 0; tic < recorded.size(); tic++)
        {
            // An ASSERT, so it stops at the first tic that differs: once the two runs part, the
            // later tics would differ as well and bury the place where it began.
            ASSERT_EQ(recorded[tic], replayed[tic]) << "the replay parts at tic " << tic;
        }
    }
}
// ---------------------------------------------------------------------------------------------
// The boss levels of the sample data

// True when the exit can be walked to from the player's tile: through open floor and doors,
// round every blocking static.
bool ExitReachable()
{
    const actor_t *pl = playerobjects[0];
    // One mark per tile, indexed as x * MAPSIZE + y; the division and remainder in the loop take
    // that number apart again.
    std::vector<uint8_t> seen(MAPSIZE * MAPSIZE, 0);
    std::vector<int32_t> todo = {pl->tilex * MAPSIZE + pl->tiley};
    seen[static_cast<size_t>(todo[0])] = 1;
    while (!todo.empty())
    {
        // Taken from the end, so the search goes deep before it goes wide. The order does not
        // affect the answer, only which tile is found first.
        const int32_t at = todo.back();
        todo.pop_back();
        const int32_t x = at / MAPSIZE;
        const int32_t y = at % MAPSIZE;
        if (MapWord(PLANE_SPRITES, x, y) == 107)
        {
            return true;
        }
        const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &step : steps)
        {
            const int32_t nx = x + step[0];
            const int32_t ny = y + step[1];
            // The bounds test has to come first, since seen, tilegrid and staticat are all indexed
            // with these values.
            if (!IsInsideMap(nx, ny) || seen[static_cast<size_t>(nx * MAPSIZE + ny)])
            {
                continue;
            }
            const uint16_t word = tilegrid[nx][ny];
            const static_t *stat = staticat[nx][ny];
            // Word 0 is open floor, and another word passes only with the door bit. Whether the
            // door is locked is not looked at, so a way through a locked door counts as a way out.
            if ((word != 0 && !(word & TILE_DOOR)) || (stat != nullptr && (stat->flags & SF_SOLID)))
            {
                continue;
            }
            // Marked when it is put on the list and not when it is taken off, so no tile is listed
            // twice and the search must end.
            seen[static_cast<size_t>(nx * MAPSIZE + ny)] = 1;
            todo.push_back(nx * MAPSIZE + ny);
        }
    }
    return false;
}

// Loads each boss level through a very short recorded game and then inspects the globals it leaves
// behind: the actor list, the counts of pads and spots, and the map that ExitReachable walks.
TEST(BossLevels, TheChapelAndTheFoundryHoldTheirBossAndAWayOut)
{
    struct
    {
        int32_t level;
        int32_t boss;
        int32_t pads, spots;
    } const cases[] = {
        {6, b_corvel, 3, 6},
        {7, b_dravos, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.level);
        gamerun_t run;
        run.level = c.level;
        // Two tics are enough, since what is checked is put in place when the level is set up and
        // no fight is needed.
        run.tics = 2;
        run.mode = GAMERUN_RECORD;
        ASSERT_EQ(RunSampleGame(run).size(), 2u);
        int32_t bosses = 0;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            bosses += a->obclass == c.boss ? 1 : 0;
        }
        EXPECT_EQ(bosses, 1);
        EXPECT_EQ(actorvars->corvelpadcount, c.pads);
        EXPECT_EQ(actorvars->corvelspotcount, c.spots);
        EXPECT_TRUE(ExitReachable());
    }
}
} // namespace
