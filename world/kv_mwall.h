#pragma once
// Masked walls and platforms.
#include <cstdint>

constexpr int32_t MAXMASKEDWALLS = 300;
constexpr uint16_t MW_ACTIVE = 0x200;

struct maskedwall_t
{
    int32_t which; // 5
    uint8_t tilex, tiley;
    uint8_t areanumber;
    int16_t above;
    int16_t middle;
    int16_t bottom;
    uint16_t flags;
    uint8_t vertical;
    int32_t side;
    maskedwall_t *next, *prev;
};

extern maskedwall_t *maskedwalls[MAXMASKEDWALLS];
extern int32_t maskednum;

void PlaceMaskedWalls();
void FixMaskedWalls();
void AddToActiveMaskedWalls(maskedwall_t *wall);
void RemoveFromActiveMaskedWalls(maskedwall_t *wall);
// The z at which an object stands on a tile, by its platform code.
int32_t PlatformHeight(int32_t tilex, int32_t tiley);

// Steps every running break animation; once per rendered frame.
void StepAnimatedMaskedWalls();
