/*
 * Turns lists of lumps into archive files, opens them as the lump files of the process, and reads
 * the sample archive back into lumps. OpenTestArchive writes its file through WriteTestArchive,
 * places the sample before or after it, and hands the paths to OpenLumpFiles. SampleArchiveLumps
 * parses the file's bytes itself, so it needs no open lump files and changes none.
 */
#include "kv_testarchive.h"

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "lib/mk_wad.h"

std::string SampleArchivePath()
{
    return std::string(KORV_DATA_DIR) + "/ashfall.wad";
}

std::string WriteTestArchive(const TempDir &dir, const char *name, const std::vector<MkLump> &lumps)
{
    std::string path = dir.File(name);
    WriteBinaryFile(path, WriteArchive(lumps));
    return path;
}

void OpenLumpFiles(const std::vector<std::string> &paths)
{
    StartTestZones();
    quietstartup = 1;
    std::vector<const char *> files;
    for (const std::string &path : paths)
    {
        files.push_back(path.c_str());
    }
    // The null pointer ends the list, since W_InitFiles is given no count.
    files.push_back(nullptr);
    W_InitFiles(files.data());
}

int32_t OpenTestArchive(const TempDir &dir, const std::vector<MkLump> &lumps,
                        samplearchive_t sample)
{
    std::string path = WriteTestArchive(dir, "test.wad", lumps);
    std::vector<std::string> paths = {path};
    if (sample == SAMPLE_FIRST)
    {
        paths.insert(paths.begin(), SampleArchivePath());
    }
    else if (sample == SAMPLE_AFTER)
    {
        paths.push_back(SampleArchivePath());
    }
    OpenLumpFiles(paths);
    // With the sample first, the test's lumps are the last ones numbered: 500 lumps in all, 3 of
    // them the test's, gives 497.
    return sample == SAMPLE_FIRST ? numlumps - static_cast<int32_t>(lumps.size()) : 0;
}

std::vector<MkLump> SampleArchiveLumps()
{
    std::vector<uint8_t> bytes = ReadBinaryFile(SampleArchivePath());
    std::vector<MkLump> lumps;
    if (bytes.size() < 12)
    {
        ADD_FAILURE() << "no sample archive at " << SampleArchivePath();
        return lumps;
    }
    uint32_t count = ReadLE32(&bytes[4]);
    uint32_t directory = ReadLE32(&bytes[8]);
    for (uint32_t i = 0; i < count; i++)
    {
        // Directory entries are 16 bytes: position, size, then an 8-byte name. With the directory
        // at 100, entry 2 starts at 132.
        size_t entry = directory + 16 * static_cast<size_t>(i);
        EXPECT_LE(entry + 16, bytes.size()) << "directory entry " << i;
        if (entry + 16 > bytes.size())
        {
            break;
        }
        uint32_t position = ReadLE32(&bytes[entry]);
        uint32_t size = ReadLE32(&bytes[entry + 4]);
        EXPECT_LE(static_cast<size_t>(position) + size, bytes.size()) << "lump " << i;
        std::string name(reinterpret_cast<const char *>(&bytes[entry + 8]), 8);
        // A name of eight characters has no NUL; find then gives npos and substr keeps all eight.
        name = name.substr(0, name.find('\0'));
        lumps.push_back({name, std::vector<uint8_t>(bytes.begin() + position,
                                                    bytes.begin() + position + size)});
    }
    return lumps;
}
