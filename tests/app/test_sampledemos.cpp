// Every demo the build writes into the sample data ends, played by the program itself in a
// directory that holds the data and that one demo: at its last record, at its player's death
// or at its level's end, never going on as a live game. DEMOEXIT then ends the program with
// status 0; a demo that never ends is killed at the run's timeout, which only a hang reaches.
#include <cstdio>
#include <dirent.h>
#include <set>
#include <string>
#include <unistd.h>

#include "kv_testsupport.h"
#include "play/kv_demo.h"
#include "program_fixture.h"

namespace
{
constexpr int32_t NUMVIOLENCELEVELS = 4;

std::string DemoName(int32_t number, int32_t violence)
{
    return "demo" + std::to_string(number) + "_" + std::to_string(violence) + ".dmo";
}

class SampleDemo : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>>
{
};
} // namespace

// The build writes four demos at each violence level, and no others.
TEST(SampleDemos, TheBuildWritesFourAtEachViolenceLevel)
{
    std::set<std::string> found;
    DIR *dir = opendir(KORV_DATA_DIR);
    ASSERT_NE(dir, nullptr);
    while (const dirent *entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmo") == 0)
        {
            found.insert(name);
        }
    }
    closedir(dir);
    std::set<std::string> expected;
    for (int32_t violence = 0; violence < NUMVIOLENCELEVELS; violence++)
    {
        for (int32_t number = 1; number <= NUMDEMOS; number++)
        {
            expected.insert(DemoName(number, violence));
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_P(SampleDemo, AloneItEndsADemoExitRunWithStatusZero)
{
    const int32_t number = std::get<0>(GetParam());
    const int32_t violence = std::get<1>(GetParam());
    const std::string name = DemoName(number, violence);
    const std::string config =
        ReadTextFile(std::string(KORV_SOURCE_DIR) + "/tests/core/golden/config.kor");
    const std::string field = "SecretPassword         000000000000000000000000";
    const size_t at = config.rfind(field);
    ASSERT_NE(at, std::string::npos);
    TempDir dir;
    LinkSampleData(dir.path);
    const std::string from = std::string(KORV_DATA_DIR) + "/" + name;
    ASSERT_EQ(symlink(from.c_str(), dir.File(name.c_str()).c_str()), 0);
    // The violence level the demo was recorded at, in the settings' lock field.
    char level[3];
    snprintf(level, sizeof(level), "%02x", violence ^ 0x5d);
    WriteTextFile(dir.File("config.kor"), config.substr(0, at) + field + level);
    programoptions_t options;
    options.environment = {"SDL_AUDIODRIVER=nosuch"};
    options.clockspeed = 32;
    programrun_t run = RunProgram(dir.path, {"DEMOEXIT"}, options);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("cannot be played"), std::string::npos) << run.output;
    // The run kept the demo's violence level, so the titles found its file and, with no refusal
    // said, played it.
    const std::string written = ReadTextFile(dir.File("config.kor"));
    EXPECT_EQ(written.substr(written.size() - 2), level);
}

INSTANTIATE_TEST_SUITE_P(EveryOne, SampleDemo,
                         ::testing::Combine(::testing::Range(1, NUMDEMOS + 1),
                                            ::testing::Range(0, NUMVIOLENCELEVELS)));
