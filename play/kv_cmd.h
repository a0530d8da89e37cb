#pragma once
// The per-tic command path: command rings and their slots.
#include <cstdint>

int32_t CommandSlotSize();
bool IsNetworkServer();
