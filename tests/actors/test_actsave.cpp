// The actor block of saved games: the record layout, links and targets as numbers, the
// pointers a load derives, and blocks that cannot be loaded.
#include "actors/kv_actsave.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_boss.h"
#include "actors/kv_damage.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_effect.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_zone.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "world/kv_door.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world_fixture.h"

namespace
{
// Grid column c, row r is tile (1 + c, 2 + r): the player at (2, 3), a coin at (4, 3) and a
// lamp at (5, 3), a push wall at (7, 4).
const char *const room = "#########\n"
                         "#P.cL...#\n"
                         "#.....W.#\n"
                         "#########\n";
const char *const roomlegend =
    "c  wall 108 sprite 57\nL  wall 108 sprite 28\nW  wall 1 sprite 72\n";

// A saved block held as plain bytes, which the tests read and overwrite by offset: a header of
// ACTORBLOCKHEADER bytes, then records of ACTORRECORDBYTES each. It owns its copy, so damaging it
// leaves the live actors alone.
struct block_t
{
    std::vector<uint8_t> bytes;
    // The block must hold at least its header, since the subtraction is made on an unsigned size.
    // With the 484 byte header and 84 byte records the first test expects, 736 bytes give (736 -
    // 484) / 84 = 3. A record cut short is rounded away.
    int32_t Count() const
    {
        return static_cast<int32_t>(bytes.size() - ACTORBLOCKHEADER) / ACTORRECORDBYTES;
    }
    // The number is not checked against Count(), so a caller passes one that NumberOf found in the
    // same list the block was saved from. The pointer lasts only as long as `bytes` is not
    // resized.
    uint8_t *Record(int32_t i)
    {
        return bytes.data() + ACTORBLOCKHEADER + i * ACTORRECORDBYTES;
    }
    // Reads four bytes as a signed little-endian number. Fields narrower than that, such as the
    // angle or the class, have to be read from Record() in their own width, or their neighbours
    // come along.
    int32_t Word(int32_t i, int32_t offset)
    {
        return ReadLES32(Record(i) + offset);
    }
};

// SaveActorBlock hands its buffer over to the caller, who frees it with SafeFree. The bytes are
// copied into the vector first, so a block outlives both the buffer and later changes to the
// actors.
block_t Save()
{
    uint8_t *data = nullptr;
    int32_t size = 0;
    SaveActorBlock(&data, &size);
    block_t block{std::vector<uint8_t>(data, data + size)};
    SafeFree(data);
    return block;
}

// The level as a saved game's reader leaves it before the actor block: every actor gone.
void Load(const block_t &block)
{
    // Clears just the tile map. The actor lists are left as they are, and the load itself replaces
    // them: tests call this over a populated level, several times in a row, and then count from
    // the new list head. Actor pointers taken before a load must not be used after it.
    memset(actorat, 0, sizeof(actorat));
    LoadActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()));
}

// An actor's place in the whole list is also its record's place in the block and the number a link
// to it is saved as. Take it before Load, while the pointer is still good, and after the last
// RemoveObj, which shifts the actors behind the one removed. An actor not in the list gives -1.
int32_t NumberOf(const actor_t *actor)
{
    int32_t n = 0;
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next, n++)
    {
        if (a == actor)
        {
            return n;
        }
    }
    return -1;
}

// The inverse of NumberOf, used to find an actor again once a load has replaced it. A number past
// the end gives null, but a negative one gives the list head, because the loop then never steps; a
// -1 from NumberOf has to be caught before it gets here.
actor_t *ActorNumber(int32_t number)
{
    actor_t *a = actorlisthead;
    for (int32_t n = 0; a != nullptr && n < number; n++)
    {
        a = a->next;
    }
    return a;
}

// Builds the room afresh for each test, so the player is record 0 and the first enemy a test adds
// is record 1.
struct ActorSaveTest : WorldTest
{
    void SetUp() override
    {
        WorldTest::SetUp();
        Build(roomlegend, room);
    }
    void TearDown() override
    {
        // A load leaves its table from saved numbers to actors behind in this global, and the
        // fixture frees it here. Tests that never load find it null.
        if (loadedactors != nullptr)
        {
            SafeFree(loadedactors);
            loadedactors = nullptr;
        }
        WorldTest::TearDown();
    }
    // Finds a static by its place in the static list, which is the number a saved link holds once
    // the LINK_STATIC bit is taken off. Past the end it gives null.
    static static_t *StaticNumber(int32_t number)
    {
        static_t *s = staticlisthead;
        for (int32_t n = 0; s != nullptr && n < number; n++)
        {
            s = s->statnext;
        }
        return s;
    }
};

