#pragma once
// Battle-mode rules.
#include <cstdint>

// Fall acceleration of the world; 30000 unless a battle option sets it.
extern int32_t gravity;
