// Colour maps and light: the shade tables, the level's light icons, the shade range and its
// effects, and the shade choosers.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "view/kv_cast.h"
#include "view/kv_floor.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view_fixture.h"
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
// The lump number is the named lump's plus after, so entries behind a marker are reached by
// position: LumpBytes("playmaps", 3) is the third lump past PLAYMAPS.
const uint8_t *LumpBytes(const char *name, int32_t after = 0)
{
    return static_cast<const uint8_t *>(
        W_CacheLumpNum(W_GetNumForName(name) + after, PU_CACHE, nullptr, 1));
}

// Tests the low eight address bits, so a table passes when it starts on a multiple of 256, the
// size of one shade row.
bool Aligned(const void *p)
{
    return (reinterpret_cast<uintptr_t>(p) & 255) == 0;
}

// The light state of a plain level, darkness d, with the given icons changed.
void StartLevel(const levelicons_t &icons)
{
    LoadSampleColourMaps();
    MakeTestLevel();
    // The icons go into the planes of the level just made, and SetupLightLevels reads them at the
    // end, so this order has to stay. A bad icon ends in that last call.
    SetLevelIcons(icons);
    skynum = 0;
    lightning = 0;
    lightdim = 0;
    SetupLightLevels();
}

// Darkness 0 to 7 becomes icon 216 to 223; WrongIconsAreFatalNamingTheMap shows that 215 and 224
// are refused. Light source and fade keep the defaults of levelicons_t.
levelicons_t Icons(int32_t darkness, bool fog)
{
    levelicons_t icons;
    icons.darkness = static_cast<uint16_t>(216 + darkness);
    icons.fog = fog ? 105 : 104;
    return icons;
}

// Shade choices read through a table whose row r holds r everywhere.
struct ShadeChoice : testing::Test
{
    // The real table and its row count, put back by TearDown because the tests swap in the
    // row-revealing one.
    uint8_t *savedmaps = nullptr;
    int32_t savedrows = 0;

    void SetUp() override
    {
        // StartLevel comes first because SetupLightLevels derives the shade range from the icons;
        // the range set by hand below would be overwritten otherwise.
        StartLevel(levelicons_t());
        savedmaps = shademaps;
        savedrows = shademaprows;
        shademaps = const_cast<uint8_t *>(RowRevealingMap());
        shademaprows = MINSHADEROWS;
        minshade = 19;
        maxshade = 31;
        // With a shift of 10 a height of n << 10 stands for n rows, so the expected rows can be
        // worked out in the head: 5 << 10 from row 31 gives 26.
        fadeshift = 10;
        gamestate.difficulty = 0;
        actorvars->gasactive = 0;
    }
    void TearDown() override
    {
        shademaps = savedmaps;
        shademaprows = savedrows;
        fogmode = 0;
        lightsourcing = 0;
        lightdim = 0;
        actorvars->gasactive = 0;
        // A test may have pointed this at an actor on its own stack, which is gone by now.
        localplayer = nullptr;
    }
    // The byte read is the row number itself, because the table installed by SetUp has the same
    // value throughout a row. It means nothing while another table is in use.
    static int32_t Row()
    {
        return currentshade[0];
    }
};
} // namespace

TEST(ShadeTables, ReadWholeIntoAlignedBlocksWithSlowGlowingLights)
{
    LoadSampleColourMaps();
    ASSERT_NE(shademaps, nullptr);
    EXPECT_TRUE(Aligned(shademaps));
    EXPECT_TRUE(Aligned(specialmaps));
    EXPECT_EQ(shademaprows, 32);
    const uint8_t *raw = LumpBytes("colormap");
    for (int32_t row = 0; row < 32; row++)
    {
        for (int32_t c = 0; c < 256; c++)
        {
            // Below row 16 the glowing colours 234 to 248 darken at a quarter of the normal pace:
            // row 24 takes them from raw row 16 + 8 / 4 = 18, and row 31 from 16 + 15 / 4 = 19.
            // Other colours come straight from their own row.
            bool glow = row > 16 && c >= 234 && c <= 248;
            int32_t source = glow ? 16 + (row - 16) / 4 : row;
            ASSERT_EQ(shademaps[row * 256 + c], raw[source * 256 + c]) << row << " " << c;
        }
    }
    // The lump holds two tables back to back: 4096 bytes are 16 rows of 256, and the remaining
    // 8448 - 4096 = 4352 bytes are the 17 rows of specialmaps2.
    EXPECT_EQ(specialmaps2, specialmaps + 4096);
    EXPECT_EQ(memcmp(specialmaps, LumpBytes("specmaps", 1), 8448), 0);
    EXPECT_EQ(specialmap2rows, 17);
    for (int32_t i = 0; i < NUMPLAYERCOLORMAPS; i++)
    {
        EXPECT_TRUE(Aligned(playercolormaps[i])) << i;
        EXPECT_EQ(memcmp(playercolormaps[i], LumpBytes("playmaps", i + 1), 8192), 0) << i;
    }
    // Relies on LoadSampleColourMaps having loaded the tables in this process, which makes this
    // the second load.
    EXPECT_FATAL(LoadColorMap(), "Called LoadColorMap twice");
}

