#pragma once
// Lump archives, single-file lumps and the lump cache.
#include <cstdint>

struct lumpentry_t
{
    char name[8];
    int32_t handle;
    int32_t position;
    int32_t size;
};

// Puts a lump's multi-byte fields into host order in place.
typedef void (*endianconverter_t)(void *data, int32_t records);
// Raw bytes (palettes, tables, sounds, songs): nothing to convert.
void NoOpEndianConverter(void *data, int32_t records);

extern lumpentry_t *lumpentries;
extern int32_t numlumps;
extern void **lumpcache;

void W_InitFiles(const char *const *filenames);
void W_AddLumpFile(const char *filename);
int32_t W_FindLump(const char *name);
int32_t W_GetNumForName(const char *name);
int32_t W_LumpLength(int32_t lump);
const char *W_GetNameForNum(int32_t lump);
void W_ReadLump(int32_t lump, void *destination);
void *W_CacheLumpNum(int32_t lump, int32_t tag, endianconverter_t converter, int32_t records);
void *W_CacheLumpByName(const char *name, int32_t tag, endianconverter_t converter,
                        int32_t records);
void GetUpperBaseName(const char *path, char *output8);
