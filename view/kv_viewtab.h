#pragma once
// View tables, view size and the play screen.
#include <cstdint>

void DrawPlayScreen(uint8_t render);
