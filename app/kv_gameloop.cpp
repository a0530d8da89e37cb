/*
 * Runs the program as a state machine: RunGameStateTurn looks at RunState, calls the one handler
 * that stands for it, and the handler leaves in RunState what the next turn does. PlayState hands
 * over to FrameLoop for actual play, while the other handlers tear down or build the level, show
 * the screens between levels and go back to the titles. Handlers that change level follow the same
 * order: stop sounds and clocks, take what they still need from the old level, PurgeLevel, then
 * BuildLevel with levelfirstframe set. A key that ends a picture or story page is passed along in
 * the shared lastkeycode until some step clears it.
 */
#include "app/kv_gameloop.h"
#include "app/kv_frameloop.h"

#include <cinttypes>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "app/kv_main.h"
#include "core/kv_bytes.h"
#include "core/kv_draw.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_cine.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_endgame.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_score.h"
#include "frontend/kv_titles.h"
#include "play/kv_battle.h"
#include "play/kv_clocksync.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "view/kv_bosslevel.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

int32_t attractdemo = -1;

namespace
{
struct storypage_t
{
    // EpisodeIntro plays this before it shows the page; ShowPage does not read it, so the boss
    // page built there can leave it 0.
    int32_t sound;
    int32_t y;
    const char *lump;
    int32_t tenths;
    const char *text;
};

constexpr storypage_t introstory[] = {
    {SND_THUNDER, 20, "binoculr", 80, "The PACK cases an\nancient monastery."},
    {SND_DARKMONKSIGHT, 20, "binosee", 80,
     "\"There they are,\" says\nHalvorn. \"Let's get back\nto the boat and inform HQ.\""},
    {SND_HIGHGUARDSIGHT1, 20, "boatgard", 80, "\"The intruders, on that hill!\""},
    {SND_EXPLOSION, 20, "boatblow", 80,
     "\"There goes our ride home,\"\nsays Dunmoor.  \"Looks like\nthe only way out is in....\""},
};

constexpr int32_t NUMINTROPAGES = sizeof(introstory) / sizeof(introstory[0]);

// Plays the remaining damage flash out to its end before another screen takes over. The loop
// relies on FadeDamageFlash lowering damagecount, and the assignment after it also clears a count
// that was stepped below zero.
void FadeOutDamageFlash()
{
    while (damagecount > 0)
    {
        FadeDamageFlash();
    }
    damagecount = 0;
}

// Ends a battle and shows its statistics. The statistics come before ClearBattleSession and
// PurgeLevel, while the battle they describe still exists. It leaves RUN_TITLES behind, which the
// same turn of RunGameStateTurn then carries out.
void BattleOver()
{
    FadeOutDamageFlash();
    SetScreenBorderColour(0);
    StopActorSounds();
    StopControlClock();
    SD_PlayFlat(SND_LEVELDONE);
    // There may be no local actor, so the pointer is tested before its flags are read.
    if ((localplayer != nullptr && (localplayer->flags & FL_DOGMODE) != 0) ||
        gamestate.battlemode == 7)
    {
        MU_StartSongOfType(SONG_TALLYLOOP);
    }
    else
    {
        MU_StartSongOfType(SONG_TALLY);
    }
    VL_SolidPalette(255, 255, 255);
    VL_FadeToPalette(0, 255, basepalette, 10);
    ShowBattleStats(consoleplayer);
    ClearBattleSession();
    PurgeLevel();
    gameinprogress = 0;
    if (networkmode)
    {
        AddGameOverCommand();
    }
    CP_SetViewScoresItem();
    WaitForTics();
    WaitForTics();
    RunState = RUN_TITLES;
}

// Events are pumped first so that a key pressed during the last scene is already in lastkeycode.
// The key is only looked at, not cleared, so each caller up the chain still sees it.
bool AttractInterrupted()
{
    IN_PumpEvents();
    return lastkeycode != 0 || IN_ReadMouseButtons() != 0;
}

// Returns true when a demo was loaded.
bool PlayAttractDemo()
{
    if (lowmemorymode || gamelevelfile.usefile)
    {
        return false;
    }
    // The first call starts from a random byte so that the round does not open with the same demo
    // each time; the modulo below brings it into range. With four demos a byte of 200 gives 201 %
    // 4 = 1, which is demo 2, since files are numbered from 1 and attractdemo from 0.
    if (attractdemo == -1)
    {
        attractdemo = LocalRandomByte();
    }
    // One try for each number: when none of the demos can be loaded the search ends with false
    // instead of going round for ever.
    for (int32_t tries = 0; tries < NUMDEMOS; tries++)
    {
        attractdemo = (attractdemo + 1) % NUMDEMOS;
        // A damaged demo is passed over like a missing one.
        if (DemoExists(attractdemo + 1) && LoadDemo(attractdemo + 1))
        {
            gameinprogress = 1;
            return true;
        }
    }
    return false;
}

void TitlesState()
{
    ClearBattleSession();
    MU_StartSongOfType(SONG_TITLE);
    if (!nowaitoption && !networkgame)
    {
        AttractLoop();
    }
    // The attract loop ended because a demo was loaded, so the main menu is skipped and the next
    // turn starts playback.
    if (RunState == RUN_PLAY_DEMO)
    {
        return;
    }
    if (demoexitoption)
    {
        ExitProgram();
    }
    // NOWAIT holds for the first visit only; later returns to the titles run the attract loop
    // again.
    nowaitoption = 0;
    VL_FadeThroughBlack(basepalette, 35);
    CP_MainMenu();
}

// Sets up a new game, alone or with peers, and leaves RUN_PLAYING. Refused team setups return
// early to the titles, before any battle session is started or level built.
void NewGameState()
{
    // The mode indexes the settings' option blocks and can come from a saved game or a peer.
    if (gamestate.battlemode < 0 || gamestate.battlemode >= NUMBATTLEMODES)
    {
        FatalError("Battle mode %" PRId32 " is not one of 0..%" PRId32 "\n", gamestate.battlemode,
                   NUMBATTLEMODES - 1);
    }
    NewGameReset();
    InitMessageSystem();
    levelfirstframe = 1;
    ConvertPowerTimesToTics();
    PutBattleOptions(&battlemodeoptions[gamestate.battlemode]);
    if (networkgame)
    {
        levelfirstframe = 0;
        if (consoleplayer == 0)
        {
            SetupGameMaster();
        }
        else
        {
            SetupGamePlayer();
        }
        // Reported as tenths: a version of 14 reads as 1.4 in the message.
        uint32_t version = static_cast<uint32_t>(gamestate.version);
        if (version < static_cast<uint32_t>(GAMESTATEVERSION))
        {
            FatalError("This version of Korvane (%" PRId32 ".%" PRId32
                       ") is incompatible with\nversion %" PRIu32 ".%" PRIu32 ".",
                       MAJORVERSION, MINORVERSION, version / 10, version % 10);
        }
        // Mode 9 takes exactly two teams, the other team modes two or more. Three uniform colours
        // are therefore refused in mode 9 and accepted elsewhere, and one colour is refused in
        // both.
        if (gamestate.teamplay)
        {
            int teams = CountTeams();
            if (gamestate.battlemode == 9 && teams != 2)
            {
                CP_WarnCaptureTeams();
                RunState = RUN_TITLES;
                return;
            }
            if (gamestate.battlemode != 9 && teams < 2)
            {
                CP_WarnTeamCount();
                RunState = RUN_TITLES;
                return;
            }
        }
    }
    // Repeated after the network setup, because a peer can supply the character: health, height
    // and the character check must apply to the player record as it stands now.
    NewGameReset();
    StartBattleSession(gamestate.battlemode, numplayers);
    newgamestarted = 1;
    if (battleactive && showkillcount)
    {
        hudflags |= HUD_KILLSBAR;
    }
    else
    {
        hudflags &= ~HUD_KILLSBAR;
    }
    // A restored game brings its own level, so building one here would replace it; the story is
    // skipped too.
    if (!restoringgame)
    {
        if (!battleactive)
        {
            EpisodeIntro();
        }
        BuildLevel();
    }
    // Keys pressed during the story or the level build must not act in the first frame of play.
    IN_FlushKeyQueue();
    DrawPlayScreen(1);
    // The menu offers to end the game from here on; the states that finish a game switch the item
    // back with CP_SetViewScoresItem.
    CP_SetEndGameItem();
    RunState = RUN_PLAYING;
}

// Prepares the clock for play and runs frames. The quick-start option is used up here, after
// EpisodeIntro has had its chance to see it, so only the first level of a quick start goes without
// a story.
void PlayState()
{
    InitMessageSystem();
    shaketime = SHAKE_NONE;
    if (networkgame)
    {
        ComSetTime();
        quickstartoption = 0;
    }
    else if (quickstartoption)
    {
        quickstartoption = 0;
    }
    else
    {
        clockstopatstart = 1;
    }
    FrameLoop();
}

// Decides what follows a death, in this order: the end of a demo, a quick load, another life on
// the same level, or the end of the game with a high score entry.
void DiedState()
{
    // The death sequence runs world tics, and the demo's records may run out in them.
    const bool demodied = demoplayback != 0;
    RunPlayerDeath();
    StopActorSounds();
    FadeOutDamageFlash();
    SetScreenBorderColour(0);
    if (demodied)
    {
        FreeDemo();
        RunState = RUN_DEMO_DONE;
        return;
    }
    // A recording ends with the player's death and does not run on into his next life.
    if (demorecording)
    {
        FreeDemo();
    }
    StopControlClock();
    PurgeLevel();
    // The old level is already purged, so a loaded game can take its place. RunState is left as
    // the load set it.
    if (AskQuickLoad() == 1)
    {
        return;
    }
    playerstate_t *ps = localplayerstate;
    // Zero still counts as a life to play; the game is over only once the count has dropped below
    // it.
    if (ps->lives >= 0)
    {
        levelfirstframe = 1;
        BuildLevel();
        AddLifePoints(localplayer, 0);
        RunState = RUN_PLAYING;
        return;
    }
    if (timelimitmode)
    {
        ExitProgram();
    }
    // Levels count from 0 inside the program and from 1 for the player, so level 4 is entered as
    // 5.
    EnterHighScore(gamestate.score, gamestate.level + 1, 0);
    RunState = RUN_TITLES;
    CP_SetViewScoresItem();
    gameinprogress = 0;
    ps->health = MaxHitPoints(ps);
    gamestate.score = 0;
    ps->lives = 3;
    ps->weapon = 0;
    ps->lifepoints = 0;
    FormatLives(3);
    FormatScore(0);
}

void WarpedState()
{
    StopActorSounds();
    EndScreenEffects();
    shaketime = SHAKE_NONE;
    ResetLevelClock();
    PurgeLevel();
    levelfirstframe = 1;
    BuildLevel();
    RunState = RUN_PLAYING;
}

// A key still held from before must not dismiss the screen, so its release is awaited first. The
// key that does dismiss it is cleared at the end and does not reach the next screen.
void WaitForAnyKey()
{
    WaitKeyUp();
    lastkeycode = 0;
    while (lastkeycode == 0)
    {
        IN_PumpEvents();
        VL_DelayFrame();
    }
    lastkeycode = 0;
}

void BossScreen()
{
    // One page, so nothing of it may show before it is whole: the play view goes at once, the
    // backdrop, portrait and caption are drawn in the dark, and the screen fades in once.
    VL_ClearBuffer(showbuffer, 0);
    VL_FadeToColour(0, 255, 0, 0, 0, 10);
    uint8_t palette[PALETTEBYTES];
    DrawPackedPictureLump(W_GetNumForName("deadboss"), palette);
    const bosslevel_t *boss = BossLevel(gamestate.level);
    if (boss != nullptr && boss->portrait != nullptr)
    {
        int32_t portrait = W_GetNumForName(boss->portrait);
        // The header fields at offsets 0, 4 and 8 are read below, so a lump shorter than the
        // header is refused first.
        if (W_LumpLength(portrait) < SHAPEHEADERBYTES)
        {
            FatalError("BossScreen: %s is too short for a shape\n", boss->portrait);
        }
        const uint8_t *shape = static_cast<const uint8_t *>(
            W_CacheLumpNum(portrait, PU_CACHE, ShapeEndianConverter, 1));
        int32_t origsize = ReadLES16(shape);
        int32_t height = ReadLES16(shape + 4);
        int32_t topoffset = ReadLES16(shape + 8);
        // Centres the portrait on a 320-wide screen and around row 115. A size of 64 gives x =
        // 128; a height of 100 with a top offset of 20 gives y = (230 - 80) >> 1 = 75.
        DrawNormalSprite((320 - origsize) >> 1, (230 - (height - topoffset)) >> 1, portrait);
        activefont = smallfontdata;
        int32_t w = 0;
        int32_t h = 0;
        MeasureFormattedText(&w, &h, "%s", boss->caption);
        DrawClippedPropText((320 - w) / 2, 180, boss->caption);
    }
    RefreshScreen();
    VL_FadeToPalette(0, 255, basepalette, 10);
    WaitForAnyKey();
}

// Handles every way of finishing a level; RunState still holds which one it was, and both the boss
// screen and the tally depend on it, so it is not changed until they are done.
void LevelEndState()
{
    StopControlClock();
    EndScreenEffects();
    shaketime = SHAKE_NONE;
    // In time limit mode the clock keeps running from level to level.
    if (!timelimitmode)
    {
        ResetLevelClock();
    }
    StopActorSounds();
    if (RunState == RUN_BOSS_DEFEATED && ShowsBossScreen(gamestate.level))
    {
        BossScreen();
    }
    RunLevelTally(RunState);
    int32_t tilex = 0;
    int32_t tiley = 0;
    // The exit tile selects the next map, so it is read before PurgeLevel takes the player's actor
    // away.
    LocalPlayerTile(&tilex, &tiley);
    int32_t next = GetNextMap(tilex, tiley);
    demoplayback = 0;
    PurgeLevel();
    // No level follows this one, which completes the game.
    if (next == -1)
    {
        RunState = RUN_GAME_COMPLETED;
        return;
    }
    gamestate.level = next;
    EpisodeIntro();
    levelfirstframe = 1;
    BuildLevel();
    RunState = RUN_PLAYING;
}

void DemoDoneState()
{
    // Cleared first: while it is set, RunGameStateTurn forces RUN_DEMO_DONE on every turn and the
    // titles would never be reached.
    demoplaybackended = 0;
    gameinprogress = 0;
    StopControlClock();
    EndScreenEffects();
    shaketime = SHAKE_NONE;
    ResetLevelClock();
    demoplayback = 0;
    PurgeLevel();
    if (demoexitoption)
    {
        ExitProgram();
    }
    RunState = RUN_TITLES;
}

void GameCompletedState()
{
    StopActorSounds();
    PlayEndGameSequence();
    // The sequence itself may have chosen another state, and that choice stands without a high
    // score entry.
    if (RunState != RUN_GAME_COMPLETED)
    {
        return;
    }
    EnterHighScore(gamestate.score, gamestate.level + 1, 0);
    gameinprogress = 0;
    CP_SetViewScoresItem();
    RunState = RUN_TITLES;
}

// Shared by recording and playback. The level is built after the demo's own setup, so that it is
// built from the state the setup leaves.
void DemoStartState(bool record)
{
    StopControlClock();
    PurgeLevel();
    if (record)
    {
        RecordDemo();
    }
    else
    {
        SetupDemoPlayback();
    }
    BuildLevel();
    levelfirstframe = 1;
    RunState = RUN_PLAYING;
}

// True when a key pressed during the page ends the story.
bool StoryPageEnds()
{
    IN_DrainKeyQueue();
    return lastkeycode != 0;
}

void ShowMemorialPage()
{
    MU_StartSongOfType(SONG_INTRO);
    VL_FadeToColour(0, 255, 0, 0, 0, 20);
    VL_SetScreenMode(SCREEN_LAYOUT);
    VL_ClearBuffer(drawpagestart, 0);
    DrawNormalSprite(0, 30, W_GetNumForName("memoria"));
    DrawNormalSprite(0, 168, W_GetNumForName("oneyear"));
    PresentFrame();
    uint8_t palette[PALETTEBYTES];
    ReadPaletteLump("EpisodeIntro", "mempal", palette);
    // The lump holds 8-bit colour values and the fade works with 6-bit ones.
    VL_PaletteTo6Bit(palette);
    VL_FadeToPalette(0, 255, palette, 20);
    WaitTenthsOrKey(60);
    VL_FadeToColour(0, 255, 0, 0, 0, 20);
}

void ShowPage(const storypage_t &page)
{
    ShowStoryCaption(page.y, page.lump, page.tenths, page.text);
}
} // namespace

