// What a present shows follows what was drawn: every frame of the 3-D view is shown whole,
// whatever 2-D screen the page was shown as before it; golden frames of a level's first zoom and
// of a network game's clock sync, per screen size. The fade that starts the end sequence from
// play shows the last frame of the view whole too.
//
// KORV_BLESS_FRAMES=1 rewrites the golden file of this build from the frames shown now, and fails
// saying so.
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
#include "actors/kv_damage.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_pal.h"
#include "core/kv_screen.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_titles.h"
#include "kv_fakeclock.h"
#include "kv_fakenet.h"
#include "kv_testlevel.h"
#include "kv_viewscene.h"
#include "menu_fixture.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "view/kv_frame.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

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

// The end sequence reached from play: the palette steps of its first fade show the screen as
// the last frame of the view left it, until the sequence presents a screen of its own.
bool insequence = false;
bool sequenceshown = false;
int32_t fadesteps = 0;

void KeepShownUntilTheSequencePresents(const uint8_t *screen, const uint8_t *colours)
{
    if (insequence)
    {
        sequenceshown = true;
        return;
    }
    KeepPresented(screen, colours);
}

void KeepFadedUntilTheSequencePresents(const uint8_t *colours)
{
    if (!sequenceshown)
    {
        fadesteps++;
        KeepPresented(VL_ComposeScreen(), colours);
    }
}

void PressAKeyAtEverySleep()
{
    lastkeycode = sc_Space;
}

// The level is the last one of a set (the end mark in its info plane); the kill of its last
// must-kill enemy starts the level-end timer, frames of the view go on until it ends the game,
// and the end sequence starts at once.
void PlayOnPastTheLastKill()
{
    MapWord(PLANE_INFO, 0, 5) = 459;
    SpawnStandingEnemy(highguard, localplayer->tilex, localplayer->tiley - 2, 0, 0);
    actor_t *enemy = newactor;
    enemy->flags |= FL_MUSTKILL;
    actorvars->mustkillcount = 1;
    RecordActorDeath(enemy);
    actor_t *timer = newactor;
    RunState = RUN_PLAYING;
    DrawPlayScreen(0);
    for (int32_t tic = 0; tic < 200 && RunState == RUN_PLAYING; tic++)
    {
        ActorTick(timer);
        RenderFrame();
    }
    ASSERT_EQ(RunState, RUN_GAME_COMPLETED);
    void (*keptsleep)() = fakeclock.onsleep;
    fakeclock.onsleep = PressAKeyAtEverySleep;
    insequence = true;
    sequenceshown = false;
    fadesteps = 0;
    palettefaded = 0; // the play screen is shown in its colours
    VL_SetPresentHook(KeepShownUntilTheSequencePresents);
    VL_SetColoursHook(KeepFadedUntilTheSequencePresents);
    PlayEndGameSequence();
    VL_SetColoursHook(nullptr);
    insequence = false;
    fakeclock.onsleep = keptsleep;
    lastkeycode = 0;
    RunState = RUN_TITLES;
    SetViewSize(viewsize); // the sequence took the whole screen
    EXPECT_TRUE(sequenceshown);
    EXPECT_GE(fadesteps, 10) << "the first fade to black steps the colours over the view";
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
        VL_SetColoursHook(nullptr);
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
        {"end-sequence-from-play", ShowLoadingScreen, PlayOnPastTheLastKill, 0},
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
    const bool bless = BlessingGoldenFrames();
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
        BlessGoldenFile(GoldenPath(), blessed.str());
    }
}
// A restore's zoom shows its first step first: the finished view is its last frame, never one
// shown before the picture has grown.
TEST_F(PresentationTest, ARestoresZoomStartsFromItsFirstStep)
{
    ShowMainMenu();
    CloseMenuBuf();
    presented = {};
    VL_SetPresentHook(KeepPresented);
    ZoomInView();
    VL_SetPresentHook(nullptr);
    ASSERT_GE(presented.screens.size(), 3u);
    const std::vector<uint8_t> &finished = presented.screens.back();
    int32_t firstfinished = -1;
    for (size_t i = 0; i < presented.screens.size() && firstfinished < 0; i++)
    {
        firstfinished = presented.screens[i] == finished ? static_cast<int32_t>(i) : -1;
    }
    const int32_t count = static_cast<int32_t>(presented.screens.size());
    EXPECT_GE(firstfinished, count - 2)
        << "of " << count << " frames, the finished view is frame " << firstfinished + 1;
}
} // namespace
