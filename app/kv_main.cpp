/*
 * Starts the program, holds its options and shuts it down. SDL_main connects the hooks, reads the
 * command line, sizes and opens the memory zones, and then loads settings, lumps, sound, fonts and
 * palette before it enters GameStateLoop, which does not return. The order matters, since each
 * step uses what earlier ones left in shared globals such as numplayers, warplevel and
 * basepalette. A standalone server skips the loading steps and goes straight to its own setup.
 * Normal endings go through ExitProgram and StopSubsystems, which save the settings and close
 * things down again.
 */
#include "app/kv_main.h"

#include <SDL.h>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "actors/kv_actor.h"
#include "app/kv_frameloop.h"
#include "app/kv_gameloop.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_drawn.h"
#include "core/kv_font.h"
#include "core/kv_fx.h"
#include "core/kv_in.h"
#include "core/kv_launch.h"
#include "core/kv_pal.h"
#include "core/kv_rand.h"
#include "core/kv_script.h"
#include "core/kv_vid.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "frontend/kv_battlemenu.h"
#include "frontend/kv_cp.h"
#include "frontend/kv_death.h"
#include "frontend/kv_loadscreen.h"
#include "frontend/kv_menu.h"
#include "frontend/kv_menubuf.h"
#include "frontend/kv_options.h"
#include "frontend/kv_shot.h"
#include "frontend/kv_sndsetup.h"
#include "frontend/kv_titles.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_net.h"
#include "play/kv_netdrv.h"
#include "play/kv_netsetup.h"
#include "play/kv_playr.h"
#include "play/kv_server.h"
#include "play/kv_sound.h"
#include "view/kv_automap.h"
#include "view/kv_drawcheck.h"
#include "view/kv_frame.h"
#include "view/kv_hudstat.h"
#include "view/kv_light.h"
#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

