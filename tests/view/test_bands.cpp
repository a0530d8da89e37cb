// The drawing threads: as many as the processors the process may use, woken by passes worth
// waking them for, asleep between frames, ended when told to and back for the next pass.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "view/kv_bands.h"

namespace
{
constexpr int32_t ROWS = 200;
std::atomic<int32_t> drawn[ROWS];
// Which thread drew each row.
std::thread::id drawer[ROWS];

void CountRows(int32_t first, int32_t end)
{
    for (int32_t row = first; row < end; row++)
    {
        drawn[row]++;
        drawer[row] = std::this_thread::get_id();
    }
}

// The drawing threads of this process, known by their name.
int32_t DrawingThreadsRunning()
{
    int32_t count = 0;
    if (DIR *tasks = opendir("/proc/self/task"))
    {
        while (dirent *entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
            {
                continue;
            }
            std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
            if (FILE *comm = fopen(path.c_str(), "r"))
            {
                char name[32] = "";
                count +=
                    fgets(name, sizeof(name), comm) != nullptr && strncmp(name, "korvdraw", 8) == 0;
                fclose(comm);
            }
        }
        closedir(tasks);
    }
    return count;
}

// A joined thread leaves the process's list a moment after the join returns: the count once
// it reaches the number asked for, or after ten seconds what it is then.
int32_t DrawingThreadsOnceGoneTo(int32_t expected)
{
    int32_t count = DrawingThreadsRunning();
    for (int32_t tries = 0; tries < 10000 && count != expected; tries++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = DrawingThreadsRunning();
    }
    return count;
}

// Every row once, whoever drew it; returns how many threads drew them.
int32_t ExpectEachRowOnce(int32_t rows = ROWS)
{
    std::thread::id seen[ROWS];
    int32_t threads = 0;
    for (int32_t row = 0; row < rows; row++)
    {
        EXPECT_EQ(drawn[row].exchange(0), 1) << row;
        bool known = false;
        for (int32_t i = 0; i < threads; i++)
        {
            known |= seen[i] == drawer[row];
        }
        if (!known)
        {
            seen[threads++] = drawer[row];
        }
    }
    return threads;
}

// Until every drawing thread but this one is asleep: a thread that never sleeps holds the test
// up until its time runs out.
void AwaitAllAsleep(int32_t threads)
{
    while (SleepingDrawingThreads() < threads - 1)
    {
        std::this_thread::yield();
    }
}

struct BandsTest : testing::Test
{
    void SetUp() override
    {
        StopDrawingThreads();
        SetDrawingThreads(4);
        SetDrawingWorkPerThread(1);
    }
    void TearDown() override
    {
        StopDrawingThreads();
        SetDrawingThreads(0);
        SetDrawingWorkPerThread(0);
    }
};
} // namespace

TEST_F(BandsTest, StoppedTheyLeaveNoThreadAndTheNextPassStartsThemAgain)
{
    for (int32_t round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        DrawBands(ROWS, ROWS, CountRows);
        ExpectEachRowOnce();
        EXPECT_EQ(DrawingThreadsRunning(), 3);
        StopDrawingThreads();
        EXPECT_EQ(DrawingThreadsOnceGoneTo(0), 0) << "a death test would fork with them";
    }
}

// Outside a frame a thread looks once for the next pass and sleeps; in a frame it looks between
// passes, and once a frame at the game's pace ends it too looks once and sleeps. Asleep, it is
// woken by a pass.
TEST_F(BandsTest, TheyLookForPassesOnlyWhileAFrameIsDrawn)
{
    DrawBands(ROWS, ROWS, CountRows);
    ExpectEachRowOnce();
    AwaitAllAsleep(4);
    EXPECT_LE(PassLooksOutsideFrames(), 3u);
    for (int32_t frame = 0; frame < 3; frame++)
    {
        SCOPED_TRACE(frame);
        // The game's pace: the next frame comes long after a wake-up would.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const uint64_t looks = PassLooksOutsideFrames();
        StartDrawingFrame();
        for (int32_t pass = 0; pass < 4; pass++)
        {
            DrawBands(ROWS, ROWS, CountRows);
            ExpectEachRowOnce();
        }
        EXPECT_EQ(PassLooksOutsideFrames(), looks);
        EndDrawingFrame();
        AwaitAllAsleep(4);
        EXPECT_LE(PassLooksOutsideFrames() - looks, 3u);
    }
}

