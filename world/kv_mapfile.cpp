/*
 * Reads maps from level files: it picks the file in use, checks its header and directory, and
 * unpacks a map's three planes into the shared level state. Most readers end the program on a bad
 * file, while the probing functions at the end return false, so that callers can ask first. A
 * chosen file is loaded by changing into its directory and back, because the loaders take a bare
 * name. Exits and the song are looked up in the loaded planes. The census loads another map in
 * place of the running one and puts the running one back afterwards.
 */
#include "world/kv_mapfile.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_launch.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "world/kv_area.h"
#include "world/kv_census.h"
#include "world/kv_setup.h"

// Each plane is a zone block of MAPSIZE x MAPSIZE words, indexed y * MAPSIZE + x. The block
// records its slot here as its owner, so the pointer can be cleared when the block is purged.
uint16_t *levelplanes[3] = {nullptr, nullptr, nullptr};
int planewidth = MAPSIZE;
int planeheight = MAPSIZE;
char levelname[24];
int levelflags;

namespace
{
constexpr int32_t DIRECTORYBYTES = NUMMAPS * MAPRECORDBYTES;
constexpr int32_t LEVELFILEMINBYTES = LEVELHEADERBYTES + DIRECTORYBYTES;
// The info word of an exit that ends the game. Its low byte, 255, is no map number, so GetNextMap
// must test for the whole word first.
constexpr uint16_t EXIT_ENDGAME = 0xE2FF;

const char *const defaultgamelevelfile = "ASHFALL.KVL";
const char *const defaultbattlelevelfile = "KORVCD.KVC";

void CheckMapNumber(int mapnumber, const char *function)
{
    if (mapnumber < 0 || mapnumber >= NUMMAPS)
    {
        FatalError("%s: map number %d is outside 0..%" PRId32 ".", function, mapnumber,
                   NUMMAPS - 1);
    }
}

// A stored 24-byte name may lack its terminator; the last byte is always dropped.
void CopyMapName(char (&destination)[24], const uint8_t *stored)
{
    memset(destination, 0, sizeof(destination));
    for (int i = 0; i < 23 && stored[i] != 0; i++)
    {
        destination[i] = static_cast<char>(stored[i]);
    }
}

// A record holds used, checksum, run tag and flags at bytes 0, 4, 8 and 12, three offsets from 16,
// three lengths from 28 and the name from 40. Nothing is checked here; offsets and lengths are
// tested when a plane is read.
void ParseMapRecord(const uint8_t *p, maprecord_t *record)
{
    record->used = FromLittle32(ReadLE32(p));
    record->checksum = FromLittle32(ReadLE32(p + 4));
    record->rlewtag = FromLittle32(ReadLE32(p + 8));
    record->flags = FromLittle32(ReadLE32(p + 12));
    for (int i = 0; i < 3; i++)
    {
        record->offset[i] = FromLittle32(ReadLE32(p + 16 + 4 * i));
        record->length[i] = FromLittle32(ReadLE32(p + 28 + 4 * i));
    }
    CopyMapName(record->name, p + 40);
}

// The file in use: a file choice, or one of the default names in the current directory.
struct levelsource_t
{
    // Exactly one of the two is set. A null choice means that name is to be opened as it stands.
    const filechoice_t *choice;
    const char *name;
};

// In a battle the battle choice comes first, then the game choice, and only then a default name. A
// game choice therefore also serves a battle that has no file of its own.
levelsource_t LevelFileInUse()
{
    if (battleactive && battlelevelfile.usefile == 1)
    {
        return {&battlelevelfile, nullptr};
    }
    if (gamelevelfile.usefile == 1)
    {
        return {&gamelevelfile, nullptr};
    }
    return {nullptr, battleactive ? defaultbattlelevelfile : defaultgamelevelfile};
}

void ChoiceFileName(const filechoice_t *choice, char (&name)[14])
{
    // The stored name may fill its field without a terminator, so at most 13 characters are copied
    // into a cleared buffer.
    memset(name, 0, sizeof(name));
    memcpy(name, choice->filename, strnlen(choice->filename, sizeof(name) - 1));
}

// Changes into the choice's directory; returnto receives where to come back to.
void EnterChoiceDirectory(const filechoice_t *choice, char (&returnto)[KV_MAXPATH])
{
    // The start directory is preferred as the place to return to; the current one is asked for
    // only when no start directory is known.
    if (startdirectory[0] != '\0')
    {
        UL_CopyString(returnto, startdirectory);
    }
    else if (getcwd(returnto, sizeof(returnto)) == nullptr)
    {
        FatalError("ERROR : Can't change to alternate directory %s!\n", "(current)");
    }
    // One byte longer than the stored field, so that a directory name filling the field still ends
    // in a zero.
    char directory[sizeof(choice->directory) + 1];
    memset(directory, 0, sizeof(directory));
    memcpy(directory, choice->directory, strnlen(choice->directory, sizeof(choice->directory)));
    if (!UL_ChangeDirectory(directory))
    {
        FatalError("ERROR : Can't change to alternate directory %s!\n", directory);
    }
}

// Must follow every EnterChoiceDirectory, since the default level files are opened relative to the
// current directory.
void LeaveChoiceDirectory(const char (&returnto)[KV_MAXPATH])
{
    if (!UL_ChangeDirectory(returnto))
    {
        FatalError("ERROR : Can't change to alternate directory %s!\n", returnto);
    }
}

// Checks the plane's place in the file, reads it and expands it into a new zone block. The limits
// are tested before anything is allocated or read, because offset and length come straight from
// the file.
void ReadCompressedPlane(int fd, int32_t filelength, const char *path, int mapnumber,
                         const maprecord_t &record, int plane)
{
    uint32_t offset = record.offset[plane];
    uint32_t length = record.length[plane];
    if (length > static_cast<uint32_t>(MAXPLANEBYTES))
    {
        FatalError("ReadKORVMap: plane %d of map %d in %s is %" PRIu32
                   " bytes long, over the limit of %" PRId32 ".",
                   plane, mapnumber, path, length, MAXPLANEBYTES);
    }
    // Added in 64 bits because the sum could wrap in 32: offset 0xFFFFFFF0 with length 0x20 would
    // come out as 0x10 and pass.
    if (static_cast<uint64_t>(offset) + length > static_cast<uint64_t>(filelength))
    {
        FatalError("ReadKORVMap: plane %d of map %d in %s at offset %" PRIu32 ", length %" PRIu32
                   " lies outside the file (%" PRId32 " bytes).",
                   plane, mapnumber, path, offset, length, filelength);
    }
    int32_t bytes = static_cast<int32_t>(length);
    // A plane of length zero still gets a one-byte buffer; ExpandRLEW then reports it as short.
    uint8_t *compressed = static_cast<uint8_t *>(SafeMalloc(bytes > 0 ? bytes : 1));
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
    {
        FatalError("ReadKORVMap: can't seek to plane %d of map %d in %s.", plane, mapnumber, path);
    }
    ReadFileBytes(fd, compressed, bytes);

    // A block left from an earlier load still names this slot as its owner: free it first
    // so that its later purge cannot clear the new plane's pointer.
    if (levelplanes[plane] != nullptr)
    {
        Z_Free(levelplanes[plane]);
    }
    Z_Malloc(PLANEBYTES, PU_LEVELSTRUCT, &levelplanes[plane]);
    int32_t written = 0;
    rlewresult_t result =
        ExpandRLEW(compressed, bytes, levelplanes[plane], PLANEWORDS, record.rlewtag, &written);
    SafeFree(compressed);
    // The failing cases have no break because FatalError does not return. The compressed copy is
    // no longer needed by then, as the messages use only the counts.
    switch (result)
    {
    case RLEW_OK:
        break;
    case RLEW_SHORT:
        FatalError("ReadKORVMap: plane %d of map %d in %s is short: its data ends after %" PRId32
                   " of %" PRId32 " words.",
                   plane, mapnumber, path, written, PLANEWORDS);
    case RLEW_OVERRUN:
        FatalError("ReadKORVMap: plane %d of map %d in %s has a run past the end of the plane "
                   "at word %" PRId32 ".",
                   plane, mapnumber, path, written);
    case RLEW_LONG:
        FatalError("ReadKORVMap: plane %d of map %d in %s is long: data is left after its %" PRId32
                   " words.",
                   plane, mapnumber, path, PLANEWORDS);
    }
}

// Both planes must agree: an exit sprite alone is not enough, the high byte of the info word has
// to be 0xE2 or 0xE4 as well. The planes must be loaded and the tile inside the map.
bool IsExitTile(int x, int y)
{
    int32_t index = y * MAPSIZE + x;
    uint16_t sprite = levelplanes[PLANE_SPRITES][index];
    uint16_t high = levelplanes[PLANE_INFO][index] >> 8;
    return (sprite == SPRITE_SECRETEXIT || sprite == SPRITE_EXIT) && (high == 0xE2 || high == 0xE4);
}

// Searches row by row from the top, so the exit with the lowest y wins, then the lowest x. Without
// an exit the outputs are left untouched.
bool FindFirstExit(int *tilex, int *tiley)
{
    for (int y = 0; y < MAPSIZE; y++)
    {
        for (int x = 0; x < MAPSIZE; x++)
        {
            if (IsExitTile(x, y))
            {
                *tilex = x;
                *tiley = y;
                return true;
            }
        }
    }
    return false;
}

// Printable and bounded, for the refusal message of a name that came over the network.
void PrintableFileName(const char *name, char (&out)[24])
{
    size_t i = 0;
    for (; i < sizeof(out) - 1 && name[i] != '\0'; i++)
    {
        // The cast is needed because isprint is undefined for negative values, which a plain char
        // can hold.
        out[i] = isprint(static_cast<unsigned char>(name[i])) ? name[i] : '?';
    }
    out[i] = '\0';
}
} // namespace

