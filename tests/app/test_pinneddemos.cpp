// Demos recorded by an earlier build, kept in tests/app/pinned with the world digest halfway
// and at their end: a change in how the world plays shows as a pin that no longer holds, where
// a demo recorded and replayed by the same build would agree with itself. A change in play made
// on purpose records them again: `make pins` rewrites the demos and pins.txt.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "kv_gamerun.h"
#include "kv_testsupport.h"
#include "play/kv_demo.h"

namespace
{
const std::string pinneddir = std::string(KORV_SOURCE_DIR) + "/tests/app/pinned";

// Walks, turns, runs and shots: each kind of command, and enough play for the world to answer.
const std::vector<scriptkey_t> fightscript = {
    {21, 90, sc_UpArrow},     {40, 55, sc_LeftArrow},   {60, 140, sc_Control},
    {95, 120, sc_RightArrow}, {130, 170, sc_DownArrow}, {140, 160, sc_RShift},
    {150, 165, sc_Period},    {175, 260, sc_Control},   {180, 215, sc_UpArrow},
    {220, 240, sc_LeftArrow}, {250, 300, sc_UpArrow},   {270, 330, sc_Control},
};

// A walk through a test room past what it holds: its traps fire and its enemies shoot.
const std::vector<scriptkey_t> roomscript = {
    {21, 60, sc_UpArrow},   {40, 55, sc_LeftArrow},    {70, 100, sc_DownArrow},
    {75, 90, sc_RShift},    {80, 95, sc_Period},       {100, 110, sc_PgUp},
    {110, 130, sc_UpArrow}, {115, 125, sc_RightArrow},
};

struct pinneddemo_t
{
    const char *name;
    int32_t level;         // of the sample level file, when no room is given
    std::string (*room)(); // a test room's map text, or none
    const std::vector<scriptkey_t> *keys;
    int32_t tics; // at most, as recorded
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const pinneddemo_t &c, std::ostream *os)
{
    *os << c.name;
}

const pinneddemo_t pinneddemos[] = {
    {"level1", 0, nullptr, &fightscript, 420},
    {"level3", 2, nullptr, &fightscript, 420},
    {"crossfire", 0, CrossfireMapText, &roomscript, 300},
    {"traps", 0, TrapMapText, &roomscript, 300},
};

constexpr int32_t PINVIOLENCE = 3;
constexpr int32_t PINDEMONUMBER = 1;

gamerun_t PinRun(const pinneddemo_t &pin, gamerunmode_t mode)
{
    gamerun_t run;
    run.level = pin.level;
    run.tics = pin.tics;
    run.keys = *pin.keys;
    run.mode = mode;
    run.demonumber = PINDEMONUMBER;
    run.violence = PINVIOLENCE;
    if (pin.room != nullptr)
    {
        run.maptext = pin.room();
    }
    return run;
}

// Where the run reads and writes demo PINDEMONUMBER.
std::string DemoPath(const gamerun_t &run)
{
    const int32_t violence = gamestate.violence;
    gamestate.violence = PINVIOLENCE;
    char name[DEMONAMESIZE];
    DemoFileName(PINDEMONUMBER, name, sizeof(name));
    gamestate.violence = violence;
    return GameRunDirectory(run) + "/" + name;
}

struct pin_t
{
    std::string name;
    int32_t tics = 0;
    uint64_t half = 0;
    uint64_t end = 0;
};

std::vector<pin_t> ReadPins()
{
    std::vector<pin_t> pins;
    FILE *file = fopen((pinneddir + "/pins.txt").c_str(), "r");
    if (file == nullptr)
    {
        return pins;
    }
    char line[256];
    while (fgets(line, sizeof(line), file) != nullptr)
    {
        char name[32];
        pin_t pin;
        if (line[0] != '#' && sscanf(line, "%31s %" SCNd32 " %" SCNx64 " %" SCNx64, name, &pin.tics,
                                     &pin.half, &pin.end) == 4)
        {
            pin.name = name;
            pins.push_back(pin);
        }
    }
    fclose(file);
    return pins;
}

const pin_t *FindPin(const std::vector<pin_t> &pins, const std::string &name)
{
    for (const pin_t &pin : pins)
    {
        if (pin.name == name)
        {
            return &pin;
        }
    }
    return nullptr;
}

class PinnedDemo : public ::testing::TestWithParam<pinneddemo_t>
{
};
} // namespace

