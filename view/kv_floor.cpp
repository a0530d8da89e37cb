#include "view/kv_floor.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "core/kv_config.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_playr.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_scale.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

const uint8_t *floortexture = nullptr;
const uint8_t *ceilingtexture = nullptr;
uint8_t *skyjoined = nullptr;
int32_t loadedsky = -1;
int32_t horizonheight = 1;
int32_t skyhorizonoffset = 0;
const uint8_t *skycolumns[2048];
int32_t spanstart[SCREENHEIGHT];
int32_t spanxfrac = 0, spanyfrac = 0, spanxstep = 0, spanystep = 0;
int32_t skyrowshift = 0;

namespace
{
// Header icons (map row 0).
constexpr int32_t FLOORWORD = 0;     // wall plane
constexpr int32_t CEILINGWORD = 1;   // wall plane
constexpr int32_t HORIZONWORD = 1;   // sprite plane
constexpr int32_t LIGHTNINGWORD = 4; // sprite plane
constexpr uint16_t FLOORICON = 179;
constexpr uint16_t CEILINGICON = 197;
constexpr uint16_t SKYICON = 233;
constexpr uint16_t LIGHTNINGICON = 377;

constexpr int32_t FINEMASK = 2047;

uint16_t HeaderWord(int32_t plane, int32_t word)
{
    return levelplanes[plane][word];
}

// A lump cached for drawing must hold every byte the drawers read.
const uint8_t *CacheWholeLump(int32_t lump, int32_t tag, int32_t needed, drawnkind_t kind)
{
    NoteDrawnLump(lump, kind);
    int32_t length = W_LumpLength(lump);
    if (length < needed)
    {
        FatalError("Lump %.8s holds %" PRId32 " bytes, fewer than %" PRId32 "\n",
                   W_GetNameForNum(lump), length, needed);
    }
    return static_cast<const uint8_t *>(W_CacheLumpNum(lump, tag, nullptr, 1));
}

int32_t HorizonFromIcon(uint16_t icon)
{
    if (icon >= 90 && icon <= 97)
    {
        return icon - 89;
    }
    if (icon >= 450 && icon <= 457)
    {
        return icon - 441;
    }
    return 0;
}

int32_t FirstSkyLump(int32_t sky)
{
    return W_GetNumForName("SKYSTART") + 2 * sky - 1;
}

int32_t PlayerZ()
{
    return localplayer != nullptr ? localplayer->z : groundz;
}

// The sky rows shown move with the eye height and the horizon, but never leave the column.
// Returns o: the top row of the view shows row skyhorizonoffset - o of the sky column.
int32_t SkyOffset()
{
    int32_t shift = 0;
    while (((viewheight + (1 << shift) - 1) >> shift) > SKYROWS - 1)
    {
        shift++;
    }
    skyrowshift = shift;
    int32_t shown = (viewheight + (1 << shift) - 1) >> shift;
    int32_t o = (((levelmaxz - PlayerZ()) >> 3) + viewcentery - (viewheight >> 1)) >> shift;
    if (o > skyhorizonoffset)
    {
        o = skyhorizonoffset;
    }
    else if (skyhorizonoffset - o + shown > SKYROWS - 1)
    {
        o = skyhorizonoffset + shown - (SKYROWS - 1);
    }
    return o;
}

void PickSkyShade(int32_t flashbase)
{
    int32_t r = FULLBRIGHTROW;
    if (!fogmode && lightning)
    {
        r = basemaxshade - flashbase - lightningflash;
    }
    currentshade = ShadeRowOf(shademaps, shademaprows, r);
}

const uint8_t *SkySource(int32_t column, int32_t o)
{
    return skycolumns[(viewangle + columnangle[column]) & FINEMASK] - o;
}

int32_t ClampRow(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}
} // namespace

int32_t FloorCeilingLump(int32_t n)
{
    if (n < 1 || n > NUMFLOORCEILINGS)
    {
        FatalError("Illegal Floor/Ceiling Tile = %" PRId32 "\n", n);
    }
    char name[9];
    UL_FormatString(name, sizeof(name), "FLRCL%" PRId32, n);
    return W_GetNumForName(name);
}

