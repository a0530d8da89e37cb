// Functions and data of the 3-D view that other modules already use, until their modules are
// built.
#include "view/kv_frame.h"
#include "view/kv_light.h"
#include "view/kv_ray.h"
#include "view/kv_scale.h"
#include "view/kv_viewtab.h"
#include "view/kv_vis.h"
#include "view/kv_wall.h"

int32_t elapsedtics = 0;
int32_t viewdetailshift = 0;
int32_t flickerlevel = 0;
int32_t viewx = 0, viewy = 0, viewz = 0, steadyviewz = 0;
int32_t viewangle = 0, viewsin = 0, viewcos = 0;
int32_t renderstage = 0;

uint8_t *shademaps = nullptr;
int32_t minshade = 0, maxshade = 0;
uint8_t *specialmaps = nullptr;
uint8_t *playercolormaps[NUMPLAYERCOLORS];

int32_t viewwidth = 0, viewheight = 0;
int32_t viewcenterx = 0, viewcentery = 0, viewcenteryfrac = 0;
int32_t projscale = 0;
uint32_t wallheightscale = 0;
int32_t weaponscale = 0;

wallpost_t wallposts[MAXVIEWWIDTH + 1];
uint8_t tilevisible[MAPSIZE][MAPSIZE];
uint8_t mapseen[MAPSIZE][MAPSIZE];

void RenderFrame()
{
}

void WaitForTics()
{
}

// Full brightness, so that sprites drawn before the light module exists read a real row.
void PickSpriteShade(int32_t, int32_t, visobj_t *v, int32_t, uint32_t)
{
    v->shade = shademaps + 16 * 256;
}

void PickRemappedSpriteShade(int32_t, int32_t, visobj_t *v, int32_t, int32_t, uint32_t)
{
    v->shade = shademaps + 16 * 256;
}

void PickWeaponShade()
{
    currentshade = shademaps + 16 * 256;
}

void PickPostShade(int32_t)
{
    currentshade = shademaps + 16 * 256;
}

bool ProjectWallSegment(int32_t, int32_t, int32_t, int32_t, visobj_t *)
{
    return false;
}
