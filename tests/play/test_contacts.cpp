// What a player's tic does where it stands: the move first, then the dropped-weapon tile,
// touchplates, hole covers, the object it rode, battle teleporters and the exit tiles.
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "play/kv_battle.h"
#include "play/kv_contact.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play_fixture.h"
#include "world/kv_mapfile.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// The tests name tiles in map coordinates, not as offsets into these strings: the P is in column 3
// of row 2 here, while SetUp spawns the player on tile (4, 4).
const std::vector<std::string> room = {
    "#######", "#.....#", "#..P..#", "#.....#", "#######",
};

// Each test stands player 0 on tile (4, 4), puts something under or beside it and calls
// CheckPlayerContacts once for each tic. The game state is global, so SetUp and TearDown both
// reset what a test may have changed.
struct ContactTest : PlayTest
{
    actor_t *pl = nullptr;
    // Owned by the fixture, not by the game's allocator, so it is unlinked with
    // RemoveFromActiveStatics; only statics the game spawned itself go to DeleteStatic.
    static_t thing = {};
    void SetUp() override
    {
        PlayTest::SetUp();
        Room(room);
        pl = Spawn(4, 4);
        // A whole tile's width in 16.16, well above the largest momentum set in these tests,
        // 0x4000.
        playerstates[0].topspeed = 0x10000;
        RunState = RUN_PLAYING;
        memset(touchtriggered, 0, sizeof(touchtriggered));
        memset(touchactionheads, 0, sizeof(touchactionheads));
    }
    void TearDown() override
    {
        // The active list is global and would go on pointing into this fixture after it is
        // destroyed.
        RemoveFromActiveStatics(&thing);
        memset(touchactionheads, 0, sizeof(touchactionheads));
        battleactive = 0;
        RunState = RUN_TITLES;
        PlayTest::TearDown();
    }
    // A static of the kind at the centre of a tile, on the player's height.
    static_t *PutStatic(int32_t kind, int32_t tilex, int32_t tiley)
    {
        // This wipes the list links too, so the static must be off the active list before the
        // call. A test that places it repeatedly unlinks it first.
        thing = {};
        thing.which = WHICH_STATIC;
        thing.itemnumber = kind;
        thing.shapenum = statictypes[kind].shape;
        thing.flags = statictypes[kind].flags | SF_ACTIVE;
        thing.tilex = static_cast<uint8_t>(tilex);
        thing.tiley = static_cast<uint8_t>(tiley);
        // Tile centre in 16.16: tile 4 gives 0x40000 + 0x8000 = 0x48000.
        thing.x = (tilex << 16) + 0x8000;
        thing.y = (tiley << 16) + 0x8000;
        // Level with the player, so that a height check finds no gap unless the test makes one.
        thing.z = pl->z;
        staticat[tilex][tiley] = &thing;
        AddToActiveStatics(&thing);
        return &thing;
    }
    bool Active(const static_t *stat) const
    {
        // Walks the list itself instead of reading SF_ACTIVE, since the flag can be set on a
        // static that is not linked.
        for (const static_t *s = activestatichead; s != nullptr; s = s->nextactive)
        {
            if (s == stat)
            {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ContactTest, TheTicsMoveComesFirst)
{
    const int32_t x = pl->x;
    // A quarter of a tile east, applied in full by a single call.
    pl->momx = 0x4000;
    // The turn is 16.16 while the actor's angle holds whole fine angles, so 16 << 16 adds exactly
    // 16.
    playerstates[0].da = 16 << 16;
    CheckPlayerContacts(pl);
    EXPECT_EQ(pl->x, x + 0x4000);
    EXPECT_EQ(pl->angle, SpawnDirectionAngle(1) + 16);
}

TEST_F(ContactTest, LeavingTheTileOfTheDroppedWeaponForgetsIt)
{
    playerstate_t &ps = playerstates[0];
    ps.droppedx = 4;
    ps.droppedy = 4;
    CheckPlayerContacts(pl);
    EXPECT_EQ(ps.droppedx, 4) << "still standing on it";
    // The remembered tile is moved instead of the player, who still stands on (4, 4). A difference
    // in x alone is enough to forget the weapon, and both coordinates go back to 0.
    ps.droppedx = 5;
    CheckPlayerContacts(pl);
    EXPECT_EQ(ps.droppedx, 0);
    EXPECT_EQ(ps.droppedy, 0);
}

TEST_F(ContactTest, ATouchplateFiresUnderAPlayerOnTheFloor)
{
    const struct
    {
        int32_t plate; // touchplateat of the tile: number + 1
        int32_t above; // height over the floor
        // A plate still fires at 4 above the floor and no longer at 5. Plate 64 sets the last
        // entry these cases reach, touchtriggered[63], and 0 means that the tile has no plate.
        uint8_t fired;
    } cases[] = {{1, 0, 1}, {1, 4, 1}, {1, 5, 0}, {0, 0, 0}, {64, 0, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.plate << " " << c.above);
        // A fired entry stays set, so without this a case that expects 0 would see the one before
        // it.
        memset(touchtriggered, 0, sizeof(touchtriggered));
        touchplateat[4][4] = static_cast<uint8_t>(c.plate);
        // Height grows downward, so subtracting from groundz lifts the player.
        pl->z = groundz - c.above;
        CheckPlayerContacts(pl);
        // With no plate there is no entry of its own to look at; entry 0 is read instead, where a
        // missing check for 0 would be most likely to show.
        EXPECT_EQ(touchtriggered[c.plate > 0 ? c.plate - 1 : 0], c.fired);
    }
}

TEST_F(ContactTest, AHoleCoverGivesWayUnderAWalkerOnly)
{
    static_t *cover = PutStatic(STAT_HOLECOVER, 4, 4);
    // The same cover and the same spot are used for both halves; only this flag differs between
    // passing over and falling.
    pl->flags |= FL_MERCURY;
    CheckPlayerContacts(pl);
    EXPECT_EQ(pl->temp2, HM_NORMAL) << "a flyer passes over";
    EXPECT_TRUE(Active(cover));

    pl->flags &= ~FL_MERCURY;
    // Sideways motion to be lost: the fall has to go straight down through the hole, with gravity
    // as the first downward speed.
    pl->momy = 0x800;
    CheckPlayerContacts(pl);
    EXPECT_EQ(pl->temp2, HM_HOLEFALL);
    EXPECT_EQ(pl->momx, 0);
    EXPECT_EQ(pl->momy, 0);
    EXPECT_EQ(pl->momz, gravity);
    // The link remembers which cover was broken, so that it can be put back on the active list
    // when the player lets go of it, as the last case of the next test checks.
    EXPECT_EQ(pl->link, cover);
    EXPECT_EQ(cover->shapenum, statictypes[STAT_HOLECOVER].shape + 1);
    EXPECT_FALSE(Active(cover));
}

TEST_F(ContactTest, TheLinkedObjectLetsGoOutOfReach)
{
    actor_t other = {};
    other.which = WHICH_ACTOR;
    // The limits are inclusive. An ordinary object is kept at 0x8000 and lost at 0x8001, and kept
    // at a height gap of 64 and lost at 65. The two ridden cases use a wider reach: 0x9000 holds
    // and 0x9001 does not.
    const struct
    {
        const char *name;
        int32_t obclass;
        bool staticlink;
        bool riding;
        int32_t heightmode;
        int32_t above;     // the player's height over the floor
        int32_t distance;  // of the object, east of the player
        int32_t heightgap; // of the object, below the player
        bool letgo;
    } cases[] = {
        {"in reach", lowguard, false, false, HM_NORMAL, 0, 0x8000, 64, false},
        {"beside", lowguard, false, false, HM_NORMAL, 0, 0x8001, 0, true},
        {"below", lowguard, false, false, HM_NORMAL, 0, 0, 65, true},
        {"ridden blade", blade, false, true, HM_NORMAL, 0, 0x9001, 0, true},
        {"ridden in reach", diskobj, false, true, HM_NORMAL, 0, 0x9000, 0, false},
        {"pressed", lowguard, false, false, HM_PRESSED, 0, 0x8001, 0, true},
        {"up in the air", lowguard, false, false, HM_NORMAL, 10, 0x8001, 0, true},
        {"hole cover", 0, true, false, HM_NORMAL, 0, 0x8001, 0, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The hole cover is active again once let go, and PutStatic may not wipe a linked static.
        RemoveFromActiveStatics(&thing);
        pl->z = groundz - c.above;
        // The airborne case leaves a falling speed behind, which would spoil the expectation of 0
        // in the case after it.
        pl->momz = 0;
        pl->temp2 = c.heightmode;
        pl->flags = c.riding ? pl->flags | FL_RIDING : pl->flags & ~FL_RIDING;
        const int32_t x = pl->x + c.distance;
        const int32_t z = pl->z + c.heightgap;
        if (c.staticlink)
        {
            PutStatic(STAT_HOLECOVER, 4, 5);
            // A cover that has given way is off the active list. Starting from that state makes
            // the last check of the loop prove that letting go activates it again.
            RemoveFromActiveStatics(&thing);
            staticat[3][3] = nullptr;
            thing.x = x;
            thing.z = z;
            pl->link = &thing;
        }
        else
        {
            other.obclass = c.obclass;
            other.x = x;
            other.y = pl->y;
            other.z = z;
            // The object points back at its rider. Letting go clears this pointer for a blade or a
            // disk only; for other classes it is left alone.
            other.link = pl;
            pl->link = &other;
        }
        CheckPlayerContacts(pl);
        EXPECT_EQ(pl->link == nullptr, c.letgo);
        if (!c.letgo)
        {
            continue;
        }
        const bool platform = c.obclass == blade || c.obclass == diskobj;
        EXPECT_EQ(other.link == nullptr, platform && !c.staticlink);
        EXPECT_EQ((pl->flags & FL_RIDING) != 0, false);
        // A player pressed down by the object starts to rise again once it is gone; other height
        // modes are not touched.
        EXPECT_EQ(pl->temp2, c.heightmode == HM_PRESSED ? HM_RETURN : c.heightmode);
        // Only a player above the floor who was not on a platform is given a falling speed: at 10
        // above the floor it becomes 40000, on the floor it stays 0.
        EXPECT_EQ(pl->momz, c.above > 0 && !platform ? 40000 : 0);
        EXPECT_EQ(Active(&thing), c.staticlink);
    }
}

// Every node runs every player's contacts in the same tic, so an exit reached by any player ends
// the level on every node at once; in a battle game only the battle's rules end it.
TEST_F(ContactTest, ExitTilesEndTheLevelForAnyPlayerOutsideBattle)
{
    // The arguments are tile x, tile y, direction and player number, so this is player 1, one tile
    // west of the local player.
    actor_t *other = Spawn(3, 4, 1, 1);
    localplayer = pl;
    // The order of the checks shows where both words are set: an exit sprite wins over the info
    // word, but the info word wins over a secret-exit sprite. Only the high byte 0xE4 counts in
    // the info word, so 0xE401 and 0xE4FF both match and 0xE501 does nothing.
    const struct
    {
        uint16_t sprite;
        uint16_t info;
        bool battle;
        bool local;
        int32_t runstate;
    } cases[] = {
        {SPRITE_EXIT, 0, false, true, RUN_LEVEL_COMPLETED},
        {SPRITE_EXIT, 0xE401, false, true, RUN_LEVEL_COMPLETED},
        {0, 0xE401, false, true, RUN_SECRET_LEVEL_DONE},
        {SPRITE_SECRETEXIT, 0xE4FF, false, true, RUN_SECRET_LEVEL_DONE},
        {SPRITE_SECRETEXIT, 0, false, true, RUN_SECRET_EXIT},
        {0, 0xE501, false, true, RUN_PLAYING},
        {SPRITE_EXIT, 0, false, false, RUN_LEVEL_COMPLETED},
        {SPRITE_SECRETEXIT, 0, false, false, RUN_SECRET_EXIT},
        {SPRITE_EXIT, 0, true, true, RUN_PLAYING}, // a teleporter in battle games
        {SPRITE_SECRETEXIT, 0, true, true, RUN_PLAYING},
        {0, 0xE401, true, false, RUN_PLAYING},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.sprite << " " << c.info << " " << c.battle << " " << c.local);
        // The case before may have ended the level.
        RunState = RUN_PLAYING;
        battleactive = c.battle ? 1 : 0;
        actor_t *actor = c.local ? pl : other;
        MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) = c.sprite;
        MapWord(PLANE_INFO, actor->tilex, actor->tiley) = c.info;
        CheckPlayerContacts(actor);
        EXPECT_EQ(RunState, c.runstate);
        MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) = 0;
        MapWord(PLANE_INFO, actor->tilex, actor->tiley) = 0;
    }
}

TEST_F(ContactTest, ATeleporterSendsThePlayerToTheStartAndTelefragsWhoStandsThere)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_NORMAL;
    // The teleporter east of the start; the start faces north.
    playerstartx = 4;
    playerstarty = 3;
    playerstartdir = 0;
    // Player 1 stands on the start tile itself; the watcher, two tiles west of it, shows that only
    // that tile is cleared.
    actor_t *victim = Spawn(4, 3, 1, 1);
    actor_t *watcher = Spawn(2, 3, 1, 2);
    actor_t *mover = Spawn(5, 4, 1, 3);
    // Running east, facing 64 left of the motion.
    mover->angle = 64;
    // Motion due east is direction 0, so an angle of 64 is an offset of 64. The arrival angle is
    // the start's 512 plus that offset, 576.
    mover->momx = 0x2000;
    playerstates[1].health = 40;
    RecordBattleReports();
    TeleportPlayer(mover);
    EXPECT_EQ(mover->tilex, 4);
    EXPECT_EQ(mover->tiley, 3);
    EXPECT_EQ(mover->x, (4 << 16) + 0x8000);
    EXPECT_EQ(mover->y, (3 << 16) + 0x8000);
    // Both the arrival tile and the tile left behind must be updated, or others would collide with
    // a player who is no longer there.
    EXPECT_EQ(actorat[4][3], mover);
    EXPECT_NE(actorat[5][4], mover);
    EXPECT_EQ(mover->angle, 512 + 64) << "north, keeping the offset from the motion";
    // The player state keeps the same angle in 16.16. If it were not updated too, the next turn
    // would start from the old facing.
    EXPECT_EQ(playerstates[3].anglefrac, (512 + 64) << 16);
    EXPECT_EQ(mover->momx, 0x2000) << "momentum is kept";
    EXPECT_EQ(mover->momy, 0);

