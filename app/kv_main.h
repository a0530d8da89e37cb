#pragma once
// The program: start-up, options and the shutdown paths.
#include "core/kv_gamestate.h"

// The program entry; ends through ExitProgram, FatalError or an exit of its own.
int SDL_main(int argc, char **argv);
// Fills the tables through which the floors below call up: the fatal-error report and
// shutdown, the play frame of a fade, the menu calls of the line editors and the jukebox.
void InstallProgramHooks();
void StartupBanner();
void ParseCommandLine();
void ListLumpFiles();
void InitFontsAndPalette();
[[noreturn]] void QuickStartGame();
void NewGameReset();
void StopSubsystems();
[[noreturn]] void ExitProgram();
[[noreturn]] void CrashHandler(int signal);
int SetDataDirectory();
// Distinct uniform colours among the first numplayers players.
int CountTeams();
