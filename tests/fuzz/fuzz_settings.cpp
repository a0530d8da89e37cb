// Settings files: the first byte chooses "sound.kor", "config.kor", "battle.kor" or the raw
// "scores.kor", the rest is the file; all of them are then read as the game starts.
#include <cstdint>
#include <unistd.h>

#include "core/kv_config.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    if (size < 1)
    {
        return 0;
    }
    const char *const names[] = {"sound.kor", "config.kor", "battle.kor", "scores.kor"};
    for (const char *name : names)
    {
        unlink(name);
    }
    WriteFuzzFile(names[data[0] % 4], data + 1, size - 1);
    FUZZ_CATCH_FATAL();
    ReadAllSettings();
    for (int32_t mode = 0; mode < NUMBATTLEMODES; mode++)
    {
        ClampBattleOptions(&battlemodeoptions[mode]);
    }
    return 0;
}
