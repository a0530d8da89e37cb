// Cinematic scripts: read from a file into the event list, their pictures looked up in the
// sample archive, then shown as the player shows them for up to twenty seconds, a frame drawn
// every second, and freed.
#include <cstdint>

#include "frontend/kv_cine.h"
#include "frontend/kv_cinefx.h"
#include "fuzzsupport.h"
#include "kv_fakeclock.h"
#include "kv_testreset.h"
#include "kv_viewscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    StartViewSceneData();
    // Fades and flics wait on the clock: the fake one passes at once.
    static const bool clock = []
    {
        StartFakeClock(1000);
        return true;
    }();
    (void)clock;
    ResetGameGlobals();
    FreeCinematicEvents();
    WriteFuzzFile("input.ms", data, size);
    FUZZ_CATCH_FATAL();
    StartCinematicActors();
    StartCinematicPalette();
    cinematictime = 0;
    ReadCinematicScript("input", false);
    PrecacheCinematicEvents();
    while (CinematicHasMore() && cinematictime < 20 * 35)
    {
        SpawnCinematicEvents();
        UpdateCinematicActors();
        cinematictime++;
        if (cinematictime % 35 == 0)
        {
            DrawCinematicActors();
        }
    }
    FreeCinematicEvents();
    return 0;
}
