// The player's move of a tic: speed limit, walls that block, sliding, corners, doors, friction.
#include <cstdlib>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_move.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play_fixture.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"

namespace
{
// x grows east, y south; the player starts at (3, 4), the west wall is x = 1, the door (3, 6).
const std::vector<std::string> room = {
    "########", "#......#", "#.P....#", "#....,,#", "#.D#####", "########",
};

// Each Push is one tic of the player's momentum through MoveActor.
struct MovementTest : PlayTest
{
    // The player every Push drives. SetUp fills it, and a test that rebuilds the room must point
    // it at the newly spawned actor before pushing again.
    actor_t *pl = nullptr;
    void SetUp() override
    {
        // The order counts: the fixture comes first, then the map, then the player who stands on
        // it, and last the speed limit, which belongs to that player's state.
        PlayTest::SetUp();
        Room(room);
        pl = Spawn(3, 4);
        // One whole tile per tic. The largest push here is 0xC000, so the cap stays out of the way
        // unless a test lowers it.
        playerstates[0].topspeed = 0x10000;
    }
    void Push(int32_t momx, int32_t momy)
    {
        // Both components are overwritten, so what friction left of an earlier push never carries
        // over into the next one.
        pl->momx = momx;
        pl->momy = momy;
        MoveActor(pl);
    }
};

TEST_F(MovementTest, AWallStopsThePlayerShortOfItsFace)
{
    // West wall at x = 1: the player's box (0x5700) may not reach into tile 1.
    for (int32_t i = 0; i < 40; i++)
    {
        // From the tile centre 0x38000 the box's west edge is at 0x32900, which is 0x12900 from
        // the wall. Four steps of 0x4000 fit, and the remaining 36 pushes must change nothing.
        Push(-0x4000, 0);
    }
    EXPECT_GE(pl->x - 0x5700, 0x20000) << "never inside the wall tile";
    // The gap left must be smaller than one step, or another push would still have fitted. Here it
    // is 0x2900.
    EXPECT_LT(pl->x - 0x5700, 0x20000 + 0x4000) << "stopped close to the face";
    EXPECT_EQ(pl->y, (4 << 16) + 0x8000);
    EXPECT_EQ(pl->momx, 0);
    EXPECT_EQ(pl->tilex, 2);
}

TEST_F(MovementTest, ADiagonalMoveAlongAWallSlidesOnTheFreeAxis)
{
    // The box edge is 0x100 from the wall face, so a westward step of 0x2000 cannot fit while the
    // southward one is free. The tile is set along with x to keep the two in agreement.
    pl->x = 0x20000 + 0x5800; // against the west wall
    pl->tilex = 2;
    Push(-0x2000, 0x1800);
    EXPECT_EQ(pl->x, 0x20000 + 0x5800);
    EXPECT_EQ(pl->y, (4 << 16) + 0x8000 + 0x1800);
    EXPECT_EQ(pl->momx, 0);
    // The position took the full 0x1800 and only the momentum left over is scaled, so friction
    // comes after the move.
    EXPECT_EQ(pl->momy, FixedMulRound(0x1800, PLAYERFRICTION));
}

TEST_F(MovementTest, InACornerBothAxesStop)
{
    // Both box edges are 0x100 short of a wall, the west one at x = 1 and the north one at y = 2,
    // so neither axis is left to slide on.
    pl->x = 0x20000 + 0x5800;
    pl->y = 0x30000 + 0x5800;
    pl->tilex = 2;
    pl->tiley = 3;
    Push(-0x2000, -0x2000);
    EXPECT_EQ(pl->x, 0x20000 + 0x5800);
    EXPECT_EQ(pl->y, 0x30000 + 0x5800);
    EXPECT_EQ(pl->momx, 0);
    EXPECT_EQ(pl->momy, 0);
}

TEST_F(MovementTest, MomentumIsCappedToTheTopSpeedOfTheTic)
{
    // The cap applies to the length of the move, not to each axis: 0x8000 on both axes has to
    // shrink to a diagonal of about 0x2000.
    playerstates[0].topspeed = 0x2000;
    const int32_t x = pl->x;
    const int32_t y = pl->y;
    Push(0x8000, 0x8000);
    const int32_t moved = ApproxDistance(pl->x - x, pl->y - y);
    EXPECT_LE(moved, 0x2000);
    // The lower bound allows 0x100 for rounding, and it also catches a cap that cuts the move far
    // too short.
    EXPECT_GE(moved, 0x2000 - 0x100);
    EXPECT_EQ(pl->x - x, pl->y - y) << "the direction is kept";
}

TEST_F(MovementTest, FrictionSlowsThePlayerAndStopsTheLastCrawl)
{
    // The first two rows mark the edge of the crawl: 0x1FF on both axes stops dead, while 0x200 on
    // a single axis is enough to keep moving under friction. The third shows that the sign is
    // kept.
    const struct
    {
        int32_t momx, momy;
        int32_t afterx, aftery;
    } cases[] = {
        {0x1FF, 0x1FF, 0, 0},
        {0x200, 0, FixedMulRound(0x200, PLAYERFRICTION), 0},
        {0x4000, -0x1000, FixedMulRound(0x4000, PLAYERFRICTION),
         FixedMulRound(-0x1000, PLAYERFRICTION)},
    };
    for (const auto &c : cases)
    {
        // Each case starts again from the middle of open floor, so that no wall zeroes a component
        // and passes for friction.
        pl->x = (4 << 16) + 0x8000;
        pl->y = (4 << 16) + 0x8000;
        Push(c.momx, c.momy);
        EXPECT_EQ(pl->momx, c.afterx) << c.momx;
        EXPECT_EQ(pl->momy, c.aftery) << c.momy;
    }
}

TEST_F(MovementTest, CrossingIntoATileMovesTheOccupancyAndTheArea)
{
    pl->x = (5 << 16) + 0x8000;
    pl->y = (5 << 16) + 0x8000;
    pl->tilex = 5;
    pl->tiley = 5;
    // The player is moved by hand, so his old entry has to be cleared and the new one set;
    // otherwise the map would show him on two tiles. Tile (5, 5) is still area 1, so his area list
    // stays right.
    actorat[3][4] = nullptr;
    actorat[5][5] = pl;
    // 0x58000 + 0xC000 = 0x64000, which lies in tile 6, the first tile of area 2 in this row.
    Push(0xC000, 0);
    EXPECT_EQ(pl->tilex, 6);
    EXPECT_EQ(actorat[6][5], pl);
    EXPECT_EQ(actorat[5][5], nullptr);
    EXPECT_EQ(pl->areanumber, 2);
    EXPECT_EQ(areahead[2], pl);
    EXPECT_EQ(areahead[1], nullptr);
}

TEST_F(MovementTest, AClosedDoorStopsThePlayerAndAnOpenOnePasses)
{
    pl->x = (3 << 16) + 0x8000;
    pl->y = (5 << 16) + 0x8000;
    pl->tiley = 5;
    // The box around this target spans y from 0x5B900 to 0x66700, so it reaches into the door's
    // tile, while in x it stays inside column 3.
    EXPECT_FALSE(TryMoveActor(pl, pl->x, (6 << 16) + 0x1000, 0));
    // No door tic runs here, so the action and the tile's occupancy are both set by hand.
    doors[0]->action = DOOR_OPEN;
    actorat[3][6] = nullptr; // an open door leaves its tile
    EXPECT_TRUE(TryMoveActor(pl, pl->x, (6 << 16) + 0x1000, 0)) << "walls beside it are far";
}

TEST_F(MovementTest, ASolidActorBlocksAndTheMapEdgeRefuses)
{
    actor_t *other = GetNewActor();
    other->which = WHICH_ACTOR;
    other->obclass = lowguard;
    other->flags = FL_SOLID | FL_SHOOTABLE;
    other->x = (5 << 16) + 0x8000;
    other->y = (4 << 16) + 0x8000;
    other->areanumber = 1;
    // The guard is not entered in actorat, so the move can find him only through the list of his
    // area.
    AddToAreaList(other);
    // The blocking distance lies between the two probes: 0x8000 from his centre is refused and
    // 0xA000 is allowed.
    EXPECT_FALSE(TryMoveActor(pl, other->x - 0x8000, other->y, 0));
    EXPECT_TRUE(TryMoveActor(pl, other->x - 0xA000, other->y, 0));
    other->flags &= ~FL_SOLID;
    // The same spot as the first refusal with only FL_SOLID gone, so it is that flag which blocks
    // and not the actor's presence.
    EXPECT_TRUE(TryMoveActor(pl, other->x - 0x8000, other->y, 0));
    EXPECT_FALSE(TryMoveActor(pl, -1, pl->y, 0));
    // 0x800000 is tile 128, beyond the south edge, as -1 is beyond the west edge.
    EXPECT_FALSE(TryMoveActor(pl, pl->x, 0x800000, 0));
}

TEST_F(MovementTest, AnEnemyThatIsRefusedStopsAndIsFlagged)
{
    actor_t *guard = GetNewActor();
    guard->which = WHICH_ACTOR;
    guard->obclass = lowguard;
    guard->x = 0x20000 + 0x4900;
    guard->y = (4 << 16) + 0x8000;
    guard->tilex = 2;
    guard->tiley = 4;
    guard->areanumber = 1;
    AddToAreaList(guard);
    guard->momx = -0x6000;
    MoveActor(guard);
    EXPECT_EQ(guard->momx, 0);
    EXPECT_TRUE(guard->flags & FL_BLOCKED);
    EXPECT_EQ(guard->x, 0x20000 + 0x4900) << "the capped move (0x2000) still meets the wall";
}

TEST_F(MovementTest, TheTurnOfATicTurnsTheActorAndWrapsAFullCircle)
{
    playerstate_t &ps = playerstates[0];
    // The angle is kept with 16 fraction bits: 2040 + 20 = 2060, less the full circle of 2048,
    // gives 12. The actor receives the whole part only.
    ps.anglefrac = 2040 << 16;
    ps.da = 20 << 16;
    UpdatePlayerTurn(pl);
    EXPECT_EQ(pl->angle, 12);
    EXPECT_EQ(ps.anglefrac, 12 << 16);
}

// Netted without a knife, the turns of the commands only wiggle: alternating sides for 140
// tics frees the player, and the view turns only when the side changes.
TEST_F(MovementTest, NettedOnlyAlternatingWigglesEscapeAfterTheDelay)
{
    struct wigglecase_t
    {
        const char *name;
        int32_t period; // tics per side; 0 holds one side
        bool knife;
        int32_t freedfrom, freedby; // the tic counted from the netting; -1 never
    };
    const wigglecase_t cases[] = {
        {"alternating every 2 tics", 2, false, 141, 150},
        {"alternating every 10 tics", 10, false, 141, 170},
        {"one side held", 0, false, -1, -1},
        {"with a knife the net holds nothing", 2, true, -1, -1},
    };
    // A turn of 22 angle units. The opposite turn, cut to 16 bits and shifted back, arrives as
    // 2026 << 16, which is 2048 - 22, so a turn to the other side is a large positive number and
    // not a negative one.
    constexpr int32_t TURN = 0x160000;
    for (const wigglecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        playerstate_t &ps = playerstates[0];
        // The reset has to come before the case's own fields, which it would otherwise be free to
        // overwrite.
        ResetPlayerState(&ps);
        ps.netstate = 1;
        ps.hasknife = c.knife ? 1 : 0;
        ps.anglefrac = 0;
        int32_t freedat = -1;
        int32_t turns = 0;
        // The loop ends on the tic that frees him; 400 tics are the limit for the cases that never
        // do.
        for (int32_t tic = 0; tic < 400 && freedat < 0; tic++)
        {
            oldpolltime = 1000 + tic;
            // Period 0 is tested first, which also keeps it out of the division. With period 2,
            // tics 0 and 1 go left, 2 and 3 go right.
            const bool left = c.period == 0 || (tic / c.period) % 2 == 0;
            // As the command carries it: the turn's upper bits, unsigned.
            ps.da = static_cast<int32_t>(static_cast<uint16_t>((left ? TURN : -TURN) >> 11)) << 11;
            const int32_t before = ps.anglefrac;
            UpdatePlayerTurn(pl);
            turns += ps.anglefrac != before;
            if (ps.netstate == 0)
            {
                freedat = tic;
            }
        }
        if (c.freedfrom < 0)
        {
            EXPECT_EQ(freedat, -1);
            EXPECT_EQ(ps.netstate, 1);
        }
        else
        {
            EXPECT_GE(freedat, c.freedfrom);
            EXPECT_LE(freedat, c.freedby);
            EXPECT_EQ(pl->state, &states[S_PLAYER_STAND]);
            // One turn per change of side (the first wiggle is one too), not one per tic.
            EXPECT_LE(turns, freedat / c.period + 2);
        }
        ps.hasknife = 0;
        ps.netstate = 0;
    }
}

TEST_F(MovementTest, APitKillsEvenAGodButOnlyThroughTheFall)
{
    MapWord(PLANE_INFO, 3, 4) = 13;
    // Health still falls to 0 with this flag set, so the pit does not heed it.
    pl->flags |= FL_GODMODE;
    UpdatePlayerTurn(pl);
    EXPECT_EQ(playerstates[0].health, 0);
    EXPECT_EQ(playerstates[0].pitfall, 1);
    EXPECT_TRUE(pl->flags & FL_DYING);
    EXPECT_EQ(pl->state, &states[S_PLAYER_DEATHFALL]);
}

TEST_F(MovementTest, HoldingLookUpTiltsTheViewAndReleasingItReturns)
{
    playerstate_t &ps = playerstates[0];
    ps.buttonstate[bt_lookup] = 1;
    for (int32_t tic = 1; tic <= 12; tic++)
    {
        UpdatePlayerLook(pl);
        // The tilt gains 20 a tic and is held at 170: tic 8 gives 160, and tic 9 would give 180.
        const int32_t expected = tic * 20 < 170 ? tic * 20 : 170;
        EXPECT_EQ(pl->yzangle, expected) << tic;
    }
    ps.buttonstate[bt_lookup] = 0;
    UpdatePlayerLook(pl);
    EXPECT_EQ(pl->yzangle, 160);
    ps.buttonstate[bt_targetup] = 1;
    for (int32_t tic = 0; tic < 30; tic++)
    {
        UpdatePlayerLook(pl);
    }
    ps.buttonstate[bt_targetup] = 0;
    const int32_t aimed = ps.horizon;
    // 512 is the level horizon, and the pitch is the horizon's distance from it.
    EXPECT_GT(aimed, 512);
    UpdatePlayerLook(pl);
    UpdatePlayerLook(pl);
    EXPECT_EQ(ps.horizon, aimed) << "an aim stays";
    EXPECT_EQ(pl->yzangle, aimed - 512);
}

// Every node steps every player's pitch from his command alone: which player this node shows
// and what its own look device does must leave each player's pitch as it is on the others.
TEST_F(MovementTest, EveryPlayersPitchFollowsHisCommandWhicheverNodeSteps)
{
    struct nodecase_t
    {
        const char *name;
        int32_t shown; // the player this node shows
        uint8_t deviceup, devicedown;
    };
    const nodecase_t nodes[] = {
        {"the node of player 0", 0, 0, 0},
        {"the node of player 1", 1, 0, 0},
        {"a node whose device tilts up", 0, 1, 0},
        {"a node whose device tilts down", 1, 0, 1},
    };
    numplayers = 2;
    actor_t *other = Spawn(5, 3, 1, 1);
    actor_t *players[2] = {pl, other};
    for (const nodecase_t &node : nodes)
    {
        for (actor_t *actor : players)
        {
            actor->yzangle = 0;
            // Each node must start from the same state, or what the previous one left would look
            // like a difference between nodes.
            actor->momx = actor->momy = actor->momz = 0;
            PlayerStateOf(actor)->lastmomz = 0;
            ResetPlayerHorizon(actor);
        }
        localplayer = players[node.shown];
        devicelookup = node.deviceup;
        devicelookdown = node.devicedown;
        // The two players look opposite ways, so a pitch taken from the wrong player's buttons
        // shows up at once.
        playerstates[0].buttonstate[bt_lookdn] = 1;
        playerstates[1].buttonstate[bt_lookup] = 1;
        for (int32_t tic = 0; tic < 5; tic++)
        {
            UpdatePlayerTurn(pl);
            UpdatePlayerTurn(other);
        }
        // Five tics of 20 make 100. Looking down wraps below zero, so it reads as FINEANGLES -
        // 100.
        EXPECT_EQ(pl->yzangle, FINEANGLES - 100) << node.name;
        EXPECT_EQ(other->yzangle, 100) << node.name;

        // Released, both views come back 10 a tic on every node alike.
        playerstates[0].buttonstate[bt_lookdn] = 0;
        playerstates[1].buttonstate[bt_lookup] = 0;
        UpdatePlayerTurn(pl);
        UpdatePlayerTurn(other);
        EXPECT_EQ(pl->yzangle, FINEANGLES - 90) << node.name;
        EXPECT_EQ(other->yzangle, 90) << node.name;
    }
    // These are globals shared with other tests, so they go back to a single player without device
    // input.
    devicelookup = devicelookdown = 0;
    localplayer = pl;
    numplayers = 1;
}

TEST_F(MovementTest, FlyingClimbsOnlyByTheCommandsLookButtons)
{
    playerstate_t &ps = playerstates[0];
    devicelookup = 1;
    pl->momz = 0;
    ApplyFlyControls(pl, &ps);
    EXPECT_EQ(pl->momz, 0) << "this node's device is not in the command";
    devicelookup = 0;
    ps.buttonstate[bt_lookup] = 1;
    ApplyFlyControls(pl, &ps);
    EXPECT_EQ(pl->momz, -350000);
    // Up is still held. The result is the full 350000 and not a sum of the two, so the climb speed
    // is set rather than added.
    ps.buttonstate[bt_lookdn] = 1;
    ApplyFlyControls(pl, &ps);
    EXPECT_EQ(pl->momz, 350000) << "down wins";
}

TEST_F(MovementTest, TheFirstTicOfMotionStartsTheWalkAndStoppingStandsAgain)
{
    pl->momx = 0x1000;
    T_Player(pl);
    EXPECT_TRUE(pl->state->condition & 0x08);
    // Zeroed by hand instead of waiting for friction to bring it down to a stop.
    pl->momx = 0;
    T_Player(pl);
    EXPECT_EQ(pl->state, &states[S_PLAYER_STAND]);
}
} // namespace

