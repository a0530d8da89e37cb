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

const char *const NAMES[] = {"Ash", "Birch", "Cedar", "Dogwood"};

enum game_t
{
    MODEM,
    PLAYINGSERVER,
    STANDALONE
};

// This node as player `me` of a modem game of two, of a network game of `players` with a
// playing server, or of one behind a standalone server.
void Seat(NetInsiderTest *test, game_t game, int32_t players, int32_t me)
{
    if (game == MODEM)
    {
        test->Join(2, 2, me, false);
    }
    else
    {
        test->Join(1, players, me + 1, game == STANDALONE || me != 0);
        fakenet.hostplays = game == PLAYINGSERVER;
    }
    ASSERT_EQ(consoleplayer, me);
    for (int32_t p = 0; p < players; p++)
    {
        UL_CopyString(playerstates[p].codename, NAMES[p]);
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
        Seat(this, PLAYINGSERVER, 4, me);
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

std::vector<std::string> SystemLines()
{
    std::vector<std::string> lines;
    for (const messageslot_t &m : messageslots)
    {
        if (m.active && m.type == MSG_SYSTEM)
        {
            lines.emplace_back(m.text);
        }
    }
    return lines;
}

// Each other player's check at a check tic, as this node reads it: agreeing with its own record
// of that player, or one unit off in x. As many checks against as for keep the host's side,
// where the host plays; behind a standalone server they keep nobody's world before another's:
// where only two play both stop, and among more each node plays on and says that the worlds
// differ.
TEST_F(NetInsiderTest, ASyncCheckThatDiffersEndsOnlyTheNodeOutOfStep)
{
    const struct
    {
        const char *what;
        game_t game;
        int32_t players;
        int32_t me;
        std::set<int32_t> differ;
        std::set<int32_t> left;
        int32_t stopsnaming; // the player the end names, -1 plays on
        int32_t saysdiffers; // the player the line that the worlds differ names, -1 none
    } cases[] = {
        {"one player's check differs: he alone is out", PLAYINGSERVER, 4, 0, {2}, {}, -1, -1},
        {"one player's check differs, seen by another", PLAYINGSERVER, 4, 3, {2}, {}, -1, -1},
        {"one player's check differs, seen by a client", PLAYINGSERVER, 4, 1, {0}, {}, -1, -1},
        {"every other check differs: this node is out", PLAYINGSERVER, 4, 1, {0, 2, 3}, {}, 0, -1},
        {"every other check differs, on the server", PLAYINGSERVER, 4, 0, {1, 2, 3}, {}, 1, -1},
        {"two against two, the host with this node", PLAYINGSERVER, 4, 1, {2, 3}, {}, -1, -1},
        {"two against two, the host with the others", PLAYINGSERVER, 4, 2, {0, 1}, {}, 0, -1},
        {"a game of two keeps the host's world", PLAYINGSERVER, 2, 0, {1}, {}, -1, -1},
        {"a game of two: the second player stops", PLAYINGSERVER, 2, 1, {0}, {}, 0, -1},
        {"a modem game keeps the host's world", MODEM, 2, 0, {1}, {}, -1, -1},
        {"a modem game: the second player stops", MODEM, 2, 1, {0}, {}, 0, -1},
        {"every check agrees", PLAYINGSERVER, 4, 2, {}, {}, -1, -1},
        {"standalone, a game of two: the second player stops", STANDALONE, 2, 1, {0}, {}, 0, -1},
        {"standalone, a game of two: the first player stops", STANDALONE, 2, 0, {1}, {}, 1, -1},
        {"standalone, two left of three: both stop", STANDALONE, 3, 2, {0}, {1}, 0, -1},
        {"standalone, one player's check differs of three", STANDALONE, 3, 0, {2}, {}, -1, -1},
        {"standalone, two against two", STANDALONE, 4, 3, {0, 1}, {}, -1, 0},
        {"standalone, one player's check differs", STANDALONE, 4, 1, {3}, {}, -1, -1},
        {"standalone, every other check differs", STANDALONE, 4, 2, {0, 1, 3}, {}, 0, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Seat(this, c.game, c.players, c.me);
        for (int32_t p : c.left)
        {
            playerstatus[p] = PLAYER_LEFT;
        }
        InitMessageSystem();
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
            std::vector<std::string> said;
            if (c.saysdiffers >= 0)
            {
                said.push_back("Player #" + std::to_string(c.saysdiffers + 1) + ", " +
                               NAMES[c.saysdiffers] + "'s world differs from this one.");
            }
            EXPECT_EQ(SystemLines(), said);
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
    Seat(this, PLAYINGSERVER, 4, 1);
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
