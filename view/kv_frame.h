#pragma once
// The frame driver: one game frame drawn in order and presented.
#include <cstdint>

extern int32_t elapsedtics;
// 0..2; 2 draws every wall post and sprite column twice.
extern int32_t viewdetailshift;
// Translucency level of flickering objects this frame.
extern int32_t flickerlevel;
// The view of this frame: position (16.16), eye heights (z grows downward) and direction.
extern int32_t viewx, viewy, viewz, steadyviewz;
extern int32_t viewangle, viewsin, viewcos;
// The renderer function running, for crash reports only.
extern int32_t renderstage;

void RenderFrame();
void WaitForTics();
