// What a player waiting in a network game's set-up sees on its screen, at each screen size.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_menubuf.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "menu_fixture.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
#include "play/kv_netwait.h"
#include "view/kv_frame.h"
#include "view/kv_msgdraw.h"
#include "view/kv_viewtab.h"

namespace
{
std::vector<uint8_t> blankpage;
uint32_t waitbegan = 0;
int32_t stage = 0;

void KeepBlank(const uint8_t *screen, const uint8_t *)
{
    blankpage.assign(screen, screen + SCREENBYTES);
}

// The lines are drawn, and only where the lines go: the rows of as many lines as are shown.
bool LinesDrawn(const uint8_t *screen)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        if (screen[i] != blankpage[i])
        {
            changed++;
            if (i / SCREENWIDTH >= MessageLineY(messagesshown))
            {
                return false;
            }
        }
    }
    return changed > 0;
}

std::string SystemLines()
{
    std::string lines;
    for (int32_t line = 0; line < messagesshown; line++)
    {
        const messageslot_t &m = messageslots[messageorder[line]];
        if (m.active && m.type == MSG_SYSTEM)
        {
            lines += std::string(lines.empty() ? "" : " / ") + m.text;
        }
    }
    return lines;
}

// The host answers two seconds into the wait: it waits for one more player.
void HostAnswersLater()
{
    if (stage == 1 && fakeclock.now - waitbegan >= 2000)
    {
        fakenet.calling = nullptr;
        const uint8_t waiting[6] = {PKT_GAME_ACK, 0, 25, 0, 0, 1};
        DeliverFake(1, waiting, sizeof(waiting));
        stage = 2;
    }
}

// Each frame the wait presents: the first within its first second, with a line naming where
// it calls; the one after the host's answer, how many the host still waits for, and the bound.
void CheckWaitingFrame(const uint8_t *screen, const uint8_t *)
{
    const std::string lines = SystemLines();
    if (!LinesDrawn(screen))
    {
        fprintf(stderr, "the lines \"%s\" were not drawn where they go\n", lines.c_str());
        exit(7);
    }
    if (stage == 0)
    {
        if (fakeclock.now - waitbegan > 1000)
        {
            fprintf(stderr, "the first frame came %u ms into the wait\n",
                    static_cast<unsigned>(fakeclock.now - waitbegan));
            exit(4);
        }
        if (lines.find("Set-up: calling the host at 127.0.0.1:5029.") == 0)
        {
            stage = 1;
            return;
        }
        fprintf(stderr, "first frame: %s\n", lines.c_str());
        exit(5);
    }
    if (stage == 2 && lines.find("The host waits for 1") != std::string::npos)
    {
        fprintf(stderr, "frame: %s\n", lines.c_str());
        exit(lines.find("1 / more player to join, 25 seconds at most.") != std::string::npos ? 0
                                                                                             : 6);
    }
}

struct NetWaitTest : MenuTest
{
    int32_t keptcolours[16] = {};
    // As the program is when a battle starts from its launch: the text colours matched to the
    // palette, the view sized, no level yet.
    void StartAsABattleFromTheLaunch()
    {
        CloseMenuBuf();
        memcpy(keptcolours, basiccolourmap, sizeof(keptcolours));
        uint8_t palette[768];
        memcpy(palette, W_CacheLumpByName("pal", PU_CACHE, nullptr, 1), sizeof(palette));
        uint8_t *keptpalette = basepalette;
        basepalette = palette;
        MatchTextColours();
        basepalette = keptpalette;
        SetViewSize(8);
        InitMessageSystem();
    }
    void TearDown() override
    {
        memcpy(basiccolourmap, keptcolours, sizeof(keptcolours));
        VL_SetPresentHook(nullptr);
        commandcalls.drawframe = nullptr;
        StopFakeNet();
        FreeCommandRings();
        networkgame = 0;
        networkmode = 0;
        numplayers = 1;
        MenuTest::TearDown();
    }
};

TEST_F(NetWaitTest, APlayerWaitingInTheSetUpShowsWhatItWaitsFor)
{
    FreeCommandRings();
    StartFakeNet(1, 3, 2, true);
    networkgame = 1;
    networkmode = 1;
    numplayers = 3;
    InitCommandRings();
    StartAsABattleFromTheLaunch();
    commandcalls.drawframe = RenderFrame;
    VL_SetPresentHook(KeepBlank);
    RenderFrame();
    ASSERT_EQ(blankpage.size(), static_cast<size_t>(SCREENBYTES));
    fakenet.calling = "127.0.0.1:5029";
    fakenet.onrequest = HostAnswersLater;
    stage = 0;
    waitbegan = fakeclock.now;
    VL_SetPresentHook(CheckWaitingFrame);
    EXPECT_EXIT(SetupGamePlayer(), testing::ExitedWithCode(0), "");
}

// A frame as presented, with the lines the message system had on the screen then.
struct shownframe_t
{
    std::vector<uint8_t> pixels;
    std::vector<std::string> lines;
};
std::vector<shownframe_t> frames;

