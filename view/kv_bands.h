#pragma once
// Rows of the view drawn by several threads at once. A band of rows is drawn whole by one
// thread and no two bands share a pixel, so the page comes out the same whichever thread draws
// which band, and the same as with one thread.
#include <cstdint>

// Rows per band: a band's lines stay in the cache while a pass runs across it.
constexpr int32_t BANDROWS = 16;

// Work, in pixels drawn or looked at, that a pass must have for each sleeping thread it wakes:
// below it a thread costs more in its waking than it draws. Threads awake draw any pass.
constexpr int32_t WORKPERTHREAD = 40960;
// Sets that work; 0 goes back to WORKPERTHREAD (1 splits every pass of two bands or more).
void SetDrawingWorkPerThread(int32_t work);

// Calls draw(first, end) once for every band [first, end) of rows 0..rows-1, on this thread,
// the drawing threads awake and as many sleeping ones as work (pixels drawn or looked at) keeps
// busy, and returns when every band is drawn. draw touches nothing but its own rows of the page
// and what no other band writes.
void DrawBands(int32_t rows, int32_t work, void (*draw)(int32_t first, int32_t end));

// Between these two the drawing threads look for the next pass for a moment after each one;
// outside them they sleep as soon as a pass is drawn, until the next pass or frame wakes them.
// A frame wakes as it opens the threads the last frame's passes woke. Frames that come one on
// another faster than a wake-up are looked for between them too.
void StartDrawingFrame();
void EndDrawingFrame();

// Threads that draw, this one included: KORV_RENDER_THREADS when set (1 draws everything on
// this thread), else the processors this process may run on, at most 8.
int32_t DrawingThreads();
// The same for a setting (null when unset) and a count of processors.
int32_t DrawingThreadsFor(const char *setting, int32_t processors);
// The processors this thread may run on: its affinity mask, as taskset or a container sets it.
int32_t AllowedProcessors();
// Ends the drawing threads; the next pass that needs them starts them again.
void StopDrawingThreads();
// Sets the count DrawingThreads gives; 0 goes back to the setting or the processors.
void SetDrawingThreads(int32_t n);

// Drawing threads asleep with no pass waking them, and the times since they started that one of
// them looked for a pass while no frame was open (at the game's pace it then sleeps at once).
int32_t SleepingDrawingThreads();
uint64_t PassLooksOutsideFrames();
// The times a drawing thread was woken by a frame as it opened.
uint64_t ThreadsWokenByFrames();
