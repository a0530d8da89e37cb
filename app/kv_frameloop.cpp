#include "app/kv_frameloop.h"
#include "app/kv_gamekeys.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_draw.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_score.h"
#include "frontend/kv_titles.h"
#include "play/kv_battle.h"
#include "play/kv_chat.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_light.h"
#include "view/kv_viewtab.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

uint8_t screensaverarmed = 1;
void (*afterworldtic)() = nullptr;

// An unpause ends a screen saver that had started and shows the play screen again.
void EndPausedScreenSaver()
{
    if (!screensaverarmed)
    {
        StopScreenSaver();
        DrawPlayScreen(1);
        screensaverarmed = 1;
    }
}

bool ScreenSaverRan()
{
    return !screensaverarmed;
}

// The panel drew over the paused screen: a saver still turning its copy of it is over, or the
// next rotate effect (a restored game's death, a new level's start) would turn that copy. The
// next saver waits the blank time from here, so that it copies the view, not the panel's page.
void ArmScreenSaver()
{
    StopScreenSaver();
    screensaverarmed = 1;
    pausetime = ReadGameClock();
}

void ResetLevelClock()
{
    gamestate.leveltime = 0;
    gamestate.framecount = 0;
}

namespace
{
constexpr int32_t MAXREVERB = 90;

// The start of a level's frames; again after a saved game was restored from the panel.
void StartLevelFrames()
{
    gamepaused = 0;
    if (!restoringgame)
    {
        DrawStatusBars(1);
        missilecam = nullptr;
    }
    else
    {
        restoringgame = 0;
        ZoomInView();
    }
    elapsedtics = 0;
    if (levelfirstframe)
    {
        StopControlClock();
    }
    else
    {
        StartControlClock();
    }
    viewdetailshift = 2 - detaillevel;
    ResetMessageClock();
    DeleteMessagesOfType(MSG_SYSTEM);
    if (gamestate.battlemode == 1 && numplayers == 1)
    {
        AddMessage("Fraylink is for Modem and Network games.", MSG_GAME);
        AddMessage("You will not be facing any", MSG_GAME);
        AddMessage("opponents.  Have fun and explore.", MSG_GAME);
    }
}

enum panelresult_t
{
    PANEL_GOON,
    PANEL_RETURN,
    PANEL_RESTART,
};

panelresult_t RunControlPanel()
{
    bool menumusic = false;
    if (lastkeycode == sc_Escape)
    {
        MU_RememberPosition();
        MU_StartSongOfType(SONG_MENU);
        menumusic = true;
    }
    EndScreenEffects();
    StopActorSounds();
    SetScreenBorderColour(0);
    StopControlClock();
    if (demoplayback)
    {
        FreeDemo();
        RunState = RUN_DEMO_DONE;
        if (demoexitoption)
        {
            ExitProgram();
        }
        return PANEL_RETURN;
    }
    CP_ControlPanel(lastkeycode);
    // Time in the panel does not age the message lines.
    ResetMessageClock();
    viewdetailshift = 2 - detaillevel;
    inmenu = 0;
    if (RunState == RUN_TITLES)
    {
        return PANEL_RETURN;
    }
    if (RunState == RUN_PLAYING)
    {
        DrawPlayScreen(0);
    }
    if (restoringgame)
    {
        return PANEL_RESTART;
    }
    if (RunState == RUN_PLAYING && (!levelfirstframe || gamepaused))
    {
        StartControlClock();
    }
    if (RunState == RUN_PLAYING && !gamepaused && menumusic)
    {
        MU_StartSongOfType(SONG_LEVEL);
        MU_ReturnToPosition();
    }
    return PANEL_GOON;
}

void RunTriggerClocks()
{
    int32_t count = clockcount < MAXCLOCKS ? clockcount : MAXCLOCKS;
    for (int32_t i = 0; i < count; i++)
    {
        const triggerclock_t &clock = clocks[i];
        if (clock.starttime == 0)
        {
            continue;
        }
        if (gamestate.leveltime != clock.starttime && gamestate.leveltime != clock.endtime)
        {
            continue;
        }
        if (clock.touchplate >= 0 && clock.touchplate < MAXTOUCHPLATES)
        {
            touchtriggered[clock.touchplate] = 1;
        }
    }
}

void CheckTimeLimit()
{
    if (!timelimitmode)
    {
        return;
    }
    // 64 bits: a limit of -1 with a long level time must not wrap.
    int64_t left = static_cast<int64_t>(timelimit) - gamestate.leveltime;
    if (left > maxtimelimit)
    {
        timelimit = gamestate.leveltime + maxtimelimit;
    }
    if (gamestate.leveltime == timelimit)
    {
        localplayerstate->lives = -1;
        RunState = RUN_DIED;
    }
}

void FollowAreaReverb()
{
    if (noechooption || localplayer == nullptr)
    {
        return;
    }
    if ((localplayer->flags & FL_SHROOMS) != 0)
    {
        FX_SetReverbLevel(230);
        return;
    }
    if (skynum != 0)
    {
        return;
    }
    int32_t area = localplayer->areanumber;
    if (area < 0 || area > MAXAREA)
    {
        return;
    }
    int32_t level = areatilecount[area] / 2;
    FX_SetReverbLevel(level < MAXREVERB ? level : MAXREVERB);
}

} // namespace

