#pragma once
// Cinematic scripts.
#include <cstdint>

// Plays one script to its end or until a press.
void PlayCinematic(const char *name, bool fromlump);
