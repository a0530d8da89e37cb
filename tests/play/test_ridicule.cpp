// Remote ridicule: who hears a recorded taunt, and who gets the live button when several press.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "kv_fakeclock.h"
#include "kv_fakesound.h"
#include "kv_testreset.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_ridicule.h"
#include "play/kv_sound.h"
#include "soundlayer_fixture.h"

namespace
{
// The slot used in both buttonstate and buttonheld, so a press is set up as state 1 and held 0 at
// this one index.
constexpr int32_t LIVEBUTTON = 15;

// Each test starts from a started sound layer over the fake driver with nobody talking. TearDown
// puts back the globals the tests change, because they outlive the fixture and a leftover network
// game or talker would change the next test.
struct RidiculeTest : ::testing::Test
{
    void SetUp() override
    {
        StartFakeClock(1000);
        DefaultMainSettings();
        ResetGameGlobals();
        // The test lumps and the fake driver must be in place before SD_Startup, which looks up
        // the sound banks and starts the effects device.
        InstallTestLumps(MakeSoundLayerLumps(false));
        UseFakeSoundDriver();
        fxmode = 6;
        is8250option = 0;
        ASSERT_EQ(SD_Startup(0), 0);
        voicetalking = 0;
        ridiculetalker = -1;
        liveremoteridicule = 1;
    }
    void TearDown() override
    {
        SD_Close();
        RemoveFakeSoundDriver();
        RemoveTestLumps();
        StopFakeClock();
        voicetalking = 0;
        ridiculetalker = -1;
        liveremoteridicule = 0;
        networkgame = networkmode = 0;
        numplayers = 1;
        consoleplayer = 0;
    }
    // Four players: 0 and 2 in team 0, 1 and 3 in team 1.
    void FourPlayers(int32_t me)
    {
        numplayers = 4;
        consoleplayer = me;
        const char *names[] = {"Ash", "Birch", "Cedar", "Dogwood"};
        for (int32_t p = 0; p < 4; p++)
        {
            // The remainder puts even numbers in team 0 and odd ones in team 1, so player 3 gives
            // 3 % 2 = 1 and shares a team with player 1.
            playerteam[p] = static_cast<int16_t>(p % 2);
            UL_CopyString(playerstates[p].codename, names[p]);
        }
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        // Collects only active ridicule lines, in slot order, so other kinds of message cannot
        // upset the comparison.
        for (const messageslot_t &m : messageslots)
        {
            if (m.active && m.type == MSG_REMOTE_RIDICULE)
            {
                lines.emplace_back(m.text);
            }
        }
        return lines;
    }
};

TEST_F(RidiculeTest, TheAddresseeDecidesWhoHearsIt)
{
    // Addressee 255 means everybody, 254 the sender's team, and a smaller value one player's
    // number. The team is compared with the sender's: sender 1 to 254 reaches player 3, as both
    // are in team 1, but not player 0 in team 0.
    const struct
    {
        const char *name;
        int32_t me, sender, addressee;
        bool heard;
    } cases[] = {
        {"everybody, another player", 1, 0, 255, true},
        {"everybody, the sender too", 0, 0, 255, true},
        {"team, a team-mate", 2, 0, 254, true},
        {"team, the sender himself", 0, 0, 254, true},
        {"team, the other team", 1, 0, 254, false},
        {"team of the sender, not of player 0", 3, 1, 254, true},
        {"team of the sender, player 0 elsewhere", 0, 1, 254, false},
        {"me by number", 3, 0, 3, true},
        {"somebody else by number", 2, 0, 3, false},
        {"the sender does not hear his own to another", 0, 0, 3, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Messages and recorded plays start afresh for each case, since the checks below expect
        // exactly one line and one sound, or none at all.
        InitMessageSystem();
        fakesound.plays.clear();
        FourPlayers(c.me);
        const int32_t number = 6;
        uint8_t packet[12] = {PKT_RIDICULE};
        packet[RIDICULE_SENDER] = static_cast<uint8_t>(c.sender);
        packet[RIDICULE_NUMBER] = number;
        packet[RIDICULE_ADDRESSEE] = static_cast<uint8_t>(c.addressee);
        ShowRemoteRidicule(packet, c.sender);
        if (!c.heard)
        {
            EXPECT_TRUE(Lines().empty());
            EXPECT_TRUE(fakesound.plays.empty());
            continue;
        }
        // The space after \x81 ends the hex escape; a hex digit there would be read as part of the
        // character.
        const std::string line =
            std::string("(\x81 RR from ") + playerstates[c.sender].codename + ")";
        EXPECT_EQ(Lines(), std::vector<std::string>{line});
        // Asserted, not just expected, because the next lines index the first play. Ridicule
        // number 6 must play sound SD_FIRSTREMOTE + 6, at distance 0 and so at full volume.
        ASSERT_EQ(fakesound.plays.size(), 1u);
        EXPECT_EQ(fakesound.plays[0].sound, SD_FIRSTREMOTE + number);
        EXPECT_EQ(fakesound.plays[0].distance, 0);
    }
}

TEST_F(RidiculeTest, TheLiveButtonGoesToTheFirstPressAndOnlyHeFreesIt)
{
    networkgame = 1;
    networkmode = 1;
    numplayers = 3;
    consoleplayer = 2;
    // Per tic, each player's button: 'd' goes down, 'h' held, 'u' comes up, '.' idle; the
    // players are handled in number order as the world tic does.
    const struct
    {
        const char *buttons;
        int32_t talker; // after the tic
    } tics[] = {
        {"...", -1}, {".dd", 1}, {"dhh", 1},  {"huu", -1}, {"u.d", 2},
        {".dh", 2},  {"dhh", 2}, {"hhu", -1}, {"hh.", -1}, {"uu.", -1},
    };
    for (const auto &t : tics)
    {
        SCOPED_TRACE(t.buttons);
        for (int32_t p = 0; p < 3; p++)
        {
            const char b = t.buttons[p];
            // The two flags spell out the letter: 'd' is state 1 and held 0, 'h' is 1 and 1, 'u'
            // is 0 and 1, '.' is 0 and 0. A press or release is thus an edge between the two.
            playerstates[p].buttonstate[LIVEBUTTON] = b == 'd' || b == 'h';
            playerstates[p].buttonheld[LIVEBUTTON] = b == 'h' || b == 'u';
            CheckLiveRidiculeButton(nullptr, &playerstates[p]);
        }
        EXPECT_EQ(ridiculetalker, t.talker);
        EXPECT_EQ(IsVoiceTalking(), t.talker >= 0);
        // This node cannot record, so the local talker sends nothing.
        EXPECT_FALSE(VoiceDataPending());
    }
}

TEST_F(RidiculeTest, TheLiveButtonIsOnlyForANetworkGame)
{
    const struct
    {
        const char *name;
        uint8_t networkgame, networkmode;
    } cases[] = {{"single play", 0, 0}, {"modem game", 1, 0}};
    // A modem game sets networkgame but not networkmode, so the first flag alone must not open the
    // live button. The press is the same fresh one that wins in the test above.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        networkgame = c.networkgame;
        networkmode = c.networkmode;
        playerstates[0].buttonstate[LIVEBUTTON] = 1;
        playerstates[0].buttonheld[LIVEBUTTON] = 0;
        CheckLiveRidiculeButton(nullptr, &playerstates[0]);
        EXPECT_FALSE(IsVoiceTalking());
        EXPECT_EQ(ridiculetalker, -1);
    }
}
TEST_F(RidiculeTest, AVoicePieceIsStoredAsTheControlCommandItCarries)
{
    networkgame = 1;
    networkmode = 1;
    numplayers = 2;
    consoleplayer = 0;
    InitCommandRings();
    const struct
    {
        const char *name;
        int32_t player, code;
    } cases[] = {
        {"the first piece of the other player", 1, VOICEPIECE_FIRST},
        {"a further piece", 1, VOICEPIECE_MORE},
        {"the end", 1, VOICEPIECE_LAST},
        {"this node's own echo", 0, VOICEPIECE_FIRST},
        {"this node's own end", 0, VOICEPIECE_LAST},
    };
    // Each case takes the next time, starting at oldpolltime, so it is stored under its own time
    // and cannot pass on what an earlier case left behind.
    int32_t time = oldpolltime;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t packet[CONTROLSOUND_DATA + VOICEPIECEBYTES] = {};
        const packetheader_t header = {PKT_CONTROL_SOUND, time};
        WritePacketHeader(packet, &header);
        // Every byte after the header gets a value of its own, so a lost or shifted byte shows in
        // the memcmp. The code is written after this pattern so that the loop cannot overwrite it.
        for (int32_t i = PACKETHEADERBYTES; i < CONTROLPACKETBYTES; i++)
        {
            packet[i] = static_cast<uint8_t>(0x40 + i);
        }
        packet[CONTROLSOUND_CODE] = static_cast<uint8_t>(c.code);
        AddClientPacket(packet, c.player);
        const uint8_t *stored = PlayerCommand(c.player, time);
        // Only the packet type changes on the way into the ring: the time and the control bytes
        // behind the header stay equal to those received.
        EXPECT_EQ(stored[0], PKT_CONTROL);
        EXPECT_EQ(PacketTime(stored), time);
        EXPECT_EQ(memcmp(stored + PACKETHEADERBYTES, packet + PACKETHEADERBYTES,
                         CONTROLPACKETBYTES - PACKETHEADERBYTES),
                  0);
        EXPECT_EQ(packet[0], PKT_CONTROL_SOUND) << "the received packet is left as it came";
        // This sound layer has no demand-fed voice: nothing is heard.
        EXPECT_TRUE(fakesound.plays.empty());
        time++;
    }
    FreeCommandRings();
}
} // namespace