void KeepFrame(const uint8_t *screen, const uint8_t *)
{
    shownframe_t frame;
    frame.pixels.assign(screen, screen + SCREENBYTES);
    for (int32_t line = 0; line < messagesshown; line++)
    {
        const messageslot_t &m = messageslots[messageorder[line]];
        frame.lines.push_back(m.active && m.text != nullptr ? m.text : "");
    }
    frames.push_back(frame);
}

// The host of a network game as this player (seat 2 of 3) meets it: it waits for the third
// seat, gives up on it, fixes the game and starts it, then syncs the player's clock, first
// saying it syncs player 1.
struct scriptedhost_t
{
    std::vector<uint8_t> masterpacket;
    int32_t stage = 0;
    uint32_t nextat = 0;
    size_t seen = 0;
    bool handshook = false;
    int32_t phasesent = -1;
    bool echoed = false;
};
scriptedhost_t host;

void DeliverSync(int32_t phase, int32_t clock, int32_t delta)
{
    uint8_t packet[48] = {PKT_SYNC};
    WriteLE32(packet + 4, static_cast<uint32_t>(phase));
    WriteLE32(packet + 8, static_cast<uint32_t>(clock));
    WriteLE32(packet + 12, static_cast<uint32_t>(delta));
    DeliverFake(1, packet, sizeof(packet));
}

void HostMeetsThePlayer()
{
    const uint32_t now = fakeclock.now;
    for (; host.seen < fakenet.sent.size(); host.seen++)
    {
        const std::vector<uint8_t> p = SentPayload(fakenet.sent[host.seen]);
        if (p.size() >= 8 && p[0] == PKT_SYNC)
        {
            const int32_t phase = ReadLES32(p.data() + 4);
            host.handshook = host.handshook || phase == 6;
            host.echoed = host.echoed || (phase == host.phasesent && phase >= 0);
        }
    }
    if (now < host.nextat)
    {
        return;
    }
    host.nextat = now + 300;
    switch (host.stage)
    {
    case 0:
    {
        const uint8_t waiting[6] = {PKT_GAME_ACK, 0, 25, SEAT_IN, SEAT_IN, SEAT_AWAITED};
        DeliverFake(1, waiting, sizeof(waiting));
        host.stage = 1;
        host.nextat = now + 1500;
        break;
    }
    case 1:
    {
        const uint8_t givenup[6] = {PKT_GAME_ACK, 0, 0, SEAT_IN, SEAT_IN, SEAT_GIVENUP};
        DeliverFake(1, givenup, sizeof(givenup));
        host.stage = 2;
        host.nextat = now + 1500;
        break;
    }
    case 2:
        DeliverFake(1, host.masterpacket.data(), static_cast<int32_t>(host.masterpacket.size()));
        host.stage = 3;
        break;
    case 3:
    {
        const uint8_t start[20] = {PKT_START_GAME};
        DeliverFake(1, start, sizeof(start));
        break;
    }
    case 4:
        // The sync: the server names the player it syncs first, then shakes hands.
        DeliverSync(99, 0, 0);
        host.stage = 5;
        host.nextat = now + 1000;
        break;
    case 5:
        if (!host.handshook)
        {
            DeliverSync(6, 0, 0);
            break;
        }
        host.stage = 6;
        host.nextat = now + 700;
        break;
    case 6:
        if (host.phasesent >= 0 && !host.echoed)
        {
            DeliverSync(host.phasesent, ReadGameClock(), 0);
            break;
        }
        host.phasesent++;
        host.echoed = false;
        DeliverSync(host.phasesent, ReadGameClock(), 0);
        host.nextat = now + 60;
        host.stage = host.phasesent == 4 ? 7 : 6;
        break;
    default:
    {
        uint8_t start[48] = {PKT_START_TIME};
        WriteLE32(start + 8, static_cast<uint32_t>(ReadGameClock()));
        DeliverFake(1, start, sizeof(start));
        break;
    }
    }
}