// The tables load once per process, so these children start a process of their own.
struct FreshProcess : testing::Test
{
    std::string saved;
    void SetUp() override
    {
        saved = GTEST_FLAG_GET(death_test_style);
        // The threadsafe style runs the test program anew for the child instead of only forking
        // it, so the child does not inherit tables that an earlier test loaded.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override
    {
        // The flag is global to the test program, so it has to go back for the tests that follow.
        GTEST_FLAG_SET(death_test_style, saved);
    }
};

TEST_F(FreshProcess, SaysSoOnceLoadedUnlessQuiet)
{
    // A death test matches its pattern against stderr alone, hence the redirection before the
    // message is printed. The exit code of 0 shows that loading returned normally.
    EXPECT_EXIT(
        {
            RedirectStdoutToStderr();
            OpenSampleArchive();
            quietstartup = 0;
            LoadColorMap();
            exit(0);
        },
        testing::ExitedWithCode(0), "KV_VIEW: Colormaps Initialized");
}

TEST_F(FreshProcess, ShortShadeLumpIsFatalWithItsName)
{
    // An empty marker followed by one lump per player colour. Just the one at index 6 is short, so
    // the message must name that lump and not the marker.
    std::vector<MkLump> playmaps = {{"PLAYMAPS", {}}};
    for (int32_t i = 0; i < NUMPLAYERCOLORMAPS; i++)
    {
        playmaps.push_back(
            {"PLAYMQ" + std::to_string(i), std::vector<uint8_t>(i == 6 ? 300 : 8192)});
    }
    struct shortcase_t
    {
        std::vector<MkLump> front;
        const char *message;
    };
    // The sizes sit close to the limit of 32 * 256 = 8192: 31 rows make 7936 bytes, and 8191 lacks
    // a single byte. For SPECMAPS the size that counts is that of the lump after the marker.
    const shortcase_t cases[] = {
        {{{"COLORMAP", std::vector<uint8_t>(31 * 256)}},
         "COLORMAP holds 7936 bytes, fewer than 8192"},
        {{{"SPECMAPS", {}}, {"SPECTINT", std::vector<uint8_t>(8191)}},
         "SPECTINT holds 8191 bytes, fewer than 8192"},
        {playmaps, "PLAYMQ6 holds 300 bytes, fewer than 8192"},
    };
    for (const shortcase_t &c : cases)
    {
        // The load happens in the child, so the parent stays unloaded and the next case does not
        // run into the check against loading twice.
        EXPECT_FATAL(
            {
                OpenSampleArchive(c.front);
                LoadColorMap();
            },
            c.message);
    }
}

TEST(LightLevels, DarknessAndFogGiveTheRowRange)
{
    struct rangecase_t
    {
        int32_t darkness;
        bool fog;
        int32_t min, max;
    };
    // Without fog both ends drop by half the darkness, rounded down: darkness 7 gives 19 - 3 = 16
    // and 31 - 3 = 28. With fog the darkness is the lower end itself and the upper end stays at
    // 16.
    const rangecase_t cases[] = {
        {0, false, 19, 31}, {7, false, 16, 28}, {3, false, 18, 30},
        {0, true, 0, 16},   {7, true, 7, 16},
    };
    for (const rangecase_t &c : cases)
    {
        StartLevel(Icons(c.darkness, c.fog));
        EXPECT_EQ(fogmode, c.fog ? 1 : 0);
        EXPECT_EQ(baseminshade, c.min) << c.darkness << " fog " << c.fog;
        EXPECT_EQ(basemaxshade, c.max) << c.darkness << " fog " << c.fog;
        EXPECT_EQ(minshade, c.min);
        EXPECT_EQ(maxshade, c.max);
        // Plane rows cover the range: far rows take the far end, near rows the near end.
        uint8_t *saved = shademaps;
        shademaps = const_cast<uint8_t *>(RowRevealingMap());
        // Height 0 is the farthest. The near height of 1 << 20 is still 64 rows at 14, the largest
        // fade shift, so it runs past the range and must stop at its end.
        PickPlaneShade(0);
        int32_t far = currentshade[0];
        PickPlaneShade(1 << 20);
        int32_t near = currentshade[0];
        // The real table goes back before the next StartLevel; both rows have been read by then.
        shademaps = saved;
        // Fog turns the direction round: distance leads to the low rows there and to the high rows
        // elsewhere.
        EXPECT_EQ(far, c.fog ? c.min : c.max);
        EXPECT_EQ(near, c.fog ? c.max : c.min);
    }
}

TEST(LightLevels, FadeRateSetsTheDistanceShift)
{
    const struct
    {
        uint16_t icon;
        int32_t shift;
    } cases[] = {{252 + 15, 3}, {252 + 0, 14}, {252 + 4, 10}, {252 + 11, 3}, {0, 10}, {268, 10}};
    // Icon 252 + n gives a shift of 14 - n, but not under 3: n = 4 gives 10, while 11 and 15 both
    // give 3. Icons outside 252 to 267, such as 0 and 268, give 10.
    for (const auto &c : cases)
    {
        levelicons_t icons;
        icons.fade = c.icon;
        StartLevel(icons);
        EXPECT_EQ(fadeshift, c.shift) << c.icon;
    }
    // Rates outside the icon range are held to the same limits: 14 - 20 is below 3, and 14 + 3 is
    // above 14.
    SetFadeRate(20);
    EXPECT_EQ(fadeshift, 3);
    SetFadeRate(-3);
    EXPECT_EQ(fadeshift, 14);
}

TEST(LightLevels, WrongIconsAreFatalNamingTheMap)
{
    levelicons_t nofog, badsource, fogsource, darkhigh, darklow;
    nofog.fog = 106;
    badsource.lightsource = 140;
    // Fog and light source icons are both valid by themselves here; it is the pair that is
    // refused.
    fogsource.fog = 105;
    fogsource.lightsource = 139;
    darkhigh.darkness = 224;
    darklow.darkness = 215;
    const struct
    {
        levelicons_t icons;
        const char *message;
    } cases[] = {
        {nofog, "There is no Fog icon on map 4"},
        {badsource, "You must use the lightsource icon or nothing at all at \\(3,0\\) in plane 1 "
                    "on map 4"},
        {fogsource, "You cannot use light sourcing on a level with fog on map 4"},
        {darkhigh, "You must specify a valid darkness level icon at \\(2,0\\) on map 4"},
        {darklow, "You must specify a valid darkness level icon at \\(2,0\\) on map 4"},
    };
    for (const auto &c : cases)
    {
        // The pattern is a regular expression, which is why the brackets around the coordinates
        // are escaped in the table.
        EXPECT_FATAL(StartLevel(c.icons), c.message);
    }
}

TEST(LightLevels, SetupClearsTheLightningCounters)
{
    StartLevel(levelicons_t());
    // Nonzero values stand in for an earlier storm. SetupLightLevels is then called alone, so the
    // zeros checked below come from it.
    lightningflash = lightningfade = lightningwait = thunderdistance = thunderdelay = 9;
    periodiclight = 1;
    SetupLightLevels();
    EXPECT_EQ(lightningflash + lightningfade + lightningwait + thunderdistance + thunderdelay, 0);
    EXPECT_EQ(periodiclight, 0);
}

TEST(LightLevels, ModeChangeKeepsTheLevelsLightMap)
{
    levelicons_t icons;
    icons.lightsource = 139;
    StartLevel(icons);
    // Drops the map that StartLevel allocated. The purge also clears the lightmap pointer, and the
    // next set-up therefore has to allocate a new map.
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    ASSERT_EQ(lightmap, nullptr);
    SetupLightLevels();
    ASSERT_NE(lightmap, nullptr);
    for (int32_t i = 0; i < LIGHTMAPCELLS; i++)
    {
        ASSERT_EQ(lightmap[i], 0u);
    }
    uint32_t *map = lightmap;
    // A mark at tile (9, 9) that survives only if the mode changes neither clear nor replace the
    // map.
    lightmap[9 * 128 + 9] = 0x12345678;
    // Together with the pointer check this catches a second map being allocated: the level's
    // memory would grow.
    int32_t used = Z_UsedLevelBytes();
    // LIGHT_BRIGHT turns light sourcing off in the middle of the sequence, and the map has to
    // outlast that. The closing LIGHT_DARK turns it on again, as checked after the loop.
    for (int32_t mode : {LIGHT_PERIODIC, LIGHT_DARK, LIGHT_BRIGHT, LIGHT_DARK})
    {
        SetLightingMode(mode);
        EXPECT_EQ(lightmap, map) << mode;
        EXPECT_EQ(lightmap[9 * 128 + 9], 0x12345678u) << mode;
        EXPECT_EQ(Z_UsedLevelBytes(), used) << mode;
    }
    EXPECT_EQ(lightsourcing, 1);
    // The level's end frees it; the next level starts with a clear map.
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    EXPECT_EQ(lightmap, nullptr);
    SetupLightLevels();
    ASSERT_NE(lightmap, nullptr);
    EXPECT_EQ(lightmap[9 * 128 + 9], 0u);
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
}

TEST(LightLevels, LightingModesRewriteTheIconWords)
{
    struct modecase_t
    {
        int32_t mode;
        bool sky;
        uint16_t darkness, fade, fog, source;
        int32_t periodic, lightningon;
    };
    const levelicons_t plain;
    // The words each mode leaves in the planes. LIGHT_LIGHTNING needs a sky; without one it ends
    // like LIGHT_NORMAL, and so does the unknown mode 9.
    const modecase_t cases[] = {
        {LIGHT_DARK, false, 216, 255, 104, 139, 0, 0},
        {LIGHT_NORMAL, false, plain.darkness, plain.fade, 104, 0, 0, 0},
        {LIGHT_BRIGHT, false, 223, 267, 104, 0, 0, 0},
        {LIGHT_FOG, false, 219, 259, 105, 0, 0, 0},
        {LIGHT_PERIODIC, false, plain.darkness, plain.fade, 104, 139, 1, 0},
        {LIGHT_LIGHTNING, false, plain.darkness, plain.fade, 104, 0, 0, 0},
        {LIGHT_LIGHTNING, true, 222, 255, 104, 139, 0, 1},
        {9, false, plain.darkness, plain.fade, 104, 0, 0, 0},
    };
    for (const modecase_t &c : cases)
    {
        StartLevel(plain);
        // Frees the light map a previous case may have left, so that no case starts with one.
        Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
        skynum = c.sky ? 1 : 0;
        // Set so that the zero expected below has to come from SetLightingMode.
        lightdim = 1;
        minshade = 25; // untouched unless the levels are set up again
        SetLightingMode(c.mode);
        // Darkness and fade are words 2 and 3 of the wall plane's first row; fog and light source
        // are the same two words of the sprite plane.
        EXPECT_EQ(levelplanes[PLANE_WALLS][2], c.darkness) << c.mode;
        EXPECT_EQ(levelplanes[PLANE_WALLS][3], c.fade) << c.mode;
        EXPECT_EQ(levelplanes[PLANE_SPRITES][2], c.fog) << c.mode;
        EXPECT_EQ(levelplanes[PLANE_SPRITES][3], c.source) << c.mode;
        EXPECT_EQ(periodiclight, c.periodic) << c.mode;
        EXPECT_EQ(lightning, c.lightningon) << c.mode;
        EXPECT_EQ(lightdim, 0) << c.mode;
        // Levels are set up again only when the icon words differ from what was there. The modes
        // that leave them as they were must keep the 25 planted above, a value that set-up does
        // not give: its lower end is 16 to 19 without fog and 0 to 7 with it.
        bool changed = c.darkness != plain.darkness || c.source != 0;
        if (changed)
        {
            EXPECT_EQ(fogmode, c.fog == 105 ? 1 : 0) << c.mode;
            EXPECT_EQ(lightsourcing, c.source == 139 ? 1 : 0) << c.mode;
            EXPECT_EQ(minshade, baseminshade) << c.mode;
        }
        else
        {
            EXPECT_EQ(minshade, 25) << c.mode;
        }
    }
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    skynum = 0;
    lightning = 0;
}

TEST(AreaLight, MovesOneRowPerCallTowardTheAreasTarget)
{
    struct areacase_t
    {
        int32_t lights, tiles;
        int32_t targetmin, targetmax;
    };
    // Darkness 0: rows 19..31. Many lights for the size brighten by at most five rows.
    const areacase_t cases[] = {
        {20, 64, 19, 26}, // steps 10, kept to 5
        {0, 320, 24, 31}, // steps below 0, kept to 0
        {3, 64, 23, 30},  // steps (3 - (2 - 2)) >> 1 = 1
    };
    for (const areacase_t &c : cases)
    {
        // Puts the range back to 19..31, so the rows moved in one case do not carry over into the
        // next.
        StartLevel(Icons(0, false));
        arealightcount[5] = c.lights;
        areatilecount[5] = c.tiles;
        // Works the target out again from the counts, to guard the table. For 320 tiles and no
        // lights, (0 - (10 - 2)) >> 1 is -4, which is held to 0 and gives 24..31.
        int32_t steps = (c.lights - ((c.tiles >> 5) - 2)) >> 1;
        steps = steps < 0 ? 0 : (steps > 5 ? 5 : steps);
        ASSERT_EQ(31 - steps, c.targetmax);
        ASSERT_EQ(19 + 5 - steps, c.targetmin);
        // The targets lie at most five rows from the start, so twelve calls reach them and the
        // rest show that the range then stays put.
        for (int32_t call = 1; call <= 12; call++)
        {
            int32_t oldmin = minshade, oldmax = maxshade;
            AdjustLightForArea(5);
            EXPECT_LE(std::abs(minshade - oldmin), 1);
            EXPECT_LE(std::abs(maxshade - oldmax), 1);
        }
        EXPECT_EQ(minshade, c.targetmin) << c.lights << " " << c.tiles;
        EXPECT_EQ(maxshade, c.targetmax) << c.lights << " " << c.tiles;
        // A flash wears off the same way.
        FlashLighting(4);
        // A flash takes its rows off at once, and a single adjustment gives back one of them: with
        // a target of 26 the upper end goes to 22 and then 23.
        EXPECT_EQ(maxshade, c.targetmax - 4);
        AdjustLightForArea(5);
        EXPECT_EQ(maxshade, c.targetmax - 3);
    }
    arealightcount[5] = 0;
    areatilecount[5] = 0;
}

TEST(AreaLight, FogAndUnknownAreasChangeNothing)
{
    StartLevel(Icons(2, true));
    arealightcount[5] = 40;
    AdjustLightForArea(5);
    FlashLighting(3);
    // Darkness 2 with fog gives 2..16. Neither the 40 lights of area 5 nor the flash may move that
    // range.
    EXPECT_EQ(minshade, 2);
    EXPECT_EQ(maxshade, 16);
    StartLevel(Icons(2, false));
    AdjustLightForArea(-1);
    AdjustLightForArea(48);
    AdjustLightForArea(1000);
    EXPECT_EQ(minshade, baseminshade);
    EXPECT_EQ(maxshade, basemaxshade);
    arealightcount[5] = 0;
}

TEST(AreaLight, FlashStaysInsideTheLitRows)
{
    StartLevel(Icons(0, false));
    FlashLighting(10);
    // 31 - 10 is 21, but 19 - 10 = 9 is held at row 16. The negative flash pushes both ends the
    // other way, where they stop at 31.
    EXPECT_EQ(maxshade, 21);
    EXPECT_EQ(minshade, 16);
    FlashLighting(-40);
    EXPECT_EQ(maxshade, 31);
    EXPECT_EQ(minshade, 31);
}

TEST(LightEffects, PeriodicLightSwingsAroundRowTwentyOne)
{
    StartLevel(levelicons_t());
    periodiclight = 1;
    periodicphase = 0;
    int32_t low = 99, high = -1;
    // The phase advances 20 per tic out of 2048, so 512 tics make exactly five turns and pass
    // through both peaks of the sine. Those give the extremes below, 21 - 6 = 15 and 21 + 6 = 27.
    for (int32_t tic = 0; tic < 512; tic++)
    {
        // Read before the step, because StepLightEffects uses this phase and then advances it.
        int32_t phase = periodicphase;
        StepLightEffects();
        EXPECT_EQ(basemaxshade, FixedMulRound(6, sintable[phase]) + 21);
        EXPECT_EQ(baseminshade, basemaxshade - 6);
        EXPECT_EQ(periodicphase, (phase + 20) & 2047);
        low = std::min(low, basemaxshade);
        high = std::max(high, basemaxshade);
    }
    EXPECT_EQ(low, 15);
    EXPECT_EQ(high, 27);
    periodiclight = 0;
}

namespace
{
struct lightningtrace_t
{
    // Seven numbers per tic in the order RunLightning pushes them; anything that indexes into the
    // trace depends on that count and order.
    std::vector<int32_t> values;
    bool operator==(const lightningtrace_t &o) const
    {
        return values == o.values;
    }
};

// Plays the given number of tics and records the light state after each. The random index is set
// after StartLevel, so runs with the same index begin at the same byte.
lightningtrace_t RunLightning(int32_t randomindex, int32_t tics)
{
    StartLevel(Icons(6, false));
    lightning = 1;
    SetGameRandomIndex(randomindex);
    lightningtrace_t trace;
    for (int32_t tic = 0; tic < tics; tic++)
    {
        StepLightEffects();
        // Lets the range drift back after a flash, so the trace covers the fading as well as the
        // strike.
        AdjustLightForArea(0);
        for (int32_t v : {lightningflash, lightningfade, lightningwait, thunderdistance,
                          thunderdelay, minshade, maxshade})
        {
            trace.values.push_back(v);
        }
    }
    return trace;
}
} // namespace

TEST(LightEffects, LightningFromTheGameRandomNumbers)
{
    // The first tic starts a flash from the next two game random bytes.
    for (int32_t index : {0, 700, 2046})
    {
        StartLevel(Icons(6, false));
        lightning = 1;
        SetGameRandomIndex(index);
        StepLightEffects();
        // The index moves on before a byte is read, hence + 1 and + 2. From 2046 the second byte
        // is at 2048 & 2047 = 0, which covers the wrap.
        int32_t wait = randombytes[(index + 1) & 2047];
        int32_t distance = randombytes[(index + 2) & 2047];
        // The nearer the strike, the stronger the flash: distance 0 gives 15, held to 10; distance
        // 200 gives 55 >> 4 = 3; distance 255 gives 0, raised to 2.
        int32_t flash = std::clamp((255 - distance) >> 4, 2, 10);
        EXPECT_EQ(lightningwait, 2 * wait);
        EXPECT_EQ(thunderdistance, distance);
        EXPECT_EQ(lightningflash, flash);
        EXPECT_EQ(lightningfade, flash >> 1);
        // The delay starts at half the distance and has already been counted down once in this
        // same tic, unless it was 0.
        EXPECT_EQ(thunderdelay, (distance >> 1) == 0 ? 0 : (distance >> 1) - 1);
        // Just strikes nearer than 100 light the level up at once; the others leave the range
        // alone.
        EXPECT_EQ(maxshade, distance < 100 ? basemaxshade - flash : basemaxshade);
        EXPECT_EQ(GetGameRandomIndex(), (index + 2) & 2047);
    }
}

TEST(LightEffects, SameRandomIndexReplaysTheSameFlashesAndThunder)
{
    lightningtrace_t a = RunLightning(321, 3000);
    lightningtrace_t b = RunLightning(321, 3000);
    lightningtrace_t c = RunLightning(322, 3000);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // The flash fades to nothing before the wait runs down, and several strikes happen.
    int32_t strikes = 0;
    for (size_t i = 7; i < a.values.size(); i += 7)
    {
        // Entry 2 of a tic is lightningwait. It counts down between strikes, so a rise from the
        // tic before marks a new one. The loop starts at the second tic because the first has
        // nothing to compare with, which leaves the opening strike uncounted.
        strikes += a.values[i + 2] > a.values[i + 2 - 7];
    }
    EXPECT_GE(strikes, 3);
}

TEST(LightEffects, NoLightningWithFogOrWithoutTheIcon)
{
    StartLevel(Icons(2, true));
    lightning = 1;
    // An unchanged index proves that no random number was drawn. That matters because extra draws
    // would shift the numbers for the rest of the game.
    int32_t index = GetGameRandomIndex();
    StepLightEffects();
    EXPECT_EQ(GetGameRandomIndex(), index);
    StartLevel(Icons(2, false));
    lightning = 0;
    StepLightEffects();
    EXPECT_EQ(GetGameRandomIndex(), index);
    EXPECT_EQ(lightningwait, 0);
}

TEST_F(ShadeChoice, ColumnShadeBySideDistanceAndLight)
{
    struct columncase_t
    {
        int32_t fog, dim, kind, difficulty, height;
        int32_t row;
    };
    // A hundred rows at this shift, well past either end of the range.
    const int32_t big = 100 << 10;
    // The row runs from maxshade down with height, or from minshade up in fog, and is held to the
    // range before the kind adds its rows. Kind 1 adds 4, so fog can give 16 + 4 = 20, beyond
    // maxshade. Kinds 2 and 3 add 4 and 7 on difficulty 0, but 1 and 4 on difficulty 3. With
    // lightdim set the height no longer counts: the row starts at 19, or at 16 in fog.
    const columncase_t cases[] = {
        {0, 0, 0, 0, 0, 31},       {0, 0, 0, 0, 5 << 10, 26}, {0, 0, 0, 0, big, 19},
        {0, 0, 1, 0, 5 << 10, 30}, {0, 0, 1, 0, big, 23},     {0, 0, 2, 3, big, 20},
        {0, 0, 2, 0, big, 23},     {0, 0, 3, 0, big, 26},     {0, 0, 3, 3, big, 23},
        {1, 0, 0, 0, 0, 2},        {1, 0, 0, 0, 5 << 10, 7},  {1, 0, 0, 0, big, 16},
        {1, 0, 1, 0, big, 20},     {0, 1, 0, 0, 0, 19},       {0, 1, 1, 0, 0, 23},
        {1, 1, 0, 0, big, 16},     {1, 1, 1, 0, 0, 20},
    };
    for (const columncase_t &c : cases)
    {
        fogmode = c.fog;
        lightdim = c.dim;
        minshade = c.fog ? 2 : 19;
        maxshade = c.fog ? 16 : 31;
        gamestate.difficulty = c.difficulty;
        wallpost_t post = {};
        post.kind = c.kind;
        post.height = c.height;
        PickColumnShade(&post);
        EXPECT_EQ(Row(), c.row) << "fog " << c.fog << " dim " << c.dim << " kind " << c.kind
                                << " difficulty " << c.difficulty << " height " << c.height;
    }
}

TEST_F(ShadeChoice, LightMapBrightensByTheSubPositionAcrossTheTile)
{
    levelicons_t icons;
    icons.lightsource = 139;
    StartLevel(icons);
    // StartLevel has run a second time for the light source icon, so the revealing table and the
    // range are set again after it.
    shademaps = const_cast<uint8_t *>(RowRevealingMap());
    minshade = 16;
    maxshade = 31;
    ASSERT_NE(lightmap, nullptr);
    // A map cell packs eight 4-bit values, one for each eighth of the tile, the first in the
    // lowest bits. Here the first eighth holds 10, the last 15 and the six between nothing. The
    // cell index is x * 128 + y.
    lightmap[3 * 128 + 4] = 0xF000000Au;
    wallpost_t post = {};
    post.tile = 3 * 128 + 4;
    post.height = 5 << 10;
    post.texture = 0x0000; // first eighth: value 10, term 5
    PickColumnShade(&post);
    EXPECT_EQ(Row(), 31 - 5 - 5);
    // Half the value, rounded down, comes off the row: 10 gives 5 and 15 gives 7. The top three
    // bits of texture choose the eighth, so 0xE000 is number 7 and 0x5000 is number 2.
    post.texture = 0xE000; // last eighth: value 15, term 7
    PickColumnShade(&post);
    EXPECT_EQ(Row(), 31 - 5 - 7);
    post.texture = 0x5000; // an empty eighth
    PickColumnShade(&post);
    EXPECT_EQ(Row(), 26);

    // Sprites read the sub-position of x when facing along x (directions 0 and 4), else of y.
    visobj_t v = {};
    v.scale = 4 << 10;
    // x lies in the last eighth of its tile and y in the first, so the row shows which coordinate
    // was read: 20 for x and 22 for y.
    int32_t x = (3 << 16) + 0xE000, y = (4 << 16);
    PickSpriteShade(x, y, &v, 0, 0);
    EXPECT_EQ(v.shade[0], 31 - 4 - 7);
    PickSpriteShade(x, y, &v, 2, 0);
    EXPECT_EQ(v.shade[0], 31 - 4 - 5);

    // The weapon: the player's tile, x when the player looks along x.
    fadeshift = 12;
    actor_t player = {};
    player.x = x;
    player.y = y;
    // Angles run to 2048 for a full turn: 1000 is close to 1024, along x, and 500 is close to 512,
    // along y.
    player.angle = 1000;
    localplayer = &player;
    PickWeaponShade();
    // The weapon is shaded as if at the fixed height 16640. Under a shift of 12 that is 4 rows,
    // which leaves 31 - 4 - 7 = 20 and stays clear of the range's ends.
    EXPECT_EQ(Row(), 31 - (16640 >> 12) - 7);
    player.angle = 500;
    PickWeaponShade();
    EXPECT_EQ(Row(), 31 - (16640 >> 12) - 5);
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
}

TEST_F(ShadeChoice, SpritesPostsAndWeapon)
{
    visobj_t v = {};
    v.scale = 3 << 10;
    PickSpriteShade(0, 0, &v, 0, 1);
    // A bright sprite takes row 16 even though minshade is 19 here, so the range does not apply to
    // it.
    EXPECT_EQ(v.shade[0], 16) << "bright";
    PickSpriteShade(0, 0, &v, 0, 0);
    EXPECT_EQ(v.shade[0], 28);
    v.scale = 100 << 10;
    PickSpriteShade(0, 0, &v, 0, 0);
    EXPECT_EQ(v.shade[0], 19);
    lightdim = 1;
    PickSpriteShade(0, 0, &v, 0, 0);
    // Without diminishing, sprites, posts and the weapon use row 16, unlike wall columns, which
    // use minshade.
    EXPECT_EQ(v.shade[0], 16) << "light diminishing off";
    PickPostShade(3 << 10);
    EXPECT_EQ(Row(), 16);
    PickWeaponShade();
    EXPECT_EQ(Row(), 16);
    lightdim = 0;
    PickPostShade(3 << 10);
    EXPECT_EQ(Row(), 28);
    PickWeaponShade();
    EXPECT_EQ(Row(), 19) << "31 - 16 is brighter than the range allows";

    fogmode = 1;
    minshade = 4;
    maxshade = 16;
    v.scale = 3 << 10;
    PickSpriteShade(0, 0, &v, 0, 0);
    // Fog counts upward from minshade: 4 + 3 = 7. The post and the weapon below overshoot and stop
    // at maxshade.
    EXPECT_EQ(v.shade[0], 7);
    PickPostShade(100 << 10);
    EXPECT_EQ(Row(), 16);
    PickWeaponShade();
    EXPECT_EQ(Row(), 16);
}

TEST_F(ShadeChoice, RemappedSpritesUseTheUniformMapAtTwiceTheScale)
{
    visobj_t v = {};
    v.scale = 3 << 10;
    PickRemappedSpriteShade(0, 0, &v, 0, 3, 0);
    // A scale of 3 << 10 counts as 6 rows here, where PickSpriteShade would take 3, so the row is
    // 25.
    EXPECT_EQ(v.shade, playercolormaps[3] + (31 - 6) * 256);
    PickRemappedSpriteShade(0, 0, &v, 0, 3, 1);
    EXPECT_EQ(v.shade, playercolormaps[3] + 16 * 256);
    PickRemappedSpriteShade(0, 0, &v, 0, 40, 1);
    // Colour numbers without a map, 40 and -1, fall back to map 0 instead of indexing outside the
    // array.
    EXPECT_EQ(v.shade, playercolormaps[0] + 16 * 256);
    PickRemappedSpriteShade(0, 0, &v, 0, -1, 1);
    EXPECT_EQ(v.shade, playercolormaps[0] + 16 * 256);
}

TEST_F(ShadeChoice, GasTintTakesOverEveryChoice)
{
    actorvars->gasactive = 1;
    for (int32_t level : {0, 9, 16, 40})
    {
        actorvars->gaslevel = level;
        // specialmaps2 has 17 rows, 0 to 16, so a level of 40 has to use the last one.
        const uint8_t *tint = specialmaps2 + std::min(level, 16) * 256;
        wallpost_t post = {};
        PickColumnShade(&post);
        EXPECT_EQ(currentshade, tint) << level;
        PickPostShade(0);
        EXPECT_EQ(currentshade, tint);
        PickPlaneShade(0);
        EXPECT_EQ(currentshade, tint);
        PickWeaponShade();
        EXPECT_EQ(currentshade, tint);
        visobj_t v = {};
        // Asked for as bright, and still tinted: the gas is decided before brightness and, in the
        // call below, before the uniform map.
        PickSpriteShade(0, 0, &v, 0, 1);
        EXPECT_EQ(v.shade, tint);
        PickRemappedSpriteShade(0, 0, &v, 0, 2, 1);
        EXPECT_EQ(v.shade, tint);
    }
    actorvars->gasactive = 0;
}

TEST_F(ShadeChoice, RowsPastTheTableTakeItsLastRow)
{
    // Periodic light lets minshade reach 26; a push wall adds 7 on the easiest difficulty.
    minshade = 26;
    maxshade = 27;
    wallpost_t post = {};
    post.kind = 3;
    post.height = 100 << 10;
    PickColumnShade(&post);
    // The height brings the row down to minshade, 26, and the push wall lifts it to 33, past a
    // table of 32 rows. The last row, 31, is used instead of memory behind the table.
    EXPECT_EQ(currentshade, shademaps + 31 * 256);
    EXPECT_EQ(ShadeRowOf(shademaps, 32, -4), shademaps);
    // Without a table the identity row is returned, so colours come out unchanged.
    EXPECT_EQ(ShadeRowOf(nullptr, 0, 5), identityshade);
}

namespace
{
// A battle's dark lighting turns light sourcing on for a level that has none; its lamps then
// light their tiles as on a level of its own light sourcing.
TEST(BattleLighting, DarkModeLightsTheLampsOfALevelWithoutLightSourcing)
{
    // The view data and clean game globals come first; the battle options must be in place before
    // the session starts, and the session before BuildLevel.
    StartViewSceneData();
    ResetGameGlobals();
    battleoptions_t o{};
    o.gravity = 30000;
    o.pointgoal = 21;
    o.lightlevel = LIGHT_DARK;
    PutBattleOptions(&o);
    StartBattleSession(BATTLE_NORMAL, 1);
    // Tile (1 + c, 2 + r) for row r, column c: the lamp stands at (5, 4).
    MkMap map = CompileTestMap(MapText("2  wall 108 sprite 43\n",
                                       "#########\n"
                                       "#P......#\n"
                                       "#...2...#\n"
                                       "#.......#\n"
                                       "#########\n",
                                       "lightsource off\n"));
    const std::string directory = ProgramTempDir().path;
    WriteTestLevelFile(directory, map);
    // The global file choice is borrowed for one BuildLevel call and put back right after it,
    // ahead of the assertions, which can leave the test early.
    filechoice_t saved = battlelevelfile;
    memset(&battlelevelfile, 0, sizeof(battlelevelfile));
    // Both copies leave out the terminating zero; the memset before them supplies it. ASHFALL.KVL
    // is 11 characters long.
    memcpy(battlelevelfile.directory, directory.data(), directory.size());
    memcpy(battlelevelfile.filename, "ASHFALL.KVL", 11);
    battlelevelfile.usefile = 1;
    BuildLevel();
    battlelevelfile = saved;
    // The map text says lightsource off, so a 1 here can come only from the battle's LIGHT_DARK.
    ASSERT_EQ(lightsourcing, 1);
    ASSERT_NE(lightmap, nullptr);
    // The cell index has x first: the lamp is at column 4 of row 2 in the grid, which is tile (5,
    // 4).
    EXPECT_NE(lightmap[5 * MAPSIZE + 4], 0u) << "the lamp lights nothing";
    ClearBattleSession();
    ResetGameGlobals();
}
} // namespace
