// The stored form of the player record: every field at its offset, and the fields a load uses
// as table indexes checked.
#include "play/kv_playsave.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "play/kv_playr.h"
#include "play/kv_weapon.h"

namespace
{
// Bytes the record leaves 0: the padding the net escape leaves over and the name's terminator.
bool IsUnstored(int32_t offset)
{
    // The name takes offsets 196 to 207: eleven characters and the terminator at 207.
    for (int32_t unstored : {186, 187, 207})
    {
        if (offset == unstored)
        {
            return true;
        }
    }
    return false;
}

TEST(PlayerRecord, EveryStoredByteComesBackAtItsOffset)
{
    uint8_t in[PLAYERSTATEBYTES];
    for (int32_t i = 0; i < PLAYERSTATEBYTES; i++)
    {
        // Each stored byte holds its offset plus one, so a misplaced byte gives itself away by its
        // value. Numbers are stored low byte first: lives, at offset 0, takes bytes 1, 2, 3, 4 and
        // reads 0x04030201.
        in[i] = static_cast<uint8_t>(IsUnstored(i) ? 0 : i + 1);
    }
    playerstate_t ps;
    // Filled with junk so that a field the reader skips does not pass as a zero.
    memset(&ps, 0xAA, sizeof(ps));
    ReadPlayerStateRecord(in, &ps);
    uint8_t out[PLAYERSTATEBYTES];
    // A byte the writer leaves alone would keep 0xEE, so the unstored bytes must be written as 0
    // as well.
    memset(out, 0xEE, sizeof(out));
    WritePlayerStateRecord(&ps, out);
    for (int32_t i = 0; i < PLAYERSTATEBYTES; i++)
    {
        EXPECT_EQ(out[i], in[i]) << "offset " << i;
    }

    // A few fields by name, at the offsets of the stored layout.
    EXPECT_EQ(ps.lives, 0x04030201);
    EXPECT_EQ(ps.ammo, 13);
    EXPECT_EQ(ps.character, 57);
    EXPECT_EQ(ps.anglefrac, 0x504F4E4D);
    EXPECT_EQ(ps.buttonheld[0], 81);
    EXPECT_EQ(ps.buttonstate[0], 108);
    EXPECT_EQ(ps.chargecount, 0x9A99);
    EXPECT_EQ(ps.pitfall, 185);
    // 197 does not fit a signed char, so the expected value is cast the same way as the stored
    // one.
    EXPECT_EQ(ps.codename[0], static_cast<char>(197));
    EXPECT_EQ(ps.codename[11], '\0') << "the name is terminated";
    EXPECT_EQ(ps.team, static_cast<int32_t>(0xD8D7D6D5));
}

TEST(PlayerRecord, SignedShortFieldsAndTheGuidedTarget)
{
    playerstate_t ps = {};
    ps.poweruptime = -5;
    // A negative value needs its sign restored on loading: the 16-bit pattern of -300, read as
    // unsigned, would give 65236.
    ps.heightoffset = -300;
    ps.weapondowntics = -1;
    // It only has to be a pointer other than null, so that a writer storing it would leave nonzero
    // bytes.
    ps.guidedtarget = reinterpret_cast<actor_t *>(&ps);
    ps.guidedtime = 77;
    uint8_t out[PLAYERSTATEBYTES];
    WritePlayerStateRecord(&ps, out);
    // The net escape shares these four bytes, but its fields are all 0 here, so a nonzero byte
    // could only come from the pointer.
    EXPECT_EQ(std::vector<uint8_t>(out + 176, out + 180), std::vector<uint8_t>(4, 0))
        << "the pointer is not stored";
    // Left uninitialised: the null guided target below has to be set by the reader itself.
    playerstate_t back;
    ReadPlayerStateRecord(out, &back);
    EXPECT_EQ(back.poweruptime, -5);
    EXPECT_EQ(back.heightoffset, -300);
    EXPECT_EQ(back.weapondowntics, -1);
    EXPECT_EQ(back.guidedtarget, nullptr);
    EXPECT_EQ(back.guidedtime, 77);
}

// The net escape rides in the padding and the guided target's bytes; every other field keeps
// its offset, so a record of a player who was never netted is byte for byte the same.
TEST(PlayerRecord, TheNetEscapeTakesOnlyTheSpareBytes)
{
    playerstate_t ps = {};
    ps.lives = 3;
    ps.team = 2;
    uint8_t plain[PLAYERSTATEBYTES];
    // Taken while the net fields are still 0, as the base the netted record is compared with.
    WritePlayerStateRecord(&ps, plain);
    ps.netleftenergy = NETENERGYCAP;
    // Four different bytes, so that a piece stored in the wrong spare byte changes the value read
    // back. The wait below does the same with its top bit set.
    ps.netrightenergy = 0x7A6B5C4D;
    ps.netlastwiggle = -1;
    ps.netescapewait = static_cast<int32_t>(0x89ABCDEFu);
    ps.netescapeset = 1;
    uint8_t netted[PLAYERSTATEBYTES];
    WritePlayerStateRecord(&ps, netted);
    for (int32_t i = 0; i < PLAYERSTATEBYTES; i++)
    {
        // These fourteen offsets are the gaps between fields plus 176 to 179, the guided target's
        // place. Offsets 186 and 187 are not listed, so they must stay as they were.
        const bool spare = i == 13 || i == 18 || i == 19 || i == 43 || (i >= 57 && i <= 59) ||
                           i == 134 || i == 135 || (i >= 176 && i <= 179) || i == 185;
        if (!spare)
        {
            EXPECT_EQ(netted[i], plain[i]) << "offset " << i;
        }
    }
    playerstate_t back;
    ReadPlayerStateRecord(netted, &back);
    EXPECT_EQ(back.netleftenergy, NETENERGYCAP);
    EXPECT_EQ(back.netrightenergy, 0x7A6B5C4D);
    EXPECT_EQ(back.netlastwiggle, -1);
    EXPECT_EQ(back.netescapewait, static_cast<int32_t>(0x89ABCDEFu));
    EXPECT_EQ(back.netescapeset, 1);
    EXPECT_EQ(back.guidedtarget, nullptr);
}

TEST(PlayerRecord, IndexFieldsOutOfTheirTablesAreNamed)
{
    playerstate_t good = {};
    good.weapon = good.newweapon = good.savedweapon = 0;
    // -1 means no missile weapon and is accepted, which is why the savedmissileweapon case below
    // goes down to -2.
    good.missileweapon = good.savedmissileweapon = -1;
    good.bulletweapon = 0;
    // The undamaged record must pass first, or a complaint below could be about something other
    // than the damage.
    ASSERT_EQ(CheckPlayerStateRecord(&good), nullptr);
    // Most cases sit just outside a limit, such as NUMCHARACTERS for a table whose last index is
    // one less. Fields that can go wrong at both ends have a case for each.
    const struct
    {
        void (*damage)(playerstate_t *);
        const char *what;
    } cases[] = {
        {[](playerstate_t *p) { p->character = NUMCHARACTERS; }, "character"},
        {[](playerstate_t *p) { p->uniformcolor = NUMUNIFORMCOLOURS; }, "uniform"},
        {[](playerstate_t *p) { p->uniformcolor = -1; }, "uniform"},
        {[](playerstate_t *p) { p->team = -1; }, "team"},
        {[](playerstate_t *p) { p->weapon = NUMWEAPONS; }, "weapon"},
        {[](playerstate_t *p) { p->savedmissileweapon = -2; }, "weapon"},
        {[](playerstate_t *p) { p->bulletweapon = 3; }, "bullet weapon"},
        {[](playerstate_t *p) { p->netescapeset = 2; }, "net escape"},
        {[](playerstate_t *p) { p->netlastwiggle = 2; }, "net escape"},
        {[](playerstate_t *p) { p->netleftenergy = -1; }, "net escape"},
        {[](playerstate_t *p) { p->netescapewait = NETESCAPEDELAY + 1; }, "net escape"},
        {[](playerstate_t *p) { p->netescapewait = -2; }, "net escape"},
        {[](playerstate_t *p) { p->netrightenergy = NETENERGYCAP + 1; }, "net escape"},
    };
    for (const auto &c : cases)
    {
        // A fresh copy for each case keeps the damage to a single field, so the message must name
        // that one.
        playerstate_t bad = good;
        c.damage(&bad);
        const char *problem = CheckPlayerStateRecord(&bad);
        ASSERT_NE(problem, nullptr) << c.what;
        EXPECT_NE(strstr(problem, c.what), nullptr) << problem;
    }
}
} // namespace