namespace
{
// These are the positions MatchWordInList returns for optionwords, so the two must stay in the
// same order: a word inserted into one of them alone shifts the meaning of all that follow.
enum : int32_t
{
    OPT_TEDLEVEL,
    OPT_NOWAIT,
    OPT_NOSOUND,
    OPT_NOW,
    OPT_TRANSPORT,
    OPT_GLUMFINN,
    OPT_SCREENSHOTS,
    OPT_MONO,
    OPT_MAPSTATS,
    OPT_TILESTATS,
    OPT_VER,
    OPT_NET,
    OPT_PAUSE,
    OPT_SOUNDSETUP,
    OPT_WARP,
    OPT_IS8250,
    OPT_ENABLEVR,
    OPT_TIMELIMIT,
    OPT_MAXTIMELIMIT,
    OPT_NOECHO,
    OPT_DEMOEXIT,
    OPT_QUIET,
};

constexpr const char *TITLELINE = "Korvane";

// Longest lump file list: three extra files, the main archive and the remote-sound archive.
constexpr int32_t MAXLUMPFILES = 5;
// Kept at file level because ListLumpFiles hands a pointer to it to the lump manager; a local
// buffer would be gone once that function returns.
char remotesoundpath[KV_MAXPATH];

// Text for PrintHelp only. A new option also needs its word in optionwords, its number in the enum
// and its case in ParseCommandLine.
constexpr const char *helplines[] = {
    "COMMAND LINE PARAMETERS\n",
    "   SPACEBALL  - Enable check for Spaceball.\n",
    "   NOJOYS     - Disable check for joystick.\n",
    "   NOMOUSE    - Disable check for mouse.\n",
    "   CYBERMAN   - Enable check for Cyberman.\n",
    "   ASSASSIN   - Enable check for Wingman Assassin.\n",
    "   VER        - Version number.\n",
    "   MAPSTATS   - Dump Map statistics to ERROR.\n",
    "   TILESTATS  - Dump Tile statistics to ERROR.\n",
    "   MONO       - Enable mono-monitor support.\n",
    "   SCREENSHOTS- Clean screen capture for shots.\n",
    "   PAUSE      - Pauses startup screen information.\n",
    "   SOUNDSETUP - Setup sound for KORV\n",
    "   ENABLEVR   - Enable VR helmet input devices\n",
    "   NOECHO     - Turn off sound reverb\n",
    "   DEMOEXIT   - Exit program when demo is terminated\n",
    "   WARP       - Warp to specific KORV level\n",
    "                next paramater is level to start on\n",
    "   TIMELIMIT  - Play KORV in time limit mode\n",
    "                next paramater is time in seconds\n",
    "   MAXTIMELIMIT - Maximimum time to count down from\n",
    "                next paramater is time in seconds\n",
    "   GLUMFINN   - ?\n",
    "   NOW        - Start a new game at once, without the titles\n",
    "   NOWAIT     - Skip the titles the first time: start at the main menu\n",
    "   NOSOUND    - No music and no sound effects\n",
    "   QUIET      - No start-up lines for the words that follow\n",
    "   FILE       - Read a lump file before the game's own; its lumps win\n",
    "                next parameter is the file name (also FILE1, FILE2)\n",
    "   NET        - Join the network game of the running network driver\n",
};

// Words read by other parts of the program, and options whose next words are their values:
// none of these is an unknown option.
constexpr const char *otherwords[] = {"nojoys",   "nomouse",   "spaceball", "cyberman",
                                      "assassin", "slowdeath", "LEVELSIZE", "file",
                                      "file1",    "file2",     "HELP",      nullptr};

// The arguments from index i on that are the values of option word `option`.
int32_t ValuesOf(int32_t option, const char *argument)
{
    // For a known option the caller passes an empty argument, so the comparison at the end gives 0
    // values. For WARP 5 the answer is 1, and 5 is not reported as an unknown word.
    switch (option)
    {
    case OPT_TRANSPORT:
        return 3;
    case OPT_WARP:
    case OPT_TIMELIMIT:
    case OPT_MAXTIMELIMIT:
        return 1;
    default:
        break;
    }
    // Comparing four letters covers file, file1 and file2, each of which is followed by a file
    // name.
    return UL_CompareNoCaseN(argument, "file", 4) == 0 ? 1 : 0;
}

// Said, not fatal: the game runs as it would without the word.
void ReportUnknownOptions()
{
    // How many of the coming arguments belong to the option before them and are skipped. After
    // TRANSPORT it is 3 and falls to 0 over the next three arguments.
    int32_t values = 0;
    for (int32_t i = 1; i < commandargcount; i++)
    {
        const char *argument = commandargs[i];
        if (argument == nullptr)
        {
            continue;
        }
        if (values > 0)
        {
            values--;
            continue;
        }
        // Both lists are searched, since a word that another part of the program reads is known
        // even though it has no OPT_ number.
        int32_t option = MatchWordInList(argument, optionwords);
        int32_t other = MatchWordInList(argument, otherwords);
        if (option >= 0 || other >= 0)
        {
            values = ValuesOf(option, option >= 0 ? "" : otherwords[other]);
            continue;
        }
        printf("Unknown option ignored: %s\n", argument);
    }
}

// Puts the options at their defaults before the command line is read. One player with console
// player 0 is the game without a network and passes CheckConsolePlayer as it stands.
void ClearOptions()
{
    nowaitoption = nosoundoption = 0;
    quickstartoption = transportoption = glumfinnmode = screenshotsoption = monooption = 0;
    mapstatsoption = tilestatsoption = pauseoption = soundsetupmode = is8250option = 0;
    vrmode = timelimitmode = noechooption = demoexitoption = quietstartup = 0;
    networkgame = networkmode = tedlevelmode = 0;
    consoleplayer = 0;
    numplayers = 1;
    // Stands for no limit given, which differs from a TIMELIMIT whose value is missing and reads
    // as 0.
    timelimit = -1;
}

// The value of an option is the next argument; a missing one reads as 0.
int32_t NumberAfter(int32_t index)
{
    if (index + 1 >= commandargcount || commandargs[index + 1] == nullptr)
    {
        return 0;
    }
    return ReadNumber(commandargs[index + 1]);
}

// A level the level file cannot hold would end the first new game: the option is passed over,
// as a word the game does not know is, and new games start where they would without it.
void ReadWarpLevel(int32_t index)
{
    if (index + 1 >= commandargcount || commandargs[index + 1] == nullptr)
    {
        printf("WARP ignored: it needs a level, 1..%" PRId32 "\n", NUMMAPS);
        return;
    }
    const int32_t level = ReadNumber(commandargs[index + 1]);
    if (level < 1 || level > NUMMAPS)
    {
        printf("WARP %s ignored: the level must be 1..%" PRId32 "\n", commandargs[index + 1],
               NUMMAPS);
        return;
    }
    // The player counts levels from 1, the program from 0: WARP 5 stores 4.
    warplevel = level - 1;
}

// Which level file a new game reads is known once the launcher files are read: a level it does
// not hold is passed over as one outside 1..100 is.
void CheckWarpLevel()
{
    // Level 0 is where new games start anyway, so there is nothing to fall back to and no check is
    // made.
    if (warplevel == 0 || LevelFileHoldsMap(warplevel))
    {
        return;
    }
    char name[24];
    GetLevelFileName(name);
    printf("WARP %" PRId32 " ignored: level %" PRId32 " is not in the level file %s\n",
           warplevel + 1, warplevel + 1, name);
    warplevel = 0;
}

// The lump manager passes over a file it cannot open; one the player named holds his own
// lumps, and he is told that they are not there.
bool LumpFileOpens(const char *word, const char *name)
{
    // Opened only to learn whether it can be read; the lump manager opens it again by name. The
    // reason is taken from errno at once, before another call can change it.
    const int fd = open(name, O_RDONLY);
    if (fd == -1)
    {
        printf("%s %s ignored: %s\n", word, name, strerror(errno));
        return false;
    }
    close(fd);
    return true;
}

// Multiplies in 64 bits and clamps the result to the 32-bit range at both ends, so an absurdly
// long limit becomes the longest possible one and does not wrap round to a negative time.
int32_t SecondsToTics(int32_t seconds)
{
    // The product of a large number of seconds does not fit; it saturates.
    int64_t tics = static_cast<int64_t>(seconds) * TICRATE;
    if (tics > INT32_MAX)
    {
        return INT32_MAX;
    }
    return tics < INT32_MIN ? INT32_MIN : static_cast<int32_t>(tics);
}

// The video is closed first so that the text reaches the terminal. The program leaves by exit
// directly, without StopSubsystems, because the command line is read before zones, input or
// settings have been started.
[[noreturn]] void PrintHelp()
{
    VL_CloseVideo();
    printf("%s\n\n", TITLELINE);
    for (const char *line : helplines)
    {
        fputs(line, stdout);
    }
    exit(0);
}

[[noreturn]] void PrintVersion()
{
    VL_CloseVideo();
    printf("%s\n", TITLELINE);
    printf("CD ");
    printf("Version %" PRId32 ".%" PRId32 "\n", MAJORVERSION, MINORVERSION);
    exit(0);
}

// The driver's numbers index the player records, so they are checked before anything uses them.
void JoinNetworkGame()
{
    // Nothing is copied out of the driver's block until both its player count and its player
    // number have passed the checks below.
    OpenNetControl();
    if (netcontrol == nullptr)
    {
        FatalError("No network driver is running for the net option.\n");
    }
    int32_t players = netcontrol->numplayers;
    if (players > MAXPLAYERS)
    {
        FatalError("Too many players.\n");
    }
    if (players < 1)
    {
        FatalError("The network driver reports %" PRId32 " players.\n", players);
    }
    // A network driver counts the server as player 0, so its players run from 1.
    int32_t highest = netcontrol->gametype == 1 ? players : players - 1;
    int32_t driverplayer = netcontrol->consoleplayer;
    // With four players, numbers 0 to 4 are accepted from a network driver and 0 to 3 from any
    // other kind.
    if (driverplayer < 0 || driverplayer > highest)
    {
        FatalError("The network driver's console player %" PRId32 " is not one of %" PRId32
                   " players.\n",
                   driverplayer, players);
    }
    numplayers = players;
    if (!quietstartup)
    {
        printf("Playing %" PRId32 " player KORV\n", numplayers);
    }
    // Set for both kinds of connection; networkmode is set in addition only when the driver
    // reports game type 1.
    networkgame = 1;
    if (netcontrol->gametype == 1)
    {
        if (!quietstartup)
        {
            printf("NETWORK GAME\n");
        }
        networkmode = 1;
    }
    else if (!quietstartup)
    {
        printf("MODEM GAME\n");
    }
}

// Starts music and sound effects and gathers three results, where 0 means success or not
// attempted. Any failure left at the end turns on soundsetupmode, and SDL_main then opens the
// sound setup instead of the game.
void StartSound()
{
    int32_t musicresult = 0;
    int32_t fxsetupresult = 0;
    int32_t fxstartresult = 0;
    if (!nosoundoption && !is8250option)
    {
        if (!quietstartup)
        {
            printf("MU_Startup: ");
        }
        musicresult = MU_Startup(0);
        if (!quietstartup)
        {
            printf("%s\n", MUSIC_ErrorText(-1));
        }
    }
    else if (is8250option)
    {
        // Seventy-eight equal signs and the closing zero.
        char rule[79];
        memset(rule, '=', 78);
        rule[78] = '\0';
        printf("%s\n", rule);
        printf("WARNING: 8250 detected.\n");
        printf("Music has been disabled.  This is necessary to maintain high interrupt\n");
        printf("rates with the 8250 UART which will improve overall game performance.\n");
        printf("                      < Press any key to continue >\n");
        printf("%s\n", rule);
        WaitConsoleKey();
    }
    if (!nosoundoption)
    {
        if (!quietstartup)
        {
            printf("SD_SetupFXCard: ");
        }
        int32_t voices = 0;
        int32_t bits = 0;
        int32_t channels = 0;
        fxsetupresult = SD_SetupFXCard(&voices, &bits, &channels);
        if (!quietstartup)
        {
            printf("%s\n", FX_ErrorText(-1));
        }
        // The sound system is started only on a card whose setup succeeded; otherwise
        // fxstartresult keeps its 0 and the failed setup alone is reported.
        if (fxsetupresult == 0)
        {
            if (!quietstartup)
            {
                printf("SD_Startup: ");
            }
            fxstartresult = SD_Startup(0);
            if (!quietstartup)
            {
                printf("%s\n", FX_ErrorText(-1));
            }
        }
    }
    else if (!quietstartup)
    {
        printf("Sound FX disabled.\n");
    }
    if (fxstartresult == FX_NoAudioDevice)
    {
        // No card to choose on a machine without sound: the game starts silent and the
        // settings keep the player's card for the next machine.
        printf("No audio device (%s): sound and music are off.\n", FX_ErrorText(FX_Error));
        // Taken as a success so that the test below does not send the player into the sound setup.
        // The music is closed as well, so both are silent.
        fxstartresult = 0;
        MU_Close();
    }
    if (musicresult == 0 && fxsetupresult == 0 && fxstartresult == 0)
    {
        return;
    }
    printf("\n\nKORV was unable to initialize your ");
    if (musicresult != 0)
    {
        printf("music ");
        // The part that failed is switched off in the settings, while the part that worked keeps
        // its mode.
        musicmode = 0;
    }
    if (fxsetupresult != 0 || fxstartresult != 0)
    {
        if (musicresult != 0)
        {
            printf("or ");
        }
        printf("sound fx ");
        fxmode = 0;
    }
    printf("hardware.\nNow entering sound setup.\n");
    // The same flag the SOUNDSETUP option sets, so SDL_main treats both cases alike and exits
    // after the setup.
    soundsetupmode = 1;
}

// The player records are indexed by the console player from here on.
void CheckConsolePlayer()
{
    // The count is tested against the size of the player records and the number against the count,
    // so a number that passes lies within the records too.
    if (numplayers < 1 || numplayers > MAXPLAYERS || consoleplayer < 0 ||
        consoleplayer >= numplayers)
    {
        FatalError("Console player %" PRId32 " is not one of %" PRId32 " players.\n", consoleplayer,
                   numplayers);
    }
}
} // namespace

