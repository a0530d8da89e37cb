// The main of every test program: each suite and each test starts on an ordinary day, whatever
// a test before it set, and none reads the real date; every lump of the sample data a test
// draws is held to the game's table of drawn lumps.
#include <gtest/gtest.h>

#include "support/kv_drawnaudit.h"
#include "support/kv_testdate.h"

namespace
{
struct OrdinaryDay : testing::EmptyTestEventListener
{
    void OnTestSuiteStart(const testing::TestSuite &) override
    {
        PinOrdinaryDay();
    }
    void OnTestStart(const testing::TestInfo &) override
    {
        PinOrdinaryDay();
    }
};
} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    PinOrdinaryDay();
    HoldDrawsToTheTable();
    testing::UnitTest::GetInstance()->listeners().Append(new OrdinaryDay);
    return RUN_ALL_TESTS();
}
