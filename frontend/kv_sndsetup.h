#pragma once
// Sound set-up mode.
#include <cstdint>

// Ends with ExitProgram.
void CP_SoundSetup();