// A word other than the tag stands for itself; the tag is followed by a count and a value to
// repeat. With tag 0xABCD the words 5, 0xABCD, 3, 7 expand to 5, 7, 7, 7. A count of 0 writes
// nothing, and a word equal to the tag can be stored only as a run. Success needs the output
// filled and the source used up at the same moment.
rlewresult_t ExpandRLEW(const uint8_t *source, int32_t sourcebytes, uint16_t *destination,
                        int32_t wordcount, uint32_t tag, int32_t *written)
{
    int32_t in = 0;
    int32_t out = 0;
    rlewresult_t result = RLEW_OK;
    while (out < wordcount)
    {
        if (sourcebytes - in < 2)
        {
            result = RLEW_SHORT;
            break;
        }
        uint16_t word = FromLittle16(ReadLE16(source + in));
        in += 2;
        // The tag is stored in 32 bits but compared with words: above 0xFFFF it never matches.
        if (word != tag)
        {
            destination[out++] = word;
            continue;
        }
        // Count and value take two bytes each, and both must be there before either is read.
        if (sourcebytes - in < 4)
        {
            result = RLEW_SHORT;
            break;
        }
        int32_t count = FromLittle16(ReadLE16(source + in));
        uint16_t value = FromLittle16(ReadLE16(source + in + 2));
        in += 4;
        // Tested before the run is written, so the destination is not overrun. A run that ends
        // exactly at the last word is accepted.
        if (count > wordcount - out)
        {
            result = RLEW_OVERRUN;
            break;
        }
        for (int32_t i = 0; i < count; i++)
        {
            destination[out++] = value;
        }
    }
    // The loop stops as soon as the output is full, so bytes left in the source show up only here.
    if (result == RLEW_OK && in != sourcebytes)
    {
        result = RLEW_LONG;
    }
    if (written != nullptr)
    {
        *written = out;
    }
    return result;
}

