#pragma once
// The bosses b_corvel and b_dravos.
#include <cstdint>

struct actor_t;
struct static_t;

// The debris fountain of Dravos's death.
extern actor_t *dravosfountain;
// The summoning pad Corvel walks to.
extern static_t *corvelpad;
// Mines laid in Dravos's current volley of three.
extern int32_t dravosmines;

void T_CorvelChase(actor_t *actor);
void T_CorvelEmerge(actor_t *actor);
void T_CorvelHidden(actor_t *actor);
void T_CorvelSpears(actor_t *actor);
void T_DravosChase(actor_t *actor);
void T_DravosHit(actor_t *actor);
void T_DravosTurnLeft(actor_t *actor);
void T_DravosTurnRight(actor_t *actor);
void T_DravosVolleyCheck(actor_t *actor);
void T_DravosMissile(actor_t *actor);
void T_DravosDeath(actor_t *actor);
