/*
 * Builds one table of named lumps out of several files and serves their bytes by number or name.
 * W_InitFiles drops the old table, passes each file name to W_AddLumpFile, which appends an
 * archive's whole directory or one entry for a plain file, and then makes lumpcache with a slot
 * per lump. W_CacheLumpNum loads a lump through W_ReadLump into a zone block owned by the lump's
 * slot, so the zone can purge the block and clear the slot. The zones must be started before
 * W_InitFiles and must outlive the table, because ReleaseTable frees blocks in them.
 */
#include "core/kv_wad.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"

// The converters only document the records: on a big-endian host they would have to swap.
static_assert(std::endian::native == std::endian::little, "the lump converters assume a "
                                                          "little-endian host");

lumpentry_t *lumpentries = nullptr;
int32_t numlumps = 0;
// A slot is null until its lump is loaded, and null again once the zone frees the block. Each
// block keeps the address of its slot as owner, so this array must not move while lumps are
// cached.
void **lumpcache = nullptr;

namespace
{
constexpr int32_t HEADERBYTES = 12;
constexpr int32_t DIRENTRYBYTES = 16;

// Only the last three characters count, in either case: MAPS.WAD and extra.kvs are archives, and a
// name with another ending becomes a single lump.
bool IsArchiveName(const char *name)
{
    size_t len = strlen(name);
    if (len < 3)
    {
        return false;
    }
    const char *ext = name + len - 3;
    return UL_CompareNoCase(ext, "wad") == 0 || UL_CompareNoCase(ext, "kvs") == 0;
}

// The name each open lump file was given, by its handle: messages about a modder's file name it.
struct lumpfile_t
{
    int handle;
    char name[KV_MAXPATH];
};
// Cleared together with the table, since the system can give a closed handle's number to another
// file.
std::vector<lumpfile_t> lumpfiles;

void RecordLumpFile(int handle, const char *filename)
{
    lumpfile_t file;
    file.handle = handle;
    UL_CopyString(file.name, filename);
    lumpfiles.push_back(file);
}

// Reads exactly n bytes at an offset the caller has already checked against the file length.
bool ReadAt(int fd, int64_t offset, void *buffer, int32_t n, int32_t *got)
{
    uint8_t *p = static_cast<uint8_t *>(buffer);
    int32_t done = 0;
    while (done < n)
    {
        // pread may deliver fewer bytes than asked for, so the loop goes on from done until all n
        // are in. The offset is passed on each call, so lumps that share a handle don't depend on
        // a file position.
        ssize_t r = pread(fd, p + done, static_cast<size_t>(n - done), offset + done);
        if (r < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero means the end of the file and a negative value an error; both leave done short of
        // n. With n of 0 the loop doesn't run and the read succeeds, which lets empty lumps
        // through.
        if (r <= 0)
        {
            break;
        }
        done += static_cast<int32_t>(r);
    }
    if (got != nullptr)
    {
        *got = done;
    }
    return done == n;
}

// A directory name for messages: up to 8 characters, printable.
void PrintableName(const uint8_t *stored, char (&out)[9])
{
    int i = 0;
    for (; i < 8 && stored[i] != 0; i++)
    {
        out[i] = isprint(stored[i]) ? static_cast<char>(stored[i]) : '?';
    }
    out[i] = '\0';
}

// Takes over fd: it stays open as the handle of all the archive's lumps, or is closed here if the
// archive has none.
void AddArchive(const char *filename, int fd)
{
    int32_t filelength = FileLength(fd);
    uint8_t header[HEADERBYTES];
    if (filelength < HEADERBYTES || !ReadAt(fd, 0, header, HEADERBYTES, nullptr))
    {
        FatalError("Wad file %s is too short for its header (%" PRId32 " bytes)\n", filename,
                   filelength);
    }
    if (memcmp(header, "IWAD", 4) != 0)
    {
        FatalError("Wad file %s doesn't have IWAD id\n", filename);
    }
    int32_t count = ReadLES32(header + 4);
    int32_t diroffset = ReadLES32(header + 8);
    // Worked out in 64 bits because count comes from the file: 268435456 entries of 16 bytes would
    // wrap to 0 in 32 bits and pass the check. For 3 lumps at offset 100 the directory ends at
    // 148, so the file needs at least 148 bytes.
    int64_t dirend = static_cast<int64_t>(diroffset) + static_cast<int64_t>(count) * DIRENTRYBYTES;
    if (count < 0 || diroffset < 0 || dirend > filelength)
    {
        FatalError("Wad file %s: its directory of %" PRId32 " lumps at offset %" PRId32
                   " lies outside the file (%" PRId32 " bytes)\n",
                   filename, count, diroffset, filelength);
    }
    if (count == 0)
    {
        // Nothing will ever read from it.
        close(fd);
        return;
    }

    // The check above keeps this product within the file length, so it fits in 32 bits.
    int32_t dirbytes = count * DIRENTRYBYTES;
    uint8_t *directory = static_cast<uint8_t *>(SafeMalloc(dirbytes));
    if (!ReadAt(fd, diroffset, directory, dirbytes, nullptr))
    {
        FatalError("Wad file %s: its directory could not be read\n", filename);
    }

    // Every entry is checked before the table grows, so a bad archive leaves nothing behind.
    for (int32_t i = 0; i < count; i++)
    {
        // An entry holds the position at byte 0, the size at 4 and the name at 8, which is
        // zero-padded if shorter than 8 characters.
        const uint8_t *entry = directory + i * DIRENTRYBYTES;
        int32_t position = static_cast<int32_t>(FromLittle32(ReadLE32(entry)));
        int32_t size = static_cast<int32_t>(FromLittle32(ReadLE32(entry + 4)));
        char name[9];
        PrintableName(entry + 8, name);
        if (size < 0)
        {
            FatalError("Wad file %s: lump %" PRId32 " (%s) has a negative size %" PRId32 "\n",
                       filename, i, name, size);
        }
        // A lump may end exactly at the end of the file: position 100 and size 50 need 150 bytes.
        // The 64-bit sum can't wrap to a small or negative number.
        if (position < 0 || static_cast<int64_t>(position) + size > filelength)
        {
            FatalError("Wad file %s: lump %" PRId32 " (%s) at offset %" PRId32 ", size %" PRId32
                       " lies outside the file (%" PRId32 " bytes)\n",
                       filename, i, name, position, size, filelength);
        }
    }

    // New lumps are numbered from the old numlumps on, so lumps already in the table keep their
    // numbers.
    int32_t first = numlumps;
    RecordLumpFile(fd, filename);
    int64_t total = static_cast<int64_t>(numlumps) + count;
    // SafeGrow takes its size as int32_t. With 20 bytes to an entry the limit is 107374182 lumps.
    if (total * static_cast<int64_t>(sizeof(lumpentry_t)) > INT32_MAX)
    {
        FatalError("Wad file %s: too many lumps (%" PRId64 ")\n", filename, total);
    }
    numlumps = static_cast<int32_t>(total);
    SafeGrow(reinterpret_cast<void **>(&lumpentries),
             numlumps * static_cast<int32_t>(sizeof(lumpentry_t)));
    for (int32_t i = 0; i < count; i++)
    {
        const uint8_t *entry = directory + i * DIRENTRYBYTES;
        lumpentry_t *lump = &lumpentries[first + i];
        lump->handle = fd;
        lump->position = static_cast<int32_t>(FromLittle32(ReadLE32(entry)));
        lump->size = static_cast<int32_t>(FromLittle32(ReadLE32(entry + 4)));
        // W_FindLump compares all 8 bytes, so the space after a short name must be zero. The name
        // is stored in the case the archive has, while W_FindLump searches in upper case.
        memset(lump->name, 0, sizeof(lump->name));
        for (int c = 0; c < 8 && entry[8 + c] != 0; c++)
        {
            lump->name[c] = static_cast<char>(entry[8 + c]);
        }
    }
    SafeFree(directory);
}

// Drops a table built earlier (tests build several in one process).
int32_t filesetnumber = 0;

// The cached blocks go first, while lumpcache still exists, because Z_Free writes null into the
// slot that owns the block. numlumps is reset last, since both loops run up to it.
void ReleaseTable()
{
    filesetnumber++;
    if (lumpcache != nullptr)
    {
        for (int32_t i = 0; i < numlumps; i++)
        {
            if (lumpcache[i] != nullptr)
            {
                Z_Free(lumpcache[i]);
            }
        }
        free(lumpcache);
        lumpcache = nullptr;
    }
    // All lumps of one file stand next to each other in the table, so comparing with the last
    // handle closed is enough to close each one once. No open handle is -1.
    int lastclosed = -1;
    for (int32_t i = 0; i < numlumps; i++)
    {
        if (lumpentries[i].handle != lastclosed)
        {
            lastclosed = lumpentries[i].handle;
            close(lastclosed);
        }
    }
    if (lumpentries != nullptr)
    {
        SafeFree(lumpentries);
        lumpentries = nullptr;
    }
    numlumps = 0;
    lumpfiles.clear();
}

void CheckLumpNumber(int32_t lump, const char *function)
{
    if (lump >= numlumps)
    {
        FatalError("%s: %i >= numlumps", function, static_cast<int>(lump));
    }
    if (lump < 0)
    {
        FatalError("%s: %i < 0", function, static_cast<int>(lump));
    }
}
} // namespace

int32_t W_FileSetNumber()
{
    return filesetnumber;
}

void W_CloseFiles()
{
    ReleaseTable();
}

// The list ends with a null pointer. Its order matters: when two files hold a lump of the same
// name, the file listed first wins, because W_FindLump returns the lowest number.
void W_InitFiles(const char *const *filenames)
{
    ReleaseTable();
    lumpentries = static_cast<lumpentry_t *>(SafeMalloc(5));
    for (int32_t i = 0; filenames != nullptr && filenames[i] != nullptr; i++)
    {
        W_AddLumpFile(filenames[i]);
    }
    if (numlumps == 0)
    {
        FatalError("W_InitFiles: no files found");
    }
    // Made only after the last file is added, when the number of lumps is final. The zeroed slots
    // mean that no lump is loaded yet.
    lumpcache = static_cast<void **>(calloc(static_cast<size_t>(numlumps), sizeof(void *)));
    if (lumpcache == nullptr)
    {
        FatalError("W_InitFiles: lumpcache malloc failed size=%" PRId32 "\n", numlumps * 4);
    }
    if (!quietstartup)
    {
        printf("W_Wad: Wad Manager Started NUMLUMPS=%" PRId32 "\n", numlumps);
    }
}

void W_AddLumpFile(const char *filename)
{
    int fd = open(filename, O_RDONLY);
    if (fd == -1)
    {
        // A file that can't be opened is skipped without a message; W_InitFiles stops only if the
        // whole list yields no lump.
        return;
    }
    if (IsArchiveName(filename))
    {
        if (!quietstartup)
        {
            printf("    Adding %s.\n", filename);
        }
        AddArchive(filename, fd);
        return;
    }
    if (!quietstartup)
    {
        printf("    Adding single file %s.\n", filename);
    }
    char name[8];
    GetUpperBaseName(filename, name);
    RecordLumpFile(fd, filename);
    int32_t first = numlumps;
    numlumps++;
    // The table moves to a new block here, so pointers to entries or names taken earlier no longer
    // hold, and lump is set only afterwards.
    SafeGrow(reinterpret_cast<void **>(&lumpentries),
             numlumps * static_cast<int32_t>(sizeof(lumpentry_t)));
    lumpentry_t *lump = &lumpentries[first];
    memcpy(lump->name, name, sizeof(lump->name));
    lump->handle = fd;
    lump->position = 0;
    lump->size = FileLength(fd);
}

// Writes exactly 8 bytes, zero-padded: data/walls.lmp gives WALLS and three zeros. The name ends
// at the first dot, and one of exactly 8 characters has no terminator.
void GetUpperBaseName(const char *path, char *output8)
{
    // The design's paths use backslashes; ours use slashes. Either one ends a directory.
    const char *base = path;
    for (const char *p = path; *p != '\0'; p++)
    {
        if (*p == '/' || *p == '\\')
        {
            base = p + 1;
        }
    }
    memset(output8, 0, 8);
    for (int i = 0; base[i] != '\0' && base[i] != '.'; i++)
    {
        if (i == 8)
        {
            FatalError("Filename base of %s >8 chars", path);
        }
        output8[i] = static_cast<char>(toupper(static_cast<unsigned char>(base[i])));
    }
}

// Returns the lowest matching number, or -1. Only the first 8 characters of name are used, so
// TITLESCREEN looks for TITLESCR.
int32_t W_FindLump(const char *name)
{
    char wanted[8];
    memset(wanted, 0, sizeof(wanted));
    for (int i = 0; i < 8 && name[i] != '\0'; i++)
    {
        wanted[i] = static_cast<char>(toupper(static_cast<unsigned char>(name[i])));
    }
    for (int32_t i = 0; i < numlumps; i++)
    {
        if (memcmp(lumpentries[i].name, wanted, sizeof(wanted)) == 0)
        {
            return i;
        }
    }
    return -1;
}

int32_t W_GetNumForName(const char *name)
{
    int32_t lump = W_FindLump(name);
    if (lump == -1)
    {
        FatalError("W_GetNumForName: %s not found!", name);
    }
    return lump;
}

int32_t W_LumpLength(int32_t lump)
{
    CheckLumpNumber(lump, "W_LumpLength");
    return lumpentries[lump].size;
}

// The result points into the table and lasts until the table grows or is released. A name of 8
// characters fills its field without a terminator, so callers must limit the length they read.
const char *W_GetNameForNum(int32_t lump)
{
    CheckLumpNumber(lump, "W_GetNameForNum");
    return lumpentries[lump].name;
}

const char *W_GetFileNameForNum(int32_t lump)
{
    CheckLumpNumber(lump, "W_GetFileNameForNum");
    for (const lumpfile_t &file : lumpfiles)
    {
        if (file.handle == lumpentries[lump].handle)
        {
            return file.name;
        }
    }
    return "?";
}

// destination must have room for W_LumpLength(lump) bytes; nothing is added after them.
void W_ReadLump(int32_t lump, void *destination)
{
    CheckLumpNumber(lump, "W_ReadLump");
    const lumpentry_t *entry = &lumpentries[lump];
    int32_t got = 0;
    if (!ReadAt(entry->handle, entry->position, destination, entry->size, &got))
    {
        FatalError("W_ReadLump: only read %i of %i on lump %i", static_cast<int>(got),
                   static_cast<int>(entry->size), static_cast<int>(lump));
    }
}

void *W_CacheLumpNum(int32_t lump, int32_t tag, endianconverter_t converter, int32_t records)
{
    if (lump >= numlumps)
    {
        FatalError("W_CacheLumpNum: %i >= numlumps", static_cast<int>(lump));
    }
    if (lump < 0)
    {
        FatalError("W_CacheLumpNum: %i < 0  Taglevel: %i", static_cast<int>(lump),
                   static_cast<int>(tag));
    }
    // On a hit only the tag changes. The converter is not run again, since it has already worked
    // on this block in place.
    if (lumpcache[lump] != nullptr)
    {
        Z_RetagBlock(lumpcache[lump], tag);
        return lumpcache[lump];
    }
    // An empty lump still gets a block of its own: a zero-sized block at the very end of the
    // zone would hand out a pointer the zone no longer counts as its own.
    int32_t length = W_LumpLength(lump);
    // Z_Malloc stores the new block's address in the slot itself, and the slot's address as the
    // block's owner. A purge therefore empties the slot, and the next call loads the lump again.
    Z_Malloc(length > 0 ? length : 1, tag, &lumpcache[lump]);
    W_ReadLump(lump, lumpcache[lump]);
    LogDebugMessage("Invoking endian converter on %p, %i records\n", lumpcache[lump],
                    static_cast<int>(records));
    if (converter != nullptr)
    {
        converter(lumpcache[lump], records);
    }
    return lumpcache[lump];
}

void *W_CacheLumpByName(const char *name, int32_t tag, endianconverter_t converter, int32_t records)
{
    return W_CacheLumpNum(W_GetNumForName(name), tag, converter, records);
}

// This converter and its siblings may stay empty because the static_assert at the top admits only
// little-endian hosts, where the stored fields are already in host order.
void PicEndianConverter(void *, int32_t)
{
}

void LinearPicEndianConverter(void *, int32_t)
{
}

void FontEndianConverter(void *, int32_t)
{
}

void PackedPicEndianConverter(void *, int32_t)
{
}

void ShapeEndianConverter(void *, int32_t)
{
}

void TransShapeEndianConverter(void *, int32_t)
{
}

void IntensityFontEndianConverter(void *, int32_t)
{
}

void NoOpEndianConverter(void *data, int32_t)
{
    LogDebugMessage("No-op endian converter on %p.\n", data);
}

void UnfinishedEndianConverter(void *data, int32_t)
{
    LogDebugMessage("FIXME endian converter on %p.\n", data);
}
