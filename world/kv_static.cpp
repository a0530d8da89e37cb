// Statics: kind table, spawning, lists, animation, fades, battle respawns and the STATIC block.
#include "world/kv_static.h"

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

// heightoffset, shape, itemnumber, flags, tictime, numframes, hitpoints, ammo
// Kinds whose pictures would share numbers with actor frames (traps, guns, effects) sit past the
// actors' range: the data holds one picture per number, so one would draw as the other.
constexpr statictype_t statictypes[NUMSTATICKINDS + 1] = {
    {0, 2864, 0, 0x21, 0, 0, 2, 0},
    {0, 2865, 1, 0x21, 0, 0, 2, 0},
    {0, 2866, 2, 0x21, 0, 0, 2, 0},
    {0, 2867, 3, 0x21, 0, 0, 2, 0},
    {0, 2868, 4, 0x21, 0, 0, 2, 0},
    {0, 2869, 5, 0x800021, 0, 0, 2, 0},
    {0, 2822, 6, 0x10800046, 2, 16, 10, 0},
    {0, 2822, 7, 0x10800046, 2, 16, 0, 0},
    {0, 2822, 8, 0x10800046, 2, 16, 5, 0},
    {0, 2822, 9, 0x10800046, 2, 16, 4, 0},
    {0, 2838, 10, 0, 0, 0, 0, 0},
    {0, 2839, 11, 0, 0, 0, 0, 0},
    {0, 2840, 12, 0, 0, 0, 0, 0},
    {0, 1022, 13, 0x4004, 0, 0, 0, 0},
    {0, 1040, 14, 0x4004, 2, 6, 0, 0},
    {0, 1046, 15, 0x4006, 2, 6, 0, 0},
    {0, 1052, 16, 0x4006, 2, 7, 0, 0},
    {0, 2744, 17, 0x80000006, 2, 8, 0, 0},
    {0, 2404, 18, 0x80000006, 2, 8, 0, 0},
    {0, 1059, 19, 0x800423, 2, 15, 2, 0},
    {0, 1024, 20, 0x800421, 0, 0, 2, 0},
    {0, 1036, 21, 0x800046, 2, 3, 0, 0},
    {20, 1039, 22, 0x800001, 0, 0, 0, 0},
    {0, 2380, 23, 0x204006, 1, 16, 0, 10},
    {0, 2364, 24, 0x800044, 0, 0, 0, 0},
    {0, 1081, 25, 0x204004, 0, 0, 0, 5},
    {0, 1082, 26, 0x204004, 0, 0, 0, 5},
    {0, 1083, 27, 0x204004, 0, 0, 0, 10},
    {0, 1084, 28, 0x204004, 0, 0, 0, 5},
    {0, 1085, 29, 0x204004, 0, 0, 0, 7},
    {0, 1086, 30, 0x204004, 0, 0, 0, 7},
    {0, 1087, 31, 0x204004, 0, 0, 0, 5},
    {0, 1089, 32, 0x204004, 0, 0, 0, 7},
    {0, 1088, 33, 0x204004, 0, 0, 0, 7},
    {0, 2752, 34, 0x80000007, 2, 8, 2, 0},
    {0, 2760, 35, 0x80000007, 2, 8, 2, 0},
    {0, 2783, 36, 0x80000007, 2, 8, 2, 0},
    {0, 2768, 37, 0x80000007, 2, 15, 2, 0},
    {24, 1025, 38, 0x808001, 0, 0, 3, 0},
    {12, 2841, 39, 0x810001, 0, 0, 3, 0},
    {0, 1059, 40, 0x800423, 2, 15, 2, 0},
    {30, 1074, 41, 0x800423, 2, 7, 30, 0},
    {0, 2350, 42, 0x80000004, 0, 0, 0, 0},
    {0, 2351, 43, 0x80000004, 0, 0, 0, 0},
    {0, 2352, 44, 0x80000004, 0, 0, 0, 0},
    {0, 2842, 45, 0x2080000, 0, 0, 0, 0},
    {0, 2843, 46, 0x2080000, 0, 0, 0, 0},
    {0, 2844, 47, 0x2080000, 0, 0, 0, 0},
    {0, 2845, 48, 0x2080000, 0, 0, 0, 0},
    {20, 2819, 49, 0x810201, 10, 3, 50, 0},
    {0, 2882, 50, 0x80000006, 4, 7, 0, 0},
    {0, 1026, 51, 0, 0, 0, 0, 0},
    {0, 1027, 52, 0, 0, 0, 0, 0},
    {0, 2846, 53, 0, 0, 0, 0, 0},
    {0, 2847, 54, 0, 0, 0, 0, 0},
    {0, 1028, 55, 0, 0, 0, 0, 0},
    {0, 1029, 56, 0, 0, 0, 0, 0},
    {20, 1030, 57, 0x808001, 0, 0, 60, 0},
    {20, 1031, 58, 0x808001, 0, 0, 100, 0},
    {16, 1032, 59, 0x808001, 0, 0, 25, 0},
    {0, 2870, 60, 0x40800000, 0, 0, 0, 0},
    {0, 2870, 61, 0x40800000, 0, 0, 0, 0},
    {0, 2870, 62, 0x40800000, 0, 0, 0, 0},
    {20, 1033, 63, 0x800001, 0, 0, 0, 0},
    {20, 1034, 64, 0x800001, 0, 0, 0, 0},
    {20, 2848, 65, 0x800001, 0, 0, 0, 0},
    {0, 2849, 66, 0x800001, 0, 0, 20, 0},
    {12, 1035, 67, 0x810001, 0, 0, 50, 0},
    {0, 2860, 68, 0x22, 2, 4, 0, 0},
    {-10, 2852, 69, 0x800001, 0, 0, 25, 0},
    {0, 1093, 70, 0x40, 0, 0, 0, 0},
    {0, 2704, 71, 0x80204006, 2, 8, 0, 0},
    {0, 2396, 72, 0x80204006, 2, 8, 0, 0},
    {0, 2728, 73, 0x80004006, 2, 8, 0, 0},
    {0, 2712, 74, 0x80004006, 2, 8, 0, 0},
    {0, 2736, 75, 0x80004006, 2, 8, 0, 0},
    {0, 1090, 76, 0x4004, 0, 0, 0, 0},
    {0, 1091, 77, 0x4004, 0, 0, 0, 0},
    {0, 1092, 78, 0x4004, 0, 0, 0, 0},
    {0, 2720, 79, 0x4006, 2, 8, 0, 0},
    {0, 2791, 80, 0x2, 2, 10, 0, 0},
    {0, 2801, 81, 0x2, 2, 14, 0, 0},
    {0, 2872, 82, 0x2, 2, 10, 0, 0},
    {0, 2372, 83, 0x800001, 0, 0, 50, 0},
    {16, 2353, 84, 0x800003, 2, 4, 150, 0},
    {0, 2850, 85, 0x2000000, 0, 0, 0, 0},
    {0, 2550, 86, 0x6, 2, 8, 255, 0},
    {0, 2680, 87, 0x4005, 0, 0, 10, 0},
    {0, 2815, 88, 0x2, 6, 4, 0, 0},
    {0, 785, 89, 0x40800000, 0, 0, 0, 0},
    {-1, 0, -1, 0, 0, 0, 0, 0},
};

