#include "kv_drawnaudit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "core/kv_drawn.h"
#include "core/kv_wad.h"

namespace
{
bool FromSampleArchive(int32_t lump)
{
    const char *file = W_GetFileNameForNum(lump);
    const char *base = strrchr(file, '/');
    return strcmp(base != nullptr ? base + 1 : file, MAINLUMPFILE) == 0;
}

void AuditDrawnLump(int32_t lump, drawnkind_t kind)
{
    // A test's own lumps are no part of the game's table; nor is a lump that is not there.
    if (lump < 0 || lump >= numlumps || !FromSampleArchive(lump))
    {
        return;
    }
    const uint16_t kinds = DrawnKindsOf(lump);
    const bool sprite =
        (kinds & DRAWN_SPRITE) != 0 && (kind == DRAWN_SHAPE || kind == DRAWN_TRANSSHAPE);
    if ((kinds & kind) != 0 || sprite)
    {
        return;
    }
    // Once a lump and kind in a test program: a frame loop draws the same lump again and again.
    static std::set<std::pair<int32_t, int32_t>> told;
    if (told.insert({W_FileSetNumber() * 65536 + lump, kind}).second)
    {
        ADD_FAILURE() << "lump " << lump << " (" << std::string(W_GetNameForNum(lump), 8).c_str()
                      << ") of the sample data is drawn as " << DrawnKindName(kind)
                      << ", which the table of drawn lumps (core/kv_drawn.cpp) does not say";
    }
}
} // namespace

void HoldDrawsToTheTable()
{
    drawnlumphook = AuditDrawnLump;
}
