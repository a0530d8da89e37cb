#include "kv_testreset.h"

#include <gtest/gtest.h>

#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_enemy.h"
#include "core/kv_clock.h"
#include "core/kv_font.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_pal.h"
#include "core/kv_util.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_savegame.h"
#include "frontend/kv_shot.h"
#include "frontend/kv_sndsetup.h"
#include "kv_testsupport.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_automap.h"
#include "view/kv_bands.h"
#include "view/kv_frame.h"
#include "view/kv_shade.h"
#include "view/kv_sprite.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

void ResetGameGlobals()
{
    StartTestZones();
    // What the last level left in the zones, as the game purges it before the next level.
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    // No battle goes on into the next test.
    ClearBattleSession();
    // The real view and loading-screen calls; nobody presses a key in a test.
    InstallProgramCalls();
    // The screen a test starts on is the play screen, not a 2-D screen the last test left.
    VL_SetScreenMode(SCREEN_WHOLE);

    // Each damaged-save notice is said again in the next test.
    shotwithouttargetsaid = 0;
    deathlesskillsaid = 0;
    picturepastspritessaid = 0;
    gamestate = {};
    gamestate.version = GAMESTATEVERSION;
    gamestate.randomindex = -1;
    battleactive = 0;
    restoringgame = 0;
    newgamestarted = 0;
    // Frees a demo a test left behind, with both flags.
    FreeDemo();
    demoplaybackended = 0;
    lowmemorymode = 0;
    networkgame = 0;
    networkmode = 0;
    // A network game's command clock starts from the last agreed start tic.
    gamestarttime = 0;
    numplayers = 1;
    consoleplayer = 0;
    tilestatsoption = 0;
    mapstatsoption = 0;
    nowaitoption = 0;
    quickstartoption = 0;
    demoexitoption = 0;
    timelimitmode = 0;
    warplevel = 0;
    canquickload = 0;
    loadblinktime = 0;
    loadblinkstate = 0;
    shotdisplayedpage = 0;
    gamelevelfile.usefile = 0;
    controlsstarted = 0;
    levelfirstframe = 0;
    clockstopatstart = 0;
    shaketime = SHAKE_NONE;
    // The game clock counts from a process's start: a base a test re-set would put the next
    // test's clock far ahead of its fake milliseconds, or behind them.
    clockbasems = 0;
    clockbasetic = 0;
    InitMessageSystem();

    localplayer = nullptr;
    localplayerstate = &playerstates[0];
    memset(playerobjects, 0, sizeof(playerobjects));
    memset(playerstates, 0, sizeof(playerstates));
    memset(actorvars, 0, sizeof(*actorvars));
    ResetActorLists();
    ekgmode = 0;
    // Every list of statics: their records went with the level zone.
    ResetStatics();

    memset(tilegrid, 0, sizeof(tilegrid));
    memset(actorat, 0, sizeof(actorat));
    memset(staticat, 0, sizeof(staticat));
    memset(activeareas, 0, sizeof(activeareas));
    memset(doors, 0, sizeof(doors));
    doornum = 0;
    memset(pushwalls, 0, sizeof(pushwalls));
    pwallnum = 0;
    wallcells[0].which = WHICH_WALL;
    wallcells[0].flags = 0;
    levelfloors = 1;
    levelmaxz = 32;
    groundz = 0;
    levelloading = 0;
    // Touchplates are counted until the touchplate module resets them with the level.
    touchplatecount = 0;
    memset(touchplateat, 0, sizeof(touchplateat));

    memset(eventkeystate, 0, sizeof(eventkeystate));
    memset(keystate, 0, sizeof(keystate));
    mousepresent = 0;
    mousedx = mousedy = 0;
    mousebuttons = mousebuttonmask = 0;
    joybuttons = 0;
    pausekeyhit = 0;
}

namespace
{
// What a test leaves that no fixture's reset can reach: the drawing threads (a death test
// forks with them running), the colour maps (they load once a program, and a program test
// starts one) and the sound bank (looked up in the archives of its first start-up).
struct EndOfTestReset : testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo &) override
    {
        StopDrawingThreads();
        FreeColorMaps();
        SD_ForgetDigitalBank();
        RestoreProgramCalls();
    }
    // The program's calls into the floors below, as a process starts with them, before a test
    // puts the program's own in (a demo's new-game reset would change what a replay runs).
    void OnTestStart(const testing::TestInfo &) override
    {
        if (!saved)
        {
            saved = true;
            quitsignal = quitsignalcall;
            fatal = fatalhooks;
            playfade = playfadecalls;
            lineedit = lineeditcalls;
            jukebox = jukeboxcalls;
            frame = framecalls;
            death = deathcalls;
            automap = automapcalls;
            demo = democalls;
            command = commandcalls;
            cheat = cheatcalls;
            soundsetup = soundsetupcalls;
            controlpanel = controlpanelcalls;
        }
    }
    void RestoreProgramCalls() const
    {
        quitsignalcall = quitsignal;
        fatalhooks = fatal;
        playfadecalls = playfade;
        lineeditcalls = lineedit;
        jukeboxcalls = jukebox;
        framecalls = frame;
        deathcalls = death;
        automapcalls = automap;
        democalls = demo;
        commandcalls = command;
        cheatcalls = cheat;
        soundsetupcalls = soundsetup;
        controlpanelcalls = controlpanel;
    }
    bool saved = false;
    void (*quitsignal)() = nullptr;
    fatalhooks_t fatal{};
    playfadecalls_t playfade{};
    lineeditcalls_t lineedit{};
    jukeboxcalls_t jukebox{};
    framecalls_t frame{};
    deathcalls_t death{};
    automapcalls_t automap{};
    democalls_t demo{};
    commandcalls_t command{};
    cheatcalls_t cheat{};
    soundsetupcalls_t soundsetup{};
    controlpanelcalls_t controlpanel{};
};

const bool endoftestreset = []
{
    testing::UnitTest::GetInstance()->listeners().Append(new EndOfTestReset);
    return true;
}();
} // namespace
