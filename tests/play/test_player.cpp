// The player's life cycle: placement on the start tile, the resets of a new life and level.
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "kv_testlevel.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play_fixture.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"

namespace
{
// The start at (3, 4); (6, 5) lies outside every area.
const std::vector<std::string> room = {
    "#######", "#.....#", "#.P...#", "#...._#", "#######",
};

// The grid's P sits at column 2, row 2 and its start is tile (3, 4), so Room puts column c, row r
// on tile (c + 1, r + 2). Use that shift to find the other tiles named in these tests.
struct PlacementTest : PlayTest
{
    void SetUp() override
    {
        PlayTest::SetUp();
        Room(room);
    }
};

TEST_F(PlacementTest, ThePlayerStandsCentredOnItsStartTileFacingTheStartDirection)
{
    const struct
    {
        int32_t direction;
        // The angle falls by a quarter turn of 512 as the direction rises by one: (1 - direction)
        // * 512, wrapped at 2048. Direction 2 gives -512, which wraps to 1536.
        int32_t angle;
    } cases[] = {{0, 512}, {1, 0}, {2, 1536}, {3, 1024}};
    for (const auto &c : cases)
    {
        // Each pass spawns on the same tile, so the last pass's actor must leave the lists and
        // column 4 of actorat first. Otherwise the checks on actorat and areahead could meet the
        // old actor.
        ResetActorLists();
        memset(actorat[4], 0, sizeof(actorat[4]));
        // The character must be set before Spawn, because placement takes the shape delta and the
        // hit points from it.
        playerstates[0].character = 2;
        actor_t *actor = Spawn(4, 4, c.direction);
        ASSERT_NE(actor, nullptr);
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(actor->angle, c.angle);
        EXPECT_EQ(actor->movedir, angletodir8[c.angle]);
        // The player state keeps the angle with 16 fraction bits, while the actor keeps whole
        // units.
        EXPECT_EQ(playerstates[0].anglefrac, c.angle << 16);
        // Positions are 16.16 fixed point with one tile to the whole unit, so 4.5 tiles, the
        // centre of tile 4, is 0x48000.
        EXPECT_EQ(actor->x, (4 << 16) + 0x8000);
        EXPECT_EQ(actor->y, (4 << 16) + 0x8000);
        EXPECT_EQ(actor->drawx, actor->x);
        EXPECT_EQ(actor->tilex, 4);
        EXPECT_EQ(actor->tiley, 4);
        EXPECT_EQ(actorat[4][4], actor);
        EXPECT_EQ(actor->areanumber, 1);
        EXPECT_EQ(areahead[1], actor);
        EXPECT_EQ(activeareas[1], 1);
        EXPECT_EQ(actor->obclass, player);
        // The whole flag word is compared, so a flag added to or dropped from placement fails here
        // too.
        EXPECT_EQ(actor->flags, 0x10C00001u);
        EXPECT_EQ(actor->z, 0);
        EXPECT_EQ(actor->state, &states[S_PLAYER_STAND]);
        // Each character's shapes lie 86 after those of the one before. Character 2 gets a delta
        // of 172, which moves shapenum from 1127 to 1299.
        EXPECT_EQ(actor->shapedelta, 2 * 86);
        EXPECT_EQ(actor->shapenum, 1127 + 2 * 86);
        EXPECT_EQ(actor->hitpoints, characters[2].maxhitpoints);
        EXPECT_EQ(localplayer, actor);
    }
}

TEST_F(PlacementTest, OnlyTheConsolePlayerBecomesTheLocalPlayer)
{
    // Set before either Spawn, since placement compares the player number, Spawn's last argument,
    // with it to choose localplayer.
    consoleplayer = 1;
    actor_t *first = Spawn(3, 4, 1, 0);
    actor_t *second = Spawn(5, 4, 1, 1);
    EXPECT_EQ(localplayer, second);
    EXPECT_EQ(playerobjects[0], first);
    // The actor's counter holds its player number, the link from an actor back to its entry in
    // playerstates.
    EXPECT_EQ(first->counter, 0);
    EXPECT_EQ(second->counter, 1);
    EXPECT_EQ(PlayerStateOf(second), &playerstates[1]);
    EXPECT_EQ(actorlisthead, first) << "player actors lead the actor list";
}

// 'S' is the start on a tile without an area code; ',' is floor of area 2.
TEST_F(PlayTest, AStartWithoutAnAreaCodeTakesTheLastNeighbourWithOne)
{
    // In the third grid x-1 offers area 2, but y+1 is looked at later and offers area 1, so 1
    // stands.
    const struct
    {
        const char *grid;
        int32_t area;
    } cases[] = {
        {"#####\n#.S.#\n#####\n", 1},
        {"#####\n##,##\n#.S.#\n#####\n", 2}, // x+1, x-1, y+1, then y-1: the last wins
        {"#####\n#,S.#\n##.##\n#####\n", 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.grid);
        std::string error;
        ASSERT_TRUE(LoadViewScene(MapText(",  wall 109\nS  wall 0 sprite 19", c.grid), &error))
            << error;
        ASSERT_NE(localplayer, nullptr);
        // The wall plane under the player still reads 0: the borrowed area goes to the actor and
        // is not written into the map.
        EXPECT_EQ(MapWord(PLANE_WALLS, localplayer->tilex, localplayer->tiley), 0);
        EXPECT_EQ(localplayer->areanumber, c.area);
        EXPECT_EQ(areahead[c.area], localplayer);
        EXPECT_EQ(activeareas[c.area], 1);
    }
}

TEST_F(PlacementTest, AStartWithNoAreaOnItOrAroundItIsFatal)
{
    // The room's corner: walls and the map's edge all round.
    EXPECT_FATAL(Spawn(0, 0), "ob type player at 0,0 has illegal areanumber");
}

TEST_F(PlacementTest, PlacingClearsTheButtonsAndTheLocalRespawnRequest)
{
    respawnready = 1;
    playerstates[0].buttonstate[bt_fire] = 1;
    actor_t *actor = Spawn(3, 4);
    EXPECT_EQ(respawnready, 0);
    EXPECT_EQ(playerstates[0].buttonstate[bt_fire], 0);
    // Speed is worked out from the momentum. With x alone set here, the expected distance also
    // needs placement to have left momy at 0.
    actor->momx = 0x1000;
    ComputePlayerSpeeds();
    EXPECT_EQ(actor->speed, ApproxDistance(0x1000, 0));
}

TEST_F(PlacementTest, TheDogStartsOnAllFoursInEluderMode)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_ELUDER;
    gamestate.armed[0] = 1;
    // The weapon reset reads the battle mode, so it has to follow the lines that set up the eluder
    // battle.
    ResetPlayerWeapons(&playerstates[0]);
    actor_t *actor = Spawn(3, 4);
    EXPECT_EQ(actor->state, &states[S_DOG_STAND]);
    EXPECT_EQ(actor->shapedelta, 0);
    EXPECT_EQ(playerstates[0].height, 40);
    EXPECT_EQ(playerstates[0].weapon, 12);
    EXPECT_EQ(playerstates[0].bulletweapon, -1);
}

