#pragma once
// Statics: items, decorations, lights and debris placed in the world.
#include <cstdint>

// Once per rendered frame.
void AnimateStatics();
// Once per world tic.
void RunItemRespawns();
