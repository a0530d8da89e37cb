/*
 * Checks how command line words are matched and turned into global options, printed lines, exits
 * or fatal errors. The usual path is to hand an argument list to SetCommandLine, run
 * ParseCommandLine and compare globals or captured output. These globals outlive a test, so the
 * fixture's TearDown parses a bare command line, while the tests that set a line without the
 * fixture put the bare one back themselves. Parses that are meant to exit run in a child process.
 */
#include <cstdio>
#include <string>

#include "app/kv_main.h"
#include "core/kv_util.h"
#include "kv_testsupport.h"
#include "play/kv_net.h"
#include "program_fixture.h"

namespace
{
// Pairs an argument with the index in optionwords that it must select.
struct matchcase_t
{
    const char *argument;
    int32_t option; // -1 for none
};

// Leading non-letters are skipped; the first word in table order that is a prefix wins.
constexpr matchcase_t matchcases[] = {
    {"NOW", 3},      {"now", 3},        {"-now", 3},
    {"NOWAIT", 1},   {"nowait", 1},     {"NOWAITING", 1},
    {"NOWAITX", 1},  {"NOWX", 3},       {"-NOSOUND", 2},
    {"/nosound", 2}, {"network", 11},   {"net", 11},
    {"NE", -1},      {"TED", -1},       {"TEDLEVELS", 0},
    {"VERBOSE", 10}, {"TIMELIMIT", 17}, {"MAXTIMELIMIT", 18},
    {"--quiet", 21}, {"demoexit", 20},  {"60", -1},
    {"", -1},        {"?", -1},         {"x", -1},
};

class OptionTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The pointer is cleared first because it may still lead to a block that a test filled.
        // The bare parse then resets the options, and warplevel and maxtimelimit are zeroed by
        // hand so that no value reaches the next test.
        netcontrol = nullptr;
        SetCommandLine({"korv"});
        ParseCommandLine();
        warplevel = 0;
        maxtimelimit = 0;
    }
};
} // namespace

TEST(OptionWords, TableHoldsTheTwentyTwoWordsInOrder)
{
    // A null entry ends the table, at the index equal to the number of words. If it has moved, the
    // ASSERT stops the test before the fixed indexes below are read.
    ASSERT_EQ(optionwords[NUMOPTIONWORDS], nullptr);
    EXPECT_STREQ(optionwords[0], "TEDLEVEL");
    EXPECT_STREQ(optionwords[3], "NOW");
    EXPECT_STREQ(optionwords[11], "net");
    EXPECT_STREQ(optionwords[21], "QUIET");
}

TEST(OptionWords, ArgumentSelectsTheFirstWordThatIsItsPrefix)
{
    // NOWAITX selects 1 although NOW at 3 is also its prefix, because NOWAIT comes earlier; NOWX
    // falls through to NOW. NE and TED give -1, since the table's word must be a prefix of the
    // argument and not the other way round.
    for (const matchcase_t &c : matchcases)
    {
        EXPECT_EQ(MatchWordInList(c.argument, optionwords), c.option) << c.argument;
    }
}

TEST_F(OptionTest, EachOptionSetsItsGlobal)
{
    SetCommandLine({"korv", "NOWAIT", "NOSOUND", "GLUMFINN", "-mapstats", "TILESTATS", "PAUSE",
                    "SOUNDSETUP", "IS8250", "NOECHO", "DEMOEXIT", "SCREENSHOTS", "MONO", "TEDLEVEL",
                    "QUIET", "ENABLEVR"});
    ParseCommandLine();
    EXPECT_EQ(nowaitoption, 1);
    EXPECT_EQ(nosoundoption, 1);
    // NOWAIT also begins with NOW, but an argument selects one word only, so quick start stays
    // off.
    EXPECT_EQ(quickstartoption, 0);
    EXPECT_EQ(glumfinnmode, 1);
    EXPECT_EQ(mapstatsoption, 1);
    EXPECT_EQ(tilestatsoption, 1);
    EXPECT_EQ(pauseoption, 1);
    EXPECT_EQ(soundsetupmode, 1);
    EXPECT_EQ(is8250option, 1);
    EXPECT_EQ(noechooption, 1);
    EXPECT_EQ(demoexitoption, 1);
    EXPECT_EQ(screenshotsoption, 1);
    EXPECT_EQ(monooption, 1);
    EXPECT_EQ(tedlevelmode, 1);
    EXPECT_EQ(quietstartup, 1);
    EXPECT_EQ(vrmode, 1);

    // A new parse starts from cleared options.
    SetCommandLine({"korv", "NOW"});
    ParseCommandLine();
    EXPECT_EQ(quickstartoption, 1);
    EXPECT_EQ(nowaitoption, 0);
    EXPECT_EQ(nosoundoption, 0);
    // Without TIMELIMIT the limit reads -1, and without net there is one player.
    EXPECT_EQ(timelimit, -1);
    EXPECT_EQ(numplayers, 1);
}

