#include <csetjmp>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "kv_testsupport.h"

TEST(FatalError, PrintsWordsSingleSpacedThenEpisodeAndArea)
{
    gamestate.episode = 2;
    gamestate.level = 9;
    EXPECT_FATAL(FatalError("W_GetNumForName: %s not found!", "WALL1"),
                 "^W_GetNumForName: WALL1 not found! \nEpisode      = 2\nArea         = 2\n$");
}

TEST(FatalError, DropsLineBreaksRunsOfBlanksAndComments)
{
    gamestate.episode = 1;
    gamestate.level = 0;
    EXPECT_FATAL(FatalError("Line 3 is incomplete\nin   file ; hidden\nsound.kor\n"),
                 "^Line 3 is incomplete in file sound.kor \nEpisode      = 1\nArea         = 1\n$");
}

TEST(FatalError, LongWordPrintsWhole)
{
    std::string name(200, 'a');
    std::string expected = "^Error " + name + " \n";
    EXPECT_FATAL(FatalError("Error %s", name.c_str()), expected);
}

TEST(FatalError, MessageIsCutAtItsBuffer)
{
    std::string word(1500, 'w');
    std::string expected = "^" + std::string(1023, 'w') + " \n";
    EXPECT_FATAL(FatalError("%s", word.c_str()), expected);
}

void FailAgain()
{
    FatalError("second");
}

TEST(FatalError, NestedCallExitsInsteadOfReturning)
{
    // A fatal error raised during the first one's shutdown must end the process with status 1
    // without returning into its caller.
    EXPECT_FATAL(
        {
            fatalerrordepth = 1;
            FailAgain();
            printf("returned\n");
        },
        "^second \n$");
}

namespace
{
jmp_buf escapeto;
std::string escaped;

void EscapeFromFatal(const char *message)
{
    escaped = message;
    longjmp(escapeto, 1);
}

void ReturnFromFatal(const char *message)
{
    escaped = message;
}
} // namespace

TEST(FatalError, AnEscapeHookLeavesWithTheMessageBeforeAnythingShutsDown)
{
    fatalhooks.escape = EscapeFromFatal;
    escaped.clear();
    if (setjmp(escapeto) == 0)
    {
        FatalError("Bad lump %d", 7);
    }
    fatalhooks.escape = nullptr;
    EXPECT_EQ(escaped, "Bad lump 7");
    EXPECT_EQ(fatalerrordepth, 0);
}

TEST(FatalError, AnEscapeHookThatReturnsStillEndsTheProgram)
{
    // Nor is it asked again for an error raised while the first one shuts down.
    EXPECT_FATAL(
        {
            fatalhooks.escape = ReturnFromFatal;
            FatalError("Still fatal");
        },
        "^Still fatal \n");
    EXPECT_FATAL(
        {
            fatalhooks.escape = EscapeFromFatal;
            fatalerrordepth = 1;
            FailAgain();
        },
        "^second \n$");
}

TEST(FatalError, SoundSetUpWaitForAConsoleKeyEndsWithTheInput)
{
    // Sound set-up mode waits for a key before it exits; without a terminal the input's end
    // must end the wait. The alarm turns a hang into a failure.
    for (bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "standard input closed" : "standard input at its end");
        EXPECT_FATAL(
            {
                alarm(10);
                soundsetupmode = 1;
                if (closed)
                {
                    close(STDIN_FILENO);
                }
                else if (freopen("/dev/null", "r", stdin) == nullptr)
                {
                    _exit(2);
                }
                FatalError("Sound card gone");
            },
            "^Sound card gone \n");
    }
}
