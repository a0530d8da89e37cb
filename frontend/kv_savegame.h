#pragma once
// Saved games.
#include <cstdint>

#include "world/kv_setup.h"

// Blinks the disk light while a saved game loads.
void BlinkLoadIndicator();
