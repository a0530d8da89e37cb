/*
 * Turns the masked wall values and platform codes of a loaded map into wall records, then handles
 * their breaking, animation, active list and saving. Placement scans the wall plane and then the
 * info plane; a record's index in maskedwalls also goes into the tile's tilegrid word, which is
 * how a break finds neighbouring walls. FixMaskedWalls has to run after placement, because it
 * overwrites the wall plane words that placement reads. A break clears flags at once and queues an
 * animation that moves the bottom picture on over later tics. A save holds flags by index alone,
 * so loading places the walls again in the same order and replays the breaks.
 */
#include "world/kv_mwall.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_census.h"
#include "world/kv_setup.h"

// Slots 0 to maskednum - 1 are filled in order of creation. The index identifies a wall in
// tilegrid words, break animations and the save block, so walls must not be reordered or removed
// during a level.
maskedwall_t *maskedwalls[MAXMASKEDWALLS];
int32_t maskednum = 0;
maskedwall_t *activemaskedhead = nullptr, *activemaskedtail = nullptr;
maskedwallanim_t *firstanimmasked = nullptr, *lastanimmasked = nullptr;

namespace
{
// Wall plane word that, under a platform code, selects the metal pictures; PlaceMaskedWalls
// exempts it from its check for a platform on a wall.
constexpr uint16_t METALPLATFORMVALUE = 21;

struct maskedvalue_t
{
    // A wall plane word in maskedvalues, an info plane word in platformcodes.
    uint16_t value;
    int32_t type;
    uint16_t flags;
};

// Some values are the broken form of another: 168 is type 5 with flags 0xB, and 169 is the same
// type with 0x80, exactly the flags that ClearMaskedWallBreakable leaves on a broken 168.
constexpr maskedvalue_t maskedvalues[] = {
    {157, 13, 0x2},  {158, 2, 0xF},    {159, 3, 0xF},    {160, 4, 0xF},  {162, 6, 0x3},
    {163, 6, 0x2},   {164, 7, 0x3},    {165, 7, 0x2},    {166, 8, 0x3},  {167, 8, 0x2},
    {168, 5, 0xB},   {169, 5, 0x80},   {170, 1, 0x60},   {171, 0, 0x42}, {172, 9, 0x80},
    {173, 10, 0x80}, {174, 21, 0x2},   {175, 12, 0x402}, {176, 2, 0x80}, {177, 3, 0x80},
    {178, 4, 0x80},  {179, 11, 0x110},
};

// Platforms by info-plane code.
constexpr maskedvalue_t platformcodes[] = {
    {1, 20, 0x10}, {4, 14, 0x180}, {5, 15, 0x110}, {6, 16, 0x100},
    {7, 17, 0x80}, {8, 18, 0x90},  {9, 19, 0x10},
};

// Pictures of the named types; null is none.
struct namedpictures_t
{
    int32_t type;
    const char *bottom;
    const char *middle;
    const char *above;
};

constexpr namedpictures_t namedpictures[] = {
    {0, "PEEPMASK", "ABOVEM4A", "ABOVEM4"},  {1, "DOGMASK", "ABOVEM9", "ABOVEM4"},
    {2, "MULTI1", "ABOVEM5A", "ABOVEM5"},    {3, "MULTI2", "ABOVEM5B", "ABOVEM5"},
    {4, "MULTI3", "ABOVEM5C", "ABOVEM5"},    {5, "MASKED4", "ABOVEM4A", "ABOVEM4"},
    {6, "MASKED1", "ABOVEM4A", "ABOVEM4"},   {7, "MASKED2", "ABOVEM4A", "ABOVEM4"},
    {8, "MASKED3", "ABOVEM4A", "ABOVEM4"},   {9, "EXITARCH", "ABOVEM4A", "ABOVEM4"},
    {10, "EXITARCA", "ABOVEM4A", "ABOVEM4"}, {11, "RAILING", nullptr, nullptr},
    {21, "ENTRARCH", "ABOVEM4A", "ABOVEM4"},
};

// Pictures of types 12..20 as offsets from "HMSKSTRT", -1 none; plain then metal.
struct platformpictures_t
{
    int32_t bottom, middle, above;
    uint16_t extraflag;
    int32_t metalbottom, metalmiddle, metalabove;
};

// Indexed by type - 12, so the rows must stay in type order without gaps. Types 12 and 13 are
// reached from wall plane values 175 and 157, types 14 to 20 from platform codes.
constexpr platformpictures_t platformpictures[] = {
    {0, 1, 3, 0, 0, 1, 3},                     // 12
    {0, 1, 2, 0, 0, 1, 2},                     // 13
    {-1, -1, 10, 0, -1, -1, 15},               // 14
    {8, -1, -1, MW_ABOVEPLATFORM, 14, -1, -1}, // 15
    {8, -1, 10, MW_ABOVEPLATFORM, 14, -1, 15}, // 16
    {12, 7, 7, 0, -1, 15, 15},                 // 17
    {12, 7, 5, MW_UPPERPLATFORM, -1, 15, -1},  // 18
    {4, 7, 5, MW_UPPERPLATFORM, 14, 15, -1},   // 19
    {4, 7, 5, MW_UPPERPLATFORM, 14, 15, -1},   // 20
};

// A tile outside the map counts as no wall, so callers may ask about neighbours of edge tiles.
bool WallAt(int32_t x, int32_t y)
{
    return IsInsideMap(x, y) && IsWallValue(MapWord(PLANE_WALLS, x, y));
}

// 2 masked wall, 1 wall, 0 open.
int32_t NeighbourClass(int32_t x, int32_t y)
{
    if (IsMaskedWallTile(x, y))
    {
        return 2;
    }
    return WallAt(x, y) ? 1 : 0;
}

uint8_t ChooseOrientation(int32_t x, int32_t y)
{
    return OrientationFromNeighbours(NeighbourClass(x, y - 1), NeighbourClass(x, y + 1),
                                     NeighbourClass(x - 1, y), NeighbourClass(x + 1, y));
}

// Pictures are kept as 16-bit lump numbers with -1 for none, so a lump number above 32767 would
// not survive the cast.
int16_t LumpOrNone(const char *name)
{
    return name != nullptr ? static_cast<int16_t>(W_GetNumForName(name)) : -1;
}

int16_t FromBase(int32_t base, int32_t offset)
{
    return offset >= 0 ? static_cast<int16_t>(base + offset) : -1;
}

// Adds to wall->flags as well as setting pictures, so the caller must store the flags first. The
// extra flag goes to plain platforms; a metal one keeps the flags it was given.
void SetPictures(maskedwall_t *wall, int32_t type, bool metal)
{
    if (type >= 12 && type <= 20)
    {
        // For example, plain type 16 gets bottom base + 8, no middle and above base + 10; its
        // metal form gets base + 14, none and base + 15.
        const platformpictures_t &p = platformpictures[type - 12];
        int32_t base = W_GetNumForName("HMSKSTRT");
        if (metal)
        {
            wall->bottom = FromBase(base, p.metalbottom);
            wall->middle = FromBase(base, p.metalmiddle);
            wall->above = FromBase(base, p.metalabove);
        }
        else
        {
            wall->bottom = FromBase(base, p.bottom);
            wall->middle = FromBase(base, p.middle);
            wall->above = FromBase(base, p.above);
            wall->flags |= p.extraflag;
        }
        return;
    }
    for (const namedpictures_t &p : namedpictures)
    {
        if (p.type == type)
        {
            wall->bottom = LumpOrNone(p.bottom);
            wall->middle = LumpOrNone(p.middle);
            wall->above = LumpOrNone(p.above);
            return;
        }
    }
    FatalError("CreateMaskedWall: there is no masked wall of type %" PRId32 " (at x=%d y=%d)", type,
               wall->tilex, wall->tiley);
}

// Sets TILE_MASKED without TILE_DOOR, which tells a solid wall beside a masked wall from the
// masked wall itself, whose word has both bits. Empty tiles, doors and masked walls are left
// alone.
void MarkBesideWall(int32_t x, int32_t y)
{
    if (IsInsideMap(x, y) && tilegrid[x][y] != 0 && (tilegrid[x][y] & TILE_DOOR) == 0)
    {
        tilegrid[x][y] |= TILE_MASKED;
    }
}

// Skips -1, the missing picture, and 0, which means no side lump.
void PreCacheLump(int32_t lump)
{
    if (lump > 0)
    {
        AddPreCacheLump(lump, PRECACHE_WALLTAG);
    }
}

// Both bits are required: TILE_DOOR alone is not a masked wall, and TILE_MASKED alone is a wall
// beside one. Returns null for these and for an index not yet counted in maskednum.
maskedwall_t *WallOfWord(uint16_t word)
{
    if ((word & (TILE_DOOR | TILE_MASKED)) != (TILE_DOOR | TILE_MASKED))
    {
        return nullptr;
    }
    int32_t index = word & TILE_INDEXMASK;
    return index < maskednum && index < MAXMASKEDWALLS ? maskedwalls[index] : nullptr;
}

// The animation and sound of a wall that has just lost its breakable flag.
void ShowBreak(int32_t index)
{
    const maskedwall_t *wall = maskedwalls[index];
    SpawnAnimatedMaskedWall(index);
    // Breaks replayed from a saved game still get their animation, which brings the picture to its
    // broken state, but make no sound. The position is the tile's centre in 16.16 fixed point:
    // tile 5 gives 5.5.
    if (restoringgame == 0)
    {
        SD_PlayAtSpot(SND_MASKEDWALLBREAK, (wall->tilex << 16) + 0x8000,
                      (wall->tiley << 16) + 0x8000);
    }
}

// Expects a record that is in the list, since a null prev is taken to mean the head and a null
// next the tail. The record itself is not freed.
void UnlinkAnimation(maskedwallanim_t *anim)
{
    if (anim->prev != nullptr)
    {
        anim->prev->next = anim->next;
    }
    else
    {
        firstanimmasked = anim->next;
    }
    if (anim->next != nullptr)
    {
        anim->next->prev = anim->prev;
    }
    else
    {
        lastanimmasked = anim->prev;
    }
}
} // namespace