void JoinSkyHalves()
{
    int32_t first = FirstSkyLump(skynum);
    const uint8_t *lower = CacheWholeLump(first, PU_STATIC, SKYHALFBYTES, DRAWN_SKYHALF);
    const uint8_t *upper = CacheWholeLump(first + 1, PU_STATIC, SKYHALFBYTES, DRAWN_SKYHALF);
    skyjoined = static_cast<uint8_t *>(SafeMalloc(SKYBYTES));
    for (int32_t c = 0; c < SKYCOLUMNS; c++)
    {
        memcpy(skyjoined + c * SKYROWS, upper + c * SKYHALFROWS, SKYHALFROWS);
        memcpy(skyjoined + c * SKYROWS + SKYHALFROWS, lower + c * SKYHALFROWS, SKYHALFROWS);
    }
}

void SetupLevelPlanes()
{
    skynum = 0;
    if (loadedsky > 0)
    {
        SafeFree(skyjoined);
        skyjoined = nullptr;
        loadedsky = -1;
    }
    lightning = 0;

    uint16_t ceiling = HeaderWord(PLANE_WALLS, CEILINGWORD);
    if (ceiling >= 234)
    {
        skynum = ceiling - SKYICON;
        if (skynum > NUMSKIES)
        {
            FatalError("Illegal Sky Tile = %" PRId32 "\n", skynum);
        }
        horizonheight = HorizonFromIcon(HeaderWord(PLANE_SPRITES, HORIZONWORD));
        if (horizonheight == 0)
        {
            FatalError("You must specify a valid horizon height sprite icon over the sky at "
                       "(2,0) on map %" PRId32 "\n",
                       gamestate.level);
        }
        if (HeaderWord(PLANE_SPRITES, LIGHTNINGWORD) == LIGHTNINGICON)
        {
            lightning = 1;
        }
    }

    int32_t floorlump = FloorCeilingLump(HeaderWord(PLANE_WALLS, FLOORWORD) - FLOORICON);
    floortexture =
        CacheWholeLump(floorlump, PU_LEVEL, PLANELUMPBYTES, DRAWN_FLOOR) + PLANEHEADERBYTES;
    if (skynum == 0)
    {
        int32_t ceilinglump = FloorCeilingLump(ceiling - CEILINGICON);
        ceilingtexture =
            CacheWholeLump(ceilinglump, PU_LEVEL, PLANELUMPBYTES, DRAWN_FLOOR) + PLANEHEADERBYTES;
        return;
    }
    ceilingtexture = nullptr;

    skyhorizonoffset = 148 - 6 * horizonheight;
    loadedsky = skynum;
    JoinSkyHalves();
    int32_t first = FirstSkyLump(skynum);
    W_CacheLumpNum(first, PU_CACHE, nullptr, 1);
    W_CacheLumpNum(first + 1, PU_CACHE, nullptr, 1);
    // 256 columns cover a quarter turn, in reverse, four times round.
    int32_t c = 511;
    for (int32_t i = 0; i < 2048; i++)
    {
        skycolumns[i] = skyjoined + (c >> 1) * SKYROWS + skyhorizonoffset;
        c = c == 0 ? 511 : c - 1;
    }
}

void ClearViewToFlatColours()
{
    memset(tilevisible, 0, sizeof(tilevisible));
    if (floorceiling)
    {
        return;
    }
    int32_t a = ClampRow(viewcentery, 0, viewheight);
    // Only the window: the border beside a narrow view keeps its picture. The bars skip the
    // 320 x 224 update test, which would drop the floor colour of a view taller than that.
    PutSolidBar(0, 0, viewwidth, a, FLATCEILINGCOLOUR);
    PutSolidBar(0, a, viewwidth, viewheight - a, FLATFLOORCOLOUR);
}

