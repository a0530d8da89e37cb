#pragma once
// The automap.
#include <cstdint>

#include "core/kv_in.h"

void RunAutomap(int32_t tilex, int32_t tiley);

// What the automap calls in the floors above, filled at start-up; null is skipped.
struct automapcalls_t
{
    // A picture of the page on display: Caps Lock with C for IFF, with X for PCX.
    void (*screenshot)(bool lbm);
    // The mouse's or the joystick's part of the menu controls, over the keyboard's sample.
    void (*mergecontrols)(inputsample_t *sample);
};
extern automapcalls_t automapcalls;

struct actor_t;
struct door_t;
struct maskedwall_t;
struct pushwall_t;
struct static_t;

// Zoom 0..5 (5 the whole map), and the background's basic colour 0..15; both kept for the run.
extern int32_t automapzoom;
extern int32_t automapcolour;
// Tile size in pixels and tiles across and down at the zoom in use.
extern int32_t automaptilesize, automapacross, automapdown;

void RevealWholeMap();
void EnterAutomap();
void LeaveAutomap();
void SetAutomapZoom(int32_t zoom);
// Keeps the window's centre where it is; x and y are the 16.16 tile origin of the window.
void ChangeAutomapZoom(int32_t *x, int32_t *y, int32_t zoom);
void DrawMapTiles(int32_t x, int32_t y);
void DrawAutomapTitle();
void DrawFullMap();
void DrawFullMapBackground();
void FixMapSeenEdges();

void DrawMapWallTile(int32_t col, int32_t row, int32_t lump);
void DrawMapAnimatedWall(int32_t col, int32_t row, int32_t slot);
void DrawMapSkyTile(int32_t col, int32_t row);
void DrawMapDoor(int32_t col, int32_t row, const door_t *door);
void DrawMapMaskedWall(int32_t col, int32_t row, const maskedwall_t *wall);
void DrawMapPushWall(int32_t col, int32_t row, const pushwall_t *wall);
void DrawMapActor(int32_t col, int32_t row, const actor_t *actor);
void DrawMapStatic(int32_t col, int32_t row, const static_t *stat);
void DrawMapShape(int32_t col, int32_t row, int32_t lump, bool translucent);
void DrawMapPlayer(int32_t col, int32_t row);
void DrawMapArrow(int32_t col, int32_t row, int32_t direction);
