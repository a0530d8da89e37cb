// The level pre-cache: the list of lumps a level needs, loaded in one pass while the loading
// screen above shows its progress.
#include "world/kv_cache.h"

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_pal.h"
#include "core/kv_sort.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

#include <cinttypes>
#include <cstring>

// Nonzero while the list is open. The functions that add lumps test it and do nothing when it is
// clear, so spawning code can call them at any time.
uint8_t precaching;
// Allocated by BeginPreCache and freed by EndPreCache, which sets it back to null; the pointer is
// valid only between the two.
precacheentry_t *precachelist;
uint16_t precachecount;

namespace
{
constexpr int32_t PLAYERSHAPES = 86; // one character's set of sprites
constexpr int32_t NUMLIGHTS = 57;

// One row of the class table: sound ranges (first, last; 0 ends), frame range, extra ranges.
struct soundrange_t
{
    int16_t first, last;
};
constexpr int32_t MAXSOUNDRANGES = 4;
constexpr int32_t MAXEXTRARANGES = 2;
struct namerange_t
{
    const char *first;
    const char *last;
};
// Members a row leaves out are zero or null, and the readers rely on that: a zero first sound ends
// a sound list and a null name means no range.
struct classcache_t
{
    int32_t obclass;
    bool playervoice;
    soundrange_t sounds[MAXSOUNDRANGES];
    soundrange_t altsounds[MAXSOUNDRANGES]; // empty: the same as sounds
    namerange_t frames;
    namerange_t altframes; // null: no alternate set
    namerange_t extras[MAXEXTRARANGES];
};

// A name pair stands for the whole run of lumps from the first to the last in lump order, so the
// two names need not look alike, as with RHEAD101 and ZEKSAUC4. Reordering lumps between them
// changes what is loaded. A class without a row is no error; CacheActorClass then adds nothing
// from here.
constexpr classcache_t classcaches[] = {
    {lowguard,
     false,
     {{SND_LOWGUARDSIGHT1, SND_LOWGUARDSIGHT3},
      {SND_LOWGUARDDEATH, SND_LOWGUARDDEATH},
      {SND_LOWGUARDFIRE, SND_LOWGUARDALTRISE}},
     {{SND_LOWGUARDALTSIGHT1, SND_LOWGUARDALTSIGHT3},
      {SND_LOWGUARDALTDEATH, SND_LOWGUARDALTDEATH},
      {SND_LOWGUARDFIRE, SND_LOWGUARDALTRISE}},
     {"LWGSHOO1", "SNGRISE4"},
     {"MARSHOO1", "MNGRISE4"},
     {}},
    {highguard,
     false,
     {{SND_HIGHGUARDSIGHT1, SND_HIGHGUARDDEATH}},
     {},
     {"HG2SHOO1", "HG2WDEAD"},
     {"HIGSHOO1", "HIGWDEAD"},
     {}},
    {overpatrol,
     false,
     {{SND_OVERPATROLSIGHT1, SND_OVERPATROLDEATH}, {SND_OVERPATROLEXTRA1, SND_OVERPATROLEXTRA2}},
     {},
     {"OBPSHOO1", "OBPDEAD"},
     {"PATSHOO1", "PATDEAD"},
     {{"OBBOLO1", "OBBOLO4"}, {"NET1", "NET4"}}},
    {strikeguard,
     false,
     {{SND_STRIKEGUARDSIGHT1, SND_STRIKEGUARDDEATH}},
     {},
     {"ANGSHOO1", "ANLROLL6"},
     {"XYGSHOO1", "XYLROLL6"},
     {}},
    {blitzguard,
     false,
     {{SND_BLITZGUARDSIGHT1, SND_BLITZGUARDDEATH}},
     {},
     {"LIGSHOO1", "LIPEAD11"},
     {"WIGSHOO1", "WIHUSE28"},
     {}},
    {vexilenforcer,
     false,
     {{SND_ENFORCERSIGHT, SND_ENFORCERDEATH}},
     {},
     {"VXLSHOO1", "VXLWDEAD"},
     {},
     {{"TEGREN1", "TGRENF6"}}},
    {deathmonk,
     false,
     {{SND_DEATHMONKSIGHT, SND_DEATHMONKDEATH}},
     {},
     {"MONKDR1", "MONDEAD"},
     {},
     {}},
    {dfiremonk,
     false,
     {{SND_FIREMONKSIGHT, SND_FIREMONKDEATH}},
     {},
     {"ALLKSH1", "ALLDEAD7"},
     {"MRKKSH1", "MRKDEAD7"},
     {{"MONFIRE1", "MONFIRE4"}}},
    {roboguard,
     false,
     {{SND_ROBOGUARDSIGHT, SND_ROBOGUARDDEATH}},
     {},
     {"ROBOGRD1", "ROBGRD16"},
     {},
     {}},
    {b_corvel, true, {{SND_CORVELSIGHT, SND_CORVELAMBIENT3}}, {}, {"CRVSHOO1", "CRVUSE28"}, {}, {}},
    {b_dravos,
     true,
     {{SND_DRAVOSSIGHT, SND_DRAVOSAMBIENT3}},
     {},
     {"HSIT1", "HGLUM8"},
     {},
     {{"MINE1", "MINE4"}}},
    {b_darkmonk,
     true,
     {{SND_DARKMONKSIGHT, SND_DARKMONKSIGHT}},
     {},
     {"RHEAD101", "ZEKSAUC4"},
     {},
     {}},
    {b_roboboss,
     false,
     {{SND_ROBOBOSSSIGHT, SND_ROBOBOSSAMBIENT3}},
     {},
     {"FENS1", "TOHRH8"},
     {},
     {{"LIGNING1", "FSPARK4"}}},
    {b_darksnake,
     true,
     {{SND_DARKSNAKESIGHT, SND_DARKSNAKEAMBIENT3}},
     {},
     {"FENRH1", "TOHRH8"},
     {},
     {}},
    {patrolgun,
     false,
     {{SND_PATROLGUNSIGHT, SND_PATROLGUNSHOT}},
     {},
     {"GRISE11", "GDEAD2"},
     {},
     {{"GUNEMP1", "GUNEMPF8"}}},
    {wallop, false, {}, {}, {"BCRAFT1", "BCRAFT16"}, {}, {{"BSTAR1", "BSTAR4"}}},
    {pillar, false, {}, {}, {"PUSHCOL1", "PSHCOL1A"}, {}, {}},
    {boulder, false, {{SND_BOULDERCRUMBLE, SND_BOULDERFALL}}, {}, {"BOL11", "BSINK9"}, {}, {}},
    {spring, false, {{SND_SPRING, SND_SPRING}}, {}, {"SPRING1", "SPRING9"}, {}, {}},
    {wallfire,
     false,
     {{SND_WALLFIRELAUNCH, SND_WALLFIREIMPACT}},
     {},
     {"CRFIRE11", "CREXP5"},
     {},
     {}},
};

void CacheSoundRanges(const soundrange_t *ranges)
{
    // The bound matters for a row that uses all four ranges, since it has no zero entry to stop
    // at.
    for (int32_t i = 0; i < MAXSOUNDRANGES && ranges[i].first != 0; i++)
    {
        SD_CacheSoundRange(ranges[i].first, ranges[i].last);
    }
}

int32_t LocalCharacter()
{
    return playerstates[consoleplayer].character;
}

// The classes whose frames the variant picks.
void CacheVariantClass(int32_t obclass, int32_t variant)
{
    switch (obclass)
    {
    case firejet:
        SD_CacheSound(SND_FIREJET);
        if (variant != 0)
        {
            AddPreCacheRangeByName("FJUP0", "FJUP22");
        }
        else
        {
            AddPreCacheRangeByName("FJDOWN0", "FJDOWN22");
        }
        break;
    case blade:
        SD_CacheSound(SND_BLADE);
        // Bit 1 chooses the set and bit 0 the direction: 3 loads SPSTUP, 2 SPSTDN, 1 UBLADE and 0
        // DBLADE.
        if ((variant & 0x2) != 0)
        {
            if ((variant & 0x1) != 0)
            {
                AddPreCacheRangeByName("SPSTUP1", "SPSTUP16");
            }
            else
            {
                AddPreCacheRangeByName("SPSTDN1", "SPSTDN16");
            }
        }
        else if ((variant & 0x1) != 0)
        {
            AddPreCacheRangeByName("UBLADE1", "UBLADE9");
        }
        else
        {
            AddPreCacheRangeByName("DBLADE1", "DBLADE9");
        }
        break;
    case crushcol:
        SD_CacheSound(SND_CRUSHCOLUMN);
        if (variant != 0)
        {
            AddPreCacheRangeByName("CRDOWN1", "CRDOWN8");
        }
        else
        {
            AddPreCacheRangeByName("CRUP1", "CRUP8");
        }
        break;
    case spear:
        SD_CacheSound(SND_SPEAR);
        if (variant != 0)
        {
            AddPreCacheRangeByName("SPEARUP1", "SPERUP16");
        }
        else
        {
            AddPreCacheRangeByName("SPEARDN1", "SPERDN16");
        }
        break;
    case gasgrate:
        SD_CacheSoundRange(SND_GASSTART, SND_GASMASKBREATH);
        // Only the local player's cough is cached. Characters 1 and 3 share the high one, the same
        // pairing CacheLocalPistolFrames uses.
        SD_CacheSound(LocalCharacter() == 1 || LocalCharacter() == 3 ? SND_PLAYERCOUGHHIGH
                                                                     : SND_PLAYERCOUGH);
        break;
    default:
        break;
    }
}

// Shapes for the cache: every sprite and weapon lump is a shape.
endianconverter_t ConverterForLump(int32_t lump)
{
    if (lump > firstshapelump && lump < lastshapelump)
    {
        return ShapeEndianConverter;
    }
    return nullptr;
}

// These empty functions fill the call table until the real ones are installed, so RunPreCache and
// BeginPreCache can call through it without testing for null.
void NoLoadScreen()
{
}

void NoLoadingLight(int32_t, int32_t, int32_t)
{
}
} // namespace

