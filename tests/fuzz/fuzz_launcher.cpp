// Launcher files: the first byte chooses "setup.kor" or "korv.kor", the rest is the file; both
// are then read as the game starts, and the violence lock they carry is undone.
#include <cstdint>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    if (size < 1)
    {
        return 0;
    }
    unlink("setup.kor");
    unlink("korv.kor");
    WriteFuzzFile(data[0] % 2 == 0 ? "setup.kor" : "korv.kor", data + 1, size - 1);
    datadirectory[0] = '\0';
    FUZZ_CATCH_FATAL();
    ReadLauncherFiles();
    UnscramblePassword();
    return 0;
}
