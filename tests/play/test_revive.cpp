// The battle revive with its ring of corpses, the ring of bullet holes, and forgetting a guided
// target.
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play_fixture.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// The start at (3, 4); a door at (6, 4); a masked wall at (3, 3).
const std::vector<std::string> room = {
    "#########", "##G######", "#.P..D,,#", "#.......#", "#########",
};

// Puts player 0 into a normal battle with everyone armed. The battle globals are set before Spawn
// because placement reads the mode, and TearDown puts them back because they outlive the test.
struct ReviveTest : PlayTest
{
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
    void SetUp() override
    {
        PlayTest::SetUp();
        Room(room, "G  wall 158\n");
        battleactive = 1;
        gamestate.battlemode = BATTLE_NORMAL;
        memset(gamestate.armed, 1, sizeof(gamestate.armed));
        pl = Spawn(3, 4);
        ps = &playerstates[0];
    }
    void TearDown() override
    {
        battleactive = 0;
        gamestate.battlemode = BATTLE_NONE;
        PlayTest::TearDown();
    }
    // The player dead where it stands, as its death leaves it.
    void Die()
    {
        // Health is kept both in the player state and on the actor, so a death has to empty the
        // two together.
        ps->health = 0;
        pl->hitpoints = 0;
        pl->flags |= FL_DYING;
        SetActorState(pl, &states[S_PLAYER_DEADFALLEN]);
        // Momentum left over from the death, which the revive must stop.
        pl->momx = 0x1000;
    }
    static int32_t Bodies()
    {
        int32_t n = 0;
        for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
        {
            // A corpse is told from other statics by item number -1 together with the blocking
            // flag.
            n += s->itemnumber == -1 && (s->flags & SF_BLOCKING) ? 1 : 0;
        }
        return n;
    }
    // Bullet holes in the list of all statics, at a height or at any.
    static int32_t HolesAt(int32_t z)
    {
        int32_t n = 0;
        for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
        {
            // A negative z matches every height, which is how Holes counts them all.
            n += s->itemnumber == STAT_BULLETHOLE && (z < 0 || s->z == z) ? 1 : 0;
        }
        return n;
    }
    static int32_t Holes()
    {
        return HolesAt(-1);
    }
};

TEST_F(ReviveTest, TheRevivedPlayerMaterialisesOnItsNewTileWithAFreshLife)
{
    ps->weapon = ps->missileweapon = 3;
    ps->keys = 0;
    Die();
    // The arguments are tile x, tile y, start direction and actor. Direction 2 gives the angle
    // 1536, as in placement, and the same actor is reused instead of a new one being made.
    EXPECT_EQ(RevivePlayer(5, 5, 2, pl), pl);
    EXPECT_EQ(pl->tilex, 5);
    EXPECT_EQ(pl->tiley, 5);
    EXPECT_EQ(pl->angle, 1536);
    EXPECT_EQ(actorat[5][5], pl);
    EXPECT_NE(actorat[3][4], pl);
    EXPECT_EQ(ps->health, MaxHitPoints(ps));
    EXPECT_EQ(pl->hitpoints, ps->health);
    EXPECT_EQ(ps->keys, 15);
    EXPECT_EQ(ps->weapon, 0);
    EXPECT_EQ(ps->missileweapon, -1);
    EXPECT_EQ(pl->state, &states[S_PLAYER_MATERIALISE]);
    EXPECT_EQ(pl->shapedelta, 0);
    EXPECT_TRUE(pl->flags & FL_DYING) << "no target while it materialises";
    EXPECT_FALSE(pl->flags & FL_MATERIALISED);
    EXPECT_EQ(pl->momx, 0);
    // The body stays behind on the floor, the first of the ring.
    ASSERT_NE(corpses[0], nullptr);
    EXPECT_EQ(corpses[0]->tilex, 3);
    EXPECT_EQ(corpses[0]->tiley, 4);
    // A ring static's linked field holds its slot number, here 0, while corpseindex names the slot
    // the next body will take.
    EXPECT_EQ(corpses[0]->linked, 0);
    EXPECT_EQ(corpseindex, 1);
}

