#pragma once
// Shade tables and the light state of the 3-D view.
#include <cstdint>

// The "colormap" lump: rows of 256 bytes, row 16 full brightness.
extern uint8_t *shademaps;
extern int32_t minshade, maxshade;

void SetupLightLevels();
void SetLightingMode(int32_t mode);
void AdjustLightForArea(int32_t area);

void LoadColorMap();
void StepLightEffects();

struct wallpost_t;
// Sets currentshade for a wall post from its side, the light map and its distance.
void PickColumnShade(const wallpost_t *post);
// Tint rows for three bosses (and, 4096 bytes on, for the whole view) and one colour map per
// uniform colour, laid out like shademaps.
constexpr int32_t NUMPLAYERCOLORS = 11;
extern uint8_t *specialmaps;
extern uint8_t *playercolormaps[NUMPLAYERCOLORS];

struct visobj_t;

// The sprite choosers set the visobj's shade; the others set currentshade.
void PickSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction, uint32_t bright);
void PickRemappedSpriteShade(int32_t x, int32_t y, visobj_t *v, int32_t direction,
                             int32_t colourmap, uint32_t bright);
void PickWeaponShade();
void PickPostShade(int32_t height);
// 1 while the level is drawn in fog.
extern int32_t fogmode;
