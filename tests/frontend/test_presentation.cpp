// What a present shows follows what was drawn: every frame of the 3-D view is shown whole,
// whatever 2-D screen the page was shown as before it; golden frames of a level's first zoom and
// of a network game's clock sync, per screen size.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames shown now.
// KORV_VIEW_SHOTS=DIR writes the golden frames as pictures into DIR.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_titles.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testlevel.h"
#include "kv_viewscene.h"
#include "menu_fixture.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"

namespace
{
struct presented_t
{
    std::vector<std::vector<uint8_t>> screens;
    int32_t notwhole = 0; // presents that showed something other than the page as drawn
    int32_t firstnotwhole = -1;
};
presented_t presented;

void KeepPresented(const uint8_t *screen, const uint8_t *)
{
    if (memcmp(screen, drawpagestart, SCREENBYTES) != 0)
    {
        if (presented.notwhole++ == 0)
        {
            presented.firstnotwhole = static_cast<int32_t>(presented.screens.size());
        }
    }
    presented.screens.emplace_back(screen, screen + SCREENBYTES);
}

std::string HashText(const std::vector<uint8_t> &pixels)
{
    uint64_t h = 1469598103934665603ULL;
    for (uint8_t p : pixels)
    {
        h = (h ^ p) * 1099511628211ULL;
    }
    char text[24];
    snprintf(text, sizeof(text), "%016" PRIx64, h);
    return text;
}

std::string GoldenPath()
{
    return std::string(KORV_SOURCE_DIR) + "/tests/frontend/golden/playframes-" +
           std::to_string(SCREENWIDTH) + "x" + std::to_string(SCREENHEIGHT) + ".txt";
}

std::string DumpScreenPixels(const std::string &name, const std::vector<uint8_t> &screen)
{
    const uint8_t *palette =
        static_cast<const uint8_t *>(W_CacheLumpByName("pal", PU_CACHE, nullptr, 1));
    const std::string ppm = name + ".ppm";
    if (!WritePaletteImage(ppm, screen.data(), SCREENWIDTH, SCREENHEIGHT, SCREENWIDTH, palette))
    {
        return "";
    }
    const std::string png = name + ".png";
    if (system(("convert '" + ppm + "' '" + png + "' 2>/dev/null").c_str()) == 0)
    {
        remove(ppm.c_str());
        return png;
    }
    return ppm;
}

// A hall with room all round the player, who looks along it at its far wall.
const std::string hall = "###########\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#....P....#\n"
                         "#.........#\n"
                         "###########\n";

// The 2-D screens a frame of the view can follow.
void ShowLoadingScreen()
{
    DrawLoadingScreen();
}

void ShowMainMenu()
{
    OpenMenuBuf();
    SetAlternateMenuBuf();
    ClearMenuBuf();
    CP_DrawMainMenu();
    menuflipspeed = 5;
    FlipMenuBuf();
}

// The server of a network game at the other end of the fake driver: it says that it is
// synchronizing another player, and a second later the start.
uint32_t startat = 0;
bool announced = false;
void ServerSyncsAnotherPlayer()
{
    uint8_t packet[48] = {PKT_SYNC};
    if (!announced)
    {
        announced = true;
        WriteLE32(packet + 4, 99); // the announcement's phase
        WriteLE32(packet + 8, 2);  // of player 3
        DeliverFake(1, packet, sizeof(packet));
        return;
    }
    if (fakeclock.now >= startat)
    {
        packet[0] = PKT_START_TIME;
        WriteLE32(packet + 8, static_cast<uint32_t>(ReadGameClock()));
        DeliverFake(1, packet, sizeof(packet));
        startat = UINT32_MAX;
    }
}

void SyncClockAsAClient()
{
    FreeCommandRings();
    StartFakeNet(1, 3, 2, true);
    networkgame = 1;
    networkmode = 1;
    numplayers = 3;
    InitCommandRings();
    ResetNetTimeouts();
    announced = false;
    startat = fakeclock.now + 1000;
    fakenet.onrequest = ServerSyncsAnotherPlayer;
    ComSetTime();
    StopFakeNet();
    FreeCommandRings();
    networkgame = 0;
    networkmode = 0;
    numplayers = 1;
}

bool SaverRan()
{
    return true;
}

void RenderViewUnderTheMenu()
{
    const controlpanelcalls_t kept = controlpanelcalls;
    controlpanelcalls.screensaverran = SaverRan;
    CP_EnterControlPanel();
    controlpanelcalls = kept;
    CP_FreeSaveThumbnail();
}

struct PresentationTest : MenuTest
{
    void SetUp() override
    {
        MenuTest::SetUp();
        CloseMenuBuf();
        std::string error;
        ASSERT_TRUE(LoadViewScene(MapText("", hall), &error)) << error;
        ASSERT_NE(localplayer, nullptr);
        localplayerstate = &playerstates[0];
        localplayerstate->lives = 2;
        localplayerstate->health = 100;
        keptviewsize = viewsize;
        viewsize = 7;
        SetViewSize(viewsize);
        keptzoom = framecalls.levelstartzoom;
        framecalls.levelstartzoom = RotateZoomEffect;
        keptdeathtic = deathcalls.worldtic;
        deathcalls.worldtic = nullptr;
        keptpalette = basepalette;
        basepalette = nullptr; // no fades: nothing but the frames is shown
    }
    void TearDown() override
    {
        VL_SetPresentHook(nullptr);
        CloseMenuBuf();
        StopScreenSaver();
        FreeRotationScreen();
        framecalls.levelstartzoom = keptzoom;
        deathcalls.worldtic = keptdeathtic;
        basepalette = keptpalette;
        viewsize = keptviewsize;
        levelfirstframe = 0;
        localplayer = nullptr;
        MenuTest::TearDown();
    }
    void (*keptzoom)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*keptdeathtic)() = nullptr;
    uint8_t *keptpalette = nullptr;
    int32_t keptviewsize = 0;
};

