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

void PlaceMaskedWalls();
void FixMaskedWalls();
void AddToActiveMaskedWalls(maskedwall_t *wall);
void RemoveFromActiveMaskedWalls(maskedwall_t *wall);

// Steps every running break animation; once per rendered frame.
void StepAnimatedMaskedWalls();

// Flag bits of maskedwall_t.
constexpr uint16_t MW_SHOOTABLE = 0x1;
constexpr uint16_t MW_BLOCKING = 0x2;
constexpr uint16_t MW_MULTI = 0x4;
constexpr uint16_t MW_BLOCKINGCHANGES = 0x8;
constexpr uint16_t MW_ABOVEPASSABLE = 0x10;
constexpr uint16_t MW_NONDOGBLOCKING = 0x20;
constexpr uint16_t MW_WEAPONBLOCKING = 0x40;
constexpr uint16_t MW_BOTTOMPASSABLE = 0x80;
constexpr uint16_t MW_MIDDLEPASSABLE = 0x100;
constexpr uint16_t MW_SWITCHON = 0x400;

// Frames of a break, and the tics each is shown.
constexpr int32_t MW_BREAKFRAMES = 9;
constexpr int32_t MW_BREAKTICS = 3;

struct maskedwallanim_t
{
    uint16_t index;
    uint8_t frames;
    int8_t ticcount;
    maskedwallanim_t *next, *prev;
};

extern maskedwallanim_t *firstanimmasked, *lastanimmasked;

// Forgets the masked walls and break animations of the last level (their records go with the
// level zone).
void ResetMaskedWalls();
void CreateMaskedWall(int32_t tilex, int32_t tiley, int32_t type, uint16_t flags);
// 1 when the wall was breakable.
int32_t BreakMaskedWall(int32_t index);
int32_t ClearMaskedWallBreakable(maskedwall_t *wall);
void SpawnAnimatedMaskedWall(int32_t index);

// A new block of one little-endian uint16 per wall (size 0 without masked walls); the caller
// frees it with SafeFree.
void SaveMaskedWallBlock(uint8_t **block, int32_t *size);
void LoadMaskedWallBlock(const uint8_t *block, int32_t size);