    EXPECT_EQ(playerstates[1].health, 0);
    EXPECT_EQ(victim->hitpoints, 0);
    EXPECT_TRUE(victim->flags & FL_GIBDEATH);
    EXPECT_TRUE(victim->flags & FL_DYING);
    EXPECT_FALSE(watcher->flags & FL_DYING);
    ASSERT_EQ(battlelog.kills.size(), 1u);
    EXPECT_EQ(battlelog.kills[0].kind, KILL_CRUSH);
    // The kill is credited to player 3, who arrived, against player 1, who stood there.
    EXPECT_EQ(battlelog.kills[0].player, 3);
    EXPECT_EQ(battlelog.kills[0].victim, 1);

    // In a battle game the exit tile under a player is the teleporter.
    MapWord(PLANE_SPRITES, 5, 4) = SPRITE_EXIT;
    // Two players are now on the start tile: player 1, already dead, and player 3, alive. Only
    // player 3 may add a kill, so the count goes from 1 to 2.
    actor_t *next = Spawn(5, 4, 1, 4);
    playerstates[4].topspeed = 0x10000;
    CheckPlayerContacts(next);
    EXPECT_EQ(next->tilex, 4);
    EXPECT_EQ(next->tiley, 3);
    ASSERT_EQ(battlelog.kills.size(), 2u) << "the dead are not telefragged twice";
    EXPECT_EQ(battlelog.kills[1].player, 4);
    EXPECT_EQ(battlelog.kills[1].victim, 3);
    MapWord(PLANE_SPRITES, 5, 4) = 0;
}

