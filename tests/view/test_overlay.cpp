// The weapon over the view: the frame of every weapon, the paired pistols of each character, the
// knife of a netted player, the offsets and the sway.
#include <ostream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_sqrt.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "kv_viewtest.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

namespace
{
// One draw of the overlay: the player state that goes in, and the shapes and place that must come
// out.
struct overlaycase_t
{
    const char *name;
    int32_t weapon, character, frame;
    // The knife replaces the weapon when hasknife is set and netstate is 1, 4 or 254. At 255 the
    // weapon is still drawn, and at 1 without a knife nothing is.
    uint8_t netstate, hasknife;
    int32_t bobx, boby, height;
    // Offsets from "GUNSTART" of the shapes drawn (0 for none) and where the first stands.
    int32_t first, second;
    // Only the first shape is placed by x; the second of a pair stands at bobx - 80, and both
    // share y.
    int32_t x, y;
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const overlaycase_t &c, std::ostream *os)
{
    *os << c.name;
}

// Within a weapon the offset follows the frame: the bazooka's frame 0 is 41 and frame 3 is 44. The
// dog's frames 8 and 11 give 89 and 92, the shapes four frames lower would give. As 0 means no
// shape, no case can expect GUNSTART itself.
const overlaycase_t overlaycases[] = {
    {"pistol", 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0},
    {"pistol of character 1", 0, 1, 2, 0, 0, 0, 0, 0, 31, 0, 0, 0},
    {"pistol of character 2", 0, 2, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0},
    {"pistol of character 3", 0, 3, 0, 0, 0, 0, 0, 0, 29, 0, 0, 0},
    {"pair, right hand fires", 1, 0, 1, 0, 0, 0, 0, 0, 24, 26, 80, 0},
    {"pair, left hand fires", 1, 0, 4, 0, 0, 0, 0, 0, 23, 27, 80, 0},
    {"pair of character 2", 1, 2, 5, 0, 0, 0, 0, 0, 14, 19, 80, 0},
    {"pair of character 3", 1, 3, 2, 0, 0, 0, 0, 0, 34, 35, 80, 0},
    {"MP40", 2, 0, 2, 0, 0, 0, 0, 0, 40, 0, 0, 0},
    {"bazooka", 3, 4, 3, 0, 0, 0, 0, 0, 44, 0, 0, 0},
    {"heat-seeker sits lower", 4, 0, 1, 0, 0, 0, 0, 0, 46, 0, 0, 20},
    {"drunk missile", 5, 0, 0, 0, 0, 0, 0, 0, 49, 0, 0, 10},
    {"firebomb", 6, 0, 2, 0, 0, 0, 0, 0, 55, 0, 0, 0},
    {"flamewall", 7, 0, 2, 0, 0, 0, 0, 0, 59, 0, 0, 10},
    {"god hand", 8, 0, 7, 0, 0, 0, 0, 0, 67, 0, 0, 0},
    {"split missile", 9, 0, 3, 0, 0, 0, 0, 0, 71, 0, 0, 20},
    {"dark staff", 10, 0, 5, 0, 0, 0, 0, 0, 77, 0, 0, 0},
    {"Excalibat", 11, 0, 6, 0, 0, 0, 0, 0, 84, 0, 20, 0},
    {"dog's nose", 12, 0, 3, 0, 0, 0, 0, 0, 88, 0, 0, 0},
    {"dog's lick", 12, 0, 7, 0, 0, 0, 0, 0, 92, 0, 0, 0},
    // The scratch's frames lie past the last dog frame: they show the paws.
    {"dog's scratch", 12, 0, 8, 0, 0, 0, 0, 0, 89, 0, 0, 0},
    {"dog's last scratch", 12, 0, 11, 0, 0, 0, 0, 0, 92, 0, 0, 0},
    {"knife up", 3, 0, 4, 1, 1, 0, 0, 0, 5, 0, 60, 0},
    {"knife cutting", 3, 0, 6, 4, 1, 0, 0, 0, 7, 0, 60, 0},
    {"knife stowed", 3, 0, 9, 254, 1, 0, 0, 0, 10, 0, 60, 0},
    {"weapon going down for the knife", 3, 0, 0, 255, 1, 0, 0, 0, 41, 0, 0, 0},
    {"netted without a knife", 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"no weapon", -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"lowered and swaying", 0, 0, 0, 0, 0, 6, 4, 40, 20, 0, 0, 0},
    {"pair swaying", 1, 0, 0, 0, 0, -5, 3, 0, 23, 26, 80, 0},
};

struct WeaponOverlay : ViewTest, testing::WithParamInterface<overlaycase_t>
{
    void SetUp() override
    {
        ViewTest::SetUp();
        firstgunlump = W_GetNumForName("GUNSTART");
        viewer = {};
        // The global points into the fixture, so TearDown must clear it before the fixture is
        // destroyed.
        localplayer = &viewer;
        localplayerstate = &playerstates[0];
    }
    void TearDown() override
    {
        localplayer = nullptr;
        // The sway globals outlive the test; left set, they would carry over into the next one.
        weaponbobx = weaponboby = 0;
        ViewTest::TearDown();
    }
    void Draw()
    {
        // The same fill as in DrawExpected, so that the two page hashes differ only by what was
        // drawn.
        FillPage(SENTINEL);
        drawbuffer = drawpagestart + viewoffset;
        DrawWeaponOverlay();
        drawbuffer = drawpagestart;
    }
    // The shapes as the case says they stand, through the scaler itself.
    void DrawExpected(const overlaycase_t &c)
    {
        FillPage(SENTINEL);
        drawbuffer = drawpagestart + viewoffset;
        // The sway changes the shared weaponscale for one shape only, so the old value is kept and
        // put back.
        const int32_t saved = weaponscale;
        // For "lowered and swaying" this is 0 + 4 + 40 = 44.
        const int32_t y = c.y + c.boby + c.height;
        // bobx << 9 is bobx / 128 as a 16.16 fraction, so a sway of 6 changes the scale by about 6
        // / 128 of itself.
        const int32_t d = FixedMulRound(c.bobx << 9, weaponscale);
        if (c.second != 0)
        {
            // The hands move as mirror images: with bobx -5 the first stands at 80 + 5 = 85 and
            // the second at -5 - 80 = -85. Only the first is rescaled.
            weaponscale = saved + d;
            DrawWeaponShape(c.x - c.bobx, y, firstgunlump + c.first);
            weaponscale = saved;
            DrawWeaponShape(c.bobx - 80, y, firstgunlump + c.second);
        }
        else if (c.first != 0)
        {
            // The sign is opposite to the pair's: a positive sway shrinks a single weapon.
            weaponscale = saved - d;
            DrawWeaponShape(c.x + c.bobx, y, firstgunlump + c.first);
        }
        weaponscale = saved;
        drawbuffer = drawpagestart;
    }
    actor_t viewer;
};

TEST_P(WeaponOverlay, DrawsTheFrameOfTheWeaponInHandWhereItBelongs)
{
    const overlaycase_t &c = GetParam();
    // localplayerstate points at this entry, so the values set here are those of the local player.
    playerstate_t &ps = playerstates[0];
    ps = {};
    ps.weapon = ps.newweapon = c.weapon;
    ps.character = static_cast<uint8_t>(c.character);
    ps.weaponframe = c.frame;
    ps.netstate = c.netstate;
    ps.hasknife = c.hasknife;
    ps.weaponheight = static_cast<int16_t>(c.height);
    weaponbobx = c.bobx;
    weaponboby = c.boby;
    for (int32_t size : {LARGESTVIEWSIZE, 3})
    {
        SCOPED_TRACE(size);
        SetViewSize(size);
        const int32_t scale = weaponscale;
        DrawExpected(c);
        const uint64_t expected = PageHash();
        Draw();
        EXPECT_EQ(PageHash(), expected);
        EXPECT_EQ(weaponscale, scale) << "the sway's scale is put back";
        EXPECT_EQ(WrittenOutsideView(), "");
        FillPage(SENTINEL);
        // Without this check a case that names a shape would pass if both draws left the page
        // blank.
        EXPECT_EQ(PageHash() != expected, c.first != 0) << "something is drawn, or nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponOverlay, testing::ValuesIn(overlaycases),
                         [](const testing::TestParamInfo<overlaycase_t> &info)
                         {
                             // gtest wants unique names of letters, digits and underscores, so the
                             // case names must still differ after the replacement: "dog's nose"
                             // becomes dog_s_nose.
                             std::string name = info.param.name;
                             for (char &ch : name)
                             {
                                 // isalnum is undefined for a negative char, hence the cast.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                 {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

struct OverlayFaults : ViewTest
{
};

TEST_F(OverlayFaults, AWeaponOrFrameOutsideTheTablesIsFatal)
{
    firstgunlump = W_GetNumForName("GUNSTART");
    actor_t viewer = {};
    localplayer = &viewer;
    localplayerstate = &playerstates[0];
    playerstate_t &ps = playerstates[0];
    ps = {};
    struct
    {
        // Weapons 13 and 15 must stop with different messages; weapon 2 is valid, and there it is
        // frame 60 that fails.
        int32_t weapon, frame;
        const char *text;
    } const cases[] = {
        {13, 0, "Illegal weapon value = 13"},
        {15, 0, "Weapon shapenum out of range"},
        {2, 60, "illegal weapon shapenum"},
    };
    for (const auto &c : cases)
    {
        ps.weapon = c.weapon;
        ps.weaponframe = c.frame;
        EXPECT_FATAL(DrawWeaponOverlay(), c.text) << c.weapon;
    }
    // viewer is a local of this test, so the global must not keep its address.
    localplayer = nullptr;
}
} // namespace