// Ends the program unless the file is long enough, has a known mark and a version no higher than
// the supported one; older versions pass. It opens and closes the file itself, so callers open it
// again.
void CheckLevelFile(const char *path)
{
    int fd = OpenFileForRead(path);
    int32_t length = FileLength(fd);
    uint8_t header[LEVELHEADERBYTES];
    if (length < LEVELHEADERBYTES)
    {
        CloseFile(fd);
        FatalError("The file '%s' is not a valid level file.", path);
    }
    ReadFileBytes(fd, header, LEVELHEADERBYTES);
    CloseFile(fd);
    // Four bytes are compared, so the zero after the three letters has to match too. This also
    // lets the header be printed as a string in the version message.
    if (memcmp(header, "KVL", 4) != 0 && memcmp(header, "KVC", 4) != 0)
    {
        FatalError("The file '%s' is not a valid level file.", path);
    }
    uint32_t version = FromLittle32(ReadLE32(header + 4));
    if (version > static_cast<uint32_t>(LEVELFILEVERSION))
    {
        // The version keeps its major number above the low byte: 0x0203 is shown as 2.3.
        FatalError("The file '%s' is a version %u.%u %s file.\nThe highest this version of KORV "
                   "can load is %d.%d.",
                   path, static_cast<unsigned>(version >> 8), static_cast<unsigned>(version & 0xFF),
                   reinterpret_cast<const char *>(header), 1, 1);
    }
    // Every level file carries all 100 records.
    if (length < LEVELFILEMINBYTES)
    {
        FatalError("The file '%s' is not a valid level file.", path);
    }
}

