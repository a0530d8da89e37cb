#pragma once
// The menu page: an off-screen page shown on a slab in a small 3-D scene.
#include <cstdint>

void EraseMenuBufRegion(int32_t x, int32_t y, int32_t width, int32_t height);
void DrawMenuBufPropString(int32_t x, int32_t y, const char *text);
void RefreshMenuBuf(int32_t tics);

void OpenMenuBuf();
void CloseMenuBuf();
