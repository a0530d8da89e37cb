#pragma once
// Colour maps, light levels and fog of the 3-D view: the shade tables, the level's light
// settings from its header icons, the current shade range, periodic light and lightning, and
// the choice of shade row for every wall column, plane row, sprite and the weapon.
#include <cstdint>

#include "world/kv_light.h"

struct visobj_t;
struct wallpost_t;

constexpr int32_t SHADEROWBYTES = 256;
// Rows 0..15 fog toward grey, 16 full brightness, 17..31 darker toward 31.
constexpr int32_t MINSHADEROWS = 32;
constexpr int32_t FULLBRIGHTROW = 16;
constexpr int32_t DARKESTROW = 31;
// The lump after "specmaps": boss tints, then at this offset the whole-view tints.
constexpr int32_t SPECIALMAPBYTES = 4096;
constexpr int32_t NUMPLAYERCOLORMAPS = 11;

// Battle option "light level".
enum lightingmode_t : int32_t
{
    LIGHT_DARK = 0,
    LIGHT_NORMAL = 1,
    LIGHT_BRIGHT = 2,
    LIGHT_FOG = 3,
    LIGHT_PERIODIC = 4,
    LIGHT_LIGHTNING = 5
};

// Shade tables, each 256-aligned, for the whole run.
extern uint8_t *shademaps;
extern uint8_t *specialmaps;
extern uint8_t *specialmaps2;
extern uint8_t *playercolormaps[NUMPLAYERCOLORMAPS];
// Rows each table holds (shademaps and the player maps at least MINSHADEROWS).
extern int32_t shademaprows;
extern int32_t specialmaprows, specialmap2rows;
extern int32_t playercolormaprows[NUMPLAYERCOLORMAPS];

extern int32_t fadeshift;
extern int32_t periodiclight, periodicphase;
extern int32_t lightningflash, lightningfade, lightningwait;
extern int32_t thunderdistance, thunderdelay;

void LoadColorMap();
// Gives the tables back, so that they can be loaded again (from another archive).
void FreeColorMaps();
bool ColorMapsLoaded();
void SetupLightLevels();
void SetShadeRange(int32_t darkness);
void SetFadeRate(int32_t rate);
void SetLightingMode(int32_t mode);
void FlashLighting(int32_t amount);
void StepLightEffects();

// The column, post, plane and weapon choosers set currentshade; the sprite choosers set the
// record's shade.
void PickColumnShade(const wallpost_t *post);
// The shade row PickPostShade picks, without picking it: the plane rows drawn at once each
// keep their own.
const uint8_t *PlaneShade(int32_t height);
void PickPostShade(int32_t height);
void PickPlaneShade(int32_t distance);
void PickSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction, int32_t bright);
void PickRemappedSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction, int32_t colormap,
                             int32_t bright);
void PickWeaponShade();

// Row r of a table with the given rows; rows past the table's end take its last row.
const uint8_t *ShadeRowOf(const uint8_t *table, int32_t rows, int32_t r);