// Every frame of the wait, the give-up and the clock sync, as a player sees it: each line on its
// strip of stone across the screen with nothing else in it, the rows of lines gone back to the
// stone or the page as it was, and nothing else drawn.
TEST_F(NetWaitTest, EveryLineOfTheSetUpAndTheSyncStandsAlone)
{
    char here[4096] = {};
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
    gamestate.version = GAMESTATEVERSION;
    gamestate.battlemode = 1;
    // The master packet this data gives, as a master would send it.
    FreeCommandRings();
    StartFakeNet(2, 2, 0, false);
    networkgame = 1;
    numplayers = 2;
    InitCommandRings();
    SendGameMasterPacket();
    host = {};
    host.masterpacket = SentPayload(fakenet.sent.back());
    StopFakeNet();
    FreeCommandRings();

    StartFakeNet(1, 3, 2, true);
    networkgame = 1;
    networkmode = 1;
    numplayers = 3;
    InitCommandRings();
    ASSERT_EQ(consoleplayer, 1);
    StartAsABattleFromTheLaunch();
    commandcalls.drawframe = RenderFrame;
    VL_SetPresentHook(KeepBlank);
    RenderFrame();
    ASSERT_EQ(blankpage.size(), static_cast<size_t>(SCREENBYTES));
    frames.clear();
    VL_SetPresentHook(KeepFrame);
    fakenet.onrequest = HostMeetsThePlayer;
    SetupGamePlayer();
    // As play begins: the lines go, and the clock sync draws its own.
    InitMessageSystem();
    host.stage = 4;
    ComSetTime();
    VL_SetPresentHook(nullptr);
    fakenet.onrequest = nullptr;
    ASSERT_EQ(chdir(here), 0);

    // The page of stone, and each frame as it should be.
    std::vector<uint8_t> kept(drawpagestart, drawpagestart + SCREENBYTES);
    uint8_t *keptbuffer = drawbuffer;
    drawbuffer = drawpagestart;
    const planarpic_t *backtile = CachePlanarPic("backtile", PU_CACHE);
    TilePlanarPic(0, 0, SCREENWIDTH, SCREENHEIGHT, 0, 0, backtile);
    const std::vector<uint8_t> stone(drawpagestart, drawpagestart + SCREENBYTES);
    activeintensityfont = US_CacheIntensityFont("ifnt", PU_CACHE);
    const int32_t rowsend = MessageLineY(MAXMESSAGES);
    std::string seen;
    for (size_t f = 0; f < frames.size(); f++)
    {
        const shownframe_t &frame = frames[f];
        memcpy(drawpagestart, blankpage.data(), SCREENBYTES);
        for (size_t n = 0; n < frame.lines.size(); n++)
        {
            const int32_t y = MessageLineY(static_cast<int32_t>(n));
            TilePlanarPic(0, y, SCREENWIDTH, MESSAGELINEHEIGHT, 0, y, backtile);
            intensitycolour = basiccolourmap[14];
            DrawIntensityText(1, y, frame.lines[n].c_str(), MSG_SYSTEM);
            seen += frame.lines[n] + "\n";
        }
        int32_t wrong = 0;
        int32_t first = -1;
        for (int32_t i = 0; i < SCREENBYTES; i++)
        {
            const int32_t y = i / SCREENWIDTH;
            const bool lineless =
                y >= MessageLineY(static_cast<int32_t>(frame.lines.size())) && y < rowsend;
            const uint8_t got = frame.pixels[static_cast<size_t>(i)];
            const bool right =
                got == drawpagestart[i] || (lineless && got == stone[static_cast<size_t>(i)]);
            if (!right)
            {
                wrong++;
                first = first < 0 ? i : first;
            }
        }
        std::string lines;
        for (const std::string &l : frame.lines)
        {
            lines += l + " / ";
        }
        EXPECT_EQ(wrong, 0) << "frame " << f << " (" << lines << ") first at x "
                            << first % SCREENWIDTH << " y " << first / SCREENWIDTH;
    }
    memcpy(drawpagestart, kept.data(), SCREENBYTES);
    drawbuffer = keptbuffer;
    for (const char *line :
         {"Set-up: in the game. The host waits for 1", "more player to join, 25 seconds at most.",
          "Set-up: player#3 does not answer; the game starts without him.",
          "Server is synchronizing player 1", "Server is synchronizing your system",
          "All players synched."})
    {
        EXPECT_NE(seen.find(line), std::string::npos) << line << " never shown";
    }
}

// The first wait frame after the menus keeps their screen as it was shown (the layout scaled),
// with the line on its strip over it, not the small layout in the corner.
TEST_F(NetWaitTest, AWaitAfterTheMenusKeepsTheirScreenAsItWasShown)
{
    SetViewSize(8);
    InitMessageSystem();
    commandcalls.drawframe = RenderFrame;
    VL_SetScreenMode(SCREEN_LAYOUT);
    for (int32_t i = 0; i < SCREENBYTES; i++)
    {
        drawpagestart[i] = static_cast<uint8_t>(i % 251);
    }
    const uint8_t *composed = VL_ComposeScreen();
    const std::vector<uint8_t> shown(composed, composed + SCREENBYTES);
    frames.clear();
    VL_SetPresentHook(KeepFrame);
    const char *line = "Set-up: calling the host at 127.0.0.1:5029.";
    ShowLines(&line, 1);
    VL_SetPresentHook(nullptr);
    ASSERT_EQ(frames.size(), 1u);
    // Above and below the middle, where the wait's picture stands.
    int32_t wrong = 0;
    for (int32_t i = MessageLineY(1) * SCREENWIDTH; i < SCREENBYTES; i++)
    {
        const int32_t y = i / SCREENWIDTH;
        const bool middle = y >= SCREENHEIGHT / 4 && y < SCREENHEIGHT * 3 / 4;
        wrong +=
            !middle && frames[0].pixels[static_cast<size_t>(i)] != shown[static_cast<size_t>(i)];
    }
    EXPECT_EQ(wrong, 0);
}
} // namespace