TEST_F(ActorSaveTest, EachActorIsOneRecordOfItsFieldsAfterTheLevelRecord)
{
    // The fields get values that differ from one another, so one written at another's offset
    // shows. The negative ones also show whether the sign survives a field that is widened or
    // narrowed on its way into the record.
    actor_t *guard = Enemy(highguard, 6, 4);
    guard->z = -7;
    guard->hitpoints = -3;
    guard->angle = 1500;
    guard->yzangle = -20;
    guard->momx = 0xF345;
    guard->temp3 = 99;
    guard->ticcount = 5;
    guard->shapedelta = 8;
    guard->counter = -2;
    guard->waitdoor = -1;
    guard->movedir = 7;
    for (int32_t i = 0; i < 10; i++)
    {
        actorvars->corvelpads[i][1] = 100 + i;
    }
    actorvars->gibburst = 3;
    actorvars->particlecount = 17;
    actorvars->elevatorstate[3] = 9;

    block_t block = Save();
    // With the player and the guard this is 484 + 2 * 84 = 652 bytes. The sizes are written out as
    // numbers here because older blocks depend on them: a changed constant should fail the test,
    // not move it along.
    ASSERT_EQ(block.bytes.size(), static_cast<size_t>(484 + 84 * actorcount));
    const uint8_t *b = block.bytes.data();
    // A pad takes two words of 4 bytes, so [0][1] lies at 100 and [9][1] at 100 + 8 * 9 = 172. The
    // loop above stored 100 + 9 there.
    EXPECT_EQ(ReadLES32(b + 100 + 8 * 9), 109) << "corvelpads[9][1]";
    EXPECT_EQ(b[465], 3);
    EXPECT_EQ(ReadLES32(b + 468), 17);
    EXPECT_EQ(b[475], 9);
    EXPECT_EQ(ReadLES32(b + 476), 1) << "players";
    EXPECT_EQ(ReadLES32(b + 480), 0) << "console player";

    const int32_t g = NumberOf(guard);
    ASSERT_GT(g, 0) << "the player comes first";
    EXPECT_EQ(block.Word(g, 0), guard->x);
    EXPECT_EQ(block.Word(g, 8), -7);
    EXPECT_EQ(block.Word(g, 16), -3) << "hit points sign-extended";
    EXPECT_EQ(ReadLES16(block.Record(g) + 28), 1500) << "angle";
    // Places in the active list count from 1, because 0 stands for an actor that has none. The
    // player has 1, so the guard has 2.
    EXPECT_EQ(ReadLES16(block.Record(g) + 30), 2) << "place in the active list, after the player";
    EXPECT_EQ(block.Word(g, 32), -20);
    EXPECT_EQ(block.Word(g, 40), 0xF345);
    EXPECT_EQ(block.Word(g, 60), 99);
    const uint8_t *r = block.Record(g);
    EXPECT_EQ(ReadLES16(r + 72), 5);
    EXPECT_EQ(ReadLES16(r + 74), 8);
    // The state goes out as its slot in the state table, since a pointer would mean nothing to the
    // next run of the program.
    EXPECT_EQ(ReadLES16(r + 76), ClassState(SK_STAND, highguard)->slot);
    EXPECT_EQ(ReadLES16(r + 78), -2);
    EXPECT_EQ(r[80], guard->areanumber);
    EXPECT_EQ(r[81], highguard);
    // The door is one byte, and -1, no door, is stored as 255. The doors of a level therefore have
    // to stay below that number.
    EXPECT_EQ(r[82], 0xFF);
    EXPECT_EQ(r[83], 7);

    // Wiped so that the values checked below can have come from the block alone.
    memset(actorvars, 0, sizeof(*actorvars));
    Load(block);
    EXPECT_EQ(actorvars->corvelpads[9][1], 109);
    EXPECT_EQ(actorvars->particlecount, 17);
    EXPECT_EQ(actorvars->elevatorstate[3], 9);
    actor_t *loaded = ActorNumber(g);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->hitpoints, -3);
    EXPECT_EQ(loaded->yzangle, -20);
    EXPECT_EQ(loaded->waitdoor, -1);
    EXPECT_EQ(loaded->movedir, 7);
    // Derived, not stored.
    EXPECT_EQ(loaded->which, WHICH_ACTOR);
    EXPECT_EQ(loaded->tilex, 6);
    EXPECT_EQ(loaded->tiley, 4);
    EXPECT_EQ(loaded->drawx, loaded->x);
    // The shape is worked out again from the state's own shape plus the saved delta, here 8, so a
    // load has to resolve the slot before it can set this.
    EXPECT_EQ(loaded->shapenum, loaded->state->shapenum + 8);
    EXPECT_EQ(loaded->voicehandle, -1);
    EXPECT_EQ(actorat[6][4], loaded);
    EXPECT_EQ(activehead, ActorNumber(0)) << "active actors in their list order";
    EXPECT_EQ(playerobjects[0], ActorNumber(0));
    EXPECT_EQ(localplayer, ActorNumber(0));
    EXPECT_EQ(loadedactorcount, actorcount);
    // The table is indexed by the saved number, which is how a link's number is turned back into
    // the actor it named.
    EXPECT_EQ(loadedactors[g], loaded);
}

// A link is saved as what it still points at: an actor by number, a static of the list by
// number with 0x4000, anything else as none.
TEST_F(ActorSaveTest, LinksAndTargetsAreSavedAsTheNumbersOfWhatIsStillThere)
{
    // The coin is in grid column 3, row 1, so its tile is (1 + 3, 2 + 1) = (4, 3); the lamp, one
    // column on, is at (5, 3).
    static_t *coin = staticat[4][3];
    static_t *lamp = staticat[5][3];
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(lamp, nullptr);
    actor_t *pl = playerobjects[0];
    actor_t *a = Enemy(lowguard, 3, 4);
    actor_t *b = Enemy(lowguard, 4, 4);
    actor_t *c = Enemy(lowguard, 5, 4);
    actor_t *gone = Enemy(lowguard, 6, 3);
    a->link = b;
    a->target = pl;
    b->link = coin;
    // A push wall is neither an actor of the list nor a static, so no number can name it and the
    // save writes none.
    b->target = pushwalls[FindPushWall(7, 4)];
    c->link = lamp;
    c->target = gone;
    // The two are removed after c was pointed at them, so c still holds both old pointers when
    // Save runs. The save has to look for them in the lists, as an address alone does not show
    // that its object has left.
    DeleteStatic(lamp);
    RemoveObj(gone);
    // Counted after the lamp is deleted, since a static taken out ahead of the coin moves the
    // coin's number down by one.
    const int32_t coinnumber = [&]
    {
        int32_t n = 0;
        for (static_t *s = staticlisthead; s != coin; s = s->statnext)
        {
            n++;
        }
        return n;
    }();

    block_t block = Save();
    const int32_t na = NumberOf(a), nb = NumberOf(b), nc = NumberOf(c);
    // Offset 64 is the link and 68 the target. The player's code is 0, a valid number, so none
    // needs a value of its own and cannot be written as zero.
    const struct
    {
        int32_t record, offset, code;
        const char *what;
    } cases[] = {
        {na, 64, nb, "an actor"},
        {na, 68, 0, "the player"},
        {nb, 64, coinnumber | LINK_STATIC, "a static"},
        {nb, 68, LINK_NONE, "a push wall"},
        {nc, 64, LINK_NONE, "a deleted static"},
        {nc, 68, LINK_NONE, "a removed actor"},
    };
    for (const auto &k : cases)
    {
        EXPECT_EQ(block.Word(k.record, k.offset), k.code) << k.what;
    }

    Load(block);
    // Everything is looked up by number again, as the load made new actors. The statics were not
    // reloaded, so the static at the coin's number is still the coin itself.
    EXPECT_EQ(ActorNumber(na)->link, ActorNumber(nb));
    EXPECT_EQ(ActorNumber(na)->target, playerobjects[0]);
    EXPECT_EQ(ActorNumber(nb)->link, StaticNumber(coinnumber));
    EXPECT_EQ(ActorNumber(nb)->target, nullptr);
    EXPECT_EQ(ActorNumber(nc)->link, nullptr);
    EXPECT_EQ(ActorNumber(nc)->target, nullptr);
}

