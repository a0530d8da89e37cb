// The player's Use: the tile it faces, and the door, switch, exit switch, push wall, pillar or
// elevator there, one action per press.
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_hazard.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "play/kv_battle.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "play_fixture.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

namespace
{
// The player at (3, 4): a switch north, a door east, a push wall west that slides west, plain
// wall south.
const std::vector<std::string> crossroads = {
    "#######",
    "##S####",
    "#WPD,,#",
    "#######",
};
const char *const crossroadslegend = "S  wall 78\nW  wall 1 sprite 76\n";

struct UseTest : PlayTest
{
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
    void Build(const std::vector<std::string> &rows, const std::string &legend, int32_t tilex,
               int32_t tiley)
    {
        Room(rows, legend);
        pl = Spawn(tilex, tiley);
        ps = &playerstates[0];
        RunState = RUN_PLAYING;
        memset(touchtriggered, 0, sizeof(touchtriggered));
        RecordNotices();
    }
    void TearDown() override
    {
        battleactive = 0;
        RunState = RUN_TITLES;
        PlayTest::TearDown();
    }
    void Face(int32_t angle)
    {
        pl->angle = static_cast<int16_t>(angle);
        ps->anglefrac = angle << 16;
    }
    // One press of Use: down this tic, up the tic before.
    void Press()
    {
        ps->buttonheld[bt_use] = 0;
        ps->buttonstate[bt_use] = 1;
        PlayerUse(pl);
    }
};

TEST_F(UseTest, TheFacingPicksTheTileThatIsUsed)
{
    enum target_t
    {
        DOOR,
        SWITCH,
        PUSHWALL,
        WALL
    };
    const struct
    {
        int32_t angle;
        target_t target;
        int32_t movedir;
    } cases[] = {
        {0, DOOR, 0},        {255, DOOR, 0},   {2047, DOOR, 0},  {1793, DOOR, 0},
        {256, SWITCH, 2},    {512, SWITCH, 2}, {767, SWITCH, 2}, {768, PUSHWALL, 4},
        {1279, PUSHWALL, 4}, {1280, WALL, 6},  {1792, WALL, 6},  {-1024, PUSHWALL, 4},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.angle);
        Build(crossroads, crossroadslegend, 3, 4);
        Face(c.angle & FINEANGLEMASK);
        const uint16_t switchword = tilegrid[3][3];
        Press();
        EXPECT_EQ(pl->movedir, c.movedir);
        EXPECT_EQ(doors[0]->action == DOOR_OPENING, c.target == DOOR);
        const switch_t *sw = SwitchAt(3, 3);
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ((sw->flags & SWF_ON) != 0, c.target == SWITCH);
        EXPECT_EQ(tilegrid[3][3], c.target == SWITCH ? switchword + 1 : switchword);
        EXPECT_EQ(pushwalls[0]->state == PW_PUSHED, c.target == PUSHWALL);
        EXPECT_EQ(noticelog.noways, c.target == WALL ? 1 : 0);
    }
}

TEST_F(UseTest, AHeldUseActsOncePerPress)
{
    Build(crossroads, crossroadslegend, 3, 4);
    Face(0);
    ps->topspeed = 0x10000;
    const int32_t pressed[] = {1, 1, 1, 1, 0, 1, 1};
    const int32_t action[] = {DOOR_OPENING, DOOR_OPENING, DOOR_OPENING, DOOR_OPENING,
                              DOOR_OPENING, DOOR_CLOSING, DOOR_CLOSING};
    for (size_t tic = 0; tic < std::size(pressed); tic++)
    {
        SCOPED_TRACE(tic);
        memcpy(ps->buttonheld, ps->buttonstate, sizeof(ps->buttonheld));
        ps->buttonstate[bt_use] = static_cast<uint8_t>(pressed[tic]);
        T_Player(pl);
        EXPECT_EQ(doors[0]->action, action[tic]);
    }
}