TEST_F(ReviveTest, TheThirtyThirdCorpseTakesTheFirstOnesPlace)
{
    static_t *first = nullptr;
    // One revive more than the ring holds. After NUMCORPSES bodies the index is back at 0, so the
    // last body replaces slot 0 and the index ends at 1.
    for (int32_t i = 0; i < NUMCORPSES + 1; i++)
    {
        Die();
        // Alternates between two tiles, so the player never comes back on the tile where its body
        // lies.
        RevivePlayer(i % 2 ? 3 : 4, 5, 1, pl);
        if (i == 0)
        {
            first = corpses[0];
        }
    }
    EXPECT_EQ(Bodies(), NUMCORPSES);
    EXPECT_EQ(corpseindex, 1);
    // The first body has been deleted by now, so its pointer is compared but must not be read.
    EXPECT_NE(corpses[0], first);
    EXPECT_EQ(corpses[0]->linked, 0);
    EXPECT_EQ(corpses[1]->linked, 1);
}

TEST_F(ReviveTest, ABodyInMidAirBurstsUnlessAPlatformHoldsIt)
{
    const struct
    {
        int32_t above;
        uint16_t info;
        bool kept;
    } cases[] = {{0, 0, true}, {10, 0, false}, {10, 1, true}, {10, 6, true}, {10, 3, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.above << " " << c.info);
        // Empties the ring but not the list of statics. Slot 0 can then show this pass's body
        // alone, while the body count has to be measured against the one taken before.
        memset(corpses, 0, sizeof(corpses));
        corpseindex = 0;
        const int32_t before = Bodies();
        MapWord(PLANE_INFO, pl->tilex, pl->tiley) = c.info;
        Die();
        // Height grows as z falls, so 10 above the floor is groundz - 10. There the body stays
        // over info 1 or 6 and bursts over 0 or 3.
        pl->z = groundz - c.above;
        // The revive moves the player, so the tile is noted now to clear its info word afterwards.
        const int32_t tx = pl->tilex;
        const int32_t ty = pl->tiley;
        RevivePlayer(tx == 3 ? 4 : 3, 5, 1, pl);
        MapWord(PLANE_INFO, tx, ty) = 0;
        EXPECT_EQ(Bodies(), before + (c.kept ? 1 : 0));
        EXPECT_EQ(corpses[0] != nullptr, c.kept);
        EXPECT_EQ(corpseindex, c.kept ? 1 : 0);
    }
}

TEST_F(ReviveTest, ARingKeepsNoStaticThatOthersDeleted)
{
    Die();
    RevivePlayer(4, 5, 1, pl);
    static_t *body = corpses[0];
    ASSERT_NE(body, nullptr);
    DeleteStatic(body);
    // Counted after the deletion. The revives below fill slots 1 to the last and then slot 0; a
    // stale pointer there would be deleted once more and leave the count one short.
    const int32_t count = staticcount;
    for (int32_t i = 0; i < NUMCORPSES; i++)
    {
        Die();
        RevivePlayer(i % 2 ? 3 : 4, 5, 1, pl);
    }
    EXPECT_EQ(staticcount, count + NUMCORPSES) << "the deleted body is not deleted again";
}

TEST_F(ReviveTest, InTagOnlyThePlayersWhoAreItHoldTheTagHand)
{
    gamestate.battlemode = BATTLE_TAG;
    actor_t *other = Spawn(5, 4, 1, 1);
    // specialteam names the team that is it. Player 1 is on it and player 0 is not, so one revive
    // of each shows both outcomes.
    specialteam = 1;
    playerteam[0] = 0;
    playerteam[1] = 1;
    Die();
    RevivePlayer(4, 5, 1, pl);
    EXPECT_EQ(ps->weapon, 0);
    EXPECT_EQ(ps->weaponheight, 0);
    EXPECT_FALSE(pl->flags & FL_TAGGED);

    playerstate_t *theirs = &playerstates[1];
    // Die works on player 0, so the second player's death is set by hand.
    theirs->health = 0;
    other->flags |= FL_DYING;
    RevivePlayer(2, 5, 1, other);
    // The hand fills the current, new, missile and both saved weapons, so no later switch can
    // bring back another one.
    EXPECT_EQ(theirs->weapon, 8);
    EXPECT_EQ(theirs->newweapon, 8);
    EXPECT_EQ(theirs->missileweapon, 8);
    EXPECT_EQ(theirs->savedweapon, 8);
    EXPECT_EQ(theirs->savedmissileweapon, 8);
    EXPECT_EQ(theirs->bulletweapon, -1);
    EXPECT_TRUE(other->flags & FL_TAGGED);
    // This fixture's TearDown does not touch the teams, so the test resets them itself.
    playerteam[1] = 0;
    specialteam = 0;
}