namespace
{
// Where a plane row's texture starts and how it steps, and the shade row: all of it from the
// row and the span's first column alone, so rows can be drawn in any order.
struct planerow_t
{
    const uint8_t *texture;
    const uint8_t *shade;
    int32_t xfrac, yfrac, xstep, ystep;
};

bool SetUpPlaneRow(int32_t x1, int32_t row, planerow_t *r)
{
    if (row == viewcentery)
    {
        return false;
    }
    int32_t dist;
    // An eye at or beyond a plane would divide by zero or less; the plane is then as near as
    // it can be.
    if (row > viewcentery)
    {
        r->texture = floortexture;
        int32_t below = levelmaxz - viewz + 32;
        dist = ((row - viewcentery) << 13) / (below > 0 ? below : 1);
    }
    else
    {
        r->texture = ceilingtexture;
        dist = ((viewcentery - row) << 13) / (viewz > 0 ? viewz : 1);
    }
    if (r->texture == nullptr)
    {
        return false;
    }
    if (dist < 1)
    {
        dist = 1;
    }
    r->shade = PlaneShade(dist >> 1);

    int32_t a = viewsin * 256 / dist;
    int32_t b = viewcos * 256 / dist;
    int64_t across = viewcenterx - x1;
    int64_t p = (viewx >> 1) + ((static_cast<int64_t>(b) * projscale) >> 2) - ((a * across) >> 2);
    int64_t q = (viewy >> 1) - ((static_cast<int64_t>(a) * projscale) >> 2) - ((b * across) >> 2);
    r->xfrac = static_cast<int32_t>(p);
    r->yfrac = static_cast<int32_t>(q);
    r->xstep = a >> 2;
    r->ystep = b >> 2;
    return true;
}

void DrawPlaneTexels(const planerow_t &r, int32_t count, uint8_t *destination)
{
    // The row position in the low half, the column in the high half: one add steps both, and
    // the low half's carry into the high half is part of the pattern.
    uint32_t e = (static_cast<uint32_t>(r.yfrac) << 16) | (static_cast<uint32_t>(r.xfrac) & 0xFFFF);
    uint32_t step =
        (static_cast<uint32_t>(r.ystep) << 16) | (static_cast<uint32_t>(r.xstep) & 0xFFFF);
    const uint8_t *texture = r.texture;
    const uint8_t *shade = r.shade;
    for (int32_t i = 0; i < count; i++)
    {
        destination[i] = shade[texture[(e >> 25) | ((e >> 2) & 0x3F80)]];
        e += step;
    }
}

void DrawPlaneRowOf(int32_t x1, int32_t x2, int32_t row)
{
    planerow_t r;
    int32_t count = x2 + 1 - x1;
    if (count > 0 && SetUpPlaneRow(x1, row, &r))
    {
        DrawPlaneTexels(r, count, drawbuffer + row * rowbytes + x1);
    }
}

// The ceiling spans of rows [first, end): a row is open over the columns whose wall starts
// below it. The bands keep spanstart for their own rows only.
void DrawCeilingBand(int32_t first, int32_t end)
{
    int32_t i = first;
    for (int32_t j = 0; j < viewwidth; j++)
    {
        int32_t t = ClampRow(ClampRow(wallposts[j].top, 0, viewheight), first, end);
        while (i < t)
        {
            spanstart[i] = j;
            i++;
        }
        while (i > t)
        {
            i--;
            DrawPlaneRowOf(spanstart[i], j - 1, i);
        }
    }
    while (i > first)
    {
        i--;
        DrawPlaneRowOf(spanstart[i], viewwidth - 1, i);
    }
}

// The floor spans of rows [first, end): a row is open over the columns whose wall ends above
// it.
void DrawFloorBand(int32_t first, int32_t end)
{
    int32_t i = end - 1;
    for (int32_t j = 0; j < viewwidth; j++)
    {
        int32_t b = ClampRow(ClampRow(wallposts[j].bottom, -1, viewheight - 1), first - 1, end - 1);
        while (i > b)
        {
            spanstart[i] = j;
            i--;
        }
        while (i < b)
        {
            DrawPlaneRowOf(spanstart[i + 1], j - 1, i + 1);
            i++;
        }
    }
    while (i < end - 1)
    {
        DrawPlaneRowOf(spanstart[i + 1], viewwidth - 1, i + 1);
        i++;
    }
}

void DrawPlaneBand(int32_t first, int32_t end)
{
    if (skynum == 0)
    {
        DrawCeilingBand(first, end);
    }
    DrawFloorBand(first, end);
}

// What the sky bands read: each column's source and the rows above its wall.
const uint8_t *skysource[MAXVIEWWIDTH];
int32_t skycount[MAXVIEWWIDTH];

void DrawSkyBand(int32_t first, int32_t end)
{
    const uint8_t *shade = currentshade;
    for (int32_t y = first; y < end; y++)
    {
        uint8_t *row = drawbuffer + y * rowbytes;
        int32_t sky = y >> skyrowshift;
        for (int32_t i = 0; i < viewwidth; i++)
        {
            if (y < skycount[i])
            {
                row[i] = shade[skysource[i][sky]];
            }
        }
    }
}
} // namespace

