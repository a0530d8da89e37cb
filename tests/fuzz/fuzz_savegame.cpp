// Saved games, whole files: the input is slot 0 of the sample game's directory, loaded by the
// game's own restore and played on for a second. A wrong checksum is answered "load all the
// same", so the blocks behind it are read too.
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "frontend/kv_savegame.h"
#include "fuzzsupport.h"
#include "kv_gamerun.h"
#include "kv_testsupport.h"

namespace
{
int32_t LoadAllTheSame(const char *, int32_t)
{
    return 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    // Where the game runs play (kv_gamerun.cpp); it makes the directory's links on its first run.
    static const std::string directory = ProgramTempDir().path + "/gamerun";
    mkdir(directory.c_str(), 0755);
    savedgameconfirm = LoadAllTheSame;
    WriteFuzzFile((directory + "/korvgam0.kor").c_str(), data, size);
    FUZZ_CATCH_FATAL();
    gamerun_t run;
    run.fromsave = true;
    run.saveslot = 0;
    run.tics = 35;
    run.ticsperframe = 5;
    RunSampleGame(run);
    return 0;
}