// Every row names its own kind, so a row left out or doubled fails the build.
constexpr bool KindTableInOrder()
{
    for (int32_t kind = 0; kind < NUMSTATICKINDS; kind++)
    {
        // The closing row is recognised by a heightoffset of -1, so a real kind may not use that
        // value; the -10 of kind 69 passes. Since itemnumber must equal the row number, a kind can
        // index the table directly, as SpawnStatic and the caching code do.
        if (statictypes[kind].itemnumber != kind || statictypes[kind].heightoffset == -1)
        {
            return false;
        }
    }
    return statictypes[NUMSTATICKINDS].heightoffset == -1;
}
static_assert(KindTableInOrder());

// One static per tile, indexed [tilex][tiley]. Statics flagged SF_NOTINGRID stay out of it, so
// several of those can share a tile with the one recorded here. LoadStatics puts blocking statics
// into actorat instead, which is why DeleteStatic looks in both maps.
static_t *staticat[MAPSIZE][MAPSIZE];
// Linked through statnext and statprev, with new statics added at the tail. The order matters for
// saving: SaveStaticsRecords writes the records in list order and LoadStatics numbers them in the
// same order.
static_t *staticlisthead, *staticlisttail;
// A second list over the same records, linked through nextactive and prevactive. Animation and
// fading walk this list, so a static outside it stands still whatever its flags say.
static_t *activestatichead, *activestatictail;
static_t *freestatichead, *freestatictail;
itemrespawn_t *itemrespawnhead, *itemrespawntail;
// Raised for a static that is spawned or loaded and lowered in DeleteStatic. Its value before the
// raise becomes the statindex of the new static.
int32_t staticcount;

