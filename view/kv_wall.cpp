#include "view/kv_wall.h"

#include <vector>

#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_light.h"
#include "view/kv_scale.h"
#include "view/kv_vis.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"

namespace
{
constexpr int32_t NEARESTENDDEPTH = 9984;
constexpr int32_t NEARESTCLIPDEPTH = 10;
// The height given to an end parallel to the edge ray; it fails the visibility bound.
constexpr int32_t PARALLELHEIGHT = 1280000;
constexpr int32_t MAXSEGMENTSCALE = 128000;

int32_t ClampToInt32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

// FixedMulRound on a 64-bit operand.
int64_t MulRound(int64_t a, int32_t b)
{
    return (a * b + 0x8000) >> 16;
}

int64_t PointDepth(int64_t dx, int64_t dy)
{
    return MulRound(dx, viewcos) - MulRound(dy, viewsin);
}

// 64 bits: the lateral offset times the projection overflows 32 bits in the larger builds.
int32_t PointColumn(int64_t dx, int64_t dy, int64_t depth)
{
    int64_t lateral = MulRound(dx, viewsin) + MulRound(dy, viewcos);
    int64_t x = lateral * projscale / depth + viewcenterx;
    // Far outside the view either way; kept small enough that end differences stay in range.
    constexpr int64_t LIMIT = 1 << 28;
    return static_cast<int32_t>(x < -LIMIT ? -LIMIT : (x > LIMIT ? LIMIT : x));
}

int32_t DepthHeight(int64_t depth)
{
    return static_cast<int32_t>(wallheightscale / static_cast<uint64_t>(depth));
}

int32_t TexturePosition(int64_t coordinate, int32_t base)
{
    return static_cast<int32_t>((coordinate - base) & 0xFFFF);
}

// The ray of the first or last view column, as a direction.
struct edgeray_t
{
    int64_t x, y;
};

edgeray_t EdgeRay(bool left)
{
    int64_t forwardx = static_cast<int64_t>(projscale) * viewcos;
    int64_t forwardy = -static_cast<int64_t>(projscale) * viewsin;
    int64_t sidex = static_cast<int64_t>(viewcenterx) * viewsin;
    int64_t sidey = static_cast<int64_t>(viewcenterx) * viewcos;
    return left ? edgeray_t{forwardx - sidex, forwardy - sidey}
                : edgeray_t{forwardx + sidex, forwardy + sidey};
}

// The wall lumps of the columns being drawn stay locked in the cache until every column is
// drawn: a later column's lump may allocate, and a purgeable block could go under the pointer
// of an earlier one. They become purgeable (tag 101) again once the columns are drawn.
std::vector<const uint8_t *> lockedtextures;
std::vector<int32_t> lockedlumps;

// A wall texture in memory, or null when the lump is no 64 by 64 texture.
const uint8_t *CacheWallTexture(int32_t lump)
{
    if (lump <= 0 || lump >= numlumps || W_LumpLength(lump) < WALLTEXTUREBYTES)
    {
        return nullptr;
    }
    if (static_cast<int32_t>(lockedtextures.size()) != numlumps)
    {
        lockedtextures.assign(numlumps, nullptr);
    }
    if (lockedtextures[lump] == nullptr)
    {
        lockedtextures[lump] =
            static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, nullptr, 1));
        lockedlumps.push_back(lump);
    }
    return lockedtextures[lump];
}

void ReleaseWallTextures()
{
    for (int32_t lump : lockedlumps)
    {
        W_CacheLumpNum(lump, PU_CACHE, nullptr, 1);
        lockedtextures[lump] = nullptr;
    }
    lockedlumps.clear();
}

// The rows of one texture on one column, kept until the columns are drawn.
struct wallspan_t
{
    uint8_t *column; // row 0
    int32_t top, end;
    uint32_t base; // texel position at row 0
    uint32_t step;
    const uint8_t *texels;         // the texture column through the shade row
    const uint8_t *source, *shade; // what the texels were made from
    bool pair;
};
// Each post draws at most two spans: an upper texture and the first floor under it.
constexpr int32_t MAXWALLSPANS = 2 * (MAXVIEWWIDTH + 1);
wallspan_t wallspans[MAXWALLSPANS];
// Shading a column's 64 texels once takes a table lookup off every pixel.
uint8_t shadedtexels[MAXWALLSPANS][64];
int32_t wallspancount = 0;

