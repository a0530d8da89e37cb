// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_automap.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_hudstat.h"
#include "view/kv_scale.h"
#include "view/kv_vis.h"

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


void DrawBattlePlayerList()
{
}