TEST_F(UseTest, ASwitchTurnsOnOnceAndFiresItsTouchplate)
{
    Build(crossroads, crossroadslegend, 3, 4);
    Face(512);
    const int32_t plate = touchplateat[3][3];
    ASSERT_GT(plate, 0);
    const uint16_t word = tilegrid[3][3];
    Press();
    EXPECT_EQ(touchtriggered[plate - 1], 1);
    EXPECT_EQ(SwitchAt(3, 3)->flags & (SWF_ON | SWF_USED), SWF_ON | SWF_USED);
    ASSERT_EQ(noticelog.sounds.size(), 1u);
    EXPECT_EQ(noticelog.sounds[0], SND_TRIGGERDOWN);
    EXPECT_EQ(noticelog.messages, std::vector<std::string>{"Switch turned on."});

    // A one-way switch stays on.
    touchtriggered[plate - 1] = 0;
    Press();
    EXPECT_EQ(tilegrid[3][3], word + 1);
    EXPECT_EQ(touchtriggered[plate - 1], 0);

    // A two-way switch goes off again; one without a touchplate fires none.
    SwitchAt(3, 3)->flags |= SWF_TWOWAY;
    touchplateat[3][3] = 0;
    uint8_t before[MAXTOUCHPLATES];
    memcpy(before, touchtriggered, sizeof(before));
    Press();
    EXPECT_EQ(tilegrid[3][3], word);
    EXPECT_FALSE(SwitchAt(3, 3)->flags & SWF_ON);
    EXPECT_EQ(memcmp(before, touchtriggered, sizeof(before)), 0);
    EXPECT_EQ(noticelog.messages.back(), "Switch turned off.");
}

TEST_F(UseTest, AWallSwitchWorksOnlyWithinReachOfItsFace)
{
    Build(crossroads, crossroadslegend, 3, 4);
    Face(512);
    // Measured from the middle of the switch's face, beyond 0xA000 across is out of reach.
    pl->x = (3 << 16) + 0x8000 + 0xA001;
    Press();
    EXPECT_FALSE(SwitchAt(3, 3)->flags & SWF_ON);
    EXPECT_TRUE(SwitchAt(3, 3)->flags & SWF_USED);
    pl->x = (3 << 16) + 0x8000 + 0xA000;
    Press();
    EXPECT_TRUE(SwitchAt(3, 3)->flags & SWF_ON);
}

TEST_F(UseTest, AMaskedSwitchTurnsItsPictureBothWays)
{
    Build({"#####", "##M##", "#.P.#", "#####"}, "M  wall 157\n", 3, 4);
    Face(512);
    maskedwall_t *wall = maskedwalls[tilegrid[3][3] & TILE_INDEXMASK];
    const int16_t above = wall->above;
    Press();
    EXPECT_EQ(wall->above, above + 1);
    Press();
    EXPECT_EQ(wall->above, above) << "masked switches are two-way";
    // Far above the floor the switch is out of reach.
    pl->z = -33;
    Press();
    EXPECT_EQ(wall->above, above);
}

TEST_F(UseTest, TheExitSwitchEndsTheLevelForAnyPlayerOutsideBattle)
{
    const struct
    {
        bool battle;
        uint16_t standing; // the sprite value under the player
        int32_t player;
        int32_t runstate;
    } cases[] = {
        {false, 0, 0, RUN_LEVEL_COMPLETED},
        {false, 0, 1, RUN_LEVEL_COMPLETED},
        {false, SPRITE_SECRETEXIT, 0, RUN_PLAYING},
        {true, 0, 0, RUN_PLAYING},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.battle << " " << c.standing << " " << c.player);
        Build({"#####", "##X##", "#.P.#", "#####"}, "X  wall 72\n", 3, 4);
        if (c.player != 0)
        {
            pl = Spawn(3, 4, 1, c.player);
            ps = &playerstates[c.player];
        }
        battleactive = c.battle ? 1 : 0;
        MapWord(PLANE_SPRITES, 3, 4) = c.standing;
        Face(512);
        const uint16_t word = tilegrid[3][3];
        Press();
        EXPECT_EQ(tilegrid[3][3], word + 1) << "the lever is thrown";
        EXPECT_EQ(RunState, c.runstate);
        // Thrown, it is a plain wall.
        RunState = RUN_PLAYING;
        Press();
        EXPECT_EQ(tilegrid[3][3], word + 1);
        EXPECT_EQ(RunState, RUN_PLAYING);
    }
}