void AddSpan(const uint8_t *texture, int32_t position, uint8_t *column, bool pair)
{
    if (texture == nullptr || colbottom <= coltop)
    {
        return;
    }
    colsource = texture + ((position >> 4) & 0xFC0);
    // Neighbouring columns of a near wall mostly show the same texture column in the same
    // shade: its shaded texels are taken again rather than made again.
    const wallspan_t *last = wallspancount > 0 ? &wallspans[wallspancount - 1] : nullptr;
    const uint8_t *texels = shadedtexels[wallspancount];
    if (last != nullptr && last->source == colsource && last->shade == currentshade)
    {
        texels = last->texels;
    }
    else
    {
        uint8_t *made = shadedtexels[wallspancount];
        for (int32_t i = 0; i < 64; i++)
        {
            made[i] = currentshade[colsource[i]];
        }
    }
    wallspan_t &span = wallspans[wallspancount++];
    span.column = column;
    span.top = coltop;
    span.end = colbottom;
    span.base = WallColumnBase();
    span.step = static_cast<uint32_t>(colstep) << 10;
    span.texels = texels;
    span.source = colsource;
    span.shade = currentshade;
    span.pair = pair;
}

// A band of rows at a time across the whole view: the lines of a band stay in the cache while
// every column passes through it, which a column at a time from top to bottom cannot do when
// the row length is a power of two.
void DrawSpanBand(int32_t band, int32_t bandend)
{
    for (int32_t i = 0; i < wallspancount; i++)
    {
        const wallspan_t &span = wallspans[i];
        int32_t first = span.top > band ? span.top : band;
        int32_t end = span.end < bandend ? span.end : bandend;
        if (first >= end)
        {
            continue;
        }
        uint32_t frac = span.base + static_cast<uint32_t>(first) * span.step;
        uint8_t *dest = span.column + first * SCREENWIDTH;
        if (span.pair)
        {
            DrawShadedWallTexelPairs(dest, end - first, frac, span.step, span.texels);
        }
        else
        {
            DrawShadedWallTexels(dest, end - first, frac, span.step, span.texels);
        }
    }
}

void DrawSpans()
{
    if (wallspancount > 0)
    {
        // Each band looks at every span, and draws its rows of them.
        int32_t work = wallspancount * ((viewheight + BANDROWS - 1) / BANDROWS);
        for (int32_t i = 0; i < wallspancount; i++)
        {
            work += wallspans[i].end - wallspans[i].top;
        }
        DrawBands(viewheight, work, DrawSpanBand);
    }
    wallspancount = 0;
    ReleaseWallTextures();
}

// Row bounds and texels of one post. Products of the row and the level height are taken in
// 64 bits: near a wall of a tall level they leave 32 bits.
void DrawPost(wallpost_t *post, uint8_t *column, bool pair)
{
    bool hasupper = post->upper != 0 && post->upper != -1;
    const uint8_t *walltexture = post->lump != 0 ? CacheWallTexture(post->lump) : nullptr;
    int32_t height = post->height > 0 ? post->height : 1;
    int64_t scale = static_cast<int64_t>(height) << 4;
    int64_t texmid = (static_cast<int64_t>(viewz) << 16) + 0x8000;
    int64_t t = viewcenteryfrac - ((texmid * scale + 0x8000) >> 16);
    colscale = ClampToInt32(scale);
    coltexmid = ClampToInt32(texmid);

    if (post->upper == -1)
    {
        int64_t end = ((t + scale * (levelmaxz + 32) - 1) >> 16) + 1;
        if (end < 0)
        {
            post->bottom = -1;
            post->top = 0;
        }
        else if (end >= viewheight)
        {
            post->bottom = viewheight - 1;
            post->top = viewheight;
        }
        else
        {
            post->bottom = static_cast<int32_t>(end) - 1;
            post->top = static_cast<int32_t>(end);
        }
        return;
    }

    const uint8_t *source = walltexture;
    int64_t z = levelmaxz + 32;
    if (hasupper)
    {
        z = groundz;
        source = CacheWallTexture(post->upper);
    }
    int64_t b = t + scale * z;
    int64_t top = (t + 0xFFFF) >> 16;
    int64_t bottom = ((b - 1) >> 16) + 1;
    colstep = 0x10000000 / height;
    if (top >= viewheight)
    {
        post->top = viewheight;
        post->bottom = viewheight - 1;
    }
    else
    {
        top = top < 0 ? 0 : top;
        if (bottom < 0)
        {
            post->bottom = -1;
            post->top = 0;
        }
        else
        {
            bottom = bottom > viewheight ? viewheight : bottom;
            post->top = static_cast<int32_t>(top);
            post->bottom = static_cast<int32_t>(bottom) - 1;
            coltop = post->top;
            colbottom = static_cast<int32_t>(bottom);
            AddSpan(source, post->texture, column, pair);
        }
        if (hasupper)
        {
            // The first floor, under the upper texture, from the wall texture.
            texmid -= static_cast<int64_t>(groundz) << 16;
            coltexmid = ClampToInt32(texmid);
            t = viewcenteryfrac - ((texmid * scale + 0x8000) >> 16);
            b = t + scale * 64;
            top = (t + 0xFFFF) >> 16;
            bottom = (b - 1) >> 16;
            if (top < viewheight && bottom >= 0)
            {
                top = top < 0 ? 0 : top;
                bottom = bottom > viewheight ? viewheight : bottom;
                post->bottom = static_cast<int32_t>(bottom) - 1;
                coltop = static_cast<int32_t>(top);
                colbottom = static_cast<int32_t>(bottom);
                AddSpan(walltexture, post->texture, column, pair);
            }
        }
    }
}

