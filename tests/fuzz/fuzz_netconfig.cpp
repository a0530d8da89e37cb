// The network driver's "korvnet.cfg": read, checked, and the node numbers it gives asked for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzzsupport.h"
#include "play/kv_netdrv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartFuzzing();
    // A static initialiser runs once per process, so the variables are cleared before the first
    // read and the settings come from the input alone.
    static const bool cleared = []
    {
        unsetenv("KORV_NET");
        for (const char *key : {"MODE", "HOST", "PORT", "PLAYERS", "PLAYER", "SERVER", "TICSTEP",
                                "FAULTS", "REMOTERIDICULE", "SESSION", "BATTLE", "LEVEL"})
        {
            char name[40];
            snprintf(name, sizeof(name), "KORV_NET_%s", key);
            unsetenv(name);
        }
        return true;
    }();
    (void)cleared;
    WriteFuzzFile("korvnet.cfg", data, size);
    FUZZ_CATCH_FATAL();
    netconfig_t config;
    char error[128];
    // The check runs only on a configuration that was read; a refusal by either is a normal end.
    if (!NET_ReadConfig(&config, error, sizeof(error)) ||
        !NET_CheckConfig(&config, error, sizeof(error)))
    {
        return 0;
    }
    NET_IsHost(&config);
    // The range starts below 0 and goes past MAXPLAYERS, so numbers that belong to no node are
    // asked for too.
    for (int32_t n = -1; n <= MAXPLAYERS + 1; n++)
    {
        NET_SenderOfNode(&config, n);
        NET_NodeOfSender(&config, n);
    }
    return 0;
}
