#pragma once
// Levels for tests: a small lump archive with the wall ranges, and maps written in the map
// text format, loaded directly or built through the level file in a temporary directory.
#include <string>
#include <vector>

#include "kv_testsupport.h"
#include "lib/mk_art.h"
#include "lib/mk_map.h"

// Filler lumps, then "WALLSTRT" and 74 walls, "EXITSTRT" and 2, "ELEVSTRT" and 8, then the
// sample archive's other lumps (fonts, sounds, sprites, weapon frames, loading pictures).
std::vector<MkLump> TestArchiveLumps(int filler);
// Every lump of the built sample archive, in order.
std::vector<MkLump> SampleArchiveLumps();
// Writes the lumps as an archive in dir and opens it as the first lump file.
// withsample puts the sample archive after the test's lumps, for what a whole level set-up
// reads beyond the walls (view tables, floors, skies, play-screen pictures).
void OpenTestArchive(const TempDir &dir, const std::vector<MkLump> &lumps,
                     bool withsample = false);

// What the wall plane makes of a value, written out independently of the set-up's code.
struct wallrow_t
{
    int low;
    int high;
    const char *marker;
    int lumpoffset;   // lump = marker + value + lumpoffset
    int numberoffset; // wall number = value + numberoffset
    bool cell;        // a wall cell is the occupant
    bool alwaysupper; // upper part even with info word 0
};
extern const wallrow_t wallrows[8];
// The row of a value that makes a plain wall, null for all others.
const wallrow_t *RowFor(int value);

MkMap CompileTestMap(const std::string &text);
// Copies the planes into levelplanes as a map load would.
void LoadTestPlanes(const MkMap &map);

// A map text around a grid: the legend lines are added to a few common ones
// ('#' wall 1, '.' area 1, 'P' player start in area 1).
std::string MapText(const std::string &legend, const std::string &grid,
                    const std::string &settings = "");

// Resets the set-up's inputs to a plain single-player game.
void ResetGameForTest();

// Each test runs in its own directory with the test archive open; UseMap writes the map
// into "ASHFALL.KVL" there, in the slot of the game state's level.
struct LevelTest : ::testing::Test
{
    TempDir dir;
    std::string startcwd;
    void SetUp() override;
    void TearDown() override;
    void UseMap(const MkMap &map);
    void Build(const std::string &text);
};
