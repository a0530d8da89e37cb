#pragma once
// Shade tables and the light state of the 3-D view.
#include <cstdint>

// The "colormap" lump: rows of 256 bytes, row 16 full brightness.
extern uint8_t *shademaps;
extern int32_t minshade, maxshade;

void SetupLightLevels();
void SetLightingMode(int32_t mode);
void AdjustLightForArea(int32_t area);

// 1 while the level is drawn in fog.
extern int32_t fogmode;
void LoadColorMap();
void StepLightEffects();

struct wallpost_t;
// Sets currentshade for a wall post from its side, the light map and its distance.
void PickColumnShade(const wallpost_t *post);