// Unlike a bad class or state, a link or target that names nothing does not stop a plain guard
// from loading: both words come back null.
TEST_F(ActorSaveTest, NumbersThatNameNothingLoadAsNone)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    block_t block = Save();
    const int32_t g = NumberOf(guard);
    // A static number the list does not reach, the number one past the last actor, the largest
    // number below the static bit 0x4000, a negative number, and that largest number again with
    // the static bit set.
    for (int32_t code : {LINK_STATIC | 999, block.Count(), 0x3FFF, -5, LINK_STATIC | 0x3FFF})
    {
        SCOPED_TRACE(code);
        WriteLE32(block.Record(g) + 64, static_cast<uint32_t>(code));
        WriteLE32(block.Record(g) + 68, static_cast<uint32_t>(code));
        Load(block);
        EXPECT_EQ(ActorNumber(g)->link, nullptr);
        EXPECT_EQ(ActorNumber(g)->target, nullptr);
    }
}

// CheckActorBlock returns the first problem as text, or null when there is none, and changes
// nothing in the level. LoadActorBlock ends in a fatal error with the same text behind its own
// name.
TEST_F(ActorSaveTest, BlocksThatCannotBeLoadedAreNamedAndLoadingThemIsFatal)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    const block_t good = Save();
    const int32_t g = NumberOf(guard);
    // Each case writes one value, `bytes` wide, at `offset` of a record, or of the block's start
    // when the record is -1. A width of 0 writes nothing, so that in those cases only the cut size
    // acts.
    const struct
    {
        const char *what;
        int32_t record, offset, bytes, value;
        int32_t size; // the block cut to this, 0 whole
        const char *message;
    } cases[] = {
        {"no records", 0, 0, 0, 0, ACTORBLOCKHEADER, "players are missing"},
        {"half a record", 0, 0, 0, 0, ACTORBLOCKHEADER + 50, "bad size"},
        {"header only in part", 0, 0, 0, 0, 100, "bad size"},
        {"a slot past the tables", g, 76, 2, NUMSTATES, 0, "state"},
        {"a slot below -1", g, 76, 2, -2, 0, "state"},
        {"class 49", g, 81, 1, NUMCLASSES, 0, "class"},
        {"area 48", g, 80, 1, NUMAREAS, 0, "area"},
        {"off the map", g, 0, 4, 128 << 16, 0, "outside the map"},
        {"a negative position", g, 4, 4, -1, 0, "outside the map"},
        {"a door the level lacks", g, 82, 1, 0, 0, "door"},
        {"two players saved", -1, 476, 4, 2, 0, "number of players"},
        {"the console player not a player", -1, 480, 4, 1, 0, "players are missing"},
        {"the first record no player", 0, 81, 1, lowguard, 0, "begin with the players"},
        {"the player's number wrong", 0, 78, 2, 3, 0, "begin with the players"},
        {"an angle past the circle", g, 28, 2, FINEANGLES, 0, "angle"},
        {"an awake place past the actors", g, 30, 2, 3, 0, "order of the awake"},
        {"an awake place taken twice", g, 30, 2, 1, 0, "order of the awake"},
        {"a gap in the awake places", 0, 30, 2, 0, 0, "order of the awake"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy, so one case's damage does not reach the next. In the good block the
        // player's awake place is 1 and the guard's 2: giving the guard 3 runs past the two
        // actors, giving him 1 takes the player's, and giving the player 0 leaves 2 without a 1.
        block_t bad = good;
        uint8_t *at = c.record < 0 ? bad.bytes.data() + c.offset : bad.Record(c.record) + c.offset;
        if (c.bytes == 1)
        {
            at[0] = static_cast<uint8_t>(c.value);
        }
        else if (c.bytes == 2)
        {
            // A negative value keeps its low 16 bits: -2 is written as 0xFFFE and read back as -2,
            // one below the -1 that means no state.
            WriteLE16(at, static_cast<uint16_t>(c.value));
        }
        else if (c.bytes == 4)
        {
            WriteLE32(at, static_cast<uint32_t>(c.value));
        }
        int32_t size = c.size != 0 ? c.size : static_cast<int32_t>(bad.bytes.size());
        // The last two arguments are the number of players and of doors in the level the block is
        // checked against. This room has no doors, so even door 0 is one it lacks.
        const char *problem = CheckActorBlock(bad.bytes.data(), size, 1, doornum);
        // An assertion, because strstr below must not be given a null pointer.
        ASSERT_NE(problem, nullptr);
        EXPECT_NE(strstr(problem, c.message), nullptr) << problem;
    }
    // The undamaged block passes, which shows that each refusal above came from the one value
    // changed.
    EXPECT_EQ(CheckActorBlock(good.bytes.data(), static_cast<int32_t>(good.bytes.size()), 1, 0),
              nullptr);
    block_t bad = good;
    bad.Record(g)[81] = NUMCLASSES;
    EXPECT_FATAL(Load(bad), "LoadActorBlock: an actor has an unknown class or area");
}

// Gives the first slot whose state runs this think, or -1 when the table has none. Several classes
// may share a think, so the slot found belongs to whichever comes first in the table.
int32_t SlotOfThink(think_t think)
{
    for (const state_t &state : states)
    {
        if (state.think == think)
        {
            return state.slot;
        }
    }
    return -1;
}