namespace
{
// Sounds a pick-up plays, by kind (0 none); other pick-ups play SND_OTHERPICKUP.
struct kindsound_t
{
    int32_t kind;
    int32_t sound;
};
constexpr kindsound_t pickupsounds[] = {
    {6, SND_KEYPICKUP},
    {7, SND_KEYPICKUP},
    {8, SND_KEYPICKUP},
    {9, SND_KEYPICKUP},
    {13, SND_EAT},
    {14, SND_EAT},
    {15, SND_HEAL},
    {16, SND_HEAL},
    {17, SND_EXTRALIFE},
    {18, SND_THREELIVES},
    {21, SND_HEAL},
    {23, SND_WEAPONPICKUP},
    {24, SND_KNIFEPICKUP},
    {25, SND_WEAPONPICKUP},
    {26, SND_WEAPONPICKUP},
    {27, SND_WEAPONPICKUP},
    {28, SND_WEAPONPICKUP},
    {29, SND_WEAPONPICKUP},
    {30, SND_WEAPONPICKUP},
    {31, SND_WEAPONPICKUP},
    {32, SND_WEAPONPICKUP},
    {33, SND_WEAPONPICKUP},
    {34, SND_TREASURE},
    {35, SND_TREASURE},
    {36, SND_TREASURE},
    {37, SND_TREASURE},
    {42, SND_TREASURE},
    {43, SND_TREASURE},
    {44, SND_TREASURE},
    {50, SND_OTHERPICKUP},
    {71, SND_GODPICKUP},
    {72, SND_DOGPICKUP},
    {73, SND_MERCURYPICKUP},
    {74, SND_ELASTOPICKUP},
    {75, SND_SHROOMSPICKUP},
    {76, SND_GASMASKPICKUP},
    {77, SND_BULLETPROOFPICKUP},
    {78, SND_ASBESTOSPICKUP},
    {86, SND_TREASURE},
    {87, SND_EXPLOSION},
};

// StartStaticFade puts this first value into hitpoints, which then serves as the colour of the
// fade. RunItemRespawns steps it upwards and deletes the static when it reaches FADEENDCOLOUR, so
// the end value itself is not shown.
constexpr int32_t FADEFIRSTCOLOUR = 246;
constexpr int32_t FADEENDCOLOUR = 249;

// The loft codes of the info plane give these marker heights; the lofter replaces them.
constexpr int32_t LOFTARCHEIGHT = -65;
constexpr int32_t LOFTRAMPHEIGHT = -66;

// The extra pictures a pick-up gives: weapons in the hand, power-up effects.
struct kindrange_t
{
    int32_t kind;
    const char *first;
    const char *last;
};
// A kind may have several rows, as 24, 31, 33 and 71 do. CacheStaticShapes therefore walks the
// whole table and does not stop at the first match.
constexpr kindrange_t kindranges[] = {
    {23, "EXBAT1", "EXBAT7"},  {24, "KNIFE1", "KNIFE10"},    {24, "ESTATUE1", "ESTATUE8"},
    {26, "MP401", "MP403"},    {27, "BAZOOKA1", "BAZOOKA4"}, {28, "FBOMB1", "FBOMB4"},
    {29, "HSEEK1", "HSEEK4"},  {30, "DRUNK1", "DRUNK4"},     {31, "FIREW1", "FIREW3"},
    {31, "FWALL1", "FWALL15"}, {31, "SKEL1", "SKEL48"},      {32, "SPLIT1", "SPLIT4"},
    {33, "KES1", "KES6"},      {33, "KSPHERE1", "KSPHERE4"}, {71, "GODHAND1", "GODHAND8"},
    {71, "VAPO1", "LITSOUL"},  {71, "GODFIRE1", "GODFIRE4"}, {72, "DOGNOSE1", "DOGPAW4"},
};

bool IsValidKind(int32_t kind)
{
    // NUMSTATICKINDS is the number of the closing row, which is not a kind, so the upper bound is
    // exclusive.
    return kind >= 0 && kind < NUMSTATICKINDS;
}

// Areas of statics: the wall-plane value - 107, where value 154 (a door type) counts as 47.
int32_t StaticAreaAt(int32_t tilex, int32_t tiley)
{
    return MapWord(PLANE_WALLS, tilex, tiley) - (FIRSTAREACODE - 1);
}

bool IsStaticArea(int32_t area)
{
    // Wall-plane values 108 to 154 pass this test. A lower value gives zero or a negative area
    // from StaticAreaAt and is refused, which is how a static on a wall tile is noticed.
    return area >= 1 && area <= 47;
}

int32_t BattleOption(int32_t option)
{
    return gamestate.battleoptions[option];
}

bool IsHeightCode(int32_t info)
{
    // For a map word this accepts 0xB000 to 0xB0FF. The low byte is the height itself, which
    // HeightFromInfoValue takes apart. The -1 that stands for no info is ruled out by the sign
    // test.
    return info >= 0 && (info & 0xFF00) == 0xB000;
}

// Hands a floor trigger the next touchplate number; there are 64 at most.
void GiveTouchplate(static_t *stat)
{
    if (touchplatecount >= MAXTOUCHPLATES)
    {
        FatalError("Too many touchplates on this level (at most %" PRId32 ")", MAXTOUCHPLATES);
    }
    // The map cell holds the trigger's number plus one while linked holds the plain number: the
    // first trigger of a level writes 1 here and gets linked 0. A cell of zero can thus be told
    // apart from trigger 0.
    touchplateat[stat->tilex][stat->tiley] = static_cast<uint8_t>(touchplatecount + 1);
    stat->linked = touchplatecount;
    touchplatecount++;
}

// Kind 49 stands where the boss rises: its tile goes into the pad list of the actor code.
void AddBossPad(static_t *stat)
{
    int32_t count = actorvars->corvelpadcount;
    // The count comes from the shared actor state and is about to index the pad list, so a
    // negative value is refused too. Counts 0 to 9 pass, and linked then remembers which entry
    // belongs to this static.
    if (count < 0 || count >= 10)
    {
        FatalError("Too many boss pads on this level (at most 10)");
    }
    actorvars->corvelpads[count][0] = stat->tilex;
    actorvars->corvelpads[count][1] = stat->tiley;
    actorvars->corvelpadcount = count + 1;
    stat->linked = count;
}

// The kind a battle game places instead, or -1 when it places nothing.
int32_t BattleKind(int32_t tilex, int32_t tiley, int32_t kind, int32_t info)
{
    if ((statictypes[kind].flags & SF_COUNTED) != 0 && BattleOption(BO_SPAWNWEAPONS) == 0)
    {
        return -1;
    }
    if (kind == STAT_NOTINBATTLE)
    {
        return -1;
    }
    // This exchange has to come before the health test below. A kind such as 36 becomes
    // STAT_LARGECRYSTAL here, falls into the range that ends with that kind, and so obeys the
    // health and mine options like a crystal placed by the map.
    if (kind == 17 || kind == 18 || kind == 36 || kind == 37)
    {
        kind = STAT_LARGECRYSTAL;
    }
    else if (kind == 34 || kind == 35)
    {
        kind = STAT_SMALLCRYSTAL;
    }
    if ((kind >= STAT_MONKMEAL && kind <= STAT_LARGECRYSTAL) || kind == STAT_HEALINGBASIN)
    {
        uint16_t tileinfo = MapWord(PLANE_INFO, tilex, tiley);
        // The replacement stands on the floor, so it is used when nothing asks for another height.
        // The tile's own info word is checked besides the argument, because RunOneRespawn passes
        // -1 even for a tile that carries a height or platform code. This test precedes the health
        // option, so the replacement appears even with health switched off.
        if (BattleOption(BO_SPAWNMINES) != 0 && !IsPlatformCode(tileinfo) &&
            !IsHeightCode(tileinfo) && info == -1)
        {
            return STAT_BATTLEHEALTH;
        }
        if (BattleOption(BO_SPAWNHEALTH) == 0)
        {
            return -1;
        }
    }
    return kind;
}

int32_t SpawnHeight(int32_t tilex, int32_t tiley, int32_t kind, int32_t info)
{
    // Tested before info, so this kind lands on the floor whatever word came with it.
    if (kind == STAT_BATTLEHEALTH)
    {
        return groundz;
    }
    if (info == -1)
    {
        // z grows downwards: 0 is the ceiling and groundz the floor. Without an info word the
        // kinds up to STAT_LASTCEILING hang at the ceiling and the later ones stand on the floor.
        return kind > STAT_LASTCEILING ? groundz : 0;
    }
    if (IsHeightCode(info))
    {
        int32_t z;
        HeightFromInfoValue(&z, info, "sprite", tilex, tiley);
        return z;
    }
    if (IsPlatformCode(static_cast<uint16_t>(info)))
    {
        return PlatformHeight(tilex, tiley);
    }
    if (info == 11)
    {
        return LOFTARCHEIGHT;
    }
    if (info == 12)
    {
        return LOFTRAMPHEIGHT;
    }
    // An info word that matches none of the cases puts the static on the floor, even for a kind
    // that would hang from the ceiling with no info word.
    return groundz;
}

bool IsOneShotKind(int32_t kind)
{
    return (kind >= STAT_FIRSTONESHOT && kind <= STAT_LASTONESHOT) || kind == STAT_EFFECT;
}

// Random start frames keep neighbouring statics of one kind out of step.
void StartAnimation(static_t *stat, int32_t kind, int32_t rawinfo)
{
    if (stat->numframes != 0)
    {
        // These kinds play from their first picture, so they get no random start and draw no
        // random number.
        if (IsOneShotKind(kind))
        {
            stat->frame = 0;
        }
        else if (InLowMemoryMode())
        {
            // The byte is drawn and thrown away so that the random sequence moves on by the same
            // amount as in the branch below. Without it, later random choices on the level would
            // differ between the two memory modes.
            int32_t unused = GameRandomByte();
            (void)unused;
            stat->flags &= ~SF_ANIMATED;
            stat->numframes = 0;
        }
        else
        {
            int32_t byte = GameRandomByte();
            // The frame field holds the offset of the next picture, and the result lies between 1
            // and numframes. With 8 frames a byte of 13 gives 13 % 8 + 1 = 6. A result equal to
            // numframes makes AnimateOneStatic begin again at the base picture.
            stat->frame = static_cast<uint8_t>(byte % stat->numframes + 1);
        }
    }
    // The formula turns words 14, 15, 16 and 17 into views 0, 2, 4 and 6, every second one of
    // eight. It needs rawinfo because SpawnStatic has already replaced info by -1 for these words.
    if (kind == STAT_STATUE)
    {
        // Info words 14..17 face the statue; anything else leaves it at its first view.
        stat->frame = (rawinfo >= 14 && rawinfo <= 17) ? static_cast<uint8_t>(2 * rawinfo - 28) : 0;
    }
    if (kind == 24 || kind == STAT_STATUE || kind == 83)
    {
        // CacheStaticShapes reads this flag to decide that eight views are needed, so
        // StartAnimation has to run before it.
        stat->flags |= SF_ROTATING;
    }
}

// Stops the game unless the tile lies on the map and the kind has a table row. SpawnStatic and
// SpawnStaticAtPoint call it first, since they go on to index the maps and statictypes with these
// values unchecked.
void CheckStaticTile(int32_t tilex, int32_t tiley, int32_t kind)
{
    if (!IsInsideMap(tilex, tiley))
    {
        FatalError("Sprite at x=%" PRId32 " y=%" PRId32 " type=%" PRId32 " lies outside the map\n",
                   tilex, tiley, kind);
    }
    if (!IsValidKind(kind))
    {
        FatalError("Sprite at x=%" PRId32 " y=%" PRId32 " has an unknown type %" PRId32 "\n", tilex,
                   tiley, kind);
    }
}

// Searches from the head of the list and returns the first match, or nullptr when no static
// carries the number.
static_t *FindStaticByIndex(int32_t statindex)
{
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        if (stat->statindex == statindex)
        {
            return stat;
        }
    }
    return nullptr;
}