void DrawFloorAndCeiling()
{
    if (skynum != 0)
    {
        DrawSkyBehindWalls();
    }
    // Each row of a band looks at every column.
    DrawBands(viewheight, viewheight * viewwidth, DrawPlaneBand);
}

void DrawPlaneRow(int32_t x1, int32_t x2, int32_t row)
{
    planerow_t r;
    if (!SetUpPlaneRow(x1, row, &r))
    {
        return;
    }
    currentshade = r.shade;
    spanxfrac = r.xfrac;
    spanyfrac = r.yfrac;
    spanxstep = r.xstep;
    spanystep = r.ystep;
    int32_t count = x2 + 1 - x1;
    if (count <= 0)
    {
        return;
    }
    DrawPlaneTexels(r, count, drawbuffer + row * rowbytes + x1);
}

void DrawPlaneSpan(int32_t count, uint8_t *destination, const uint8_t *texture)
{
    planerow_t r{texture, currentshade, spanxfrac, spanyfrac, spanxstep, spanystep};
    DrawPlaneTexels(r, count, destination);
}

void DrawSkyColumn(uint8_t *destination, const uint8_t *source, int32_t count)
{
    const uint8_t *shade = currentshade;
    int32_t shift = skyrowshift;
    for (int32_t y = 0; y < count; y++)
    {
        *destination = shade[source[y >> shift]];
        destination += rowbytes;
    }
}

void DrawSkyBehindWalls()
{
    if (skyjoined == nullptr)
    {
        return;
    }
    PickSkyShade(6);
    int32_t o = SkyOffset();
    // Row by row rather than column by column: the page is written in order and the few
    // hundred sky columns a row reads stay in the cache from one row to the next.
    int32_t rows = 0;
    for (int32_t i = 0; i < viewwidth; i++)
    {
        skysource[i] = SkySource(i, o);
        skycount[i] = wallposts[i].top < viewheight ? wallposts[i].top : viewheight;
        rows = skycount[i] > rows ? skycount[i] : rows;
    }
    DrawBands(rows, rows * viewwidth, DrawSkyBand);
}

void DrawFullSky()
{
    if (skyjoined == nullptr)
    {
        return;
    }
    VL_SetScreenMode(SCREEN_WHOLE);
    PickSkyShade(5);
    int32_t o = SkyOffset();
    drawbuffer += viewoffset;
    for (int32_t i = 0; i < viewwidth; i++)
    {
        DrawSkyColumn(drawbuffer + i, SkySource(i, o), viewheight);
    }
    drawbuffer -= viewoffset;
}

void MakeSkyThumbnail(uint8_t *picture)
{
    if (skyjoined == nullptr)
    {
        memset(picture, 0, SKYTHUMBSIZE * SKYTHUMBSIZE);
        return;
    }
    for (int32_t i = 0; i < SKYTHUMBSIZE; i++)
    {
        for (int32_t j = 0; j < SKYTHUMBSIZE; j++)
        {
            picture[i * SKYTHUMBSIZE + j] = skycolumns[i * 4][(j * 204800) >> 16];
        }
    }
}