// The second and third work words hold what the classes that use them write: positions,
// heights, momenta, counts and items, a particle's gravity, a wall gib's slide, a thrown part's
// bounces. Anything past that would overflow where a tic adds or multiplies it.
TEST_F(ActorSaveTest, WorkWordsPastWhatTheirClassWritesAreRefused)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    const block_t good = Save();
    const int32_t g = NumberOf(guard);
    // Byte offsets of the three work words within a record. A snake segment with -1 in its third
    // word is frozen, and its first two words then hold momentum, which is why they are held to
    // MAXACTORMOVE in that case alone.
    constexpr int32_t TEMP1 = 52, TEMP2 = 56, TEMP3 = 60, FROZEN = -1;
    // The limits are tried from both sides. A position may reach (MAPSIZE << 16) - 1, the last
    // point on the map, and fails one higher; a wall gib's slide runs from 0xC000 to 0xC000 + 255
    // * 512 = 49152 + 130560 = 179712, and 179713 is refused.
    const struct
    {
        const char *what;
        think_t think; // TH_NONE: the guard's own state; else the first state of the think
        int32_t obclass;
        std::vector<std::pair<int32_t, int32_t>> words; // offset, value
        bool refused;
    } cases[] = {
        {"a guard's counter", TH_NONE, lowguard, {{TEMP2, 70}, {TEMP3, 7}}, false},
        {"a position", TH_NONE, lowguard, {{TEMP2, (MAPSIZE << 16) - 1}}, false},
        {"a second word at its end", TH_NONE, lowguard, {{TEMP2, INT32_MAX}}, true},
        {"a third word at its start", TH_NONE, lowguard, {{TEMP3, INT32_MIN}}, true},
        {"a third word past the map", TH_NONE, lowguard, {{TEMP3, MAPSIZE << 16}}, true},
        {"a particle's gravity", TH_Particle, inerttype, {{TEMP3, NORMALGRAVITY}}, false},
        {"a particle at the most gravity", TH_Particle, inerttype, {{TEMP3, MAXGRAVITY}}, false},
        {"a particle falling upward", TH_Particle, inerttype, {{TEMP3, -1}}, true},
        {"a particle past the most gravity",
         TH_Particle,
         inerttype,
         {{TEMP3, MAXGRAVITY + 1}},
         true},
        {"a particle's gravity at its end", TH_Particle, inerttype, {{TEMP3, INT32_MAX}}, true},
        {"a wall gib's slowest slide", TH_WallGibSlide, inerttype, {{TEMP2, 0xC000}}, false},
        {"a wall gib's fastest", TH_WallGibSlide, inerttype, {{TEMP2, 0xC000 + 255 * 512}}, false},
        {"a wall gib sliding up", TH_WallGibSlide, inerttype, {{TEMP2, -1}}, true},
        {"a wall gib sliding past its fastest",
         TH_WallGibSlide,
         inerttype,
         {{TEMP2, 0xC000 + 255 * 512 + 1}},
         true},
        {"a part's five bounces", TH_DarkmonkPartBounce, b_darkmonk, {{TEMP2, 5}}, false},
        {"a part's bounces past five", TH_DarkmonkPartBounce, b_darkmonk, {{TEMP2, 6}}, true},
        {"a part's bounces far past", TH_DarkmonkPartBounce, b_darkmonk, {{TEMP2, 0x10000}}, true},
        {"a part's negative bounces", TH_DarkmonkPartBounce, b_darkmonk, {{TEMP2, -1}}, true},
        {"a frozen segment's momentum",
         TH_SnakeSegment,
         b_darksnake,
         {{TEMP3, FROZEN}, {TEMP1, -MAXACTORMOVE}, {TEMP2, MAXACTORMOVE}},
         false},
        {"a frozen segment's momentum past any move",
         TH_SnakeSegment,
         b_darksnake,
         {{TEMP3, FROZEN}, {TEMP1, 0x100000}},
         true},
        {"a frozen segment's second word past any move",
         TH_SnakeSegment,
         b_darksnake,
         {{TEMP3, FROZEN}, {TEMP2, -0x100000}},
         true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        block_t block = good;
        uint8_t *record = block.Record(g);
        // The class is written along with the state, because the check also refuses a state in an
        // actor of a class that does not take it, and that would hide the answer about the work
        // words.
        record[81] = static_cast<uint8_t>(c.obclass);
        if (c.think != TH_NONE)
        {
            const int32_t slot = SlotOfThink(c.think);
            ASSERT_GE(slot, 0);
            WriteLE16(record + 76, static_cast<uint16_t>(slot));
            // The shape delta is added to the state's shape. One saved with the guard's own state
            // has no meaning for the new one, so it is cleared.
            WriteLE16(record + 74, 0);
        }
        for (const auto &[offset, value] : c.words)
        {
            WriteLE32(record + offset, static_cast<uint32_t>(value));
        }
        const char *problem =
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0);
        if (c.refused)
        {
            ASSERT_NE(problem, nullptr);
            // The text is compared as well, so a block refused for some other reason does not
            // count as a pass.
            EXPECT_NE(strstr(problem, "work words"), nullptr) << problem;
        }
        else
        {
            EXPECT_EQ(problem, nullptr) << problem;
        }
    }
}

// A guard's attack runs on to its shot: from its first frame to the shot's he must have a
// target, an actor; after the shot and outside the attack he need not.
TEST_F(ActorSaveTest, AnActorAboutToShootHasATarget)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    const block_t good = Save();
    const int32_t g = NumberOf(guard);
    // The first shooting state in the table. The accepted cases below put it and its neighbours in
    // a lowguard, so it has to be one that class can take.
    const int32_t shot = SlotOfThink(TH_Shoot);
    ASSERT_GE(shot, 0);
    // The attack's first frame: the last state whose next is the shot's, or the one before it.
    int32_t first = -1;
    // There is no break, so the last match stays. It is any state that leads into the shot, and
    // from it the check has to follow `next` to see that a shot is coming.
    for (const state_t &state : states)
    {
        if (state.next == shot)
        {
            first = state.slot;
        }
    }
    ASSERT_GE(first, 0);
    const int32_t after = states[shot].next;
    // The player is number 0 and the guard 1, so target 2 is one past the saved actors.
    // LINK_STATIC without further bits is static 0, a real thing in this room, but not an actor
    // and so nothing to shoot at. Shooting at himself passes, because the rule asks for an actor
    // and no more.
    const struct
    {
        const char *what;
        int32_t slot, target;
        bool refused;
    } cases[] = {
        {"the first frame at the player", first, 0, false},
        {"the first frame at no one", first, LINK_NONE, true},
        {"the shot at no one", shot, LINK_NONE, true},
        {"the shot at a static", shot, LINK_STATIC, true},
        {"the shot at an actor not saved", shot, 2, true},
        {"the shot at himself", shot, g, false},
        {"after the shot at no one", after, LINK_NONE, false},
        {"standing at no one", 0, LINK_NONE, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        block_t block = good;
        WriteLE16(block.Record(g) + 76, static_cast<uint16_t>(c.slot));
        WriteLE32(block.Record(g) + 68, static_cast<uint32_t>(c.target));
        const char *problem =
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0);
        if (c.refused)
        {
            ASSERT_NE(problem, nullptr);
            EXPECT_NE(strstr(problem, "no target"), nullptr) << problem;
        }
        else
        {
            EXPECT_EQ(problem, nullptr) << problem;
        }
    }
}