bool TileOrSideVisible(int32_t tilex, int32_t tiley)
{
    static const int32_t offsets[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto &o : offsets)
    {
        int32_t x = tilex + o[0];
        int32_t y = tiley + o[1];
        if (x >= 0 && x < MAPSIZE && y >= 0 && y < MAPSIZE && tilevisible[x][y])
        {
            return true;
        }
    }
    return false;
}

enum pushwallface_t
{
    FACE_LEFT,
    FACE_RIGHT,
    FACE_TOP,
    FACE_BOTTOM
};

// One face of a moving push wall into the record at visnext, which advances when it shows.
void ProjectPushWallFace(pushwallface_t face, const pushwall_t *wall)
{
    int32_t l = wall->x - 0x8000;
    int32_t r = wall->x + 0x7FFF;
    int32_t t = wall->y - 0x8000;
    int32_t b = wall->y + 0x7FFF;
    visobj_t *v = visnext;
    bool visible = false;
    bool flip = false;
    switch (face)
    {
    case FACE_LEFT:
        v->texstart = v->texend = t & 0xFFFF;
        visible = ProjectWallSegment(l, t, l, b, v);
        break;
    case FACE_RIGHT:
        v->texstart = v->texend = t & 0xFFFF;
        visible = ProjectWallSegment(r, b, r, t, v);
        flip = true;
        break;
    case FACE_TOP:
        v->texstart = v->texend = l & 0xFFFF;
        visible = ProjectWallSegment(r, t, l, t, v);
        flip = true;
        break;
    case FACE_BOTTOM:
        v->texstart = v->texend = l & 0xFFFF;
        visible = ProjectWallSegment(l, b, r, b, v);
        break;
    }
    if (flip)
    {
        v->texstart ^= 0xFFFF;
        v->texend ^= 0xFFFF;
    }
    v->lump = wall->texture;
    v->kind = (wall->x >> 16) * MAPSIZE + (wall->y >> 16);
    v->x += 2;
    if (visible && visnext < VisOverflowSlot())
    {
        visnext++;
    }
}
} // namespace

bool ProjectWallEndpoint(int32_t wx, int32_t wy, int32_t *x, int32_t *height, int32_t *texture,
                         bool alongy)
{
    int64_t dx = static_cast<int64_t>(wx) - viewx;
    int64_t dy = static_cast<int64_t>(wy) - viewy;
    int64_t depth = PointDepth(dx, dy);
    if (depth < NEARESTENDDEPTH)
    {
        return false;
    }
    *x = PointColumn(dx, dy, depth);
    *height = DepthHeight(depth);
    *texture = TexturePosition(alongy ? wy : wx, *texture);
    return true;
}