// Must come before a new level's walls are placed, because CreateMaskedWall appends at maskednum.
void ResetMaskedWalls()
{
    memset(maskedwalls, 0, sizeof(maskedwalls));
    maskednum = 0;
    activemaskedhead = activemaskedtail = nullptr;
    firstanimmasked = lastanimmasked = nullptr;
}

// Appends one wall and points the tile's tilegrid word at it. On a tile that already has a masked
// wall, the earlier record stays in maskedwalls but the word now names the new one.
void CreateMaskedWall(int32_t x, int32_t y, int32_t type, uint16_t flags)
{
    // Stops at 299 walls, so the last slot of the array stays null.
    if (maskednum >= MAXMASKEDWALLS - 1)
    {
        FatalError("Too many masked walls\n");
    }
    auto *wall =
        static_cast<maskedwall_t *>(Z_LevelMalloc(sizeof(maskedwall_t), PU_LEVEL, nullptr));
    if (wall == nullptr)
    {
        FatalError("CreateMaskedWall: Failed on allocation of masked wall %" PRId32, maskednum);
    }
    memset(wall, 0, sizeof(*wall));
    int32_t index = maskednum;
    maskedwalls[index] = wall;
    wall->which = WHICH_MASKEDWALL;
    wall->tilex = static_cast<uint8_t>(x);
    wall->tiley = static_cast<uint8_t>(y);
    wall->vertical = ChooseOrientation(x, y);
    tilegrid[x][y] = static_cast<uint16_t>(TILE_DOOR | TILE_MASKED | index);

    // One sees and shoots through a masked wall, so the areas across it stay joined.
    int32_t ax1 = wall->vertical ? x - 1 : x;
    int32_t ay1 = wall->vertical ? y : y - 1;
    int32_t ax2 = wall->vertical ? x + 1 : x;
    int32_t ay2 = wall->vertical ? y : y + 1;
    // The two tiles looked at lie on either side of the wall: x - 1 and x + 1 for a vertical one,
    // which runs along y. The areas are joined only if both are open, as a wall or another masked
    // wall has no floor area to join here.
    if (NeighbourClass(ax1, ay1) == 0 && NeighbourClass(ax2, ay2) == 0)
    {
        ConnectAreas(AreaAtTile(ax1, ay1), AreaAtTile(ax2, ay2));
    }

    wall->flags = flags;
    bool metal = IsPlatformCode(MapWord(PLANE_INFO, x, y)) &&
                 MapWord(PLANE_WALLS, x, y) == METALPLATFORMVALUE;
    if (metal)
    {
        actorat[x][y] = nullptr;
    }
    SetPictures(wall, type, metal);
    // Type 20 takes its orientation from solid walls alone, replacing the earlier choice. A wall
    // to the north or south wins over one to the west or east.
    if (type == 20)
    {
        if (WallAt(x, y - 1) || WallAt(x, y + 1))
        {
            wall->vertical = 1;
        }
        else if (WallAt(x - 1, y) || WallAt(x + 1, y))
        {
            wall->vertical = 0;
        }
        else
        {
            FatalError("Perpendicular platform used with no wall near it\n");
        }
    }
    // Types 2 to 8 have break frames following their first picture. One placed without the
    // breakable flag starts at the picture where the animation would end, nine lumps on, so it
    // looks already broken.
    if (type >= 2 && type <= 8 && (flags & MW_SHOOTABLE) == 0)
    {
        wall->bottom = static_cast<int16_t>(wall->bottom + MW_BREAKFRAMES);
    }
    // These types show a side lump on the walls at their two ends, which lie along y for a
    // vertical wall and along x otherwise.
    if (type <= 10 || type == 21)
    {
        wall->side = W_GetNumForName("SIDE21");
        if (wall->vertical)
        {
            MarkBesideWall(x, y - 1);
            MarkBesideWall(x, y + 1);
        }
        else
        {
            MarkBesideWall(x - 1, y);
            MarkBesideWall(x + 1, y);
        }
    }

    if ((flags & MW_SHOOTABLE) != 0)
    {
        // Starts at 1 because the first picture is cached with the others below.
        for (int32_t frame = 1; frame < MW_BREAKFRAMES; frame++)
        {
            PreCacheLump(wall->bottom + frame);
        }
        SD_CacheSound(SND_MASKEDWALLBREAK);
    }
    PreCacheLump(wall->side);
    PreCacheLump(wall->bottom);
    PreCacheLump(wall->above);
    PreCacheLump(wall->middle);
    maskednum++;
}