TEST_F(PlayTest, ANewLifeRefillsHealthButTheNextLevelOfARunningGameDoesNot)
{
    playerstate_t &ps = playerstates[0];
    ps.character = 3;
    ps.health = 12;
    // Health is kept while a level loads in a game already running. The 12 survives the first
    // call, and newgamestarted then brings character 3's full 70.
    levelloading = 1;
    gamestate.level = 2;
    ResetPlayerState(&ps);
    EXPECT_EQ(ps.health, 12) << "health carries over between levels";
    newgamestarted = 1;
    ResetPlayerState(&ps);
    EXPECT_EQ(ps.health, 70) << "a new game";
    // Lowered again because the call before filled it; a health merely kept would otherwise read
    // 70 as well.
    ps.health = 12;
    levelloading = 0;
    ResetPlayerState(&ps);
    EXPECT_EQ(ps.health, 70) << "a revive or a demo start";
}

TEST_F(PlayTest, ResetPlayerStateClearsTheLifeAndSetsTheCharactersEyes)
{
    playerstate_t &ps = playerstates[0];
    for (int32_t c = 0; c < NUMCHARACTERS; c++)
    {
        // Every pass starts from a zeroed record and then dirties the fields a reset must clear,
        // so no result leans on the character before.
        ps = {};
        ps.character = static_cast<uint8_t>(c);
        ps.keys = 3;
        ps.poweruptime = 40;
        ps.heightoffset = 9;
        ps.pitfall = 1;
        ps.horizon = 400;
        ps.buttonstate[bt_use] = 1;
        ResetPlayerState(&ps);
        EXPECT_EQ(ps.height, characters[c].height);
        EXPECT_EQ(ps.health, characters[c].maxhitpoints);
        EXPECT_EQ(ps.keys, 0);
        EXPECT_EQ(ps.poweruptime, 0);
        EXPECT_EQ(ps.heightoffset, 0);
        EXPECT_EQ(ps.pitfall, 0);
        EXPECT_EQ(ps.horizon, 512);
        EXPECT_EQ(ps.buttonstate[bt_use], 0);
    }
    // The battle part reuses the record with the last character of the loop. The option sets its
    // health to 250 whatever that character's own maximum is.
    battleactive = 1;
    gamestate.battlemode = BATTLE_TAG;
    gamestate.battleoptions[BO_HITPOINTS] = 250;
    ResetPlayerState(&ps);
    EXPECT_EQ(ps.keys, 15) << "battles open every lock";
    EXPECT_EQ(ps.weaponheight, 40) << "the tag hand starts lowered";
    EXPECT_EQ(ps.health, 250);
}

