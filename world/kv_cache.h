#pragma once
// The level pre-cache: the lumps a level needs, loaded before it is played.
#include <cstdint>

void BeginPreCache();
int32_t AddPreCacheLump(int32_t lump, int32_t tag);
void RunPreCache();
