// What a player who holds his own seat and the key can do to the others: speak in his own name
// only, and end nobody's game but his own with a sync check.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "kv_fakenet.h"
#include "kv_testsupport.h"
#include "net_fixture.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"

namespace
{
using NetInsiderTest = NetNodeTest;

// This node as player `me` of a network game of `players` with a playing server, or of a modem
// game of two.
void Seat(NetInsiderTest *test, bool modem, int32_t players, int32_t me)
{
    if (modem)
    {
        test->Join(2, 2, me, false);
    }
    else
    {
        test->Join(1, players, me + 1, me != 0);
    }
    ASSERT_EQ(consoleplayer, me);
    const char *names[] = {"Ash", "Birch", "Cedar", "Dogwood"};
    for (int32_t p = 0; p < players; p++)
    {
        UL_CopyString(playerstates[p].codename, names[p]);
    }
}

std::vector<std::string> RidiculeLines()
{
    std::vector<std::string> lines;
    for (const messageslot_t &m : messageslots)
    {
        if (m.active && m.type == MSG_REMOTE_RIDICULE)
        {
            lines.emplace_back(m.text);
        }
    }
    return lines;
}

// Player 2 sends a taunt that names player 1 as its sender: every node shows it as player 2's.
TEST_F(NetInsiderTest, ARidiculeIsShownInItsSeatsNameOnly)
{
    for (int32_t me : {0, 1, 3})
    {
        SCOPED_TRACE(me);
        Seat(this, false, 4, me);
        InitMessageSystem();
        StartControlClock();
        const int32_t t = oldpolltime;
        uint8_t ridicule[12] = {};
        const packetheader_t header = {PKT_RIDICULE, t};
        WritePacketHeader(ridicule, &header);
        ridicule[RIDICULE_SENDER] = 1;
        ridicule[RIDICULE_NUMBER] = 4;
        ridicule[RIDICULE_ADDRESSEE] = ADDRESSEE_EVERYBODY;
        AddClientPacket(ridicule, 2);
        ExecuteCommand(2);
        EXPECT_EQ(RidiculeLines(), std::vector<std::string>{"(\x81 RR from Cedar)"});
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// Each other player's check at a check tic, as this node reads it: agreeing with its own record
// of that player, or one unit off in x.
TEST_F(NetInsiderTest, ASyncCheckThatDiffersEndsOnlyTheNodeOutOfStep)
{
    const struct
    {
        const char *what;
        bool modem;
        int32_t players;
        int32_t me;
        std::set<int32_t> differ;
        int32_t stopsnaming; // the player the end names, -1 plays on
    } cases[] = {
        {"one player's check differs: he alone is out", false, 4, 0, {2}, -1},
        {"one player's check differs, seen by another", false, 4, 3, {2}, -1},
        {"one player's check differs, seen by a client", false, 4, 1, {0}, -1},
        {"every other check differs: this node is out", false, 4, 1, {0, 2, 3}, 0},
        {"every other check differs, on the server", false, 4, 0, {1, 2, 3}, 1},
        {"two against two, the first player with this node", false, 4, 1, {2, 3}, -1},
        {"two against two, the first player with the others", false, 4, 2, {0, 1}, 0},
        {"a game of two keeps the first player's world", false, 2, 0, {1}, -1},
        {"a game of two: the second player stops", false, 2, 1, {0}, 0},
        {"a modem game keeps the first player's world", true, 2, 0, {1}, -1},
        {"a modem game: the second player stops", true, 2, 1, {0}, 0},
        {"every check agrees", false, 4, 2, {}, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Seat(this, c.modem, c.players, c.me);
        StartControlClock();
        oldpolltime = nextsynctime;
        CheckPlayerSync();
        auto run = [&]
        {
            for (int32_t p = 0; p < c.players; p++)
            {
                uint8_t check[28] = {};
                const packetheader_t header = {PKT_SYNC_CHECK, oldpolltime};
                WritePacketHeader(check, &header);
                WriteLE32(check + SYNCCHECK_TIME, static_cast<uint32_t>(oldpolltime));
                WriteLE32(check + SYNCCHECK_X, c.differ.count(p) != 0 ? 1u : 0u);
                WriteLE16(check + SYNCCHECK_RANDOMINDEX,
                          static_cast<uint16_t>(GetGameRandomIndex()));
                ProcessSyncCheck(check, p);
                // A second check of the same tic is not another vote.
                ProcessSyncCheck(check, p);
            }
        };
        if (c.stopsnaming >= 0)
        {
            EXPECT_FATAL(run(), "Player " + std::to_string(c.stopsnaming) +
                                    " is unsynced local x=0 remote x=1");
        }
        else
        {
            run();
            // The next check settles nothing more.
            oldpolltime = nextsynctime;
            CheckPlayerSync();
        }
        StopControlClock();
        FreeCommandRings();
        StopFakeNet();
    }
}

// A check still open when the next one is due is settled by the players heard: a player who
// keeps his check back does not hold the others' verdict.
TEST_F(NetInsiderTest, AnOpenSyncCheckIsSettledByThePlayersHeard)
{
    Seat(this, false, 4, 1);
    StartControlClock();
    oldpolltime = nextsynctime;
    CheckPlayerSync();
    uint8_t check[28] = {};
    const packetheader_t header = {PKT_SYNC_CHECK, oldpolltime};
    WritePacketHeader(check, &header);
    WriteLE32(check + SYNCCHECK_TIME, static_cast<uint32_t>(oldpolltime));
    WriteLE32(check + SYNCCHECK_Y, 7);
    WriteLE16(check + SYNCCHECK_RANDOMINDEX, static_cast<uint16_t>(GetGameRandomIndex()));
    ProcessSyncCheck(check, 0);
    oldpolltime = nextsynctime;
    EXPECT_FATAL(CheckPlayerSync(), "Player 0 is unsynced local y=0 remote y=7");
}
} // namespace