TEST_F(PlayTest, ANewLifeArmsThePistolUnlessThePlayerIsDisarmed)
{
    playerstate_t &ps = playerstates[0];
    ps.weapon = 5;
    ps.missileweapon = 5;
    ps.ammo = 3;
    ResetPlayerWeapons(&ps);
    EXPECT_EQ(ps.weapon, 0);
    EXPECT_EQ(ps.newweapon, 0);
    EXPECT_EQ(ps.bulletweapon, 0);
    EXPECT_EQ(ps.missileweapon, -1);
    EXPECT_EQ(ps.hasbulletweapon[0], 1);
    EXPECT_EQ(ps.ammo, 255);
    // The record still holds the pistol from the first reset, so this shows that a disarmed player
    // has it taken away.
    battleactive = 1;
    gamestate.battlemode = BATTLE_HUNTER;
    gamestate.armed[0] = 0;
    ResetPlayerWeapons(&ps);
    EXPECT_EQ(ps.weapon, -1);
    EXPECT_EQ(ps.bulletweapon, -1);
    EXPECT_EQ(ps.hasbulletweapon[0], 0);
}

TEST_F(PlayTest, TopSpeedFollowsRunUnlessTheBattleFixesIt)
{
    playerstate_t &ps = playerstates[0];
    ps.character = 1;
    EXPECT_EQ(PlayerTopSpeed(&ps), 8704);
    ps.buttonstate[bt_run] = 1;
    EXPECT_EQ(PlayerTopSpeed(&ps), 20992);
    battleactive = 1;
    gamestate.battlemode = BATTLE_NORMAL;
    // The fixed battle speed wins although run is still held from above: 0xB000 is 45056, against
    // this character's 20992.
    gamestate.battleoptions[BO_SPEED] = 1;
    EXPECT_EQ(PlayerTopSpeed(&ps), 0xB000);
    // A character past the table falls back to entry 0. Run is still held and the speed option is
    // off again, so that entry's run speed is expected.
    ps.character = 200; // a damaged saved game
    gamestate.battleoptions[BO_SPEED] = 0;
    EXPECT_EQ(PlayerTopSpeed(&ps), characters[0].runspeed);
}

TEST_F(PlacementTest, TheRestingHorizonFollowsGodAndDogModes)
{
    actor_t *actor = Spawn(3, 4);
    const struct
    {
        uint32_t flags;
        int32_t horizon;
    } cases[] = {{0, 512}, {FL_GODMODE, 461}, {FL_DOGMODE, 534}};
    for (const auto &c : cases)
    {
        // Both mode bits are cleared before one is set, so each pass tests a single mode. God mode
        // rests 51 below the normal 512 and dog mode 22 above it.
        actor->flags = (actor->flags & ~(FL_GODMODE | FL_DOGMODE)) | c.flags;
        ResetPlayerHorizon(actor);
        EXPECT_EQ(playerstates[0].horizon, c.horizon);
    }
}

TEST_F(PlacementTest, MaterialisingEndsInTheCharactersShapes)
{
    actor_t *actor = Spawn(3, 4);
    // Changed after Spawn, so the delta of 344 can only come from T_Respawned and not from
    // placement.
    playerstates[0].character = 4;
    actor->flags = (actor->flags & ~FL_MATERIALISED) | FL_DYING;
    T_Respawned(actor);
    EXPECT_EQ(actor->shapedelta, 4 * 86);
    EXPECT_TRUE(actor->flags & FL_MATERIALISED);
    EXPECT_FALSE(actor->flags & FL_DYING);
}
// The last tic of a timed mode: each mode ends its own way, and every mode flag goes.
TEST_F(PlacementTest, ATimedModeEndsOnItsLastTicEachInItsOwnWay)
{
    struct
    {
        const char *mode;
        uint32_t flags;
        int32_t heightmode; // what the view does next
    } const cases[] = {
        {"elasto, airborne", FL_ELASTO | FL_ELASTOAIR, HM_NORMAL},
        {"god", FL_GODMODE, HM_GODEND},
        {"dog", FL_DOGMODE, HM_DOGEND},
        {"shrooms", FL_SHROOMS, HM_NORMAL},
        {"mercury", FL_MERCURY, HM_NORMAL},
    };
    actor_t *pl = Spawn(3, 3);
    playerstate_t *ps = &playerstates[0];
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.mode);
        pl->flags |= c.flags;
        // temp2 carries the height mode. It is put back each pass because the god and dog endings
        // leave their own value there.
        pl->temp2 = HM_NORMAL;
        // Two tics: the first call leaves one and the mode still on, the second reaches 0 and ends
        // it. The third call starts at 0 and must stay there.
        ps->poweruptime = 2;
        UpdatePowerups(pl, ps);
        EXPECT_EQ(pl->flags & c.flags, c.flags) << "one tic is left";
        UpdatePowerups(pl, ps);
        EXPECT_EQ(ps->poweruptime, 0);
        EXPECT_EQ(pl->flags & (FL_ELASTO | FL_ELASTOAIR | FL_GODMODE | FL_DOGMODE | FL_SHROOMS |
                               FL_MERCURY),
                  0u);
        EXPECT_EQ(pl->temp2, c.heightmode);
        UpdatePowerups(pl, ps);
        EXPECT_EQ(ps->poweruptime, 0) << "no time below 0";
    }
}
} // namespace
