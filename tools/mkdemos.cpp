// mkdemos DATADIR: records the attract demos of the sample data, demo1_V.dmo to demo4_V.dmo
// for each violence level V, with the engine's own world code on a clock that steps a frame
// per wait: the same engine and script always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/kv_frameloop.h"
#include "app/kv_gameloop.h"
#include "app/kv_main.h"
#include "core/kv_clock.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_vid.h"
#include "core/kv_zone.h"
#include "play/kv_cmd.h"
#include "play/kv_demo.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "view/kv_shade.h"
#include "view/kv_viewtab.h"

namespace
{
// A few hundred tics a demo keeps the build step cheap; ten tics a frame, as many as a
// recording allows, keeps the frames few.
constexpr int32_t DEMOTICS = 420;
constexpr int32_t TICSPERFRAME = 10;

struct scriptkey_t
{
    int32_t from, to;
    uint8_t scancode;
};

// The scripted player: walks, looks about, runs and shoots.
constexpr scriptkey_t script[] = {
    {21, 90, sc_UpArrow},   {60, 80, sc_LeftArrow},   {100, 130, sc_Control},
    {120, 200, sc_UpArrow}, {140, 160, sc_RShift},    {170, 190, sc_RightArrow},
    {210, 240, sc_Period},  {250, 330, sc_UpArrow},   {260, 275, sc_RightArrow},
    {290, 310, sc_Control}, {330, 350, sc_LeftArrow}, {350, 410, sc_UpArrow},
    {380, 400, sc_Control},
};

uint32_t nowms = 0;
int32_t worldtics = 0;

void HoldScriptKeys(int32_t tic)
{
    for (const scriptkey_t &key : script)
    {
        keystate[key.scancode] = eventkeystate[key.scancode] = 0;
    }
    for (const scriptkey_t &key : script)
    {
        if (tic >= key.from && tic < key.to)
        {
            keystate[key.scancode] = eventkeystate[key.scancode] = 1;
        }
    }
}

uint32_t ReadScriptClock()
{
    return nowms;
}

// Every wait ends after exactly a frame's tics.
void SleepScriptClock(uint32_t)
{
    const int32_t tic = ReadGameClock() + TICSPERFRAME;
    SetGameClock(tic);
    HoldScriptKeys(tic);
}

void CountWorldTic()
{
    if (++worldtics >= DEMOTICS && RunState == RUN_PLAYING)
    {
        RunState = RUN_DEMO_DONE;
    }
}

void RecordOne(int32_t number, int32_t violence)
{
    gamestate.violence = violence;
    gamestate.level = number - 1;
    gamestate.difficulty = 1;
    SetGameClock(0);
    HoldScriptKeys(0);
    worldtics = 0;
    RunState = RUN_RECORD_DEMO;
    RunGameStateTurn();
    // The level's frames until the tics are in, or a death or the level's end comes first.
    if (RunState == RUN_PLAYING)
    {
        RunGameStateTurn();
    }
    if (demorecording)
    {
        SaveDemo(number);
    }
    FreeDemo();
    memset(keystate, 0, sizeof(keystate));
    memset(eventkeystate, 0, sizeof(eventkeystate));
    RunState = RUN_DEMO_DONE;
    RunGameStateTurn();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: mkdemos DATADIR\n");
        return 2;
    }
    if (chdir(argv[1]) != 0)
    {
        perror(argv[1]);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetClockSource(ReadScriptClock, SleepScriptClock);
    InstallProgramHooks();
    gamestate.version = GAMESTATEVERSION;
    gamestate.edition = GAMEEDITION;
    gamestate.randomindex = -1;
    commandringbytes = (numplayers + 1) * CommandSlotSize() * COMMANDRINGSLOTS;
    Z_StartZones(50000, 1000000);
    IN_Startup();
    InitCommandRings();
    ListLumpFiles();
    InitViewTables();
    InitFontsAndPalette();
    InitMessageSystem();
    LoadColorMap();
    localplayerstate = &playerstates[consoleplayer];
    VL_SetupScreen();
    SetViewSize(8);
    afterworldtic = CountWorldTic;
    for (int32_t violence = 0; violence < 4; violence++)
    {
        for (int32_t number = 1; number <= NUMDEMOS; number++)
        {
            RecordOne(number, violence);
        }
    }
    afterworldtic = nullptr;
    return 0;
}