void AnimateOneStatic(static_t *stat)
{
    const statictype_t &row = statictypes[stat->itemnumber];
    // This test also guards the loop below, which gets out by adding tictime: with a tictime of
    // zero ticcount would stay under 1 and the loop would not end.
    if (row.tictime == 0)
    {
        // A saved game may carry an animated flag on a kind without frame times.
        stat->flags &= ~SF_ANIMATED;
        return;
    }
    // The loop catches up on slow frames by taking several steps at once. With tictime 2, ticcount
    // 1 and 4 elapsed tics the count falls to -3, then two steps bring it through -1 to 1.
    int32_t ticcount = stat->ticcount - elapsedtics;
    while (ticcount < 1)
    {
        if (stat->frame < stat->numframes)
        {
            stat->shapenum = row.shape + stat->frame;
            int32_t kind = stat->itemnumber;
            // These three kinds run once and keep their last picture: 80 and 82 have 10 frames and
            // stop at offset 9, 81 has 14 and stops at offset 13. shapenum is already set, so
            // clearing the flag freezes that picture.
            if (((kind == 80 || kind == 82) && stat->frame == 9) ||
                (kind == 81 && stat->frame == 13))
            {
                stat->flags &= ~SF_ANIMATED;
                break;
            }
            if ((stat->flags & SF_BACKWARDS) != 0)
            {
                if (stat->frame > 0)
                {
                    stat->frame--;
                }
                if (stat->frame == 0)
                {
                    // The boss pad makes one trip up and back, then rests at its base picture.
                    // Frame 1 and a full tictime leave it ready to run again once SF_ANIMATED is
                    // set.
                    if (kind == STAT_BOSSPAD)
                    {
                        stat->shapenum = row.shape;
                        stat->frame = 1;
                        ticcount = row.tictime;
                        stat->flags &= ~(SF_BACKWARDS | SF_ANIMATED);
                        break;
                    }
                    // Without an end of its own a backward run turns forward at the start.
                    stat->flags &= ~SF_BACKWARDS;
                }
            }
            else
            {
                stat->frame++;
            }
        }
        else if (stat->itemnumber == STAT_EFFECT)
        {
            // The one-shot effect has shown its last picture.
            DeleteStatic(stat);
            // The record now sits on the free list, so the function must leave without reaching
            // the line that stores ticcount.
            return;
        }
        else if ((stat->flags & SF_PINGPONG) != 0)
        {
            // The turn itself changes no picture, so the last one stays up for this interval as
            // well. With 3 frames, offset 2 is shown, frame reaches 3, and the run goes back from
            // frame 2.
            stat->flags |= SF_BACKWARDS;
            stat->frame = static_cast<uint8_t>(stat->numframes > 0 ? stat->numframes - 1 : 0);
        }
        else
        {
            stat->shapenum = row.shape;
            stat->frame = 1;
        }
        ticcount += row.tictime;
    }
    stat->ticcount = static_cast<int8_t>(ticcount > 127 ? 127 : ticcount);
}

void RunOneRespawn(itemrespawn_t *record)
{
    int32_t x = record->tilex;
    int32_t y = record->tiley;
    // SpawnStatic overwrites the map cell without looking, so the old occupant has to go first or
    // it would live on in the lists with no cell pointing to it. Deleting it can itself queue a
    // new respawn record at the tail.
    if (staticat[x][y] != nullptr)
    {
        DeleteStatic(staticat[x][y]);
    }
    // For this kind linked is the statindex of a second static, which is removed together with the
    // one on the tile. That static may be gone already, hence the null test.
    if (record->itemnumber == STAT_BREAKABLE38)
    {
        static_t *other = FindStaticByIndex(record->linked);
        if (other != nullptr)
        {
            DeleteStatic(other);
        }
    }
    // Passing -1 gives the default height of the kind, which is corrected from the record below.
    // The battle options still apply, so the result may be nullptr and then nothing appears.
    static_t *stat = SpawnStatic(x, y, record->itemnumber, -1);
    if (stat == nullptr)
    {
        return;
    }
    stat->z = record->z;
    // SpawnStatic has set its own value in linked, so the one from before the removal is put back
    // afterwards.
    stat->linked = record->linked;
    // The flag and the list membership are separate and have to be set together. SpawnStatic does
    // neither, and without the list entry the respawned static would not animate or fade.
    stat->flags |= SF_ACTIVE;
    AddToActiveStatics(stat);
    actor_t *flash = SpawnInertAtPoint(stat->x, stat->y, stat->z);
    if (flash != nullptr)
    {
        SetActorState(flash, &states[S_RESPAWNFLASH]);
    }
    SD_PlayAtSpot(SND_RESPAWN, stat->x, stat->y);
}

void LinkAfter(static_t **head, static_t **tail, static_t *stat, bool active)
{
    // A static has two pairs of links. The active flag picks the pair, so that the same code
    // serves the active list and the two lists that share statnext and statprev. Passing the wrong
    // flag for a list would tie the lists into each other.
    static_t **next = active ? &stat->nextactive : &stat->statnext;
    static_t **prev = active ? &stat->prevactive : &stat->statprev;
    *next = nullptr;
    *prev = *tail;
    if (*tail != nullptr)
    {
        if (active)
        {
            (*tail)->nextactive = stat;
        }
        else
        {
            (*tail)->statnext = stat;
        }
    }
    else
    {
        *head = stat;
    }
    *tail = stat;
}