// The order follows loadscreencalls_t: draw, drawlight, blinkloadindicator, promptbattlestart.
loadscreencalls_t loadscreencalls = {NoLoadScreen, NoLoadingLight, NoLoadScreen, NoLoadScreen};

// Scales progress to a light and rounds down: 50 of 100 gives 50 * 57 / 100 = 28. A finished bar
// would give 57, one past the last light, so it is held at 56. Nothing done, or an unusable total,
// gives light 0.
int32_t LoadingLightIndex(int64_t done, int64_t total)
{
    if (total <= 0 || done <= 0)
    {
        return 0;
    }
    // The byte counts of a large zone overflow 32 bits once multiplied.
    int64_t index = done * NUMLIGHTS / total;
    return static_cast<int32_t>(index >= NUMLIGHTS ? NUMLIGHTS - 1 : index);
}

void BeginPreCache()
{
    // A list still open from an earlier call is dropped with its entries, so calling this twice
    // does not leak.
    if (precachelist != nullptr)
    {
        SafeFree(precachelist);
    }
    precaching = 1;
    precachecount = 0;
    // The 8 is the size of one precacheentry_t, two 32-bit fields; it has to grow if the struct
    // does.
    precachelist = static_cast<precacheentry_t *>(SafeMalloc(MAXPRECACHE * 8));
    loadscreencalls.draw();
}