bool IsMaskedWallValue(uint16_t v)
{
    for (const maskedvalue_t &m : maskedvalues)
    {
        if (m.value == v)
        {
            return true;
        }
    }
    return false;
}

bool IsPlatformValue(uint16_t info)
{
    for (const maskedvalue_t &p : platformcodes)
    {
        if (p.value == info)
        {
            return true;
        }
    }
    return false;
}

// A tile can hold two: a masked wall of the wall plane and a platform of the info plane.
int32_t CountMapMaskedWalls()
{
    int32_t count = 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            // Skips the same header words as PlaceMaskedWalls, so the count agrees with the number
            // of walls that placement creates.
            if (!IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                count += IsMaskedWallValue(MapWord(PLANE_WALLS, x, y));
                count += IsPlatformValue(MapWord(PLANE_INFO, x, y));
            }
        }
    }
    return count;
}

// The order, wall plane first and info plane second, both row by row, fixes the wall indices.
// Saved games depend on it, since their flags are matched to walls by index.
void PlaceMaskedWalls()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_WALLS, x, y);
            for (const maskedvalue_t &m : maskedvalues)
            {
                if (m.value == v)
                {
                    CreateMaskedWall(x, y, m.type, m.flags);
                    break;
                }
            }
        }
    }
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            uint16_t info = MapWord(PLANE_INFO, x, y);
            for (const maskedvalue_t &p : platformcodes)
            {
                if (p.value != info)
                {
                    continue;
                }
                uint16_t v = MapWord(PLANE_WALLS, x, y);
                // Wall words 1 to 106 other than 21 conflict with a platform. Masked wall values
                // lie above that range, so such a tile passes and gets a second record, and its
                // tilegrid word then names the platform.
                if (v != 0 && v <= 106 && v != METALPLATFORMVALUE)
                {
                    FatalError("You have what appears to be a platform ontop\n a wall at x=%" PRId32
                               " y=%" PRId32 "\n",
                               x, y);
                }
                CreateMaskedWall(x, y, p.type, p.flags);
                break;
            }
        }
    }
}

