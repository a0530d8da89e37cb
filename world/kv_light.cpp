/*
 * Turns the values of the map planes into lit lights, working switches and moving wall pictures,
 * and keeps them up to date during play. At level setup the placing functions scan the map and
 * fill the switch table, the wall slots and the shared tile tables. LinkLights needs the
 * touchplates of the switches to exist already, and it only flags the lit statics; LightUpStatics
 * then counts and paints them. Throwing a switch later runs the on and off functions, which change
 * the same per-area counts and light map. Each frame AnimateWalls steps the wall slots, while
 * AdjustLightForArea moves the shade range by the light count of an area.
 */
#include "world/kv_light.h"

#include <cinttypes>
#include <cstring>
#include <iterator>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_census.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

int32_t arealightcount[48];
switch_t switches[MAXSWITCHES];
// One past the last switch in use, so nextswitch - switches is the number of switches, which
// SaveSwitches relies on.
switch_t *nextswitch = switches;
animwallslot_t animwallslots[NUMANIMWALLS];

// Tics per frame, number of frames and first lump, in the order of the slots: animwallslots[i]
// runs by animwalldefs[i]. The frames of a wall must be consecutive lumps, since only the first is
// named.
const animwalldef_t animwalldefs[NUMANIMWALLS] = {
    {3, 4, "FPLACE1"},  {3, 6, "ANIMY1"},   {3, 6, "ANIMR1"},   {40, 4, "ANIMFAC1"},
    {3, 4, "ANIMONE1"}, {3, 4, "ANIMTWO1"}, {3, 4, "ANIMTHR1"}, {3, 4, "ANIMFOR1"},
    {3, 6, "ANIMGW1"},  {3, 6, "ANIMYOU1"}, {3, 6, "ANIMBW1"},  {3, 6, "ANIMBP1"},
    {3, 6, "ANIMCHN1"}, {3, 6, "ANIMFW1"},  {3, 6, "ANIMLAT1"}, {3, 6, "ANIMST1"},
    {3, 6, "ANIMRP1"},
};

int32_t fogmode = 0;
int32_t lightsourcing = 0;
uint32_t *lightmap = nullptr;
int32_t baseminshade = 16, basemaxshade = 31;
int32_t minshade = 16, maxshade = 31;
int32_t lightning = 0;

namespace
{
// Each word packs eight 4-bit light values for one tile. P has its peak in the middle digits, D
// rises toward the lowest digit and U falls toward it.
constexpr uint32_t P = 0xCDEFFEDC;
constexpr uint32_t D = 0x135789AB;
constexpr uint32_t U = 0xBA987531;
constexpr uint32_t V = 0xBA987351;

// [case][dy + 1][dx + 1]
constexpr uint32_t lightpatterns[6][3][3] = {
    {{V, P, D}, {V, P, D}, {D, P, V}}, {{D, U, U}, {P, P, P}, {U, D, D}},
    {{V, P, V}, {P, P, P}, {D, P, V}}, {{D, P, U}, {P, P, P}, {U, P, U}},
    {{U, P, D}, {P, P, P}, {U, P, D}}, {{D, P, D}, {P, P, P}, {U, P, U}},
};

bool Walled(int32_t x, int32_t y)
{
    return IsInsideMap(x, y) && tilegrid[x][y] != 0;
}

// The light map is written only for lights whose nine cells lie inside the map.
bool LightMapReaches(int32_t x, int32_t y)
{
    return lightsourcing != 0 && lightmap != nullptr && x >= 1 && x < MAPSIZE - 1 && y >= 1 &&
           y < MAPSIZE - 1;
}

// Picks the pattern by the walls around the light, and the order of the tests matters. With west
// and east both open it is 0, whatever stands north and south. With a side wall but north and
// south open it is 1. After that at least one wall of each pair stands, and the first matching
// corner wins: walls south, east and north give 2, and only north with west is left for 5.
int32_t LightCase(int32_t x, int32_t y)
{
    bool w = Walled(x - 1, y);
    bool e = Walled(x + 1, y);
    bool n = Walled(x, y - 1);
    bool s = Walled(x, y + 1);
    if (!w && !e)
    {
        return 0;
    }
    if (!n && !s)
    {
        return 1;
    }
    if (s && e)
    {
        return 2;
    }
    if (s && w)
    {
        return 3;
    }
    if (n && e)
    {
        return 4;
    }
    return 5;
}

bool IsPlainLightValue(uint16_t v)
{
    return (v >= 23 && v <= 27) || v == 42 || v == 63 || v == 64;
}

// Each of these values has an unlit shape directly below its lit one, and a switch can move the
// light between the two.
bool IsSwitchableLightValue(uint16_t v)
{
    return v == 28 || v == 43;
}

// A run of wall values that map to consecutive slots and wall cells. Value 226 lies in the row 224
// to 233, two above its low end, so it gets slot 4 + 2 = 6 and cell 92 + 2 = 94. Together the rows
// use slots 0 to 16 once each.
struct animwallvalue_t
{
    uint16_t low, high;
    int32_t slot;   // of the low value
    int32_t cell;   // of the low value
    uint16_t hurts; // the one value that hurts, 0 none
};

constexpr animwallvalue_t animwallvalues[] = {
    {44, 44, 0, 41, 44},    {45, 45, 3, 42, 0},     {106, 107, 1, 90, 0},
    {224, 233, 4, 92, 233}, {242, 244, 14, 102, 0},
};

// The wall value of an unmasked switch that starts on. Its tile begins with the on picture, which
// RestoreSwitches has to allow for.
constexpr uint16_t SWITCHONVALUE = 79;
} // namespace