// The dark monk's two words are its two parts, which its thinks turn, throw and remove.
TEST_F(ActorSaveTest, ADarkMonksLinkAndTargetAreItsOwnParts)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    SpawnDarkmonkBoss(b_darkmonk, 6, 4, 0);
    // The spawn leaves the body in newactor, and its two parts are reached through the body's link
    // and target.
    actor_t *body = newactor;
    const int32_t b = NumberOf(body);
    const int32_t l = NumberOf(static_cast<actor_t *>(body->link));
    const int32_t t = NumberOf(static_cast<actor_t *>(body->target));
    const int32_t g = NumberOf(guard);
    // NumberOf gives -1 for an actor outside the list, and Record(-1) would lie within the header.
    ASSERT_TRUE(b >= 0 && l >= 0 && t >= 0);
    const block_t good = Save();
    // A state of -2 means leave the slot as saved; -1 cannot serve, as it is itself the slot of no
    // state. Whether a target passes depends on the state: the link part may aim at the player
    // once it is thrown, but not while it is in the body's death, where its words still have to be
    // parts.
    const struct
    {
        const char *what;
        int32_t record, offset, value;
        int32_t slot; // the record's state, -2 as saved
        bool refused;
    } cases[] = {
        {"as saved", b, 68, t, -2, false},
        {"the body in its death at its parts", b, 68, t, S_DARKMONK_DEATH, false},
        {"the body without parts", b, 64, LINK_NONE, -2, false},
        {"the target the player", b, 68, 0, S_DARKMONK_DEATH, true},
        {"the link the player", b, 64, 0, -2, true},
        {"the target an enemy", b, 68, g, -2, true},
        {"the target a static", b, 68, LINK_STATIC, -2, true},
        {"the target itself", b, 68, b, -2, true},
        {"both words the link part", b, 68, l, -2, true},
        {"a part in the body's death at the player", l, 68, 0, S_DARKMONK_DEATH, true},
        {"a part in the body's death at the other part", l, 68, t, S_DARKMONK_DEATH, true},
        {"a part in the body's death at no one", l, 68, LINK_NONE, S_DARKMONK_DEATH, true},
        {"a thrown part at the player", l, 68, 0, S_DARKMONK_LINKTHROWN, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        block_t block = good;
        WriteLE32(block.Record(c.record) + c.offset, static_cast<uint32_t>(c.value));
        if (c.slot != -2)
        {
            WriteLE16(block.Record(c.record) + 76, static_cast<uint16_t>(c.slot));
        }
        const char *problem =
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0);
        if (c.refused)
        {
            ASSERT_NE(problem, nullptr);
            EXPECT_NE(strstr(problem, "dark monk"), nullptr) << problem;
        }
        else
        {
            EXPECT_EQ(problem, nullptr) << problem;
        }
    }
}

// Hits and blasts that fall on one tic add their pushes to a player's or an enemy's momentum,
// which the next move caps; however many pile up, the game keeps what a save of that tic can
// load, and a momentum past it is refused.
TEST_F(ActorSaveTest, PushesPiledOnOneTicLeaveAMomentumTheSaveLoads)
{
    woundless = 1;
    actor_t *pl = playerobjects[0];
    actor_t *guard = Enemy(lowguard, 6, 4);
    guard->flags |= FL_ATTACKMODE;
    guard->hitpoints = 30000;
    const int32_t p = NumberOf(pl);
    const int32_t g = NumberOf(guard);
    for (int32_t hits : {1, 2, 5, 40, 1000})
    {
        SCOPED_TRACE(hits);
        for (actor_t *a : {pl, guard})
        {
            // Set again for each count and each actor, so every run starts from a small momentum
            // of its own and not from the capped one before it.
            a->momx = 0x1800;
            a->momy = -0x800;
            // A fireball's push at a slant; a saucer at its top speed; the ram.
            for (int32_t i = 0; i < hits; i++)
            {
                // Each round of three asks for 23239 + 66047 + 11585 = 100871 more on x, in one
                // direction, so a thousand hits ask for over 33 million. The sum has to be held at
                // MAXPUSHEDMOVE as the pushes come in, because the save is taken before the next
                // move could cap it.
                const int32_t push[3][2] = {{0x5AC7, 0x1F3B}, {0x101FF, 0}, {0x2D41, -0x2D41}};
                Collision(a, nullptr, push[i % 3][0], push[i % 3][1]);
            }
            EXPECT_LE(std::abs(a->momx), MAXPUSHEDMOVE);
            EXPECT_LE(std::abs(a->momy), MAXPUSHEDMOVE);
        }
        ComputePlayerSpeeds();
        const block_t block = Save();
        const char *problem =
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0);
        EXPECT_EQ(problem, nullptr) << problem;
    }
    // The blasts of one tic under the player throw him up no harder than a save keeps.
    pl->momx = pl->momy = pl->momz = 0;
    for (int32_t i = 0; i < 60; i++)
    {
        // The blast is put right under the player, z growing downward, and its think is called
        // directly, so all 60 push within one tic. Removing each one leaves the list as it was, so
        // p and g still number the player and the guard in the save below.
        actor_t *blast = LaunchProjectile(guard, inerttype, 0, 0, &states[S_EXPLOSION], 0);
        blast->x = pl->x;
        blast->y = pl->y;
        blast->z = pl->z + 40;
        blast->ticcount = 0;
        T_Explosion(blast);
        RemoveObj(blast);
    }
    // Up is negative, so the limit on the rise is a lower bound, -MAXACTORRISE.
    EXPECT_LT(pl->momz, 0) << "the blasts threw the player up";
    EXPECT_GE(pl->momz, -MAXACTORRISE);
    const block_t thrown = Save();
    const char *problem =
        CheckActorBlock(thrown.bytes.data(), static_cast<int32_t>(thrown.bytes.size()), 1, 0);
    EXPECT_EQ(problem, nullptr) << problem;
    // A momentum no push gives is still refused, and one past any move for what no push throws.
    const struct
    {
        int32_t record, offset, value;
    } refused[] = {
        {p, 40, MAXPUSHEDMOVE + 1}, {g, 44, -MAXPUSHEDMOVE - 1}, {p, 48, -MAXACTORRISE - 1}};
    for (const auto &r : refused)
    {
        block_t block = thrown;
        WriteLE32(block.Record(r.record) + r.offset, static_cast<uint32_t>(r.value));
        EXPECT_NE(
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0),
            nullptr)
            << r.record << " +" << r.offset;
    }
    woundless = 0;
}