// Fetches a single record without reading the whole directory. An unused record is returned like
// any other, so the caller has to look at used.
void ReadMapRecord(const char *path, int mapnumber, maprecord_t *record)
{
    CheckMapNumber(mapnumber, "ReadMapRecord");
    CheckLevelFile(path);
    int fd = OpenFileForRead(path);
    uint8_t bytes[MAPRECORDBYTES];
    off_t offset = LEVELHEADERBYTES + MAPRECORDBYTES * mapnumber;
    if (lseek(fd, offset, SEEK_SET) != offset)
    {
        FatalError("ReadMapRecord: can't seek to map %d in %s.", mapnumber, path);
    }
    ReadFileBytes(fd, bytes, MAPRECORDBYTES);
    CloseFile(fd);
    ParseMapRecord(bytes, record);
}

// Replaces the loaded map: planes, flags and name all change, and any failure is fatal. The path
// is opened more than once, so a relative one needs the current directory to stay the same
// throughout.
void ReadKORVMap(const char *path, int mapnumber)
{
    CheckMapNumber(mapnumber, "ReadKORVMap");
    maprecord_t record;
    ReadMapRecord(path, mapnumber, &record);
    if (record.used == 0)
    {
        FatalError("ReadKORVMap: Tried to load a non existent map!");
    }
    planewidth = MAPSIZE;
    planeheight = MAPSIZE;
    levelflags = static_cast<int>(record.flags);

    int fd = OpenFileForRead(path);
    int32_t filelength = FileLength(fd);
    for (int plane = 0; plane < 3; plane++)
    {
        ReadCompressedPlane(fd, filelength, path, mapnumber, record, plane);
    }
    CloseFile(fd);
    memcpy(levelname, record.name, sizeof(levelname));
}

void ReadKORVMapElsewhere(const filechoice_t *choice, int mapnumber)
{
    char returnto[KV_MAXPATH];
    char name[14];
    ChoiceFileName(choice, name);
    EnterChoiceDirectory(choice, returnto);
    // The name has no directory, so it is found only while the choice's directory is the current
    // one.
    ReadKORVMap(name, mapnumber);
    LeaveChoiceDirectory(returnto);
}

void LoadMapPlanes(int mapnumber)
{
    levelsource_t source = LevelFileInUse();
    if (source.choice != nullptr)
    {
        ReadKORVMapElsewhere(source.choice, mapnumber);
    }
    else
    {
        ReadKORVMap(source.name, mapnumber);
    }
}

