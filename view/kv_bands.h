#pragma once
// Rows of the view drawn by several threads at once. A band of rows is drawn whole by one
// thread and no two bands share a pixel, so the page comes out the same whichever thread draws
// which band, and the same as with one thread.
#include <cstdint>

// Rows per band: a band's lines stay in the cache while a pass runs across it.
constexpr int32_t BANDROWS = 16;

// Calls draw(first, end) once for every band [first, end) of rows 0..rows-1, on this thread
// and on the drawing threads, and returns when every band is drawn. draw touches nothing but
// its own rows of the page and what no other band writes.
void DrawBands(int32_t rows, void (*draw)(int32_t first, int32_t end));

// Threads that draw, this one included: KORV_RENDER_THREADS when set (1 draws everything on
// this thread), else the processors there are, at most 8.
int32_t DrawingThreads();
// Ends the drawing threads; the next pass that needs them starts them again.
void StopDrawingThreads();
// Sets the count DrawingThreads gives; 0 goes back to the setting or the processors.
void SetDrawingThreads(int32_t n);