void Unlink(static_t **head, static_t **tail, static_t *stat, bool active)
{
    static_t *next = active ? stat->nextactive : stat->statnext;
    static_t *prev = active ? stat->prevactive : stat->statprev;
    // The head is moved when it really is this record. A record with empty links that is neither
    // head nor tail passes through without changing the list.
    if (prev != nullptr)
    {
        if (active)
        {
            prev->nextactive = next;
        }
        else
        {
            prev->statnext = next;
        }
    }
    else if (*head == stat)
    {
        *head = next;
    }
    if (next != nullptr)
    {
        if (active)
        {
            next->prevactive = prev;
        }
        else
        {
            next->statprev = prev;
        }
    }
    else if (*tail == stat)
    {
        *tail = prev;
    }
    // The links must be cleared, because AddToActiveStatics and RemoveFromActiveStatics read them
    // to tell whether a record is in the list.
    if (active)
    {
        stat->nextactive = stat->prevactive = nullptr;
    }
    else
    {
        stat->statnext = stat->statprev = nullptr;
    }
}
} // namespace

static_t *NewStaticRecord(const char *routine)
{
    // The most recently deleted record is reused first; the zone is asked when the free list is
    // empty.
    static_t *stat = freestatictail;
    if (stat != nullptr)
    {
        TakeFromFreeStatics(stat);
    }
    else
    {
        stat = static_cast<static_t *>(Z_LevelMalloc(sizeof(static_t), PU_LEVEL, nullptr));
        if (stat == nullptr)
        {
            FatalError("Z_LevelMalloc failed in %s!", routine);
        }
    }
    // A reused record still carries its former values. Clearing waits until the record is off the
    // free list, whose removal needs the links, and it leaves the active links empty as
    // AddToActiveStatics expects.
    memset(stat, 0, sizeof(*stat));
    return stat;
}

void AddToStaticList(static_t *stat)
{
    LinkAfter(&staticlisthead, &staticlisttail, stat, false);
}

void RemoveFromStaticList(static_t *stat)
{
    Unlink(&staticlisthead, &staticlisttail, stat, false);
}

void AddToActiveStatics(static_t *stat)
{
    // A record that is alone in the list has two empty links, so the head has to be compared as
    // well. This makes a second call for the same static do nothing.
    if (stat->nextactive != nullptr || stat->prevactive != nullptr || activestatichead == stat)
    {
        return;
    }
    LinkAfter(&activestatichead, &activestatictail, stat, true);
}

void RemoveFromActiveStatics(static_t *stat)
{
    // The same membership test as in AddToActiveStatics, which lets DeleteStatic call this for a
    // static that was not active.
    if (stat->nextactive == nullptr && stat->prevactive == nullptr && activestatichead != stat)
    {
        return;
    }
    Unlink(&activestatichead, &activestatictail, stat, true);
}

// The free list shares the links of the list of all statics.
void AddToFreeStatics(static_t *stat)
{
    LinkAfter(&freestatichead, &freestatictail, stat, false);
}

void TakeFromFreeStatics(static_t *stat)
{
    Unlink(&freestatichead, &freestatictail, stat, false);
}

// Copies what the respawn will need, because DeleteStatic hands the static's record back for reuse
// straight afterwards. The new record goes to the tail, and its ticcount is counted down once per
// call of RunItemRespawns.
void QueueItemRespawn(const static_t *stat)
{
    itemrespawn_t *record =
        static_cast<itemrespawn_t *>(Z_LevelMalloc(sizeof(itemrespawn_t), PU_LEVEL, nullptr));
    if (record == nullptr)
    {
        FatalError("Z_LevelMalloc failed in QueueItemRespawn");
    }
    memset(record, 0, sizeof(*record));
    record->tilex = stat->tilex;
    record->tiley = stat->tiley;
    record->ticcount = ItemRespawnTime(stat->itemnumber);
    record->itemnumber = stat->itemnumber;
    record->z = stat->z;
    record->linked = stat->linked;
    record->prev = itemrespawntail;
    if (itemrespawntail != nullptr)
    {
        itemrespawntail->next = record;
    }
    else
    {
        itemrespawnhead = record;
    }
    itemrespawntail = record;
}

void FreeRespawnRecord(itemrespawn_t *record)
{
    if (record->prev != nullptr)
    {
        record->prev->next = record->next;
    }
    else if (itemrespawnhead == record)
    {
        itemrespawnhead = record->next;
    }
    if (record->next != nullptr)
    {
        record->next->prev = record->prev;
    }
    else if (itemrespawntail == record)
    {
        itemrespawntail = record->prev;
    }
    Z_Free(record);
}

void HeightFromInfoValue(int32_t *z, int32_t info, const char *name, int32_t tilex, int32_t tiley)
{
    // The high digit counts floors of 64 units and the low digit steps of 4 above them: 0xB024
    // gives groundz - 128 - 16. Low bytes from 0xF0 up mean a place below the floor level, so
    // 0xB0F4 gives groundz + 64 - 16, that is 48 units lower than groundz.
    int32_t b = info & 0xFF;
    if (b < 0xF0)
    {
        int32_t floors = b >> 4;
        if (floors > levelfloors)
        {
            FatalError("You specified a height of %" PRIx32 " for the %s at tilex=%" PRId32
                       " tiley=%" PRId32 " when\n the level is only %" PRId32 " high\n",
                       static_cast<uint32_t>(b), name, tilex, tiley, levelfloors);
        }
        *z = groundz - 64 * floors - 4 * (b & 15);
        // The top floor's codes can reach past the ceiling (z 0); the static stays under it.
        if (*z < 0)
        {
            *z = 0;
        }
    }
    else
    {
        *z = groundz + 64 - 4 * (b & 15);
    }
}

