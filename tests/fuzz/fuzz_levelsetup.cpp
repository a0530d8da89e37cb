// The level set-up over any plane words: the input is a corner of the map (two bytes give its
// width and height, 1..128), then the wall, sprite and info word of each tile, little-endian;
// the rest of the map is empty. It is written as a level file and built by the real set-up.
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "core/kv_gamestate.h"
#include "fuzzsupport.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"
#include "world/kv_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    StartViewSceneData();
    if (size < 2)
    {
        return 0;
    }
    MkMap map;
    map.name = "Fuzz";
    for (std::vector<uint16_t> &plane : map.planes)
    {
        plane.assign(PLANEWORDS, 0);
    }
    const int32_t width = 1 + data[0] % MAPSIZE;
    const int32_t height = 1 + data[1] % MAPSIZE;
    size_t at = 2;
    for (int32_t y = 0; y < height; y++)
    {
        for (int32_t x = 0; x < width; x++)
        {
            for (int plane = 0; plane < 3 && at + 1 < size; plane++, at += 2)
            {
                map.planes[plane][y * MAPSIZE + x] =
                    static_cast<uint16_t>(data[at] | data[at + 1] << 8);
            }
        }
    }
    // Its own directory: the working one links the sample level file.
    static const std::string directory = FuzzDirectory() + "/setup";
    mkdir(directory.c_str(), 0755);
    ResetGameGlobals();
    FUZZ_CATCH_FATAL();
    BuildTestLevel(map, directory);
    return 0;
}
