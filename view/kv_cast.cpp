/*
 * Finds the wall each screen column shows by stepping a ray across the tile grid from the viewer's
 * position, and leaves the results in wallposts. CastWallRays traces every fourth column first,
 * then fills the columns between by interpolation where both ends hit the same face, and by
 * further rays where they do not. The ray's direction, tile steps and hit point are globals that
 * each trace overwrites, so the recording and height functions are valid only for the ray traced
 * last. The view position, angle, width and column 0 direction must be set beforehand. Tracing
 * also marks the tiles it passes in tilevisible and the walls it meets in mapseen.
 */
#include "view/kv_cast.h"

#include "core/kv_sqrt.h"
#include "view/kv_frame.h"
#include "world/kv_door.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"

// One post more than the widest view, because the coarse pass also casts column viewwidth as the
// right end of the last group of four.
wallpost_t wallposts[MAXVIEWWIDTH + 1];

int32_t raydirx0, raydiry0;
int32_t raydirx, raydiry;
// The signs tell which side of a tile the ray enters; the sizes are steps in a post's tile index,
// x * MAPSIZE + y.
int32_t xtilestep, ytilestep;
int32_t rayhitx, rayhity;

namespace
{
// The info word of a multi-floor wall that means sky above it.
constexpr uint16_t INFO_SKYABOVE = 13;

int32_t ClampToInt32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

bool IsInside(int32_t tilex, int32_t tiley)
{
    // A negative coordinate becomes a huge unsigned value, so one comparison rejects both ends: -1
    // turns into 4294967295.
    return static_cast<uint32_t>(tilex) < MAPSIZE && static_cast<uint32_t>(tiley) < MAPSIZE;
}

// The other coordinate where the ray crosses a grid line: base + delta * num / den. A ray that
// runs along the line (den 0) meets it where the viewer stands.
int32_t CrossingPoint(int32_t base, int32_t delta, int32_t num, int32_t den)
{
    if (den == 0)
    {
        return base;
    }
    return ClampToInt32(base + static_cast<int64_t>(delta) * num / den);
}

int32_t FaceTexture(int64_t offset)
{
    // Rounding can put the crossing just outside the tile that was hit, so the offset is held to
    // 0..0xFFFF.
    return offset < 0 ? 0 : (offset > 0xFFFF ? 0xFFFF : static_cast<int32_t>(offset));
}

const door_t *DoorOfWord(uint16_t w)
{
    int32_t index = w & TILE_INDEXMASK;
    return index < MAXDOORS ? doors[index] : nullptr;
}

int32_t AnimatedWallLump(uint16_t w)
{
    int32_t slot = w & TILE_INDEXMASK;
    return slot < NUMANIMWALLS ? animwallslots[slot].texture : 0;
}

// The wall a TILE_MASKED face shows beside a door or masked wall.
int32_t DoorSideLump(uint16_t w, int32_t neighbourx, int32_t neighboury)
{
    uint16_t neighbour = IsInside(neighbourx, neighboury) ? tilegrid[neighbourx][neighboury] : 0;
    if (neighbour & TILE_DOOR)
    {
        int32_t index = neighbour & TILE_INDEXMASK;
        if (neighbour & TILE_MASKED)
        {
            const maskedwall_t *wall = index < MAXMASKEDWALLS ? maskedwalls[index] : nullptr;
            return wall != nullptr && wall->side != 0 ? wall->side : w & TILE_INDEXMASK;
        }
        const door_t *door = DoorOfWord(neighbour);
        return door != nullptr ? door->sidepic : w & TILE_INDEXMASK;
    }
    return (w & TILE_ANIMATED) ? AnimatedWallLump(w) : w & TILE_INDEXMASK;
}

// The hit point of the face crossed last and its projected height. The tile may lie just
// outside the map when the ray ran out through a hole in the border.
void SetHitPoint(wallpost_t &post, int32_t side, int32_t tilex, int32_t tiley)
{
    int64_t texture;
    if (side < 0)
    {
        // A ray going towards lower x enters the tile by its high edge, hence the last fraction,
        // 0xFFFF.
        rayhitx = (tilex << 16) + (xtilestep < 0 ? 0xFFFF : 0);
        rayhity = CrossingPoint(viewy, rayhitx - viewx, raydiry, raydirx);
        texture = FaceTexture(static_cast<int64_t>(rayhity) - (static_cast<int64_t>(tiley) << 16));
        // Opposite faces run the other way along the texture: an offset of 0x4000 becomes 0xBFFF.
        texture ^= xtilestep < 0 ? 0xFFFF : 0;
    }
    else
    {
        rayhity = (tiley << 16) + (ytilestep < 0 ? 0xFFFF : 0);
        rayhitx = CrossingPoint(viewx, rayhity - viewy, raydirx, raydiry);
        texture = FaceTexture(static_cast<int64_t>(rayhitx) - (static_cast<int64_t>(tilex) << 16));
        texture ^= ytilestep > 0 ? 0xFFFF : 0;
    }
    post.texture = static_cast<int32_t>(texture);
    post.height = InterceptHeight();
}

// A ray that leaves the map through a hole in its border ends on the edge as an empty post.
void RecordMapEdgeHit(int32_t column, int32_t side, int32_t tilex, int32_t tiley)
{
    wallpost_t &post = wallposts[column];
    SetHitPoint(post, side, tilex, tiley);
    // The tile index must stay within the map, so a ray that left at x = -1 is recorded under x =
    // 0.
    int32_t insidex = tilex < 0 ? 0 : (tilex >= MAPSIZE ? MAPSIZE - 1 : tilex);
    int32_t insidey = tiley < 0 ? 0 : (tiley >= MAPSIZE ? MAPSIZE - 1 : tiley);
    post.tile = insidex * MAPSIZE + insidey;
    post.lump = 0;
    post.upper = -1;
    post.kind = side < 0 ? 1 : 0;
}

// Steps the ray of raydirx, raydiry from the viewer to the first solid face and records it.
void TraceRay(int32_t column)
{
    int32_t fx = viewx & 0xFFFF;
    int32_t fy = viewy & 0xFFFF;
    int32_t thedir[2];
    int32_t incr[2];
    if (raydirx > 0)
    {
        thedir[0] = 1;
        xtilestep = MAPSIZE;
        // The distance to the next grid line ahead: at fraction 0x4000 a ray going up has 0xBFFF
        // left, one going down has 0x4000.
        fx ^= 0xFFFF;
        incr[1] = -raydirx;
    }
    else
    {
        thedir[0] = -1;
        xtilestep = -MAPSIZE;
        incr[1] = raydirx;
    }
    if (raydiry > 0)
    {
        thedir[1] = 1;
        ytilestep = 1;
        fy ^= 0xFFFF;
        incr[0] = raydiry;
    }
    else
    {
        thedir[1] = -1;
        ytilestep = -1;
        incr[0] = -raydiry;
    }
    // The sign says which grid line comes next: negative for x, otherwise y. With equal positive
    // directions and distances of 0xBFFF in x and 0x7FFF in y, the sum is positive and the y line
    // is crossed first.
    int32_t error = FixedMulRound(fx, incr[0]) + FixedMulRound(fy, incr[1]);
    int32_t grid[2] = {viewx >> 16, viewy >> 16};
    int32_t s;
    for (;;)
    {
        s = error >= 0 ? 1 : 0;
        error += incr[s];
        // Marked on leaving a tile, so the viewer's own tile counts and the wall that stops the
        // ray does not.
        tilevisible[grid[0]][grid[1]] = 1;
        grid[s] += thedir[s];
        if (!IsInside(grid[0], grid[1]))
        {
            RecordMapEdgeHit(column, error - incr[s], grid[0], grid[1]);
            return;
        }
        uint16_t w = tilegrid[grid[0]][grid[1]];
        if (w == 0)
        {
            continue;
        }
        if (!(w & TILE_DOOR))
        {
            mapseen[grid[0]][grid[1]] = 1;
            break;
        }
        if (w & TILE_MASKED)
        {
            // Masked walls and doors not fully closed let the ray through.
            continue;
        }
        const door_t *door = DoorOfWord(w);
        if (door == nullptr || door->action != DOOR_CLOSED)
        {
            continue;
        }
        // The loop below does not mark tiles, so the door's own tile is marked here.
        tilevisible[grid[0]][grid[1]] = 1;
        if (door->flags & DOORF_LINKED)
        {
            SetDoorGroupVisible(w & TILE_INDEXMASK);
        }
        // The wall behind a closed door becomes the post (the door is merged over it later);
        // nothing behind the door counts as seen.
        for (;;)
        {
            s = error >= 0 ? 1 : 0;
            error += incr[s];
            grid[s] += thedir[s];
            if (!IsInside(grid[0], grid[1]))
            {
                RecordMapEdgeHit(column, error - incr[s], grid[0], grid[1]);
                return;
            }
            w = tilegrid[grid[0]][grid[1]];
            if (w != 0 && !(w & TILE_DOOR))
            {
                break;
            }
        }
        break;
    }
    // Taking the last increment off again gives the error that chose the step; its sign tells
    // which kind of grid line was crossed.
    RecordWallHit(column, error - incr[s], grid[0], grid[1]);
}

bool PostsMatch(const wallpost_t &a, const wallpost_t &b)
{
    // The same tile and the same kind mean the same flat face, which is what makes interpolating
    // between the posts valid.
    return a.kind == b.kind && a.tile == b.tile;
}
} // namespace

