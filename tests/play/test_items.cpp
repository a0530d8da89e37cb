// Items and power-ups: what a pick-up gives, when it is refused, what it leaves behind, and
// the weapons around god and dog mode.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_battle.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "play_fixture.h"
#include "world/kv_static.h"

namespace
{
const std::vector<std::string> room = {
    "#######", "#.....#", "#..P..#", "#.....#", "#######",
};

// The modes and protections that the pick-up tests compare. Masking with these keeps the spawned
// player's other flags out of the result.
constexpr uint32_t MODEFLAGS = FL_TIMEDMODES | FL_PROTECTIONS | FL_ELASTOAIR;

// Places items by hand and passes them straight to PickUpItem, with no walking involved. Results
// are read from the player state, from what is left in staticat, and from noticelog, which records
// messages and sounds.
struct ItemTest : PlayTest
{
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
    uint32_t baseflags = 0;
    void SetUp() override
    {
        PlayTest::SetUp();
        Room(room);
        pl = Spawn(4, 4);
        ps = &playerstates[0];
        ps->lives = 3;
        // Kept from just after the spawn, so a table row can start from a player without any
        // power, whatever the row before gave.
        baseflags = pl->flags;
        // Battle games place weapons and health only with these on.
        gamestate.battleoptions[BO_SPAWNWEAPONS] = 1;
        gamestate.battleoptions[BO_SPAWNHEALTH] = 1;
        // Starts an empty notice log. Tests call it again right before a pick-up when they look at
        // the first message or sound, since older entries would come first.
        RecordNotices();
    }
    void TearDown() override
    {
        // These are globals that outlive the fixture; left set, they would turn the next test into
        // a battle game.
        battleactive = 0;
        gamestate.battlemode = BATTLE_NONE;
        memset(gamestate.battleoptions, 0, sizeof(gamestate.battleoptions));
        PlayTest::TearDown();
    }
    // A pick-up on a tile, as the level set-up leaves one.
    static static_t *Put(int32_t kind, int32_t tilex = 4, int32_t tiley = 4)
    {
        static_t *stat = SpawnStatic(tilex, tiley, kind, -1);
        // A null from SpawnStatic is passed on to the caller. Otherwise the item is marked active
        // and also entered in the active list, so that flag and list agree.
        if (stat != nullptr)
        {
            stat->flags |= SF_ACTIVE;
            AddToActiveStatics(stat);
        }
        return stat;
    }
    // Empties the tile completely, since a pick-up can leave a used form there or put down the
    // weapon that was swapped out. The loop ends because DeleteStatic takes the item off staticat.
    static void ClearTile(int32_t tilex = 4, int32_t tiley = 4)
    {
        while (staticat[tilex][tiley] != nullptr)
        {
            DeleteStatic(staticat[tilex][tiley]);
        }
    }
    // The first game random index whose next draw has the given top two bits.
    static int32_t IndexBeforeDraw(int32_t quarter)
    {
        // A draw steps the index first and reads afterwards, hence i + 1; the mask wraps the last
        // index to 0 and needs a table size that is a power of two. The shift leaves 0 to 3: a
        // byte of 150 gives 2.
        for (int32_t i = 0; i < RANDOMTABLESIZE; i++)
        {
            if ((randombytes[(i + 1) & (RANDOMTABLESIZE - 1)] >> 6) == quarter)
            {
                return i;
            }
        }
        // Reached when no byte falls in the wanted quarter; the caller is not told.
        return 0;
    }
    // An empty string stands for no message, which lets a refused item share the table's message
    // column.
    static std::string FirstMessage()
    {
        return noticelog.messages.empty() ? "" : noticelog.messages[0];
    }
    // The value -1 stands for no sound, as in the rows for refused items.
    static int32_t FirstSound()
    {
        return noticelog.sounds.empty() ? -1 : noticelog.sounds[0];
    }
};

// Runs one pick-up per row from a fully reset player and checks the tile, the first notices, and
// the player's health, lives, keys and modes. A refused item must leave them as they were and make
// no notice.
TEST_F(ItemTest, EachKindIsTakenOrRefusedWithItsSoundAndMessage)
{
    const struct
    {
        const char *name;
        int32_t kind;
        int32_t health; // of 100
        uint32_t flags; // the player's modes before
        bool taken;
        int32_t sound;
        const char *message;
        // Healing stops at 100: the small crystal takes 95 to 100, while the large one adds its
        // full 50 to 10. The life items refill a player at 70 but leave one at 75 alone.
        int32_t healthafter;
        // A refill costs one of the lives on offer: three lives taken at health 50 give 2, so 3
        // becomes 5, and a single life taken at 70 gives none.
        int32_t lives; // from 3
        // A bit mask, not a count: the gold key, kind 6, sets 1 and the iron key, kind 8, sets 4.
        int32_t keys;
        // A new timed mode replaces the old one, and a new protection replaces the old protection,
        // but asbestos can be worn along with shrooms. Elasto brings FL_ELASTOAIR with it, and
        // that bit has to go when elasto does.
        uint32_t flagsafter;
    } cases[] = {
        {"gold key", 6, 100, 0, true, SND_KEYPICKUP, "You found the \\EGold key.", 100, 3, 1, 0},
        {"iron key", 8, 100, 0, true, SND_KEYPICKUP, "You got the \\8Iron key.", 100, 3, 4, 0},
        {"meal at full health", 13, 100, 0, false, -1, "", 100, 3, 0, 0},
        {"meal", 13, 60, 0, true, SND_EAT, "You ate some Monk Meal.", 70, 3, 0, 0},
        {"cold porridge", 14, 50, 0, true, SND_EAT, "You ate some Priest Porridge.", 70, 3, 0, 0},
        {"small crystal, capped", 15, 95, 0, true, SND_HEAL, "You picked up a small Monk Crystal.",
         100, 3, 0, 0},
        {"large crystal", 16, 10, 0, true, SND_HEAL, "You picked up a large Monk Crystal.", 60, 3,
         0, 0},
        {"basin at full health", 21, 100, 0, false, -1, "", 100, 3, 0, 0},
        {"one life near full", 17, 80, 0, true, SND_EXTRALIFE, "Extra Life!", 80, 4, 0, 0},
        {"one life at a quarter", 17, 75, 0, true, SND_EXTRALIFE, "Extra Life!", 75, 4, 0, 0},
        {"one life hurt", 17, 70, 0, true, SND_EXTRALIFE, "Full Health!", 100, 3, 0, 0},
        {"one life at full health", 17, 100, 0, true, SND_EXTRALIFE, "Extra Life!", 100, 4, 0, 0},
        {"three lives near full", 18, 90, 0, true, SND_THREELIVES, "Three Extra Lives!", 90, 6, 0,
         0},
        {"three lives hurt", 18, 50, 0, true, SND_THREELIVES, "Full Health AND Two Extra Lives!",
         100, 5, 0, 0},
        {"knife", 24, 100, 0, true, SND_KNIFEPICKUP, "You found a knife.", 100, 3, 0, 0},
        {"coin", 34, 100, 0, true, SND_TREASURE, "", 100, 3, 0, 0},
        {"bonus ball", 43, 100, 0, true, SND_TREASURE, "You found a bonus ball!", 100, 3, 0, 0},
        {"the head", 50, 100, 0, true, SND_OTHERPICKUP, "Whoa...Dravik's Mystical Head!", 100, 3, 0,
         0},
        {"mercury", 73, 100, 0, true, SND_MERCURYPICKUP, "Mercury Mode!", 100, 3, 0, FL_MERCURY},
        {"mercury again", 73, 100, FL_MERCURY, false, -1, "", 100, 3, 0, FL_MERCURY},
        {"elasto bounces", 74, 100, 0, true, SND_ELASTOPICKUP, "Elasto Mode!", 100, 3, 0,
         FL_ELASTO | FL_ELASTOAIR},
        {"shrooms end elasto", 75, 100, FL_ELASTO | FL_ELASTOAIR, true, SND_SHROOMSPICKUP,
         "Shrooms Mode!", 100, 3, 0, FL_SHROOMS},
        {"elasto refused to a god", 74, 100, FL_GODMODE, false, -1, "", 100, 3, 0, FL_GODMODE},
        {"gas mask", 76, 100, 0, true, SND_GASMASKPICKUP, "You put on a Gas Mask.", 100, 3, 0,
         FL_GASMASK},
        {"vest over a mask", 77, 100, FL_GASMASK, true, SND_BULLETPROOFPICKUP, "Bulletproof Armor!",
         100, 3, 0, FL_BPV},
        {"vest again", 77, 100, FL_BPV, false, -1, "", 100, 3, 0, FL_BPV},
        {"asbestos refused to a dog", 78, 100, FL_DOGMODE, false, -1, "", 100, 3, 0, FL_DOGMODE},
        {"asbestos", 78, 100, FL_SHROOMS, true, SND_ASBESTOSPICKUP, "Asbestos Armor! Oh so itchy!",
         100, 3, 0, FL_SHROOMS | FL_AV},
        {"god", 71, 100, FL_MERCURY, true, SND_GODPICKUP, "God Mode!", 100, 3, 0, FL_GODMODE},
        {"god again", 71, 100, FL_GODMODE, false, -1, "", 100, 3, 0, FL_GODMODE},
        {"dog", 72, 100, FL_ELASTO | FL_ELASTOAIR, true, SND_DOGPICKUP, "Dog Mode!", 100, 3, 0,
         FL_DOGMODE},
        {"booby trap", 87, 100, 0, true, SND_EXPLOSION, "", 100, 3, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        ps->health = c.health;
        ps->lives = 3;
        ps->keys = 0;
        // Assigned whole rather than added to, so modes gained in the row before are gone.
        pl->flags = baseflags | c.flags;
        // Dog mode changes the player's state, so it has to be put back along with the flags.
        SetActorState(pl, &states[S_PLAYER_STAND]);
        static_t *item = Put(c.kind);
        ASSERT_NE(item, nullptr);
        // Cleared after the item is placed, so that only the pick-up's own notices are read.
        RecordNotices();
        PickUpItem(pl, item);
        const static_t *left = staticat[4][4];
        // An empty tile alone would not do as the sign of taking: the knife leaves another item in
        // its place, so a change of item number counts too.
        EXPECT_EQ(left == nullptr || left->itemnumber != c.kind, c.taken);
        EXPECT_EQ(FirstSound(), c.sound);
        EXPECT_EQ(FirstMessage(), c.message);
        EXPECT_EQ(ps->health, c.healthafter);
        EXPECT_EQ(ps->lives, c.lives);
        EXPECT_EQ(ps->keys, c.keys);
        EXPECT_EQ(pl->flags & MODEFLAGS, c.flagsafter);
        ClearTile();
    }
}

// Uses a second player, on a tile of their own, to show that gains go to the actor passed in and
// not to player 0.
TEST_F(ItemTest, APickUpCreditsThePlayerWhoTookIt)
{
    actor_t *other = Spawn(5, 4, 1, 1);
    playerstate_t &theirs = playerstates[1];
    theirs.lives = 3;
    theirs.health = 50;
    // The rows build on each other, since nothing is reset between them: the silver key's bit 2
    // stays in every later row, and the 5 lives from the second row are still there in the third.
    const struct
    {
        int32_t kind;
        int32_t lives, keys, health, lifepoints;
    } cases[] = {
        {7, 3, 2, 50, 0},   // silver key
        {18, 5, 2, 100, 0}, // three lives, hurt: full health and two lives
        {37, 5, 2, 100, 25} // crown
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        PickUpItem(other, Put(c.kind, 5, 4));
        EXPECT_EQ(theirs.lives, c.lives);
        EXPECT_EQ(theirs.keys, c.keys);
        EXPECT_EQ(theirs.health, c.health);
        EXPECT_EQ(theirs.lifepoints, c.lifepoints);
        ClearTile(5, 4);
    }
    // The local player, who took nothing, keeps the lives from SetUp and gains no key or points.
    EXPECT_EQ(ps->lives, 3);
    EXPECT_EQ(ps->keys, 0);
    EXPECT_EQ(ps->lifepoints, 0);
    EXPECT_TRUE(noticelog.messages.empty()) << "messages are the local player's own";
    EXPECT_FALSE(noticelog.sounds.empty()) << "sounds play at the picking player on every node";
}

// Compares the whole array of 16 counters with the expected one, so a pick-up that raises a wrong
// counter fails as surely as one that misses its own.
TEST_F(ItemTest, TakenItemsCountInTheLevelStatistics)
{
    const struct
    {
        int32_t kind;
        int32_t health;
        // The basin, kind 21, raises two counters, which is why there is room for a pair; the
        // coin, kind 34, raises none.
        int32_t statistics[2]; // the statistics raised; -1 none
    } cases[] = {
        {13, 50, {10, -1}}, {21, 50, {10, 14}},  {75, 100, {14, -1}}, {76, 100, {9, -1}},
        {71, 100, {9, -1}}, {27, 100, {11, -1}}, {34, 100, {-1, -1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The meal and the basin need a hurt player, as both are refused at full health.
        ps->health = c.health;
        pl->flags = baseflags;
        static_t *item = Put(c.kind);
        // Cleared after the item is placed, so anything counted while placing it is wiped and only
        // the pick-up shows.
        memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
        PickUpItem(pl, item);
        int32_t expected[16] = {};
        for (int32_t k : c.statistics)
        {
            if (k >= 0)
            {
                expected[k]++;
            }
        }
        for (int32_t k = 0; k < 16; k++)
        {
            EXPECT_EQ(gamestate.levelstats[k], expected[k]) << "statistic " << k;
        }
        ClearTile();
    }
}

// Some items stay on the tile in a used form and others vanish. The used form must be the same
// static turned into another kind, not a new one beside it.
TEST_F(ItemTest, KeysBasinsAndKnivesLeaveTheirUsedFormStanding)
{
    const struct
    {
        int32_t kind;
        int32_t used; // -1: the static goes
    } cases[] = {{9, 57}, {21, 22}, {24, 83}, {15, -1}, {33, -1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Set for each row, because the basin and the crystal heal and a healthy player would be
        // refused.
        ps->health = 50;
        static_t *item = Put(c.kind);
        // Taken after Put, so a vanished item shows as exactly one less.
        const int32_t before = staticcount;
        PickUpItem(pl, item);
        if (c.used < 0)
        {
            EXPECT_EQ(staticat[4][4], nullptr);
            EXPECT_EQ(staticcount, before - 1);
            continue;
        }
        // The pointer is compared first: the number, shape and flags are rewritten in place from
        // the table entry of the used kind. The item stays active, and numframes drops to 0, so
        // the old form's animation does not carry over.
        ASSERT_EQ(staticat[4][4], item);
        EXPECT_EQ(item->itemnumber, c.used);
        EXPECT_EQ(item->shapenum, statictypes[c.used].shape);
        EXPECT_EQ(item->flags, statictypes[c.used].flags | SF_ACTIVE);
        EXPECT_EQ(item->numframes, 0);
        ClearTile();
    }
}

// Both items draw from the shared game index and must leave the local index alone; the index is
// set beforehand to make the outcome known.
TEST_F(ItemTest, TheBasinAndTheRandomPowerupDrawFromTheGameIndex)
{
    ps->health = 10;
    static_t *basin = Put(21);
    SetGameRandomIndex(100);
    localrandomindex = 7;
    PickUpItem(pl, basin);
    // The basin heals 25 plus a quarter of the drawn byte, so 25 to 88 in this formula; from 10
    // health the result can reach 98 and the cap at 100 never hides an error.
    EXPECT_EQ(ps->health, 10 + 25 + (randombytes[101] >> 2));
    EXPECT_EQ(GetGameRandomIndex(), 101);
    EXPECT_EQ(localrandomindex, 7);
    ClearTile();

    // The top two bits of the draw choose the mode: 0 to 63 gives god, 64 to 127 elasto, 128 to
    // 191 dog, and 192 to 255 shrooms.
    const struct
    {
        int32_t quarter;
        uint32_t mode;
        const char *message;
    } cases[] = {{0, FL_GODMODE, "God Mode!"},
                 {1, FL_ELASTO, "Elasto Mode!"},
                 {2, FL_DOGMODE, "Dog Mode!"},
                 {3, FL_SHROOMS, "Shrooms Mode!"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.quarter);
        // Removes the mode won in the row before; a god left as one would refuse the next power.
        pl->flags = baseflags;
        static_t *random = Put(79);
        SetGameRandomIndex(IndexBeforeDraw(c.quarter));
        RecordNotices();
        PickUpItem(pl, random);
        EXPECT_EQ(pl->flags & FL_TIMEDMODES, c.mode);
        // Checked before the entries are read: the random item announces itself first and the
        // chosen mode follows with its own message.
        ASSERT_EQ(noticelog.messages.size(), 2u);
        EXPECT_EQ(noticelog.messages[0], "Random powerup gives you . . .");
        EXPECT_EQ(noticelog.messages[1], c.message);
        EXPECT_EQ(staticat[4][4], nullptr);
    }
    // A god who draws god mode again refuses it without a word.
    pl->flags = baseflags | FL_GODMODE;
    static_t *item = Put(79);
    // Quarter 0 forces the god draw. The refusal has to leave the item as kind 79, not as the god
    // item it turned into for the try.
    SetGameRandomIndex(IndexBeforeDraw(0));
    RecordNotices();
    PickUpItem(pl, item);
    EXPECT_EQ(staticat[4][4], item);
    EXPECT_EQ(item->itemnumber, 79);
    EXPECT_TRUE(noticelog.messages.empty());
}

// Taking a random item hands out another kind's power, but the respawn entry must remember the
// random kind and its waiting time.
TEST_F(ItemTest, ARandomPowerupRespawnsAsARandomPowerup)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_NORMAL;
    gamestate.battleoptions[BO_RESPAWNITEMS] = 1;
    gamestate.battleoptions[BO_RESPAWNTIME] = 30;
    // Entry 0 is the battle length of god mode, the power this draw is forced to give.
    gamestate.poweruptimes[0] = 700;
    // In battle god mode is refused to a player who is not armed, so without this the pick-up
    // would fail.
    gamestate.armed[0] = 1;
    static_t *random = Put(79);
    SetGameRandomIndex(IndexBeforeDraw(0));
    PickUpItem(pl, random);
    ASSERT_TRUE(pl->flags & FL_GODMODE);
    ASSERT_NE(itemrespawnhead, nullptr);
    EXPECT_EQ(itemrespawnhead->itemnumber, 79);
    // The wait is the option's 30 seconds at 35 tics each, 1050 tics, and not one of the entries
    // in poweruptimes.
    EXPECT_EQ(itemrespawnhead->ticcount, 30 * 35);
    EXPECT_EQ(ps->poweruptime, 700);
}

TEST_F(ItemTest, PowerupTimesComeFromTheBattleTimesInBattle)
{
    // Every entry gets its own value, so reading a wrong one shows at once in the result.
    for (int32_t i = 0; i < 16; i++)
    {
        gamestate.poweruptimes[i] = 1000 + i;
    }
    gamestate.battleoptions[BO_RESPAWNTIME] = 12;
    // For the timed kinds the respawn entry lies 8 after the duration entry: dog, kind 72, reads 1
    // and 9, giving 1001 and 1009. Kinds without a duration of their own give -1 and use the
    // respawn option, 12 * 35 = 420 tics.
    const struct
    {
        int32_t kind;
        int32_t single;
        int32_t battle;
        int32_t respawn;
    } cases[] = {
        {71, 2100, 1000, 1008}, {72, 2100, 1001, 1009}, {75, 700, 1002, 1010},
        {74, 700, 1003, 1011},  {78, 2100, 1004, 1012}, {77, 2100, 1005, 1013},
        {76, 1050, 1006, 1014}, {73, 2100, 1007, 1015}, {79, -1, -1, 12 * 35},
        {13, -1, -1, 12 * 35},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.kind);
        battleactive = 0;
        EXPECT_EQ(PowerupDuration(c.kind), c.single);
        battleactive = 1;
        EXPECT_EQ(PowerupDuration(c.kind), c.battle);
        EXPECT_EQ(ItemRespawnTime(c.kind), c.respawn);
    }
    // Multiplying this by 35 would overflow 32 bits; the result has to stop at the largest value
    // instead.
    gamestate.battleoptions[BO_RESPAWNTIME] = 0x7FFFFFFF;
    EXPECT_EQ(ItemRespawnTime(13), 0x7FFFFFFF);
}

// Goes from no power to dog to god and follows the saved weapons and shape offset through both
// changes. The order matters: god mode must restore what dog mode saved before saving for itself,
// or it would save the dog hand as the player's weapon.
TEST_F(ItemTest, GodModeTakenAsADogRestoresTheWeaponsAndKeepsThemAgain)
{
    ps->weapon = ps->newweapon = 0;
    ps->missileweapon = 3;
    ps->ammo = 4;
    // A value other than 0, so that saving it, clearing it for the dog and bringing it back can be
    // told apart.
    pl->shapedelta = 86;
    PickUpItem(pl, Put(72));
    EXPECT_EQ(ps->savedweapon, 0);
    EXPECT_EQ(ps->savedmissileweapon, 3);
    EXPECT_EQ(ps->savedshapeoffset, 86);
    EXPECT_EQ(pl->shapedelta, 0);
    EXPECT_EQ(pl->state, &states[S_DOG_STAND]);
    EXPECT_EQ(pl->temp2, HM_DOGSTART);
    EXPECT_EQ(ps->horizon, 534);
    EXPECT_EQ(ps->poweruptime, 2100);

    // The dog hand took the place of the weapons; god mode gives them back before it keeps them.
    ps->newweapon = ps->missileweapon = 12;
    // These differ from the 0 and 3 saved earlier, so the later checks show that the saved fields
    // are really used. Without the restore, god mode would save 12 for both.
    ps->savedweapon = 1;
    ps->savedmissileweapon = 5;
    PickUpItem(pl, Put(71));
    EXPECT_EQ(pl->flags & FL_TIMEDMODES, FL_GODMODE);
    EXPECT_EQ(ps->newweapon, WEAPON_GOD_HAND);
    EXPECT_EQ(ps->missileweapon, WEAPON_GOD_HAND);
    EXPECT_EQ(ps->savedweapon, 1);
    EXPECT_EQ(ps->savedmissileweapon, 5);
    // The dog had cleared this, so 86 can have come back only from savedshapeoffset.
    EXPECT_EQ(pl->shapedelta, 86);
    EXPECT_EQ(pl->state, &states[S_PLAYER_STAND]);
    EXPECT_EQ(pl->temp2, HM_GODSTART);
    EXPECT_EQ(ps->horizon, 461);

    // A second flash actor per mode change stands exactly where the player stood.
    int32_t flashes = 0;
    // Walks the whole actor list and picks the flashes out by class and shape range, as nothing
    // else in the test points to them. Two mode changes must give two.
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass == inerttype && a->state != nullptr && a->state->shapenum >= 703 &&
            a->state->shapenum <= 710)
        {
            EXPECT_EQ(a->x, pl->x);
            EXPECT_EQ(a->y, pl->y);
            EXPECT_EQ(a->z, pl->z);
            flashes++;
        }
    }
    EXPECT_EQ(flashes, 2);
}

// With the same weapon in hand, a missile weapon is refused when neither load would gain from the
// swap. A single missing shot on either side, or a different weapon in hand, is enough for it to
// be taken.
TEST_F(ItemTest, ASecondMissileWeaponIsRefusedOnlyWithBothLoadsFull)
{
    const struct
    {
        int32_t carried; // missile weapon held
        int32_t carriedammo;
        int32_t itemammo; // the bazooka's full load is 10
        bool battle;
        // In battle this sets the load received: 0 gives a single shot, 1 the item's own load, and
        // 2 gives 255.
        int32_t ammooption;
        bool taken;
        // The item's load replaces the old one and is not added to it: a full bazooka swapped for
        // one with 3 shots leaves 3.
        int32_t ammo;
    } cases[] = {
        {3, 10, 10, false, 1, false, 10}, {3, 9, 10, false, 1, true, 10},
        {3, 10, 3, false, 1, true, 3},    {4, 10, 10, false, 1, true, 10},
        {-1, 255, 10, true, 0, true, 1},  {-1, 255, 10, true, 2, true, 255},
        {-1, 255, 2, true, 1, true, 2},
    };
    // The battle rows need an armed player, or the weapon would be refused for that reason.
    gamestate.armed[0] = 1;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.carried << " " << c.carriedammo << " " << c.itemammo
                                        << " " << c.ammooption);
        battleactive = c.battle ? 1 : 0;
        gamestate.battleoptions[BO_AMMO] = c.ammooption;
        ps->missileweapon = c.carried;
        ps->ammo = static_cast<uint8_t>(c.carriedammo);
        static_t *item = Put(27);
        // Overwrites the load the item was placed with, since the rows need partly used weapons.
        item->ammo = static_cast<uint8_t>(c.itemammo);
        // The weapon given back may lie on the tile afterwards, so the count tells.
        const int32_t takenbefore = gamestate.levelstats[LS_MISSILESTAKEN];
        PickUpItem(pl, item);
        EXPECT_EQ(gamestate.levelstats[LS_MISSILESTAKEN] - takenbefore, c.taken ? 1 : 0);
        EXPECT_EQ(ps->ammo, c.ammo);
        ClearTile();
    }
}

