// Functions of this subsystem that other modules already call, until their modules are built.
#include "core/kv_main.h"
#include "core/kv_util.h"

#include <cstdlib>

gamestate_t gamestate;
int32_t RunState = RUN_TITLES;
uint8_t newgamestarted = 0;

int32_t commandargcount = 0;
char **commandargs = nullptr;

int32_t nowaitoption, nosoundoption;
uint8_t quickstartoption, transportoption, glumfinnmode, screenshotsoption, monooption;
uint8_t mapstatsoption, tilestatsoption, pauseoption, soundsetupmode, is8250option;
uint8_t vrmode, timelimitmode, noechooption, demoexitoption, quietstartup;
uint8_t networkgame, networkmode, tedlevelmode;
// The battle menus treat player 0 as the master and fewer than two players as playing alone, so
// these starting values describe a single player who makes the choices.
int32_t consoleplayer = 0, numplayers = 1, timelimit = -1;
int32_t warplevel, maxtimelimit, transportvalues[3];

char datadirectory[8] = "./";
char startdirectory[4096];

int SDL_main(int, char **)
{
    return 0;
}

void StopSubsystems()
{
}

void ExitProgram()
{
    // Has to come before exit, which runs the registered exit handlers and static destructors and
    // never returns here.
    StopSubsystems();
    exit(0);
}

void WaitConsoleKey()
{
}

#include "core/kv_loop.h"

uint8_t levelfirstframe = 0;