void RecordWallHit(int32_t column, int32_t side, int32_t tilex, int32_t tiley)
{
    wallpost_t &post = wallposts[column];
    uint16_t w = tilegrid[tilex][tiley];
    post.tile = tilex * MAPSIZE + tiley;
    // A word without flags is the lump itself; the flag cases below replace it.
    post.lump = w;
    post.upper = 0;
    post.kind = 0;
    int32_t neighbourx = tilex;
    int32_t neighboury = tiley;
    if (side < 0)
    {
        // Step back to the tile the ray came from, where a door or masked wall would stand.
        neighbourx -= xtilestep > 0 ? 1 : -1;
    }
    else
    {
        neighboury -= ytilestep;
    }

    if (w & TILE_MASKED)
    {
        post.lump = DoorSideLump(w, neighbourx, neighboury);
    }
    else if (w & TILE_ABOVE)
    {
        uint16_t info = levelplanes[PLANE_INFO] != nullptr
                            ? levelplanes[PLANE_INFO][tiley * MAPSIZE + tilex]
                            : 0;
        // Adding one keeps 0 free for walls without an upper part: info 4 is stored as 5, and sky
        // as -1.
        post.upper = info == INFO_SKYABOVE ? -1 : info + 1;
        post.lump = w & TILE_INDEXMASK;
    }
    else if (w & TILE_ANIMATED)
    {
        post.lump = AnimatedWallLump(w);
    }
    else if (w & TILE_PUSHWALL)
    {
        post.lump = w & TILE_INDEXMASK;
        // Kinds are 0 and 1 for the two face directions, and 2 and 3 for the same on a push wall.
        post.kind = 2;
    }

    SetHitPoint(post, side, tilex, tiley);
    if (side < 0)
    {
        post.kind += 1;
    }
}

