#pragma once
// The frame driver: one game frame drawn in order and presented.
#include <cstdint>

// The view of this frame.
extern int32_t viewx, viewy;
// Eye height in world units (z grows downward); steadyviewz is before bobbing and pitch.
extern int32_t viewz, steadyviewz;
extern int32_t viewangle;
extern int32_t viewsin, viewcos;

extern int32_t elapsedtics;

void RenderFrame();
void WaitForTics();