void FrameLoop()
{
    if (!restoringgame && !timelimitmode)
    {
        ResetLevelClock();
    }
    StartLevelFrames();
    while (RunState == RUN_PLAYING)
    {
        // Nothing in a frame need pump the events, so a quit signal is looked for here too.
        IN_CheckQuitSignal();
        // Voices whose samples ended are finished here, on the game thread.
        SD_ServiceSounds();
        UpdateClientControls();
        if (gamepaused)
        {
            PausedTicLoop();
            if (screensaverarmed)
            {
                RenderFrame();
            }
            else
            {
                StepScreenSaver();
            }
        }
        else
        {
            if (controlsstarted)
            {
                WorldTicUpdate();
            }
            else
            {
                // Without the command clock nothing waits for a tic: frames are drawn no
                // faster than the clock runs.
                WaitForNextClockTic();
            }
            RenderFrame();
        }
        AdjustGameClock();
        bool wastyping = typingmessage != 0;
        PollGameKeys();

        // Nothing of the world moves while paused, its animations neither.
        const bool animate = !gamepaused;
        if (animate)
        {
            AnimateWalls();
        }
        UpdateClientControls();
        if (autodetail)
        {
            TuneDetailLevel();
        }
        UpdateClientControls();
        if (animate)
        {
            AnimateStatics();
            StepAnimatedMaskedWalls();
        }
        ComputePlayerSpeeds();
        UpdateHudClock(0);
        UpdateClientControls();

        if (battleactive)
        {
            PollBattleKeys(wastyping);
        }
        else if (CP_IsPanelKey(lastkeycode))
        {
            panelresult_t result = RunControlPanel();
            if (result == PANEL_RETURN)
            {
                return;
            }
            if (result == PANEL_RESTART)
            {
                StartLevelFrames();
            }
        }
    }
}

void WorldTicUpdate()
{
    if (!controlsstarted)
    {
        return;
    }
    UpdateClientControls();
    if (!demoplayback)
    {
        PollControls();
    }
    WaitForTics();
    UpdateClientControls();
    while (oldpolltime < frametic)
    {
        UpdateClientControls();
        RunDoors();
        RunElevators();
        RunPushWalls();
        StepLightEffects();
        RunTouchplates();
        RunItemRespawns();
        RunTriggerClocks();
        TickActiveActors();
        int32_t event = ReportBattleEvent(0, 0);
        if (event == 1 || event == 3)
        {
            RunState = RUN_BATTLE_DONE;
        }
        else if (event == 2)
        {
            UpdateRoundWeapons();
        }
        if (RunState == RUN_BATTLE_DONE)
        {
            break;
        }
        CheckPlayerSync();
        CheckTimeLimit();
        gamestate.leveltime++;
        // Reset with the tic, not the frame: every node and a demo run the same tics whatever
        // their frame rate.
        if (actorvars != nullptr)
        {
            actorvars->weaponnoise = 0;
        }
        ConsumeTicCommands();
        oldpolltime++;
        if (afterworldtic != nullptr)
        {
            afterworldtic();
        }
        if (gamepaused)
        {
            break;
        }
    }
    UpdateClientControls();
    FollowAreaReverb();
}

void PausedTicLoop()
{
    StopActorSounds();
    UpdateClientControls();
    while (oldpolltime < frametic)
    {
        ProcessTicCommands();
        CheckPlayerSync();
        oldpolltime++;
        if (!gamepaused)
        {
            break;
        }
    }
    WaitForTics();
    if (!demoplayback)
    {
        PollControls();
    }
    if (screensaverarmed == 1 && gamepaused && ReadGameClock() - pausetime >= blanktime)
    {
        screensaverarmed = 0;
        StartScreenSaver();
    }
}
