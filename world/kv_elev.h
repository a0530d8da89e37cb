#pragma once
// Elevators: two cars joined by doors and switches.
#include <cstdint>

extern int32_t elevatorcount;

void ResetElevators();
void PlaceElevators();

void RunElevators();