static_t *SpawnStatic(int32_t tilex, int32_t tiley, int32_t kind, int32_t info)
{
    CheckStaticTile(tilex, tiley, kind);
    // Done before the table row is chosen, so that flags, hit points and pictures come from the
    // replacement kind. Callers have to expect nullptr in a battle game.
    if (battleactive)
    {
        kind = BattleKind(tilex, tiley, kind, info);
        if (kind < 0)
        {
            return nullptr;
        }
    }
    int32_t rawinfo = info;
    // Words 14 to 17 give a facing and not a height. They count as no info for SpawnHeight, while
    // rawinfo keeps the word for StartAnimation.
    if (info >= 14 && info <= 17)
    {
        info = -1;
    }
    const statictype_t &row = statictypes[kind];
    static_t *stat = NewStaticRecord("SpawnStatic");
    stat->shapenum = row.shape;
    stat->statindex = static_cast<int16_t>(staticcount);
    staticcount++;
    stat->tilex = static_cast<uint8_t>(tilex);
    stat->tiley = static_cast<uint8_t>(tiley);
    // Positions are fixed point with 16 fraction bits, and 0x8000 is half a tile. Tile 5 gives
    // 0x58000, its centre.
    stat->x = (tilex << 16) + 0x8000;
    stat->y = (tiley << 16) + 0x8000;
    int32_t area = StaticAreaAt(tilex, tiley);
    if (!IsStaticArea(area))
    {
        FatalError("Sprite at x=%" PRId32 " y=%" PRId32 " type=%" PRId32
                   " has an illegal areanumber\n",
                   tilex, tiley, kind);
    }
    stat->areanumber = static_cast<int16_t>(area);
    // This default must be set before the boss pad and trigger cases further down, which store
    // their own number in linked.
    stat->linked = -1;
    stat->z = SpawnHeight(tilex, tiley, kind, info);

    stat->visspot = &tilevisible[tilex][tiley];
    stat->which = WHICH_STATIC;
    stat->ticcount = static_cast<int8_t>(row.tictime);
    stat->hitpoints = row.hitpoints;
    stat->itemnumber = row.itemnumber;
    stat->flags = row.flags;
    stat->ammo = static_cast<uint8_t>(row.ammo);
    stat->numframes = row.numframes;
    if ((row.flags & SF_PICKUP) != 0 && kind >= STAT_FIRSTTREASURE && kind <= STAT_LASTTREASURE)
    {
        gamestate.levelstats[1]++;
    }
    AddToStaticList(stat);

    StartAnimation(stat, kind, rawinfo);

    // The one-shot effect stays out of the map cell so that it does not push aside a static
    // already recorded for the tile.
    if (kind == STAT_EFFECT)
    {
        stat->flags |= SF_NOTINGRID;
    }
    else
    {
        staticat[tilex][tiley] = stat;
    }

    if (kind == STAT_BOSSPAD)
    {
        AddBossPad(stat);
    }
    else if (kind >= STAT_FIRSTTRIGGER && kind <= STAT_LASTTRIGGER)
    {
        GiveTouchplate(stat);
        SD_CacheSound(SND_TRIGGERDOWN);
        SD_CacheSound(SND_TRIGGERUP);
    }

    CacheStaticShapes(stat);
    CacheStaticSounds(kind);
    if ((stat->flags & SF_COUNTED) != 0)
    {
        actorvars->countedweapons++;
    }
    return stat;
}

// Places a static at an exact point and not at a tile centre. It makes no battle replacement,
// starts at frame 0 and does no caching. The static is active at once and stays out of the grid,
// so it can share its tile with others.
static_t *SpawnStaticAtPoint(int32_t x, int32_t y, int32_t z, int32_t kind)
{
    int32_t tilex = x >> 16;
    int32_t tiley = y >> 16;
    CheckStaticTile(tilex, tiley, kind);
    const statictype_t &row = statictypes[kind];
    static_t *stat = NewStaticRecord("SpawnStatic");
    stat->shapenum = row.shape;
    stat->statindex = static_cast<int16_t>(staticcount);
    staticcount++;
    stat->tilex = static_cast<uint8_t>(tilex);
    stat->tiley = static_cast<uint8_t>(tiley);
    stat->x = x;
    stat->y = y;
    stat->z = z;
    int32_t area = StaticAreaAt(tilex, tiley);
    if (!IsStaticArea(area))
    {
        // The point may lie on a tile without an area of its own, such as a wall. The area is then
        // borrowed from a free tile nearby, while the position and tile of the static stay as they
        // are.
        int32_t freex = tilex;
        int32_t freey = tiley;
        FindFreeTileNear(&freex, &freey);
        area = StaticAreaAt(freex, freey);
        if (!IsStaticArea(area))
        {
            FatalError("Sprite at x=%" PRId32 " y=%" PRId32 " type=%" PRId32
                       " has an illegal areanumber\n",
                       tilex, tiley, kind);
        }
    }
    stat->areanumber = static_cast<int16_t>(area);
    stat->linked = -1;
    stat->visspot = &tilevisible[tilex][tiley];
    stat->which = WHICH_STATIC;
    stat->ticcount = static_cast<int8_t>(row.tictime);
    stat->hitpoints = row.hitpoints;
    stat->itemnumber = row.itemnumber;
    stat->flags = row.flags | SF_ACTIVE | SF_NOTINGRID;
    stat->ammo = static_cast<uint8_t>(row.ammo);
    stat->numframes = row.numframes;
    if (fogmode)
    {
        // The fog has no translucency: the solid picture that follows is drawn instead.
        stat->shapenum++;
        stat->flags &= ~SF_TRANSLUCENT;
    }
    AddToStaticList(stat);
    AddToActiveStatics(stat);
    return stat;
}

void DeleteStatic(static_t *stat)
{
    // Both removals come before AddToFreeStatics, because the free list uses the same statnext and
    // statprev links as the list of statics.
    RemoveFromActiveStatics(stat);
    RemoveFromStaticList(stat);
    // No map cell may keep a record that goes back to the free list.
    if (staticat[stat->tilex][stat->tiley] == stat)
    {
        staticat[stat->tilex][stat->tiley] = nullptr;
    }
    if (actorat[stat->tilex][stat->tiley] == stat)
    {
        actorat[stat->tilex][stat->tiley] = nullptr;
    }
    UnlinkActorsFromStatic(stat);
    if (stat->itemnumber == STAT_BULLETHOLE && stat->linked >= 0 && stat->linked < NUMBULLETHOLES &&
        bulletholes[stat->linked] == stat)
    {
        bulletholes[stat->linked] = nullptr;
    }
    bool weapon = (stat->flags & SF_COUNTED) != 0;
    if (weapon)
    {
        actorvars->countedweapons--;
    }
    // Weapons come back only when weapon persistence is off; other statics need just the flag and
    // the respawn option.
    if ((stat->flags & SF_RESPAWNS) != 0 && BattleOption(BO_RESPAWNITEMS) != 0 &&
        (!weapon || BattleOption(BO_WEAPONPERSISTENCE) == 0))
    {
        QueueItemRespawn(stat);
    }
    AddToFreeStatics(stat);
    staticcount--;
}

void StartStaticFade(static_t *stat)
{
    // Replacing the flags drops SF_RESPAWNS, which DeleteStatic looks at when the fade ends. For
    // STAT_BREAKABLE38 the flag is carried over in a battle with item respawns, so the end of its
    // fade queues the respawn.
    uint32_t keep = 0;
    if (stat->itemnumber == STAT_BREAKABLE38 && battleactive && BattleOption(BO_RESPAWNITEMS) != 0)
    {
        keep = stat->flags & SF_RESPAWNS;
    }
    // The static must be on the active list for the fade to go on, since RunItemRespawns looks for
    // fading statics there and this function does not add it.
    stat->hitpoints = FADEFIRSTCOLOUR;
    stat->flags = SF_FADEFLAGS | keep;
    stat->ticcount = 1;
}