TEST_F(UseTest, APillarStartsAlongTheUseDirection)
{
    Build({"######", "#P.,.#", "######"}, "", 2, 3);
    actor_t *column = GetNewActor();
    column->which = WHICH_ACTOR;
    column->obclass = pillar;
    column->tilex = 3;
    column->tiley = 3;
    column->x = (3 << 16) + 0x8000;
    column->y = (3 << 16) + 0x8000;
    column->speed = 2048;
    column->movedir = NODIR8;
    actorat[3][3] = column;
    // Close to the pillar: it is used from within 0xA000.
    pl->x = (2 << 16) + 0xF000;
    Face(0);
    memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
    Press();
    EXPECT_EQ(column->movedir, 0);
    EXPECT_EQ(column->momx, 2048);
    EXPECT_EQ(column->momy, 0);
    EXPECT_EQ(column->link, pl);
    EXPECT_EQ(column->flags & 0x40000002u, 0x40000002u);
    EXPECT_EQ(gamestate.levelstats[3], 1);
    EXPECT_EQ(noticelog.sounds, std::vector<int32_t>{SND_PUSHWALLSLIDE});

    // Pushed again the same way it goes on and the push counts; another way it does not turn.
    Press();
    EXPECT_EQ(column->momx, 2048);
    EXPECT_EQ(gamestate.levelstats[3], 2);
    column->movedir = 2;
    Press();
    EXPECT_EQ(column->movedir, 2);
    EXPECT_EQ(noticelog.sounds.size(), 2u);
}

// Every stop on an arrow adds a pillar to find, so each push that moves it on must count as
// found, or such a level never reaches its curiosity bonus.
TEST_F(UseTest, APillarPushedOnFromAnArrowCountsAsFoundAgain)
{
    Build({"#########", "#P......#", "#########"}, "a  wall 108 sprite 72\n", 2, 3);
    MapWord(PLANE_SPRITES, 5, 3) = 72;
    memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
    SpawnMovingPillar(3, 3, 0, NODIR8, 0);
    actor_t *column = newactor;
    pl->x = (2 << 16) + 0xF000;
    Face(0);
    Press();
    ASSERT_EQ(gamestate.levelstats[3], 1);
    for (int32_t tic = 0; tic < 80 && (column->flags & FL_ARMED); tic++)
    {
        T_Pillar(column);
    }
    ASSERT_FALSE(column->flags & FL_ARMED);
    ASSERT_EQ(column->tilex, 5);
    EXPECT_EQ(column->movedir, 0) << "the arrow turned it east";
    EXPECT_EQ(gamestate.levelstats[0], 2) << "one more to find";

    actorat[2][3] = nullptr;
    pl->tilex = 4;
    pl->x = (4 << 16) + 0xF000;
    actorat[4][3] = pl;
    Press();
    EXPECT_TRUE(column->flags & FL_ARMED);
    EXPECT_EQ(gamestate.levelstats[3], gamestate.levelstats[0]);
    MapWord(PLANE_SPRITES, 5, 3) = 0;
}

TEST_F(UseTest, BeyondTheMapEdgeIsSolidWall)
{
    Build(crossroads, crossroadslegend, 3, 4);
    pl->tilex = MAPSIZE - 1;
    Face(0);
    Press();
    EXPECT_EQ(noticelog.noways, 1);
    pl->tilex = 0;
    Face(1024);
    Press();
    EXPECT_EQ(noticelog.noways, 2);
}

TEST_F(UseTest, ADogScratchesInsteadOfUsing)
{
    Build(crossroads, crossroadslegend, 3, 4);
    Face(0);
    ps->weapon = 12;
    pl->flags |= FL_DOGMODE;
    Press();
    EXPECT_EQ(pl->state, &states[S_DOG_SCRATCH]);
    EXPECT_EQ(ps->attackcount, 2);
    EXPECT_EQ(ps->weaponframe, 8);
    EXPECT_EQ(pl->momz, -0x40000);
    EXPECT_EQ(doors[0]->action, DOOR_CLOSED);
    // The scratch's own use reaches the door.
    Press();
    EXPECT_EQ(doors[0]->action, DOOR_OPENING);
}

