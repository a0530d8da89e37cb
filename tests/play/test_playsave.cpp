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
// Bytes the record leaves 0: padding, the guided target (a pointer) and the name's terminator.
bool IsUnstored(int32_t offset)
{
    for (int32_t unstored :
         {13, 18, 19, 43, 57, 58, 59, 134, 135, 176, 177, 178, 179, 185, 186, 187, 207})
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
        in[i] = static_cast<uint8_t>(IsUnstored(i) ? 0 : i + 1);
    }
    playerstate_t ps;
    memset(&ps, 0xAA, sizeof(ps));
    ReadPlayerStateRecord(in, &ps);
    uint8_t out[PLAYERSTATEBYTES];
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
    EXPECT_EQ(ps.codename[0], static_cast<char>(197));
    EXPECT_EQ(ps.codename[11], '\0') << "the name is terminated";
    EXPECT_EQ(ps.team, static_cast<int32_t>(0xD8D7D6D5));
}

TEST(PlayerRecord, SignedShortFieldsAndTheGuidedTarget)
{
    playerstate_t ps = {};
    ps.poweruptime = -5;
    ps.heightoffset = -300;
    ps.weapondowntics = -1;
    ps.guidedtarget = reinterpret_cast<actor_t *>(&ps);
    ps.guidedtime = 77;
    uint8_t out[PLAYERSTATEBYTES];
    WritePlayerStateRecord(&ps, out);
    EXPECT_EQ(std::vector<uint8_t>(out + 176, out + 180), std::vector<uint8_t>(4, 0));
    playerstate_t back;
    ReadPlayerStateRecord(out, &back);
    EXPECT_EQ(back.poweruptime, -5);
    EXPECT_EQ(back.heightoffset, -300);
    EXPECT_EQ(back.weapondowntics, -1);
    EXPECT_EQ(back.guidedtarget, nullptr);
    EXPECT_EQ(back.guidedtime, 77);
}

TEST(PlayerRecord, IndexFieldsOutOfTheirTablesAreNamed)
{
    playerstate_t good = {};
    good.weapon = good.newweapon = good.savedweapon = 0;
    good.missileweapon = good.savedmissileweapon = -1;
    good.bulletweapon = 0;
    ASSERT_EQ(CheckPlayerStateRecord(&good), nullptr);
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
    };
    for (const auto &c : cases)
    {
        playerstate_t bad = good;
        c.damage(&bad);
        const char *problem = CheckPlayerStateRecord(&bad);
        ASSERT_NE(problem, nullptr) << c.what;
        EXPECT_NE(strstr(problem, c.what), nullptr) << problem;
    }
}
} // namespace
