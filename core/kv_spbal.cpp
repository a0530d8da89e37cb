/*
 * Calls other than CloseSpaceBall print a stub line; buttons read 0.
 */
#include "core/kv_spbal.h"

#include "core/kv_util.h"

void OpenSpaceBall()
{
    KV_STUB();
}

void PollSpaceBall()
{
    KV_STUB();
}

uint16_t GetSpaceBallButtons()
{
    KV_STUB();
    return 0;
}

void CloseSpaceBall()
{
}
