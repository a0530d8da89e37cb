/*
 * Gathers masked walls, statics and actors into the frame's list of visible records, has the list
 * ordered, and draws each record by its kind. A collector fills the record at visnext in place,
 * and AdvanceVisible alone keeps it, so a rejected candidate is simply overwritten by the next
 * one. The collectors read tilevisible and the segment drawers read wallposts, so both must
 * already hold the current frame's walls. Records already in the list when collection starts are
 * ordered and drawn with the new ones. The fields h1, h2 and x change meaning with the kind, so a
 * collector and the drawer of its kind must agree on them.
 */
#include "view/kv_sprite.h"

#include <cinttypes>
#include <cstdio>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_drawn.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

uint8_t picturepastspritessaid = 0;

namespace
{
// Screen columns beyond this are far outside every view; keeps x << 16 inside 64 bits' reach.
constexpr int64_t MAXSPRITESCREENX = 0x100000;

// Positions come from saved games too; their differences wrap as on the original machine.
int32_t Sub32(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the subtraction is done unsigned: 0x7FFFFFFF less -1
    // gives -0x80000000.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A direction outside 0..NODIR8 takes the NODIR8 entry instead of reading beside the table.
int32_t Dir8Angle(int32_t dir)
{
    return dirangle8[dir >= 0 && dir <= NODIR8 ? dir : NODIR8];
}

// The same guard as Dir8Angle, for the sixteen-direction table.
int32_t Dir16Angle(int32_t dir)
{
    return dirangle16[dir >= 0 && dir <= NODIR16 ? dir : NODIR16];
}

// The 3 x 3 block of tiles around a tile, clipped to the map.
bool AnyTileVisibleAround(int32_t tilex, int32_t tiley)
{
    // Only the object's own tile is known here, but its picture can reach into the neighbours, so
    // one visible tile in the block is enough to keep it.
    for (int32_t x = tilex - 1; x <= tilex + 1; x++)
    {
        if (x < 0 || x >= MAPSIZE)
        {
            continue;
        }
        for (int32_t y = tiley - 1; y <= tiley + 1; y++)
        {
            if (y >= 0 && y < MAPSIZE && tilevisible[x][y] != 0)
            {
                return true;
            }
        }
    }
    return false;
}

// The five height frames of the floating kinds, by eye height over the object.
int32_t FiveBandFrame(int32_t z)
{
    // The bands are centred on an eye 32 above the object. An eye 40 above gives d = 8 and the
    // level frame 2, 120 above gives 88 and frame 0, and 60 below gives -92 and frame 4.
    int32_t d = Sub32(Sub32(steadyviewz, z), 32);
    if (d > 72)
    {
        return 0;
    }
    if (d > 24)
    {
        return 1;
    }
    if (d >= -24)
    {
        return 2;
    }
    if (d >= -72)
    {
        return 3;
    }
    return 4;
}

// Both ends are excluded, so a shape number of 0, which lands on firstshapelump itself, does not
// pass.
bool IsSpriteLump(int32_t lump)
{
    return lump > firstshapelump && lump < lastshapelump;
}

// Used for statics, where a bad picture ends in FatalError. CollectActors makes the same test but
// skips the actor instead.
void CheckShapeRange(int32_t lump)
{
    if (!IsSpriteLump(lump))
    {
        FatalError("actor shapenum %d out of range (%d-%d)", static_cast<int>(lump),
                   static_cast<int>(firstshapelump), static_cast<int>(lastshapelump));
    }
}

// Advances visnext past the record just filled. A full list keeps the nearest objects: the
// record in the overflow slot replaces the farthest one when it is nearer.
void AdvanceVisible()
{
    // The overflow slot is a real record behind the counted ones, so a collector can fill visnext
    // even when the list is full. visnext then stays on that slot, and the slot is never part of
    // the count.
    visobj_t *overflow = VisOverflowSlot();
    if (visnext < overflow)
    {
        visnext++;
        return;
    }
    visobj_t *farthest = vislist;
    for (visobj_t *v = vislist + 1; v < overflow; v++)
    {
        // A larger scale means nearer, so the smallest scale is the farthest record.
        if (v->scale < farthest->scale)
        {
            farthest = v;
        }
    }
    // On equal scales the record already listed stays.
    if (overflow->scale > farthest->scale)
    {
        *farthest = *overflow;
    }
}

// Puts every masked wall on a visible tile into the list. It needs no scale test like the
// sprites', since ProjectWallSegment decides whether the segment is visible.
void CollectMaskedWalls()
{
    for (maskedwall_t *wall = activemaskedhead; wall != nullptr; wall = wall->next)
    {
        if (wall->tilex >= MAPSIZE || wall->tiley >= MAPSIZE ||
            tilevisible[wall->tilex][wall->tiley] == 0)
        {
            continue;
        }
        // Marked before the projection, so the tile counts as seen even when its segment is then
        // rejected.
        mapseen[wall->tilex][wall->tiley] = 1;
        visobj_t *v = visnext;
        // The slot may still hold the texture range of a rejected candidate, so it is cleared
        // before projecting.
        v->texstart = 0;
        v->texend = 0;
        bool visible;
        if (wall->vertical != 0)
        {
            // The wall stands in the middle of its tile. Its ends are passed left to right as the
            // viewer sees them, so they swap with the side the viewer is on: looking toward larger
            // x, the smaller y is on the left.
            int32_t x = (wall->tilex << 16) + 0x8000;
            int32_t y0 = wall->tiley << 16;
            visible = viewx < x ? ProjectWallSegment(x, y0, x, y0 + 0xFFFF, v)
                                : ProjectWallSegment(x, y0 + 0xFFFF, x, y0, v);
        }
        else
        {
            // Here the order is the other way round: looking toward larger y, the larger x is on
            // the left.
            int32_t y = (wall->tiley << 16) + 0x8000;
            int32_t x0 = wall->tilex << 16;
            visible = viewy < y ? ProjectWallSegment(x0 + 0xFFFF, y, x0, y, v)
                                : ProjectWallSegment(x0, y, x0 + 0xFFFF, y, v);
        }
        if (!visible)
        {
            continue;
        }
        // For this kind lump, lump2 and x are the bottom, middle and topmost pictures, not a
        // sprite and its screen column. A negative number means that part has no picture.
        v->lump = wall->bottom;
        v->lump2 = wall->middle;
        v->x = wall->above;
        v->kind = VIS_MASKEDWALL;
        // Platforms seen from above show the picture after their upper or lower one.
        if ((wall->flags & MW_UPPERPLATFORM) != 0 && steadyviewz > 64)
        {
            // Without this test an absent picture, -1, would become lump 0 and be drawn.
            if (v->x >= 0)
            {
                v->x++;
            }
        }
        else if ((wall->flags & MW_ABOVEPLATFORM) != 0 && steadyviewz > levelmaxz - 32)
        {
            if (v->lump >= 0)
            {
                v->lump++;
            }
        }
        AdvanceVisible();
    }
}

// Colour numbers come from object and player records, so both the range and the presence of the
// table are tested before it is used.
bool ValidColourMap(int32_t index)
{
    return index >= 0 && index < NUMPLAYERCOLORMAPS && playercolormaps[index] != nullptr;
}

// Works out picture, shade and height for each active static. Frame offsets are added to the lump
// one after another, and only the final number is checked.
void CollectStatics()
{
    for (static_t *stat = activestatichead; stat != nullptr; stat = stat->nextactive)
    {
        if (stat->shapenum == -1)
        {
            continue;
        }
        int32_t lump = stat->shapenum + firstshapelump;
        if (!AnyTileVisibleAround(stat->tilex, stat->tiley))
        {
            stat->flags &= ~SF_VISIBLE;
            continue;
        }
        visobj_t *v = visnext;
        // For sprites x receives the screen column. A static that is too near, behind or too small
        // leaves the slot to the next candidate.
        if (!ProjectSpritePoint(stat->x, stat->y, &v->x, v) || v->scale < MINSPRITESCALE)
        {
            continue;
        }
        stat->flags |= SF_SEEN | SF_VISIBLE;
        if ((stat->flags & SF_ROTATING) != 0)
        {
            lump += StaticViewFrame(stat);
        }
        int32_t bright = (stat->flags & SF_BRIGHT) != 0 ? 1 : 0;
        // The first matching case wins: translucent, then fading, then vexil. h2 carries the
        // translucency level for VIS_TRANSLUCENT and the fill value for VIS_SOLID.
        if ((stat->flags & SF_TRANSLUCENT) != 0)
        {
            v->kind = VIS_TRANSLUCENT;
            v->h2 = (stat->flags & SF_FLICKERING) != 0 ? flickerlevel : STATICTRANSLEVEL;
            PickSpriteShade(stat->x, stat->y, v, 0, bright);
        }
        else if ((stat->flags & SF_FADING) != 0)
        {
            v->kind = VIS_SOLID;
            // hitpoints serves two purposes in these branches: the h2 value of a fading static,
            // and the colour map index of an SF_VEXIL one. The fading branch picks no shade row.
            v->h2 = stat->hitpoints;
        }
        else if ((stat->flags & SF_VEXIL) != 0 && ValidColourMap(stat->hitpoints))
        {
            v->kind = VIS_SPRITE;
            PickRemappedSpriteShade(stat->x, stat->y, v, 0, stat->hitpoints, bright);
        }
        else
        {
            v->kind = VIS_SPRITE;
            PickSpriteShade(stat->x, stat->y, v, 0, bright);
        }
        // The placement uses viewz, while the choice of a height frame below reads steadyviewz.
        v->h1 = Sub32(viewz, stat->z);
        if (stat->itemnumber != -1 && (stat->flags & SF_HEIGHTFRAMES) != 0)
        {
            if (stat->itemnumber == HEIGHTFRAMEDITEM)
            {
                lump += FiveBandFrame(stat->z);
            }
            else if (Sub32(steadyviewz, stat->z) < -16)
            {
                // These kinds have two height frames, and the second shows when the eye is more
                // than 16 below the object.
                lump += 1;
            }
        }
        CheckShapeRange(lump);
        v->lump = lump;
        AdvanceVisible();
    }
}

// The uniform colour of a player actor, -1 when its records do not give a usable one.
int32_t PlayerColourMap(const actor_t *actor)
{
    // For a player actor counter is the index into playerstates. It is checked because a bad one
    // would read outside the array.
    int32_t player = actor->counter;
    if (player < 0 || player >= MAXPLAYERS)
    {
        return -1;
    }
    int32_t colour = playerstates[player].uniformcolor;
    return ValidColourMap(colour) ? colour : -1;
}

// Chooses the shade, and for a player in god mode also replaces kind and h2. The caller must
// therefore set its own kind and h2 before calling.
void PickActorShade(actor_t *actor, visobj_t *v, int32_t clock)
{
    int32_t bright = (actor->flags & FL_BRIGHT) != 0 ? 1 : 0;
    if (actor->obclass == player)
    {
        if ((actor->flags & FL_GODMODE) != 0)
        {
            v->kind = VIS_SOLID;
            // The low three clock bits step the value through 0xF0..0xF7, so the figure shimmers
            // as the clock runs.
            v->h2 = 0xF0 + (clock & 7);
            return;
        }
        // Until the actor is materialised, or when its colour is unusable, it gets the ordinary
        // shading.
        int32_t colour = (actor->flags & FL_MATERIALISED) != 0 ? PlayerColourMap(actor) : -1;
        if (colour >= 0)
        {
            PickRemappedSpriteShade(actor->x, actor->y, v, 0, colour, bright);
        }
        else
        {
            PickSpriteShade(actor->x, actor->y, v, 0, bright);
        }
        return;
    }
    if (actor->obclass >= b_corvel && actor->obclass <= b_darkmonk && actorvars != nullptr &&
        actorvars->specialmaprow != 0)
    {
        // Rows are numbered from 1 because 0 means no special row, so row 3 starts at byte 512. A
        // number past the table falls through to the ordinary shade.
        int32_t row = actorvars->specialmaprow;
        if (row >= 1 && row <= specialmaprows && specialmaps != nullptr)
        {
            v->shade = specialmaps + (row - 1) * 256;
            return;
        }
    }
    // Only this call passes a real direction. Players and statics pass 0.
    PickSpriteShade(actor->x, actor->y, v, actor->movedir, bright);
}

// Follows the same steps as CollectStatics, but a bad picture only drops the one actor, and the
// seen flags are set last, once the record is kept.
void CollectActors()
{
    // While the local player has this flag, every other actor that gets listed is drawn solid, in
    // a value that follows the clock.
    bool distorted = localplayer != nullptr && (localplayer->flags & FL_SHROOMS) != 0;
    for (actor_t *actor = activehead; actor != nullptr; actor = actor->activenext)
    {
        // The screen splat is drawn over the view by the frame driver, never as a sprite.
        if (actor == localplayer || actor == screensplat || actor->shapenum == -1)
        {
            continue;
        }
        int32_t lump = actor->shapenum + firstshapelump;
        if (!AnyTileVisibleAround(actor->tilex, actor->tiley))
        {
            actor->flags &= ~FL_VISIBLE;
            continue;
        }
        visobj_t *v = visnext;
        // Rejection leaves the slot unused, so whatever the projection wrote there does no harm.
        if (!ProjectSpritePoint(actor->x, actor->y, &v->x, v) || v->scale < MINSPRITESCALE)
        {
            continue;
        }
        if (actor->state != nullptr && actor->state->rotate != 0)
        {
            lump += ActorViewFrame(actor);
        }
        int32_t clock = ReadGameClock();
        v->kind = VIS_SPRITE;
        if (distorted)
        {
            v->kind = VIS_SOLID;
            v->h2 = clock & 0xFF;
        }
        // Must follow the kind set above: for a player in god mode it overrides even the distorted
        // look.
        PickActorShade(actor, v, clock);
        v->h1 = Sub32(viewz, actor->z);
        if (actor->obclass == diskobj)
        {
            lump += FiveBandFrame(actor->z);
        }
        else if (actor->obclass == pillar && Sub32(steadyviewz, actor->z) < -16)
        {
            lump += 1;
        }
        // An actor restored with a picture past the sprites is passed over rather than drawn.
        if (!IsSpriteLump(lump))
        {
            if (!picturepastspritessaid)
            {
                picturepastspritessaid = 1;
                printf("A %s at x=%" PRId32 " y=%" PRId32 " shows lump %" PRId32 ", which is no "
                       "sprite, as its saved game left it: it is not drawn\n",
                       ClassName(actor->obclass), actor->tilex, actor->tiley, lump);
            }
            // Leaves before AdvanceVisible, so the half-filled record is reused and the actor's
            // flags stay as they were.
            continue;
        }
        v->lump = lump;
        AdvanceVisible();
        // Set even when a full list dropped the record in AdvanceVisible: the flags tell that the
        // actor is in view, not that it was drawn.
        actor->flags |= FL_SEEN | FL_VISIBLE;
    }
}

// Column walk of a wall segment with the perspective-correct texture stepping of the door
// merge: calls draw(screen column, height, shape column) for every column on screen where the
// segment is at least as near as the wall post.
template <typename Draw> void WalkSegmentColumns(const visobj_t *v, Draw draw)
{
    // Heights run evenly across the screen but texture columns do not, so the column is a quotient
    // of two linear terms, num and den. The ends' depths go as 1 / height. Example: h1 = 64, h2 =
    // 128, n = 64, texture range 0 to 0x10000. Halfway, num / den is 2730, which is column 42 and
    // not 32, because the far half of the segment takes up less of the screen. The divisions need
    // h1, h2 and n above zero, which SegmentIsEmpty assures.
    int64_t n = static_cast<int64_t>(v->x2) - v->x1 + 1;
    int64_t i1 = 0x400000 / v->h1;
    int64_t i2 = 0x400000 / v->h2;
    // The height is stepped with 8 fraction bits. Adding 128 rounds the difference before it is
    // divided.
    int64_t dh = ((static_cast<int64_t>(v->h2) - v->h1) * 256 + 128) / n;
    int64_t num = 0;
    int64_t dnum = (i1 * (static_cast<int64_t>(v->texend) - v->texstart)) >> 4;
    int64_t den = i2 * n;
    int64_t dden = i1 - i2;
    int64_t h = static_cast<int64_t>(v->h1) * 256;
    // An end beside a view edge the rays run along is left far off screen: step past it at
    // once, as the merge does.
    int32_t first = v->x1;
    if (first < 0)
    {
        num += dnum * -static_cast<int64_t>(first);
        den += dden * -static_cast<int64_t>(first);
        h += dh * -static_cast<int64_t>(first);
        first = 0;
    }
    int32_t last = v->x2 < viewwidth - 1 ? v->x2 : viewwidth - 1;
    for (int32_t c = first; c <= last; c++, num += dnum, den += dden, h += dh)
    {
        // i2 is 0 when h2 is above 0x400000, and den can then start at zero. Such a column is
        // skipped rather than divided by.
        if (den == 0)
        {
            continue;
        }
        int64_t height = h >> 8;
        // A taller wall post is nearer and hides the segment, and on a tie the segment is drawn.
        // The upper limit keeps height << 4 in SetSegmentColumn inside 32 bits.
        if (height < wallposts[c].height || height <= 0 || height > (INT32_MAX >> 4))
        {
            continue;
        }
        // texstart loses 4 bits and the sum another 6, so a full tile of 0x10000 spans 64 columns.
        // Only negative columns are dropped here, so the callers must compare with the width of
        // their pictures.
        int64_t column = (num / den + (v->texstart >> 4)) >> 6;
        if (column < 0)
        {
            continue;
        }
        draw(c, static_cast<int32_t>(height), column);
    }
}

// Scale, step and rows of one segment column whose shape's top sits topoffset above the ground.
void SetSegmentColumn(int32_t height, int32_t topoffset)
{
    // height must be positive, as the column walk guarantees, or the division below fails. A
    // height of 4096 gives colscale 0x10000, one row per texel, and a colstep of 65535.
    colscale = height << 4;
    colstep = static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(colscale));
    coltexmid = ((static_cast<int64_t>(viewz) - groundz + topoffset) << 16) + 0x8000;
    coltopfrac = viewcenteryfrac - ((coltexmid * colscale + 0x8000) >> 16);
}

// Must be asked before WalkSegmentColumns, which divides by h1, h2 and the column count.
bool SegmentIsEmpty(const visobj_t *v)
{
    return v->h1 <= 0 || v->h2 <= 0 || v->x2 - v->x1 + 1 <= 0;
}

// The pictures of a segment are cached with the static tag while it is drawn, so that caching
// one cannot purge another; afterwards they become purgeable again.
void ReleaseLump(const void *data)
{
    // An absent picture arrives here as null, so callers can release all their pointers without
    // testing them.
    if (data != nullptr)
    {
        Z_RetagBlock(const_cast<void *>(data), PU_CACHE);
    }
}
} // namespace