// The area count rises even when the light map is absent or the light is too near the edge. A
// second call for the same light leaves the map as it is but counts again, so each call needs one
// matching LightSourceOff.
void LightSourceOn(int32_t x, int32_t y)
{
    arealightcount[AreaAtTile(x, y)]++;
    if (!LightMapReaches(x, y))
    {
        return;
    }
    const auto &pattern = lightpatterns[LightCase(x, y)];
    for (int32_t dy = -1; dy <= 1; dy++)
    {
        for (int32_t dx = -1; dx <= 1; dx++)
        {
            // Combining bits lets neighbouring lights overlap without one wiping out the other: 5
            // and 9 in the same place give 13. The x coordinate comes first in this index, unlike
            // in the map planes.
            lightmap[(x + dx) * MAPSIZE + (y + dy)] |= pattern[dy + 1][dx + 1];
        }
    }
}

void LightSourceOff(int32_t x, int32_t y)
{
    ClearLightSpread(x, y);
    arealightcount[AreaAtTile(x, y)]--;
}

// Looks at the 3 x 3 tiles around the cell because a light paints exactly that far. It tests
// SF_LIGHTSOURCE, which SwitchableLightOff leaves set, not SF_LIGHTON.
bool LightReachTest(int32_t cx, int32_t cy, int32_t lightx, int32_t lighty)
{
    for (int32_t ty = cy - 1; ty <= cy + 1; ty++)
    {
        for (int32_t tx = cx - 1; tx <= cx + 1; tx++)
        {
            if (!IsInsideMap(tx, ty) || (tx == lightx && ty == lighty))
            {
                continue;
            }
            const static_t *stat = staticat[tx][ty];
            if (stat != nullptr && (stat->flags & SF_LIGHTSOURCE) != 0)
            {
                return true;
            }
        }
    }
    return false;
}

// Combined bits cannot be taken apart again, so a cell is either emptied whole or, when another
// light source is within reach, left as it is.
void ClearLightSpread(int32_t x, int32_t y)
{
    if (!LightMapReaches(x, y))
    {
        return;
    }
    for (int32_t dy = -1; dy <= 1; dy++)
    {
        for (int32_t dx = -1; dx <= 1; dx++)
        {
            if (!LightReachTest(x + dx, y + dy, x, y))
            {
                lightmap[(x + dx) * MAPSIZE + (y + dy)] = 0;
            }
        }
    }
}

// The lit shape is the one after the unlit shape. On and off must alternate for a static, or its
// shape number drifts and the area count goes wrong.
void SwitchableLightOn(static_t *stat)
{
    stat->shapenum++;
    stat->flags |= SF_LIGHTON;
    LightSourceOn(stat->tilex, stat->tiley);
}

void SwitchableLightOff(static_t *stat)
{
    stat->shapenum--;
    stat->flags &= ~SF_LIGHTON;
    LightSourceOff(stat->tilex, stat->tiley);
}

// Adds to the counts that LinkLights set to zero; a second run without that reset would count
// every lit static twice.
void LightUpStatics()
{
    if (lightsourcing == 0)
    {
        return;
    }
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        if ((stat->flags & SF_LIGHTON) != 0)
        {
            LightSourceOn(stat->tilex, stat->tiley);
        }
    }
}

