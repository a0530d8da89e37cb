// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_cast.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_ray.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"

int32_t sintable[SINTABLESIZE];
int32_t *costable = sintable + FINEANGLES / 4;
int16_t columnangle[MAXVIEWWIDTH];
int32_t viewwidth = 0, viewheight = 0;
int32_t viewcenterx = 0, viewcentery = 0, viewcenteryfrac = 0;
int32_t viewoffset = 0;
int32_t projscale = 0;
uint32_t wallheightscale = 0;

wallpost_t wallposts[MAXVIEWWIDTH + 1];
uint8_t tilevisible[MAPSIZE][MAPSIZE];
uint8_t mapseen[MAPSIZE][MAPSIZE];

int32_t viewx = 0, viewy = 0;
int32_t viewz = 0, steadyviewz = 0;
int32_t viewangle = 0;
int32_t viewsin = 0, viewcos = 0;
int32_t elapsedtics = 0;

const uint8_t identityshade[256] = {
#define ROW16(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, \
                 n + 12, n + 13, n + 14, n + 15
    ROW16(0),   ROW16(16),  ROW16(32),  ROW16(48),  ROW16(64),  ROW16(80),  ROW16(96),  ROW16(112),
    ROW16(128), ROW16(144), ROW16(160), ROW16(176), ROW16(192), ROW16(208), ROW16(224), ROW16(240),
#undef ROW16
};
const uint8_t *currentshade = identityshade;

void RenderFrame()
{
}

void WaitForTics()
{
}

void DrawPlayScreen(uint8_t)
{
}

void CacheHudPics()
{
}