void AttractLoop()
{
    uint8_t titlepalette[PALETTEBYTES];
    for (int32_t i = 0; i < PALETTEBYTES; i++)
    {
        titlepalette[i] = static_cast<uint8_t>(basepalette[i] >> 2);
    }
    WaitForTics();
    WaitForTics();
    IN_ResetKeyStates();
    // A button still held from the last menu would end the round at once, so its release is
    // awaited.
    while (IN_ReadMouseButtons() != 0)
    {
        VL_DelayFrame();
    }
    for (;;)
    {
        if (AttractInterrupted())
        {
            return;
        }
        VL_FadeToColour(0, 255, 0, 0, 0, 10);
        VL_BlankScreen();
        VL_UsePalette(titlepalette);
        PlayCinematic("shartitl", true);
        if (AttractInterrupted())
        {
            return;
        }
        PlayCinematic("shartit2", true);
        if (AttractInterrupted())
        {
            return;
        }
        SD_PlayFlat(SND_THUNDER);
        VL_FadeToPalette(0, 255, basepalette, 10);
        WaitTenthsOrKey(30);
        // The next wait starts by forgetting keys.
        if (AttractInterrupted())
        {
            return;
        }
        SD_PlayFlat(SND_SQUISH);
        DrawNormalSprite(226, 159, W_GetNumForName("rsac"));
        // There is one page: what is drawn shows with the next present.
        VL_PresentScreen();
        WaitTenthsOrKey(30);
        if (AttractInterrupted())
        {
            return;
        }
        ScrollingCredits();
        if (AttractInterrupted())
        {
            return;
        }
        // No game has ended here; the call with zeros serves as the scores page of the round.
        EnterHighScore(0, 0, 0);
        if (AttractInterrupted())
        {
            return;
        }
        ShowStoryPage();
        if (AttractInterrupted())
        {
            return;
        }
        if (PlayAttractDemo())
        {
            return;
        }
        // Without a demo to end on, one pass is the whole attract loop for DEMOEXIT.
        if (demoexitoption)
        {
            return;
        }
    }
}

