#pragma once
// The column loops that every textured column of the renderer ends in, and the shape drawers.
#include <cstdint>

// Column-drawer globals shared by the wall, sprite and shape drawers.
extern int32_t coltop, colbottom;
extern int32_t colscale, colstep;
extern int32_t coltexmid, coltopfrac;
extern int32_t colcentery;
extern const uint8_t *colsource;
// The shade row in use; the identity row until the colour maps say otherwise.
extern const uint8_t *currentshade;
extern const uint8_t identityshade[256];

// Rows coltop .. colbottom - 1 of one screen column (row 0 at column), texels repeating every
// 64 rows.
void DrawWallTexelColumn(uint8_t *column);
// The texel position of a wall column at its row 0: the position of row r is this plus
// r * (colstep << 10), modulo 2^32; the texel is source[position >> 26].
uint32_t WallColumnBase();
// count rows down from dest, texel positions from frac by step, from a texture column that
// has been through the shade row already.
void DrawShadedWallTexels(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                          const uint8_t *texels);
// The same into two neighbouring columns (the halved detail).
void DrawShadedWallTexelPairs(uint8_t *dest, int32_t count, uint32_t frac, uint32_t step,
                              const uint8_t *texels);

void DrawWeaponShape(int32_t x, int32_t y, int32_t lump);
void DrawOverlayShape(int32_t x, int32_t y, int32_t lump);
void DrawFullViewShape(int32_t lump);
// An unscaled shape at 320x200 screen coordinates.
void DrawNormalSprite(int32_t x, int32_t y, int32_t lump);
