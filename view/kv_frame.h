#pragma once
// The frame driver: one game frame drawn in order and presented.
#include <cstdint>

extern int32_t elapsedtics;

void RenderFrame();
void WaitForTics();
