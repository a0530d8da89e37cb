/*
 * Walks the table of drawn lumps and finds the first entry that could not be drawn as its kind,
 * leaving a sentence about it in the caller's text buffer. Each entry is resolved to a run of lump
 * numbers, which must stay within the file of its named lump. Each lump of the run is then judged
 * by its length alone or by the fault finder for its format. CheckDrawnLumps makes the result
 * fatal, while FindDrawnLumpFault only returns it and can pass over one file.
 */
#include "view/kv_drawcheck.h"

#include <cinttypes>
#include <cstring>
#include <vector>

#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "view/kv_floor.h"
#include "view/kv_scale.h"
#include "view/kv_wall.h"

namespace
{
// The kinds whose drawers only need the lump to be long enough.
int32_t LeastBytes(drawnkind_t kind)
{
    switch (kind)
    {
    case DRAWN_PALETTE:
        return PALETTEBYTES;
    case DRAWN_MENUPLANE:
        return MENUPLANEBYTES;
    case DRAWN_WALL:
        return WALLTEXTUREBYTES;
    case DRAWN_FLOOR:
        return PLANELUMPBYTES;
    case DRAWN_SKYHALF:
        return SKYHALFBYTES;
    // Zero means that length alone does not settle the kind. FindDrawnLumpFault then reads the
    // bytes and DescribeDrawnLumpFault looks into them, so a kind given a size here is judged
    // without its contents.
    default:
        break;
    }
    return 0;
}

const char *PictureFault(const uint8_t *data, int32_t length, drawnkind_t kind)
{
    switch (kind)
    {
    case DRAWN_PLANARPIC:
        return PlanarPicFault(data, length);
    case DRAWN_LINEARPIC:
        return LinearPicFault(data, length);
    case DRAWN_PACKEDPIC:
        return PackedPicFault(data, length);
    case DRAWN_FONT:
        return FontFault(data, length);
    case DRAWN_INTENSITYFONT:
        return IntensityFontFault(data, length);
    // A kind listed neither here nor in LeastBytes passes unexamined, since null means no fault.
    default:
        break;
    }
    return nullptr;
}

bool SameFile(int32_t a, int32_t b)
{
    return lumpentries[a].handle == lumpentries[b].handle;
}

bool FromFile(int32_t lump, const char *file)
{
    // A null file matches no lump, which is how a caller has every file checked.
    return file != nullptr && strcmp(W_GetFileNameForNum(lump), file) == 0;
}

// A run counted from a modder's lump must lie in his file: the lumps after it in the next file
// are some other picture, or none.
void DescribeRunOutsideFile(const drawnlump_t &entry, const drawnrange_t &range, char *text,
                            size_t size)
{
    // Counted from the named lump, so the lumps before the run's start are included. With offset 1
    // and count 3 the total is 4; if the file ends after three of them, held is 3 and the message
    // reports 2 of 3.
    const int32_t total = entry.offset + range.count;
    int32_t held = 0;
    while (held < total && range.named + held < numlumps &&
           SameFile(range.named, range.named + held))
    {
        held++;
    }
    const char *name = W_GetNameForNum(range.named);
    const char *file = W_GetFileNameForNum(range.named);
    if (entry.offset == 0)
    {
        UL_FormatString(text, size,
                        "%.8s of %s is the first of %" PRId32 " lumps drawn one after another, but "
                        "that file holds %" PRId32 " of them: a lump file that gives %.8s gives "
                        "all %" PRId32,
                        name, file, range.count, held, name, range.count);
    }
    else
    {
        const int32_t after = held > entry.offset ? held - entry.offset : 0;
        const char *lumps = range.count == 1 ? "lump" : "lumps";
        UL_FormatString(text, size,
                        "%.8s of %s is followed by %" PRId32 " %s drawn one after another, but "
                        "that file holds %" PRId32 " of them: a lump file that gives %.8s gives "
                        "all %" PRId32 " after it",
                        name, file, range.count, lumps, after, name, range.count);
    }
}

bool DescribeMarkersApart(const drawnlump_t &entry, const drawnrange_t &range, char *text,
                          size_t size)
{
    const int32_t last = W_FindLump(entry.last);
    // A missing end marker is not reported as a fault here. The index must also be known to be
    // non-negative before SameFile uses it.
    if (last < 0 || SameFile(range.named, last))
    {
        return false;
    }
    UL_FormatString(text, size,
                    "The markers %.8s of %s and %.8s of %s: a lump file that gives one gives both, "
                    "with the lumps drawn between them",
                    W_GetNameForNum(range.named), W_GetFileNameForNum(range.named),
                    W_GetNameForNum(last), W_GetFileNameForNum(last));
    return true;
}

bool FromFileOnly(const drawnlump_t &entry, const drawnrange_t &range, const char *file)
{
    if (!FromFile(range.named, file))
    {
        return false;
    }
    // The end marker counts too: an entry whose first lump is in the given file but whose last
    // comes from another is still checked.
    const int32_t last = entry.last != nullptr ? W_FindLump(entry.last) : -1;
    return last < 0 || FromFile(last, file);
}
} // namespace

