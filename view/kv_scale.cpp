/*
 * Scales shapes and wall textures into drawbuffer one screen column at a time. A shape is cached
 * and checked, its placement turns position and scale into screen columns and the col* globals,
 * and WalkPosts then goes through the runs of each column, with RunRows setting the rows before a
 * pixel loop runs. The loops take their input from those globals and from currentshade, so these
 * must be set first and are overwritten by the next shape. View drawers centre on viewcentery,
 * screen drawers on colcentery. Weapon runs are collected first and drawn in horizontal bands.
 */
#include "view/kv_scale.h"

#include <cinttypes>
#include <vector>

#include "core/kv_drawn.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "view/kv_bands.h"
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "world/kv_cache.h"

// First row to draw, already clipped to the view by RunRows for shapes.
int32_t coltop;
// Last row to draw. The post, fill and shade loops include it, while DrawWallTexelColumn stops one
// row before it.
int32_t colbottom;
// Screen rows per texel in 16.16; 0x20000 doubles the size.
int32_t colscale;
// Texels per screen pixel in 16.16, the reciprocal of colscale. Shapes use it for both rows and
// columns.
int32_t colstep;
// The row at which the screen forms read texel position coltexmid; the view forms use viewcentery
// instead.
int32_t colcentery;
// The 16.16 texel position at the centre row.
int64_t coltexmid;
// The 16.16 screen row of texel row 0, from which WalkPosts finds the start of each run.
int64_t coltopfrac;
// Indexed by texel row of the whole shape, not of the run, so it may point ahead of the run's
// first texel.
const uint8_t *colsource;

// Maps each colour to itself, so that unshaded drawing can use the same loops as shaded drawing.
const uint8_t identityshade[256] = {
#define ROW16(n)                                                                                   \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12,      \
        n + 13, n + 14, n + 15
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
};
const uint8_t *currentshade = identityshade;

