#pragma once
// Statics: the objects that stand still (pick-ups, decorations, lights, furniture, floor
// trigger plates, bullet holes, debris), their kind table, lists, animation, fading, battle
// respawns and the STATIC block of saved games.
#include <cstdint>

#include "world/kv_mapfile.h"

constexpr int32_t NUMSTATICKINDS = 90;

// Flag bits of the kind table and of static_t.
constexpr uint32_t SF_SHOOTABLE = 0x1;
constexpr uint32_t SF_ANIMATED = 0x2;
constexpr uint32_t SF_PICKUP = 0x4;
constexpr uint32_t SF_VISIBLE = 0x8;
constexpr uint32_t SF_LIGHTSOURCE = 0x20;
// A taken pick-up leaves its used form standing (an empty stand, basin or statue).
constexpr uint32_t SF_LEAVESUSED = 0x40;
constexpr uint32_t SF_NOTINGRID = 0x80;
constexpr uint32_t SF_BACKWARDS = 0x100;
constexpr uint32_t SF_PINGPONG = 0x200;
constexpr uint32_t SF_ROTATING = 0x2000;
constexpr uint32_t SF_RESPAWNS = 0x4000;
constexpr uint32_t SF_WOODBREAK = 0x8000;
constexpr uint32_t SF_METALBREAK = 0x10000;
constexpr uint32_t SF_LIGHTON = 0x40000;
constexpr uint32_t SF_FLICKERING = 0x80000;
constexpr uint32_t SF_BLOCKING = 0x100000;
constexpr uint32_t SF_COUNTED = 0x200000;
constexpr uint32_t SF_ACTIVE = 0x400000;
constexpr uint32_t SF_SOLID = 0x800000;
constexpr uint32_t SF_TRANSLUCENT = 0x2000000;
constexpr uint32_t SF_FADING = 0x4000000; // drawn in one solid colour
constexpr uint32_t SF_SEEN = 0x8000000;
constexpr uint32_t SF_VEXIL = 0x10000000; // drawn in the colour map its hitpoints name
constexpr uint32_t SF_HEIGHTFRAMES = 0x40000000;
constexpr uint32_t SF_BRIGHT = 0x80000000;
// The three flags a fade leaves (with SF_ACTIVE): drawn in one solid colour.
constexpr uint32_t SF_FADEFLAGS = SF_SEEN | SF_FADING | SF_ACTIVE;

// Kinds the code treats specially.
enum statickind_t : int32_t
{
    STAT_LASTCEILING = 4,
    STAT_FIRSTKEY = 6,
    STAT_LASTKEY = 9,
    STAT_MONKMEAL = 13,
    STAT_LARGECRYSTAL = 16,
    STAT_HEALINGBASIN = 21,
    STAT_SMALLCRYSTAL = 15,
    STAT_FIRSTTREASURE = 34,
    STAT_LASTTREASURE = 37,
    STAT_BREAKABLE38 = 38,
    STAT_FIRSTTRIGGER = 45,
    STAT_LASTTRIGGER = 48,
    STAT_BOSSPAD = 49,
    STAT_BATTLEKEY = 58,
    STAT_HOTFLOOR = 68,
    STAT_STATUE = 69,
    STAT_NOTINBATTLE = 70,
    STAT_HOLECOVER = 70,
    STAT_FIRSTONESHOT = 80,
    STAT_LASTONESHOT = 82,
    STAT_BULLETHOLE = 85,
    STAT_VEXIL = 86,
    STAT_BATTLEHEALTH = 87,
    STAT_EFFECT = 88,
};

struct statictype_t
{
    int16_t heightoffset; // of the hit effect above the static
    int32_t shape;        // first picture, counted from "SHAPSTRT"
    int32_t itemnumber;   // the row's own kind
    uint32_t flags;
    uint8_t tictime; // tics per animation frame
    uint8_t numframes;
    uint8_t hitpoints;
    int32_t ammo;
};

// One row per kind and a terminator with height -1.
extern const statictype_t statictypes[NUMSTATICKINDS + 1];

// In memory only: the STATIC block writes the saved fields one by one.
struct static_t
{
    int32_t which; // 0, like every occupant of `actorat`
    uint8_t tilex, tiley;
    int32_t x, y;     // 16.16
    int32_t z;        // grows downward
    int32_t shapenum; // -1 invisible
    uint32_t flags;
    int8_t ticcount;
    uint8_t ammo;
    uint8_t *visspot; // the tile's `tilevisible` cell
    uint8_t frame;
    uint8_t numframes;
    int32_t itemnumber;
    int16_t hitpoints; // also the fade colour step, or the Vexil's colour
    int16_t statindex;
    int16_t areanumber;
    int32_t linked; // -1 none; a floor trigger's touchplate; a ring slot
    static_t *statnext, *statprev;
    static_t *nextactive, *prevactive;
};

// A battle item waiting to come back.
struct itemrespawn_t
{
    uint8_t tilex, tiley;
    int32_t ticcount;
    int32_t itemnumber;
    int32_t z;
    itemrespawn_t *next, *prev;
    int32_t linked;
};

constexpr int32_t STATICRECORDBYTES = 40;
// A body left by a death has no kind of its own (-1); its record stores the kind's low byte.
constexpr int32_t STAT_BODY = -1;
constexpr uint8_t STAT_BODYBYTE = 0xFF;
// The kind a record's byte stands for: a body or one of the kinds of the table.
int32_t StoredStaticKind(uint8_t stored);

// Indexed [tilex][tiley].
extern static_t *staticat[MAPSIZE][MAPSIZE];
extern static_t *staticlisthead, *staticlisttail;
extern static_t *activestatichead, *activestatictail;
extern static_t *freestatichead, *freestatictail;
extern itemrespawn_t *itemrespawnhead, *itemrespawntail;
extern int32_t staticcount;

// info: the tile's info word, or -1. The new static is `staticlisttail`; null when a battle
// rule leaves the kind out.
static_t *SpawnStatic(int32_t tilex, int32_t tiley, int32_t kind, int32_t info);
static_t *SpawnStaticAtPoint(int32_t x, int32_t y, int32_t z, int32_t kind);
void DeleteStatic(static_t *stat);
void StartStaticFade(static_t *stat);
void SpawnStaticDamage(static_t *stat, int32_t angle);
void ResetStatics();
void AnimateStatics();
void RunItemRespawns();
void HeightFromInfoValue(int32_t *z, int32_t info, const char *name, int32_t tilex, int32_t tiley);
void CacheStaticShapes(const static_t *stat);
void CacheStaticSounds(int32_t kind);

void AddToStaticList(static_t *stat);
void RemoveFromStaticList(static_t *stat);
void AddToActiveStatics(static_t *stat);
void RemoveFromActiveStatics(static_t *stat);
void AddToFreeStatics(static_t *stat);
void TakeFromFreeStatics(static_t *stat);
// A zeroed record from the free list or the level zone; routine names the caller in the
// fatal message of a failed allocation.
static_t *NewStaticRecord(const char *routine);
void QueueItemRespawn(const static_t *stat);
void FreeRespawnRecord(itemrespawn_t *record);

// A new block of raw little-endian records (null and size 0 without statics); the caller
// frees it with SafeFree.
void SaveStaticsRecords(uint8_t **block, int32_t *size);
void LoadStatics(const uint8_t *block, int32_t size);