// Lists the used maps without gaps while keeping their numbers: if maps 0, 3 and 7 are used,
// entries 0, 1 and 2 hold those numbers. The list needs room for NUMMAPS entries.
void ReadMapDirectory(maplist_t *list, const char *path)
{
    CheckLevelFile(path);
    uint8_t *directory = static_cast<uint8_t *>(SafeMalloc(DIRECTORYBYTES));
    int fd = OpenFileForRead(path);
    if (lseek(fd, LEVELHEADERBYTES, SEEK_SET) != LEVELHEADERBYTES)
    {
        FatalError("ReadMapDirectory: can't seek in %s.", path);
    }
    ReadFileBytes(fd, directory, DIRECTORYBYTES);
    CloseFile(fd);
    list->count = 0;
    for (int n = 0; n < NUMMAPS; n++)
    {
        maprecord_t record;
        ParseMapRecord(directory + n * MAPRECORDBYTES, &record);
        if (record.used == 0)
        {
            continue;
        }
        maplistentry_t *entry = &list->maps[list->count++];
        entry->mapnumber = n;
        memcpy(entry->name, record.name, sizeof(entry->name));
    }
    SafeFree(directory);
}

void ReadMapDirectoryElsewhere(maplist_t *list, const filechoice_t *choice)
{
    char returnto[KV_MAXPATH];
    char name[14];
    ChoiceFileName(choice, name);
    EnterChoiceDirectory(choice, returnto);
    ReadMapDirectory(list, name);
    LeaveChoiceDirectory(returnto);
}

void GetLevelList(maplist_t *list)
{
    levelsource_t source = LevelFileInUse();
    if (source.choice != nullptr)
    {
        ReadMapDirectoryElsewhere(list, source.choice);
    }
    else
    {
        ReadMapDirectory(list, source.name);
    }
}

// Gives the name alone, without the directory of a choice.
void GetLevelFileName(char *name, size_t size)
{
    levelsource_t source = LevelFileInUse();
    if (source.choice != nullptr)
    {
        char chosen[14];
        ChoiceFileName(source.choice, chosen);
        UL_CopyString(name, size, chosen);
    }
    else
    {
        UL_CopyString(name, size, source.name);
    }
}

// Accepts a bare file name as the battle's level file and leaves the directory of the choice as it
// was. An empty name, one too long for the field, one with a slash, backslash or two dots in a
// row, and one with unprintable characters are all refused.
bool SetBattleLevelFile(const char *name)
{
    // The count stops at the size of the field, so a length equal to that size means that the name
    // does not fit with its terminator.
    size_t length = strnlen(name, sizeof(battlelevelfile.filename));
    bool bare =
        length > 0 && length < sizeof(battlelevelfile.filename) && strstr(name, "..") == nullptr;
    for (size_t i = 0; bare && i < length; i++)
    {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bare = c != '/' && c != '\\' && isprint(c);
    }
    if (!bare)
    {
        char shown[24];
        PrintableFileName(name, shown);
        printf("SetBattleLevelFile: refused the level file name \"%s\": only a file name of "
               "at most 13 characters without a directory is accepted.\n",
               shown);
        // After a refusal an earlier battle choice is dropped too, and LevelFileInUse falls back
        // to the game choice or a default name.
        battlelevelfile.usefile = 0;
        return false;
    }
    battlelevelfile.usefile = 1;
    // Cleared first so that a shorter name does not keep the tail of the previous one.
    memset(battlelevelfile.filename, 0, sizeof(battlelevelfile.filename));
    memcpy(battlelevelfile.filename, name, length);
    return true;
}

