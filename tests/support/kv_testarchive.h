#pragma once
// Lump archives for tests, written by the generator's archive writer and opened as the lump
// files of the process.
#include <cstdint>
#include <string>
#include <vector>

#include "kv_testsupport.h"
#include "lib/mk_art.h"

// Where the generated sample archive goes among the files opened: not at all, searched before
// the test's lumps, or after them (so the test's lumps take the place of the sample's).
enum samplearchive_t
{
    SAMPLE_NONE,
    SAMPLE_FIRST,
    SAMPLE_AFTER
};

// The path of the generated sample archive.
std::string SampleArchivePath();
// Writes the lumps as an archive named name in dir; the path written.
std::string WriteTestArchive(const TempDir &dir, const char *name,
                             const std::vector<MkLump> &lumps);
// Writes the lumps as "test.wad" in dir and opens it with the sample archive where asked;
// returns the lump number of the first test lump.
int32_t OpenTestArchive(const TempDir &dir, const std::vector<MkLump> &lumps,
                        samplearchive_t sample = SAMPLE_NONE);
// Opens these files as the lump files, in order.
void OpenLumpFiles(const std::vector<std::string> &paths);
// Every lump of the generated sample archive, in order.
std::vector<MkLump> SampleArchiveLumps();