// A particle's gravity is the world's, halved by some deaths, or none set (-1).
TEST_F(ActorSaveTest, AParticleGravityNoGravityGivesIsRefused)
{
    const block_t good = Save();
    // An offset from the start of the block: this gravity is a value of the whole level, kept in
    // the header before the first record at 484.
    constexpr int32_t PARTICLEGRAVITY = 456;
    // The first three are accepted, both ends of the range among them; -2 and MAXGRAVITY + 1 lie
    // one step outside it.
    for (const int32_t gravity : {-1, 0, MAXGRAVITY, -2, MAXGRAVITY + 1, INT32_MIN, INT32_MAX})
    {
        SCOPED_TRACE(gravity);
        block_t block = good;
        WriteLE32(block.bytes.data() + PARTICLEGRAVITY, static_cast<uint32_t>(gravity));
        const char *problem =
            CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, 0);
        if (gravity >= -1 && gravity <= MAXGRAVITY)
        {
            EXPECT_EQ(problem, nullptr) << problem;
        }
        else
        {
            ASSERT_NE(problem, nullptr);
            EXPECT_NE(strstr(problem, "gravity"), nullptr) << problem;
        }
    }
}

// Follows activenext, the chain of awake actors in the order they think, which is separate from
// the whole list's `next` and need not agree with it.
std::vector<actor_t *> ActiveOrder()
{
    std::vector<actor_t *> order;
    for (actor_t *a = activehead; a != nullptr; a = a->activenext)
    {
        order.push_back(a);
    }
    return order;
}

// The same order as list numbers, which can be compared across a load where pointers cannot.
std::vector<int32_t> ActiveNumbers()
{
    std::vector<int32_t> numbers;
    for (const actor_t *a : ActiveOrder())
    {
        numbers.push_back(NumberOf(a));
    }
    return numbers;
}

// Actors woken at different moments think in the order they woke, not the order they were
// placed in; an actor never woken stays asleep.
TEST_F(ActorSaveTest, AwakeActorsLoadInTheOrderTheyThinkInAndSaveAgainToTheSameBytes)
{
    actor_t *first = Enemy(lowguard, 3, 4);
    actor_t *second = Enemy(highguard, 4, 4);
    actor_t *asleep = Enemy(lowguard, 5, 4);
    actor_t *third = Enemy(strikeguard, 6, 4);
    // Each actor joins the active list when it is placed, and AddToActiveList puts one at the
    // tail. Starting from 0, 1, 2, 3, 4, taking 3 out and sending 1 and then 0 to the back leaves
    // 2, 4, 1, 0.
    RemoveFromActiveList(asleep);
    RemoveFromActiveList(first);
    AddToActiveList(first);
    RemoveFromActiveList(ActorNumber(0));
    AddToActiveList(ActorNumber(0));
    const std::vector<int32_t> order = ActiveNumbers();
    ASSERT_EQ(order, (std::vector<int32_t>{NumberOf(second), NumberOf(third), NumberOf(first), 0}));

    block_t block = Save();
    // Counting from 1 along that order, second has place 1, third 2, first 3 and the player 4; the
    // sleeper has 0.
    EXPECT_EQ(ReadLES16(block.Record(NumberOf(asleep)) + 30), 0);
    EXPECT_EQ(ReadLES16(block.Record(NumberOf(second)) + 30), 1);
    EXPECT_EQ(ReadLES16(block.Record(0) + 30), 4);
    Load(block);
    EXPECT_EQ(ActiveNumbers(), order);
    EXPECT_EQ(activetail, ActorNumber(0));
    // A second save with identical bytes shows that the load lost nothing the block holds,
    // including the order of both lists.
    EXPECT_EQ(Save().bytes, block.bytes);
}

// Saved before the places were kept: every actor flagged awake wakes, in list order.
TEST_F(ActorSaveTest, ABlockWithoutAwakePlacesWakesItsActiveActorsInListOrder)
{
    actor_t *first = Enemy(lowguard, 3, 4);
    actor_t *second = Enemy(highguard, 4, 4);
    // Moves first behind second, so that thinking order and list order differ and the result shows
    // which one the load used.
    RemoveFromActiveList(first);
    AddToActiveList(first);
    block_t block = Save();
    for (int32_t i = 0; i < block.Count(); i++)
    {
        // Places that are all 0 are read as not kept at all. A 0 in one awake actor's record while
        // another holds 2 is a gap, which the check refuses.
        WriteLE16(block.Record(i) + 30, 0);
    }
    ASSERT_EQ(
        CheckActorBlock(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), 1, doornum),
        nullptr);
    const int32_t f = NumberOf(first);
    const int32_t s = NumberOf(second);
    Load(block);
    EXPECT_EQ(ActiveNumbers(), (std::vector<int32_t>{0, f, s}));
}

