// Statics: the kind table, spawning with its heights and battle rules, animation, fading,
// battle respawns and the STATIC block.
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "play/kv_battle.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// Spawns statics on a bare strip of floor, with the level height set by hand. The floor covers x 1
// to 16 and y 2 to 4 with the player in the far corner, so tests can place statics in rows 2 and 3
// without meeting a wall.
struct StaticTest : LevelTest
{
    void SetUp() override
    {
        LevelTest::SetUp();
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        ResetStatics();
        touchplatecount = 0;
        // The grid and the counter describe the same plates and must be cleared together. An entry
        // holds the plate number plus one, so 0 means that the tile has no plate.
        memset(touchplateat, 0, sizeof(touchplateat));
        SetHeight(1);
        // Grid (0, 0) is map tile (1, 2); '.' is area 1.
        Load("", "................\n"
                 "................\n"
                 "...............P\n");
    }
    void TearDown() override
    {
        // Battle mode and the elapsed tics are globals that some tests change. They are put back
        // before the base class tears down the level.
        battleactive = 0;
        elapsedtics = 0;
        LevelTest::TearDown();
    }
    // Only fills the map planes and does not call BuildLevel, so the statics in a test are the
    // ones it spawns itself.
    void Load(const std::string &legend, const std::string &grid)
    {
        LoadTestPlanes(CompileTestMap(MapText(legend, grid)));
    }
    // Sets the three globals by the formula the height icon uses, without needing an icon in the
    // map. Heights grow downward: one floor gives groundz 0, three floors give 128. Call it before
    // spawning, since a static takes its z from these values.
    static void SetHeight(int32_t floors)
    {
        levelfloors = floors;
        levelmaxz = 64 * floors - 32;
        groundz = levelmaxz - 32;
    }
    // Follows the list from its head. New statics go on the tail, so the result is in spawning
    // order, or in record order after a load.
    static std::vector<static_t *> AllStatics()
    {
        std::vector<static_t *> all;
        for (static_t *s = staticlisthead; s != nullptr; s = s->statnext)
        {
            all.push_back(s);
        }
        return all;
    }
};

// The odd starting value 12345 makes a call that leaves z unwritten stand out. The tile (3, 4)
// matters only for the fatal message.
int32_t HeightOf(int32_t info)
{
    int32_t z = 12345;
    HeightFromInfoValue(&z, info, "sprite", 3, 4);
    return z;
}
} // namespace

// A plain test without the fixture, since the table is constant data and needs no map. Flags are
// written as numbers rather than SF_ names, so a change to a flag's value is caught as well as a
// change to a row.
TEST(StaticKinds, TheTableReadsBackRowByRow)
{
    struct
    {
        int32_t kind;
        int16_t height;
        int32_t shape;
        uint32_t flags;
        uint8_t tics, frames, hitpoints;
        int32_t ammo;
    } const rows[] = {
        {0, 0, 2864, 0x21, 0, 0, 2, 0},         {4, 0, 2868, 0x21, 0, 0, 2, 0},
        {5, 0, 2869, 0x800021, 0, 0, 2, 0},     {6, 0, 2822, 0x10800046, 2, 16, 10, 0},
        {7, 0, 2822, 0x10800046, 2, 16, 0, 0},  {9, 0, 2822, 0x10800046, 2, 16, 4, 0},
        {16, 0, 1052, 0x4006, 2, 7, 0, 0},      {18, 0, 2404, 0x80000006, 2, 8, 0, 0},
        {22, 20, 1039, 0x800001, 0, 0, 0, 0},   {23, 0, 2380, 0x204006, 1, 16, 0, 10},
        {27, 0, 1083, 0x204004, 0, 0, 0, 10},   {32, 0, 1089, 0x204004, 0, 0, 0, 7},
        {33, 0, 1088, 0x204004, 0, 0, 0, 7},    {37, 0, 2768, 0x80000007, 2, 15, 2, 0},
        {41, 30, 1074, 0x800423, 2, 7, 30, 0},  {48, 0, 2845, 0x2080000, 0, 0, 0, 0},
        {49, 20, 2819, 0x810201, 10, 3, 50, 0}, {55, 0, 1028, 0, 0, 0, 0, 0},
        {59, 16, 1032, 0x808001, 0, 0, 25, 0},  {69, -10, 2852, 0x800001, 0, 0, 25, 0},
        {81, 0, 2801, 0x2, 2, 14, 0, 0},        {84, 16, 2353, 0x800003, 2, 4, 150, 0},
        {86, 0, 2550, 0x6, 2, 8, 255, 0},       {89, 0, 785, 0x40800000, 0, 0, 0, 0},
    };
    for (const auto &row : rows)
    {
        const statictype_t &t = statictypes[row.kind];
        EXPECT_EQ(t.heightoffset, row.height) << row.kind;
        EXPECT_EQ(t.shape, row.shape) << row.kind;
        // A kind's number is also its index in the table, so inserting or moving a row would break
        // each lookup by kind after it.
        EXPECT_EQ(t.itemnumber, row.kind);
        EXPECT_EQ(t.flags, row.flags) << row.kind;
        EXPECT_EQ(t.tictime, row.tics) << row.kind;
        EXPECT_EQ(t.numframes, row.frames) << row.kind;
        EXPECT_EQ(t.hitpoints, row.hitpoints) << row.kind;
        EXPECT_EQ(t.ammo, row.ammo) << row.kind;
    }
    // One more row follows the last kind and marks the end with a height offset of -1. A negative
    // offset alone is no end mark: kind 69 has -10.
    EXPECT_EQ(statictypes[NUMSTATICKINDS].heightoffset, -1);
}

