#pragma once
// The menu framework shared by every control-panel menu.
#include <cstdint>

void CP_PlayMenuSound(int32_t n);

// Yes/no box; 1 for yes.
int32_t CP_ConfirmDialog(const char *text, int32_t kind);
void WaitKeyUp();
