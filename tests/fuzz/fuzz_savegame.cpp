// Saved games, whole files: the first byte chooses the game (SetFuzzScene), the rest is its
// slot 0, loaded by the game's own restore and played on for a second. A wrong checksum is
// answered "load all the same", so the blocks behind it are read too.
#include <cstdint>
#include <string>

#include "frontend/kv_savegame.h"
#include "fuzzsupport.h"
#include "kv_gamerun.h"
#include "world/kv_setup.h"

namespace
{
int32_t LoadAllTheSame(const char *, int32_t)
{
    return 1;
}

// The checks passed once the level is rebuilt for the file's blocks, and from then on.
bool Accepted()
{
    return restoringgame != 0 || gamerunloaded;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    if (size < 1)
    {
        return 0;
    }
    savedgameconfirm = LoadAllTheSame;
    fuzzaccepted = Accepted;
    restoringgame = 0;
    gamerunloaded = false;
    WriteFuzzFile((FuzzSceneDirectory(data[0]) + "/korvgam0.kor").c_str(), data + 1, size - 1);
    gamerun_t run;
    SetFuzzScene(&run, data[0]);
    run.fromsave = true;
    run.saveslot = 0;
    run.refusalok = true;
    run.tics = 35;
    run.ticsperframe = 5;
    FUZZ_CATCH_FATAL();
    RunSampleGame(run);
    return 0;
}
