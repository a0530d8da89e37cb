#pragma once
// The sample data set: which files it has, what goes into them, and the listing of a file.
#include <string>
#include <vector>

#include "mk_art.h"
#include "mk_map.h"

// A level file and the folder of map texts (under the data source folder) it is built from.
struct MkLevelFile
{
    const char *filename;
    const char *magic;
    const char *sourcedir;
};
constexpr MkLevelFile mklevelfiles[] = {
    {"ASHFALL.KVL", "KVL", "maps/episode"},
    {"KORVCD.KVC", "KVC", "maps/battle"},
};

// Compiles every "*.map" file of a folder; the maps come back in slot order.
bool CompileMapDirectory(const std::string &directory, std::vector<MkMap> *maps,
                         std::string *error);

// The lumps of "ashfall.wad" and "remote1.kvs", in archive order.
bool MakeMainArchiveLumps(const std::string &datadir, std::vector<MkLump> *lumps,
                          std::string *error);
bool MakeRemoteArchiveLumps(const std::string &datadir, std::vector<MkLump> *lumps,
                            std::string *error);

// Writes the whole data set into outdir from the sources in datadir.
bool MakeDataSet(const std::string &outdir, const std::string &datadir, std::string *error);

// The lumps of an archive (number, name, size) or the maps of a level file (slot, name,
// song, checksum), as the game reads them.
bool ListDataFile(const std::string &path, std::string *listing, std::string *error);

// mkdata OUTDIR [DATADIR] | mkdata --list FILE
int MkdataMain(int argc, char **argv);