// Covers the separate reasons for a refusal: a second pistol already owned, god or dog mode, and a
// battle player who is not yet armed. The last applies to the god and dog items as well as to
// weapons.
TEST_F(ItemTest, WeaponsAreRefusedToGodsDogsAndTheDisarmed)
{
    const struct
    {
        int32_t kind;
        uint32_t flags;
        bool battle;
        uint8_t armed;
        uint8_t owned; // the second pistol
        bool taken;
    } cases[] = {
        {25, 0, false, 0, 0, true},
        {25, 0, false, 0, 1, false},
        {25, FL_GODMODE, false, 0, 0, false},
        {26, 0, true, 0, 0, false},
        {26, 0, true, 1, 0, true},
        {28, FL_DOGMODE, false, 0, 0, false},
        {28, 0, true, 0, 0, false},
        {71, 0, true, 0, 0, false},
        {72, 0, true, 0, 0, false},
        {72, 0, true, 1, 0, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " " << c.flags << " " << c.battle << " " << int{c.armed});
        battleactive = c.battle ? 1 : 0;
        gamestate.armed[0] = c.armed;
        pl->flags = baseflags | c.flags;
        // The owned weapons and the missile weapon are reset in each row, so that one taken
        // earlier cannot be the reason for a later refusal.
        ps->hasbulletweapon[1] = c.owned;
        ps->hasbulletweapon[2] = 0;
        ps->missileweapon = -1;
        PickUpItem(pl, Put(c.kind));
        // None of the kinds taken here leaves a used form, so an empty tile is a sure sign of
        // taking.
        EXPECT_EQ(staticat[4][4] == nullptr, c.taken);
        ClearTile();
    }
}

