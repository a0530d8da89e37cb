#pragma once
// Level files: up to 100 maps of three RLEW-compressed planes, and the file in use.
#include <cstddef>
#include <cstdint>

struct filechoice_t;

constexpr int32_t PLANE_WALLS = 0;
constexpr int32_t PLANE_SPRITES = 1;
constexpr int32_t PLANE_INFO = 2;

constexpr int32_t MAPSIZE = 128;
constexpr int32_t PLANEWORDS = MAPSIZE * MAPSIZE;
constexpr int32_t PLANEBYTES = PLANEWORDS * 2;
constexpr int32_t NUMMAPS = 100;
constexpr int32_t MAPRECORDBYTES = 64;
constexpr int32_t LEVELHEADERBYTES = 8;
constexpr int32_t LEVELFILEVERSION = 0x101;
// A plane of literal tag words (three words each) is the longest sound encoding.
constexpr int32_t MAXPLANEBYTES = 3 * PLANEBYTES;

// Sprite-plane values of the exit tiles (in battle games 107 is a teleporter).
constexpr uint16_t SPRITE_EXIT = 107;
constexpr uint16_t SPRITE_SECRETEXIT = 106;

// One slot of a level file's directory, as stored (64 bytes, little-endian fields).
struct maprecord_t
{
    uint32_t used;
    uint32_t checksum;
    uint32_t rlewtag;
    uint32_t flags;
    uint32_t offset[3];
    uint32_t length[3];
    char name[24];
};
static_assert(sizeof(maprecord_t) == MAPRECORDBYTES);
static_assert(offsetof(maprecord_t, offset) == 16);
static_assert(offsetof(maprecord_t, name) == 40);

struct maplistentry_t
{
    int mapnumber;
    char name[24];
};

struct maplist_t
{
    int count;
    maplistentry_t maps[NUMMAPS];
};

enum rlewresult_t
{
    RLEW_OK,
    RLEW_SHORT,   // the data ends before the plane is full
    RLEW_OVERRUN, // a run passes the end of the plane
    RLEW_LONG,    // data is left after the plane is full
};

extern uint16_t *levelplanes[3];
extern int planewidth;
extern int planeheight;
extern char levelname[24];
extern int levelflags;

void CheckLevelFile(const char *path);
void ReadKORVMap(const char *path, int mapnumber);
void ReadKORVMapElsewhere(const filechoice_t *choice, int mapnumber);
void LoadMapPlanes(int mapnumber);
void ReadMapDirectory(maplist_t *list, const char *path);
void ReadMapDirectoryElsewhere(maplist_t *list, const filechoice_t *choice);
void GetLevelList(maplist_t *list);
void GetLevelFileName(char *name, size_t size);
// The name comes from a network peer: only a bare file name is taken; anything else is
// refused with a message and false, and the battle level file choice is left unused.
bool SetBattleLevelFile(const char *name);
uint16_t GetMapChecksum(int mapnumber);
// The checksum of a used map of a level file: the file of a launcher choice, or the episodes'
// own file for none. False, with nothing fatal, when the file is missing or no level file, or
// the map is not used: a saved game names a level file the player may have lost.
bool FindMapChecksum(const filechoice_t *choice, int mapnumber, uint16_t *checksum);
// The level file the game would read its next map from has this map; nothing is fatal.
bool LevelFileHoldsMap(int mapnumber);
int GetNextMap(int tilex, int tiley);
int GetMapSong();

// Reads record n (0..99) of a level file after checking the file.
void ReadMapRecord(const char *path, int mapnumber, maprecord_t *record);

// Expands wordcount words of RLEW data from at most sourcebytes bytes; never reads or writes
// past either end. written receives the number of words put into destination.
rlewresult_t ExpandRLEW(const uint8_t *source, int32_t sourcebytes, uint16_t *destination,
                        int32_t wordcount, uint32_t tag, int32_t *written);

template <size_t N> void GetLevelFileName(char (&name)[N])
{
    GetLevelFileName(name, N);
}
