#pragma once
// The level pre-cache and the holiday date.
#include <cstdint>

void BeginPreCache();
int32_t AddPreCacheLump(int32_t lump, int32_t tag);
void RunPreCache();
bool IsChristmasDate();