// Doors are numbered past what a signed byte holds; every door a level can have comes back.
TEST_F(ActorSaveTest, AnActorWaitingAtAnyDoorOfAFullLevelLoadsWaitingThere)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    const int32_t g = NumberOf(guard);
    // 127 and 128 lie on either side of a signed byte's end, and -1 has to come back as no door
    // although it is stored as 255.
    for (int32_t door : {-1, 0, 127, 128, 130, MAXDOORS - 1})
    {
        SCOPED_TRACE(door);
        // The actor is looked up on each pass, because the Load at the end of the one before
        // replaced it.
        ActorNumber(g)->waitdoor = static_cast<int16_t>(door);
        block_t block = Save();
        EXPECT_EQ(block.bytes.size(), static_cast<size_t>(ACTORBLOCKHEADER + 84 * block.Count()));
        const int32_t size = static_cast<int32_t>(block.bytes.size());
        EXPECT_EQ(CheckActorBlock(block.bytes.data(), size, 1, MAXDOORS), nullptr);
        if (door >= 0)
        {
            // Valid doors run from 0 to the count minus one, so a level of exactly `door` doors is
            // the largest that lacks this one.
            EXPECT_NE(CheckActorBlock(block.bytes.data(), size, 1, door), nullptr)
                << "a level of fewer doors lacks it";
        }
        const int32_t saved = doornum;
        // The load checks against the level's own count, which for this room would refuse every
        // door. It is raised for the load alone and then put back.
        doornum = MAXDOORS;
        Load(block);
        doornum = saved;
        EXPECT_EQ(ActorNumber(g)->waitdoor, door);
    }
}

// An effect spawned on a tile of no area keeps the tile's byte, as the spawn leaves it.
TEST_F(ActorSaveTest, AnEffectOnATileOfNoAreaLoadsAsItWasSpawned)
{
    actor_t *blast = Enemy(inerttype, 3, 4);
    SetActorState(blast, &states[S_EXPLOSION]);
    // Taken off its area's list while areanumber still names that list. 239 is past NUMAREAS and
    // has no list, so an actor left linked could no longer be found under its number.
    RemoveFromAreaList(blast);
    blast->areanumber = 239;
    const int32_t b = NumberOf(blast);
    block_t block = Save();
    const int32_t size = static_cast<int32_t>(block.bytes.size());
    // The check refuses an area from NUMAREAS up in a guard's record but lets it through here, in
    // an effect of class inerttype.
    EXPECT_EQ(CheckActorBlock(block.bytes.data(), size, 1, doornum), nullptr);
    Load(block);
    EXPECT_EQ(ActorNumber(b)->areanumber, 239);
    EXPECT_EQ(ActorNumber(b)->areanext, nullptr);
}

// A save may come at any frame of any animation: every state of the tables is stored by its
// slot and accepted by the check.
// Every state is saved by its slot and accepted in an actor of a class that takes it; an enemy's
// own frames in an actor of another class are refused.
TEST_F(ActorSaveTest, AnActorInAnyStateOfTheTablesIsAcceptedInAClassThatTakesIt)
{
    actor_t *guard = Enemy(lowguard, 3, 4);
    const int32_t g = NumberOf(guard);
    int32_t owned = 0;
    for (const state_t &state : states)
    {
        SCOPED_TRACE(state.slot);
        actor_t *a = ActorNumber(g);
        const int32_t owner = OwnerOfState(state.slot);
        // A state that belongs to no class is tried in a lowguard, so these passes also show that
        // shared frames are open to an ordinary enemy.
        a->obclass = owner >= 0 ? owner : lowguard;
        a->state = &state;
        a->shapedelta = 0;
        // In an attack he shoots at the player; the gun looks about with no target, and
        // the dark monk's words are its parts, and it has none here.
        a->target = state.think == TH_FourWayGunLook || owner == b_darkmonk ? nullptr : localplayer;
        block_t block = Save();
        const int32_t size = static_cast<int32_t>(block.bytes.size());
        const char *problem = CheckActorBlock(block.bytes.data(), size, 1, 0);
        ASSERT_EQ(problem, nullptr) << problem;
        ASSERT_EQ(StateAtIndex(ReadLES16(block.Record(g) + 76)), &state);
        if (owner >= 0)
        {
            owned++;
            // Only the class byte in the saved copy changes. A lowguard's own state is tried in a
            // highguard, and the others in a lowguard, so the class is always a wrong one.
            block.Record(g)[81] = static_cast<uint8_t>(owner == lowguard ? highguard : lowguard);
            problem = CheckActorBlock(block.bytes.data(), size, 1, 0);
            ASSERT_NE(problem, nullptr);
            EXPECT_NE(strstr(problem, "another class"), nullptr) << problem;
        }
    }
    // Each enemy's stand, walk, attack, pain and death frames at least.
    EXPECT_GT(owned, 12 * 10);
    // An owner of -1 marks a state that no class has to itself, such as a gib death or an
    // explosion, which the check accepts whatever the class.
    const struct
    {
        int32_t slot, owner;
    } cases[] = {{S_LOWGUARD_HIDDEN, lowguard},
                 {S_STRIKEGUARD_ROLLRIGHT - 3, strikeguard},
                 {S_BLITZGUARD_BEGLOOP, blitzguard},
                 {S_DARKMONK_DEATH, b_darkmonk},
                 {S_WALLOP_STAND, wallop},
                 {S_FOURWAYGUN_FIRE, patrolgun},
                 {S_BURNDEATH, -1},
                 {S_GIBDEATH, -1},
                 {S_GRENADE_FLIGHT, -1},
                 {S_FIREBALL_FLIGHT, -1},
                 {S_EXPLOSION, -1}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(OwnerOfState(c.slot), c.owner) << c.slot;
    }
}

