#pragma once
// View tables, view size and the play screen.
#include <cstdint>

void DrawPlayScreen(uint8_t render);

constexpr int32_t FINEANGLES = 2048;

// 16.16 sines of the fine angles, 512 more so that a cosine reads 512 further on.
extern int32_t sintable[FINEANGLES + 512];
extern int32_t *costable;