// In the low byte the high digit counts floors of 64 units and the low digit steps of 4 units,
// both upward and so subtracted from the ground. Code 0xB011 gives 128 - 64 - 4 = 60. With a high
// digit of F the count starts one floor below the ground: 0xB0F3 gives 128 + 64 - 12 = 180.
TEST_F(StaticTest, HeightCodesFollowTheFormulaAndStayUnderTheCeiling)
{
    SetHeight(3); // groundz 128
    struct
    {
        int32_t info;
        int32_t z;
    } const cases[] = {
        {0xB000, 128}, // on the ground
        {0xB005, 108}, // 20 units up
        {0xB011, 60},  // one floor and 4 more
        {0xB020, 0},   // two floors up is the ceiling of a three-floor level
        // The formula puts 0xB021 4 units above the ceiling (-4); the static is kept at it.
        {0xB021, 0},
        {0xB030, 0},   // three floors: the top floor's code, kept under the ceiling too
        {0xB0F0, 192}, // codes from 0xF0 sink below the ground
        {0xB0F3, 180},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(HeightOf(c.info), c.z) << std::hex << c.info;
    }
    // The message prints the code in hexadecimal, so 0xB041 is reported as 41. Its floor digit 4
    // is above the level's 3 floors and is fatal, whereas digit 3 is still accepted and held at
    // the ceiling.
    EXPECT_FATAL(HeightOf(0xB041), "^You specified a height of 41 for the sprite at tilex=3 "
                                   "tiley=4 when the level is only 3 high");
}

TEST_F(StaticTest, SpawnHeightsByInfoWord)
{
    SetHeight(2); // groundz 64
    struct
    {
        int32_t kind;
        int32_t info;
        int32_t z;
    } const cases[] = {
        {2, -1, 0},                    // ceiling lights hang at the top without a height
        {5, -1, 64},                   // everything else stands on the ground
        {13, 0xB010, 0},               // one floor up
        {13, 11, -65},                 // the loft markers
        {13, 12, -66},   {13, 14, 64}, // 14..17 count as no height
        {13, 3, 64},                   // other words change nothing
    };
    int32_t x = 1;
    for (const auto &c : cases)
    {
        // Each case gets the next tile along the row, so no static shares a grid entry with an
        // earlier one.
        static_t *s = SpawnStatic(x++, 2, c.kind, c.info);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->z, c.z) << c.kind << " info " << c.info;
    }
}