void SpawnStaticDamage(static_t *stat, int32_t angle)
{
    // The mask wraps the angle into the tables, so negative angles and angles past a full turn
    // work too.
    angle &= FINEANGLES - 1;
    int32_t x = stat->x - costable[angle] / 16;
    int32_t y = stat->y + sintable[angle] / 16;
    if (x < 1 || y < 1)
    {
        FatalError("SpawnStaticDamage: bad x,y itemnumber=%" PRId32 "\n", stat->itemnumber);
    }
    // z grows downwards, so a positive offset lowers the smoke: kind 41 puts it 30 units under the
    // static's z, and kind 69, with -10, puts it 10 units above.
    int32_t z = stat->z + statictypes[stat->itemnumber].heightoffset;
    actor_t *effect = SpawnInertAtPoint(x, y, z);
    if (effect == nullptr)
    {
        return;
    }
    effect->momx = effect->momy = effect->momz = 0;
    effect->flags = FL_ACTIVE | FL_NOTINMAP;
    SetActorState(effect, &states[S_GUNSMOKE]);
}

// Forgets the lists without freeing their records, which belong to the level's zone memory. It
// must therefore not be used to clear statics in the middle of a level. actorvars has to be set up
// beforehand, as its weapon count is reset here.
void ResetStatics()
{
    staticlisthead = staticlisttail = nullptr;
    activestatichead = activestatictail = nullptr;
    freestatichead = freestatictail = nullptr;
    itemrespawnhead = itemrespawntail = nullptr;
    actorvars->countedweapons = 0;
    memset(staticat, 0, sizeof(staticat));
    // The holes of the last level went with its zone; a restore refills the ring as it loads.
    memset(bulletholes, 0, sizeof(bulletholes));
    if (!restoringgame)
    {
        ResetSwitches();
    }
    staticcount = 0;
}

void AnimateStatics()
{
    static_t *next;
    for (static_t *stat = activestatichead; stat != nullptr; stat = next)
    {
        // Read before the step, because a finished one-shot effect is deleted inside
        // AnimateOneStatic and loses its links.
        next = stat->nextactive;
        if (stat->shapenum != -1 && (stat->flags & SF_ANIMATED) != 0)
        {
            AnimateOneStatic(stat);
        }
    }
}

void RunItemRespawns()
{
    itemrespawn_t *nextrecord;
    for (itemrespawn_t *record = itemrespawnhead; record != nullptr; record = nextrecord)
    {
        // Read first because the record is freed at the end of the step.
        nextrecord = record->next;
        record->ticcount--;
        if (record->ticcount <= 0)
        {
            RunOneRespawn(record);
            FreeRespawnRecord(record);
        }
    }
    static_t *next;
    for (static_t *stat = activestatichead; stat != nullptr; stat = next)
    {
        next = stat->nextactive;
        if ((stat->flags & SF_FADING) == 0)
        {
            continue;
        }
        stat->ticcount--;
        if (stat->ticcount <= 0)
        {
            // A fade begins with hitpoints 246 and ticcount 1, so each call moves it one colour:
            // 247, then 248, and the third call reaches 249 and deletes the static.
            stat->hitpoints++;
            if (stat->hitpoints >= FADEENDCOLOUR)
            {
                DeleteStatic(stat);
            }
            else
            {
                stat->ticcount = 1;
            }
        }
    }
}

void CacheStaticShapes(const static_t *stat)
{
    // The kind check matters for loaded games: LoadStatics lets STAT_BODY through without asking
    // for a table row, and the lookup below must not be reached with a kind outside the table.
    if (!precaching || !IsValidKind(stat->itemnumber))
    {
        return;
    }
    int32_t kind = stat->itemnumber;
    const statictype_t &row = statictypes[kind];
    // A rotating static needs its eight views, an animated one its frames, and a still one a
    // single picture. Kind 6 has shape 2822 and 16 frames, so the pictures 2822 to 2837 are
    // listed.
    int32_t count = (stat->flags & SF_ROTATING) != 0 ? 8 : (row.numframes > 0 ? row.numframes : 1);
    int32_t first = firstshapelump + row.shape;
    for (int32_t i = 0; i < count; i++)
    {
        AddPreCacheLump(first + i, PRECACHE_STATICTAG);
    }
    if ((stat->flags & SF_WOODBREAK) != 0)
    {
        AddPreCacheRangeByName("WFRAG1", "WFRAG14");
    }
    if ((stat->flags & SF_METALBREAK) != 0)
    {
        AddPreCacheLump(W_GetNumForName("MSHARDS"), PRECACHE_STATICTAG);
        AddPreCacheRangeByName("ROBODIE1", "ROBODEAD");
    }
    if (kind >= STAT_FIRSTKEY && kind <= STAT_LASTKEY)
    {
        AddPreCacheLump(W_GetNumForName("PEDESTA"), PRECACHE_STATICTAG);
    }
    if (kind == 25)
    {
        CacheLocalPistolFrames();
    }
    for (const kindrange_t &range : kindranges)
    {
        if (range.kind == kind)
        {
            AddPreCacheRangeByName(range.first, range.last);
        }
    }
}

void CacheStaticSounds(int32_t kind)
{
    if (!IsValidKind(kind))
    {
        return;
    }
    const statictype_t &row = statictypes[kind];
    if ((row.flags & SF_SHOOTABLE) != 0)
    {
        SD_CacheSound(SND_SHOOTSTATIC);
    }
    int32_t sound = 0;
    for (const kindsound_t &entry : pickupsounds)
    {
        if (entry.kind == kind)
        {
            sound = entry.sound;
        }
    }
    // The general pick-up sound is the fallback for kinds that can be picked up but have no row in
    // pickupsounds.
    if (sound == 0 && (row.flags & SF_PICKUP) != 0)
    {
        sound = SND_OTHERPICKUP;
    }
    if (sound != 0)
    {
        SD_CacheSound(sound);
    }
    if (kind == 24)
    {
        CachePlayerVoice();
    }
}

// The saved record has one byte for the kind, and STAT_BODYBYTE stands there for STAT_BODY.
// SaveStaticsRecords simply cuts the kind down to a byte, so the marker has to match the low byte
// of STAT_BODY.
int32_t StoredStaticKind(uint8_t stored)
{
    return stored == STAT_BODYBYTE ? STAT_BODY : stored;
}