// Harmless on a closed list. The null pointer it leaves tells BeginPreCache that there is nothing
// to free.
void EndPreCache()
{
    precaching = 0;
    if (precachelist != nullptr)
    {
        SafeFree(precachelist);
        precachelist = nullptr;
    }
    precachecount = 0;
}

// A plain scan, as the list stays in the order of adding until SortPreCacheList runs.
static int32_t FindPreCacheEntry(int32_t lump)
{
    for (int32_t i = 0; i < precachecount; i++)
    {
        if (precachelist[i].lump == lump)
        {
            return i;
        }
    }
    return -1;
}

static void AppendPreCacheEntry(int32_t lump, int32_t tag)
{
    // Fatal already at 3499 entries, so the last slot of the array is never filled.
    if (precachecount + 1 >= MAXPRECACHE)
    {
        FatalError("MaxPreCache reached\n");
    }
    precachelist[precachecount].lump = lump;
    precachelist[precachecount].tag = tag;
    precachecount++;
}

// A lump that is already listed keeps the tag it was first added with; the tag of a later call is
// ignored.
int32_t AddPreCacheLump(int32_t lump, int32_t tag)
{
    if (!precaching || W_LumpLength(lump) == 0)
    {
        return 0;
    }
    int32_t index = FindPreCacheEntry(lump);
    if (index >= 0)
    {
        return index;
    }
    AppendPreCacheEntry(lump, tag);
    return precachecount;
}

