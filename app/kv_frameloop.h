#pragma once
// The frame and tic loops of a level being played.
#include <cstdint>

// While set, paused frames show the 3-D view; else the screen saver runs.
extern uint8_t screensaverarmed;
// The unpause command's end of a screen saver that ran; the control panel's look at it and its
// arming again as the panel is left.
void EndPausedScreenSaver();
bool ScreenSaverRan();
void ArmScreenSaver();

// Called after every world tic when set: the window of the determinism checks and the
// benchmark on the running world.
extern void (*afterworldtic)();

void ResetLevelClock();
void FrameLoop();
void WorldTicUpdate();
void PausedTicLoop();