TEST_F(StaticTest, ASpawnedStaticIsTheListsTailAndTheTilesEntry)
{
    static_t *a = SpawnStatic(2, 3, 13, -1);
    static_t *b = SpawnStatic(4, 3, 88, -1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(staticlisttail, b);
    EXPECT_EQ(staticcount, 2);
    EXPECT_EQ(a->statindex, 0);
    EXPECT_EQ(b->statindex, 1);
    // Positions are 16.16 fixed point. Adding 0x8000, half a tile, puts the static in the middle
    // of its tile.
    EXPECT_EQ(a->x, (2 << 16) + 0x8000);
    EXPECT_EQ(a->areanumber, 1);
    EXPECT_EQ(a->linked, -1);
    EXPECT_EQ(staticat[2][3], a);
    EXPECT_EQ(staticat[4][3], nullptr) << "the one-shot effect stays out of the grid";
    EXPECT_NE(b->flags & SF_NOTINGRID, 0u);
    // A record given back is reused before new memory.
    DeleteStatic(a);
    EXPECT_EQ(staticat[2][3], nullptr);
    static_t *c = SpawnStatic(5, 3, 13, -1);
    EXPECT_EQ(c, a);
}

TEST_F(StaticTest, ASpriteOffTheFloorIsFatal)
{
    // (0, 2) is the wall ring around the grid.
    EXPECT_FATAL(SpawnStatic(0, 2, 13, -1), "^Sprite at x=0 y=2 type=13 has an illegal areanumber");
    EXPECT_FATAL(SpawnStatic(200, 2, 13, -1), "^Sprite at x=200 y=2 type=13 lies outside");
}

TEST_F(StaticTest, KeysStartOnRandomFramesExceptInLowMemory)
{
    SetGameRandomIndex(100);
    // The index moves on before the byte is read, so from 100 the first draw is entry 101 and the
    // second 102. The remainder by 16 plus 1 gives a frame from 1 to 16.
    int32_t first = randombytes[101] % 16 + 1;
    int32_t second = randombytes[102] % 16 + 1;
    // If both bytes gave the same frame, a spawn that reused the first draw would pass, so the
    // test stops here instead.
    ASSERT_NE(first, second) << "the test wants two different draws";
    static_t *a = SpawnStatic(1, 2, 6, -1);
    static_t *b = SpawnStatic(2, 2, 6, -1);
    EXPECT_EQ(a->frame, first);
    EXPECT_EQ(b->frame, second);
    EXPECT_EQ(GetGameRandomIndex(), 102);

    // Low memory mode drops the animation but must still draw its byte. Otherwise every later
    // random number would depend on the memory setting.
    lowmemorymode = 1;
    static_t *c = SpawnStatic(3, 2, 6, -1);
    lowmemorymode = 0;
    EXPECT_EQ(GetGameRandomIndex(), 103) << "a byte is still drawn";
    EXPECT_EQ(c->flags & SF_ANIMATED, 0u);
    EXPECT_EQ(c->numframes, 0);
    // One-shot animations start at their first frame and draw nothing.
    static_t *d = SpawnStatic(4, 2, 80, -1);
    EXPECT_EQ(d->frame, 0);
    EXPECT_EQ(GetGameRandomIndex(), 103);
}

TEST_F(StaticTest, StatuesFaceTheirInfoWordAndTriggersTakeTouchplates)
{
    static_t *statue = SpawnStatic(1, 2, 69, 16);
    // Info word 16 turns the statue to frame 4, and without an info word it starts at frame 0.
    EXPECT_EQ(statue->frame, 4);
    EXPECT_NE(statue->flags & SF_ROTATING, 0u);
    EXPECT_EQ(SpawnStatic(2, 2, 69, -1)->frame, 0);
    // With five plates already taken, the statue tests aside, the first trigger gets plate 5 and
    // the grid stores 6, the number plus one. The second gets plate 6, and the count ends at 7.
    touchplatecount = 5; // clocks and switches come first
    static_t *plate = SpawnStatic(3, 2, 45, -1);
    static_t *other = SpawnStatic(4, 2, 48, -1);
    EXPECT_EQ(plate->linked, 5);
    EXPECT_EQ(touchplateat[3][2], 6);
    EXPECT_EQ(other->linked, 6);
    EXPECT_EQ(touchplatecount, 7);
    // The limit is checked at the spawn that would exceed it, so the count is simply set to the
    // maximum instead of filling the table.
    touchplatecount = MAXTOUCHPLATES;
    EXPECT_FATAL(SpawnStatic(5, 2, 46, -1), "^Too many touchplates");
}

TEST_F(StaticTest, BossPadsAndWeaponsAreCountedForTheActorCode)
{
    actorvars->corvelpadcount = 0;
    static_t *pad = SpawnStatic(1, 2, 49, -1);
    // A pad's link is its index in corvelpads, where its tile is stored as x, then y.
    EXPECT_EQ(pad->linked, 0);
    EXPECT_EQ(actorvars->corvelpadcount, 1);
    EXPECT_EQ(actorvars->corvelpads[0][0], 1);
    EXPECT_EQ(actorvars->corvelpads[0][1], 2);
    static_t *weapon = SpawnStatic(2, 2, 27, -1);
    EXPECT_EQ(actorvars->countedweapons, 1);
    // The count goes up in SpawnStatic and down in DeleteStatic. Removing a weapon by any other
    // route would leave it too high.
    DeleteStatic(weapon);
    EXPECT_EQ(actorvars->countedweapons, 0);
    // The pad list has ten entries, 0 to 9, so a count of 10 means it is full and the next pad
    // must stop the game.
    actorvars->corvelpadcount = 10;
    EXPECT_FATAL(SpawnStatic(3, 2, 49, -1), "^Too many boss pads");
}

TEST_F(StaticTest, BattleGamesSubstituteAndLeaveOutKinds)
{
    battleactive = 1;
    struct
    {
        int32_t kind;
        int32_t info;
        int32_t spawnweapons, spawnhealth, spawnmines;
        int32_t placed; // -1 nothing
    } const cases[] = {
        {27, -1, 1, 1, 0, 27}, {27, -1, 0, 1, 0, -1}, {70, -1, 1, 1, 0, -1},
        {17, -1, 1, 1, 0, 16}, {37, -1, 1, 1, 0, 16}, {34, -1, 1, 1, 0, 15},
        {13, -1, 1, 1, 1, 87}, {21, -1, 1, 0, 1, 87}, {13, 0xB010, 1, 1, 1, 13},
        {13, -1, 1, 0, 0, -1}, {35, -1, 1, 0, 0, -1}, {5, -1, 0, 0, 0, 5},
    };
    int32_t x = 1;
    for (const auto &c : cases)
    {
        gamestate.battleoptions[BO_SPAWNWEAPONS] = c.spawnweapons;
        gamestate.battleoptions[BO_SPAWNHEALTH] = c.spawnhealth;
        gamestate.battleoptions[BO_SPAWNMINES] = c.spawnmines;
        static_t *s = SpawnStatic(x, 2, c.kind, c.info);
        // A kind that is left out gives a null result, so callers of SpawnStatic must expect null
        // in battle games.
        if (c.placed < 0)
        {
            EXPECT_EQ(s, nullptr) << c.kind;
        }
        else
        {
            ASSERT_NE(s, nullptr) << c.kind;
            EXPECT_EQ(s->itemnumber, c.placed) << c.kind;
        }
        // The tile moves on even when nothing was placed, which keeps the case number and the tile
        // in step.
        x++;
    }
}

TEST_F(StaticTest, AnimationStepsByElapsedTicsAndWraps)
{
    static_t *s = SpawnStatic(1, 2, 15, -1); // 6 frames of 2 tics
    AddToActiveStatics(s);
    // The frame field is the picture to show next, while shapenum is the one on screen. Frame 5 is
    // the last of six, so the wrap to frame 0 comes after a single change.
    s->frame = 5;
    s->ticcount = 2;
    const int32_t base = statictypes[15].shape;
    struct
    {
        int32_t elapsed;
        int32_t shape;
    } const steps[] = {
        {1, base},     // one tic left: nothing shown yet
        {1, base + 5}, // the next frame, then 2 tics on it
        {2, base},     // past the last frame: back to the first picture
        {4, base + 2}, // two frames in one call
    };
    s->shapenum = base;
    for (const auto &step : steps)
    {
        elapsedtics = step.elapsed;
        AnimateStatics();
        EXPECT_EQ(s->shapenum, step.shape);
    }
}

TEST_F(StaticTest, OneShotsStopOnTheirLastPictureAndTheEffectGoes)
{
    static_t *wreck = SpawnStatic(1, 2, 80, -1);
    static_t *effect = SpawnStatic(2, 2, 88, -1);
    AddToActiveStatics(wreck);
    AddToActiveStatics(effect);
    elapsedtics = 2;
    // Thirty calls of two tics are 60 tics, well past the end of both animations. The extra calls
    // also show that the finished wreck keeps its last picture, 9 above its first, and does not
    // start over.
    for (int32_t i = 0; i < 30; i++)
    {
        AnimateStatics();
    }
    EXPECT_EQ(wreck->shapenum, statictypes[80].shape + 9);
    EXPECT_EQ(wreck->flags & SF_ANIMATED, 0u);
    // The effect may already be a freed record, so its address is only compared and never read.
    for (static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        EXPECT_NE(s, effect) << "the effect left the list when its frames ran out";
    }
    EXPECT_EQ(staticcount, 1);
}

TEST_F(StaticTest, TheBossPadRunsForwardThenBackAndRests)
{
    static_t *pad = SpawnStatic(1, 2, 49, -1); // 3 frames of 10 tics, ping-pong
    AddToActiveStatics(pad);
    pad->flags |= SF_ANIMATED; // as the boss code starts it
    pad->frame = 1;
    pad->ticcount = 10;
    const int32_t base = statictypes[49].shape;
    std::vector<int32_t> shown;
    // Each call passes exactly one period of ten tics, so every entry collected is one step of the
    // animation.
    elapsedtics = 10;
    for (int32_t i = 0; i < 8; i++)
    {
        AnimateStatics();
        shown.push_back(pad->shapenum - base);
    }
    // The turn at the end repeats the last frame's picture for one more period.
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 2, 2, 0, 0, 0, 0}));
    EXPECT_EQ(pad->flags & (SF_ANIMATED | SF_BACKWARDS), 0u);
    // Both animation flags are clear and the frame is back at 1, so setting SF_ANIMATED again
    // starts the same run.
    EXPECT_EQ(pad->frame, 1);
}

