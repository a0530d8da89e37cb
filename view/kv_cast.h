#pragma once
// The ray caster: the first solid wall face of every view column, and what the rays saw.
#include <cstdint>

#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"

struct wallpost_t
{
    int32_t tile;    // tilex * 128 + tiley of the face
    int32_t height;  // wallheightscale / depth; larger is nearer
    int32_t top;     // first view row drawn
    int32_t bottom;  // last view row drawn
    int32_t texture; // 0..0xFFFF across the face
    int32_t lump;
    int32_t kind;  // 0 crossed in y, 1 in x; 2 and 3 the same for a push wall
    int32_t upper; // 0 nothing, -1 sky, else the lump above the first floor
};

// One post per column and a guard post, so that column viewwidth may be cast.
extern wallpost_t wallposts[MAXVIEWWIDTH + 1];

extern int32_t raydirx0, raydiry0;
extern int32_t raydirx, raydiry;
// In per-tile-array index units: +-128 and +-1.
extern int32_t xtilestep, ytilestep;
extern int32_t rayhitx, rayhity;

void CastWallRays();
void CastCoarseRays();
void CastRay(int32_t column);
void RecordWallHit(int32_t column, int32_t side, int32_t tilex, int32_t tiley);
int32_t InterceptHeight();
void InterpolatePosts(int32_t first, int32_t last);