// Turns the offset from the eye into depth along the view and lateral distance across it. When it
// returns false, neither screenx nor v has been written.
bool ProjectSpritePoint(int32_t x, int32_t y, int32_t *screenx, visobj_t *v)
{
    int32_t dx = Sub32(x, viewx);
    int32_t dy = Sub32(y, viewy);
    int32_t depth = Sub32(FixedMulRound(dx, viewcos), FixedMulRound(dy, viewsin));
    // Also keeps both divisions below away from zero and negative depths.
    if (depth < MINSPRITEDEPTH)
    {
        return false;
    }
    int64_t lateral = static_cast<int64_t>(FixedMulRound(dx, viewsin)) + FixedMulRound(dy, viewcos);
    // With projscale 160 and centre 160, a point two tiles deep and one tile to the right lands on
    // column 80 + 160 = 240. The product needs 64 bits.
    int64_t sx = lateral * projscale / depth + viewcenterx;
    sx = sx < -MAXSPRITESCREENX ? -MAXSPRITESCREENX
                                : (sx > MAXSPRITESCREENX ? MAXSPRITESCREENX : sx);
    *screenx = static_cast<int32_t>(sx);
    // Scale is inverse to depth. The smallest depth allowed keeps the quotient within int32_t for
    // any 32-bit wallheightscale.
    v->scale = static_cast<int32_t>(wallheightscale / static_cast<uint32_t>(depth));
    return true;
}

