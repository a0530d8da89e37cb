#pragma once
// The level pre-cache: every lump a level needs, loaded in one pass behind the loading screen.
#include <cstdint>

#include "core/kv_util.h"

constexpr int32_t MAXPRECACHE = 3500;
constexpr int32_t PRECACHE_RANGETAG = 152;
constexpr int32_t PRECACHE_STATICTAG = 154;
constexpr int32_t PRECACHE_SOUNDTAG = 120; // plus the sound's priority

struct precacheentry_t
{
    int32_t lump;
    int32_t tag;
};

extern uint8_t precaching;
extern precacheentry_t *precachelist;
extern uint16_t precachecount;

void BeginPreCache();
void EndPreCache();
// 0 while the list is closed or for an empty lump; a lump already listed gives its entry's
// index, a new one the new count.
int32_t AddPreCacheLump(int32_t lump, int32_t tag);
void AddPreCacheRange(int32_t first, int32_t last);
// Looks both names up (fatal when missing) and adds the range between them.
void AddPreCacheRangeByName(const char *first, const char *last);
// Variant: the hazard variant of the spawner, -1 from the saved-game loader.
void CacheActorClass(int32_t obclass, int32_t variant);
void CacheOtherPlayers();
void CachePlayerVoice();
void CacheCommonShapes();
// The pistol frames of the local player's character (statics and weapons pre-cache them).
void CacheLocalPistolFrames();
void RunPreCache();
// The last lit light (0..56) of a loading bar at done of total.
int32_t LoadingLightIndex(int64_t done, int64_t total);

int ComparePreCacheEntries(const void *a, const void *b);
void SwapPreCacheEntries(void *a, void *b);
void SortPreCacheList();

bool IsChristmasDate();
// The holiday picture of a date, or null on other days.
const char *HolidayPictureForDate(const calendardate_t *date);

// The loading screen over the pre-cache, drawn by the floors above and filled in at start-up;
// until then nothing is drawn.
struct loadscreencalls_t
{
    // When the list opens.
    void (*draw)();
    // One light of a loading bar at (x, y).
    void (*drawlight)(int32_t x, int32_t y, int32_t lump);
    // After each lump while a saved game's level loads.
    void (*blinkloadindicator)();
    // After a battle level has loaded.
    void (*promptbattlestart)();
};
extern loadscreencalls_t loadscreencalls;
