#pragma once
// The menu framework shared by every control-panel menu.
#include <cstdint>

void CP_PlayMenuSound(int32_t n);
