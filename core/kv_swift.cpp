/*
 * Each function only prints a stub line; results are 0 and the status record stays untouched.
 */
#include "core/kv_swift.h"

#include "core/kv_util.h"

int32_t SWIFT_Initialize()
{
    KV_STUB();
    return 0;
}

void SWIFT_Terminate()
{
    KV_STUB();
}

void SWIFT_Get3DStatus(swift3dstatus_t *)
{
    KV_STUB();
}

void SWIFT_TactileFeedback(int32_t, int32_t, int32_t)
{
    KV_STUB();
}

int32_t SWIFT_GetDynamicDeviceData()
{
    KV_STUB();
    return 0;
}
