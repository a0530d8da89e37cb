#pragma once
// Fine angles: a turn in 2048 steps, the sine table read from the "tables" lump with the
// cosines a quarter turn on, and the eight directions of every fine angle.
#include <cstdint>

constexpr int32_t FINEANGLES = 2048;
constexpr int32_t FINEANGLEMASK = FINEANGLES - 1;
// A cosine is read a quarter turn further on.
constexpr int32_t SINTABLESIZE = FINEANGLES + FINEANGLES / 4;

extern int32_t sintable[SINTABLESIZE];
extern int32_t *costable;
extern int32_t angletodir8[FINEANGLES];
// The sine and cosine of the view angle of the last frame: the controls push along them.
extern int32_t viewsin, viewcos;

// sines holds SINTABLESIZE little-endian 32-bit values; the caller checked the count.
void ReadSineTable(const uint8_t *sines);
void BuildAngleToDir8();
