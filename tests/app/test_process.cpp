#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "actors/kv_actor.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "input_fixture.h"
#include "kv_fakeclock.h"
#include "kv_testarchive.h"
#include "kv_testsupport.h"
#include "play/kv_playr.h"
#include "program_fixture.h"
#include "view/kv_automap.h"
#include "view/kv_frame.h"

namespace
{
const char *const helptext =
    "Korvane\n\n"
    "COMMAND LINE PARAMETERS\n"
    "   SPACEBALL  - Enable check for Spaceball.\n"
    "   NOJOYS     - Disable check for joystick.\n"
    "   NOMOUSE    - Disable check for mouse.\n"
    "   CYBERMAN   - Enable check for Cyberman.\n"
    "   ASSASSIN   - Enable check for Wingman Assassin.\n"
    "   VER        - Version number.\n"
    "   MAPSTATS   - Dump Map statistics to ERROR.\n"
    "   TILESTATS  - Dump Tile statistics to ERROR.\n"
    "   MONO       - Enable mono-monitor support.\n"
    "   SCREENSHOTS- Clean screen capture for shots.\n"
    "   PAUSE      - Pauses startup screen information.\n"
    "   SOUNDSETUP - Setup sound for KORV\n"
    "   ENABLEVR   - Enable VR helmet input devices\n"
    "   NOECHO     - Turn off sound reverb\n"
    "   DEMOEXIT   - Exit program when demo is terminated\n"
    "   WARP       - Warp to specific KORV level\n"
    "                next paramater is level to start on\n"
    "   TIMELIMIT  - Play KORV in time limit mode\n"
    "                next paramater is time in seconds\n"
    "   MAXTIMELIMIT - Maximimum time to count down from\n"
    "                next paramater is time in seconds\n"
    "   GLUMFINN   - ?\n"
    "   NOW        - Start a new game at once, without the titles\n"
    "   NOWAIT     - Skip the titles the first time: start at the main menu\n"
    "   NOSOUND    - No music and no sound effects\n"
    "   QUIET      - No start-up lines for the words that follow\n"
    "   FILE       - Read a lump file before the game's own; its lumps win\n"
    "                next parameter is the file name (also FILE1, FILE2)\n"
    "   NET        - Join the network game of the running network driver\n";

bool Exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Each appears in this order in a full start-up.
const char *const startuplines[] = {
    "Z_INIT: ",
    "IN_Startup: ",
    "    Adding ashfall.wad.\n",
    "    Adding remote1.kvs.\n",
    "W_Wad: Wad Manager Started NUMLUMPS=",
    "MU_Startup: ",
    "SD_SetupFXCard: ",
    "SD_Startup: ",
    "KV_MAIN: Fonts Initialized\n",
};
} // namespace

