#pragma once
// Touchplates, clocks and the links between triggers and what they move.
#include <cstdint>

extern uint8_t touchplatecount;
extern int32_t clockcount;

void PlaceClocks();
void LinkDoors();
