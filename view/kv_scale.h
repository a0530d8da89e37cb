#pragma once
// The column loops that every textured column of the renderer ends in, and the shape drawers.
#include <cstdint>

// The shade row in use; the identity row until the colour maps say otherwise.
extern const uint8_t *currentshade;
extern const uint8_t identityshade[256];