TEST_F(OptionTest, ValuesAreTheNextArgument)
{
    SetCommandLine({"korv", "WARP", "5", "TRANSPORT", "1", "2", "3", "MAXTIMELIMIT", "120"});
    ParseCommandLine();
    // Levels are typed from 1 and stored from 0, so WARP 5 gives 4 and the WARP 1 further down
    // gives 0.
    EXPECT_EQ(warplevel, 4);
    EXPECT_EQ(transportoption, 1);
    EXPECT_EQ(transportvalues[0], 1);
    EXPECT_EQ(transportvalues[1], 2);
    EXPECT_EQ(transportvalues[2], 3);
    // The value is typed in seconds and stored in tics, 35 to the second, so 120 becomes 4200.
    EXPECT_EQ(maxtimelimit, 120 * 35);

    SetCommandLine({"korv", "WARP", "1"});
    ParseCommandLine();
    EXPECT_EQ(warplevel, 0);
}

TEST_F(OptionTest, MissingValueAtTheEndReadsAsZero)
{
    SetCommandLine({"korv", "TRANSPORT", "9"});
    ParseCommandLine();
    EXPECT_EQ(transportvalues[0], 9);
    // The arguments end after the 9, so the second and third values become 0.
    EXPECT_EQ(transportvalues[1], 0);
    EXPECT_EQ(transportvalues[2], 0);
}

// A level the level file cannot hold would end the first new game; the option is passed over
// with a line, as a word the game does not know is, and new games start on the first level.
TEST_F(OptionTest, AWarpOutsideTheLevelsIsPassedOverWithALine)
{
    // Levels 1 and 100 are the accepted ends, stored as 0 and 99. A word that is no number gets
    // the same line as a number out of range, and a missing value gets its own. QUIET does not
    // silence these lines. In the last case the refused WARP 0 leaves the 4 from WARP 5 in place.
    struct
    {
        std::vector<std::string> args;
        int32_t level;
        const char *output;
    } const cases[] = {
        {{"korv", "WARP", "1"}, 0, ""},
        {{"korv", "WARP", "100"}, 99, ""},
        {{"korv", "WARP", "0"}, 0, "WARP 0 ignored: the level must be 1..100\n"},
        {{"korv", "WARP", "101"}, 0, "WARP 101 ignored: the level must be 1..100\n"},
        {{"korv", "WARP", "-2147483648"},
         0,
         "WARP -2147483648 ignored: the level must be 1..100\n"},
        {{"korv", "WARP", "first"}, 0, "WARP first ignored: the level must be 1..100\n"},
        {{"korv", "WARP"}, 0, "WARP ignored: it needs a level, 1..100\n"},
        {{"korv", "QUIET", "WARP", "0"}, 0, "WARP 0 ignored: the level must be 1..100\n"},
        {{"korv", "WARP", "5", "WARP", "0"}, 4, "WARP 0 ignored: the level must be 1..100\n"},
    };
    for (const auto &c : cases)
    {
        SetCommandLine(c.args);
        testing::internal::CaptureStdout();
        ParseCommandLine();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.args.back();
        EXPECT_EQ(warplevel, c.level) << c.args.back();
        // A refused WARP keeps the value it finds, so the 99 of the second case must not be left
        // for the third, which expects 0.
        warplevel = 0;
    }
}

TEST_F(OptionTest, TimeLimitAloneLeavesNoCap)
{
    maxtimelimit = 0;
    SetCommandLine({"korv", "TIMELIMIT", "60"});
    testing::internal::CaptureStdout();
    ParseCommandLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Time Limit = 60 Seconds\n");
    EXPECT_EQ(timelimitmode, 1);
    EXPECT_EQ(timelimit, 60 * 35);
    // The parse leaves the maximum at 0. In WorldTicUpdate that value pulls the limit down to the
    // level time, as the time limit tests in test_loop.cpp show.
    EXPECT_EQ(maxtimelimit, 0);
}