// Only the low 16 bits are given: a stored 0x12345678 yields 0x5678. A missing or bad file is
// fatal here, in contrast to FindMapChecksum.
uint16_t GetMapChecksum(int mapnumber)
{
    CheckMapNumber(mapnumber, "GetMapChecksum");
    maprecord_t record;
    levelsource_t source = LevelFileInUse();
    if (source.choice != nullptr)
    {
        char returnto[KV_MAXPATH];
        char name[14];
        ChoiceFileName(source.choice, name);
        EnterChoiceDirectory(source.choice, returnto);
        ReadMapRecord(name, mapnumber, &record);
        LeaveChoiceDirectory(returnto);
    }
    else
    {
        ReadMapRecord(source.name, mapnumber, &record);
    }
    return static_cast<uint16_t>(record.checksum & 0xFFFF);
}

namespace
{
// The checksum of a used map of the level file at path; false, with nothing fatal, when the file
// is missing or no level file, or the map is not used.
bool ProbeMapChecksum(const char *path, int mapnumber, uint16_t *checksum)
{
    if (mapnumber < 0 || mapnumber >= NUMMAPS)
    {
        return false;
    }
    int fd = open(path, O_RDONLY);
    if (fd == -1)
    {
        return false;
    }
    uint8_t header[LEVELHEADERBYTES];
    uint8_t bytes[MAPRECORDBYTES];
    off_t offset = LEVELHEADERBYTES + MAPRECORDBYTES * mapnumber;
    struct stat st;
    // Each step runs only if the one before it succeeded, and a short read counts as a failure.
    // The size test requires the complete directory, as CheckLevelFile does.
    bool read = fstat(fd, &st) == 0 && st.st_size >= LEVELFILEMINBYTES &&
                ::read(fd, header, sizeof(header)) == static_cast<ssize_t>(sizeof(header)) &&
                lseek(fd, offset, SEEK_SET) == offset &&
                ::read(fd, bytes, sizeof(bytes)) == static_cast<ssize_t>(sizeof(bytes));
    // Closed before the result is judged, so that no return below leaves the file open.
    close(fd);
    if (!read || (memcmp(header, "KVL", 4) != 0 && memcmp(header, "KVC", 4) != 0) ||
        FromLittle32(ReadLE32(header + 4)) > static_cast<uint32_t>(LEVELFILEVERSION))
    {
        return false;
    }
    maprecord_t record;
    ParseMapRecord(bytes, &record);
    if (record.used == 0)
    {
        return false;
    }
    *checksum = static_cast<uint16_t>(record.checksum & 0xFFFF);
    return true;
}
} // namespace

// Builds a full path instead of changing directory, since a failed change would end the program. A
// null choice stands for the default game file, even during a battle.
bool FindMapChecksum(const filechoice_t *choice, int mapnumber, uint16_t *checksum)
{
    char path[KV_MAXPATH];
    if (choice != nullptr)
    {
        char directory[sizeof(choice->directory) + 1] = {};
        memcpy(directory, choice->directory, strnlen(choice->directory, sizeof(choice->directory)));
        char name[14];
        ChoiceFileName(choice, name);
        JoinPath(path, directory, name);
    }
    else
    {
        UL_CopyString(path, defaultgamelevelfile);
    }
    return ProbeMapChecksum(path, mapnumber, checksum);
}

// Only the answer counts; the checksum is thrown away. Without a choice the name is probed
// directly, because FindMapChecksum would look in the default game file when a battle uses another
// default.
bool LevelFileHoldsMap(int mapnumber)
{
    levelsource_t source = LevelFileInUse();
    uint16_t checksum = 0;
    if (source.choice != nullptr)
    {
        return FindMapChecksum(source.choice, mapnumber, &checksum);
    }
    return ProbeMapChecksum(source.name, mapnumber, &checksum);
}

