#pragma once
// The fixed tables of the 3-D view, the view window and the play screen around it.
#include <cstdint>

#include "core/kv_screen.h"

constexpr int32_t FINEANGLES = 2048;
constexpr int32_t FINEANGLEMASK = FINEANGLES - 1;
// A cosine is read a quarter turn further on.
constexpr int32_t SINTABLESIZE = FINEANGLES + FINEANGLES / 4;
constexpr int32_t MAXVIEWWIDTH = 1024;

extern int32_t sintable[SINTABLESIZE];
extern int32_t *costable;
extern int16_t columnangle[MAXVIEWWIDTH];

extern int32_t viewwidth, viewheight;
extern int32_t viewcenterx, viewcentery, viewcenteryfrac;
extern int32_t viewoffset;
extern int32_t projscale;
extern uint32_t wallheightscale;

void DrawPlayScreen(uint8_t render);
