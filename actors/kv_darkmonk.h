#pragma once
// The boss b_darkmonk: a body that thinks, moves and takes the hits, and two parts drawn over it
// that follow it: its link part, which leads every turn, and its target part.
#include <cstdint>

struct actor_t;

// The bounces of a part thrown loose by the body's death.
constexpr int32_t DARKMONKPARTBOUNCES = 5;

// The 22.5-degree steps between two 16-directions the shorter way, 0..8.
extern const uint8_t dirdist16[16][16];

void T_DarkmonkChase(actor_t *actor);
void T_DarkmonkAim(actor_t *actor);
void T_DarkmonkMissiles(actor_t *actor);
void T_DarkmonkFireballs(actor_t *actor);
void T_DarkmonkRam(actor_t *actor);
void T_DarkmonkDeath(actor_t *actor);
void T_DarkmonkPartBounce(actor_t *actor);
void T_ZEKsaucerFly(actor_t *actor);

// dir 0..3: east, north, west, south.
void SpawnDarkmonkBoss(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
// Both parts to the body's position, tile, draw position and area.
void SyncDarkmonkParts(actor_t *body);
// True, with the ram started, when player 0 stands against the body.
bool DarkmonkRamCheck(actor_t *body);
// One step of the chase's turn-then-move: the link part turns, or the body turns after it, or
// the body moves (and plans a fan of detours when it cannot).
void DarkmonkSelectDir(actor_t *body);
// True from a dark monk's defeat until the part he threw has burst and gone: his body or a part
// is dying. The blasts of his death all fall within it.
bool DarkmonkDefeatPlaysOut();