TEST_F(ItemTest, InCaptureModeTheOwnTeamsVexilStays)
{
    battleactive = 1;
    gamestate.battlemode = BATTLE_CAPTURE_THE_VEXIL;
    ps->team = 1;
    // Cleared so that the check at the end shows the pick-up itself asking for a new battle
    // display.
    battlehudchanged = 0;
    static_t *own = Put(86);
    // For a vexil, hitpoints holds the team it belongs to: 1 matches the player's team and is
    // refused, while 0 below is an enemy's and can be carried off.
    own->hitpoints = 1;
    PickUpItem(pl, own);
    EXPECT_EQ(staticat[4][4], own);
    EXPECT_FALSE(pl->flags & FL_TAGGED);
    ClearTile();

    static_t *enemy = Put(86);
    enemy->hitpoints = 0;
    RecordNotices();
    PickUpItem(pl, enemy);
    EXPECT_EQ(staticat[4][4], nullptr);
    // FL_TAGGED marks the player as the carrier.
    EXPECT_TRUE(pl->flags & FL_TAGGED);
    EXPECT_EQ(battlehudchanged, 1);
    EXPECT_EQ(FirstMessage(), "You picked up a vexil!  RUN!!!");
    EXPECT_EQ(FirstSound(), SND_TREASURE);
}

