#pragma once
// The shape scaler: the two shape lump formats, the column loops every textured column of the
// renderer ends in, the post drawers and the shape drawers.
#include <cstdint>
#include <cstring>

#include "core/kv_screen.h"

struct visobj_t;

// Shape lump header, read in place from the lump cache; the column offsets (uint16, from the
// start of the lump) follow at byte 10.
struct shape_t
{
    int16_t origsize; // 64, 128 or 256
    int16_t width;
    int16_t height;
    int16_t leftoffset;
    int16_t topoffset;
};
static_assert(sizeof(shape_t) == 10);

// Translucent shape lump: the same header and a translucency level; column offsets from byte 12.
struct transshape_t
{
    int16_t origsize;
    int16_t width;
    int16_t height;
    int16_t leftoffset;
    int16_t topoffset;
    int16_t translevel;
};
static_assert(sizeof(transshape_t) == 12);

constexpr int32_t SHAPEHEADERBYTES = 10;
constexpr int32_t TRANSSHAPEHEADERBYTES = 12;
// A post run is (top row, length, texels...); this top row ends a column.
constexpr uint8_t POSTEND = 255;
// In a translucent shape, (top row, length, this byte) remaps the screen under the run.
constexpr uint8_t POSTTRANSLUCENT = 0xFE;

// The posts of column i of a shape whose column offsets start at byte `header` (10 or 12).
// Only for lumps that passed CheckShapeLump.
inline const uint8_t *ShapeColumnPosts(const void *shape, int32_t header, int32_t i)
{
    const uint8_t *base = static_cast<const uint8_t *>(shape);
    uint16_t offset;
    memcpy(&offset, base + header + 2 * i, sizeof(offset));
    return base + offset;
}

// The first fault of a shape lump, what null when it is sound; column -1 for the header.
struct shapefault_t
{
    const char *what;
    int32_t column;
};
shapefault_t FindShapeFault(const void *data, int32_t length, bool translucent);
// Checks a shape lump's header, column offsets and posts against its length; a fault is fatal
// and names the lump and its file. The drawers see only shapes that passed.
void CheckShapeLump(const void *data, int32_t length, bool translucent, int32_t lump);
// The same check, the refusal written into text (naming the lump and its file); false when the
// shape is sound.
constexpr size_t SHAPEFAULTTEXTBYTES = 256;
bool DescribeShapeFault(const void *data, int32_t length, bool translucent, int32_t lump,
                        char *text, size_t size);
// Cached shapes, each checked once per lump the first time it is drawn as that kind.
const shape_t *CacheShape(int32_t lump, int32_t tag);
const transshape_t *CacheTransShape(int32_t lump, int32_t tag);
// A shape a cinematic script names: the script's, not one of the game's table of drawn lumps.
const shape_t *CacheScriptShape(int32_t lump, int32_t tag);
// Whether a lump would pass CheckShapeLump as that kind: a question, never fatal.
bool IsSoundShapeLump(int32_t lump, bool translucent);

// Column-drawer globals, shared with the wall posts and the visible objects.
extern int32_t coltop;     // first row
extern int32_t colbottom;  // last row (the row after it for DrawWallTexelColumn)
extern int32_t colscale;   // 16.16 screen rows per texel
extern int32_t colstep;    // 16.16 texels per screen row
extern int32_t colcentery; // centre row of screen shapes
// 16.16 texel reference and screen row of the shape's top: 64-bit so that near and tall
// shapes and far-off heights cannot overflow them.
extern int64_t coltexmid;
extern int64_t coltopfrac;
extern const uint8_t *colsource; // texels, indexed by texel row
// The shade row in use; the identity row until the colour maps say otherwise.
extern const uint8_t *currentshade;
extern const uint8_t identityshade[256];

// Column loops: column points at the row-0 pixel of one screen column; a negative count draws
// nothing.
void DrawTexelColumn(uint8_t *column);
void DrawScreenTexelColumn(uint8_t *column);
// Rows coltop .. colbottom - 1, texels repeating every 64 rows.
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
void ShadeScreenColumn(uint8_t *column);
void FillColumn(int32_t colour, uint8_t *column);

// Post drawers: one column of posts into one screen column, rows clipped to the view.
void DrawScaledPost(const uint8_t *posts, uint8_t *column);
void DrawScreenPost(const uint8_t *posts, uint8_t *column);
void DrawSolidPost(int32_t colour, const uint8_t *posts, uint8_t *column);
void DrawTransPost(const uint8_t *posts, uint8_t *column, int32_t level);
void DrawTransScreenPost(const uint8_t *posts, uint8_t *column, int32_t level);
void DrawPostRepeated(const uint8_t *posts, uint8_t *viewbase, int32_t firstcolumn, int32_t n);
// Unscaled and unshaded: run rows start at firstrow of the screen column whose row-0 pixel is
// column, clipped to the 320 by 200 layout.
void DrawUnscaledPost(const uint8_t *posts, uint8_t *column, int32_t firstrow);

// Shape drawers.
void DrawSpriteVis(visobj_t *v);
void DrawTransSpriteVis(visobj_t *v);
void DrawSolidSpriteVis(visobj_t *v);
void DrawWeaponShape(int32_t x, int32_t y, int32_t lump);
void DrawOverlayShape(int32_t x, int32_t y, int32_t lump);
void DrawFullViewShape(int32_t lump);
void DrawShadedScreenShape(int32_t x, int32_t y, int32_t lump, int32_t shaderow);
void DrawScaledScreenShape(int32_t x, int32_t y, int32_t lump, int32_t size, bool translucent);
void DrawNormalSprite(int32_t x, int32_t y, int32_t lump);
// The holiday picture of the local date at the top-left corner, on the screens that show it.
void DrawHolidayHat();