// Two cars: A at (4, 3) behind the door at (3, 3), B at (4, 5) behind the door at (3, 5); each
// car's call switch is east of it.
const std::vector<std::string> lift = {
    "#########", "#PLaS####", "#########", "#elzS####", "#########",
};
const char *const liftlegend = "L  wall 100\nl  wall 100\nS  wall 76\n"
                               "a  wall 110 sprite 90\nz  wall 111 sprite 90\ne  wall 112\n";

TEST_F(UseTest, TheCallSwitchSendsTheCarAway)
{
    Build(lift, liftlegend, 4, 3);
    ASSERT_EQ(elevatorcount, 1);
    ASSERT_EQ(elevators[0].state, EL_ATA);
    Face(0);
    Press();
    EXPECT_EQ(elevators[0].state, EL_WAITING);
    EXPECT_EQ(elevators[0].nextaction, EL_TOB);
    EXPECT_EQ(tilegrid[5][3], (firstelevatorlump + 6) | TILE_ABOVE) << "the switch is lit";
    EXPECT_TRUE(SwitchAt(5, 3)->flags & SWF_USED);

    // From a tile that names no elevator the switch does nothing.
    Build(lift, liftlegend, 4, 3);
    MapWord(PLANE_SPRITES, 4, 3) = 97;
    Face(0);
    Press();
    EXPECT_EQ(elevators[0].state, EL_ATA);
}

TEST_F(UseTest, AnElevatorDoorCallsTheCarUnlessItsKeyIsMissing)
{
    Build(lift, liftlegend, 2, 5);
    Face(0);
    const int32_t door = elevators[0].door2;
    ASSERT_EQ(door, FindDoor(3, 5));
    doors[door]->lock = LOCK_SILVER;
    Press();
    EXPECT_EQ(elevators[0].state, EL_ATA);
    EXPECT_EQ(noticelog.messages, std::vector<std::string>{"You need the \\FSILVER key"});
    EXPECT_EQ(noticelog.sounds, std::vector<int32_t>{SND_NOWAY});

    ps->keys = 2;
    RecordNotices();
    Press();
    EXPECT_EQ(elevators[0].state, EL_WAITING);
    EXPECT_EQ(elevators[0].nextaction, EL_TOB);
    EXPECT_EQ(noticelog.messages, std::vector<std::string>{"Elevator is on the way."});
}
} // namespace

namespace
{
// Cars that face opposite ways: A at (4, 3) with its door west and its switch east, B at
// (6, 5) with its switch west and its door east.
const std::vector<std::string> turnedlift = {
    "#########", "#PLaS####", "#########", "####Szl.#", "#########",
};

TEST_F(UseTest, ARiderArrivesWhereItCanWalkOutOfTheCar)
{
    const struct
    {
        const char *what;
        int32_t offsetx;  // from the west edge of car A
        int32_t arrivalx; // from the west edge of car B
    } cases[] = {
        // The car moves its load by the tile difference...
        {"in the middle", 0x8000, 0x8000},
        // ...unless that would leave the rider inside the far car's wall: it stands in the
        // middle then.
        {"at the door", 0x462, 0x8000},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(turnedlift, liftlegend, 4, 3);
        pl->x = (4 << 16) + c.offsetx;
        Face(0);
        Press();
        ASSERT_EQ(elevators[0].nextaction, EL_TOB);
        for (int32_t tic = 0; tic < 400 && pl->tilex != 6; tic++)
        {
            RunDoors();
            RunElevators();
        }
        ASSERT_EQ(pl->tilex, 6);
        ASSERT_EQ(pl->tiley, 5);
        EXPECT_EQ(pl->x, (6 << 16) + c.arrivalx);
        EXPECT_EQ(pl->y, (5 << 16) + 0x8000);
        EXPECT_TRUE(TryMoveActor(pl, pl->x + 0x2000, pl->y, pl->z)) << "walks toward the door";
    }
}
} // namespace