// Decides which lights start lit and ties switchable ones to the touchplate named by their info
// word. Tiles without a static are passed over, whatever their sprite value.
void LinkLights()
{
    memset(arealightcount, 0, sizeof(arealightcount));
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, 5))
            {
                continue;
            }
            static_t *stat = staticat[x][y];
            if (stat == nullptr)
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_SPRITES, x, y);
            if (IsPlainLightValue(v))
            {
                stat->flags |= SF_LIGHTON;
                continue;
            }
            if (!IsSwitchableLightValue(v))
            {
                continue;
            }
            uint16_t info = MapWord(PLANE_INFO, x, y);
            // With no touchplate named, a switchable light stays lit like a plain one.
            if (info == 0)
            {
                stat->flags |= SF_LIGHTON;
                continue;
            }
            // The info word holds the touchplate's tile, x in the high byte and y in the low one:
            // 0x1A2B means x = 26, y = 43.
            int32_t tx = info >> 8;
            int32_t ty = info & 0xFF;
            // The table stores the touchplate number plus one, so that 0 can mean none. That is
            // why n - 1 is kept in the static below.
            int32_t n = IsInsideMap(tx, ty) ? touchplateat[tx][ty] : 0;
            if (n == 0)
            {
                FatalError("tried to link a light at x=%" PRId32 " y=%" PRId32
                           " to a non-existent touchplate",
                           x, y);
            }
            auto object = reinterpret_cast<intptr_t>(stat);
            touchfunc_t on = touchactiontable[TA_SWITCHABLELIGHTON];
            touchfunc_t off = touchactiontable[TA_SWITCHABLELIGHTOFF];
            switch_t *sw = SwitchAt(tx, ty);
            if (sw != nullptr)
            {
                sw->flags |= SWF_TWOWAY;
            }
            stat->linked = n - 1;
            if (sw != nullptr && (sw->flags & SWF_ON) == 0)
            {
                // The light waits, unlit, for the first throw.
                stat->shapenum--;
                // The action named first is the one for the first throw. This light starts dark,
                // so on comes first; the lowered shape number is made good by SwitchableLightOn.
                Link_To_Touchplate(tx, ty, on, off, object, 0);
            }
            else
            {
                // Taken when the switch starts on and also when the touchplate has no switch: the
                // light starts lit, so the first action puts it out.
                Link_To_Touchplate(tx, ty, off, on, object, 0);
                stat->flags |= SF_LIGHTON;
            }
        }
    }
}

void ResetSwitches()
{
    // The flags must be zero before placing starts, because PlaceSwitches and AddSwitch only add
    // bits to them.
    memset(switches, 0, sizeof(switches));
    nextswitch = switches;
}

switch_t *SwitchAt(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return nullptr;
    }
    void *occupant = actorat[x][y];
    // The occupant table holds pointers to different kinds of things. An address inside the switch
    // array is what identifies a switch, so the occupant itself need not be read.
    if (occupant >= static_cast<void *>(switches) &&
        occupant < static_cast<void *>(switches + MAXSWITCHES))
    {
        return static_cast<switch_t *>(occupant);
    }
    return nullptr;
}

void AddSwitch(int32_t x, int32_t y)
{
    if (nextswitch >= switches + MAXSWITCHES)
    {
        FatalError("Too many switches on this level (at most %" PRId32 "): the one at x=%" PRId32
                   " y=%" PRId32 " has no room",
                   MAXSWITCHES, x, y);
    }
    if (touchplatecount >= MAXTOUCHPLATES)
    {
        FatalError("Too many touchplates on this level (at most %" PRId32 ")", MAXTOUCHPLATES);
    }
    // Added to the flags rather than assigned, to keep the SWF_ON and SWF_MASKED bits that
    // PlaceSwitches has already set in this entry.
    nextswitch->flags |= SWF_SWITCH;
    nextswitch->which = WHICH_WALL;
    nextswitch->tilex = static_cast<uint8_t>(x);
    nextswitch->tiley = static_cast<uint8_t>(y);
    touchplateat[x][y] = static_cast<uint8_t>(touchplatecount + 1);
    touchplatecount++;
    actorat[x][y] = nextswitch;
    nextswitch++;
}

// Scans row by row, and this order gives the switches their places in the table and their
// touchplate numbers.
void PlaceSwitches()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, 4))
            {
                continue;
            }
            if (!IsMapSwitchTile(x, y))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_WALLS, x, y);
            bool maskedswitch = v == 157 || v == 175;
            // The flags go into the entry before AddSwitch claims it, so the room is tested here
            // too. When the table is full nothing is written and AddSwitch reports the error.
            if (nextswitch < switches + MAXSWITCHES)
            {
                if (v == SWITCHONVALUE || v == 175)
                {
                    nextswitch->flags |= SWF_ON;
                }
                if (maskedswitch)
                {
                    nextswitch->flags |= SWF_MASKED | SWF_TWOWAY;
                }
            }
            AddSwitch(x, y);
        }
    }
}

