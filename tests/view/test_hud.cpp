// The status bar: its pictures and numbers pixel for pixel at their screen places, the clock,
// the health and ammunition bars, the power-up bars, the pause picture, the in-view icons and
// the number fields the HUD statistics keep.
#include <cstdint>
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_viewtest.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_viewtab.h"

namespace
{
// Pixels of a picture that differ from the page at screen (x, y); transparent pixels are
// skipped when masked, and pixels off the page are not compared.
int32_t PictureMismatches(const planarpic_t *picture, int32_t x, int32_t y, bool masked,
                          int32_t firstrow = 0, int32_t endrow = 256)
{
    // A picture is stored as four planes of h rows by w bytes, where plane p holds screen columns
    // p, p + 4, p + 8 and so on. The width field is therefore a quarter of the width on screen.
    // With w = 2 and h = 16, the pixel at column 5, row 3 is in plane 1 at k = 1, so its index is
    // (16 + 3) * 2 + 1 = 39.
    const uint8_t *pixels = PlanarPicPixels(picture);
    int32_t w = picture->width, h = picture->height, bad = 0;
    for (int32_t p = 0; p < 4; p++)
    {
        for (int32_t r = 0; r < h; r++)
        {
            for (int32_t k = 0; k < w; k++)
            {
                uint8_t c = pixels[(p * h + r) * w + k];
                int32_t sx = x + 4 * k + p, sy = y + r;
                // The row limits let a caller leave out rows that something else has drawn over or
                // erased. Colour 255 counts as transparent only when masked; unmasked it must be
                // on the page like any other colour.
                if (r < firstrow || r >= endrow || sx < 0 || sy < 0 || sx >= SCREENWIDTH ||
                    sy >= SCREENHEIGHT || (masked && c == 255))
                {
                    continue;
                }
                // Reads from drawpagestart and not from drawbuffer, so the result does not depend
                // on where a test has left the drawing pointer.
                bad += drawpagestart[sy * rowbytes + sx] != c;
            }
        }
    }
    // Zero means that no compared pixel differed, so a picture wholly off the page, or an empty
    // row range, also gives zero.
    return bad;
}

// Does no clipping: x and y must lie on the page.
uint8_t PagePixel(int32_t x, int32_t y)
{
    return drawpagestart[y * rowbytes + x];
}

const planarpic_t *Pic(const char *name)
{
    return CachePlanarPic(name, PU_CACHE);
}

// Relies on the order of the lumps: the digits of a set follow its zero, so PicAfter("tmnum0", 7)
// is the clock's 7. A set whose pictures are not stored one after another can't be reached this
// way.
const planarpic_t *PicAfter(const char *name, int32_t n)
{
    return CachePlanarPicNum(W_GetNumForName(name) + n, PU_CACHE);
}

// Gives each test one living local player in slot 0, no battle, demo, pause or time limit, both
// bars switched on, and a page filled with SENTINEL. A pixel that still holds SENTINEL afterwards
// was not drawn, which is how the tests prove that something stayed away.
struct HudTest : ViewTest
{
    // The global pointers localplayer and playerobjects[0] point at this member while a test runs,
    // so TearDown has to clear them before the fixture is destroyed.
    actor_t player = {};

