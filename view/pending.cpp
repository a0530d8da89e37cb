// Functions of the 3-D view that other modules already call, until their modules are built.
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_light.h"
#include "view/kv_scale.h"
#include "view/kv_vis.h"

uint8_t *shademaps = nullptr;
int32_t minshade = 0, maxshade = 0;

void PickColumnShade(const wallpost_t *)
{
}

void ClearViewToFlatColours()
{
}

void DrawFloorAndCeiling()
{
}

void CollectAndDrawSprites()
{
}

void DrawWeaponShape(int32_t, int32_t, int32_t)
{
}

void DrawOverlayShape(int32_t, int32_t, int32_t)
{
}

void DrawFullViewShape(int32_t)
{
}

void DrawWeaponOverlay()
{
}

void DrawStatusBars(int32_t)
{
}

void DrawInViewHealthAmmo()
{
}

void DrawPauseOverlay()
{
}

void DrawHudText(int32_t, int32_t, const char *, int32_t)
{
}
