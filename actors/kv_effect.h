#pragma once
// Effects and particles.
#include <cstdint>

struct actor_t;

// The gib stuck on the player's screen, if one runs.
extern actor_t *screensplat;

void T_Particle(actor_t *actor);
void T_WallGibSlide(actor_t *actor);
void T_BlastGenerator(actor_t *actor);
void T_GibFountain(actor_t *actor);
void T_DeathSound(actor_t *actor);
void T_AmbientEmitter(actor_t *actor);
void T_ScreenSplat(actor_t *actor);

// Throws `count` particles of a kind from the source.
void ScatterParticles(actor_t *source, int32_t kind, int32_t count);
// A class-0 actor at a point, active, never in `actorat`; the caller sets its state.
actor_t *SpawnInertAtPoint(int32_t x, int32_t y, int32_t z);
// Reverb off, the ambient emitter and every looping actor sound stopped.
void StopActorSounds();

// Breaks the breakable statics standing on a tile.
void DestroyStaticsOnTile(int32_t tilex, int32_t tiley);
