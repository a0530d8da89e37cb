// What a player waiting in a network game's set-up sees on its screen, at each screen size.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "play/kv_cmd.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netsetup.h"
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
    // As the program is when a battle starts from its launch: the text colours matched to the
    // palette, the view sized, no level yet.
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
} // namespace
