#pragma once
// The frame driver: one game frame drawn in order and presented.
#include <cstdint>

extern int32_t elapsedtics;

void RenderFrame();
void WaitForTics();

// The clock tic reached by the last WaitForTics.
extern int32_t frametic;
// 2 draws every wall post and sprite column twice.
extern int32_t viewdetailshift;
// Tics of screen shake left; SHAKE_NONE for none.
extern int32_t shaketime;
constexpr int32_t SHAKE_NONE = 0xFFFF;
// Damage flash strength 0..100.
extern int32_t damagecount;
// Set by the game-state loop when a level starts outside a network game and not by a quick
// start: the first frame stops the command clock around the level-start zoom.
extern uint8_t clockstopatstart;

void PresentFrame();
void FadeDamageFlash();
void TuneDetailLevel();
