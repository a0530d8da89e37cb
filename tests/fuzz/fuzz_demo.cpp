// Demos: the first byte chooses the game (SetFuzzScene), the rest is its demo 1, loaded by the
// game's own demo start and played back to the end of the seeds' records, ten tics to a frame.
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "kv_gamerun.h"

namespace
{
bool Accepted()
{
    return gamerunloaded;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    if (size < 1)
    {
        return 0;
    }
    fuzzaccepted = Accepted;
    gamerunloaded = false;
    gamerun_t run;
    SetFuzzScene(&run, data[0]);
    // The reset of the globals leaves the violence level at 0.
    const std::string name = "/demo1_" + std::to_string(run.violence < 0 ? 0 : run.violence);
    WriteFuzzFile((FuzzSceneDirectory(data[0]) + name + ".dmo").c_str(), data + 1, size - 1);
    run.mode = GAMERUN_REPLAY;
    run.demonumber = 1;
    run.tics = 200;
    run.ticsperframe = 10;
    FUZZ_CATCH_FATAL();
    RunSampleGame(run);
    return 0;
}
