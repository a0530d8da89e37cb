#pragma once
// Effects and particles.
#include <cstdint>

struct actor_t;
struct static_t;

// The gib stuck on the player's screen, if one runs.
extern actor_t *screensplat;

void T_Particle(actor_t *actor);
void T_WallGibSlide(actor_t *actor);
void T_BlastGenerator(actor_t *actor);
void T_GibFountain(actor_t *actor);
void T_DeathSound(actor_t *actor);
void T_AmbientEmitter(actor_t *actor);
void T_ScreenSplat(actor_t *actor);

// A class-0 actor at a point, active, never in `actorat`; the caller sets its state. Null for a
// point off the map.
actor_t *SpawnInertAtPoint(int32_t x, int32_t y, int32_t z);
// Reverb off, the ambient emitter and every looping actor sound stopped.
void StopActorSounds();

// Breaks the breakable statics standing on a tile.
void DestroyStaticsOnTile(int32_t tilex, int32_t tiley);
// Forgets a static in every actor's `link` and `target`: its record goes back to be reused.
void UnlinkActorsFromStatic(const static_t *stat);

// Kinds of ScatterParticles: 1..9 are the gib looks themselves.
constexpr int32_t PARTICLE_DEBRIS = 0;
constexpr int32_t PARTICLE_FIRSTGIB = 1;
constexpr int32_t PARTICLE_LASTGIB = 9;
constexpr int32_t PARTICLE_BONE = 11;
constexpr int32_t PARTICLE_PIECE = 12;
constexpr int32_t PARTICLE_GIBS = 13;
constexpr int32_t PARTICLE_HALFGIBS = 14;
constexpr int32_t PARTICLE_SPRAY = 15;
// Look of kind k on the particle chain: shapedelta k x PARTICLELOOKSTEP.
constexpr int32_t PARTICLELOOKSTEP = 12;
// A flying gib's `counter` while it is counted in `particlecount`.
constexpr int16_t COUNTEDGIB = -3;
// No new particle while this many gibs fly.
constexpr int32_t MAXFLYINGGIBS = 600;
// Nor while this many particles of any kind live, flying or splatting: the level zone keeps
// room for them (LEVELZONEPARTICLEBYTES), so no burst can leave the level without actors.
constexpr int32_t MAXPARTICLES = 1000;

// A burst of count particles of a kind flying from the source.
void ScatterParticles(actor_t *source, int32_t kind, int32_t count);
// A burst from a point, its particles at that height with half the momentum.
void SpawnDebrisBurst(int32_t kind, int32_t count, int32_t x, int32_t y, int32_t z);
// An inert actor in the mine explosion at a point; null when none was made.
actor_t *SpawnExplosionAt(int32_t x, int32_t y, int32_t z);
// The bone pieces of a body that ends its gory death.
void SpawnDeathBurst(actor_t *actor);
// The gib that sticks to the player's screen, falling from the top.
void SpawnScreenSplat(actor_t *actor);