namespace
{
constexpr int32_t R = SCREENWIDTH;
// A texel reference this far from the horizon cannot reach the view; beyond it the products
// below could overflow even 64 bits.
constexpr int64_t MAXTEXMID = int64_t(1) << 40;

// Keeps the low 32 bits by going through unsigned types, which avoids a signed overflow.
int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// FixedMulRound without its 32-bit result.
int64_t RoundedProduct(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

// Nearly 2^32 / scale, rounded down: a scale of 0x10000 gives 0xFFFF, just under one texel per
// pixel. The scale must not be zero, so callers reject scales of zero or less first.
int32_t StepForScale(int32_t scale)
{
    return static_cast<int32_t>(0xFFFFFFFFu / static_cast<uint32_t>(scale));
}

const uint8_t *ShadeRow(int32_t row)
{
    return ShadeRowOf(shademaps, shademaprows, row);
}

// One run's rows in the view for a run starting at 16.16 row y; false when none. The two
// roundings of the top row are the scaled (+0x10000) and the screen (+0xFFFF) one.
bool RunRows(int64_t y, int32_t length, int32_t roundup)
{
    // The row holding the run's last fraction. Four texels at scale 0x8000 starting at row 10.0
    // end at 12.0, and the subtracted 1 makes the last row 11.
    int64_t bottom = (y + static_cast<int64_t>(length) * colscale - 1) >> 16;
    if (bottom > viewheight - 1)
    {
        bottom = viewheight - 1;
    }
    // A start of 10.25 gives row 11 with either rounding. A start of exactly 10.0 gives 10 with
    // the screen rounding but 11 with the scaled one.
    int64_t top = (y + roundup) >> 16;
    if (top < 0)
    {
        top = 0;
    }
    if (bottom < top)
    {
        // Leaves coltop and colbottom as they were, so the caller must not draw this run.
        return false;
    }
    coltop = static_cast<int32_t>(top);
    colbottom = static_cast<int32_t>(bottom);
    return true;
}

// DescribeShapeFault recognises this fault by comparing the pointer, so FindShapeFault has to
// return this constant and not an equal string.
constexpr const char *SIZEFAULT = "its size is not 64, 128 or 256";

constexpr int32_t SCALEDROUND = 0x10000;
constexpr int32_t SCREENROUND = 0xFFFF;

// The texel loop shared by the view and screen forms: f is kept in 64 bits, so the signed
// (view) and unsigned (screen) forms agree wherever the texel lies inside the run.
inline void TexelLoop(uint8_t *column, int32_t centre)
{
    int64_t count = static_cast<int64_t>(colbottom) - coltop + 1;
    if (count <= 0)
    {
        return;
    }
    // Texel position at the first row. With coltexmid 32.5, centre 100, coltop 90 and a step of
    // one half it is 32.5 - 5 = 27.5, so texel 27 is read.
    int64_t f = static_cast<int64_t>(colstep) * (coltop - centre) + coltexmid;
    const int64_t step = colstep;
    const uint8_t *shade = currentshade;
    const uint8_t *source = colsource;
    uint8_t *dest = column + static_cast<int64_t>(coltop) * R;
    do
    {
        *dest = shade[source[f >> 16]];
        dest += R;
        f += step;
    } while (--count != 0);
}

// Works like TexelLoop around viewcentery but writes each shaded texel to n neighbouring pixels.
// The caller must keep all n columns inside the view.
void RepeatedLoop(uint8_t *column, int32_t n)
{
    int64_t count = static_cast<int64_t>(colbottom) - coltop + 1;
    if (count <= 0)
    {
        return;
    }
    int64_t f = static_cast<int64_t>(colstep) * (coltop - viewcentery) + coltexmid;
    const int64_t step = colstep;
    const uint8_t *shade = currentshade;
    const uint8_t *source = colsource;
    uint8_t *dest = column + static_cast<int64_t>(coltop) * R;
    do
    {
        uint8_t texel = shade[source[f >> 16]];
        for (int32_t i = 0; i < n; i++)
        {
            dest[i] = texel;
        }
        dest += R;
        f += step;
    } while (--count != 0);
}

// Walks the runs of a column: normal runs go to draw(posts of the run), translucent ones (only
// when translucent is set) to shade(); both after RunRows has set the rows.
template <typename Draw, typename Shade>
void WalkPosts(const uint8_t *posts, int32_t roundup, bool translucent, Draw draw, Shade shade)
{
    const uint8_t *p = posts;
    while (p[0] != POSTEND)
    {
        int32_t top = p[0];
        int32_t length = p[1];
        int64_t y = coltopfrac + static_cast<int64_t>(top) * colscale;
        // A run is its top row, its length and then its texels; a translucent one has the marker
        // as third byte and no texels. The marker is tested only for translucent shapes, because
        // in a plain shape that byte is an ordinary texel.
        if (translucent && p[2] == POSTTRANSLUCENT)
        {
            if (RunRows(y, length, roundup))
            {
                shade();
            }
            p += 3;
            continue;
        }
        if (RunRows(y, length, roundup))
        {
            // The first texel at p + 2 belongs to row top, so the base moves back by top: for a
            // run starting at row 10, colsource[10] is p[2].
            colsource = p + 2 - top;
            draw();
        }
        p += 2 + length;
    }
}

// Fills the shade argument for plain shapes; WalkPosts does not call it when translucent is false.
auto NoShade = [] {};

// Normal runs copy texels, while translucent runs remap the pixels already on screen, so whatever
// lies behind must be drawn first.
void TransPost(const uint8_t *posts, uint8_t *column, int32_t level, int32_t roundup,
               int32_t centre)
{
    WalkPosts(
        posts, roundup, true, [&] { TexelLoop(column, centre); },
        [&]
        {
            const uint8_t *saved = currentshade;
            // Level 0 selects row 16 and level 64 row 32. The old table is put back afterwards
            // because later normal runs of the column still need it.
            currentshade = ShadeRow((level + 64) >> 2);
            ShadeScreenColumn(column);
            currentshade = saved;
        });
}

// Per-lump record of the kinds a lump was checked as; rebuilt when the lump table changes.
constexpr uint8_t CHECKEDSHAPE = 1;
constexpr uint8_t CHECKEDTRANS = 2;
// One byte per lump, with one bit for each kind it has passed as.
std::vector<uint8_t> shapechecks;
// The lump table the marks belong to.
const lumpentry_t *checkedentries = nullptr;

// The lump must be a valid index. A changed table or lump count clears every mark, since old
// results say nothing about new lumps. The reference holds only until the vector is next refilled.
uint8_t &ShapeCheckMark(int32_t lump)
{
    if (checkedentries != lumpentries || shapechecks.size() != static_cast<size_t>(numlumps))
    {
        shapechecks.assign(static_cast<size_t>(numlumps), 0);
        checkedentries = lumpentries;
    }
    return shapechecks[static_cast<size_t>(lump)];
}

// Shape lumps may be cached first by someone else (the pre-cache, another kind of drawer), so
// the check is made here rather than in the converter: whenever this call reads the lump, and
// once per kind for a lump someone else read.
const void *CacheCheckedShape(int32_t lump, int32_t tag, bool translucent)
{
    // Has to be read before the cache call, which fills the entry.
    bool loading = lump >= 0 && lump < numlumps && lumpcache[lump] == nullptr;
    void *data = W_CacheLumpNum(lump, tag,
                                translucent ? TransShapeEndianConverter : ShapeEndianConverter, 1);
    uint8_t bit = translucent ? CHECKEDTRANS : CHECKEDSHAPE;
    uint8_t &mark = ShapeCheckMark(lump);
    if (loading)
    {
        // Freshly read data has not been checked as either kind, so both bits go.
        mark = 0;
    }
    if ((mark & bit) == 0)
    {
        CheckShapeLump(data, W_LumpLength(lump), translucent, lump);
        mark |= bit;
    }
    return data;
}

// Where a sprite-like shape lands: its first and last screen column and the texture position
// of the first, after colscale, colstep, coltexmid and coltopfrac are set.
struct placement_t
{
    const uint8_t *shape;
    // Bytes before the column offsets, which differ between plain and translucent shapes.
    int32_t header;
    int32_t width;
    // Both inclusive and clipped to the view.
    int32_t first, last;
    // In 16.16 texture columns; not zero when the left part of the shape is cut off.
    int64_t position;
};

// c is the 16.16 screen column of the shape's origin; false when no column is in the view.
bool PlaceColumns(const shape_t *s, int32_t header, int64_t c, placement_t *out)
{
    int64_t left = c - static_cast<int64_t>(s->leftoffset) * colscale;
    if ((left >> 16) >= viewwidth)
    {
        return false;
    }
    // The column before the right edge. An origin at 100.0, no left offset, a width of 10 and
    // scale 0x20000 put the edge at 120 and the last column at 119.
    int64_t last = ((c + static_cast<int64_t>(s->width - s->leftoffset) * colscale) >> 16) - 1;
    if (last < 0)
    {
        return false;
    }
    colstep = StepForScale(colscale);
    int64_t first = left >> 16;
    out->position = 0;
    if (first < 0)
    {
        // Skips the texture columns left of the view: with first at -5 and a step of one half,
        // drawing starts at texture position 2.5.
        out->position = static_cast<int64_t>(colstep) * -first;
        first = 0;
    }
    out->shape = reinterpret_cast<const uint8_t *>(s);
    out->header = header;
    out->width = s->width;
    out->first = static_cast<int32_t>(first);
    out->last = static_cast<int32_t>(last < viewwidth - 1 ? last : viewwidth - 1);
    return true;
}

// Sets coltexmid and coltopfrac for a shape whose reference row sits at centre (16.16).
bool PlaceRows(int64_t texmid, int64_t centrefrac)
{
    // Tested before the multiplication below, which could otherwise overflow.
    if (texmid > MAXTEXMID || texmid < -MAXTEXMID)
    {
        return false;
    }
    coltexmid = texmid;
    // Goes from the centre up to texel row 0: a texmid of 32.0 at scale 0x20000 lies 64 rows down,
    // so a centre of 100 gives row 36.
    coltopfrac = centrefrac - RoundedProduct(texmid, colscale);
    return true;
}

// The common set-up of the three sprite kinds; centred is false for the translucent kind,
// which leaves the half column out.
bool PlaceSprite(visobj_t *v, const shape_t *s, int32_t header, bool centred, placement_t *out)
{
    if (v->scale <= 0)
    {
        return false;
    }
    // Sizes 64, 128 and 256 give k = 0, 1 and 2. Each doubling of the texels halves colscale, so
    // the sprite keeps its size on screen: scale 4096 gives 0x10000 for size 64 and 0x8000 for
    // size 128.
    int32_t k = s->origsize >> 7;
    colscale = v->scale << (4 - k);
    // 512 times the scale is half the sprite's full size in 16.16; at scale 4096 that is 32
    // columns.
    int64_t c = (static_cast<int64_t>(v->x) << 16) - static_cast<int64_t>(v->scale) * 512 +
                (centred ? 0x8000 : 0);
    // Replaces the screen column with the 16.16 origin, even if nothing gets drawn. Placing the
    // same visobj again would need x to be set anew.
    v->x = Wrap32(c);
    if (!PlaceColumns(s, header, c, out))
    {
        return false;
    }
    // h1 counts texels of a size 64 shape, so it is scaled up by k before the shape's own offset
    // is added.
    int64_t texmid = ((static_cast<int64_t>(v->h1) << k) + s->topoffset) * 65536;
    if (!PlaceRows(texmid, viewcenteryfrac))
    {
        return false;
    }
    currentshade = v->shade;
    v->x1 = out->first;
    v->x2 = out->last;
    v->texstart = static_cast<int32_t>(out->position >> 16);
    return true;
}

const uint8_t *ColumnPosts(const placement_t &p, int64_t position)
{
    return ShapeColumnPosts(p.shape, p.header, static_cast<int32_t>(position >> 16));
}

// A sprite is behind the wall when its scale is smaller than the wall height of that column; equal
// values leave it visible.
bool Hidden(const visobj_t *v, int32_t x)
{
    return v->scale < wallposts[x].height;
}

// Draws every column of a placement that is in front of the walls (or every column when
// occlusion is off) with draw(posts, x).
template <typename Draw>
void DrawPlacedColumns(visobj_t *v, placement_t &p, bool occlude, Draw draw)
{
    int64_t position = p.position;
    for (int32_t x = p.first; x <= p.last; x++, position += colstep)
    {
        // colstep is rounded, so the position can reach the width before the last screen column;
        // stopping here avoids reading an offset past the table.
        if ((position >> 16) >= p.width)
        {
            break;
        }
        if (occlude && Hidden(v, x))
        {
            continue;
        }
        draw(ColumnPosts(p, position), x);
    }
    // v may be null only with occlusion off, as Hidden reads it. The recorded end is the texture
    // column of the last position visited.
    if (v != nullptr)
    {
        v->texend = static_cast<int32_t>((position - colstep) >> 16);
    }
}

// The weapon's runs of rows, kept until they are drawn in bands: on the larger screens it
// covers many long rows, and a column at a time from top to bottom leaves the cache at every
// row. A band draws its part of every run in the order they came, so the pixels are those the
// columns would have drawn.
struct weaponrun_t
{
    uint8_t *column; // row 0
    int32_t top, bottom;
    // Points into the cached shape, which is why the runs are drawn before DrawWeaponShape
    // returns.
    const uint8_t *source;
    int64_t base; // texel position at row 0
    int64_t step;
};
// Not a limit on the shape: AddWeaponRun draws the stored runs when the array is full and starts
// again.
constexpr int32_t MAXWEAPONRUNS = 4096;
weaponrun_t weaponruns[MAXWEAPONRUNS];
int32_t weaponruncount = 0;
// The rows covered by the stored runs, inclusive; the bottom lies above the top while there are
// none.
int32_t weapontop = 0, weaponbottom = -1;
const uint8_t *weaponshade = nullptr;

// Draws rows first to end - 1 of the stored runs. It changes no shared counters, and each run is
// clipped to the band on its own.
void DrawWeaponBand(int32_t first, int32_t end)
{
    if (end <= weapontop || first > weaponbottom)
    {
        return;
    }
    const uint8_t *shade = weaponshade;
    for (int32_t i = 0; i < weaponruncount; i++)
    {
        const weaponrun_t &run = weaponruns[i];
        int32_t top = run.top > first ? run.top : first;
        int32_t bottom = run.bottom < end - 1 ? run.bottom : end - 1;
        if (top > bottom)
        {
            continue;
        }
        // Calculated from row 0, so a band can start in the middle of a run: a run of rows 10 to
        // 50 in a band starting at 32 begins at base + 32 * step, the same texel a full column
        // would have reached.
        int64_t f = run.base + run.step * top;
        uint8_t *dest = run.column + static_cast<int64_t>(top) * R;
        for (int32_t y = top; y <= bottom; y++)
        {
            *dest = shade[run.source[f >> 16]];
            dest += R;
            f += run.step;
        }
    }
}

void DrawWeaponRuns()
{
    if (weaponruncount > 0)
    {
        // The work estimate is one unit per run and band plus one per row drawn. The quotient
        // rounds up, counting the bands from row 0 to weaponbottom.
        int32_t work = weaponruncount * ((weaponbottom + BANDROWS) / BANDROWS);
        for (int32_t i = 0; i < weaponruncount; i++)
        {
            work += weaponruns[i].bottom + 1 - weaponruns[i].top;
        }
        DrawBands(weaponbottom + 1, work, DrawWeaponBand);
    }
    // Empties the store, so that the runs added after an early draw are not mixed with those
    // already drawn.
    weaponruncount = 0;
    weapontop = viewheight;
    weaponbottom = -1;
}

// One run of a weapon column, as DrawScreenPost would draw it.
void AddWeaponRun(uint8_t *column)
{
    if (colbottom < coltop)
    {
        return;
    }
    if (weaponruncount == MAXWEAPONRUNS)
    {
        DrawWeaponRuns();
    }
    weaponrun_t &run = weaponruns[weaponruncount++];
    run.column = column;
    run.top = coltop;
    run.bottom = colbottom;
    run.source = colsource;
    // TexelLoop's start position solved for row 0, so the band drawer does not need colcentery.
    run.base = coltexmid - static_cast<int64_t>(colstep) * colcentery;
    run.step = colstep;
    weapontop = coltop < weapontop ? coltop : weapontop;
    weaponbottom = colbottom > weaponbottom ? colbottom : weaponbottom;
}
} // namespace

// Makes the same check as CacheCheckedShape and shares its marks, but answers false for a damaged
// or out-of-range lump instead of stopping the program. A failed lump gets no mark and is examined
// again on the next call.
bool IsSoundShapeLump(int32_t lump, bool translucent)
{
    if (lump < 0 || lump >= numlumps)
    {
        return false;
    }
    uint8_t bit = translucent ? CHECKEDTRANS : CHECKEDSHAPE;
    bool loading = lumpcache[lump] == nullptr;
    const void *data = W_CacheLumpNum(
        lump, PU_CACHE, translucent ? TransShapeEndianConverter : ShapeEndianConverter, 1);
    uint8_t &mark = ShapeCheckMark(lump);
    if (loading)
    {
        mark = 0;
    }
    if ((mark & bit) != 0)
    {
        return true;
    }
    if (FindShapeFault(data, W_LumpLength(lump), translucent).what != nullptr)
    {
        return false;
    }
    mark |= bit;
    return true;
}

// Walks every column the way WalkPosts does, but against the lump's length, and returns the first
// fault found. Column -1 means that the fault concerns the whole shape; a null text means that
// there is none.
shapefault_t FindShapeFault(const void *data, int32_t length, bool translucent)
{
    const uint8_t *d = static_cast<const uint8_t *>(data);
    int32_t header = translucent ? TRANSSHAPEHEADERBYTES : SHAPEHEADERBYTES;
    if (length < header)
    {
        return {"the header is cut short", -1};
    }
    shape_t s;
    memcpy(&s, d, sizeof(s));
    // The drawers divide by this size and shift by a value derived from it, so other sizes must
    // not get through.
    if (s.origsize != 64 && s.origsize != 128 && s.origsize != 256)
    {
        return {SIZEFAULT, -1};
    }
    if (s.width < 0 || s.height < 0)
    {
        return {"the width or height is negative", -1};
    }
    // Each column has a two-byte offset: a width of 64 needs 128 bytes after the header.
    if (header + 2 * static_cast<int32_t>(s.width) > length)
    {
        return {"the column offsets run past the end", -1};
    }
    for (int32_t i = 0; i < s.width; i++)
    {
        int32_t p = static_cast<int32_t>(ShapeColumnPosts(d, header, i) - d);
        if (p >= length)
        {
            return {"starts past the end", i};
        }
        for (;;)
        {
            if (p >= length)
            {
                return {"has no end", i};
            }
            if (d[p] == POSTEND)
            {
                break;
            }
            // Every run is followed by at least one byte (a texel, the marker or the end),
            // which the drawers read to tell translucent runs.
            if (p + 2 >= length)
            {
                return {"has no end", i};
            }
            if (translucent && d[p + 2] == POSTTRANSLUCENT)
            {
                p += 3;
            }
            else
            {
                p += 2 + d[p + 1];
            }
            // Landing exactly on the end passes here and is reported as a missing end marker on
            // the next turn.
            if (p > length)
            {
                return {"runs past the end", i};
            }
        }
    }
    return {nullptr, -1};
}

// Returns false and leaves text alone when the shape has no fault.
bool DescribeShapeFault(const void *data, int32_t length, bool translucent, int32_t lump,
                        char *text, size_t size)
{
    shapefault_t fault = FindShapeFault(data, length, translucent);
    if (fault.what == nullptr)
    {
        return false;
    }
    // A lump name can fill all 8 bytes without a terminator, so the copy adds one.
    char name[9];
    memcpy(name, W_GetNameForNum(lump), 8);
    name[8] = '\0';
    const char *file = W_GetFileNameForNum(lump);
    if (fault.column >= 0)
    {
        UL_FormatString(text, size, "Shape lump %s of %s is damaged: column %" PRId32 " %s", name,
                        file, fault.column, fault.what);
    }
    else if (fault.what == SIZEFAULT)
    {
        int16_t origsize;
        memcpy(&origsize, data, sizeof(origsize));
        UL_FormatString(text, size,
                        "Shape lump %s of %s is damaged: its size %d is not 64, 128 or 256", name,
                        file, static_cast<int>(origsize));
    }
    else
    {
        UL_FormatString(text, size, "Shape lump %s of %s is damaged: %s", name, file, fault.what);
    }
    return true;
}

// Ends in FatalError with the description when the shape is damaged, and does nothing otherwise.
void CheckShapeLump(const void *data, int32_t length, bool translucent, int32_t lump)
{
    char text[SHAPEFAULTTEXTBYTES];
    if (DescribeShapeFault(data, length, translucent, lump, text, sizeof(text)))
    {
        FatalError("%s", text);
    }
}

// Notes the lump as drawn, then loads it like CacheScriptShape, which leaves the note out.
const shape_t *CacheShape(int32_t lump, int32_t tag)
{
    NoteDrawnLump(lump, DRAWN_SHAPE);
    return CacheScriptShape(lump, tag);
}

const transshape_t *CacheTransShape(int32_t lump, int32_t tag)
{
    NoteDrawnLump(lump, DRAWN_TRANSSHAPE);
    return static_cast<const transshape_t *>(CacheCheckedShape(lump, tag, true));
}

const shape_t *CacheScriptShape(int32_t lump, int32_t tag)
{
    return static_cast<const shape_t *>(CacheCheckedShape(lump, tag, false));
}

void DrawTexelColumn(uint8_t *column)
{
    TexelLoop(column, viewcentery);
}

void DrawScreenTexelColumn(uint8_t *column)
{
    TexelLoop(column, colcentery);
}

// Only the position modulo 64 texels matters, so unsigned arithmetic that wraps is exact even
// where the product leaves 32 bits on tall or far walls.
uint32_t WallColumnBase()
{
    uint32_t centre = static_cast<uint32_t>(viewcentery);
    // The shift by 10 turns a 16.16 position into one whose top six bits are the texel number, so
    // the wrap at 32 bits is the wrap at 64 texels: position 70.0 reads texel 6.
    return (static_cast<uint32_t>(coltexmid) - static_cast<uint32_t>(colstep) * centre) << 10;
}

// Reads colours without a shade lookup, so the texels must be shaded beforehand. frac and step are
// in the form WallColumnBase gives, and their wrap repeats the 64 texels. A count of zero or less
// draws nothing.
void DrawShadedWallTexels(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                          const uint8_t *texels)
{
    for (; count >= 4; count -= 4)
    {
        dest[0] = texels[frac >> 26];
        dest[R] = texels[(frac + step) >> 26];
        dest[2 * R] = texels[(frac + 2 * step) >> 26];
        dest[3 * R] = texels[(frac + 3 * step) >> 26];
        dest += 4 * R;
        frac += 4 * step;
    }
    // Draws what is left after the groups of four; a count of 10 leaves two rows.
    for (; count > 0; count--)
    {
        *dest = texels[frac >> 26];
        dest += R;
        frac += step;
    }
}

// The same walk at half the horizontal detail: each texel fills two neighbouring pixels, so dest
// needs a second column to its right.
void DrawShadedWallTexelPairs(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                              const uint8_t *texels)
{
    for (; count > 0; count--)
    {
        uint8_t texel = texels[frac >> 26];
        dest[0] = texel;
        dest[1] = texel;
        dest += R;
        frac += step;
    }
}

void DrawWallTexelColumn(uint8_t *column)
{
    // colbottom is exclusive here, unlike in the post loops: 20 and 30 draw rows 20 to 29.
    int32_t count = colbottom - coltop;
    if (count <= 0)
    {
        return;
    }
    uint32_t step = static_cast<uint32_t>(colstep) << 10;
    uint32_t frac = WallColumnBase() + static_cast<uint32_t>(coltop) * step;
    uint8_t *dest = column + coltop * R;
    for (; count > 0; count--)
    {
        *dest = currentshade[colsource[frac >> 26]];
        dest += R;
        frac += step;
    }
}

// Remaps the pixels already in the column through currentshade and reads no texels of its own.
void ShadeScreenColumn(uint8_t *column)
{
    int64_t count = static_cast<int64_t>(colbottom) - coltop + 1;
    if (count <= 0)
    {
        return;
    }
    const uint8_t *shade = currentshade;
    uint8_t *dest = column + static_cast<int64_t>(coltop) * R;
    do
    {
        *dest = shade[*dest];
        dest += R;
    } while (--count != 0);
}

void FillColumn(int32_t colour, uint8_t *column)
{
    int64_t count = static_cast<int64_t>(colbottom) - coltop + 1;
    if (count <= 0)
    {
        return;
    }
    uint8_t value = static_cast<uint8_t>(colour);
    uint8_t *dest = column + static_cast<int64_t>(coltop) * R;
    do
    {
        *dest = value;
        dest += R;
    } while (--count != 0);
}

void DrawScaledPost(const uint8_t *posts, uint8_t *column)
{
    WalkPosts(
        posts, SCALEDROUND, false, [&] { TexelLoop(column, viewcentery); }, NoShade);
}

void DrawScreenPost(const uint8_t *posts, uint8_t *column)
{
    WalkPosts(
        posts, SCREENROUND, false, [&] { TexelLoop(column, colcentery); }, NoShade);
}

// Draws the shape's outline filled with one colour; neither its texels nor currentshade matter.
void DrawSolidPost(int32_t colour, const uint8_t *posts, uint8_t *column)
{
    WalkPosts(
        posts, SCALEDROUND, false, [&] { FillColumn(colour, column); }, NoShade);
}

void DrawTransPost(const uint8_t *posts, uint8_t *column, int32_t level)
{
    TransPost(posts, column, level, SCALEDROUND, viewcentery);
}

void DrawTransScreenPost(const uint8_t *posts, uint8_t *column, int32_t level)
{
    TransPost(posts, column, level, SCREENROUND, colcentery);
}

void DrawPostRepeated(const uint8_t *posts, uint8_t *viewbase, int32_t firstcolumn, int32_t n)
{
    uint8_t *column = viewbase + firstcolumn;
    WalkPosts(
        posts, SCALEDROUND, false, [&] { RepeatedLoop(column, n); }, NoShade);
}

// Copies texels one to one without shading. Rows outside the layout are skipped singly, so a shape
// may hang over the top or bottom.
void DrawUnscaledPost(const uint8_t *posts, uint8_t *column, int32_t firstrow)
{
    for (const uint8_t *p = posts; p[0] != POSTEND; p += 2 + p[1])
    {
        int32_t row = firstrow + p[0];
        for (int32_t i = 0; i < p[1]; i++, row++)
        {
            if (row >= 0 && row < LAYOUTHEIGHT)
            {
                column[row * R] = p[2 + i];
            }
        }
    }
}

void DrawSpriteVis(visobj_t *v)
{
    const shape_t *s = CacheShape(v->lump, PU_CACHE);
    placement_t p;
    if (!PlaceSprite(v, s, SHAPEHEADERBYTES, true, &p))
    {
        return;
    }
    int32_t k = s->origsize >> 7;
    int64_t position = p.position;
    // True when colscale exceeds 0x10000 for any of the three sizes, that is, when a texel column
    // is wider than a screen column.
    if (v->scale > (4096 << k))
    {
        // A near sprite: neighbouring columns of one texel column are set up once.
        int32_t x = p.first;
        while (x <= p.last && (position >> 16) < p.width)
        {
            if (Hidden(v, x))
            {
                x++;
                position += colstep;
                continue;
            }
            int64_t texcolumn = position >> 16;
            const uint8_t *posts = ColumnPosts(p, position);
            int32_t start = x;
            int32_t n = 0;
            do
            {
                n++;
                x++;
                // A group ends at the next texel column, at a hidden column, at the last column or
                // after 9 columns. At three times the size a group usually has three columns, and
                // the posts are walked once for them.
                position += colstep;
            } while (x <= p.last && n < 9 && (position >> 16) == texcolumn && !Hidden(v, x));
            DrawPostRepeated(posts, drawbuffer, start, n);
        }
    }
    else if (viewdetailshift < 2)
    {
        DrawPlacedColumns(v, p, true,
                          [&](const uint8_t *posts, int32_t x)
                          { DrawScaledPost(posts, drawbuffer + x); });
        // DrawPlacedColumns has already set texend, and position here has not moved.
        return;
    }
    else
    {
        for (int32_t x = p.first; x <= p.last;
             x += 2, position += 2 * static_cast<int64_t>(colstep))
        {
            if ((position >> 16) >= p.width)
            {
                break;
            }
            // In the last view column there is no right neighbour, so a single pixel is drawn
            // instead of running into the next row.
            bool pair = x + 1 < viewwidth;
            // A pair is drawn whole if either column is visible, so it can cover one column of
            // wall.
            if (!Hidden(v, x) || (pair && !Hidden(v, x + 1)))
            {
                DrawPostRepeated(ColumnPosts(p, position), drawbuffer, x, pair ? 2 : 1);
            }
        }
    }
    v->texend = static_cast<int32_t>((position - colstep) >> 16);
}

void DrawTransSpriteVis(visobj_t *v)
{
    const transshape_t *s = CacheTransShape(v->lump, PU_CACHE);
    placement_t p;
    if (!PlaceSprite(v, reinterpret_cast<const shape_t *>(s), TRANSSHAPEHEADERBYTES, false, &p))
    {
        return;
    }
    // h2 is the shading level for this kind; DrawSolidSpriteVis reads the same field as a colour.
    int32_t level = v->h2;
    DrawPlacedColumns(v, p, true,
                      [&](const uint8_t *posts, int32_t x)
                      { DrawTransPost(posts, drawbuffer + x, level); });
}

void DrawSolidSpriteVis(visobj_t *v)
{
    const shape_t *s = CacheShape(v->lump, PU_CACHE);
    placement_t p;
    if (!PlaceSprite(v, s, SHAPEHEADERBYTES, true, &p))
    {
        return;
    }
    int32_t colour = v->h2;
    DrawPlacedColumns(v, p, true,
                      [&](const uint8_t *posts, int32_t x)
                      { DrawSolidPost(colour, posts, drawbuffer + x); });
}

void DrawWeaponShape(int32_t x, int32_t y, int32_t lump)
{
    const shape_t *s = CacheShape(lump, PU_CACHE);
    PickWeaponShade();
    // Half the shape's size on screen; size 128 at a weaponscale of 0x20000 gives 128 rows.
    int32_t half = static_cast<int32_t>((static_cast<int64_t>(s->origsize) * weaponscale) >> 17);
    // With y = 0 the shape's full square stands on the bottom edge of the view; a positive y moves
    // it down.
    colcentery = viewheight - half + FixedMulRound(y, weaponscale);
    int32_t cx = viewcenterx + FixedMulRound(x, weaponscale);
    // Derived again from the rounded half, so that scale and centre agree. A half of 0 gives scale
    // 0 and must stop before StepForScale divides by it.
    colscale = static_cast<int32_t>((static_cast<int64_t>(half) << 17) / s->origsize);
    if (colscale <= 0)
    {
        return;
    }
    int64_t c = (static_cast<int64_t>(cx) << 16) - (static_cast<int64_t>(half) << 16);
    placement_t p;
    if (!PlaceColumns(s, SHAPEHEADERBYTES, c, &p))
    {
        return;
    }
    int64_t texmid = ((static_cast<int64_t>(s->origsize >> 1) + s->topoffset) << 16) + 0x8000;
    if (!PlaceRows(texmid, static_cast<int64_t>(colcentery) << 16))
    {
        return;
    }
    // Taken after PickWeaponShade, as the band drawer uses this copy.
    weaponshade = currentshade;
    weaponruncount = 0;
    weapontop = viewheight;
    weaponbottom = -1;
    // The weapon lies in front of everything, so walls hide none of it and no visobj is needed.
    DrawPlacedColumns(nullptr, p, false,
                      [&](const uint8_t *posts, int32_t column)
                      {
                          uint8_t *dest = drawbuffer + column;
                          WalkPosts(
                              posts, SCREENROUND, false, [&] { AddWeaponRun(dest); }, NoShade);
                      });
    DrawWeaponRuns();
}

// Turns layout coordinates into weapon offsets: (160, 200) becomes (0, 0), centred at the bottom
// of the view.
void DrawOverlayShape(int32_t x, int32_t y, int32_t lump)
{
    DrawWeaponShape(x - 160, y - 200, lump);
}

void DrawFullViewShape(int32_t lump)
{
    const shape_t *s = CacheShape(lump, PU_CACHE);
    currentshade = ShadeRow(FULLBRIGHTROW);
    // Makes the shape's full size span the view: size 64 in a view 640 wide gives a scale of 10.
    colscale = static_cast<int32_t>(static_cast<int64_t>(viewwidth) * 0x10000 / s->origsize);
    colcentery = viewheight >> 1;
    if (colscale <= 0 || ((-static_cast<int64_t>(s->leftoffset) * colscale) >> 16) >= viewwidth ||
        ((static_cast<int64_t>(s->width - s->leftoffset) * colscale) >> 16) < 1)
    {
        return;
    }
    colstep = StepForScale(colscale);
    int64_t texmid = ((static_cast<int64_t>(s->origsize >> 1) + s->topoffset) << 16) + 0x8000;
    if (!PlaceRows(texmid, static_cast<int64_t>(colcentery) * 0x10000))
    {
        return;
    }
    // Starts with texture column 0 at screen column 0; the left offset counts only in the test
    // above.
    placement_t p = {
        reinterpret_cast<const uint8_t *>(s), SHAPEHEADERBYTES, s->width, 0, viewwidth - 1, 0};
    DrawPlacedColumns(nullptr, p, false,
                      [&](const uint8_t *posts, int32_t column)
                      { DrawScreenPost(posts, drawbuffer + column); });
}

void DrawShadedScreenShape(int32_t x, int32_t y, int32_t lump, int32_t shaderow)
{
    const shape_t *s = CacheShape(lump, PU_CACHE);
    currentshade = ShadeRow(shaderow & 0xFFFFFF);
    colcentery = y;
    // Set to exactly one texel per pixel, where StepForScale would give slightly less.
    colscale = colstep = 0x10000;
    x -= (s->origsize >> 1) + s->leftoffset;
    if (x >= viewwidth || x + s->width - 1 < 0)
    {
        return;
    }
    int64_t texmid = (static_cast<int64_t>(s->height >> 1) + s->topoffset) << 16;
    if (texmid > MAXTEXMID || texmid < -MAXTEXMID)
    {
        return;
    }
    coltexmid = texmid;
    coltopfrac = (static_cast<int64_t>(y) << 16) - texmid;
    // Skips the columns left of the view: with x = -5, drawing starts at shape column 5.
    int32_t first = x < 0 ? -x : 0;
    for (int32_t i = first; i < s->width && x + i < viewwidth; i++)
    {
        DrawScreenPost(ShapeColumnPosts(s, SHAPEHEADERBYTES, i), drawbuffer + x + i);
    }
}

void DrawScaledScreenShape(int32_t x, int32_t y, int32_t lump, int32_t size, bool translucent)
{
    const shape_t *s = translucent
                           ? reinterpret_cast<const shape_t *>(CacheTransShape(lump, PU_CACHE))
                           : CacheShape(lump, PU_CACHE);
    if (size <= 0)
    {
        return;
    }
    int32_t k = s->origsize >> 7;
    currentshade = ShadeRow(FULLBRIGHTROW);
    colcentery = y;
    // size is the screen size of the whole square: 64 pixels for a size 64 shape, or 128 for a
    // size 128 shape, both give 0x10000. It is kept in 64 bits until the range test has passed.
    int64_t scale = static_cast<int64_t>(size) << (10 - k);
    if (scale > INT32_MAX)
    {
        return;
    }
    colscale = static_cast<int32_t>(scale);
    int64_t c = (static_cast<int64_t>(x) << 16) - static_cast<int64_t>(size) * 0x8000;
    int32_t header = translucent ? TRANSSHAPEHEADERBYTES : SHAPEHEADERBYTES;
    placement_t p;
    if (!PlaceColumns(s, header, c, &p))
    {
        return;
    }
    int64_t texmid = ((static_cast<int64_t>(32 << k) + s->topoffset) << 16) + 0x8000;
    if (!PlaceRows(texmid, static_cast<int64_t>(y) << 16))
    {
        return;
    }
    // Read once, so that all columns of the shape get the same level.
    int32_t level = flickerlevel;
    DrawPlacedColumns(nullptr, p, false,
                      [&](const uint8_t *posts, int32_t column)
                      {
                          if (translucent)
                          {
                              DrawTransScreenPost(posts, drawbuffer + column, level);
                          }
                          else
                          {
                              DrawScreenPost(posts, drawbuffer + column);
                          }
                      });
}

// Draws unscaled and does not clip: a shape that leaves the layout on any side is a fatal error,
// and the message gives its right or bottom edge.
void DrawNormalSprite(int32_t x, int32_t y, int32_t lump)
{
    const shape_t *s = CacheShape(lump, PU_CACHE);
    int32_t left = x - s->leftoffset;
    if (left < 0 || left + s->width > LAYOUTWIDTH)
    {
        FatalError("DrawNormalSprite: x is out of range x=%" PRId32 "\n", left + s->width);
    }
    int32_t top = y - s->topoffset;
    if (top < 0 || top + s->height > LAYOUTHEIGHT)
    {
        FatalError("DrawNormalSprite: y is out of range y=%" PRId32 "\n", top + s->height);
    }
    for (int32_t i = 0; i < s->width; i++)
    {
        DrawUnscaledPost(ShapeColumnPosts(s, SHAPEHEADERBYTES, i), drawbuffer + left + i, top);
    }
}

void DrawHolidayHat()
{
    calendardate_t date;
    GetCalendarDate(&date);
    const char *name = HolidayPictureForDate(&date);
    if (name != nullptr)
    {
        // Drawn at (0, 0), so the picture's own offsets decide its place: a left offset of -20
        // puts it at column 20. Dates without a picture draw nothing.
        DrawNormalSprite(0, 0, W_GetNumForName(name));
    }
}
