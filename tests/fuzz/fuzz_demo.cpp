// Demos: the first byte chooses the game (SetFuzzScene), the rest is its demo 1, loaded by the
// game's own demo start and played back to the end of the seeds' records, ten tics to a frame.
// A demo the game took must also come to its end: its records alone, played on to the last
// tic any record may hold.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "fuzzsupport.h"
#include "kv_demoend.h"
#include "kv_gamerun.h"
#include "play/kv_demo.h"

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
    if (gamerunloaded && size - 1 <= INT32_MAX && chdir(FuzzSceneDirectory(data[0]).c_str()) == 0)
    {
        gamestate.violence = run.violence < 0 ? 0 : run.violence;
        if (LoadDemoBytes(data + 1, static_cast<int32_t>(size - 1)) && !DemoPlaybackEnds())
        {
            fprintf(stderr, "fuzz: the demo's playback never ends\n");
            abort();
        }
        if (chdir(FuzzDirectory().c_str()) != 0)
        {
            abort();
        }
    }
    return 0;
}
