#pragma once
// Floor, ceiling and sky: the level's plane and sky choices from its header icons, the sky's
// column table, and every frame the floor and ceiling spans between the wall posts or the sky
// above the walls.
#include <cstdint>

#include "core/kv_screen.h"
#include "world/kv_setup.h"

constexpr int32_t NUMFLOORCEILINGS = 16;
constexpr int32_t NUMSKIES = 6;
// An "FLRCL" lump: a header, then 128 rows of 128 texels.
constexpr int32_t PLANEHEADERBYTES = 8;
constexpr int32_t PLANESIZE = 128;
constexpr int32_t PLANELUMPBYTES = PLANEHEADERBYTES + PLANESIZE * PLANESIZE;
// A sky half is 256 columns of 200 rows; the joined sky 256 columns of 400.
constexpr int32_t SKYCOLUMNS = 256;
constexpr int32_t SKYHALFROWS = 200;
constexpr int32_t SKYROWS = 2 * SKYHALFROWS;
constexpr int32_t SKYHALFBYTES = SKYCOLUMNS * SKYHALFROWS;
constexpr int32_t SKYBYTES = SKYCOLUMNS * SKYROWS;
constexpr int32_t SKYTHUMBSIZE = 64;
// Flat colours of the view with floors and ceilings off.
constexpr int32_t FLATCEILINGCOLOUR = 24;
constexpr int32_t FLATFLOORCOLOUR = 32;

extern const uint8_t *floortexture;
extern const uint8_t *ceilingtexture;
extern uint8_t *skyjoined;
extern int32_t loadedsky;
extern int32_t horizonheight;
extern int32_t skyhorizonoffset;
extern const uint8_t *skycolumns[2048];
extern int32_t spanstart[SCREENHEIGHT];
// The texture position of a plane span and its step per pixel (9 fraction bits per texel).
extern int32_t spanxfrac, spanyfrac, spanxstep, spanystep;
// Sky rows are drawn 1 << skyrowshift times each, so that a view taller than the sky still
// shows a whole sky.
extern int32_t skyrowshift;

void SetupLevelPlanes();
int32_t FloorCeilingLump(int32_t n);
void JoinSkyHalves();
// Clears tilevisible and, with the FloorCeiling setting off, the view to two flat colours.
void ClearViewToFlatColours();
void DrawFloorAndCeiling();
void DrawSkyBehindWalls();
void DrawFullSky();
void DrawPlaneRow(int32_t x1, int32_t x2, int32_t row);
void DrawPlaneSpan(int32_t count, uint8_t *destination, const uint8_t *texture);
void DrawSkyColumn(uint8_t *destination, const uint8_t *source, int32_t count);
void MakeSkyThumbnail(uint8_t *picture);
