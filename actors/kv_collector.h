#pragma once
// The battle collector of the Eluder and Deluder modes.
#include <cstdint>

void SpawnCollectorAtRandom();
