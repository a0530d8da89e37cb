// Cinematic scripts: read from a file into the event list, their pictures looked up in the
// sample archive, then freed.
#include <cstdint>

#include "frontend/kv_cine.h"
#include "fuzzsupport.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    StartViewSceneData();
    ResetGameGlobals();
    FreeCinematicEvents();
    WriteFuzzFile("input.ms", data, size);
    FUZZ_CATCH_FATAL();
    ReadCinematicScript("input", false);
    PrecacheCinematicEvents();
    FreeCinematicEvents();
    return 0;
}