// Both ends are included, and a range whose first lump lies after its last adds nothing. Empty
// lumps inside the range are passed over, so a range may span them.
void AddPreCacheRange(int32_t first, int32_t last)
{
    if (!precaching)
    {
        return;
    }
    for (int32_t lump = first; lump <= last; lump++)
    {
        if (W_LumpLength(lump) != 0 && FindPreCacheEntry(lump) < 0)
        {
            AppendPreCacheEntry(lump, PRECACHE_RANGETAG);
        }
    }
}

void AddPreCacheRangeByName(const char *first, const char *last)
{
    // Tested before the lookups and not left to AddPreCacheRange, because a missing name is fatal
    // and a closed list should not depend on the names at all.
    if (!precaching)
    {
        return;
    }
    AddPreCacheRange(W_GetNumForName(first), W_GetNumForName(last));
}

// Draws on two sources: the switch in CacheVariantClass for hazards whose frames depend on the
// variant, then the table for classes with fixed ranges.
void CacheActorClass(int32_t obclass, int32_t variant)
{
    if (!precaching)
    {
        return;
    }
    CacheVariantClass(obclass, variant);
    for (const classcache_t &row : classcaches)
    {
        if (row.obclass != obclass)
        {
            continue;
        }
        // Whether the alternate set is wanted is read from the global newactor, so it must still
        // be the actor just spawned for this class. With no new actor the normal set is taken.
        bool alternate = row.altframes.first != nullptr && newactor != nullptr &&
                         newactor->shapedelta > LowGoreShapeDelta(obclass);
        if (row.playervoice)
        {
            CachePlayerVoice();
        }
        // An alternate look without sounds of its own falls back to the normal ones: highguard
        // does so, while lowguard has both lists.
        CacheSoundRanges(alternate && row.altsounds[0].first != 0 ? row.altsounds : row.sounds);
        const namerange_t &frames = alternate ? row.altframes : row.frames;
        AddPreCacheRangeByName(frames.first, frames.last);
        for (const namerange_t &extra : row.extras)
        {
            if (extra.first != nullptr)
            {
                AddPreCacheRangeByName(extra.first, extra.last);
            }
        }
    }
}

void CacheOtherPlayers()
{
    if (!precaching)
    {
        return;
    }
    // These names belong to the first character. The sets of the others are expected to follow it
    // in the lump order at equal distances of 86, so character 2 is found 172 lumps further on.
    // Adding a sprite to one set alone would shift the rest.
    int32_t first = W_GetNumForName("HLVSHO11");
    int32_t last = W_GetNumForName("HLVWDEAD");
    for (int32_t p = 0; p < numplayers && p < MAXPLAYERS; p++)
    {
        if (p == consoleplayer)
        {
            continue;
        }
        int32_t shift = PLAYERSHAPES * playerstates[p].character;
        AddPreCacheRange(first + shift, last + shift);
    }
}

