#pragma once
// Two zones of tagged blocks: the main zone and the level zone.
#include <cstddef>
#include <cstdint>

struct zoneblock_t
{
    int32_t size;    // bytes, header included
    uintptr_t owner; // 0 free; 2..256 used without owner; else the owner's pointer variable
    int32_t tag;
    zoneblock_t *next;
    zoneblock_t *prev;
};

struct zoneheader_t
{
    int32_t size;
    zoneblock_t blocklist;
    zoneblock_t *rover;
};

// Block data stays 16-byte aligned on this platform: the header and every requested size are
// rounded up to this, so the used-byte counts include the rounding.
constexpr int32_t Z_ALIGNMENT = 16;
// Bytes in front of every block's data.
constexpr int32_t Z_HEADERSIZE =
    (static_cast<int32_t>(sizeof(zoneblock_t)) + Z_ALIGNMENT - 1) & ~(Z_ALIGNMENT - 1);

constexpr int32_t PU_STATIC = 1;
constexpr int32_t PU_LEVEL = 49;
constexpr int32_t PU_LEVELSTRUCT = 50;
constexpr int32_t PU_LEVELEND = 51;
constexpr int32_t PU_PURGELEVEL = 100;
constexpr int32_t PU_CACHE = 101;

// The level zone's room for the particles of bursts, on top of the 250000 bytes of the level's
// own objects; the effects code checks that its ceiling of particles fits.
constexpr int32_t LEVELZONEBASE = 250000;
constexpr int32_t LEVELZONEPARTICLEBYTES = 300000;

extern zoneheader_t *mainzone;
extern zoneheader_t *levelzone;
extern int32_t zonesstarted;
extern int32_t levelzonesize;
// What the command rings add to the level zone; the program sets it before the zones start.
extern int32_t commandringbytes;
extern int32_t lowmemorymode;

void Z_StartZones(int32_t reserve, int32_t minimum);
void Z_ReleaseZones();
void *Z_Malloc(int32_t size, int32_t tag, void *owner);
void *Z_LevelMalloc(int32_t size, int32_t tag, void *owner);
void Z_Free(void *data);
void Z_PurgeTagRange(int32_t low, int32_t high);
void Z_RetagBlock(void *data, int32_t tag);
int32_t Z_BlockTag(const void *data);
int32_t Z_UsedMainBytes();
int32_t Z_UsedLevelBytes();
int32_t Z_MainZoneSize();
int32_t Z_AvailableMemory();

void *SafeMalloc(int32_t size);
void *SafeLevelMalloc(int32_t size);
void SafeFree(void *data);
void SafeGrow(void **pointer, int32_t newsize);

// Checks the block list of a zone: blocks tile it, links agree, no two free neighbours, every
// purgeable block has an owner, and the rover is one of its blocks. Returns null when sound,
// else a description of the first fault.
const char *Z_CheckZone(const zoneheader_t *zone);
