#pragma once
// Masked walls and platforms.
#include <cstdint>

constexpr int32_t MAXMASKEDWALLS = 300;
constexpr uint16_t MW_ACTIVE = 0x200;

// The two platform picture layouts the view draws differently from high up.
constexpr uint16_t MW_ABOVEPLATFORM = 0x800;
constexpr uint16_t MW_UPPERPLATFORM = 0x1000;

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
    // Lump shown on the faces of the walls beside it; 0 none.
    int32_t side;
    maskedwall_t *next, *prev;
};

extern maskedwall_t *maskedwalls[MAXMASKEDWALLS];
extern int32_t maskednum;
// The active masked walls, which the view walks.
extern maskedwall_t *activemaskedhead, *activemaskedtail;
// The z at which an object stands on a tile, by its platform code.
int32_t PlatformHeight(int32_t tilex, int32_t tiley);

// 1 when the wall was breakable.
int32_t BreakMaskedWall(int32_t index);
void PlaceMaskedWalls();
void FixMaskedWalls();
void AddToActiveMaskedWalls(maskedwall_t *wall);
void RemoveFromActiveMaskedWalls(maskedwall_t *wall);

// Steps every running break animation; once per rendered frame.
void StepAnimatedMaskedWalls();