namespace
{
// Adds the player's place to a fatal error report. The error may come before a level exists, when
// there is no actor to print.
void PrintFatalPlayer()
{
    if (localplayer != nullptr)
    {
        printf("Player X     = %" PRIx32 "\n", static_cast<uint32_t>(localplayer->x));
        printf("Player Y     = %" PRIx32 "\n", static_cast<uint32_t>(localplayer->y));
        printf("Player Angle = %" PRIx32 "\n\n",
               static_cast<uint32_t>(static_cast<int32_t>(localplayer->angle)));
    }
}

// The level zone holds the command rings: 256 slots in each of numplayers + 1 rings, and
// in 2 * numplayers + 1 on a server.
int32_t CommandRingBytes()
{
    // Two players need three rings, or five on a server. The count depends on numplayers, so this
    // is called only after the command line has been read.
    int32_t slot = CommandSlotSize() * 256;
    if (IsNetworkServer())
    {
        return (2 * numplayers + 1) * slot;
    }
    return (numplayers + 1) * slot;
}

// The view's shade limits step down to nothing over a fade in play.
int32_t fademaxshadestep, fademinshadestep;

// Remembers how much of each shade limit to take away per tic, in 16.16 fixed point. It must run
// before the first DrawPlayFadeStep, which overwrites the limits the steps are computed from, and
// tics must not be 0.
void BeginPlayFade(int32_t tics)
{
    fademaxshadestep = maxshade * 0x10000 / tics;
    fademinshadestep = minshade * 0x10000 / tics;
}

int32_t DrawPlayFadeStep(int32_t tics, int32_t t)
{
    // Computed from the tics left and not by repeated subtraction, so skipped tics do no harm.
    // With a limit of 32 over 64 tics the step is 32768, and at t = 16 the limit is 32768 * 48 >>
    // 16 = 24; at t = 64 it is 0.
    maxshade = (fademaxshadestep * (tics - t)) >> 16;
    minshade = (fademinshadestep * (tics - t)) >> 16;
    RenderFrame();
    WaitForTics();
    // The tics that really passed, so the caller can move t on by time and not by frames.
    return elapsedtics;
}
} // namespace

