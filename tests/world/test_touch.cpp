// Touchplates: firing once or again and again, the swap of actions, delays, players standing on
// plates, clocks and the TOUCH block.
#include <cstring>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_zone.h"
#include "level_fixture.h"
#include "play/kv_playr.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

namespace
{
// Logs the calls in order, so a test can check which function ran, for which object and how often.
std::vector<std::string> fired;

void RecordOpen(intptr_t object)
{
    fired.push_back("open " + std::to_string(object));
}
void RecordClose(intptr_t object)
{
    fired.push_back("close " + std::to_string(object));
}

// Runs the touchplate code without a map: two plates are entered by hand and no player stands
// anywhere until a test places one.
struct TouchTest : ::testing::Test
{
    actor_t player = {};
    void SetUp() override
    {
        StartTestZones();
        // The reset has to come before the plates are entered below, as it would otherwise undo
        // them.
        ResetTouchplates();
        fired.clear();
        memset(playerobjects, 0, sizeof(playerobjects));
        numplayers = 1;
        gamestate.difficulty = 1;
        // Plate 0 at (3, 3), plate 1 at (5, 5).
        touchplateat[3][3] = 1;
        touchplateat[5][5] = 2;
        touchplatecount = 2;
    }
    void TearDown() override
    {
        // A test may have stored the address of its own player member here. That member dies with
        // the test, so the pointer must not outlive it.
        memset(playerobjects, 0, sizeof(playerobjects));
    }
    // One call of RunTouchplates is one tic of play.
    static void Tics(int32_t n)
    {
        for (int32_t i = 0; i < n; i++)
        {
            RunTouchplates();
        }
    }
};

TEST_F(TouchTest, AnActionWithAnAlternateUndoesItselfOnTheNextFiring)
{
    Link_To_Touchplate(3, 3, RecordOpen, RecordClose, 7, 0);
    // Tests set the trigger directly instead of walking a player onto the plate. Three tics are
    // enough for the action to run and the plate to rearm.
    touchtriggered[0] = 1;
    Tics(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"open 7"}));
    EXPECT_EQ(touchtriggered[0], 0) << "rearmed once nobody stands on it";
    touchtriggered[0] = 1;
    Tics(3);
    touchtriggered[0] = 1;
    Tics(3);
    // Action and alternate change places after each run, so the third firing opens again.
    EXPECT_EQ(fired, (std::vector<std::string>{"open 7", "close 7", "open 7"}));
    Tics(3);
    EXPECT_EQ(fired.size(), 3u) << "nothing fires untriggered";
}

TEST_F(TouchTest, ActionsWithoutAlternatesRunOnceForGood)
{
    Link_To_Touchplate(5, 5, RecordOpen, nullptr, 1, 0);
    Link_To_Touchplate(5, 5, RecordOpen, nullptr, 2, 0);
    EXPECT_EQ(numactions[1], 2);
    EXPECT_EQ(totalactions, 2);
    // The plate is triggered three times, yet each action runs in the first round only. With no
    // alternate to swap in, an action is marked done and stays in the list.
    for (int32_t i = 0; i < 3; i++)
    {
        touchtriggered[1] = 1;
        Tics(2);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"open 1", "open 2"}));
    EXPECT_NE(touchactionheads[1]->done, 0);
}

TEST_F(TouchTest, APlayerOnThePlateHoldsItAndDelaysCountDown)
{
    Link_To_Touchplate(3, 3, RecordOpen, RecordClose, 4, 2);
    player.tilex = 3;
    player.tiley = 3;
    playerobjects[0] = &player;
    touchtriggered[0] = 1;
    // The delay of 2 uses up the first two tics and the action runs on the third.
    Tics(2);
    EXPECT_TRUE(fired.empty()) << "a delay of 2 waits two tics";
    Tics(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"open 4"}));
    Tics(10);
    EXPECT_EQ(touchtriggered[0], 1) << "the plate waits while a player stands on it";
    EXPECT_EQ(fired.size(), 1u);
    // Tile (4, 3) has no plate. One tic after the player has left, the trigger clears.
    player.tilex = 4;
    Tics(1);
    EXPECT_EQ(touchtriggered[0], 0);
}

TEST_F(TouchTest, RemovingAnActionKeepsThePlateState)
{
    Link_To_Touchplate(3, 3, RecordOpen, nullptr, 1, 0);
    Link_To_Touchplate(3, 3, RecordOpen, nullptr, 2, 0);
    // Takes the first of the two actions out, so the head has to move on. The one left is then
    // head and tail at once, and both counters drop by one.
    RemoveTouchAction(touchactionheads[0], 0);
    EXPECT_EQ(numactions[0], 1);
    EXPECT_EQ(totalactions, 1);
    touchtriggered[0] = 1;
    Tics(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"open 2"}));
    EXPECT_EQ(touchactiontails[0], touchactionheads[0]);
}

TEST_F(TouchTest, UnknownFunctionsAndMissingPlatesAreFatal)
{
    EXPECT_EQ(TouchActionIndex(touchactiontable[TA_SWITCHABLELIGHTOFF]), 7);
    // Saving writes an action as its index in touchactiontable, so a function that is not in the
    // table has no number and is fatal. The recording functions serve only tests that do not save.
    EXPECT_FATAL(TouchActionIndex(RecordOpen), "Touchplate Action Not Matched");
    EXPECT_FATAL(Link_To_Touchplate(9, 9, RecordOpen, nullptr, 0, 0), "no touchplate at x=9 y=9");
}