// A full turn is 2048 units. The bearing from the player to the static is turned half round and
// the static's own facing is taken off. Adding 128, half a 256-unit sector, centres frame 0 on its
// direction: a difference of -100 gives 28 and frame 0, one of 150 gives 278 and frame 1.
int32_t StaticViewFrame(const static_t *stat)
{
    int32_t px = localplayer != nullptr ? localplayer->x : viewx;
    int32_t py = localplayer != nullptr ? localplayer->y : viewy;
    int32_t n =
        ApproxAngle(Sub32(stat->x, px), Sub32(py, stat->y)) - 1024 - Dir8Angle(stat->frame) + 128;
    return (n & 2047) / 256;
}

// Must only be added for states that rotate. The bearing is taken from the local player, or from
// the view position when there is none.
int32_t ActorViewFrame(const actor_t *actor)
{
    int32_t r = actor->state != nullptr ? actor->state->rotate : 0;
    int32_t px = localplayer != nullptr ? localplayer->x : viewx;
    int32_t py = localplayer != nullptr ? localplayer->y : viewy;
    int32_t n = ApproxAngle(Sub32(actor->x, px), Sub32(py, actor->y));
    int32_t c = actor->obclass;
    // The class number decides the facing: 39 and up and missiles use angle without the half turn,
    // 18 to 38 use angle with it, and lower classes use movedir. Renumbering the classes would
    // change these groups.
    if (c >= 39 || c == missile)
    {
        n -= actor->angle;
    }
    else if (c >= 18)
    {
        n = n - 1024 - actor->angle;
    }
    else
    {
        n = n - 1024 - (r == 16 ? Dir16Angle(actor->movedir) : Dir8Angle(actor->movedir));
    }
    // Half a sector is added so that each frame is centred on its direction: 128 for eight frames,
    // 64 for sixteen. Other rotate values get no centring.
    if (r == 1)
    {
        n += 128;
    }
    else if (r == 16)
    {
        n += 64;
    }
    // Brings negative sums into 0..2047 too, so the divisions below cannot give a negative frame.
    n &= 2047;
    if (r == 2)
    {
        // Only two views, whose pictures lie four apart: n = 1500 gives 4 and n = 500 gives 0.
        return (n / 1024) * 4;
    }
    if (r == 16)
    {
        return n / 128;
    }
    return n / 256;
}

