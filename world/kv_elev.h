#pragma once
// Elevators: two cars joined by doors and switches.
#include <cstdint>

void RunElevators();