    // The base fixture goes first and the page fill last, so nothing drawn during the preparation
    // is left to be taken for the work of the code under test. The state is reset before
    // CacheHudPics, which the battle tests call again whenever they change the mode.
    void SetUp() override
    {
        ViewTest::SetUp();
        consoleplayer = 0;
        localplayerstate = &playerstates[0];
        *localplayerstate = {};
        localplayerstate->character = 0;
        localplayerstate->health = 100;
        localplayerstate->lives = 3;
        localplayer = &player;
        playerobjects[0] = &player;
        gamestate = {};
        battleactive = 0;
        demoplayback = 0;
        gamepaused = 0;
        timelimitmode = 0;
        RunState = RUN_PLAYING;
        CacheHudPics();
        hudflags = HUD_TOPBAR | HUD_BOTTOMBAR;
        drawbuffer = drawpagestart;
        FillPage(SENTINEL);
    }
    void TearDown() override
    {
        localplayer = nullptr;
        playerobjects[0] = nullptr;
        hudflags = 0;
        ViewTest::TearDown();
    }
    // The first pixel written outside the top bar and bottom strips of this build, or "".
    std::string WrittenOutsideBars() const
    {
        // Scans row by row, so the place reported is the topmost and then the leftmost. The
        // allowed area is 320 columns from HUDOFFSETX, in the top 16 and the bottom 40 rows; those
        // 40 rows leave room for the kills bar. A stray pixel of colour SENTINEL would not show.
        for (int32_t y = 0; y < SCREENHEIGHT; y++)
        {
            for (int32_t x = 0; x < SCREENWIDTH; x++)
            {
                bool inx = x >= HUDOFFSETX && x < HUDOFFSETX + 320;
                bool iny = y < 16 || y >= SCREENHEIGHT - 40;
                if (!(inx && iny) && PagePixel(x, y) != SENTINEL)
                {
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return "";
    }
};

TEST_F(HudTest, NumberFieldsDrawTheirDigitsRightAligned)
{
    gamestate.score = 1234;
    localplayerstate->lives = 7;
    localplayerstate->lifepoints = 42;
    // Adding zero points changes no count but rewrites lifepointstext, which the plain assignment
    // to lifepoints above does not do.
    AddLifePoints(&player, 0);
    DrawStatusBars(1);
    struct field_t
    {
        const char *set;
        int32_t x, y, spacing;
        const char *shown;
    };
    // Places are relative to the top bar. The score is padded with zeros to ten digits at x = 4,
    // 12 and so on up to 76, the lives to two digits at 288 and 296, and the life points stand
    // closer together, at 308 and 314.
    const field_t fields[] = {
        {"scnum0", 4, 0, 8, "0000001234"},
        {"lvnum0", 288, 0, 8, "07"},
        {"lfnum0", 308, 6, 6, "42"},
    };
    for (const field_t &f : fields)
    {
        for (int32_t i = 0; f.shown[i] != 0; i++)
        {
            // The shown character picks the picture: '4' - '0' is 4, so the last score digit is
            // the fourth lump after scnum0.
            const planarpic_t *digit = PicAfter(f.set, f.shown[i] - '0');
            EXPECT_EQ(PictureMismatches(digit, TOPBARX + f.x + i * f.spacing, TOPBARY + f.y, true),
                      0)
                << f.set << " position " << i;
        }
    }
    // Single play: the first character's plate under the names.
    EXPECT_NE(PagePixel(TOPBARX + 270, TOPBARY + 8), SENTINEL);
    EXPECT_EQ(WrittenOutsideBars(), "");
}

TEST_F(HudTest, BattleGamesLeaveTheScoreFieldAlone)
{
    battleactive = 1;
    // The pictures are cached again after each change of battleactive, here and at the end, so
    // that the set in use belongs to the current mode.
    CacheHudPics();
    FillPage(SENTINEL);
    gamestate.score = 55;
    // Gives the score a text, so the field stays empty because of the battle and not for want of
    // something to draw.
    FormatScore(55);
    DrawScore(1);
    EXPECT_EQ(PagePixel(TOPBARX + 4, TOPBARY + 2), SENTINEL);
    battleactive = 0;
    CacheHudPics();
}

TEST_F(HudTest, BarsSitAtTheTopAndBottomOfTheScreen)
{
    DrawStatusBars(1);
    // The gap between the score and the clock shows the bar itself.
    const planarpic_t *top = Pic("stat_bar");
    // Ten score digits of 8 pixels from x = 4 end at 83 and the clock's first digit starts at 95,
    // so columns 86 to 94 are bare bar. Column 86, for example, is read from plane 2 (86 % 4) at
    // byte 21 (86 / 4) of each row.
    for (int32_t x = 86; x < 95; x++)
    {
        for (int32_t y = 0; y < 16; y++)
        {
            EXPECT_EQ(PagePixel(TOPBARX + x, TOPBARY + y),
                      PlanarPicPixels(top)[((x % 4) * top->height + y) * top->width + x / 4]);
        }
    }
    // The bottom bar under its health and ammunition: its left edge and middle.
    const planarpic_t *bottom = Pic("bottbar");
    const uint8_t *pixels = PlanarPicPixels(bottom);
    // Only the picture's first row is compared. These columns avoid the health segments, which
    // cover 20 to 99, and the shots, which start at 228.
    for (int32_t x : {0, 1, 2, 3, 148 - 4})
    {
        EXPECT_EQ(PagePixel(BOTTOMBARX + x, BOTTOMBARY + 184),
                  pixels[(x % 4) * bottom->width * bottom->height + x / 4]);
    }
    hudflags |= HUD_KILLSBAR;
    FillPage(SENTINEL);
    DrawStatusBars(1);
    // With the kills bar on, the bottom bar starts 24 rows higher, at 160 and not at 184. The old
    // place must then stay untouched at the left edge.
    EXPECT_EQ(PagePixel(BOTTOMBARX + 0, BOTTOMBARY + 160), pixels[0]);
    EXPECT_EQ(PagePixel(BOTTOMBARX + 0, BOTTOMBARY + 184), SENTINEL);
    EXPECT_EQ(WrittenOutsideBars(), "");
}

TEST_F(HudTest, ClockShowsHoursMinutesAndSeconds)
{
    struct clockcase_t
    {
        int32_t seconds;
        int32_t h, m1, m2, s1, s2;
    };
    // Past 9:59:59 the clock starts over at one second, not at zero: 36000 - 35999 = 1, and 71998
    // - 35999 = 35999 shows 9:59:59 again before 71999 gives 0:00:01. Negative time shows as zero.
    const clockcase_t cases[] = {
        {0, 0, 0, 0, 0, 0},     {61, 0, 0, 1, 0, 1},    {3599, 0, 5, 9, 5, 9},
        {35999, 9, 5, 9, 5, 9}, {36000, 0, 0, 0, 0, 1}, {71998, 9, 5, 9, 5, 9},
        {71999, 0, 0, 0, 0, 1}, {-5, 0, 0, 0, 0, 0},
    };
    for (const clockcase_t &c : cases)
    {
        FillPage(SENTINEL);
        DrawClock(TOPBARX + 88, TOPBARY, c.seconds, 1);
        // Columns of the hour, the two minute and the two second digits. The wider steps, 95 to
        // 114 and 122 to 133, separate hours, minutes and seconds.
        const int32_t xs[5] = {95, 114, 122, 133, 141};
        const int32_t digits[5] = {c.h, c.m1, c.m2, c.s1, c.s2};
        for (int32_t i = 0; i < 5; i++)
        {
            EXPECT_EQ(
                PictureMismatches(PicAfter("tmnum0", digits[i]), TOPBARX + xs[i], TOPBARY, true), 0)
                << c.seconds << " digit " << i;
        }
    }
}

TEST_F(HudTest, ClockRedrawsOnlyWhenItsSecondChanges)
{
    // leveltime counts 35 tics to the second, so this is second 61, shown as 0:01:01.
    gamestate.leveltime = 35 * 61;
    // No second equals -1, so the next update has to draw. Without this, a value left by an
    // earlier test could pass for the current second and suppress the drawing.
    hudclockshown = -1;
    UpdateHudClock(1);
    EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", 1), TOPBARX + 141, TOPBARY, true), 0);
    FillPage(SENTINEL);
    // 2135 + 34 = 2169 tics, which divided by 35 is still 61. The page was just refilled, so a
    // redraw would show inside the last digit.
    gamestate.leveltime += 34; // the same second
    UpdateHudClock(1);
    EXPECT_EQ(PagePixel(TOPBARX + 143, TOPBARY + 3), SENTINEL);
    // A time limit counts down, and stays at zero once passed.
    timelimitmode = 1;
    // A limit of 100 seconds with 40 played leaves 60, shown as 0:01:00, which puts the 1 at
    // column 122. With 200 played the difference would be -100, and the clock shows zero.
    timelimit = 35 * 100;
    gamestate.leveltime = 35 * 40;
    UpdateHudClock(1);
    EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", 1), TOPBARX + 122, TOPBARY, true), 0);
    gamestate.leveltime = 35 * 200;
    UpdateHudClock(1);
    EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", 0), TOPBARX + 141, TOPBARY, true), 0);
    // Without the top bar there is no place for the clock: even the forced redraw must draw
    // nothing.
    hudflags = HUD_BOTTOMBAR;
    FillPage(SENTINEL);
    hudclockshown = -1;
    UpdateHudClock(1);
    EXPECT_EQ(PagePixel(TOPBARX + 143, TOPBARY + 3), SENTINEL);
}

TEST_F(HudTest, HealthBarShowsSegmentsOfTheCharactersMaximum)
{
    // full is the number of lit segments out of ten, and picture and empty are indexes into
    // hudpics.healthpics for the lit and the unlit ones.
    struct healthcase_t
    {
        int32_t character, health, runstate;
        int32_t full, picture, empty;
    };
    // Character 2 has 150 hit points, character 0 has 100.
    const healthcase_t cases[] = {
        {0, 100, RUN_PLAYING, 10, 2, 5}, {0, 30, RUN_PLAYING, 4, 1, 4},
        {0, 29, RUN_PLAYING, 3, 0, 3},   {0, 1, RUN_PLAYING, 1, 0, 3},
        {0, 0, RUN_PLAYING, 0, 0, 3},    {2, 150, RUN_PLAYING, 10, 2, 5},
        {2, 60, RUN_PLAYING, 5, 2, 5},   {0, 100, RUN_DIED, 0, 0, 3},
    };
    // The lit count is health * 10 / maximum, rounded down, plus one, with ten as the limit and
    // none at zero health. So 29 of 100 gives 2 + 1 = 3, 30 gives 4, and 60 of 150 gives 5. In
    // these cases the picture is 0 up to three segments, 1 at four and 2 from five on; the unlit
    // picture is always three further.
    for (const healthcase_t &c : cases)
    {
        localplayerstate->character = static_cast<uint8_t>(c.character);
        localplayerstate->health = c.health;
        RunState = c.runstate;
        for (int32_t killsbar = 0; killsbar < 2; killsbar++)
        {
            hudflags = HUD_BOTTOMBAR | (killsbar ? HUD_KILLSBAR : 0);
            FillPage(SENTINEL);
            DrawHealthBar(1);
            // The segments start one row below the top of the bottom bar, which is at 184, or at
            // 160 when the kills bar is shown.
            int32_t y = BOTTOMBARY + (killsbar ? 161 : 185);
            for (int32_t i = 0; i < 10; i++)
            {
                const planarpic_t *expected = hudpics.healthpics[i < c.full ? c.picture : c.empty];
                EXPECT_EQ(PictureMismatches(expected, BOTTOMBARX + 20 + 8 * i, y, false), 0)
                    << c.health << " segment " << i;
            }
            // A dead player's bar has no lit segment whatever his health says, yet the remembered
            // count is then ten and not zero.
            EXPECT_EQ(hudlastsegments, c.runstate == RUN_DIED ? 10 : c.full);
        }
    }
}

TEST_F(HudTest, AmmoBarShowsTheWeaponInHand)
{
    struct ammocase_t
    {
        int32_t weapon, ammo, unlimited, armed;
        int32_t wideicon; // -1 for per-shot icons
    };
    // Weapon 5 has an icon per shot, while weapons 0, 2, 8 and 12 show one wide icon. Unlimited
    // ammunition turns weapon 5's shots into wide icon 0. The -2 marks an unarmed player, for whom
    // all ten places are erased.
    const ammocase_t cases[] = {
        {0, 0, 0, 1, 0},   {2, 5, 0, 1, 0}, {5, 3, 0, 1, -1}, {8, 3, 0, 1, 0},
        {12, 1, 0, 1, 12}, {5, 3, 2, 1, 0}, {5, 3, 0, 0, -2},
    };
    for (const ammocase_t &c : cases)
    {
        localplayerstate->newweapon = c.weapon;
        localplayerstate->ammo = static_cast<uint8_t>(c.ammo);
        gamestate.battleoptions[BO_AMMO] = c.unlimited;
        // The armed flag is tried at zero only in a battle; the other cases run as single play.
        battleactive = c.armed == 0;
        gamestate.armed[0] = static_cast<uint8_t>(c.armed);
        FillPage(SENTINEL);
        DrawAmmoBar(1);
        int32_t y = BOTTOMBARY + 184;
        if (c.wideicon >= 0)
        {
            EXPECT_EQ(PictureMismatches(hudpics.weaponicons[c.wideicon], BOTTOMBARX + 284, y, true),
                      0)
                << c.weapon;
            // The wide icon starts at 284, so the shot places to its left need erasing, or shots
            // of the weapon held before would stay visible there.
            EXPECT_EQ(PictureMismatches(hudpics.erase, BOTTOMBARX + 260, y + 1, false), 0);
        }
        else if (c.wideicon == -1)
        {
            // Shots fill from the right: shot 0 is at 300 and shot 9 at 228. Three rounds light
            // 300, 292 and 284, and the other seven places must hold the erase picture, hence the
            // unmasked comparison.
            for (int32_t i = 0; i < 10; i++)
            {
                const planarpic_t *expected =
                    i < c.ammo ? hudpics.weaponicons[c.weapon] : hudpics.erase;
                EXPECT_EQ(PictureMismatches(expected, BOTTOMBARX + 300 - 8 * i, y + 1, false), 0)
                    << c.weapon << " shot " << i;
            }
        }
        else
        {
            for (int32_t i = 0; i < 10; i++)
            {
                EXPECT_EQ(PictureMismatches(hudpics.erase, BOTTOMBARX + 300 - 8 * i, y + 1, false),
                          0);
            }
        }
    }
    battleactive = 0;
}

TEST_F(HudTest, PowerupBarLosesARowPerStep)
{
    localplayer->flags = 0x400; // the third icon of the first bar
    // With 160 as the time last drawn and a step of 10, 155 is too close to cost a row. 149 is
    // more than 10 below 160, so one row goes and 149 becomes the new mark.
    powerbartime = 160;
    powerbarstep = 10;
    powerbarshrink = 0;
    UpdatePowerupBar(155, 1); // not a step yet
    EXPECT_EQ(PagePixel(TOPBARX + 190, TOPBARY + 8), SENTINEL);
    UpdatePowerupBar(149, 1);
    EXPECT_EQ(powerbarshrink, 1);
    EXPECT_EQ(powerbartime, 149);
    const planarpic_t *icon = PicAfter("GDMODEP", 2);
    // Row 0 is left out because the icon shrinks from the top: that row now holds the erase
    // picture, as the loop below checks.
    EXPECT_EQ(PictureMismatches(icon, TOPBARX + 184, TOPBARY, true, 1), 0);
    for (int32_t x = 0; x < 16; x++)
    {
        EXPECT_EQ(PagePixel(TOPBARX + 184 + x, TOPBARY), PlanarPicPixels(hudpics.eraseb)[0]);
    }
    // A row goes only once the time is more than a step below the last drawn.
    UpdatePowerupBar(139, 1);
    // 139 is exactly one step below 149, which is not yet enough.
    EXPECT_EQ(powerbarshrink, 1);
    // Falling by 11 makes every call a step. The times 138, 127 and so on down to 6 are 13 calls,
    // which with the first row make 14.
    for (int32_t t = 138; t > 0; t -= 11)
    {
        UpdatePowerupBar(t, 1);
    }
    EXPECT_EQ(powerbarshrink, 14);
    // Further steps never take more rows than the icon has.
    for (int32_t t = 0; t < 10; t++)
    {
        // Each call is 100 below the last, far more than a step. Only two rows are left of the
        // sixteen, so the count must stop there after ten calls.
        UpdatePowerupBar(1 - 100 * (t + 1), 1);
    }
    EXPECT_EQ(powerbarshrink, 16);
    UpdatePowerupBar(0, 1);
    EXPECT_EQ(PictureMismatches(hudpics.eraseb, TOPBARX + 184, TOPBARY, false), 0);
    // The second bar picks its icon from its own flags.
    localplayer->flags = 0x100000;
    powerbartime2 = 160;
    powerbarstep2 = 10;
    powerbarshrink2 = 0;
    // The second argument picks the bar: 1 is the first, 0 the second, whose icon sits 16 columns
    // further right. The fall of 60 is several steps at once but costs a single row, since all
    // rows from 1 down still match the icon.
    UpdatePowerupBar(100, 0);
    EXPECT_EQ(PictureMismatches(PicAfter("GDMODEP", 5), TOPBARX + 200, TOPBARY, true, 1), 0);
}

TEST_F(HudTest, AmmunitionShowsAtMostTenShots)
{
    localplayerstate->newweapon = 5;
    // Forty shots at 8 pixels each would run left to 300 - 8 * 39 = -12, across the whole strip.
    // Both the bar and the in-view icons have to stop at ten.
    localplayerstate->ammo = 40;
    const int32_t y = BOTTOMBARY + 184;
    for (bool inview : {false, true})
    {
        SCOPED_TRACE(inview);
        FillPage(SENTINEL);
        hudflags = inview ? HUD_INVIEW : HUD_BOTTOMBAR;
        if (inview)
        {
            DrawInViewHealthAmmo();
        }
        else
        {
            DrawAmmoBar(1);
        }
        for (int32_t i = 0; i < 10; i++)
        {
            EXPECT_EQ(
                PictureMismatches(hudpics.weaponicons[5], BOTTOMBARX + 300 - 8 * i, y + 1, true), 0)
                << i;
        }
        // Nothing left of the ten places, where the health bar and the rest of the strip lie.
        for (int32_t x = BOTTOMBARX + 100; x < BOTTOMBARX + 228; x++)
        {
            // The health segments end before column 100 and the tenth shot starts at 228, so
            // nothing may be drawn in between. Row y + 4 lies within the height of the shots.
            EXPECT_EQ(PagePixel(x, y + 4), SENTINEL) << x;
        }
    }
}

TEST_F(HudTest, EachPowerupBarKeepsItsOwnStep)
{
    localplayer->flags = 0x400 | 0x10;
    powerbartime = 160;
    powerbarstep = 10;
    powerbarshrink = 0;
    // A protection taken now must not change how fast the first bar shrinks.
    StartPowerupBar(77);
    // Item 77 belongs to the second bar, whose step is powerbarstep2. The first bar must go on at
    // its own pace, so 149 still costs it one row.
    EXPECT_EQ(powerbarstep, 10);
    UpdatePowerupBar(149, 1);
    EXPECT_EQ(powerbarshrink, 1);
}

TEST_F(HudTest, TheSecondBarsStepFollowsTheProtectionWorn)
{
    // Pairs each protection flag with the item that gives it. In the last pair FL_GODMODE is set
    // too, and the gas mask must still decide the step.
    const struct
    {
        uint32_t flags;
        int32_t item;
    } cases[] = {{FL_GASMASK, 76}, {FL_BPV, 77}, {FL_AV, 78}, {FL_GASMASK | FL_GODMODE, 76}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.item);
        StartPowerupBar(c.item);
        // StartPowerupBar sets powerbarstep2 from the item and ProtectionBarStep works it out from
        // the flags worn. The two must agree, or a bar whose step is worked out from the flags
        // would shrink at another speed than after the pick-up.
        EXPECT_EQ(ProtectionBarStep(c.flags), powerbarstep2) << "the step its pick-up set";
    }
    EXPECT_EQ(ProtectionBarStep(FL_GODMODE), DEFAULTPOWERBARSTEP) << "nothing worn";
}

TEST_F(HudTest, ThePlayersPowerupTimeDrivesItsBar)
{
    // Connects the play code to the view, so that UpdatePowerups reaches the bar without the test
    // calling UpdatePowerupBar itself.
    InstallViewCalls();
    localplayer->flags = 0x400;
    localplayerstate->poweruptime = 100;
    powerbartime = 100;
    powerbarstep = 10;
    powerbarshrink = 0;
    // Each call takes one from the time. After ten calls it is 90, exactly a step below 100 and
    // not enough; the eleventh makes it 89 and takes the first row.
    for (int32_t t = 0; t < 11; t++)
    {
        UpdatePowerups(localplayer, localplayerstate);
    }
    EXPECT_EQ(localplayerstate->poweruptime, 89);
    EXPECT_EQ(powerbarshrink, 1);
    EXPECT_EQ(PictureMismatches(PicAfter("GDMODEP", 2), TOPBARX + 184, TOPBARY, true, 1), 0);
}

TEST_F(HudTest, PausePictureShowsEpisodeAndLevel)
{
    struct pausecase_t
    {
        int32_t battle, episode, level;
        int32_t boss;          // the "tnumb" mark
        int32_t first, second; // the level digits, -1 none
    };
    // Levels count from zero, so level 2 shows as 3. Levels 6 to 8 carry the mark and the digits 1
    // to 3, and level 9 carries it with a 5. In a battle, level 11 shows as the two digits 1 and
    // 2, without an episode.
    const pausecase_t cases[] = {
        {0, 1, 2, 0, 3, -1}, {0, 1, 5, 0, 6, -1}, {0, 1, 6, 1, 1, -1}, {0, 1, 7, 1, 2, -1},
        {0, 1, 8, 1, 3, -1}, {0, 1, 9, 1, 5, -1}, {1, 1, 11, 0, 1, 2},
    };
    gamepaused = 1;
    for (const pausecase_t &c : cases)
    {
        battleactive = static_cast<uint8_t>(c.battle);
        gamestate.episode = c.episode;
        gamestate.level = c.level;
        FillPage(SENTINEL);
        // The overlay must draw at its screen place although the pointer is somewhere else, and
        // put the pointer back as it found it.
        drawbuffer = drawpagestart + rowbytes * 5 + 7; // the pointer a view leaves
        DrawPauseOverlay();
        EXPECT_EQ(drawbuffer, drawpagestart + rowbytes * 5 + 7);
        drawbuffer = drawpagestart;
        const planarpic_t *paused = Pic("paused");
        // The stored width is a quarter of the real one, so twice that width is half the picture
        // and centres it.
        int32_t x = SCREENWIDTH / 2 - 2 * paused->width, y = (SCREENHEIGHT - paused->height) / 2;
        // Only the rows above the numbers are compared, since the digits from row 16 on cover part
        // of the picture.
        EXPECT_EQ(PictureMismatches(paused, x, y, true, 0, 15), 0);
        if (!c.battle)
        {
            EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", c.episode), x + 29, y + 16, true), 0);
        }
        if (c.boss)
        {
            EXPECT_EQ(PictureMismatches(Pic("tnumb"), x + 40, y + 16, true), 0);
        }
        EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", c.first), x + 49, y + 16, true), 0)
            << c.level;
        if (c.second >= 0)
        {
            EXPECT_EQ(PictureMismatches(PicAfter("tmnum0", c.second), x + 57, y + 16, true), 0);
        }
    }
    battleactive = 0;
    gamepaused = 0;
    FillPage(SENTINEL);
    // While the game is not paused the same call shows the "wait" picture, centred in the same
    // way.
    DrawPauseOverlay();
    const planarpic_t *wait = Pic("wait");
    EXPECT_EQ(PictureMismatches(wait, SCREENWIDTH / 2 - 2 * wait->width,
                                (SCREENHEIGHT - wait->height) / 2, true),
              0);
}

TEST_F(HudTest, ThePausePlaquesNumbersFallOnItsPlainGround)
{
    // Where the episode and area digits go, the picture has nothing they could cover.
    const planarpic_t *paused = Pic("paused");
    const uint8_t *pixels = PlanarPicPixels(paused);
    const int32_t w = paused->width, h = paused->height;
    auto pixel = [&](int32_t px, int32_t py) { return pixels[((px & 3) * h + py) * w + px / 4]; };
    // The colour at the first place a digit covers is the reference for every other pixel.
    const uint8_t ground = pixel(29, 16);
    const struct
    {
        int32_t x0, x1;
    } digits[] = {{29, 37}, {49, 65}};
    // The episode digit covers columns 29 to 36, and the two level digits, at 49 and 57, cover 49
    // to 64.
    for (const auto &d : digits)
    {
        for (int32_t py = 16; py < 28; py++)
        {
            for (int32_t px = d.x0; px < d.x1; px++)
            {
                ASSERT_EQ(pixel(px, py), ground) << px << ", " << py;
            }
        }
    }
}

TEST_F(HudTest, InViewIconsLandAtTheBottomOfTheScreen)
{
    hudflags = HUD_INVIEW;
    // 55 * 10 / 100 is 5, and the segment begun makes six.
    localplayerstate->health = 55; // six segments
    localplayerstate->newweapon = 4;
    localplayerstate->ammo = 2;
    drawbuffer = drawpagestart + viewoffset;
    DrawInViewHealthAmmo();
    EXPECT_EQ(drawbuffer, drawpagestart + viewoffset);
    drawbuffer = drawpagestart;
    int32_t r = BOTTOMBARY + 184;
    for (int32_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(PictureMismatches(hudpics.healthpics[2], BOTTOMBARX + 4 + 8 * i, r + 1, true), 0);
    }
    // The seventh place stays untouched: in the view only the lit segments are drawn, without the
    // unlit pictures of the status bar.
    EXPECT_EQ(PagePixel(BOTTOMBARX + 4 + 8 * 6 + 3, r + 8), SENTINEL);
    for (int32_t i = 0; i < 2; i++)
    {
        EXPECT_EQ(PictureMismatches(hudpics.weaponicons[4], BOTTOMBARX + 300 - 8 * i, r + 1, true),
                  0);
    }
    EXPECT_EQ(WrittenOutsideBars(), "");
    // Dead players show nothing.
    FillPage(SENTINEL);
    // Zero health hides the shots as well as the segments, although the ammunition count is still
    // 2.
    localplayerstate->health = 0;
    DrawInViewHealthAmmo();
    EXPECT_EQ(WrittenOutsideBars(), "");
    EXPECT_EQ(PagePixel(BOTTOMBARX + 6, r + 6), SENTINEL);
}

TEST_F(HudTest, EveryBarAndIconStaysOnThePage)
{
    hudflags = HUD_TOPBAR | HUD_BOTTOMBAR | HUD_KILLSBAR;
    demoplayback = 1;
    // Four bits, one for each key, so all four key pictures have to appear.
    localplayerstate->keys = 15;
    localplayerstate->poweruptime = 50;
    localplayerstate->protectiontime = 50;
    localplayer->flags = 0x8000 | 0x10;
    DrawStatusBars(0);
    hudflags = HUD_INVIEW | HUD_KILLSBAR;
    DrawInViewHealthAmmo();
    EXPECT_EQ(WrittenOutsideBars(), "");
    for (int32_t k = 0; k < 4; k++)
    {
        EXPECT_EQ(PictureMismatches(hudpics.keys[k], TOPBARX + 152 + 8 * k, TOPBARY, false), 0);
    }
    // Pictures half off any edge are cut, not wrapped.
    FillPage(SENTINEL);
    // The picture is 16 by 16. At x = -8 only its right half is on the page, in columns 0 to 7; at
    // y = -10 only its last six rows are, in rows 0 to 5.
    DrawHudPic(hudpics.eraseb, -8, SCREENHEIGHT - 4, 1);
    DrawHudPic(hudpics.eraseb, SCREENWIDTH - 8, -10, 1);
    // The cut left half would turn up at the right edge if columns wrapped, so that corner must
    // still be empty.
    EXPECT_EQ(PagePixel(SCREENWIDTH - 1, SCREENHEIGHT - 1), SENTINEL);
    EXPECT_NE(PagePixel(0, SCREENHEIGHT - 1), SENTINEL);
    EXPECT_NE(PagePixel(SCREENWIDTH - 1, 5), SENTINEL);
    EXPECT_EQ(PagePixel(SCREENWIDTH - 9, 5), SENTINEL);
    demoplayback = 0;
    DumpPageImage("hud-edges");
}

TEST_F(HudTest, DrawnScreen)
{
    gamestate.score = 73520;
    // 754 seconds, which the clock shows as 0:12:34.
    gamestate.leveltime = 35 * 754;
    localplayerstate->lives = 4;
    localplayerstate->lifepoints = 17;
    localplayerstate->health = 62;
    localplayerstate->keys = 5;
    localplayerstate->newweapon = 6;
    localplayerstate->ammo = 4;
    localplayerstate->poweruptime = 10;
    localplayer->flags = 0x10000;
    powerbarshrink = 5;
    AddLifePoints(&player, 0);
    // The tiny font is lent to this one drawing and the old pointer put back straight after, so
    // later tests find it as it was. Apart from the picture having been written, nothing is
    // compared here: the image is for looking at.
    const font_t *savedtiny = tinyfontdata;
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    DrawStatusBars(1);
    tinyfontdata = savedtiny;
    std::string path = DumpPageImage("hud-bars");
    EXPECT_FALSE(path.empty());
}

// ---- The kept number texts ----

TEST_F(HudTest, ScoreIsClampedToNineDigits)
{
    struct scorecase_t
    {
        int32_t score;
        const char *text;
        int32_t stored;
    };
    const scorecase_t cases[] = {
        {0, "0", 0},
        {999999999, "999999999", 999999999},
        {1000000000, "999999999", 999999999},
        {INT32_MAX, "999999999", 999999999},
    };
    for (const scorecase_t &c : cases)
    {
        gamestate.score = c.score;
        // FormatScore writes the text and also limits gamestate.score itself, so the stored score
        // can't run ahead of the one shown.
        FormatScore(c.score);
        EXPECT_STREQ(scoretext, c.text);
        EXPECT_EQ(gamestate.score, c.stored);
    }
    gamestate.score = 999999990;
    // The plain sum, 3147483637, does not fit in an int32_t. The limit has to hold even then,
    // without a wrap to a negative score.
    AddScore(INT32_MAX);
    EXPECT_EQ(gamestate.score, 999999999);
    EXPECT_STREQ(scoretext, "999999999");
    gamestate.score = 10;
    AddScore(15);
    EXPECT_STREQ(scoretext, "25");
    FormatLives(99);
    EXPECT_STREQ(livestext, "99");
}

TEST_F(HudTest, LivesStopAtNinetyNine)
{
    struct livescase_t
    {
        int32_t lives, add, result;
    };
    // 94 + 5 reaches 99 exactly and 97 + 5 would be 102, so both sides of the limit are covered.
    // The last case has to end at 99, because the picture check after the loop looks for a 9 in
    // the second place.
    const livescase_t cases[] = {{97, 5, 99}, {94, 5, 99}, {93, 5, 98}, {3, 1, 4}, {98, 1, 99}};
    for (const livescase_t &c : cases)
    {
        localplayerstate->lives = c.lives;
        GiveLives(c.add);
        EXPECT_EQ(localplayerstate->lives, c.result);
        EXPECT_EQ(livestext, std::to_string(c.result));
    }
    // The field is redrawn at once.
    EXPECT_EQ(PictureMismatches(PicAfter("lvnum0", 9), TOPBARX + 296, TOPBARY, true), 0);
}

TEST_F(HudTest, HundredLifePointsGiveAnExtraLife)
{
    struct pointcase_t
    {
        int32_t points, add;
        int32_t left, lives;
    };
    // Reaching 100 takes 100 points off and gives one life: 95 + 7 leaves 2. One call gives at
    // most one life, so 99 + 150 = 249 leaves 149 and not 49.
    const pointcase_t cases[] = {
        {95, 4, 99, 3}, {95, 5, 0, 4}, {95, 7, 2, 4}, {99, 150, 149, 4}, {0, 0, 0, 3},
    };
    for (const pointcase_t &c : cases)
    {
        localplayerstate->lives = 3;
        localplayerstate->lifepoints = c.points;
        AddLifePoints(&player, c.add);
        EXPECT_EQ(localplayerstate->lifepoints, c.left);
        EXPECT_EQ(localplayerstate->lives, c.lives);
        EXPECT_EQ(lifepointstext, std::to_string(c.left));
    }
    // Another player's hundredth point gives the life on his own record, as it does on his own
    // node, so that every node keeps the same count of his lives; the local record and texts
    // stay as they were.
    actor_t other = {};
    playerobjects[1] = &other;
    // 98 + 3 is 101, which leaves one point and raises this player's lives from 2 to 3.
    playerstates[1].lifepoints = 98;
    playerstates[1].lives = 2;
    localplayerstate->lives = 3;
    const std::string shownlives = livestext;
    AddLifePoints(&other, 3);
    EXPECT_EQ(playerstates[1].lifepoints, 1);
    EXPECT_EQ(playerstates[1].lives, 3);
    EXPECT_EQ(localplayerstate->lives, 3);
    EXPECT_STREQ(lifepointstext, "0");
    EXPECT_EQ(livestext, shownlives);
    // other is a local variable, so its pointer must not stay in the table after the test.
    playerobjects[1] = nullptr;
    ResetLifePoints(localplayerstate);
    EXPECT_EQ(localplayerstate->lifepoints, 0);
    EXPECT_STREQ(lifepointstext, "0");
}

TEST_F(HudTest, KeysAndLevelNumbers)
{
    // Key n is bit n of keys: key 2 gives 4. Its picture is drawn at once, at 152 + 8 * 2 = 168,
    // and the place of key 0 stays empty.
    GiveKey(2);
    GiveKey(7); // no such key
    EXPECT_EQ(localplayerstate->keys, 4);
    EXPECT_EQ(PictureMismatches(hudpics.keys[2], TOPBARX + 168, TOPBARY, false), 0);
    EXPECT_EQ(PagePixel(TOPBARX + 154, TOPBARY + 4), SENTINEL);
    // The second argument is the level counted from zero through all episodes, and the result
    // counts from one within the episode. Episode 1 holds levels 0 to 7, so level 8 is the first
    // of episode 2.
    EXPECT_EQ(GetLevelInEpisode(1, 0), 1);
    EXPECT_EQ(GetLevelInEpisode(1, 7), 8);
    EXPECT_EQ(GetLevelInEpisode(2, 8), 1);
    EXPECT_EQ(GetLevelInEpisode(2, 9), 2);
}

TEST_F(HudTest, LongTextsAreCutToTheirWidth)
{
    char fitted[16];
    // Widths are measured with activefont, so it has to be set before the first call.
    activefont = US_CacheFont("tinyfont", PU_STATIC);
    FitTextToWidth(fitted, sizeof(fitted), "Abcdefghijklmnopqrstuvwxyz", 30);
    int32_t w, h;
    MeasurePropString(fitted, &w, &h);
    EXPECT_LE(w, 30);
    EXPECT_GT(strlen(fitted), 0u);
    char longer[16];
    UL_CopyString(longer, "Abcdefghijklmnopqrstuvwxyz");
    // Keeps one character more than the fitted text. That must be wider than 30, which proves the
    // text was cut as late as possible and not merely somewhere.
    longer[strlen(fitted) + 1] = 0;
    MeasurePropString(longer, &w, &h);
    EXPECT_GT(w, 30);
    FitTextToWidth(fitted, sizeof(fitted), "", 30);
    EXPECT_STREQ(fitted, "");
}
} // namespace

namespace
{
// Adds a battle session to the HUD fixture. A test sets hudflags, calls Start and then draws with
// DrawBattleHud; a test that starts several sessions ends each with ClearBattleSession before the
// next.
struct BattleHudTest : HudTest
{
    void SetUp() override
    {
        HudTest::SetUp();
        battleviewcalls = {};
        battleoptions_t o{};
        o.gravity = 30000;
        o.pointgoal = 21;
        o.friendlyfire = 1;
        PutBattleOptions(&o);
    }
    // The session ends and gamestate is cleared before the pictures are cached again, so team play
    // and the other battle settings do not reach the next test. The base fixture goes last because
    // it clears the player pointers.
    void TearDown() override
    {
        ClearBattleSession();
        gamestate = {};
        CacheHudPics();
        HudTest::TearDown();
    }
    // Colours and characters are set before the session starts, and the teams are ranked before
    // anything is drawn. The page is filled last, so only what the test draws is on it. colours
    // must have at least as many entries as there are players.
    void Start(int32_t players, bool teamplay, const int32_t *colours, int32_t mode = BATTLE_NORMAL)
    {
        numplayers = players;
        gamestate.teamplay = teamplay;
        for (int32_t p = 0; p < players; p++)
        {
            playerstates[p].uniformcolor = colours[p];
            playerstates[p].character = static_cast<uint8_t>(p % NUMCHARACTERS);
            UL_CopyString(playerstates[p].codename, sizeof(playerstates[p].codename), "Ace");
        }
        StartBattleSession(mode, players);
        RankBattleTeams();
        CacheHudPics();
        FillPage(SENTINEL);
    }
    // The kills-bar slot at x holds the blank picture.
    static bool BlankSlot(int32_t x)
    {
        // Compares without a mask, so the slot counts as blank only if every pixel is the blank
        // picture's; a team drawn there or an untouched slot gives false.
        return PictureMismatches(Pic("botpic0"), BOTTOMBARX + x, BOTTOMBARY + 176, false) == 0;
    }
};

TEST_F(BattleHudTest, TheKillsBarShowsEachOtherTeamOnceThenBlanks)
{
    struct
    {
        const char *name;
        int32_t players;
        bool teamplay;
        int32_t colours[11];
        // The team of the viewed player is on the top bar and takes no slot, so the count is the
        // teams less one. In team play equal colours make one team: 3, 5, 3, 5 are two teams and
        // fill one slot.
        int32_t shown; // slots with a team
    } const cases[] = {
        {"three players, the viewed one on the top bar", 3, false, {0, 1, 2}, 2},
        {"two teams of two", 4, true, {3, 5, 3, 5}, 1},
        {"eleven players fill the bar", 11, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        hudflags = HUD_TOPBAR | HUD_BOTTOMBAR | HUD_KILLSBAR;
        Start(c.players, c.teamplay, c.colours);
        DrawBattleHud(1);
        // Ten slots of 32 pixels make up the 320 of the bar.
        for (int32_t slot = 0; slot < 10; slot++)
        {
            EXPECT_EQ(BlankSlot(slot * 32), slot >= c.shown) << "slot " << slot;
        }
        EXPECT_EQ(WrittenOutsideBars(), "");
        ClearBattleSession();
    }
}

TEST_F(BattleHudTest, PointsShowAsDigitsOrAsMinusSignsWhenBlind)
{
    const int32_t colours[] = {0, 1, 2};
    hudflags = HUD_BOTTOMBAR | HUD_KILLSBAR;
    for (uint8_t shown : {1, 0})
    {
        SCOPED_TRACE(shown);
        Start(3, false, colours);
        gamestate.showpoints = shown;
        // Three teams now take the slots at 0, 32 and 64, which makes the one at 96 the first
        // blank.
        DrawBattleHud(1);
        // Without the top bar the viewed player's team has its own slot too.
        EXPECT_FALSE(BlankSlot(64));
        EXPECT_TRUE(BlankSlot(96));
        const planarpic_t *minus = Pic("minus");
        // The two digit places inside the slot at 32. Both must hold a minus sign when points are
        // hidden, and neither may when they are shown.
        for (int32_t x : {14, 22})
        {
            EXPECT_EQ(PictureMismatches(minus, BOTTOMBARX + 32 + x, BOTTOMBARY + 176, true) == 0,
                      shown == 0)
                << x;
        }
        ClearBattleSession();
    }
}
// Drawing "It" again where the bar should hold it changes nothing only when it is there.
TEST_F(BattleHudTest, TheLeaderIsMarkedItInTagAndHunter)
{
    struct
    {
        const char *name;
        int32_t mode;
        bool leaderisspecial;
        bool marked;
    } const cases[] = {
        {"tag, the leader is it", BATTLE_TAG, true, true},
        {"tag, another team is it", BATTLE_TAG, false, true},
        {"hunter", BATTLE_HUNTER, false, true},
        {"normal", BATTLE_NORMAL, true, false},
    };
    const int32_t colours[] = {0, 1, 2};
    const font_t *savedtiny = tinyfontdata;
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        hudflags = HUD_TOPBAR;
        Start(3, false, colours, c.mode);
        // Names either the leading team or the next one by number, modulo the three teams. In tag
        // the leader's mark must appear both ways.
        specialteam = c.leaderisspecial ? teamranking[0] : (teamranking[0] + 1) % 3;
        DrawBattleHud(1);
        // Copies 64 by 16 pixels of the top bar, so the state before the second drawing can be
        // compared with the state after it.
        auto bar = []()
        {
            std::vector<uint8_t> bytes;
            for (int32_t y = TOPBARY; y < TOPBARY + 16; y++)
            {
                const uint8_t *row = drawpagestart + y * rowbytes + TOPBARX;
                bytes.insert(bytes.end(), row, row + 64);
            }
            return bytes;
        };
        const std::vector<uint8_t> drawn = bar();
        const font_t *savedfont = activefont;
        // The text is drawn in the active font, so this must be the tiny font the bar used; with
        // another font the pixels would differ even where the mark is present.
        activefont = tinyfontdata;
        DrawHudText(TOPBARX + 22, TOPBARY + 8, "It", 1);
        activefont = savedfont;
        EXPECT_EQ(bar() == drawn, c.marked);
        ClearBattleSession();
    }
    tinyfontdata = savedtiny;
}
} // namespace

TEST_F(HudTest, TheEndlessAmmunitionMarkIsOneLoopNotTwoDigits)
{
    // The mark right of the gun on the wide icon: one 8-connected shape, where two letters or
    // digits would be two.
    const planarpic_t *icon = Pic("INF_B");
    const uint8_t *pixels = PlanarPicPixels(icon);
    const int32_t w = icon->width, h = icon->height;
    auto pixel = [&](int32_t px, int32_t py) { return pixels[((px & 3) * h + py) * w + px / 4]; };
    // The corner pixel gives the background colour; every pixel of another colour counts as part
    // of a shape.
    const uint8_t ground = pixel(0, 0);
    constexpr int32_t X0 = 14, X1 = 24, Y0 = 8, Y1 = 16;
    // Indexed by picture coordinates, not by the offset within the window, so the first X0 columns
    // and Y0 rows are unused.
    bool seen[X1][Y1] = {};
    int32_t shapes = 0;
    for (int32_t sx = X0; sx < X1; sx++)
    {
        for (int32_t sy = Y0; sy < Y1; sy++)
        {
            if (seen[sx][sy] || pixel(sx, sy) == ground)
            {
                continue;
            }
            shapes++;
            // Flood fill from the first pixel of a new shape, with a list in place of recursion. A
            // pixel is marked when it is put on the list, not when it is taken off, so none is
            // listed twice.
            std::vector<std::pair<int32_t, int32_t>> todo = {{sx, sy}};
            seen[sx][sy] = true;
            while (!todo.empty())
            {
                auto [x, y] = todo.back();
                todo.pop_back();
                for (int32_t dx = -1; dx <= 1; dx++)
                {
                    for (int32_t dy = -1; dy <= 1; dy++)
                    {
                        int32_t nx = x + dx, ny = y + dy;
                        // The bounds are tested before seen is read, since a neighbour can lie one
                        // step outside the window. The middle step, dx = dy = 0, drops out because
                        // that pixel is already marked.
                        if (nx >= X0 && nx < X1 && ny >= Y0 && ny < Y1 && !seen[nx][ny] &&
                            pixel(nx, ny) != ground)
                        {
                            seen[nx][ny] = true;
                            todo.push_back({nx, ny});
                        }
                    }
                }
            }
        }
    }
    // An empty window would give zero, so this also fails when the mark is missing.
    EXPECT_EQ(shapes, 1);
}
