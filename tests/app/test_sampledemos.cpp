// Every demo the build writes into the sample data ends, played by the program itself in a
// directory that holds the data and that one demo: at its last record, at its player's death
// or at its level's end, never going on as a live game. DEMOEXIT then ends the program with
// status 0; a demo that never ends is killed at the run's timeout, which only a hang reaches.
#include <cstdio>
#include <dirent.h>
#include <set>
#include <string>
#include <unistd.h>

#include "core/kv_gamestate.h"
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

namespace
{
// The program with DEMOEXIT in a directory of the data and this one demo file, under the
// settings of the violence level it was recorded at.
programrun_t RunWithTheDemoAlone(const std::string &name, int32_t violence,
                                 const std::string &bytes)
{
    const std::string config =
        ReadTextFile(std::string(KORV_SOURCE_DIR) + "/tests/core/golden/config.kor");
    const std::string field = "SecretPassword         000000000000000000000000";
    const size_t at = config.rfind(field);
    if (at == std::string::npos)
    {
        ADD_FAILURE() << "no violence lock in the settings";
        return {};
    }
    TempDir dir;
    LinkSampleData(dir.path);
    WriteTextFile(dir.File(name.c_str()), bytes);
    // The violence level the demo was recorded at, in the settings' lock field.
    char level[3];
    snprintf(level, sizeof(level), "%02x", violence ^ 0x5d);
    WriteTextFile(dir.File("config.kor"), config.substr(0, at) + field + level);
    programoptions_t options;
    options.environment = {"SDL_AUDIODRIVER=nosuch"};
    options.clockspeed = 32;
    programrun_t run = RunProgram(dir.path, {"DEMOEXIT"}, options);
    // The run kept the demo's violence level, so the titles looked for its file.
    const std::string written = ReadTextFile(dir.File("config.kor"));
    EXPECT_EQ(written.substr(written.size() - 2), level);
    return run;
}
} // namespace

TEST_P(SampleDemo, AloneItEndsADemoExitRunWithStatusZero)
{
    const int32_t number = std::get<0>(GetParam());
    const int32_t violence = std::get<1>(GetParam());
    const std::string name = DemoName(number, violence);
    const std::string bytes = ReadTextFile(std::string(KORV_DATA_DIR) + "/" + name);
    ASSERT_GT(bytes.size(), static_cast<size_t>(GAMESTATE_BYTES));
    programrun_t run = RunWithTheDemoAlone(name, violence, bytes);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    // The titles found its file and, with no refusal said, played it.
    EXPECT_EQ(run.output.find("cannot be played"), std::string::npos) << run.output;
}

// A sample demo whose first record's tic is -1 would never reach its end: the titles pass it
// over with the reason, and DEMOEXIT ends the program after the attract loop's pass.
TEST(SampleDemos, OneWithANegativeTicIsPassedOverWithItsReason)
{
    const std::string name = DemoName(2, 0);
    std::string bytes = ReadTextFile(std::string(KORV_DATA_DIR) + "/" + name);
    ASSERT_GT(bytes.size(), static_cast<size_t>(GAMESTATE_BYTES + DEMOCOMMANDBYTES));
    bytes.replace(GAMESTATE_BYTES, 4, "\xff\xff\xff\xff");
    programrun_t run = RunWithTheDemoAlone(name, 0, bytes);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("LoadDemo: demo2_0.dmo cannot be played: a record's tic is "
                              "negative.\n"),
              std::string::npos)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(EveryOne, SampleDemo,
                         ::testing::Combine(::testing::Range(1, NUMDEMOS + 1),
                                            ::testing::Range(0, NUMVIOLENCELEVELS)));