// Builds the block in memory from SafeMalloc and hands it to the caller. With no statics the
// caller gets nullptr and size 0, which LoadStatics accepts. The byte offsets must stay in step
// with those read there.
void SaveStaticsRecords(uint8_t **block, int32_t *size)
{
    int32_t count = 0;
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        count++;
    }
    *block = nullptr;
    *size = 0;
    if (count == 0)
    {
        return;
    }
    uint8_t *out = static_cast<uint8_t *>(SafeMalloc(count * STATICRECORDBYTES));
    // The layout has gaps, such as bytes 17 to 19, 29 and 35, that no write below fills. Clearing
    // the block first gives them a fixed value.
    memset(out, 0, static_cast<size_t>(count) * STATICRECORDBYTES);
    int32_t index = 0;
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext, index++)
    {
        // The TOUCH block written after this one names statics by these numbers.
        stat->statindex = static_cast<int16_t>(index);
        uint8_t *p = out + index * STATICRECORDBYTES;
        WriteLE32(p + 0, static_cast<uint32_t>(stat->x));
        WriteLE32(p + 4, static_cast<uint32_t>(stat->y));
        WriteLE32(p + 8, static_cast<uint32_t>(stat->z));
        WriteLE32(p + 12, stat->flags);
        p[16] = static_cast<uint8_t>(stat->ticcount);
        WriteLE32(p + 20, static_cast<uint32_t>(static_cast<int32_t>(stat->hitpoints)));
        WriteLE16(p + 24, static_cast<uint16_t>(stat->shapenum));
        p[26] = stat->ammo;
        p[27] = stat->frame;
        p[28] = static_cast<uint8_t>(stat->itemnumber);
        WriteLE16(p + 30, static_cast<uint16_t>(stat->areanumber));
        WriteLE16(p + 32, static_cast<uint16_t>(stat->statindex));
        p[34] = stat->numframes;
        WriteLE32(p + 36, static_cast<uint32_t>(stat->linked));
    }
    *block = out;
    *size = count * STATICRECORDBYTES;
}

void LoadStatics(const uint8_t *block, int32_t size)
{
    ResetStatics();
    // An empty block is valid and may come with a null pointer. Otherwise the size must be a whole
    // number of records, so that the loop does not read past the end.
    if (size < 0 || size % STATICRECORDBYTES != 0 || (size > 0 && block == nullptr))
    {
        FatalError("LoadStatics: the STATIC block has a bad size (%" PRId32 " bytes)", size);
    }
    int32_t count = size / STATICRECORDBYTES;
    for (int32_t i = 0; i < count; i++)
    {
        const uint8_t *p = block + i * STATICRECORDBYTES;
        int32_t x = ReadLES32(p + 0);
        int32_t y = ReadLES32(p + 4);
        int32_t kind = StoredStaticKind(p[28]);
        int32_t area = ReadLES16(p + 30);
        int32_t shapenum = ReadLES16(p + 24);
        int32_t linked = ReadLES32(p + 36);
        // Everything below indexes maps, lists or lumps by these values.
        if (x < 0 || y < 0 || !IsInsideMap(x >> 16, y >> 16))
        {
            FatalError("LoadStatics: static %" PRId32 " stands outside the map", i);
        }
        if (kind != STAT_BODY && !IsValidKind(kind))
        {
            FatalError("LoadStatics: static %" PRId32 " has an unknown kind %" PRId32, i, kind);
        }
        if (!IsStaticArea(area))
        {
            FatalError("LoadStatics: static %" PRId32 " has an illegal area %" PRId32, i, area);
        }
        // A picture of -1 means the static has none. Such a static is still loaded into the list,
        // which keeps the numbering of the records intact, but it is not entered in the maps.
        if (shapenum != -1 && (shapenum < FIRSTSPRITESHAPE || shapenum > LASTSPRITESHAPE))
        {
            FatalError("LoadStatics: static %" PRId32 " has a bad picture %" PRId32, i, shapenum);
        }
        if (kind == STAT_BULLETHOLE && shapenum != -1 && (linked < 0 || linked >= NUMBULLETHOLES))
        {
            FatalError("LoadStatics: bullet hole %" PRId32 " has a bad slot %" PRId32, i, linked);
        }
        // Allocated directly and not through NewStaticRecord, as ResetStatics has just emptied the
        // free list.
        static_t *stat =
            static_cast<static_t *>(Z_LevelMalloc(sizeof(static_t), PU_LEVEL, nullptr));
        if (stat == nullptr)
        {
            FatalError("LoadStatics: Failed on allocation of static %" PRId32 " of %" PRId32, i,
                       count);
        }
        memset(stat, 0, sizeof(*stat));
        // ResetStatics set the count to zero, so record i gets number i. This is the number
        // SaveStaticsRecords gave it, and the stored copy at offset 32 need not be read.
        stat->statindex = static_cast<int16_t>(staticcount);
        staticcount++;
        stat->x = x;
        stat->y = y;
        stat->z = ReadLES32(p + 8);
        // The loaded static is not on the active list yet, so the flag is removed to keep the two
        // in agreement.
        stat->flags = ReadLE32(p + 12) & ~SF_ACTIVE;
        stat->ticcount = static_cast<int8_t>(p[16]);
        stat->hitpoints = static_cast<int16_t>(ReadLES32(p + 20));
        stat->shapenum = shapenum;
        stat->ammo = p[26];
        stat->frame = p[27];
        stat->itemnumber = kind;
        stat->areanumber = static_cast<int16_t>(area);
        stat->numframes = p[34];
        stat->linked = linked;
        stat->which = WHICH_STATIC;
        stat->tilex = static_cast<uint8_t>(x >> 16);
        stat->tiley = static_cast<uint8_t>(y >> 16);
        stat->visspot = &tilevisible[stat->tilex][stat->tiley];
        // Triggers are numbered afresh in load order, and GiveTouchplate replaces the linked value
        // just read from the record.
        if (kind >= STAT_FIRSTTRIGGER && kind <= STAT_LASTTRIGGER)
        {
            GiveTouchplate(stat);
        }
        AddToStaticList(stat);
        if (stat->shapenum != -1)
        {
            if (kind == STAT_BULLETHOLE)
            {
                SetBulletHoleSlot(stat->linked, stat);
            }
            else if ((stat->flags & SF_BLOCKING) != 0)
            {
                // An object already recorded in this cell keeps it, and the static is then not
                // entered in either map.
                if (actorat[stat->tilex][stat->tiley] == nullptr)
                {
                    actorat[stat->tilex][stat->tiley] = stat;
                }
            }
            else if ((stat->flags & SF_NOTINGRID) == 0)
            {
                staticat[stat->tilex][stat->tiley] = stat;
            }
        }
        CacheStaticShapes(stat);
        CacheStaticSounds(kind);
    }
}