TEST_F(OptionTest, HugeTimeLimitSaturatesInsteadOfWrapping)
{
    SetCommandLine({"korv", "QUIET", "TIMELIMIT", "99999999999", "MAXTIMELIMIT", "-99999999999"});
    ParseCommandLine();
    // The typed numbers already exceed 32 bits before the factor of 35. The results stop at the
    // ends of int32_t, so a huge positive limit cannot come out negative.
    EXPECT_EQ(timelimit, INT32_MAX);
    EXPECT_EQ(maxtimelimit, INT32_MIN);
}

TEST_F(OptionTest, QuietSilencesOnlyWhatFollowsIt)
{
    // Arguments act from left to right: ENABLEVR prints its line before QUIET is reached, while
    // the TIMELIMIT after it sets its value without a line.
    SetCommandLine({"korv", "ENABLEVR", "QUIET", "TIMELIMIT", "5"});
    testing::internal::CaptureStdout();
    ParseCommandLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Virtual Reality Mode enabled\n");
}

TEST(Banner, QuietPrintsNothingAndSoundSetupHasItsOwnTitle)
{
    struct bannercase_t
    {
        std::vector<std::string> args;
        const char *text;
    };
    // StartupBanner reads the arguments itself, with no parse before it, and finds QUIET even
    // behind another word. In ParseCommandLine the same word affects only what comes after it.
    const bannercase_t cases[] = {
        {{"korv"}, bannertext},
        {{"korv", "NOWAIT", "-quiet"}, ""},
        {{"korv", "SOUNDSETUP"}, "\n\nKorvane Sound Setup  Version 1.4 CD Version \n "},
    };
    for (const bannercase_t &c : cases)
    {
        SetCommandLine(c.args);
        testing::internal::CaptureStdout();
        StartupBanner();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.args.back();
    }
    SetCommandLine({"korv"});
}

TEST(Help, AnyHelpWordOrALeadingQuestionMarkPrintsTheHelpAndExits)
{
    for (const char *word : {"HELP", "-help", "/?", "?", "?anything"})
    {
        SetCommandLine({"korv", word});
        // EXPECT_EXIT runs the block in a child process and matches the pattern against its
        // stderr, so the help text on stdout has to be redirected there first.
        EXPECT_EXIT(
            {
                RedirectStdoutToStderr();
                ParseCommandLine();
            },
            ::testing::ExitedWithCode(0),
            "^Korvane\n\nCOMMAND LINE PARAMETERS\n   SPACEBALL  - Enable check for Spaceball.\n")
            << word;
    }
    // A lone question mark counts only as the first argument.
    SetCommandLine({"korv", "NOWAIT", "?"});
    // This parse runs in the test process itself. If the question mark counted as a help word
    // here, the whole test binary would exit.
    ParseCommandLine();
    EXPECT_EQ(nowaitoption, 1);
    SetCommandLine({"korv", "NOWAIT", "HELP"});
    // The closing $ ties the pattern to the end of the output, so these entries must be the last
    // ones in this order, with NET at the very end. The descriptions may be any text on one line.
    EXPECT_EXIT(
        {
            RedirectStdoutToStderr();
            ParseCommandLine();
        },
        ::testing::ExitedWithCode(0),
        "GLUMFINN   - \\?\n   NOW        - [^\n]*\n   NOWAIT     - [^\n]*\n   NOSOUND    - [^\n]*\n"
        "   QUIET      - [^\n]*\n   FILE       - [^\n]*\n [^\n]*\n   NET        - [^\n]*\n$");
    SetCommandLine({"korv"});
}

TEST_F(OptionTest, AWordNothingReadsIsReportedAndTheRestIsNot)
{
    // Values count as read: the 3 after warp and the three numbers after TRANSPORT go unreported,
    // but a fourth is named. The word -nowaitx passes because NOWAIT is its prefix. QUIET does not
    // hold these reports back, as the last case shows.
    struct
    {
        std::vector<std::string> args;
        const char *output;
    } const cases[] = {
        {{"korv", "NOWAIT", "BOGUS"}, "Unknown option ignored: BOGUS\n"},
        {{"korv", "quiet", "-nowaitx", "warp", "3", "timelimit", "60", "maxtimelimit", "90"}, ""},
        {{"korv", "TRANSPORT", "1", "2", "3", "4"}, "Unknown option ignored: 4\n"},
        {{"korv", "file", "extra.wad", "file1", "more.wad", "nojoys", "nomouse", "slowdeath"}, ""},
        {{"korv", "quiet", "7", "spaceball", "x"},
         "Unknown option ignored: 7\nUnknown option ignored: x\n"},
    };
    for (const auto &c : cases)
    {
        SetCommandLine(c.args);
        testing::internal::CaptureStdout();
        ParseCommandLine();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.args[1];
    }
}

