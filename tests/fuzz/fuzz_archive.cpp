// Lump archives: the directory is opened as the game's only lump file, then every lump is looked
// up by name and read whole into the cache.
#include <cstdint>

#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    WriteFuzzFile("input.wad", data, size);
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
    return 0;
}