void LocalPlayerTile(int32_t *tilex, int32_t *tiley)
{
    *tilex = localplayer != nullptr ? localplayer->tilex : 0;
    *tiley = localplayer != nullptr ? localplayer->tiley : 0;
}

void GameStateLoop()
{
    for (;;)
    {
        RunGameStateTurn();
    }
}

void RunGameStateTurn()
{
    // The world tics of a frame run on past the one whose command found the demo's end: a death
    // or a level's end they bring must not start a game nobody plays.
    if (demoplaybackended)
    {
        RunState = RUN_DEMO_DONE;
    }
    // Tested apart from the switch, because BattleOver changes RunState to RUN_TITLES and the
    // switch below then runs the titles in the same turn.
    if (RunState == RUN_BATTLE_DONE)
    {
        BattleOver();
    }
    switch (RunState)
    {
    case RUN_TITLES:
        TitlesState();
        break;
    case RUN_NEW_GAME:
        NewGameState();
        break;
    case RUN_PLAYING:
        PlayState();
        break;
    case RUN_DIED:
        DiedState();
        break;
    case RUN_WARPED:
        WarpedState();
        break;
    case RUN_LEVEL_COMPLETED:
    case RUN_LEVEL_SKIPPED:
    case RUN_SECRET_EXIT:
    case RUN_SECRET_LEVEL_DONE:
    case RUN_BOSS_DEFEATED:
        LevelEndState();
        break;
    case RUN_DEMO_DONE:
        DemoDoneState();
        break;
    case RUN_GAME_COMPLETED:
        GameCompletedState();
        break;
    case RUN_RECORD_DEMO:
        DemoStartState(true);
        break;
    case RUN_PLAY_DEMO:
        DemoStartState(false);
        break;
    default:
        break;
    }
}