void ClipWallEndpoint(int32_t wx, int32_t wy, int32_t *x, int32_t *height, int32_t *texture,
                      bool alongy)
{
    int64_t px = wx;
    int64_t py = wy;
    int64_t dx = px - viewx;
    int64_t dy = py - viewy;
    int64_t depth = PointDepth(dx, dy);
    depth = depth < NEARESTCLIPDEPTH ? NEARESTCLIPDEPTH : depth;
    *x = PointColumn(dx, dy, depth);
    *height = DepthHeight(depth);
    if (*x < 0 || *x >= viewwidth)
    {
        bool left = *x < 0;
        edgeray_t ray = EdgeRay(left);
        // The divisor itself is tested: with a focal offset the projection is not square and
        // the sine and cosine alone do not tell when the edge ray runs along the wall.
        int64_t divisor = alongy ? ray.x : ray.y;
        if (divisor == 0)
        {
            *height = PARALLELHEIGHT;
            return;
        }
        if (alongy)
        {
            dy = dx * ray.y / divisor;
            py = viewy + dy;
        }
        else
        {
            dx = dy * ray.x / divisor;
            px = viewx + dx;
        }
        depth = PointDepth(dx, dy);
        depth = depth < NEARESTCLIPDEPTH ? NEARESTCLIPDEPTH : depth;
        *x = left ? 0 : viewwidth - 1;
        *height = DepthHeight(depth);
    }
    *texture = TexturePosition(alongy ? py : px, *texture);
}

bool ProjectWallSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, visobj_t *v)
{
    bool alongy = x1 == x2;
    v->x = alongy ? 1 : 0;
    int32_t base1 = v->texstart;
    int32_t base2 = v->texend;
    bool front1 = ProjectWallEndpoint(x1, y1, &v->x1, &v->h1, &v->texstart, alongy);
    bool front2 = ProjectWallEndpoint(x2, y2, &v->x2, &v->h2, &v->texend, alongy);
    if (front1)
    {
        if (v->x1 >= viewwidth)
        {
            return false;
        }
        if (!front2)
        {
            v->texend = base2;
            ClipWallEndpoint(x2, y2, &v->x2, &v->h2, &v->texend, alongy);
        }
    }
    else
    {
        if (!front2 || v->x2 < 0)
        {
            return false;
        }
        v->texstart = base1;
        ClipWallEndpoint(x1, y1, &v->x1, &v->h1, &v->texstart, alongy);
    }
    if (v->x1 < 0)
    {
        v->texstart = base1;
        ClipWallEndpoint(x1, y1, &v->x1, &v->h1, &v->texstart, alongy);
    }
    if (v->x2 >= viewwidth)
    {
        v->texend = base2;
        ClipWallEndpoint(x2, y2, &v->x2, &v->h2, &v->texend, alongy);
    }
    v->scale = ClampToInt32((static_cast<int64_t>(v->h1) + v->h2) >> 1);
    return v->scale < MAXSEGMENTSCALE && v->x1 < viewwidth - 1 && v->x2 > 0;
}

void MergeSegmentIntoPosts(const visobj_t *v)
{
    if (v->h1 <= 0 || v->h2 <= 0 || v->x2 - v->x1 + 1 == 0 || v->x1 >= viewwidth)
    {
        return;
    }
    // 64 bits throughout: the perspective terms overflow 32 bits on near or wide segments.
    int64_t n = static_cast<int64_t>(v->x2) - v->x1 + 1;
    int64_t i1 = 0x400000 / v->h1;
    int64_t i2 = 0x400000 / v->h2;
    int64_t dh = ((static_cast<int64_t>(v->h2) - v->h1) * 256 + 128) / n;
    int64_t dnum = (i1 * (static_cast<int64_t>(v->texend) - v->texstart)) >> 4;
    int64_t dden = i1 - i2;
    int64_t num = 0;
    int64_t den = i2 * n;
    int64_t h = static_cast<int64_t>(v->h1) * 256;
    int32_t first = v->x1;
    if (first < 0)
    {
        num += dnum * -first;
        den += dden * -first;
        h += dh * -first;
        first = 0;
    }
    int32_t last = v->x2 < viewwidth - 1 ? v->x2 : viewwidth - 1;
    for (int32_t c = first; c <= last; c++)
    {
        wallpost_t &post = wallposts[c];
        if (post.height <= (h >> 8) && den != 0)
        {
            post.texture = static_cast<int32_t>((((num / den) + (v->texstart >> 4)) & 0xFC0) << 4);
            post.lump = v->lump;
            post.upper = v->lump2;
            post.kind = v->x;
            post.tile = v->kind;
            post.height = ClampToInt32(h >> 8);
        }
        num += dnum;
        den += dden;
        h += dh;
    }
}