namespace
{
// Only sets a flag, since little else may be done inside a signal handler. The actual exit runs
// later from ordinary code, through quitsignalcall.
void QuitSignalHandler(int)
{
    quitsignalled = 1;
}

// Before SDL starts: SDL leaves a handler it finds in place.
void InstallQuitSignals()
{
    // The flags stay zero, so a blocking system call is interrupted by the signal and not
    // restarted.
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = QuitSignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The control panel around a cheat code's menu.
void OpenCheatPanel()
{
    OpenMenuBuf();
    CP_EnterControlPanel();
}

// Undoes OpenCheatPanel in reverse order: the panel is left while its menu buffer is still open.
void CloseCheatPanel()
{
    CP_LeaveControlPanel();
    CloseMenuBuf();
}

} // namespace

// Gives the lower layers the functions they call back, so that they need not include the headers
// of the layers above them. It runs before everything else in SDL_main, because even an early
// fatal error goes through these hooks.
void InstallProgramHooks()
{
    quitsignalcall = ExitProgram;
    pumpcall = KeepSetupLinkInMenus;
    quiteventcall = SayLeavingBeforePlay;
    fatalhooks.printplayer = PrintFatalPlayer;
    fatalhooks.stopsubsystems = StopSubsystems;
    playfadecalls.begin = BeginPlayFade;
    playfadecalls.drawstep = DrawPlayFadeStep;
    // This table and the other braced ones are filled by position, so the functions must stand in
    // the order in which the struct declares its members.
    lineeditcalls = {CP_PlayMenuSound, EraseMenuBufRegion, DrawMenuBufPropString, RefreshMenuBuf};
    jukeboxcalls = {CP_PagedListMenu, CP_DrawMenuInfoLine};
    InstallViewCalls();
    InstallLoadScreen();
    framecalls.levelstartzoom = RotateZoomEffect;
    deathcalls.worldtic = WorldTicUpdate;
    automapcalls.screenshot = TakeDisplayedScreenshot;
    automapcalls.mergecontrols = CP_MergeDeviceControls;
    democalls.newgamereset = NewGameReset;
    commandcalls.exitprogram = ExitProgram;
    commandcalls.unpausescreen = EndPausedScreenSaver;
    cheatcalls.openpanel = OpenCheatPanel;
    cheatcalls.closepanel = CloseCheatPanel;
    cheatcalls.chooselevel = CP_LevelSelectionMenu;
    cheatcalls.freerotateview = FreeRotateView;
    cheatcalls.exitprogram = ExitProgram;
    soundsetupcalls.exitprogram = ExitProgram;
    controlpanelcalls = {ExitProgram, ScreenSaverRan, ArmScreenSaver};
}

int SDL_main(int argc, char **argv)
{
    InstallProgramHooks();
    commandargcount = argc;
    commandargs = argv;
    signal(SIGSEGV, CrashHandler);
    // Installed here, well ahead of the video setup, for the reason given at the function.
    InstallQuitSignals();
    SetDataDirectory();
    gamestate.version = GAMESTATEVERSION;
    gamestate.edition = GAMEEDITION;
    StartupBanner();
    gamestate.randomindex = -1;
    gamestate.autorun = 0;
    // Must be in place before ParseCommandLine, where the NET option opens the connection to the
    // driver.
    netdriverstart = NET_StartDriver;
    ParseCommandLine();

    // The rings live in zone memory, so their size has to be known before the zones are opened,
    // and InitCommandRings has to wait until after that.
    commandringbytes = CommandRingBytes();
    Z_StartZones(50000, 1000000);
    IN_Startup();
    InitCommandRings();
    // A standalone server draws nothing and plays no sound, so it needs neither settings nor
    // lumps.
    if (!standaloneserver)
    {
        ReadAllSettings();
        // Comes before CheckWarpLevel and ListLumpFiles, which use the level file and the
        // remote-sound file that the launcher chose.
        ReadLauncherFiles();
        viewdetailshift = 0;
        CheckWarpLevel();
        ListLumpFiles();
        // The lump checks can run only once ListLumpFiles has opened the archives; they run before
        // anything is drawn from them.
        CheckShapeMarkers();
        CheckDrawnLumps();
        CheckWallLumps();
        InitViewTables();
        InitViolencePassword();
        StartSound();
        InitFontsAndPalette();
        SeedRandomNumbers();
        InitMessageSystem();
        LoadColorMap();
    }
    if (pauseoption)
    {
        printf("\n< Press any key to continue >\n");
        WaitConsoleKey();
    }
    // Stands directly before the first use of consoleplayer as an index.
    CheckConsolePlayer();
    localplayerstate = &playerstates[consoleplayer];
    if (standaloneserver)
    {
        SetupGameServer();
        ExitProgram();
    }

    VL_SetupScreen();
    VL_SetGammaPalette(basepalette);
    SetViewSize(8);
    // Reached through the SOUNDSETUP option or through a failed StartSound. In both cases the
    // program ends after the setup and the game is started afresh.
    if (soundsetupmode)
    {
        VL_FadeThroughBlack(basepalette, 35);
        CP_SoundSetup();
        ExitProgram();
    }

    RunState = RUN_TITLES;
    gamestate.battlemode = 0;
    PutBattleOptions(&battlemodeoptions[0]);
    // Until a battle menu starts network games, the network settings name the battle.
    const netconfig_t *net = NET_RunningConfig();
    // The battle is already described in the network settings, so titles and menus are passed over
    // and the first turn goes to NewGameState.
    if (networkgame && net != nullptr && net->battle > 0)
    {
        gamestate.battlemode = net->battle;
        gamestate.level = net->level;
        newgamestarted = 1;
        RunState = RUN_NEW_GAME;
        GameStateLoop();
        return 0;
    }
    if (quickstartoption)
    {
        if (!networkgame)
        {
            // Does not come back, since it enters the game-state loop itself. quickstartoption is
            // still set at that point, which lets EpisodeIntro skip the story; PlayState clears
            // it.
            QuickStartGame();
        }
        // Only a network game gets here: NOW then merely skips the titles and leads to the main
        // menu.
        quickstartoption = 0;
        nowaitoption = 1;
    }
    else if (glumfinnmode)
    {
        HeadTitle();
    }
    else if (!nowaitoption)
    {
        PublisherTitle();
    }
    GameStateLoop();
}

// Runs before ParseCommandLine, so quietstartup is not set yet and the QUIET word is looked up
// directly.
void StartupBanner()
{
    if (FindCommandParam("QUIET") != 0)
    {
        return;
    }
    char line[64];
    if (FindCommandParam("SOUNDSETUP") != 0)
    {
        printf("\n\n");
        UL_FormatString(line, sizeof(line), "Korvane Sound Setup  Version %" PRId32 ".%" PRId32,
                        MAJORVERSION, MINORVERSION);
    }
    else
    {
        UL_FormatString(line, sizeof(line), "Korvane Startup  Version %" PRId32 ".%" PRId32 "\n",
                        MAJORVERSION, MINORVERSION);
    }
    PrintWordSpaced(line);
    PrintWordSpaced("CD Version");
    PrintWordSpaced("\n");
}

// Turns the arguments into option globals. A request for help is looked for first and wins over
// everything else on the line. The rest are handled from left to right, so QUIET silences only the
// options after it.
void ParseCommandLine()
{
    ClearOptions();
    if (FindCommandParam("?") != 0 || FindCommandParam("HELP") != 0 ||
        (commandargcount > 1 && commandargs[1] != nullptr && commandargs[1][0] == '?'))
    {
        PrintHelp();
    }
    for (int32_t i = 1; i < commandargcount; i++)
    {
        switch (MatchWordInList(commandargs[i], optionwords))
        {
        case OPT_TEDLEVEL:
            tedlevelmode = 1;
            break;
        case OPT_NOWAIT:
            nowaitoption = 1;
            break;
        case OPT_NOSOUND:
            nosoundoption = 1;
            break;
        case OPT_NOW:
            quickstartoption = 1;
            break;
        case OPT_TRANSPORT:
            transportoption = 1;
            for (int32_t k = 0; k < 3; k++)
            {
                // The index passed is that of the argument before the value: for k = 0, 1, 2 the
                // values are read from i + 1, i + 2 and i + 3.
                transportvalues[k] = NumberAfter(i + k);
            }
            break;
        case OPT_GLUMFINN:
            glumfinnmode = 1;
            break;
        case OPT_SCREENSHOTS:
            screenshotsoption = 1;
            break;
        case OPT_MONO:
            monooption = 1;
            break;
        case OPT_MAPSTATS:
            mapstatsoption = 1;
            break;
        case OPT_TILESTATS:
            tilestatsoption = 1;
            break;
        case OPT_VER:
            // Does not return, so control never runs on into the next case.
            PrintVersion();
        case OPT_NET:
            JoinNetworkGame();
            break;
        case OPT_PAUSE:
            pauseoption = 1;
            break;
        case OPT_SOUNDSETUP:
            soundsetupmode = 1;
            break;
        case OPT_WARP:
            ReadWarpLevel(i);
            break;
        case OPT_IS8250:
            is8250option = 1;
            break;
        case OPT_ENABLEVR:
            vrmode = 1;
            if (!quietstartup)
            {
                printf("Virtual Reality Mode enabled\n");
            }
            break;
        case OPT_TIMELIMIT:
            timelimitmode = 1;
            timelimit = NumberAfter(i);
            if (!quietstartup)
            {
                printf("Time Limit = %" PRId32 " Seconds\n", timelimit);
            }
            // Converted only after the line above has shown the number in seconds; from here on
            // the limit is in tics.
            timelimit = SecondsToTics(timelimit);
            break;
        case OPT_MAXTIMELIMIT:
            maxtimelimit = SecondsToTics(NumberAfter(i));
            break;
        case OPT_NOECHO:
            noechooption = 1;
            break;
        case OPT_DEMOEXIT:
            demoexitoption = 1;
            break;
        case OPT_QUIET:
            quietstartup = 1;
            break;
        default:
            break;
        }
    }
    ReportUnknownOptions();
}

// Builds the list of archives in order of precedence: the player's files first, then the main
// archive and the remote sounds. At most five names are stored, and the array has one more place
// for the closing null.
void ListLumpFiles()
{
    const char *files[MAXLUMPFILES + 1];
    int32_t count = 0;
    for (const char *word : {"file", "file1", "file2"})
    {
        int32_t i = FindCommandParam(word);
        // FindCommandParam gives 0 when the word is absent, which cannot be mistaken for an
        // argument because index 0 is the program's own name. A word at the very end of the line
        // has no file name and is passed over.
        if (i != 0 && i + 1 < commandargcount && commandargs[i + 1] != nullptr &&
            LumpFileOpens(word, commandargs[i + 1]))
        {
            files[count++] = commandargs[i + 1];
        }
    }
    files[count++] = MAINLUMPFILE;
    if (remotesoundfile.usefile == 1)
    {
        // The launcher's fields need not end in a zero.
        char directory[sizeof(remotesoundfile.directory) + 1];
        char name[sizeof(remotesoundfile.filename) + 1];
        memset(directory, 0, sizeof(directory));
        memset(name, 0, sizeof(name));
        memcpy(directory, remotesoundfile.directory,
               strnlen(remotesoundfile.directory, sizeof(remotesoundfile.directory)));
        memcpy(name, remotesoundfile.filename,
               strnlen(remotesoundfile.filename, sizeof(remotesoundfile.filename)));
        // The joined name is kept in remotesoundpath; the two local copies serve only to give each
        // part a closing zero.
        JoinPath(remotesoundpath, directory, name);
        files[count++] = remotesoundpath;
    }
    else
    {
        files[count++] = "remote1.kvs";
    }
    files[count] = nullptr;
    W_InitFiles(files);
}

void InitFontsAndPalette()
{
    memset(startdirectory, 0, sizeof(startdirectory));
    // The starting directory is a requirement: without it the start ends in a fatal error.
    if (getcwd(startdirectory, sizeof(startdirectory)) == nullptr)
    {
        FatalError("Cannot read the current directory: %s\n", strerror(errno));
    }

    basepalette = static_cast<uint8_t *>(SafeMalloc(PALETTEBYTES));
    ReadPaletteLump("InitFontsAndPalette", "pal", basepalette);
    // Has to run before the loop below, while the palette still holds the 8-bit values of the
    // lump.
    MatchTextColours();
    for (int32_t i = 0; i < PALETTEBYTES; i++)
    {
        // Reduces 8-bit colour values to the 6-bit range, so 255 becomes 63. basepalette stays in
        // this form from here on.
        basepalette[i] = static_cast<uint8_t>(basepalette[i] >> 2);
    }

    smallfontdata = US_CacheFont("smallfont", PU_STATIC);
    tinyfontdata = US_CacheFont("tinyfont", PU_STATIC);
    activefont = smallfontdata;
    const int32_t lump = W_GetNumForName("menucmap");
    US_SetMenuColourMap(
        static_cast<const uint8_t *>(W_CacheLumpNum(lump, PU_STATIC, NoOpEndianConverter, 1)),
        W_LumpLength(lump));
    intensitycolour = basiccolourmap[4];
    if (!quietstartup)
    {
        printf("KV_MAIN: Fonts Initialized\n");
    }
}

// Starts a game with the default character, bypassing titles and menus. It enters GameStateLoop
// itself and so never returns to SDL_main.
void QuickStartGame()
{
    newgamestarted = 1;
    localplayerstate->character = static_cast<uint8_t>(defaultplayercharacter);
    RunState = RUN_NEW_GAME;
    GameStateLoop();
}

// Puts the local player and the shared game state back to the start of a game. NewGameState calls
// it before and after the network setup, and the demo code reaches it through democalls, so it
// must bear being repeated.
void NewGameReset()
{
    playerstate_t *ps = localplayerstate;
    ps->health = MaxHitPoints(ps);
    // A time limit game is played on a single life.
    ps->lives = timelimitmode ? 1 : 3;
    ResetLifePoints(ps);
    // The character can come from a network peer.
    if (ps->character >= NUMCHARACTERS)
    {
        FatalError("NewGameReset: character %d is not one of %" PRId32 "\n", ps->character,
                   NUMCHARACTERS);
    }
    ps->height = static_cast<int16_t>(characters[ps->character].height);
    gamestate.score = 0;
    // Outside battle the level comes from WARP, or is 0 without it. A battle keeps the level
    // already chosen and has a fixed difficulty.
    if (gamestate.battlemode == 0)
    {
        gamestate.level = warplevel;
        gamestate.difficulty = defaultdifficulty;
    }
    else
    {
        gamestate.difficulty = 3;
    }
    gamestate.bonusitems = 0;
    gamestate.leveltime = 0;
    woundless = 0;
    damagecount = 0;
    FormatScore(0);
}

// Shared by the normal exit and by fatal errors, through fatalhooks. Settings are written while
// everything is still up, and the zones go last, after the command rings and the other users of
// their memory have let go.
void StopSubsystems()
{
    // Whatever ends the program before play, the others hear it leaves.
    SayLeavingBeforePlay();
    // WriteAllSettings itself refuses until the settings were read to the end, so a fatal
    // error early in start-up never replaces the player's files with defaults.
    if (!standaloneserver || soundsetupmode)
    {
        WriteAllSettings();
    }
    StopControlClock();
    FreeCommandRings();
    MU_Close();
    SD_Close();
    IN_Close();
    CloseLogFiles();
    Z_ReleaseZones();
}

// The normal way out: fades the music, writes the statistics, closes the video, stops the
// subsystems and ends the process. The statistics come before StopSubsystems, which closes the log
// files.
void ExitProgram()
{
    MU_FadeAway(200);
    // The fade is 200 ms; a music device that never reports its end must not hold the exit.
    int32_t waitlimit = ReadGameClock() + 2 * TICRATE;
    while (MUSIC_IsFading() && ReadGameClock() < waitlimit)
    {
        WaitForNextClockTic();
    }
    LogMapStats();
    LogTileStats();
    // Closed before the message below, so that the text appears on the terminal.
    VL_CloseVideo();
    if (soundsetupmode)
    {
        printf("\nSound setup complete.\nType KORV to run the game.\n");
    }
    StopSubsystems();
    fflush(nullptr);
    exit(0);
}

// Ends the process after a segmentation fault. StopSubsystems is not called, so settings are not
// written from a state that may be damaged, and _exit skips the handlers registered for a normal
// exit.
void CrashHandler(int)
{
    static const char text[] = "OH NO OH NO KORV CRASHED!\n"
                               "Here is where:\n"
                               "Stack dump not implemented.\n";
    // Puts out what was printed earlier, so that the crash text, which bypasses stdio, comes after
    // it.
    fflush(stdout);
    ssize_t written = write(STDOUT_FILENO, text, sizeof(text) - 1);
    (void)written;
    SDL_Quit();
    _exit(1);
}

int SetDataDirectory()
{
    // Gives "./", so data files are looked for relative to the current directory.
    UL_FormatString(datadirectory, sizeof(datadirectory), ".%s", "/");
    return 0;
}

// Counts the different uniform colours among the players, since players of one colour form a team.
// A player adds to the count only if nobody before him wears his colour: colours 2, 5, 2, 2 give 2
// teams. NewGameState uses the result to accept or refuse a team game.
int CountTeams()
{
    int count = 0;
    for (int32_t i = 0; i < numplayers && i < MAXPLAYERS; i++)
    {
        bool seen = false;
        for (int32_t j = 0; j < i; j++)
        {
            if (playerstates[j].uniformcolor == playerstates[i].uniformcolor)
            {
                seen = true;
                break;
            }
        }
        if (!seen)
        {
            count++;
        }
    }
    return count;
}
