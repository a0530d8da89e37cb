#pragma once
// The players: records, actors and life cycle.
#include <cstdint>

struct actor_t;
struct static_t;

constexpr int32_t MAXPLAYERS = 11;
constexpr int32_t NUMCORPSES = 32;

extern actor_t *localplayer;
extern actor_t *playerobjects[MAXPLAYERS];
// The ring of corpse statics left by revived players.
extern static_t *corpses[NUMCORPSES];
extern int32_t corpseindex;

// Forgets an actor that some player holds as a guided target.
void ClearPlayerTargets(actor_t *actor);

void T_Respawned(actor_t *actor);