// Stacks the pictures floor by floor in each column: bottom once, middle for the floors between,
// above for the topmost. Any of the three may be missing.
void DrawMaskedWallSegment(visobj_t *v)
{
    renderstage = 19;
    if (SegmentIsEmpty(v))
    {
        return;
    }
    const shape_t *middle = v->lump2 >= 0 ? CacheShape(v->lump2, PU_STATIC) : nullptr;
    const shape_t *above = v->x >= 0 ? CacheShape(v->x, PU_STATIC) : nullptr;
    const transshape_t *bottom = v->lump >= 0 ? CacheTransShape(v->lump, PU_STATIC) : nullptr;
    // One offset places the whole stack, taken from the first picture present in the order bottom,
    // above, middle.
    int32_t topoffset = bottom != nullptr   ? bottom->topoffset
                        : above != nullptr  ? above->topoffset
                        : middle != nullptr ? middle->topoffset
                                            : 0;
    if (bottom != nullptr || above != nullptr || middle != nullptr)
    {
        WalkSegmentColumns(
            v,
            [&](int32_t c, int32_t height, int64_t column)
            {
                // Resets the column globals for every column, since the floor steps below change
                // them.
                SetSegmentColumn(height, topoffset);
                PickPostShade(height);
                uint8_t *dest = drawbuffer + c;
                if (bottom != nullptr && column < bottom->width)
                {
                    DrawTransPost(ShapeColumnPosts(bottom, TRANSSHAPEHEADERBYTES,
                                                   static_cast<int32_t>(column)),
                                  dest, bottom->translevel + 8);
                }
                // With four floors this runs twice, between the bottom and the topmost picture.
                // The position moves up 64 units even when there is no middle picture to draw, so
                // the topmost one keeps its floor.
                for (int32_t floor = 0; floor < levelfloors - 2; floor++)
                {
                    coltopfrac -= static_cast<int64_t>(colscale) * 64;
                    coltexmid += 64 << 16;
                    if (middle != nullptr && column < middle->width)
                    {
                        DrawScaledPost(ShapeColumnPosts(middle, SHAPEHEADERBYTES,
                                                        static_cast<int32_t>(column)),
                                       dest);
                    }
                }
                // On a single-floor level only the bottom picture is drawn.
                if (levelfloors > 1)
                {
                    coltopfrac -= static_cast<int64_t>(colscale) * 64;
                    coltexmid += 64 << 16;
                    if (above != nullptr && column < above->width)
                    {
                        DrawScaledPost(
                            ShapeColumnPosts(above, SHAPEHEADERBYTES, static_cast<int32_t>(column)),
                            dest);
                    }
                }
            });
    }
    ReleaseLump(middle);
    ReleaseLump(above);
    ReleaseLump(bottom);
}

