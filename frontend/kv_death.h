#pragma once
// The death sequence.
#include <cstdint>

void RunPlayerDeath();
