/*
 * Supplies the world tests with an archive whose wall ranges have known lump numbers, a table of
 * the wall each plane value should give, and a per-test directory to work in. SetUp resets the
 * globals, opens the archive and enters the directory; a test then writes or builds its map there,
 * and TearDown goes back.
 */
#include "level_fixture.h"

#include <cstring>
#include <unistd.h>

#include "core/kv_util.h"

std::vector<MkLump> TestArchiveLumps(int filler)
{
    std::vector<MkLump> lumps;
    // The filler shifts the lump numbers behind it, so that code relying on fixed numbers would
    // fail. With three fillers WALLSTRT is lump 3, WALL1 lump 4 and EXITSTRT lump 78.
    for (int i = 0; i < filler; i++)
    {
        lumps.push_back({"FILL" + std::to_string(i), {1}});
    }
    struct
    {
        const char *marker;
        const char *prefix;
        int count;
    } const ranges[] = {{"WALLSTRT", "WALL", 74}, {"EXITSTRT", "EXIT", 2}, {"ELEVSTRT", "ELEV", 8}};
    for (const auto &range : ranges)
    {
        lumps.push_back({range.marker, {}});
        for (int i = 1; i <= range.count; i++)
        {
            lumps.push_back({std::string(range.prefix) + std::to_string(i), {2, 3}});
        }
    }
    // What the statics, the pre-cache, the loading screen and the play screen look up:
    // everything of the sample archive after its walls.
    std::vector<MkLump> sample = SampleArchiveLumps();
    bool afterwalls = false;
    for (MkLump &lump : sample)
    {
        // The flag stays set once PAL is met, so PAL itself and what follows it are taken.
        afterwalls = afterwalls || lump.name == "PAL";
        if (afterwalls)
        {
            lumps.push_back(std::move(lump));
        }
    }
    return lumps;
}

// Value 47 gives EXITSTRT + 1, the first exit lump, and value 46 gives WALLSTRT + 74, the last
// wall.
const wallrow_t wallrows[8] = {
    {1, 32, "WALLSTRT", 0, 0, true, false},     {36, 43, "WALLSTRT", -3, -3, true, false},
    {46, 46, "WALLSTRT", 28, -3, true, false},  {47, 48, "EXITSTRT", -46, -3, true, true},
    {49, 71, "WALLSTRT", -8, -3, true, false},  {72, 75, "ELEVSTRT", -71, -3, true, true},
    {76, 79, "ELEVSTRT", -71, -3, false, true}, {80, 89, "WALLSTRT", -16, -3, true, false},
};

// The ranges include both ends and do not overlap. Values in the gaps, such as 33 to 35 or 44 and
// 45, give null.
const wallrow_t *RowFor(int v)
{
    for (const wallrow_t &row : wallrows)
    {
        if (v >= row.low && v <= row.high)
        {
            return &row;
        }
    }
    return nullptr;
}

void LevelTest::SetUp()
{
    ResetGameGlobals();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    startcwd = here;
    OpenTestArchive(dir, TestArchiveLumps(3), SAMPLE_AFTER);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

void LevelTest::TearDown()
{
    CloseLogFiles();
    // The next test's SetUp records the current directory as its start, so it must not be this
    // test's own.
    EXPECT_EQ(chdir(startcwd.c_str()), 0);
}

void LevelTest::UseMap(const MkMap &map)
{
    WriteTestLevelFile(dir.path, map);
}

void LevelTest::Build(const std::string &text)
{
    BuildTestLevel(CompileTestMap(text));
}