TEST(Help, VersionPrintsTheEditionAndExits)
{
    SetCommandLine({"korv", "NOWAIT", "ver"});
    // The pattern is tied at both ends, so the NOWAIT before it may not add any output.
    EXPECT_EXIT(
        {
            RedirectStdoutToStderr();
            ParseCommandLine();
        },
        ::testing::ExitedWithCode(0), "^Korvane\nCD Version 1.4\n$");
    SetCommandLine({"korv"});
}

// The driver's numbers index the player records.
TEST_F(OptionTest, NetChecksTheDriversPlayerNumbers)
{
    // Static because netcontrol still points here after the test body returns, until TearDown
    // clears it.
    static netcontrol_t block;
    struct netcase_t
    {
        int16_t players;
        int16_t console;
        int16_t gametype;
        const char *fatal; // null for a game that starts
    };
    // Type 1 is a network game and 0 a modem game. Of two modem players, console 1 passes and 2 is
    // refused; of four network players, 4 passes and 5 is refused. Eleven players are accepted,
    // twelve are not.
    const netcase_t cases[] = {
        {12, 0, 1, "Too many players"},
        {0, 0, 1, "The network driver reports 0 players"},
        {-3, 0, 0, "The network driver reports -3 players"},
        {2, 2, 0, "console player 2 is not one of 2 players"},
        {2, -1, 0, "console player -1 is not one of 2 players"},
        {4, 5, 1, "console player 5 is not one of 4 players"},
        {4, 4, 1, nullptr}, // network players count from 1 after the server's 0
        {2, 1, 0, nullptr},
        {11, 0, 1, nullptr},
    };
    for (const netcase_t &c : cases)
    {
        block = {};
        block.numplayers = c.players;
        block.consoleplayer = c.console;
        block.gametype = c.gametype;
        netcontrol = &block;
        SetCommandLine({"korv", "net"});
        if (c.fatal != nullptr)
        {
            EXPECT_FATAL(ParseCommandLine(), c.fatal) << c.players << " " << c.console;
            continue;
        }
        testing::internal::CaptureStdout();
        ParseCommandLine();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(numplayers, c.players);
        EXPECT_EQ(networkgame, 1);
        EXPECT_EQ(networkmode, c.gametype == 1 ? 1 : 0);
        const std::string playing = "Playing " + std::to_string(c.players) + " player KORV\n" +
                                    (c.gametype == 1 ? "NETWORK GAME\n" : "MODEM GAME\n");
        // The control block names the console player the first time it is opened.
        const std::string opened = "DOVEVIV: consoleplayer=" + std::to_string(c.console) + "\n";
        // Both texts are accepted, since an earlier parse in the same process may already have
        // opened the block.
        EXPECT_TRUE(printed == playing || printed == opened + playing) << printed;
    }
}

TEST_F(OptionTest, NetWithoutADriverIsFatal)
{
    netcontrol = nullptr;
    SetCommandLine({"korv", "net"});
    EXPECT_FATAL(ParseCommandLine(), "No network driver is running for the net option");
}

TEST_F(OptionTest, QuietBeforeNetSilencesItsLines)
{
    static netcontrol_t block;
    block = {};
    block.numplayers = 2;
    block.gametype = 0;
    netcontrol = &block;
    SetCommandLine({"korv", "QUIET", "net"});
    testing::internal::CaptureStdout();
    ParseCommandLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With net ahead of QUIET the lines are printed. No consoleplayer line is expected, because
    // the quiet parse above has already opened the control block.
    SetCommandLine({"korv", "net", "QUIET"});
    testing::internal::CaptureStdout();
    ParseCommandLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Playing 2 player KORV\nMODEM GAME\n");
}

TEST(DataDirectory, IsTheCurrentDirectory)
{
    EXPECT_EQ(SetDataDirectory(), 0);
    // The stored path ends in a slash, so a file name can follow it directly.
    EXPECT_STREQ(datadirectory, "./");
}