// A frame wakes, as it opens and before any pass, the threads the frame before woke, so they
// are up by its first pass; at its end they sleep again.
TEST_F(BandsTest, AFrameWakesTheThreadsOfTheFrameBefore)
{
    StartDrawingFrame();
    DrawBands(ROWS, ROWS, CountRows);
    ExpectEachRowOnce();
    EndDrawingFrame();
    for (int32_t frame = 0; frame < 2; frame++)
    {
        SCOPED_TRACE(frame);
        AwaitAllAsleep(4);
        const uint64_t woken = ThreadsWokenByFrames();
        StartDrawingFrame();
        // Woken threads look for the pass for a moment, then sleep again if none came.
        for (int32_t tries = 0; tries < 10000 && ThreadsWokenByFrames() < woken + 3; tries++)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(ThreadsWokenByFrames(), woken + 3);
        DrawBands(ROWS, ROWS, CountRows);
        ExpectEachRowOnce();
        EndDrawingFrame();
    }
    // A frame whose passes were small wakes nobody as the next opens.
    AwaitAllAsleep(4);
    StartDrawingFrame();
    DrawBands(BANDROWS, 1000000, CountRows);
    ExpectEachRowOnce(BANDROWS);
    EndDrawingFrame();
    AwaitAllAsleep(4);
    const uint64_t woken = ThreadsWokenByFrames();
    StartDrawingFrame();
    EndDrawingFrame();
    AwaitAllAsleep(4);
    EXPECT_EQ(ThreadsWokenByFrames(), woken);
}

// A pass wakes a sleeping thread for each WORKPERTHREAD of its work, at most one a band; a small
// one is drawn where it is asked for and wakes none.
TEST_F(BandsTest, APassWakesThreadsForItsWorkOnly)
{
    SetDrawingWorkPerThread(1000);
    const struct
    {
        int32_t rows, work, most;
    } passes[] = {
        {ROWS, 999, 1},
        {ROWS, 1999, 1},
        {ROWS, 2000, 2},
        {ROWS, 3999, 3},
        {ROWS, 1000000, 4},
        {BANDROWS, 1000000, 1},
        {BANDROWS + 1, 1000000, 2},
    };
    // Threads awake draw any pass: each pass here finds them asleep.
    DrawBands(ROWS, 1000000, CountRows);
    ExpectEachRowOnce();
    for (const auto &pass : passes)
    {
        SCOPED_TRACE(std::to_string(pass.rows) + " rows, work " + std::to_string(pass.work));
        AwaitAllAsleep(4);
        DrawBands(pass.rows, pass.work, CountRows);
        EXPECT_LE(ExpectEachRowOnce(pass.rows), pass.most);
        if (pass.most == 1)
        {
            for (int32_t row = 0; row < pass.rows; row++)
            {
                ASSERT_EQ(drawer[row], std::this_thread::get_id()) << row;
            }
        }
    }
}

TEST(DrawingThreadCount, FollowsTheSettingElseTheProcessorsAtMostEight)
{
    const struct
    {
        const char *setting;
        int32_t processors, threads;
    } cases[] = {
        {nullptr, 1, 1}, {nullptr, 2, 2}, {nullptr, 8, 8}, {nullptr, 64, 8}, {nullptr, 0, 1},
        {"1", 8, 1},     {"3", 2, 3},     {"20", 2, 8},    {"0", 4, 1},      {"x", 4, 1},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(DrawingThreadsFor(c.setting, c.processors), c.threads)
            << (c.setting != nullptr ? c.setting : "unset") << ", " << c.processors;
    }
}

// Under a mask of fewer processors than the machine has, as taskset sets one, the threads are
// as many as the mask allows.
TEST(DrawingThreadCount, FollowsTheAffinityMaskNotTheMachine)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    const char *setting = getenv("KORV_RENDER_THREADS");
    const std::string kept = setting != nullptr ? setting : "";
    unsetenv("KORV_RENDER_THREADS");
    for (int32_t most : {1, 2})
    {
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        int32_t taken = 0;
        for (int32_t cpu = 0; cpu < CPU_SETSIZE && taken < most; cpu++)
        {
            if (CPU_ISSET(cpu, &saved))
            {
                CPU_SET(cpu, &fewer);
                taken++;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
        EXPECT_EQ(AllowedProcessors(), taken);
        SetDrawingThreads(0);
        EXPECT_EQ(DrawingThreads(), taken);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(AllowedProcessors(), CPU_COUNT(&saved));
    if (setting != nullptr)
    {
        setenv("KORV_RENDER_THREADS", kept.c_str(), 1);
    }
    SetDrawingThreads(0);
}