// Gives each wall an area number, borrowing an area code from a neighbour where the tile has none.
// The tiles the wall faces are tried before those in line with it.
void FixMaskedWalls()
{
    static constexpr int32_t verticalorder[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    static constexpr int32_t horizontalorder[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int32_t i = 0; i < maskednum; i++)
    {
        maskedwall_t *wall = maskedwalls[i];
        int32_t x = wall->tilex;
        int32_t y = wall->tiley;
        uint16_t &code = MapWord(PLANE_WALLS, x, y);
        if (!IsAreaCode(code))
        {
            const auto &order = wall->vertical ? verticalorder : horizontalorder;
            bool found = false;
            for (const auto &step : order)
            {
                int32_t nx = x + step[0];
                int32_t ny = y + step[1];
                if (IsInsideMap(nx, ny) && IsAreaCode(MapWord(PLANE_WALLS, nx, ny)))
                {
                    // Writes through the reference into the wall plane, so the masked wall value
                    // is gone afterwards. Walls later in the array can in turn borrow from this
                    // tile, and a second wall on the same tile finds the code already there.
                    code = MapWord(PLANE_WALLS, nx, ny);
                    found = true;
                    break;
                }
            }
            if (!found)
            {
                FatalError("FixMaskedWalls: Couldn't fix up area at x=%" PRId32 " y=%" PRId32 "\n",
                           x, y);
            }
        }
        wall->areanumber = static_cast<uint8_t>(AreaFromCode(code));
    }
}

// Changes flags only; the animation and sound are left to ShowBreak. A wall with flags 0xB ends
// with 0x80, no longer blocking and passable at the bottom, while one with 0x3 ends with 0x2 and
// still blocks.
int32_t ClearMaskedWallBreakable(maskedwall_t *wall)
{
    if ((wall->flags & MW_SHOOTABLE) == 0)
    {
        return 0;
    }
    wall->flags &= static_cast<uint16_t>(~MW_SHOOTABLE);
    if ((wall->flags & MW_BLOCKINGCHANGES) != 0)
    {
        wall->flags &= static_cast<uint16_t>(~(MW_BLOCKINGCHANGES | MW_BLOCKING));
        wall->flags |= MW_BOTTOMPASSABLE;
    }
    return 1;
}

int32_t BreakMaskedWall(int32_t index)
{
    if (index < 0 || index >= maskednum || maskedwalls[index] == nullptr)
    {
        return 0;
    }
    maskedwall_t *wall = maskedwalls[index];
    bool multi = (wall->flags & MW_MULTI) != 0;
    if (ClearMaskedWallBreakable(wall) == 0)
    {
        return 0;
    }
    ShowBreak(index);
    if (!multi)
    {
        return 1;
    }
    // A multi wall takes its whole run with it, followed along y for a vertical wall and along x
    // otherwise, first in the positive direction and then in the negative.
    int32_t dx = wall->vertical ? 0 : 1;
    int32_t dy = wall->vertical ? 1 : 0;
    for (int32_t sign = 1; sign >= -1; sign -= 2)
    {
        int32_t x = wall->tilex + sign * dx;
        int32_t y = wall->tiley + sign * dy;
        while (IsInsideMap(x, y))
        {
            maskedwall_t *next = WallOfWord(tilegrid[x][y]);
            // The run ends at the first tile without a multi wall. MW_MULTI survives a break, so a
            // wall broken earlier does not end it; it is passed over without a second animation.
            if (next == nullptr || (next->flags & MW_MULTI) == 0)
            {
                break;
            }
            if (ClearMaskedWallBreakable(next) != 0)
            {
                ShowBreak(tilegrid[x][y] & TILE_INDEXMASK);
            }
            x += sign * dx;
            y += sign * dy;
        }
    }
    return 1;
}

void SpawnAnimatedMaskedWall(int32_t index)
{
    auto *anim =
        static_cast<maskedwallanim_t *>(Z_LevelMalloc(sizeof(maskedwallanim_t), PU_LEVEL, nullptr));
    if (anim == nullptr)
    {
        FatalError("SpawnAnimatedMaskedWall: Failed on allocation of animated masked wall");
    }
    anim->index = static_cast<uint16_t>(index);
    anim->frames = MW_BREAKFRAMES;
    anim->ticcount = MW_BREAKTICS;
    anim->next = nullptr;
    anim->prev = lastanimmasked;
    if (lastanimmasked != nullptr)
    {
        lastanimmasked->next = anim;
    }
    else
    {
        firstanimmasked = anim;
    }
    lastanimmasked = anim;
}

void StepAnimatedMaskedWalls()
{
    maskedwallanim_t *next;
    for (maskedwallanim_t *anim = firstanimmasked; anim != nullptr; anim = next)
    {
        // Read ahead because the record may be freed below.
        next = anim->next;
        maskedwall_t *wall = anim->index < maskednum ? maskedwalls[anim->index] : nullptr;
        // Counted in 32 bits: a long frame is many tics.
        int32_t tics = anim->ticcount - elapsedtics;
        // Catches up on several frames at once. With ticcount 3 and 7 elapsed tics the count is
        // -4, then -1, then 2: two pictures on, with 2 tics kept.
        while (tics < 0 && anim->frames > 0)
        {
            tics += MW_BREAKTICS;
            anim->frames--;
            if (wall != nullptr)
            {
                wall->bottom++;
            }
        }
        // While frames remain the value is between 0 and 3, so it fits in 8 bits. A larger
        // negative remainder can occur only when the frames have run out, and that record is freed
        // next.
        anim->ticcount = static_cast<int8_t>(tics);
        if (anim->frames == 0 || wall == nullptr)
        {
            UnlinkAnimation(anim);
            Z_Free(anim);
        }
    }
}

// The wall must not be in the list already, because its links are overwritten. MW_ACTIVE is not
// touched here or in RemoveFromActiveMaskedWalls.
void AddToActiveMaskedWalls(maskedwall_t *wall)
{
    wall->next = nullptr;
    wall->prev = activemaskedtail;
    if (activemaskedtail != nullptr)
    {
        activemaskedtail->next = wall;
    }
    else
    {
        activemaskedhead = wall;
    }
    activemaskedtail = wall;
}

// The comparisons with head and tail mean that a wall with null links that is not in the list
// leaves both ends as they are.
void RemoveFromActiveMaskedWalls(maskedwall_t *wall)
{
    if (wall->prev != nullptr)
    {
        wall->prev->next = wall->next;
    }
    else if (activemaskedhead == wall)
    {
        activemaskedhead = wall->next;
    }
    if (wall->next != nullptr)
    {
        wall->next->prev = wall->prev;
    }
    else if (activemaskedtail == wall)
    {
        activemaskedtail = wall->prev;
    }
    wall->next = wall->prev = nullptr;
}

// Reads the info plane, which FixMaskedWalls leaves intact. Codes 1, 8 and 9 are the types with
// MW_UPPERPLATFORM in their plain form, 5 and 6 those with MW_ABOVEPLATFORM; codes 4 and 7 do not
// change the standing height.
int32_t PlatformHeight(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return groundz;
    }
    switch (MapWord(PLANE_INFO, x, y))
    {
    case 1:
    case 8:
    case 9:
        return -10;
    case 5:
    case 6:
        return groundz - 64;
    default:
        return groundz;
    }
}