TEST(Program, HelpAndVersionPrintTheirTextsAndExitWithZero)
{
    TempDir dir;
    programrun_t help = RunProgram(dir.path, {"HELP"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, std::string(bannertext) + helptext);
    programrun_t version = RunProgram(dir.path, {"VER"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string(bannertext) + "Korvane\nCD Version 1.4\n");
    // Nothing was started, so nothing was written.
    EXPECT_FALSE(Exists(dir.File("config.kor")));
}

TEST(Program, StartsEverySubsystemAndLeavesAtTheTitles)
{
    TempDir dir;
    LinkSampleData(dir.path);
    programrun_t run = RunProgram(dir.path, {"NOWAIT", "DEMOEXIT"});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    size_t at = 0;
    for (const char *line : startuplines)
    {
        size_t found = run.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(run.output.find("unable to initialize"), std::string::npos) << run.output;
    // The orderly exit writes the settings.
    for (const char *name : {"config.kor", "sound.kor", "battle.kor"})
    {
        EXPECT_TRUE(Exists(dir.File(name))) << name;
    }
}

TEST(Program, WithoutLumpFilesItFailsWithTheLumpManagersMessage)
{
    TempDir dir;
    programrun_t run = RunProgram(dir.path, {"NOWAIT", "DEMOEXIT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("W_InitFiles: no files found"), std::string::npos) << run.output;
}

// A modder's lump file whose sprite or weapon markers cannot hold the shapes counted from them
// ends the start-up with a line that names it, before any of the game's own lumps is read.
TEST(Program, AModWhoseMarkersCannotHoldTheShapesEndsTheStartUpNamingIt)
{
    std::vector<MkLump> sprite;
    for (const MkLump &lump : SampleArchiveLumps())
    {
        if (lump.name == "LWGSHOO1")
        {
            sprite.push_back(lump);
        }
    }
    ASSERT_EQ(sprite.size(), 1u);
    const struct
    {
        std::vector<MkLump> lumps;
        const char *said;
    } cases[] = {
        {{{"SHAPSTRT", {}}}, "The sprite markers are SHAPSTRT of mod.wad and SHAPSTOP of"},
        {{{"SHAPSTOP", {}}}, "and SHAPSTOP of mod.wad: a lump file that gives one gives both"},
        {{{"GUNSTART", {}}}, "The weapon frames counted from GUNSTART of mod.wad (lumps 1 to 92)"},
        {{{"SHAPSTRT", {}}, {"SHAPSTOP", {}}},
         "SHAPSTRT and SHAPSTOP of mod.wad leave room for 0 of the game's 2888 sprites"},
        {{{"SHAPSTRT", {}}, sprite[0], {"SHAPSTOP", {}}},
         "SHAPSTRT and SHAPSTOP of mod.wad leave room for 1 of the game's 2888 sprites"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.said);
        TempDir dir;
        LinkSampleData(dir.path);
        WriteTestArchive(dir, "mod.wad", c.lumps);
        programrun_t run = RunProgram(dir.path, {"file", "mod.wad", "NOW"});
        EXPECT_EQ(run.status, 1) << run.output << run.errors;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("KV_MAIN: Fonts Initialized"), std::string::npos) << run.output;
    }
}

// Read to the end, the settings go back as they were read.
TEST(Program, FatalErrorAfterTheSettingsKeepsThePlayersValues)
{
    TempDir dir;
    const std::string config =
        ReadTextFile(std::string(KORV_SOURCE_DIR) + "/tests/core/golden/config.kor");
    ASSERT_FALSE(config.empty());
    WriteTextFile(dir.File("config.kor"), config);
    programrun_t run = RunProgram(dir.path, {"NOWAIT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadTextFile(dir.File("config.kor")), config);
}

TEST(Program, FatalErrorBeforeTheSettingsWritesNone)
{
    TempDir dir;
    LinkSampleData(dir.path);
    WriteTextFile(dir.File("config.kor"), "; the player's own file\nVersion 14\nViewSize 3\n");
    programrun_t run = RunProgram(dir.path, {"net"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("No network driver"), std::string::npos) << run.output;
    EXPECT_EQ(ReadTextFile(dir.File("config.kor")),
              "; the player's own file\nVersion 14\nViewSize 3\n");
    EXPECT_FALSE(Exists(dir.File("sound.kor")));
    EXPECT_FALSE(Exists(dir.File("battle.kor")));
}

namespace
{
// The clock of the quit run: it moves on with every read and sleep, and once the screen is
// open it puts a quit event in the queue, as closing the window would.
bool quitpushed = false;

void QuitClock()
{
    if (!quitpushed && SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        SDL_Event event;
        memset(&event, 0, sizeof(event));
        event.type = SDL_QUIT;
        quitpushed = SDL_PushEvent(&event) == 0;
    }
    fakeclock.now++;
}
} // namespace

TEST(Program, QuitEventExitsWith42WithoutWritingTheSettings)
{
    TempDir dir;
    LinkSampleData(dir.path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (chdir(dir.path.c_str()) != 0)
        {
            _exit(127);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StartFakeClock();
        fakeclock.onread = QuitClock;
        SetCommandLine({"korv", "QUIET", "DEMOEXIT"});
        SDL_main(commandargcount, commandargs);
        _exit(126);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    for (const char *name : {"config.kor", "sound.kor", "battle.kor", "scores.kor"})
    {
        EXPECT_FALSE(Exists(dir.File(name))) << name;
    }
}

TEST(Program, WithoutAnAudioDeviceItSaysSoAndStartsSilent)
{
    TempDir dir;
    LinkSampleData(dir.path);
    programoptions_t options;
    options.environment = {"SDL_AUDIODRIVER=nosuch"};
    programrun_t run = RunProgram(dir.path, {"NOWAIT", "DEMOEXIT"}, options);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("No audio device ("), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("KV_MAIN: Fonts Initialized\n"), std::string::npos);
    // Nothing the player could choose would help: no sound set-up instead of the game.
    EXPECT_EQ(run.output.find("unable to initialize"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Sound setup complete"), std::string::npos) << run.output;
    // The card of the settings stays for a machine with sound.
    const std::string sound = ReadTextFile(dir.File("sound.kor"));
    EXPECT_NE(sound.find("FXMode             6"), std::string::npos) << sound;
    EXPECT_NE(sound.find("MusicMode          6"), std::string::npos) << sound;
}

// Into a pipe, each line is written when printed: a killed program has still said it.
TEST(Program, ItsNoticesReachAPipeAtOnceAndSurviveAKill)
{
    TempDir dir;
    LinkSampleData(dir.path);
    programoptions_t options;
    options.environment = {"SDL_AUDIODRIVER=nosuch"};
    // Killed once the start-up has said its last line: what it said before must be there.
    options.signal = SIGKILL;
    options.signalafteroutput = "KV_VIEW: Colormaps Initialized\n";
    programrun_t run = RunProgram(dir.path, {"NOWAIT", "BOGUS"}, options);
    EXPECT_NE(run.output.find("No audio device ("), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unknown option ignored: BOGUS\n"), std::string::npos) << run.output;
}

// No NOWAIT: the titles and one pass of the attract loop run by themselves, with no sound to
// wait for and no key, and DEMOEXIT then ends the program; a hang is killed at the run's limit
// and fails. Their waits are long, so the clock runs faster.
TEST(Program, WithoutSoundOrKeysTheTitlesAndAttractLoopRunThroughToTheExit)
{
    TempDir dir;
    LinkSampleData(dir.path);
    programoptions_t options;
    options.environment = {"SDL_AUDIODRIVER=nosuch"};
    options.clockspeed = 16;
    programrun_t run = RunProgram(dir.path, {"DEMOEXIT"}, options);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("KV_MAIN: Fonts Initialized\n"), std::string::npos);
}

// What a player typed and the game could not take is said on standard output, and the game
// goes on without it: a lump file that cannot be opened (his mod is not loaded), a level to
// start on that no level file holds (the new game starts on the first; a time limit of one
// second with no longest countdown ends it at once, and the program with it).
TEST(Program, ALumpFileItCannotOpenAndAWarpOutsideTheLevelsAreSaidAndPassedOver)
{
    struct
    {
        std::vector<std::string> args;
        std::vector<std::string> said;
    } const cases[] = {
        {{"file", "nosuch.wad", "file2", "gone.lmp", "NOWAIT", "DEMOEXIT"},
         {"file nosuch.wad ignored: No such file or directory\n",
          "file2 gone.lmp ignored: No such file or directory\n"}},
        {{"file1", "remote1.kvs", "NOWAIT", "DEMOEXIT"}, {"    Adding remote1.kvs.\n"}},
        {{"WARP", "0", "NOW", "TIMELIMIT", "1"}, {"WARP 0 ignored: the level must be 1..100\n"}},
        {{"WARP", "101", "NOW", "TIMELIMIT", "1"},
         {"WARP 101 ignored: the level must be 1..100\n"}},
        // The sample level file holds ten levels.
        {{"WARP", "10", "NOW", "TIMELIMIT", "1"}, {}},
        {{"WARP", "11", "NOW", "TIMELIMIT", "1"},
         {"WARP 11 ignored: level 11 is not in the level file ASHFALL.KVL\n"}},
        {{"WARP", "100", "NOW", "TIMELIMIT", "1"},
         {"WARP 100 ignored: level 100 is not in the level file ASHFALL.KVL\n"}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.args[1]);
        TempDir dir;
        LinkSampleData(dir.path);
        programoptions_t options;
        options.environment = {"SDL_AUDIODRIVER=nosuch"};
        options.clockspeed = 16;
        programrun_t run = RunProgram(dir.path, c.args, options);
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        size_t ignored = 0;
        for (const std::string &line : c.said)
        {
            EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
            ignored += line.find(" ignored: ") != std::string::npos ? 1 : 0;
        }
        size_t lines = 0;
        for (size_t at = run.output.find(" ignored: "); at != std::string::npos;
             at = run.output.find(" ignored: ", at + 1))
        {
            lines++;
        }
        EXPECT_EQ(lines, ignored) << run.output;
    }
}

TEST(Program, TermAndInterruptSignalsEndItThroughTheOrderlyExit)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        TempDir dir;
        LinkSampleData(dir.path);
        programoptions_t options;
        options.signal = signal;
        options.signalafteroutput = "KV_VIEW: Colormaps Initialized\n";
        options.signalafterseconds = 1;
        programrun_t run = RunProgram(dir.path, {"NOW"}, options);
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        EXPECT_GE(run.secondsaftersignal, 0);
        // Only that it ends: a loaded machine may take seconds to reach a poll; the fake-clock
        // test below pins how soon play answers.
        EXPECT_LT(run.secondsaftersignal, 30.0);
        for (const char *name : {"config.kor", "sound.kor", "battle.kor"})
        {
            EXPECT_TRUE(Exists(dir.File(name))) << name;
        }
    }
}

namespace
{
// The clock of the signalled run: it moves on with every read and sleep, and once the first
// frame of a level is drawn it sends the program a SIGTERM. The exit checks the time since.
bool signalsent = false;
uint32_t signalledat = 0;

void SignalInPlayClock()
{
    fakeclock.now++;
    if (!signalsent && RunState == RUN_PLAYING && localplayer != nullptr && !levelfirstframe)
    {
        signalsent = true;
        signalledat = fakeclock.now;
        raise(SIGTERM);
    }
}

void ExitWithinASecondOfTheSignal()
{
    if (!signalsent || fakeclock.now - signalledat > 1000)
    {
        _exit(3);
    }
}
} // namespace

TEST(Program, TermSignalInPlayEndsItWithinASecond)
{
    TempDir dir;
    LinkSampleData(dir.path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (chdir(dir.path.c_str()) != 0)
        {
            _exit(127);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Silent: a song's fade on the way out runs on the mixer's real time, not this clock.
        setenv("SDL_AUDIODRIVER", "nosuch", 1);
        StartFakeClock();
        fakeclock.onread = SignalInPlayClock;
        atexit(ExitWithinASecondOfTheSignal);
        // A signal nobody notices would leave the game running for ever.
        alarm(60);
        SetCommandLine({"korv", "QUIET", "NOW"});
        SDL_main(commandargcount, commandargs);
        _exit(126);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status))
        << "killed: the signal was never noticed, or the quit path never ended";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: more than a second of play passed";
    for (const char *name : {"config.kor", "sound.kor", "battle.kor", "scores.kor"})
    {
        EXPECT_TRUE(Exists(dir.File(name))) << name;
    }
}

TEST(Program, FatalErrorPrintsThePlayerWhileHeExists)
{
    InstallProgramHooks();
    fatalhooks.stopsubsystems = nullptr;
    actor_t player = {};
    player.x = 0x1A0000;
    player.y = 0x28000;
    player.angle = -1; // printed sign-extended
    localplayer = &player;
    gamestate.episode = 3;
    gamestate.level = 17;
    EXPECT_FATAL(FatalError("Stuck"), "^Stuck \nPlayer X     = 1a0000\nPlayer Y     = 28000\n"
                                      "Player Angle = ffffffff\n\nEpisode      = 3\n"
                                      "Area         = 2\n$");
    localplayer = nullptr;
}

// The automap's mouse and joystick are the menu's: start-up gives the map the menu's reader of
// them, and a move and a button of the mouse reach the map's controls.
TEST(Program, StartUpGivesTheAutomapTheMenusMouseAndJoystick)
{
    StartTestInput();
    InstallProgramHooks();
    ASSERT_NE(automapcalls.mergecontrols, nullptr);
    const uint8_t keptpresent = mousepresent, keptenabled = mouseenabled;
    mousepresent = 1;
    mouseenabled = 1;
    PushMouseMotion(0, 0, 240, 0);
    PushMouseButton(SDL_BUTTON_RIGHT, true);
    inputsample_t sample = {};
    sample.dir = 8; // none
    automapcalls.mergecontrols(&sample);
    EXPECT_EQ(sample.dir, 2) << "east";
    EXPECT_EQ(sample.button[1], 1);
    EXPECT_EQ(sample.button[0], 0);
    mousepresent = keptpresent;
    mouseenabled = keptenabled;
    StopTestInput();
}

// The sound set-up waits in its menus for the player; a quit signal there ends it through the
// orderly exit without keeping its changes, so the player's sound file stays.
TEST(Program, SoundSetUpEndsTheProgramWithoutSavingItsChanges)
{
    TempDir dir;
    LinkSampleData(dir.path);
    const std::string sound =
        ReadTextFile(std::string(KORV_SOURCE_DIR) + "/tests/core/golden/sound.kor");
    ASSERT_FALSE(sound.empty());
    WriteTextFile(dir.File("sound.kor"), sound);
    programoptions_t options;
    options.signal = SIGTERM;
    options.signalafteroutput = "KV_VIEW: Colormaps Initialized\n";
    options.signalafterseconds = 1;
    programrun_t run = RunProgram(dir.path, {"SOUNDSETUP"}, options);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_GE(run.secondsaftersignal, 0) << "it ended before the signal";
    EXPECT_NE(run.output.find("\nSound setup complete.\nType KORV to run the game.\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadTextFile(dir.File("sound.kor")), sound);
    EXPECT_TRUE(Exists(dir.File("config.kor")));
}