TEST_P(PinnedDemo, ReplaysToTheDigestsItWasPinnedWith)
{
    const pinneddemo_t &demo = GetParam();
    const std::vector<pin_t> pins = ReadPins();
    const pin_t *pin = FindPin(pins, demo.name);
    ASSERT_NE(pin, nullptr) << demo.name << " is not in " << pinneddir << "/pins.txt";
    const std::string bytes = ReadTextFile(pinneddir + "/" + demo.name + ".dmo");
    ASSERT_GT(bytes.size(), static_cast<size_t>(GAMESTATE_BYTES)) << demo.name;
    gamerun_t run = PinRun(demo, GAMERUN_REPLAY);
    WriteTextFile(DemoPath(run), bytes);
    // Past its end: the demo ends by itself where it was recorded to.
    run.tics = demo.tics + 100;
    const std::vector<uint64_t> digests = RunSampleGame(run);
    // A change in play made on purpose records them again: make pins.
    const char *again = "; if play changed on purpose, make pins records the demos again";
    ASSERT_EQ(static_cast<int32_t>(digests.size()), pin->tics) << demo.name << again;
    EXPECT_EQ(digests[pin->tics / 2], pin->half)
        << demo.name << " at tic " << pin->tics / 2 << again;
    EXPECT_EQ(digests.back(), pin->end) << demo.name << " at its end" << again;
}

INSTANTIATE_TEST_SUITE_P(Each, PinnedDemo, ::testing::ValuesIn(pinneddemos),
                         [](const ::testing::TestParamInfo<pinneddemo_t> &info)
                         { return std::string(info.param.name); });

// `make pins`: records each demo again with today's build and writes its pins, after checking
// that the recording replays to them.
TEST(PinnedDemos, DISABLED_RecordAgain)
{
    FILE *list = fopen((pinneddir + "/pins.txt").c_str(), "w");
    ASSERT_NE(list, nullptr) << pinneddir;
    fprintf(list,
            "# name, world tics, digest at tic tics/2 and at the last; make pins writes it\n");
    for (const pinneddemo_t &demo : pinneddemos)
    {
        const gamerun_t record = PinRun(demo, GAMERUN_RECORD);
        const std::vector<uint64_t> recorded = RunSampleGame(record);
        ASSERT_GT(recorded.size(), 2u) << demo.name;
        const std::string bytes = ReadTextFile(DemoPath(record));
        ASSERT_GT(bytes.size(), static_cast<size_t>(GAMESTATE_BYTES)) << demo.name;
        gamerun_t replay = PinRun(demo, GAMERUN_REPLAY);
        replay.tics = demo.tics + 100;
        const std::vector<uint64_t> replayed = RunSampleGame(replay);
        // The replay ends where its records do, a frame's tics from where the recording did.
        ASSERT_GT(replayed.size(), recorded.size() / 2) << demo.name;
        const size_t common = std::min(recorded.size(), replayed.size());
        ASSERT_EQ(FirstDifference({recorded.begin(), recorded.begin() + common},
                                  {replayed.begin(), replayed.begin() + common}),
                  -1)
            << demo.name;
        WriteTextFile(pinneddir + "/" + demo.name + ".dmo", bytes);
        const int32_t tics = static_cast<int32_t>(replayed.size());
        fprintf(list, "%s %" PRId32 " %016" PRIx64 " %016" PRIx64 "\n", demo.name, tics,
                replayed[tics / 2], replayed.back());
        printf("pinned %s: %" PRId32 " tics, %zu bytes\n", demo.name, tics, bytes.size());
    }
    fclose(list);
}