bool DescribeDrawnLumpFault(int32_t lump, const uint8_t *data, int32_t length, drawnkind_t kind,
                            char *text, size_t size)
{
    if (kind == DRAWN_SHAPE || kind == DRAWN_TRANSSHAPE)
    {
        return DescribeShapeFault(data, length, kind == DRAWN_TRANSSHAPE, lump, text, size);
    }
    // A sprite passes if it is sound under either shape reading. The one used for DRAWN_TRANSSHAPE
    // is tried first, and when both fail the message describes the fault found by the other.
    if (kind == DRAWN_SPRITE)
    {
        // A zero-length lump among the sprites is a marker, never drawn.
        if (length == 0 || FindShapeFault(data, length, true).what == nullptr)
        {
            return false;
        }
        return DescribeShapeFault(data, length, false, lump, text, size);
    }
    const char *name = W_GetNameForNum(lump);
    const char *file = W_GetFileNameForNum(lump);
    const int32_t least = LeastBytes(kind);
    if (least > 0)
    {
        // Only a short lump is refused; extra bytes are accepted. A floor needs 8 + 128 * 128 =
        // 16392 bytes, so 16391 fails. The data must not be examined on this path, because the
        // caller has not read it.
        if (length >= least)
        {
            return false;
        }
        UL_FormatString(text, size,
                        "Lump %.8s of %s is not %s: it holds %" PRId32 " of the %" PRId32
                        " bytes the game reads",
                        name, file, DrawnKindName(kind), length, least);
        return true;
    }
    const char *fault = PictureFault(data, length, kind);
    if (fault == nullptr)
    {
        return false;
    }
    UL_FormatString(text, size, "Lump %.8s of %s is not %s: %s", name, file, DrawnKindName(kind),
                    fault);
    return true;
}

bool FindDrawnLumpFault(const char *ownfile, char *text, size_t size)
{
    std::vector<uint8_t> buffer;
    for (int32_t e = 0; e < numdrawnlumps; e++)
    {
        const drawnlump_t &entry = drawnlumps[e];
        const drawnrange_t range = DrawnRange(entry);
        // A negative number means there is no lump to check, and it must be skipped before it can
        // index lumpentries.
        if (range.named < 0 || FromFileOnly(entry, range, ownfile))
        {
            continue;
        }
        if (entry.last != nullptr && DescribeMarkersApart(entry, range, text, size))
        {
            return true;
        }
        for (int32_t i = 0; i < range.count; i++)
        {
            const int32_t lump = range.first + i;
            // The bound is tested first because SameFile indexes lumpentries with the lump number.
            if (lump >= numlumps || !SameFile(range.named, lump))
            {
                DescribeRunOutsideFile(entry, range, text, size);
                return true;
            }
            const int32_t length = W_LumpLength(lump);
            // The buffer is reused from lump to lump and keeps at least one byte, so an empty lump
            // still has a valid pointer.
            buffer.resize(length > 0 ? static_cast<size_t>(length) : 1);
            // The kinds held to their length alone need no bytes read.
            if (LeastBytes(DrawnMemberKind(entry, lump)) == 0)
            {
                W_ReadLump(lump, buffer.data());
            }
            // The kind is asked for each lump, as members of one run may differ in kind.
            if (DescribeDrawnLumpFault(lump, buffer.data(), length, DrawnMemberKind(entry, lump),
                                       text, size))
            {
                return true;
            }
        }
    }
    return false;
}

void CheckDrawnLumps()
{
    char text[DRAWNFAULTBYTES];
    // The game's own file too: a damaged copy of it is told here, as a mod is, not in play.
    if (FindDrawnLumpFault(nullptr, text, sizeof(text)))
    {
        // The text goes in as an argument, not as the format, because a percent sign in a file
        // name would otherwise be taken as a conversion.
        FatalError("%s", text);
    }
}