void MergeDoorsIntoPosts()
{
    renderstage = 18;
    visobj_t merged[MAXMERGEDDOORS + 1];
    int32_t count = 0;
    for (int32_t i = 0; i < doornum && i < MAXDOORS; i++)
    {
        const door_t *door = doors[i];
        if (door == nullptr || door->tilex >= MAPSIZE || door->tiley >= MAPSIZE ||
            !tilevisible[door->tilex][door->tiley])
        {
            continue;
        }
        mapseen[door->tilex][door->tiley] = 1;
        visobj_t *v = &merged[count];
        v->texstart = v->texend = 0;
        bool visible;
        if (door->vertical)
        {
            int32_t x = (door->tilex << 16) + 0x8000;
            int32_t y0 = door->tiley << 16;
            visible = viewx < x ? ProjectWallSegment(x, y0, x, y0 + 0xFFFF, v)
                                : ProjectWallSegment(x, y0 + 0xFFFF, x, y0, v);
        }
        else
        {
            int32_t y = (door->tiley << 16) + 0x8000;
            int32_t x0 = door->tilex << 16;
            visible = viewy < y ? ProjectWallSegment(x0 + 0xFFFF, y, x0, y, v)
                                : ProjectWallSegment(x0, y, x0 + 0xFFFF, y, v);
        }
        if (!visible)
        {
            continue;
        }
        v->x = 0;
        v->lump = door->texture;
        v->lump2 = door->alttexture;
        if (door->texture == door->basetexture)
        {
            v->kind = door->tilex * MAPSIZE + door->tiley;
            if (count < MAXMERGEDDOORS)
            {
                count++;
            }
        }
        else
        {
            // A moving door is drawn later over the wall behind it, with its gaps.
            v->kind = VIS_TALLDOOR;
            *visnext = *v;
            if (visnext < VisOverflowSlot())
            {
                visnext++;
            }
        }
    }
    OrderVisList(count, merged);
    for (int32_t i = 0; i < count; i++)
    {
        MergeSegmentIntoPosts(vissortlist[i]);
    }
}

void MergePushWallsIntoPosts()
{
    renderstage = 17;
    visobj_t *first = visnext;
    for (int32_t i = 0; i < pwallnum && i < MAXPUSHWALLS; i++)
    {
        const pushwall_t *wall = pushwalls[i];
        if (wall == nullptr || wall->state == PW_IDLE || wall->state == PW_FINISHED)
        {
            continue;
        }
        int32_t tilex = wall->x >> 16;
        int32_t tiley = wall->y >> 16;
        if (!TileOrSideVisible(tilex, tiley))
        {
            continue;
        }
        if (tilex >= 0 && tilex < MAPSIZE && tiley >= 0 && tiley < MAPSIZE)
        {
            mapseen[tilex][tiley] = 1;
        }
        bool west = viewx < wall->x;
        bool north = viewy < wall->y;
        if (west && north)
        {
            ProjectPushWallFace(FACE_TOP, wall);
            ProjectPushWallFace(FACE_LEFT, wall);
        }
        else if (west)
        {
            ProjectPushWallFace(FACE_LEFT, wall);
            ProjectPushWallFace(FACE_BOTTOM, wall);
        }
        else if (north)
        {
            ProjectPushWallFace(FACE_RIGHT, wall);
            ProjectPushWallFace(FACE_TOP, wall);
        }
        else
        {
            ProjectPushWallFace(FACE_BOTTOM, wall);
            ProjectPushWallFace(FACE_RIGHT, wall);
        }
    }
    int32_t count = static_cast<int32_t>(visnext - first);
    OrderVisList(count, first);
    for (int32_t i = 0; i < count; i++)
    {
        visobj_t *v = vissortlist[i];
        if (v->lump & TILE_ANIMATED)
        {
            int32_t slot = v->lump & TILE_INDEXMASK;
            v->lump = slot < NUMANIMWALLS ? animwallslots[slot].texture : 0;
        }
        v->lump2 = 0;
        MergeSegmentIntoPosts(v);
    }
    visnext = first;
}

void DrawWallColumns()
{
    renderstage = 19;
    if (viewdetailshift <= 1)
    {
        for (int32_t c = 0; c < viewwidth; c++)
        {
            PickColumnShade(&wallposts[c]);
            DrawPost(&wallposts[c], drawbuffer + c, false);
        }
        DrawSpans();
        return;
    }
    for (int32_t c = 0; c < viewwidth; c += 2)
    {
        bool pair = c + 1 < viewwidth;
        PickColumnShade(&wallposts[c]);
        DrawPost(&wallposts[c], drawbuffer + c, pair);
        if (pair)
        {
            wallposts[c + 1].top = wallposts[c].top;
            wallposts[c + 1].bottom = wallposts[c].bottom;
        }
    }
    DrawSpans();
}

void DrawWallColumn(wallpost_t *post, uint8_t *column)
{
    DrawPost(post, column, false);
    DrawSpans();
}