TEST_F(ReviveTest, InEluderModeTheDogComesBackAtOnce)
{
    gamestate.battlemode = BATTLE_ELUDER;
    Die();
    RevivePlayer(4, 5, 1, pl);
    // The dog goes straight to its standing state, without the materialising one that other modes
    // pass through.
    EXPECT_EQ(pl->state, &states[S_DOG_STAND]);
    EXPECT_EQ(ps->weapon, 12);
}

TEST_F(ReviveTest, TheSixtyFifthBulletHoleTakesTheOldestOnesPlace)
{
    // playerword is the slot the next bullet hole will take, so it starts at the head of the ring.
    actorvars->playerword = 0;
    // In front of the wall north of (4, 4), in the masked wall at (3, 3), never on the door.
    const int32_t wallx = (4 << 16) + 0x8000;
    // 0x700 is 1792 of a tile's 65536 units, just inside tile (4, 4) at the edge it shares with
    // the wall at (4, 3).
    const int32_t wally = (4 << 16) + 0x700;
    // The first hole gets height 11 and the ones after it 10, so that HolesAt(11) can tell later
    // whether it is still there.
    AddBulletHole(wallx, wally, 11);
    static_t *oldest = bulletholes[0];
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->itemnumber, STAT_BULLETHOLE);
    EXPECT_EQ(oldest->linked, 0);
    EXPECT_EQ(oldest->z, 11);
    EXPECT_EQ(actorvars->playerword, 1);

    AddBulletHole((3 << 16) + 0x8000, (3 << 16) + 0x8000, 10);
    EXPECT_NE(bulletholes[1], nullptr);
    AddBulletHole((6 << 16) + 0x8000, (4 << 16) + 0x8000, 10);
    EXPECT_EQ(actorvars->playerword, 2) << "a door takes no hole";

    // Two slots are taken already, so this fills the rest and playerword wraps to 0. The next hole
    // then replaces slot 0.
    for (int32_t i = 2; i < NUMBULLETHOLES; i++)
    {
        AddBulletHole(wallx, wally, 10);
    }
    EXPECT_EQ(actorvars->playerword, 0);
    EXPECT_EQ(Holes(), NUMBULLETHOLES);
    AddBulletHole(wallx, wally, 10);
    EXPECT_EQ(Holes(), NUMBULLETHOLES);
    EXPECT_EQ(HolesAt(11), 0) << "the oldest went";
    EXPECT_EQ(bulletholes[0]->z, 10);
    EXPECT_EQ(bulletholes[0]->linked, 0);
    EXPECT_EQ(actorvars->playerword, 1);

    // The statics loader puts holes back into their slots, and refuses slots outside the ring.
    static_t *loaded = bulletholes[5];
    SetBulletHoleSlot(5, nullptr);
    EXPECT_EQ(bulletholes[5], nullptr);
    SetBulletHoleSlot(5, loaded);
    EXPECT_EQ(bulletholes[5], loaded);
    SetBulletHoleSlot(64, loaded);
    SetBulletHoleSlot(-1, loaded);
    // A new level starts with an empty ring.
    ResetStatics();
    for (static_t *hole : bulletholes)
    {
        EXPECT_EQ(hole, nullptr);
    }
}

TEST_F(ReviveTest, ARemovedTargetIsForgottenByEveryPlayerThatHeldIt)
{
    actor_t *dog = Spawn(5, 4, 1, 1);
    actor_t *third = Spawn(2, 5, 1, 2);
    // These targets are not spawned: ClearPlayerTargets is given an address to match against the
    // one each player holds.
    actor_t target = {};
    actor_t another = {};
    dog->flags |= FL_DOGMODE;
    ps->guidedtarget = &target;
    // Each horizon starts away from rest, so a reset shows: 512 for a player on foot, 534 for the
    // one in dog mode. The third player aims at another actor and keeps its 450.
    ps->horizon = 600;
    playerstates[1].guidedtarget = &target;
    playerstates[1].horizon = 400;
    playerstates[2].guidedtarget = &another;
    playerstates[2].horizon = 450;
    ClearPlayerTargets(&target);
    EXPECT_EQ(ps->guidedtarget, nullptr);
    EXPECT_EQ(ps->horizon, 512);
    EXPECT_EQ(playerstates[1].guidedtarget, nullptr);
    EXPECT_EQ(playerstates[1].horizon, 534);
    EXPECT_EQ(playerstates[2].guidedtarget, &another);
    EXPECT_EQ(playerstates[2].horizon, 450);
    EXPECT_NE(third, nullptr);
}
} // namespace