// The ownership above is a block of slots for each class, written by hand beside the state
// table: the blocks are apart, and every chain a class runs on from its table's start states
// and its code's own frames stays in its block, so a state added to a class cannot fall
// outside it, or into another's, unseen.
TEST(ActorSaveOwnership, EachClassChainsStayInItsOwnBlock)
{
    // Each block names a class, its first and last slot, both included, and the entries: slots the
    // class's code jumps to directly, which no chain from the state table's start states need
    // reach.
    const std::vector<ownedblock_t> blocks = OwnedStateBlocks();
    ASSERT_FALSE(blocks.empty());
    for (size_t i = 0; i < blocks.size(); i++)
    {
        const ownedblock_t &a = blocks[i];
        SCOPED_TRACE(ClassName(a.obclass));
        EXPECT_LE(0, a.first);
        EXPECT_LE(a.first, a.last);
        EXPECT_LT(a.last, NUMSTATES);
        for (size_t j = i + 1; j < blocks.size(); j++)
        {
            const ownedblock_t &b = blocks[j];
            // Both ends belong to the block, so the comparison is strict: 10 to 19 and 20 to 25
            // are apart, while 10 to 20 and 20 to 25 share slot 20.
            EXPECT_TRUE(a.last < b.first || b.last < a.first)
                << "shares slots with " << ClassName(b.obclass);
        }
        std::vector<const state_t *> starts;
        for (int32_t kind = 0; kind < NUMSTATEKINDS; kind++)
        {
            // A class may lack a state of some kind. The null is kept among the starts, and the
            // walk below ends on it at once.
            starts.push_back(ClassState(kind, a.obclass));
        }
        for (int32_t entry : a.entries)
        {
            starts.push_back(&states[entry]);
        }
        for (const state_t *start : starts)
        {
            std::vector<bool> seen(NUMSTATES);
            // Animations loop, so the walk ends at the first state met twice as well as at the end
            // of a chain. The marks are new for every start, since a chain may run into one
            // already walked.
            for (const state_t *s = start; s != nullptr && !seen[s - states]; s = NextState(s))
            {
                seen[s - states] = true;
                const int32_t slot = static_cast<int32_t>(s - states);
                if (slot < a.first || slot > a.last)
                {
                    ADD_FAILURE() << "the chain from slot " << start - states
                                  << " runs out of the block into slot " << slot;
                    // Stops at the first slot outside, or the rest of a strayed chain would be
                    // reported state by state.
                    break;
                }
                EXPECT_EQ(OwnerOfState(slot), a.obclass) << "slot " << slot;
            }
        }
    }
}

TEST_F(ActorSaveTest, StatesAreSavedByTheirSlots)
{
    EXPECT_EQ(GetIndexForState(nullptr), -1);
    EXPECT_EQ(GetIndexForState(&states[S_PLAYER_DEATHFALL]), S_PLAYER_DEATHFALL);
    EXPECT_EQ(StateAtIndex(S_PLAYER_DEATHFALL), &states[S_PLAYER_DEATHFALL]);
    // An index outside the table gives no state, which a caller can test for, whereas a state
    // pointer from outside the table is fatal.
    EXPECT_EQ(StateAtIndex(-1), nullptr);
    EXPECT_EQ(StateAtIndex(NUMSTATES), nullptr);
    // Shaped like a real state but not in the table, so no slot fits it.
    static const state_t stray = {0, 77, 0, TH_NONE, 0, 0, -1};
    EXPECT_FATAL(GetIndexForState(&stray),
                 "Cannot find the state in 'GetIndexForState', state->shapenum = 77");
    EXPECT_EQ(GetStaticForIndex(staticat[4][3]->statindex), staticat[4][3]);
    // Fatal here, although a saved link to static 999 loads as none: this lookup goes by statindex
    // and expects the static to exist.
    EXPECT_FATAL(GetStaticForIndex(999),
                 "Cannot find the static in 'GetStaticForIndex', statindex 999");
}

// What the bosses and effects keep pointers to is found again among the loaded actors.
TEST_F(ActorSaveTest, TheBossAndEffectPointersAreFoundAgain)
{
    actor_t *splat = Enemy(inerttype, 3, 3);
    SetActorState(splat, &states[S_SCREENSPLAT]);
    actor_t *fountain = Enemy(inerttype, 3, 4);
    SetActorState(fountain, &states[S_GIBFOUNTAIN]);
    // The three share class and state and are joined head to tail through `link`. The load has to
    // give back the first as snakehead and the last as snaketail.
    actor_t *head = Enemy(b_darksnake, 4, 4);
    actor_t *middle = Enemy(b_darksnake, 5, 4);
    actor_t *tail = Enemy(b_darksnake, 6, 4);
    head->link = middle;
    middle->link = tail;
    for (actor_t *segment : {head, middle, tail})
    {
        SetActorState(segment, &states[S_SNAKESEGMENT]);
    }
    actor_t *blast = Enemy(inerttype, 8, 3);
    SetActorState(blast, &states[S_BLASTGENERATOR]);
    actor_t *corvel = Enemy(b_corvel, 8, 4);
    // Corvel walks to a pad on (3, 3) (plan 3); his destination is a tile, as he chose it.
    static_t *pad = SpawnStatic(3, 3, STAT_BOSSPAD, -1);
    ASSERT_NE(pad, nullptr);
    actorvars->corvelplan = 3;
    corvel->destx = 3;
    corvel->desty = 3;
    const int32_t numbers[] = {NumberOf(splat), NumberOf(fountain), NumberOf(head), NumberOf(tail),
                               NumberOf(blast)};
    block_t block = Save();
    // Cleared first, so that the pointers checked below can have been set by nothing but the load.
    screensplat = dravosfountain = snakehead = snaketail = snakedeatheffect = nullptr;
    corvelpad = nullptr;
    Load(block);
    EXPECT_EQ(screensplat, ActorNumber(numbers[0]));
    EXPECT_EQ(dravosfountain, ActorNumber(numbers[1]));
    EXPECT_EQ(snakehead, ActorNumber(numbers[2]));
    EXPECT_EQ(snaketail, ActorNumber(numbers[3]));
    EXPECT_EQ(snakedeatheffect, ActorNumber(numbers[4]));
    // Statics are not reloaded, so the pad can be compared by its old pointer; the actors above
    // need their numbers.
    EXPECT_EQ(corvelpad, pad);

    ResetActorLists();
    EXPECT_EQ(corvelpad, nullptr) << "forgotten with the level's actors";
}
} // namespace
