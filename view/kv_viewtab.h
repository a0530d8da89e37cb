#pragma once
// View tables, view size and the play screen.
#include <cstdint>

void InitViewTables();
void SetViewSize(int32_t size);
void DrawPlayScreen(uint8_t render);