void SaveSwitches(uint8_t **block, int32_t *size)
{
    int32_t count = static_cast<int32_t>(nextswitch - switches);
    *size = count * SWITCHRECORDBYTES;
    if (count == 0)
    {
        *block = nullptr;
        return;
    }
    uint8_t *out = static_cast<uint8_t *>(SafeMalloc(*size));
    // Bytes 5 to 7, 10 and 11 of a record carry nothing; clearing the block gives them a fixed
    // value of 0.
    memset(out, 0, *size);
    for (int32_t i = 0; i < count; i++)
    {
        uint8_t *p = out + i * SWITCHRECORDBYTES;
        WriteLE32(p, static_cast<uint32_t>(switches[i].which));
        p[4] = switches[i].flags;
        p[8] = switches[i].tilex;
        p[9] = switches[i].tiley;
    }
    *block = out;
}

// Rebuilds the table, the occupants, the touchplates and the switch pictures from the records. It
// expects tilegrid as the map first sets it up, since the pictures are moved by one from there.
// Touchplates are numbered in record order, and a trailing part of a record is ignored: 30 bytes
// give two switches.
void RestoreSwitches(const uint8_t *block, int32_t size)
{
    int32_t count = size > 0 ? size / SWITCHRECORDBYTES : 0;
    if (count > MAXSWITCHES)
    {
        FatalError("RestoreSwitches: the saved game holds %" PRId32 " switches, more than %" PRId32,
                   count, MAXSWITCHES);
    }
    for (int32_t i = 0; i < count; i++)
    {
        const uint8_t *p = block + i * SWITCHRECORDBYTES;
        switch_t *sw = &switches[i];
        sw->which = ReadLES32(p);
        sw->flags = p[4];
        sw->tilex = p[8];
        sw->tiley = p[9];
        if (sw->tilex >= MAPSIZE || sw->tiley >= MAPSIZE)
        {
            FatalError("RestoreSwitches: switch %" PRId32 " stands at x=%d y=%d, outside the map",
                       i, sw->tilex, sw->tiley);
        }
        int32_t x = sw->tilex;
        int32_t y = sw->tiley;
        actorat[x][y] = sw;
        bool on = (sw->flags & SWF_ON) != 0;
        // A wall of this value starts with the on picture, so only an off switch needs a change,
        // one picture back. The others start off and step forward when on.
        if (MapWord(PLANE_WALLS, x, y) == SWITCHONVALUE)
        {
            if (!on)
            {
                tilegrid[x][y]--;
            }
        }
        else if (on)
        {
            if ((sw->flags & SWF_MASKED) != 0)
            {
                // A masked switch shows its picture through its masked wall, so that is stepped
                // instead of the tile, whose low bits are the wall's index.
                int32_t index = tilegrid[x][y] & TILE_INDEXMASK;
                if (index < maskednum && maskedwalls[index] != nullptr)
                {
                    maskedwalls[index]->above++;
                }
            }
            else
            {
                tilegrid[x][y]++;
            }
        }
        if (touchplatecount >= MAXTOUCHPLATES)
        {
            FatalError("Too many touchplates on this level (at most %" PRId32 ")", MAXTOUCHPLATES);
        }
        touchplateat[x][y] = static_cast<uint8_t>(touchplatecount + 1);
        touchplatecount++;
    }
    nextswitch = switches + count;
}

void ResetAnimatedWalls()
{
    // Only the active mark is cleared; StartAnimatedWall sets all the other fields again.
    for (animwallslot_t &slot : animwallslots)
    {
        slot.active = 0;
    }
}

void StartAnimatedWall(int32_t slot)
{
    animwallslot_t &a = animwallslots[slot];
    const animwalldef_t &def = animwalldefs[slot];
    a.active = 1;
    a.ticcount = static_cast<int8_t>(def.tictime);
    // This is the number of the next frame to show, not of the current one, which is frame 0.
    a.frame = 1;
    a.basetexture = W_GetNumForName(def.firstlump);
    a.texture = a.basetexture;
    // AnimateWalls does nothing in low memory mode, so the later frames would be loaded for no
    // use.
    int32_t frames = InLowMemoryMode() ? 1 : def.numframes;
    for (int32_t i = 0; i < frames; i++)
    {
        AddPreCacheLump(a.basetexture + i, PRECACHE_WALLTAG);
    }
}

