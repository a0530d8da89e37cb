// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_automap.h"
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_light.h"
#include "view/kv_scale.h"
#include "view/kv_vis.h"
#include "world/kv_setup.h"

uint8_t *shademaps = nullptr;
int32_t minshade = 0, maxshade = 0;

void PickColumnShade(const wallpost_t *)
{
}

void LoadColorMap()
{
}

void StepLightEffects()
{
}

void SetupLightLevels()
{
}

void SetLightingMode(int32_t)
{
}

void AdjustLightForArea(int32_t)
{
}

int32_t skynum = 0;

void SetupLevelPlanes()
{
}

// The level set-up already needs the real answer: the sky icon is wall-plane word 1.
bool LevelHasSky()
{
    return levelplanes[PLANE_WALLS] != nullptr && MapWord(PLANE_WALLS, 1, 0) >= 234;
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

void DrawNormalSprite(int32_t, int32_t, int32_t)
{
}

void DrawWeaponOverlay()
{
}

void CacheHudPics()
{
}

void DrawStatusBars(int32_t)
{
}

void UpdateHudClock(int32_t)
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

void ResetLifePoints(playerstate_t *)
{
}

void FormatScore(int32_t)
{
}

void FormatLives(int32_t)
{
}

void AddLifePoints(actor_t *, int32_t)
{
}

void RunAutomap(int32_t, int32_t)
{
}

int32_t fogmode = 0;
int32_t lightning = 0;

void DrawBattlePlayerList()
{
}