TEST_F(MovementTest, ATileWithoutAnAreaCodeGivesTheAreaOfTheLastNeighbourWithOne)
{
    // From (4, 3) in area 1 east onto (5, 3), whose code is taken away; its neighbours in
    // order are (6, 3) area 2, (4, 3) area 1, a wall and (5, 2), area 1 or made area 2.
    const struct
    {
        uint16_t north;
        int32_t area;
    } cases[] = {{FIRSTAREACODE, 1}, {FIRSTAREACODE + 1, 2}};
    // Only the north tile's code differs between the cases. It is the last neighbour looked at, so
    // its area wins over those found before it.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.area);
        // SetUp has already built a room with a player in it, so the lists and the occupancy are
        // emptied before the room is built again.
        ResetActorLists();
        memset(actorat, 0, sizeof(actorat));
        Room(room);
        MapWord(PLANE_WALLS, 5, 3) = 0;
        MapWord(PLANE_WALLS, 5, 2) = c.north;
        pl = Spawn(4, 3);
        playerstates[0].topspeed = 0x10000;
        Push(0xC000, 0);
        // Without the crossing into tile 5 the area would never be looked up, and the checks below
        // would prove nothing.
        ASSERT_EQ(pl->tilex, 5);
        EXPECT_EQ(pl->areanumber, c.area);
        EXPECT_EQ(areahead[c.area], pl);
    }
}