void SaveMaskedWallBlock(uint8_t **block, int32_t *size)
{
    // Without walls a small block is still allocated, so the caller has something to free in
    // either case.
    if (maskednum == 0)
    {
        *block = static_cast<uint8_t *>(SafeMalloc(16));
        *size = 0;
        return;
    }
    *size = maskednum * 2;
    *block = static_cast<uint8_t *>(SafeMalloc(*size));
    for (int32_t i = 0; i < maskednum; i++)
    {
        WriteLE16(*block + 2 * i, maskedwalls[i]->flags);
    }
}

void LoadMaskedWallBlock(const uint8_t *block, int32_t size)
{
    // Placed even for an empty block: a level with masked walls refuses it below.
    PlaceMaskedWalls();
    // Has to follow placement, which still needs the masked wall values that this replaces with
    // area codes.
    FixMaskedWalls();
    int32_t num = size / 2;
    // Odd sizes are tested separately because the division would hide them: 7 bytes would pass as
    // three walls.
    if (size < 0 || size % 2 != 0 || num != maskednum)
    {
        FatalError("Different number of Masked Walls when trying to load a game\nmaskednum=%" PRId32
                   " num=%" PRId32,
                   maskednum, num);
    }
    for (int32_t i = 0; i < num; i++)
    {
        // Breaking one wall of a multi run also breaks its neighbours, so when their own index
        // comes up the breakable bit is already gone and they are not broken twice.
        uint16_t saved = ReadLE16(block + 2 * i);
        // Only a lost breakable bit means a break: the active bit and a switch's state also
        // differ from a fresh placement.
        if ((maskedwalls[i]->flags & MW_SHOOTABLE) != 0 && (saved & MW_SHOOTABLE) == 0)
        {
            BreakMaskedWall(i);
        }
    }
    for (int32_t i = 0; i < maskednum; i++)
    {
        if ((maskedwalls[i]->flags & MW_SWITCHON) != 0)
        {
            maskedwalls[i]->above = static_cast<int16_t>(maskedwalls[i]->above - 1);
        }
    }
}
