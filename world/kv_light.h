#pragma once
// Lights, switches and animated walls.
#include <cstdint>

// Lights on per area, indexed by area number.
extern int32_t arealightcount[48];

// The level's light: fog or light sourcing from its header icons (set up by the view's colour
// maps), and the shade range the view draws with.
constexpr int32_t LIGHTMAPCELLS = 128 * 128;
extern int32_t fogmode;
extern int32_t lightsourcing;
// 128 x 128 cells, index x * 128 + y, eight 4-bit light values across each tile. A level-zone
// block that the zone clears this pointer for when the level ends.
extern uint32_t *lightmap;
extern int32_t baseminshade, basemaxshade;
extern int32_t minshade, maxshade;
// The level has lightning (its sky's icon or the battle's light level).
extern int32_t lightning;

// One step of the shade range toward the light of the area.
void AdjustLightForArea(int32_t area);

void PlaceSwitches();
void PlaceAnimatedWalls();
void LinkLights();
void LightUpStatics();
// Empties the switch table (the statics reset does it unless a game is being restored).
void ResetSwitches();

// Once per frame.
void AnimateWalls();

constexpr int32_t NUMANIMWALLS = 17;

// One animated-wall slot; every tile of the slot shows `texture`.
struct animwallslot_t
{
    uint8_t active;
    uint8_t frame;
    int8_t ticcount;
    int32_t texture;
    int32_t basetexture;
};

extern animwallslot_t animwallslots[NUMANIMWALLS];

struct static_t;

void LightSourceOn(int32_t tilex, int32_t tiley);
void LightSourceOff(int32_t tilex, int32_t tiley);
void ClearLightSpread(int32_t tilex, int32_t tiley);
// Whether a light source other than the one at (lightx, lighty) stands within one tile of the
// cell (cellx, celly).
bool LightReachTest(int32_t cellx, int32_t celly, int32_t lightx, int32_t lighty);
void SwitchableLightOn(static_t *stat);
void SwitchableLightOff(static_t *stat);

constexpr int32_t MAXSWITCHES = 64;
constexpr uint8_t SWF_SWITCH = 0x1;
constexpr uint8_t SWF_ON = 0x2;
constexpr uint8_t SWF_TWOWAY = 0x4;
constexpr uint8_t SWF_MASKED = 0x10;
constexpr uint8_t SWF_USED = 0x20;

// The `actorat` occupant of a switch tile; in memory only, the SWITCH block writes its
// 12-byte records field by field.
struct switch_t
{
    int32_t which; // 1
    uint8_t flags;
    uint8_t tilex, tiley;
};
constexpr int32_t SWITCHRECORDBYTES = 12;

extern switch_t switches[MAXSWITCHES];
extern switch_t *nextswitch;

void AddSwitch(int32_t tilex, int32_t tiley);
// The switch of a tile, or null.
switch_t *SwitchAt(int32_t tilex, int32_t tiley);
// A new block (the caller frees it with SafeFree; null and size 0 without switches).
void SaveSwitches(uint8_t **block, int32_t *size);
void RestoreSwitches(const uint8_t *block, int32_t size);

struct animwalldef_t
{
    int32_t tictime;
    int32_t numframes;
    char firstlump[12];
};
extern const animwalldef_t animwalldefs[NUMANIMWALLS];

void ResetAnimatedWalls();
void StartAnimatedWall(int32_t slot);