TEST_F(ContactTest, AVexilBroughtHomeScoresAndGoesBackToItsBase)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_CAPTURE_THE_VEXIL;
    // The third and fourth values are the base's tile. Team 0's is where the player stands, and
    // team 1's is (2, 3), where the captured Vexil has to appear.
    teams[0] = {1, 0, 4, 4, 0};
    teams[1] = {1, 6, 2, 3, 0};
    playerstates[0].team = 0;
    pl->flags |= FL_TAGGED;
    battlehudchanged = 0;
    // A capture that ends the battle leaves everything as it is.
    RecordBattleReports();
    // The battle's event handler now answers that the battle is over, so the capture is reported
    // but neither the tag nor the Vexil changes.
    battlelog.eventresult = 1;
    CheckPlayerContacts(pl);
    EXPECT_TRUE(pl->flags & FL_TAGGED);
    EXPECT_EQ(staticat[2][3], nullptr);

    battlelog.eventresult = 0;
    CheckPlayerContacts(pl);
    // The call that ended the battle was recorded as well, so the capture that went through is the
    // second entry.
    ASSERT_EQ(battlelog.events.size(), 2u);
    EXPECT_EQ(battlelog.events[1].kind, BE_CAPTURED);
    EXPECT_EQ(battlelog.events[1].player, 0);
    EXPECT_FALSE(pl->flags & FL_TAGGED);
    EXPECT_EQ(battlehudchanged, 1);
    static_t *vexil = staticat[2][3];
    ASSERT_NE(vexil, nullptr);
    EXPECT_EQ(vexil->itemnumber, STAT_VEXIL);
    EXPECT_EQ(vexil->hitpoints, 1);
    EXPECT_TRUE(vexil->flags & SF_VEXIL);
    EXPECT_TRUE(Active(vexil));
    // The game spawned this one, and TearDown unlinks only the fixture's own static.
    DeleteStatic(vexil);
    gamestate.battlemode = BATTLE_NONE;
}
// The whole round of a game of Capture the Vexil: the enemy Vexil is taken at its base, its
// carrier dies, the Vexil stands at its base again and can be taken and brought home.
TEST_F(ContactTest, AVexilWhoseCarrierDiesGoesBackToItsBaseAndCanBeCapturedStill)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_CAPTURE_THE_VEXIL;
    teams[0] = {1, 0, 2, 2, 0};
    teams[1] = {1, 6, 4, 4, 0};
    playerstates[0].team = 0;
    static_t *vexil = SpawnStatic(4, 4, STAT_VEXIL, 9);
    ASSERT_NE(vexil, nullptr);
    // Set by hand here, these marks are the ones a Vexil put back on its base must carry again:
    // SF_VEXIL, hitpoints of 1 and a place on the active list.
    vexil->flags |= SF_VEXIL | SF_ACTIVE;
    vexil->hitpoints = 1;
    AddToActiveStatics(vexil);
    RecordBattleReports();
    CheckPlayerContacts(pl);
    ASSERT_TRUE(pl->flags & FL_TAGGED);
    ASSERT_EQ(staticat[4][4], nullptr);

    battlehudchanged = 0;
    pl->flags |= FL_DYING;
    // The tag is cleared as the Vexil is put back, so the second call below finds no carrier and
    // leaves the standing one alone.
    T_DeadWait(pl);
    EXPECT_FALSE(pl->flags & FL_TAGGED);
    EXPECT_EQ(battlehudchanged, 1);
    vexil = staticat[4][4];
    ASSERT_NE(vexil, nullptr);
    EXPECT_EQ(vexil->itemnumber, STAT_VEXIL);
    EXPECT_EQ(vexil->hitpoints, 1);
    EXPECT_TRUE(vexil->flags & SF_VEXIL);
    EXPECT_TRUE(Active(vexil));
    T_DeadWait(pl);
    EXPECT_EQ(staticat[4][4], vexil) << "one Vexil, put back once";

    pl->flags &= ~FL_DYING;
    CheckPlayerContacts(pl);
    EXPECT_TRUE(pl->flags & FL_TAGGED);
    EXPECT_EQ(staticat[4][4], nullptr);
    // Moving a player by hand takes all of these together: the old tile's entry, the tile, the
    // position at its centre (0x28000) and the new tile's entry.
    actorat[4][4] = nullptr;
    pl->tilex = pl->tiley = 2;
    pl->x = pl->y = (2 << 16) + 0x8000;
    actorat[2][2] = pl;
    CheckPlayerContacts(pl);
    ASSERT_FALSE(battlelog.events.empty());
    // Taking the Vexil may have been recorded before, so only the newest event is checked.
    EXPECT_EQ(battlelog.events.back().kind, BE_CAPTURED);
    EXPECT_FALSE(pl->flags & FL_TAGGED);
    ASSERT_NE(staticat[4][4], nullptr);
    DeleteStatic(staticat[4][4]);
    gamestate.battlemode = BATTLE_NONE;
}

