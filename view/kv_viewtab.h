#pragma once
// The fixed tables of the 3-D view, the view window and the play screen around it.
#include <cstdint>

#include "core/kv_angle.h"
#include "core/kv_screen.h"

constexpr int32_t MAXVIEWWIDTH = 1024;
// Capacities of the "tables" lump's blocks (the sample lump holds 512 pitch values).
constexpr int32_t MAXCOLUMNANGLESOURCE = 32767;
constexpr int32_t PITCHTABLESIZE = 1024;
constexpr int32_t GAMMATABLESIZE = 512;

extern int16_t columnangle[MAXVIEWWIDTH];
extern int16_t pitchtable[PITCHTABLESIZE];
extern int32_t pitchcount;

extern const int32_t viewsizetable[NUMVIEWSIZES][2];

extern int32_t viewwidth, viewheight;
extern int32_t viewcenterx, viewcentery, viewcenteryfrac;
extern int32_t pitchscale;
extern int32_t viewoffset;
// The window's place on the screen (viewoffset as a column and a row).
extern int32_t viewleft, viewtop;
extern int32_t focalwidth;
extern int32_t projscale;
extern uint32_t wallheightscale;
extern int32_t weaponscale;

void InitViewTables();
// A size the build does not have is fatal; callers with outside values clamp first.
void SetViewSize(int32_t size);
// The play window of a view size, placed as SetViewSize places it, without changing anything.
struct playwindow_t
{
    int32_t left, top, width, height;
};
playwindow_t PlayWindowOfSize(int32_t size, bool killsbar);
int32_t ClampViewSize(int32_t size);
void ResetFocalWidth();
void SetFocalWidthOffset(int32_t offset);
void CalcProjection();
void BuildColumnAngles();
void DrawPlayScreen(uint8_t render);
void DrawSmallViewText();