// canquickload is both the permission to ask and the answer. Saying no clears it, so later deaths
// do not ask again until something sets it anew.
uint8_t AskQuickLoad()
{
    if (!canquickload)
    {
        return 0;
    }
    OpenMenuBuf();
    // Not the title the last menu left on the page.
    SetMenuTitle("Quick Load");
    canquickload = CP_ConfirmDialog("\nQuick load saved game?\n", 12) != 0;
    if (canquickload)
    {
        CP_AllocSaveThumbnail();
        // A refused file clears it too: the death goes on as if no was answered.
        canquickload = CP_LoadGame(1, 1) != 0;
        CP_FreeSaveThumbnail();
    }
    else
    {
        VL_FadeToColour(0, 255, 0, 0, 0, 20);
    }
    CloseMenuBuf();
    return canquickload;
}

// Shows the story before a level: the memorial and intro pages ahead of level 0, then a page for a
// boss level that has one. A key during the first group skips the rest of that group, not the boss
// page.
void EpisodeIntro()
{
    if (quickstartoption)
    {
        return;
    }
    if (gamestate.level == 0)
    {
        ShowMemorialPage();
        bool ended = StoryPageEnds();
        for (int32_t i = 0; !ended && i < NUMINTROPAGES; i++)
        {
            if (i == 0)
            {
                SD_PlayAtVolumePitch(introstory[i].sound, 255, -1500);
            }
            else
            {
                SD_PlayFlat(introstory[i].sound);
            }
            ShowPage(introstory[i]);
            ended = StoryPageEnds();
        }
    }
    const bosslevel_t *boss = BossLevel(gamestate.level);
    if (boss != nullptr && boss->lump != nullptr)
    {
        MU_StartSongOfType(boss->song);
        ShowPage({0, boss->y, boss->lump, boss->tenths, boss->text});
        StoryPageEnds();
    }
    // The key that ended the story must not count as a key pressed in play.
    lastkeycode = 0;
}
