/*
 * Steps the loaded demo's records up to a fixed bound, then frees the demo.
 */
#include "kv_demoend.h"

#include <cstdint>

#include "play/kv_demo.h"

bool DemoPlaybackEnds()
{
    SetupDemoPlayback();
    for (int32_t tic = 0; tic <= DEMOLASTTIC + 1 && demoplayback; tic++)
    {
        PlayDemoTic(tic);
    }
    const bool ended = demoplayback == 0;
    FreeDemo();
    return ended;
}