TEST_F(ItemTest, ABoobyTrapBlowsUpOnItsTile)
{
    static_t *item = Put(87);
    PickUpItem(pl, item);
    // The explosion joins the end of the actor list; if none was made, the tail would still be the
    // player, which the next check rules out.
    actor_t *blast = actorlisttail;
    ASSERT_NE(blast, pl);
    EXPECT_EQ(blast->obclass, inerttype);
    EXPECT_TRUE(IsExplosionState(blast->state));
    // The trap goes with the blast, which lets go of it.
    EXPECT_EQ(blast->link, nullptr);
    EXPECT_EQ(blast->temp2, 100);
    // The middle of the tile in 16.16 fixed point: 4 whole tiles plus 0x8000, which is one half.
    EXPECT_EQ(blast->x, (4 << 16) + 0x8000);
    EXPECT_EQ(blast->tilex, 4);
    EXPECT_TRUE(blast->flags & FL_ACTIVE);
}

// Dropping empties the missile slot, goes back to the bullet weapon, and leaves an item that holds
// the remaining shots.
TEST_F(ItemTest, ADroppedMissileWeaponLiesNearbyWithItsShots)
{
    ps->weapon = ps->missileweapon = 4; // heat-seeker
    ps->bulletweapon = 2;
    ps->ammo = 3;
    memset(gamestate.levelstats, 0, sizeof(gamestate.levelstats));
    DropWeapon(pl);
    // The change goes through newweapon, which is given the bullet weapon set above. With no
    // missile weapon held, the slot is -1 and the ammo 255.
    EXPECT_EQ(ps->newweapon, 2);
    EXPECT_EQ(ps->missileweapon, -1);
    EXPECT_EQ(ps->ammo, 255);
    EXPECT_EQ(ps->droppedx, 4);
    EXPECT_EQ(ps->droppedy, 4);
    EXPECT_EQ(gamestate.levelstats[8], 1);
    // The dropped item is the newest static, so it is found at the end of the list.
    static_t *dropped = staticlisttail;
    ASSERT_NE(dropped, nullptr);
    // Weapon 4 becomes item kind 29. Its 3 shots are the player's own remainder, not a fresh load.
    EXPECT_EQ(dropped->itemnumber, 29);
    EXPECT_EQ(dropped->ammo, 3);
    EXPECT_TRUE(dropped->flags & SF_ACTIVE);
    // It lies under the player, on the tile the player must leave before taking it again.
    EXPECT_EQ(staticat[4][4], dropped);

    // The god hand and the dog stay in hand.
    for (int32_t weapon : {8, 12, -1})
    {
        // Besides the two hands, -1 covers a player with no missile weapon: the call must change
        // nothing, and the ammo of 9 would reveal a reset to 255.
        ps->missileweapon = weapon;
        ps->ammo = 9;
        DropWeapon(pl);
        EXPECT_EQ(ps->missileweapon, weapon);
        EXPECT_EQ(ps->ammo, 9);
    }
}
} // namespace
