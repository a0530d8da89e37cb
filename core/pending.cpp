// Functions of this subsystem that other modules already call, until their modules are built.
#include "core/kv_in.h"
#include "core/kv_main.h"
#include "core/kv_vid.h"

#include <cstdlib>

gamestate_t gamestate;
int32_t RunState = RUN_TITLES;

int32_t commandargcount = 0;
char **commandargs = nullptr;

int32_t nowaitoption, nosoundoption;
uint8_t quickstartoption, transportoption, glumfinnmode, screenshotsoption, monooption;
uint8_t mapstatsoption, tilestatsoption, pauseoption, soundsetupmode, is8250option;
uint8_t vrmode, timelimitmode, noechooption, demoexitoption, quietstartup;
uint8_t networkgame, networkmode, tedlevelmode;
int32_t consoleplayer = 0, numplayers = 1, timelimit = -1;
int32_t warplevel, maxtimelimit, transportvalues[3];

char datadirectory[8] = "./";
char startdirectory[4096];

int32_t keystate[128];
int32_t lastkeycode;

void IN_DrainKeyQueue()
{
}

void IN_ResetKeyStates()
{
}

uint16_t IN_ReadMouseButtons()
{
    return 0;
}

int32_t ReadGameClock()
{
    return 0;
}

void VL_CloseVideo()
{
}

int SDL_main(int, char **)
{
    return 0;
}

void StopSubsystems()
{
}

void ExitProgram()
{
    StopSubsystems();
    exit(0);
}

void WaitConsoleKey()
{
}

#include "core/kv_util.h"
#include "core/kv_wad.h"

lumpentry_t *lumpentries = nullptr;
int32_t numlumps = 0;
void **lumpcache = nullptr;

void W_InitFiles(const char *const *)
{
}

void W_AddLumpFile(const char *)
{
}

int32_t W_FindLump(const char *)
{
    return -1;
}

int32_t W_GetNumForName(const char *name)
{
    FatalError("W_GetNumForName: %s not found!", name);
}

int32_t W_LumpLength(int32_t)
{
    return 0;
}

const char *W_GetNameForNum(int32_t)
{
    return "";
}

void W_ReadLump(int32_t, void *)
{
}

void *W_CacheLumpNum(int32_t, int32_t, endianconverter_t, int32_t)
{
    return nullptr;
}

void *W_CacheLumpByName(const char *name, int32_t tag, endianconverter_t converter,
                        int32_t records)
{
    return W_CacheLumpNum(W_GetNumForName(name), tag, converter, records);
}

void GetUpperBaseName(const char *, char *)
{
}

void NoOpEndianConverter(void *, int32_t)
{
}

#include "core/kv_rng.h"
#include "core/kv_sqrt.h"

int32_t ApproxDistance(int32_t, int32_t)
{
    return 0;
}

int32_t ApproxAngle(int32_t, int32_t)
{
    return 0;
}

int32_t LocalRandomByte()
{
    return 0;
}