int32_t InterceptHeight()
{
    // 64 bits: a hit point far outside the map must not wrap the depth.
    int64_t dx = static_cast<int64_t>(rayhitx) - viewx;
    int64_t dy = static_cast<int64_t>(rayhity) - viewy;
    // Depth along the view direction, not the ray's length, so a flat wall keeps straight edges
    // across the columns.
    int64_t depth = ((dx * viewcos + 0x8000) >> 16) - ((dy * viewsin + 0x8000) >> 16);
    if (depth < 4096)
    {
        // At least a sixteenth of a tile, which bounds the height and keeps the divisor from being
        // zero or negative.
        depth = 4096;
    }
    return static_cast<int32_t>(wallheightscale / static_cast<uint64_t>(depth));
}

void InterpolatePosts(int32_t first, int32_t last)
{
    // The ends must differ, since this divides; both end posts are left as they are.
    int32_t n = last - first;
    const wallpost_t &a = wallposts[first];
    const wallpost_t &b = wallposts[last];
    // Heights run in 1/256 steps and textures in 1/4096. From 100 to 108 over four columns dh is
    // 544, giving 102, 104 and 106 between.
    int32_t dh = ((b.height - a.height) * 256 + 128) / n;
    int32_t dt = ((b.texture - a.texture) * 4096 + 2048) / n;
    int32_t h = a.height * 256 + dh;
    int32_t t = a.texture * 4096 + dt;
    for (int32_t c = first + 1; c < last; c++)
    {
        wallpost_t &post = wallposts[c];
        post.lump = a.lump;
        post.kind = a.kind;
        post.tile = a.tile;
        post.upper = a.upper;
        post.texture = t >> 12;
        post.height = h >> 8;
        h += dh;
        t += dt;
    }
}

void CastRay(int32_t column)
{
    // Worked out from column 0, so it equals the direction the coarse pass reaches by adding.
    raydirx = raydirx0 + column * viewsin;
    raydiry = raydiry0 + column * viewcos;
    TraceRay(column);
}

void CastCoarseRays()
{
    raydirx = raydirx0;
    raydiry = raydiry0;
    for (int32_t column = 0; column <= viewwidth; column += 4)
    {
        TraceRay(column);
        raydirx += 4 * viewsin;
        raydiry += 4 * viewcos;
    }
}

void CastWallRays()
{
    // All coarse posts must be there first, as each group compares its left end with the next
    // group's.
    CastCoarseRays();
    for (int32_t i = 0; i <= viewwidth - 4; i += 4)
    {
        if (PostsMatch(wallposts[i], wallposts[i + 4]))
        {
            InterpolatePosts(i, i + 4);
            continue;
        }
        // The ends differ, so the middle column is cast and each half is tested again; a half that
        // still differs gets its one remaining column cast.
        CastRay(i + 2);
        if (PostsMatch(wallposts[i], wallposts[i + 2]))
        {
            InterpolatePosts(i, i + 2);
        }
        else
        {
            CastRay(i + 1);
        }
        if (PostsMatch(wallposts[i + 2], wallposts[i + 4]))
        {
            InterpolatePosts(i + 2, i + 4);
        }
        else
        {
            CastRay(i + 3);
        }
    }
}
