// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_floor.h"
#include "view/kv_frame.h"
#include "view/kv_hud.h"
#include "view/kv_light.h"
#include "view/kv_ray.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "world/kv_setup.h"

int32_t elapsedtics = 0;

uint8_t *shademaps = nullptr;
int32_t minshade = 0, maxshade = 0;

void RenderFrame()
{
}

void WaitForTics()
{
}

uint8_t mapseen[MAPSIZE][MAPSIZE];

void SetupLevelPlanes()
{
}

// The level set-up already needs the real answer: the sky icon is wall-plane word 1.
bool LevelHasSky()
{
    return levelplanes[PLANE_WALLS] != nullptr && MapWord(PLANE_WALLS, 1, 0) >= 234;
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

void DrawPlayScreen(uint8_t)
{
}

void CacheHudPics()
{
}

int32_t fogmode = 0;

uint8_t tilevisible[MAPSIZE][MAPSIZE];

int32_t sintable[FINEANGLES + 512];
int32_t *costable = sintable + 512;

int32_t lightning = 0;

void DrawBattlePlayerList()
{
}

void DrawNormalSprite(int32_t, int32_t, int32_t)
{
}
