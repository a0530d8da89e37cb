#pragma once
// The actor block of saved games.
#include <cstdint>

struct actor_t;

// The loaded actors by actor number, left by the actor block's reader for the touchplate
// reader, which frees it.
extern actor_t **loadedactors;
extern int32_t loadedactorcount;