TEST_F(TouchTest, TheBlockStoresEachActionInSixteenBytes)
{
    touchfunc_t open = touchactiontable[TA_OPENDOORGROUP];
    touchfunc_t close = touchactiontable[TA_CLOSEDOORGROUP];
    Link_To_Touchplate(3, 3, open, close, 12, 0);
    Link_To_Touchplate(5, 5, touchactiontable[TA_ACTIVATEPUSHWALL], nullptr, 3, 5);
    touchactionheads[0]->fired = 1;
    touchtriggered[0] = 1;
    uint8_t *block = nullptr;
    int32_t size = 0;
    SaveTouchplates(&block, &size);
    // The block starts with 64 trigger bytes, one per plate, and 64 action counts. The 16-byte
    // records follow, plate by plate.
    ASSERT_EQ(size, 128 + 2 * 16);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[64], 1);
    EXPECT_EQ(block[65], 1);
    // Byte 0 is the action's table index and byte 1 the alternate's, the object starts at byte 4,
    // and byte 10 is the fired mark.
    const uint8_t first[16] = {2, 3, 0, 0, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(block + 128, first, 16), 0);
    // The value 255 stands for no alternate. Bytes 8 and 9 are both 5 because the countdown starts
    // out equal to the delay and no tic has run yet.
    const uint8_t second[16] = {0, 255, 0, 0, 3, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(block + 144, second, 16), 0);

    ResetTouchplates();
    LoadTouchplates(block, size);
    ASSERT_NE(touchactionheads[0], nullptr);
    EXPECT_EQ(touchactionheads[0]->action, open);
    EXPECT_EQ(touchactionheads[0]->alternate, close);
    EXPECT_EQ(touchactionheads[0]->object, 12);
    EXPECT_EQ(touchactionheads[0]->fired, 1);
    ASSERT_NE(touchactionheads[1], nullptr);
    EXPECT_EQ(touchactionheads[1]->alternate, nullptr);
    EXPECT_EQ(touchactionheads[1]->ticcount, 5);
    EXPECT_EQ(totalactions, 2);
    EXPECT_EQ(touchtriggered[0], 1);

    // More records than the counts name belong nowhere.
    block[65] = 0;
    EXPECT_FATAL(LoadTouchplates(block, size), "belongs to no touchplate");
    // A block shorter than the two 64-byte tables is refused before any record is read.
    EXPECT_FATAL(LoadTouchplates(block, 100), "fewer than 128");
    SafeFree(block);
}

struct ClockTest : LevelTest
{
};

TEST_F(ClockTest, AClockReadsItsStartAndEndTimesInBCD)
{
    // The clock at grid (1, 1), tile (2, 3), controls tile (5, 4); its start is 1:05 and the
    // end, east of it, 1:10.
    Build(MapText("c  wall 108 sprite 121 info 0x0504\n"
                  "s  wall 108 info 0x0105\n"
                  "e  wall 108 info 0x0110\n",
                  "#######\n#c....#\n#..Pse#\n#.....#\n#######\n"));
    ASSERT_EQ(clockcount, 1);
    // Each hexadecimal digit is read as a decimal one: 0x0105 is 1 minute 05 seconds, 65 seconds
    // at 35 tics each. Read as plain binary, the 0x10 of the end time would come out as 16 seconds
    // instead of 10.
    EXPECT_EQ(clocks[0].starttime, (60 + 5) * 35);
    EXPECT_EQ(clocks[0].endtime, (60 + 10) * 35);
    // The info word 0x0504 holds the controlled tile, x in the high byte and y in the low one. The
    // start time is on that tile and the end time on the next one east, (6, 4).
    EXPECT_EQ(clocks[0].tilex, 5);
    EXPECT_EQ(clocks[0].tiley, 4);
    EXPECT_EQ(clocks[0].touchplate, 0);
    EXPECT_EQ(touchplateat[2][3], 1);
}

// The low byte 0x5A is no valid count of seconds, so the start time is fatal although the minutes
// and the end time are good.
TEST_F(ClockTest, BadClockTimesAreFatal)
{
    EXPECT_FATAL(Build(MapText("c  wall 108 sprite 121 info 0x0504\n"
                               "s  wall 108 info 0x015A\n"
                               "e  wall 108 info 0x0110\n",
                               "#######\n#c....#\n#..Pse#\n#.....#\n#######\n")),
                 "seconds of clock time must be below 0x5a");
}

TEST_F(ClockTest, AClockWithoutAnEndTimeIsNamedByItsOwnTile)
{
    // The clock stands at tile (2, 3) whether it controls a tile with no end time beside it or,
    // with info 0, the corner (0, 0).
    for (const char *info : {"0x0504", "0"})
    {
        // Adds the info word to a failure report, since both passes expect the same message.
        SCOPED_TRACE(info);
        // The legend has no end time. The message must still give the clock's own tile (2, 3), not
        // the tile from its info word, which would be (5, 4) or (0, 0).
        const std::string legend =
            std::string("c  wall 108 sprite 121 info ") + info + "\ns  wall 108 info 0x0105\n";
        EXPECT_FATAL(Build(MapText(legend, "#######\n#c....#\n#..Ps.#\n#.....#\n#######\n")),
                     "Could not find an end time for a clock linked item at x=2 y=3");
    }
}
} // namespace