// Draws the door shape on the ground floor and, on levels with more floors, one wall texture over
// everything above it.
void DrawTallDoor(visobj_t *v)
{
    renderstage = 18;
    if (SegmentIsEmpty(v))
    {
        return;
    }
    const shape_t *door = CacheShape(v->lump, PU_STATIC);
    const uint8_t *upper = nullptr;
    if (levelfloors > 1)
    {
        NoteDrawnLump(v->lump2, DRAWN_WALL);
        // The column loop reads at offsets up to 0xFC0 in this texture, so a short lump stops here
        // instead of being read past its end.
        if (W_LumpLength(v->lump2) < WALLTEXTUREBYTES)
        {
            FatalError("Wall texture %.8s is shorter than %d bytes", W_GetNameForNum(v->lump2),
                       static_cast<int>(WALLTEXTUREBYTES));
        }
        upper = static_cast<const uint8_t *>(
            W_CacheLumpNum(v->lump2, PU_STATIC, NoOpEndianConverter, 1));
    }
    WalkSegmentColumns(
        v,
        [&](int32_t c, int32_t height, int64_t column)
        {
            SetSegmentColumn(height, door->topoffset);
            PickPostShade(height);
            uint8_t *dest = drawbuffer + c;
            // A door shape narrower than the tile leaves the upper texture above it.
            if (column < door->width)
            {
                DrawScaledPost(
                    ShapeColumnPosts(door, SHAPEHEADERBYTES, static_cast<int32_t>(column)), dest);
            }
            if (upper == nullptr)
            {
                return;
            }
            // Moves from the door's top to the top of the highest floor in one step.
            coltopfrac -= static_cast<int64_t>(colscale) * 64 * (levelfloors - 1);
            // Both limits are rounded up and the bottom row is exclusive, so a pixel belongs to
            // the span only if its row starts inside it.
            int64_t top = (coltopfrac + 0xFFFF) >> 16;
            int64_t bottomrow =
                ((static_cast<int64_t>(colscale) * groundz + coltopfrac - 1) >> 16) + 1;
            if (top >= viewheight)
            {
                return;
            }
            coltop = static_cast<int32_t>(top < 0 ? 0 : top);
            colbottom = static_cast<int32_t>(bottomrow > viewheight ? viewheight : bottomrow);
            // The texture is stored in columns of 64 bytes. The mask wraps the column within 64,
            // so column 65 reads from offset 64, which is column 1.
            colsource = upper + ((column * 64) & 0xFC0);
            DrawWallTexelColumn(dest);
        });
    ReleaseLump(door);
    ReleaseLump(upper);
}

void CollectAndDrawSprites()
{
    renderstage = 6;
    CollectMaskedWalls();
    UpdateClientControls();
    CollectStatics();
    UpdateClientControls();
    CollectActors();
    // visnext is not reset here, so the count takes in records that were listed before this call.
    int32_t count = static_cast<int32_t>(visnext - vislist);
    if (count == 0)
    {
        return;
    }
    OrderVisList(count, vislist);
    UpdateClientControls();
    // Translucent kinds mix with what lies behind them, so the farther records must already be in
    // the buffer.
    for (int32_t i = 0; i < count; i++)
    {
        visobj_t *v = vissortlist[i];
        switch (v->kind)
        {
        case VIS_SOLID:
            DrawSolidSpriteVis(v);
            break;
        case VIS_TALLDOOR:
            DrawTallDoor(v);
            break;
        case VIS_MASKEDWALL:
            DrawMaskedWallSegment(v);
            break;
        case VIS_TRANSLUCENT:
            DrawTransSpriteVis(v);
            break;
        default:
            DrawSpriteVis(v);
            break;
        }
    }
}
