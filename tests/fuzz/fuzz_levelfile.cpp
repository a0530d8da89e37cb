// Level files: the header and directory, then every used map's three planes expanded.
#include <cstdint>

#include "fuzzsupport.h"
#include "world/kv_mapfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    WriteFuzzFile("input.kvl", data, size);
    FUZZ_CATCH_FATAL();
    maplist_t list = {};
    ReadMapDirectory(&list, "input.kvl");
    for (int i = 0; i < list.count; i++)
    {
        ReadKORVMap("input.kvl", list.maps[i].mapnumber);
        GetMapChecksum(list.maps[i].mapnumber);
    }
    return 0;
}