// The voice sounds lie one after another in character order, so the character number is the
// offset.
void CachePlayerVoice()
{
    SD_CacheSound(SND_FIRSTPLAYERVOICE + LocalCharacter());
}

void CacheLocalPistolFrames()
{
    int32_t character = LocalCharacter();
    if (character == 1 || character == 3)
    {
        AddPreCacheRangeByName("RFPIST1", "LFPIST3");
    }
    else if (character == 2)
    {
        AddPreCacheRangeByName("RBMPIST1", "LBMPIST3");
    }
    else
    {
        AddPreCacheRangeByName("RMPIST1", "LMPIST3");
    }
}

// Adds what a level needs whatever actors it holds. RunPreCache calls it last, just before
// sorting, so lumps listed earlier by spawning keep their own tags.
void CacheCommonShapes()
{
    // Of the pains only those of characters 0 to 2.
    SD_CacheSoundRange(SND_PLAYERBUMP, SND_FIRSTPLAYERPAIN + 2);
    SD_CacheSoundRange(SND_RICOCHET1, SND_RICOCHET3);
    SD_CacheSound(SND_PISTOL);
    SD_CacheSoundRange(SND_WALLBURN, SND_PLAYERLAND);
    SD_CacheSoundRange(SND_MINEEXPLOSION, SND_EXPLOSION);
    if (lightning)
    {
        SD_CacheSound(SND_THUNDER);
    }
    SD_CacheSoundRange(SND_BODYLAND, SND_UNUSED257);
    SD_CacheSound(SND_SQUISH);
    bool lowmemory = InLowMemoryMode();
    AddPreCacheRangeByName("BULLETHO", "ALTBHO");
    // Low memory mode ends the explosion range at an earlier lump, and further down it swaps the
    // gore range for a smaller named set.
    AddPreCacheRangeByName("EXPLOS1", lowmemory ? "EXPLOS20" : "GREXP25");
    AddPreCacheRangeByName("BLOODS1", "PLATFRM5");
    AddPreCacheRangeByName("MISSMO11", "MISSMO14");
    AddPreCacheRangeByName("RUBBLE1", "RUBBLE10");
    AddPreCacheRangeByName("GUTS1", "GUTS12");
    AddPreCacheRangeByName("BJMISS1", "BJMISS16");
    // Gore pieces are listed only from violence level 2 upward.
    if (gamestate.violence >= 2)
    {
        if (lowmemory)
        {
            AddPreCacheRangeByName("ORGAN1", "ORGAN12");
        }
        else
        {
            AddPreCacheRangeByName("PART1", "GEYE3");
        }
    }
}