struct framecase_t
{
    const char *name;
    std::function<void()> before; // the 2-D screen last shown
    std::function<void()> frames; // the frames of the view, each to be shown whole
    int32_t golden;               // the first frames kept as golden frames
};

TEST_F(PresentationTest, EveryFrameOfTheViewIsShownWholeWhateverScreenCameBefore)
{
    const framecase_t cases[] = {
        {"level-start", ShowLoadingScreen,
         []
         {
             levelfirstframe = 1;
             DrawPlayScreen(1);
         },
         3},
        {"clock-sync",
         []
         {
             ShowLoadingScreen();
             DrawPlayScreen(0);
         },
         SyncClockAsAClient, 2},
        {"death-after-the-menu",
         []
         {
             ShowMainMenu();
             CloseMenuBuf();
         },
         RunPlayerDeath, 0},
        {"restored-game-zoom",
         []
         {
             ShowMainMenu();
             CloseMenuBuf();
         },
         ZoomInView, 0},
        {"view-under-the-menu",
         []
         {
             StartScreenSaver();
             elapsedtics = 1;
             StepScreenSaver();
             ShowMainMenu();
         },
         RenderViewUnderTheMenu, 0},
    };
    const bool bless = getenv("KORV_BLESS_FRAMES") != nullptr;
    const char *shots = getenv("KORV_VIEW_SHOTS");
    std::map<std::string, std::string> golden;
    {
        std::ifstream in(GoldenPath());
        std::string name, hash;
        while (in >> name >> hash)
        {
            golden[name] = hash;
        }
    }
    std::ostringstream blessed;
    for (const framecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        localplayer->state = &states[S_PLAYER_STAND];
        localplayer->target = nullptr;
        localplayerstate->lives = 2;
        frametic = ReadGameClock();
        c.before();
        presented = {};
        VL_SetPresentHook(KeepPresented);
        c.frames();
        VL_SetPresentHook(nullptr);
        ASSERT_GE(static_cast<int32_t>(presented.screens.size()), c.golden > 0 ? c.golden : 1);
        EXPECT_EQ(presented.notwhole, 0)
            << "of " << presented.screens.size() << " frames, the first shown scaled is frame "
            << presented.firstnotwhole + 1;
        for (int32_t i = 0; i < c.golden; i++)
        {
            const std::string name = std::string(c.name) + "-" + std::to_string(i + 1);
            const std::string hash = HashText(presented.screens[i]);
            blessed << name << " " << hash << "\n";
            if (shots != nullptr)
            {
                DumpScreenPixels(std::string(shots) + "/playframe-" + name, presented.screens[i]);
            }
            if (!bless && golden[name] != hash)
            {
                ADD_FAILURE() << name << ": hash " << hash << ", golden "
                              << (golden.count(name) ? golden[name] : "none")
                              << "; the frame is in "
                              << DumpScreenPixels("frame-" + name, presented.screens[i])
                              << " (KORV_BLESS_FRAMES=1 takes the frames shown now)";
            }
        }
    }
    if (bless)
    {
        std::ofstream out(GoldenPath());
        out << blessed.str();
    }
}
} // namespace
