// The drawing threads end when told to and come back for the next pass.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "view/kv_bands.h"

namespace
{
constexpr int32_t ROWS = 200;
std::atomic<int32_t> drawn[ROWS];

void CountRows(int32_t first, int32_t end)
{
    for (int32_t row = first; row < end; row++)
    {
        drawn[row]++;
    }
}

int32_t ThreadsOfThisProcess()
{
    int32_t count = 0;
    if (DIR *tasks = opendir("/proc/self/task"))
    {
        while (dirent *entry = readdir(tasks))
        {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

// Every row once, whoever drew it.
void ExpectEachRowOnce()
{
    for (int32_t row = 0; row < ROWS; row++)
    {
        ASSERT_EQ(drawn[row].exchange(0), 1) << row;
    }
}
} // namespace

TEST(DrawingThreads, StoppedTheyLeaveNoThreadAndTheNextPassStartsThemAgain)
{
    StopDrawingThreads();
    const int32_t alone = ThreadsOfThisProcess();
    SetDrawingThreads(4);
    for (int32_t round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        DrawBands(ROWS, CountRows);
        ExpectEachRowOnce();
        EXPECT_EQ(ThreadsOfThisProcess(), alone + 3);
        StopDrawingThreads();
        EXPECT_EQ(ThreadsOfThisProcess(), alone) << "a death test would fork with them";
    }
    SetDrawingThreads(0);
}