TEST_F(StaticTest, AFadingStaticIsGoneOnTheThirdTic)
{
    static_t *s = SpawnStatic(1, 2, 38, -1);
    AddToActiveStatics(s);
    // The fade takes over the hitpoints field as its counter, starting at 246. The flags are
    // replaced as a whole, not added to, so whatever the static did before is lost.
    StartStaticFade(s);
    EXPECT_EQ(s->hitpoints, 246);
    EXPECT_EQ(s->flags, SF_FADEFLAGS);
    // RunItemRespawns also drives the fades and adds one to the counter per call. The third call
    // finds 248 and deletes the static instead of counting on.
    RunItemRespawns();
    EXPECT_EQ(s->hitpoints, 247);
    RunItemRespawns();
    EXPECT_EQ(s->hitpoints, 248);
    EXPECT_EQ(staticcount, 1);
    RunItemRespawns();
    // The delete has to take the static out of the main list, the active list and the tile grid. A
    // link missed in any of them would point at a released record.
    EXPECT_EQ(staticcount, 0);
    EXPECT_EQ(staticlisthead, nullptr);
    EXPECT_EQ(activestatichead, nullptr);
    EXPECT_EQ(staticat[1][2], nullptr);
}

TEST_F(StaticTest, BattleItemsComeBackAfterTheirRespawnTime)
{
    battleactive = 1;
    gamestate.battleoptions[BO_SPAWNHEALTH] = 1;
    gamestate.battleoptions[BO_SPAWNWEAPONS] = 1;
    gamestate.battleoptions[BO_RESPAWNITEMS] = 1;
    gamestate.battleoptions[BO_WEAPONPERSISTENCE] = 0;
    static_t *meal = SpawnStatic(1, 2, 13, -1);
    // A height that no spawning rule gives here. Seeing 7 again after the respawn proves that z
    // comes from the respawn record and is not worked out afresh.
    meal->z = 7;
    // In a battle with item respawning on, deleting the item also queues a record of its kind and
    // place.
    DeleteStatic(meal);
    ASSERT_NE(itemrespawnhead, nullptr);
    EXPECT_EQ(itemrespawnhead->itemnumber, 13);
    EXPECT_EQ(itemrespawnhead->z, 7);
    // Shortens the wait to three calls: the first two must leave the tile empty, and the third
    // brings the item back and takes the record off the queue.
    itemrespawnhead->ticcount = 3;
    RunItemRespawns();
    RunItemRespawns();
    EXPECT_EQ(staticat[1][2], nullptr);
    RunItemRespawns();
    ASSERT_NE(staticat[1][2], nullptr);
    EXPECT_EQ(staticat[1][2]->itemnumber, 13);
    EXPECT_EQ(staticat[1][2]->z, 7);
    // The returned item is already active, unlike one placed by a plain SpawnStatic and left for
    // the area code.
    EXPECT_NE(staticat[1][2]->flags & SF_ACTIVE, 0u);
    EXPECT_EQ(itemrespawnhead, nullptr);

    // Kept weapons stay on the floor, so nothing needs to come back.
    gamestate.battleoptions[BO_WEAPONPERSISTENCE] = 1;
    static_t *weapon = SpawnStatic(2, 2, 23, -1);
    DeleteStatic(weapon);
    EXPECT_EQ(itemrespawnhead, nullptr);
    // Without the option nothing respawns at all.
    gamestate.battleoptions[BO_RESPAWNITEMS] = 0;
    DeleteStatic(SpawnStatic(3, 2, 13, -1));
    EXPECT_EQ(itemrespawnhead, nullptr);
}

