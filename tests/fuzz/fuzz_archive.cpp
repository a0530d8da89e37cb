// Lump archives: the directory is opened as the game's only lump file, then every lump is looked
// up by name and read whole into the cache. The archive is then held, as a modder's file, to the
// game's table of drawn lumps; once that check has passed it, every lump of the table it holds
// is cached and drawn as the game draws it, and a fatal error there is a fault.
#include <cstdint>
#include <vector>

#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "fuzzsupport.h"
#include "view/kv_drawcheck.h"
#include "view/kv_scale.h"

namespace
{
bool drawnaccepted = false;

bool Accepted()
{
    return drawnaccepted;
}

void DrawAsTheGameDoes(const drawnlump_t &entry, int32_t lump)
{
    switch (DrawnMemberKind(entry, lump))
    {
    case DRAWN_PLANARPIC:
        DrawPlanarPic(0, 0, CachePlanarPicNum(lump, PU_CACHE));
        break;
    case DRAWN_LINEARPIC:
        DrawFullScreenLump(lump);
        break;
    case DRAWN_PACKEDPIC:
    {
        const uint8_t *picture = static_cast<const uint8_t *>(
            W_CacheLumpNum(lump, PU_CACHE, PackedPicEndianConverter, 1));
        if (PackedPicFault(picture, W_LumpLength(lump)) != nullptr)
        {
            FatalError("the check passed a damaged packed picture");
        }
        std::vector<uint8_t> pixels(PACKEDPIC_MAXPIXELS);
        UnpackPackedRuns(picture + PACKEDPIC_HEADER, W_LumpLength(lump) - PACKEDPIC_HEADER,
                         pixels.data(), PACKEDPIC_MAXPIXELS);
        break;
    }
    case DRAWN_SHAPE:
        CacheShape(lump, PU_CACHE);
        break;
    case DRAWN_TRANSSHAPE:
        CacheTransShape(lump, PU_CACHE);
        break;
    case DRAWN_SPRITE:
        if (W_LumpLength(lump) > 0 && !IsSoundShapeLump(lump, true))
        {
            CacheShape(lump, PU_CACHE);
        }
        break;
    case DRAWN_FONT:
        US_CacheFont(entry.name, PU_CACHE);
        break;
    case DRAWN_INTENSITYFONT:
        US_CacheIntensityFont(entry.name, PU_CACHE);
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    WriteFuzzFile("input.wad", data, size);
    drawnaccepted = false;
    fuzzaccepted = Accepted;
    FUZZ_CATCH_FATAL();
    const char *const files[] = {"input.wad", nullptr};
    W_InitFiles(files);
    for (int32_t lump = 0; lump < numlumps && lump < 64; lump++)
    {
        char name[9] = {};
        for (int32_t i = 0; i < 8; i++)
        {
            name[i] = W_GetNameForNum(lump)[i];
        }
        W_FindLump(name);
        if (W_LumpLength(lump) <= 65536)
        {
            W_CacheLumpNum(lump, PU_CACHE, NoOpEndianConverter, 1);
        }
    }
    Z_PurgeTagRange(PU_CACHE, PU_CACHE);
    char refusal[DRAWNFAULTBYTES];
    drawnaccepted = !FindDrawnLumpFault(nullptr, refusal, sizeof(refusal));
    if (drawnaccepted)
    {
        VL_SetupPage();
        for (int32_t e = 0; e < numdrawnlumps; e++)
        {
            const drawnrange_t range = DrawnRange(drawnlumps[e]);
            for (int32_t i = 0; range.first >= 0 && i < range.count; i++)
            {
                DrawAsTheGameDoes(drawnlumps[e], range.first + i);
            }
            Z_PurgeTagRange(PU_CACHE, PU_CACHE);
        }
    }
    drawnaccepted = false;
    return 0;
}
