// Demos: the input is demo 1 of the sample game's directory, loaded by the game's own demo
// start and played back to the end of the seeds' records, ten tics to a drawn frame.
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "fuzzsupport.h"
#include "kv_gamerun.h"
#include "kv_testsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    static const std::string directory = ProgramTempDir().path + "/gamerun";
    mkdir(directory.c_str(), 0755);
    // The reset of the globals leaves the violence level at 0.
    WriteFuzzFile((directory + "/demo1_0.dmo").c_str(), data, size);
    FUZZ_CATCH_FATAL();
    gamerun_t run;
    run.mode = GAMERUN_REPLAY;
    run.demonumber = 1;
    run.tics = 140;
    run.ticsperframe = 10;
    RunSampleGame(run);
    return 0;
}
