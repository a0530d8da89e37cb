#pragma once
// Masked walls and platforms.
#include <cstdint>

// Steps every running break animation; once per rendered frame.
void StepAnimatedMaskedWalls();