TEST_F(StaticTest, TheStaticBlockRenumbersAndReadsBack)
{
    static_t *a = SpawnStatic(1, 2, 13, 0xB003);
    static_t *b = SpawnStatic(2, 2, 45, -1);
    static_t *c = SpawnStatic(3, 2, 86, -1);
    static_t *d = SpawnStatic(4, 3, 38, -1);
    // Removing the first static leaves a gap in the numbering. Saving renumbers the live statics
    // themselves from 0, not just the copies in the block, so an index noted before a save may be
    // wrong after it.
    DeleteStatic(a); // leaves numbers 1, 2, 3
    // A negative value checks that hitpoints travel as a signed 32-bit number, although the kind
    // table holds them in a single byte.
    c->hitpoints = -2;
    c->frame = 5;
    d->flags |= SF_ACTIVE;
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveStaticsRecords(&block, &size);
    ASSERT_EQ(size, 3 * STATICRECORDBYTES);
    EXPECT_EQ(b->statindex, 0);
    EXPECT_EQ(c->statindex, 1);
    EXPECT_EQ(d->statindex, 2);
    // Field by field at their offsets.
    const uint8_t *r = block + STATICRECORDBYTES;
    EXPECT_EQ(ReadLES32(r + 0), c->x);
    EXPECT_EQ(ReadLES32(r + 20), -2);
    EXPECT_EQ(ReadLES16(r + 24), c->shapenum);
    EXPECT_EQ(r[27], 5);
    EXPECT_EQ(r[28], 86);
    // Offset 30 holds the area and offset 32 the new index, which both happen to be 1 here. Offset
    // 34 is the frame count, 8 for kind 86, and offset 36 the link, -1 for none.
    EXPECT_EQ(ReadLES16(r + 30), 1);
    EXPECT_EQ(ReadLES16(r + 32), 1);
    EXPECT_EQ(r[34], 8);
    EXPECT_EQ(ReadLES32(r + 36), -1);

    std::vector<uint8_t> saved(block, block + size);
    // The block belongs to the caller, who must free it; the bytes are copied first because they
    // are needed again below.
    SafeFree(block);
    // Plate numbers are handed out again during the load. Without this reset the trigger would get
    // plate 1 instead of 0.
    touchplatecount = 0;
    memset(touchplateat, 0, sizeof(touchplateat));
    // Nothing clears the old statics first, yet exactly three exist afterwards, so the load
    // replaces the list and does not add to it.
    LoadStatics(saved.data(), size);
    std::vector<static_t *> all = AllStatics();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(staticcount, 3);
    for (int32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(all[i]->statindex, i);
        EXPECT_EQ(all[i]->flags & SF_ACTIVE, 0u) << "the area code makes them active again";
    }
    EXPECT_EQ(all[0]->itemnumber, 45);
    EXPECT_EQ(all[0]->linked, 0) << "floor triggers take touchplates again";
    EXPECT_EQ(touchplateat[2][2], 1);
    EXPECT_EQ(all[1]->hitpoints, -2);
    EXPECT_EQ(all[1]->tilex, 3);
    EXPECT_EQ(staticat[3][2], all[1]);
    EXPECT_EQ(all[2]->tiley, 3);
    // A second save of what was read gives the same bytes.
    SaveStaticsRecords(&block, &size);
    std::vector<uint8_t> again(block, block + size);
    SafeFree(block);
    // Only the active flag of the last static was left behind.
    saved[STATICRECORDBYTES * 2 + 12 + 2] &= static_cast<uint8_t>(~(SF_ACTIVE >> 16));
    EXPECT_EQ(again, saved);

    ResetStatics();
    // With no statics there is no block to free: the size is 0 and the pointer null.
    SaveStaticsRecords(&block, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(block, nullptr);
}

TEST_F(StaticTest, ABadStaticBlockIsFatal)
{
    SpawnStatic(1, 2, 13, -1);
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveStaticsRecords(&block, &size);
    std::vector<uint8_t> good(block, block + size);
    SafeFree(block);
    struct
    {
        int32_t offset;
        int32_t value;
        int32_t bytes;
        const char *message;
    } const cases[] = {
        {0, -5, 4, "stands outside the map"},  {4, 130 << 16, 4, "stands outside the map"},
        {28, 90, 1, "has an unknown kind 90"}, {30, 0, 2, "has an illegal area 0"},
        {30, 48, 2, "has an illegal area 48"}, {24, 2889, 2, "has a bad picture 2889"},
    };
    for (const auto &c : cases)
    {
        // Starts from the undamaged record each time, so earlier damage cannot trigger the message
        // being tested.
        std::vector<uint8_t> bad = good;
        if (c.bytes == 4)
        {
            WriteLE32(&bad[static_cast<size_t>(c.offset)], static_cast<uint32_t>(c.value));
        }
        else if (c.bytes == 2)
        {
            WriteLE16(&bad[static_cast<size_t>(c.offset)], static_cast<uint16_t>(c.value));
        }
        else
        {
            bad[static_cast<size_t>(c.offset)] = static_cast<uint8_t>(c.value);
        }
        EXPECT_FATAL(LoadStatics(bad.data(), static_cast<int32_t>(bad.size())), c.message)
            << c.message;
    }
    // A record takes 40 bytes, so 39 cannot be a whole number of records.
    EXPECT_FATAL(LoadStatics(good.data(), 39), "bad size");
    // A bullet hole names a slot of the 64-entry ring.
    std::vector<uint8_t> hole = good;
    // For kind 85 the link at offset 36 is a place in the ring. Valid places run from 0 to 63,
    // which makes 64 the first bad one.
    hole[28] = 85;
    WriteLE32(&hole[36], 64);
    EXPECT_FATAL(LoadStatics(hole.data(), 40), "bad slot 64");
}

TEST_F(StaticTest, StaticsAtAPointAreActiveAndOutOfTheGrid)
{
    // The fractions 0x1234 and 0x4000 must survive, where a spawn by tile would centre the static.
    // The tile is the whole part of the position, 3 and 2.
    static_t *s = SpawnStaticAtPoint((3 << 16) + 0x1234, (2 << 16) + 0x4000, -20, 85);
    EXPECT_EQ(s->tilex, 3);
    EXPECT_EQ(s->x, (3 << 16) + 0x1234);
    EXPECT_EQ(s->z, -20);
    EXPECT_NE(s->flags & SF_ACTIVE, 0u);
    EXPECT_NE(s->flags & SF_NOTINGRID, 0u);
    // The tile's grid entry stays empty, so a lookup by tile does not find such a static; it is
    // reached through the lists.
    EXPECT_EQ(staticat[3][2], nullptr);
    EXPECT_EQ(activestatichead, s);
    EXPECT_EQ(s->shapenum, statictypes[85].shape);
}
