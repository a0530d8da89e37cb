// Functions of this subsystem that other modules already call, until their modules are built.
#include "world/kv_precache.h"

int32_t AddPreCacheLump(int32_t, int32_t)
{
    return 0;
}

bool IsChristmasDate()
{
    return false;
}