// The flag bit means a carried Vexil only in Capture the Vexil; a tagged player keeps it.
TEST_F(ContactTest, OnlyACarrierInCaptureModeLeavesAVexilWhenDead)
{
    struct
    {
        const char *who;
        int32_t mode;
        bool carrying;
        bool putback;
    } const cases[] = {
        {"the carrier", BATTLE_CAPTURE_THE_VEXIL, true, true},
        {"a player without the Vexil", BATTLE_CAPTURE_THE_VEXIL, false, false},
        {"a tagged player in Tag", BATTLE_TAG, true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.who);
        battleactive = 1;
        gamestate.battlemode = c.mode;
        teams[0] = {1, 0, 2, 2, 0};
        // The enemy base is away from the player's tile, so a Vexil seen there was put back and
        // not dropped where the player died.
        teams[1] = {1, 6, 5, 3, 0};
        playerstates[0].team = 0;
        // Both bits are rebuilt for each case, because the carrier's case clears the tag.
        pl->flags = (pl->flags & ~FL_TAGGED) | FL_DYING | (c.carrying ? FL_TAGGED : 0);
        T_DeadWait(pl);
        EXPECT_EQ(staticat[5][3] != nullptr, c.putback);
        EXPECT_EQ((pl->flags & FL_TAGGED) != 0, c.carrying && !c.putback);
        if (staticat[5][3] != nullptr)
        {
            DeleteStatic(staticat[5][3]);
        }
    }
    pl->flags &= ~(FL_DYING | FL_TAGGED);
    gamestate.battlemode = BATTLE_NONE;
}
} // namespace
