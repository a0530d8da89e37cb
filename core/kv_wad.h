#pragma once
// Lump archives, single-file lumps and the lump cache.
#include <bit>
#include <cstdint>
#include <cstring>

// The game's own lump archive, read after any files the player names.
constexpr const char *MAINLUMPFILE = "ashfall.wad";

struct lumpentry_t
{
    char name[8];
    int32_t handle;
    int32_t position;
    int32_t size;
};

// Puts a lump's multi-byte fields into host order in place.
typedef void (*endianconverter_t)(void *data, int32_t records);

extern lumpentry_t *lumpentries;
extern int32_t numlumps;
extern void **lumpcache;

void W_InitFiles(const char *const *filenames);
// Closes the lump files and frees their directory and cache.
void W_CloseFiles();
void W_AddLumpFile(const char *filename);
// Changes whenever the lump files are opened or closed: tables kept per lump know they are old.
int32_t W_FileSetNumber();
int32_t W_FindLump(const char *name);
int32_t W_GetNumForName(const char *name);
int32_t W_LumpLength(int32_t lump);
const char *W_GetNameForNum(int32_t lump);
// The name of the file a lump comes from, as it was given to the lump manager.
const char *W_GetFileNameForNum(int32_t lump);
void W_ReadLump(int32_t lump, void *destination);
void *W_CacheLumpNum(int32_t lump, int32_t tag, endianconverter_t converter, int32_t records);
void *W_CacheLumpByName(const char *name, int32_t tag, endianconverter_t converter,
                        int32_t records);
void GetUpperBaseName(const char *path, char *output8);

// One converter per lump record kind; all of them leave the data as it is on this
// little-endian host.
void PicEndianConverter(void *data, int32_t records);
void LinearPicEndianConverter(void *data, int32_t records);
void FontEndianConverter(void *data, int32_t records);
void PackedPicEndianConverter(void *data, int32_t records);
void ShapeEndianConverter(void *data, int32_t records);
void TransShapeEndianConverter(void *data, int32_t records);
void IntensityFontEndianConverter(void *data, int32_t records);
void NoOpEndianConverter(void *data, int32_t records);
void UnfinishedEndianConverter(void *data, int32_t records);

// Byte order: values stored little-endian, turned into host order.
inline uint16_t FromLittle16(uint16_t value)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        return value;
    }
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

inline uint32_t FromLittle32(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        return value;
    }
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// The in-place forms take unaligned memory: lump fields sit at any byte offset.
inline void FixLittle16InPlace(void *p)
{
    uint16_t v;
    memcpy(&v, p, sizeof(v));
    v = FromLittle16(v);
    memcpy(p, &v, sizeof(v));
}

inline void FixLittle32InPlace(void *p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    v = FromLittle32(v);
    memcpy(p, &v, sizeof(v));
}

inline void FixLittle16Array(void *p, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
    {
        FixLittle16InPlace(static_cast<uint8_t *>(p) + 2 * i);
    }
}

inline void FixLittle32Array(void *p, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
    {
        FixLittle32InPlace(static_cast<uint8_t *>(p) + 4 * i);
    }
}
