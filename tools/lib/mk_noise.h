#pragma once
// Deterministic random numbers and tileable noise for the procedural art. Integer only, so
// the same seeds give the same bytes on every machine.
#include <cstdint>

struct MkRng
{
    uint64_t state;
};

MkRng MkSeed(uint32_t seed);
uint32_t MkNext(MkRng &rng);
// A value in lo..hi inclusive.
int32_t MkRange(MkRng &rng, int32_t lo, int32_t hi);

uint32_t MkHash(int32_t x, int32_t y, uint32_t seed);

// Value noise on a torus of period x period pixels with a lattice of cellsx by cellsy cells
// (each should divide period): 0..65535, smoothly interpolated.
int32_t TileNoise(int32_t x, int32_t y, int32_t period, int32_t cellsx, int32_t cellsy,
                  uint32_t seed);
// Octaves of TileNoise, each with twice the cells and half the weight: 0..65535.
int32_t TileFractal(int32_t x, int32_t y, int32_t period, int32_t cellsx, int32_t cellsy,
                    int32_t octaves, uint32_t seed);

// Cellular noise on the torus: cells by cells jittered points. Distances in 1/16 pixel.
struct MkCellHit
{
    int32_t nearest; // distance to the nearest point
    int32_t second;  // distance to the second nearest point
    int32_t cellid;  // index of the nearest point's cell
};
MkCellHit TileCells(int32_t x, int32_t y, int32_t period, int32_t cells, int32_t jitter,
                    uint32_t seed);

int32_t ISqrt(int64_t v);