bool IsMapSwitchTile(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y) || IsHeaderWord(x, y, 4))
    {
        return false;
    }
    uint16_t v = MapWord(PLANE_WALLS, x, y);
    return (v >= 76 && v <= 79) || v == 157 || v == 175;
}

bool IsAnimatedWallValue(uint16_t v)
{
    for (const animwallvalue_t &row : animwallvalues)
    {
        if (v >= row.low && v <= row.high)
        {
            return true;
        }
    }
    return false;
}

// Tiles with the same wall value share one cell and one slot, so they move in step. The tile's own
// number is replaced by TILE_ANIMATED and the slot, through which the current texture is found.
void PlaceAnimatedWalls()
{
    ResetAnimatedWalls();
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, 4))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_WALLS, x, y);
            for (const animwallvalue_t &row : animwallvalues)
            {
                if (v < row.low || v > row.high)
                {
                    continue;
                }
                int32_t slot = row.slot + (v - row.low);
                int32_t cellindex = row.cell + (v - row.low);
                wallcell_t *cell = &wallcells[cellindex];
                cell->which = WHICH_WALL;
                cell->wallnumber = static_cast<uint16_t>(cellindex);
                if (v == row.hurts)
                {
                    cell->flags |= WALLCELL_HURTS;
                }
                actorat[x][y] = cell;
                StartAnimatedWall(slot);
                tilegrid[x][y] = static_cast<uint16_t>(TILE_ANIMATED | slot);
                break;
            }
        }
    }
}

void AnimateWalls()
{
    if (InLowMemoryMode())
    {
        return;
    }
    for (int32_t i = 0; i < NUMANIMWALLS; i++)
    {
        animwallslot_t &a = animwallslots[i];
        if (a.active == 0)
        {
            continue;
        }
        // The frame changes on the call after the count has reached zero or less. With one tic per
        // call and a tictime of 3, the count goes 3, 2, 1, 0 and the next call changes the
        // picture.
        if (a.ticcount > 0)
        {
            // A long frame is many tics: the count stays within its byte.
            int32_t left = a.ticcount - elapsedtics;
            a.ticcount = static_cast<int8_t>(left < INT8_MIN ? INT8_MIN : left);
            continue;
        }
        const animwalldef_t &def = animwalldefs[i];
        // With four frames the wall shows base + 1, + 2 and + 3 in turn; then frame is 4 and it
        // returns to the base texture.
        if (a.frame < def.numframes)
        {
            a.texture = a.basetexture + a.frame;
            a.frame++;
        }
        else
        {
            a.texture = a.basetexture;
            a.frame = 1;
        }
        int32_t count = a.ticcount;
        // Overdue tics are taken off the next wait, but just one frame is advanced: a count of -7
        // with a tictime of 3 becomes 2.
        while (count <= 0)
        {
            count += def.tictime;
        }
        a.ticcount = static_cast<int8_t>(count);
    }
}

void AdjustLightForArea(int32_t area)
{
    // The area number indexes both arrays, so the shorter one sets the limit.
    constexpr int32_t areas = std::size(arealightcount) < std::size(areatilecount)
                                  ? static_cast<int32_t>(std::size(arealightcount))
                                  : static_cast<int32_t>(std::size(areatilecount));
    if (fogmode || area < 0 || area >= areas)
    {
        return;
    }
    // The more lights for its size, the lower the range. With 8 lights on 128 tiles, 128 / 32 - 2
    // = 2 and (8 - 2) / 2 = 3 steps; with the base range 16 to 31 the targets are 28 for the
    // maximum and 16 + 5 - 3 = 18 for the minimum.
    int32_t steps = (arealightcount[area] - ((areatilecount[area] >> 5) - 2)) >> 1;
    steps = steps < 0 ? 0 : (steps > 5 ? 5 : steps);
    int32_t targetmax = basemaxshade - steps;
    if (targetmax < baseminshade)
    {
        targetmax = baseminshade;
    }
    int32_t targetmin = baseminshade + 5 - steps;
    if (targetmin > targetmax)
    {
        targetmin = targetmax;
    }
    // The two comparisons give 1, 0 or -1, so each end moves by at most one per call and the light
    // fades instead of jumping.
    maxshade += (targetmax > maxshade) - (targetmax < maxshade);
    minshade += (targetmin > minshade) - (targetmin < minshade);
}
