#pragma once
// The world tests: a small lump archive with the wall ranges, and a temporary directory where
// the level builder's level file is written and built.
#include <string>
#include <vector>

#include "kv_testarchive.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "lib/mk_art.h"
#include "lib/mk_map.h"

// Filler lumps, then "WALLSTRT" and 74 walls, "EXITSTRT" and 2, "ELEVSTRT" and 8, then the
// sample archive's other lumps (fonts, sounds, sprites, weapon frames, loading pictures).
std::vector<MkLump> TestArchiveLumps(int filler);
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