// Orders by lump number normally, but by tag in low memory mode. The result comes from comparisons
// and not from a subtraction, which could overflow.
int ComparePreCacheEntries(const void *a, const void *b)
{
    const precacheentry_t *x = static_cast<const precacheentry_t *>(a);
    const precacheentry_t *y = static_cast<const precacheentry_t *>(b);
    int32_t left = InLowMemoryMode() ? x->tag : x->lump;
    int32_t right = InLowMemoryMode() ? y->tag : y->lump;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Whole entries change places, so a lump keeps its tag.
void SwapPreCacheEntries(void *a, void *b)
{
    precacheentry_t *x = static_cast<precacheentry_t *>(a);
    precacheentry_t *y = static_cast<precacheentry_t *>(b);
    precacheentry_t t = *x;
    *x = *y;
    *y = t;
}

// Indexes returned by AddPreCacheLump no longer hold after this.
void SortPreCacheList()
{
    HeapSortArray(precachelist, precachecount, sizeof(precacheentry_t), ComparePreCacheEntries,
                  SwapPreCacheEntries);
}

// Completes the list, sorts it, loads each lump and closes the list. With the list closed on entry
// it loads nothing and goes straight to the size log and the fade.
void RunPreCache()
{
    // Remembered here because EndPreCache clears the flag before the test at the end needs it.
    bool wasopen = precaching != 0;
    if (precaching)
    {
        CacheCommonShapes();
        SortPreCacheList();
        // While a saved game is restored the two bars are not drawn; the indicator blinks once per
        // lump instead.
        if (restoringgame)
        {
            for (int32_t i = 0; i < precachecount; i++)
            {
                int32_t lump = precachelist[i].lump;
                W_CacheLumpNum(lump, precachelist[i].tag, ConverterForLump(lump), 1);
                loadscreencalls.blinkloadindicator();
            }
            EndPreCache();
        }
        else
        {
            int32_t total = Z_MainZoneSize();
            // Lights up to and including the index of each bar are lit.
            int32_t memorylit = 0;
            int32_t listlit = 0;
            int32_t led1 = W_GetNumForName("led1");
            int32_t led2 = W_GetNumForName("led2");
            int32_t count = precachecount;
            for (int32_t i = 0; i < count; i++)
            {
                int32_t lump = precachelist[i].lump;
                W_CacheLumpNum(lump, precachelist[i].tag, ConverterForLump(lump), 1);
                bool changed = false;
                int32_t memory = LoadingLightIndex(Z_UsedMainBytes(), total);
                // Catches up when one lump moves the bar by several lights: going from light 0 to
                // 3 draws 1, 2 and 3 at x = 41, 45 and 49. The counter only rises, so a drop in
                // used memory puts no light out.
                for (; memorylit <= memory; memorylit++)
                {
                    loadscreencalls.drawlight(4 * memorylit + 37, 186, led1);
                    changed = true;
                }
                // Progress through the list, apart from memory use: with 200 entries, entry 100
                // gives 100 * 57 / 201 = 28.
                int32_t listed = LoadingLightIndex(i, count + 1);
                for (; listlit <= listed; listlit++)
                {
                    loadscreencalls.drawlight(4 * listlit + 37, 190, led2);
                    changed = true;
                    // Sounds on lights 0, 6, 12 and so on up to 54.
                    if (glumfinnmode && listlit % 6 == 0)
                    {
                        SD_PlayAtVolumePitch(SND_LOADINGLIGHT, 255, 0);
                    }
                }
                // Many lumps light nothing new, and the screen is then left alone.
                if (changed)
                {
                    VL_UpdateVideoSurface();
                }
            }
            EndPreCache();
            if (battleactive)
            {
                loadscreencalls.promptbattlestart();
            }
        }
    }
    // The size log does not depend on the list having been open.
    if (FindCommandParam("LEVELSIZE") > 0)
    {
        OpenMapInfoLog();
        LogMapInfo("Map Number %" PRId32 "\n", gamestate.level);
        LogMapInfo("sizeoflevel=%" PRId32 "\n", Z_UsedLevelBytes());
    }
    if (!wasopen && !restoringgame)
    {
        // No loading screen was shown: come in from black.
        VL_BlankScreen();
        // Without a base palette there is nothing to fade to, and the screen stays black.
        if (basepalette != nullptr)
        {
            VL_FadeToPalette(0, 255, basepalette, 10);
        }
    }
}

bool IsChristmasDate()
{
    calendardate_t date;
    GetCalendarDate(&date);
    return date.month == 12 && (date.day == 24 || date.day == 25);
}

// The result is a string literal that the caller must not free. The dates tested do not overlap,
// so the order of the tests does not matter.
const char *HolidayPictureForDate(const calendardate_t *date)
{
    if (date->month == 12 && (date->day == 24 || date->day == 25))
    {
        return "santahat";
    }
    if (date->month == 5 && date->day == 5)
    {
        return "sombrero";
    }
    if (date->month == 7 && date->day == 4)
    {
        return "amflag";
    }
    if (date->month == 10 && date->day == 31)
    {
        return "witchhat";
    }
    // The seven days from 15 to 21 contain each weekday once, so this matches a single day in a
    // year.
    if (date->month == 4 && date->day >= 15 && date->day <= 21 && date->weekday == 1)
    {
        return "esterhat";
    }
    return nullptr;
}
