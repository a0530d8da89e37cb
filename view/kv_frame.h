#pragma once
// The frame driver: one game frame drawn in order and presented, the frame wait, the detail
// tuner, the shake and damage-flash timers and the pixel primitives of the 2-D effects.
#include <cstdint>

// The shake timer lives with the elevators that start it; the frame counts it down.
#include "core/kv_clock.h"
#include "world/kv_elev.h"

// The view of this frame.
extern int32_t viewx, viewy;
// Eye height in world units (z grows downward); steadyviewz is before bobbing and pitch.
extern int32_t viewz, steadyviewz;
extern int32_t viewangle;
extern int32_t weaponbobx, weaponboby;
extern int32_t flickerlevel;

// The clock tic reached by the last WaitForTics.
extern int32_t frametic;

constexpr int32_t DETAILRINGSIZE = 3;
extern int32_t detailring[DETAILRINGSIZE];
extern int32_t detailringindex;
// 2 draws every wall post and sprite column twice.
extern int32_t viewdetailshift;

// The page offset in bytes the shake picked last; the presentation does not move the page.
extern int32_t shakeoffset;
// Damage flash strength 0..100.
extern int32_t damagecount;
extern uint8_t damageflashon;

extern int32_t netoverlaylump, gasmasklump;
// Set by the game-state loop when a level starts outside a network game and not by a quick
// start: the first frame stops the command clock around the level-start zoom.
// The first rendered frame of a level draws the status bar and the level-start effect.
extern uint8_t levelfirstframe;
extern uint8_t clockstopatstart;
extern uint8_t showposition;

// The column stretchers and the rotated-row drawers.
extern int32_t stretchstart, stretchstep;
extern uint32_t rotx, roty, rotxstep, rotystep;

// The renderer function running, for crash reports only.
extern int32_t renderstage;

// The control panel is up: the shake waits.
extern uint8_t inmenu;

// What the frame driver calls in the floors above, filled at start-up; null is skipped.
struct framecalls_t
{
    // The zoom of a level's first frame (RotateZoomEffect).
    void (*levelstartzoom)(int32_t a1, int32_t a2, int32_t s1, int32_t s2, int32_t n);
};
extern framecalls_t framecalls;

// Puts the view's level set-up steps into the set-up's calls.
void InstallViewCalls();

void RenderFrame();
// The frame RenderFrame presents, drawn on the page only (what an effect starts from).
void DrawFrameOnPage();
void RenderWalls();
void PresentFrame();
void WaitForTics();
void TuneDetailLevel();
void DrawWeaponOverlay();
// The sprite and weapon markers that win, a modder's or the game's own, must hold every shape
// the view draws from them; fatal, naming the files, when they cannot.
void CheckShapeMarkers();
void DrawPositionReadout();
void JitterDisplay();
void FadeDamageFlash();

void StretchColumn(int32_t count, const uint8_t *source, uint8_t *dest);
void StretchColumnFromTop(int32_t count, const uint8_t *source, uint8_t *dest);
// source is a 512 by 256 copy of the screen.
void DrawRotatedRow(int32_t count, uint8_t *dest, const uint8_t *source);
void DrawRotatedRowMasked(int32_t count, uint8_t *dest, const uint8_t *source);