// Returns the map that an exit leads to, or -1 when it ends the game. A word of 0xE205 leads to
// map 5.
int GetNextMap(int tilex, int tiley)
{
    if (levelplanes[PLANE_SPRITES] == nullptr || levelplanes[PLANE_INFO] == nullptr)
    {
        FatalError("GetNextMap : No map is loaded.");
    }
    int x = tilex;
    int y = tiley;
    bool inside = x >= 0 && x < MAPSIZE && y >= 0 && y < MAPSIZE;
    // When the given tile is no exit, or lies outside the map, the first exit of the map is used
    // instead.
    if (!inside || !IsExitTile(x, y))
    {
        if (!FindFirstExit(&x, &y))
        {
            FatalError("GetNextMap : No exit tile on map %d.", static_cast<int>(gamestate.level));
        }
    }
    uint16_t info = levelplanes[PLANE_INFO][y * MAPSIZE + x];
    if (info == EXIT_ENDGAME)
    {
        return -1;
    }
    int next = info & 0xFF;
    if (next >= NUMMAPS)
    {
        FatalError("GetNextMap : The exit at %d,%d on map %d leads to map %d, outside 0..%" PRId32
                   ".",
                   x, y, static_cast<int>(gamestate.level), next, NUMMAPS - 1);
    }
    return next;
}

// The song stands in the top row of the info plane: the first word with high byte 0xBA gives it in
// its low byte, so 0xBA07 means song 7. The result is 0 when no map is loaded or no such word is
// found.
int GetMapSong()
{
    const uint16_t *info = levelplanes[PLANE_INFO];
    if (info == nullptr)
    {
        return 0;
    }
    int width = planewidth > 0 && planewidth <= MAPSIZE ? planewidth : MAPSIZE;
    for (int x = 0; x < width; x++)
    {
        if ((info[x] >> 8) == 0xBA)
        {
            return info[x] & 0xFF;
        }
    }
    return 0;
}

// Counts what a map holds without disturbing the running level. It borrows the global planes
// because the counting functions take no map of their own.
bool TakeLevelCensus(const filechoice_t *choice, int mapnumber, levelcensus_t *census)
{
    uint16_t checksum = 0;
    // Asked first because the loading below is fatal for a missing file or an unused map, while
    // here that is an ordinary false.
    if (!FindMapChecksum(choice, mapnumber, &checksum))
    {
        return false;
    }
    // The running level's planes step aside while the map is read into planes of its own.
    uint16_t *running[3] = {levelplanes[0], levelplanes[1], levelplanes[2]};
    char runningname[sizeof(levelname)];
    memcpy(runningname, levelname, sizeof(levelname));
    int runningflags = levelflags;
    // With the slots empty, ReadCompressedPlane has nothing to free; otherwise it would free the
    // planes of the running level.
    for (uint16_t *&plane : levelplanes)
    {
        plane = nullptr;
    }
    if (choice != nullptr)
    {
        ReadKORVMapElsewhere(choice, mapnumber);
    }
    else
    {
        ReadKORVMap(defaultgamelevelfile, mapnumber);
    }
    // Has to come before the counting, which works on the converted planes.
    ConvertMapPlanes();
    memset(census, 0, sizeof(*census));
    census->doors = CountMapDoors();
    census->pushwalls = MarkMapPushWallTiles(census->pushwallground);
    census->maskedwalls = CountMapMaskedWalls();
    census->clocks = CountMapClocks();
    for (int32_t x = 0; x < MAPSIZE; x++)
    {
        for (int32_t y = 0; y < MAPSIZE; y++)
        {
            census->switchat[x][y] = IsMapSwitchTile(x, y);
            census->actorarea[x][y] = static_cast<uint8_t>(ActorAreaAtTile(x, y));
            census->ownarea[x][y] = static_cast<uint8_t>(AreaAtTile(x, y));
        }
    }
    for (int32_t plane = 0; plane < 3; plane++)
    {
        // The borrowed plane is freed while its slot still points to it; restoring the running
        // pointer first would lose it and free the wrong block.
        Z_Free(levelplanes[plane]);
        levelplanes[plane] = running[plane];
    }
    memcpy(levelname, runningname, sizeof(levelname));
    // The plane width and height need no restoring, as ReadKORVMap sets them to the MAPSIZE they
    // start with.
    levelflags = runningflags;
    return true;
}
