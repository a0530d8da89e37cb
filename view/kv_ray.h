#pragma once
// The ray caster: the wall post of every view column and the tiles the rays crossed.
#include <cstdint>

#include "view/kv_viewtab.h"
#include "world/kv_mapfile.h"

struct wallpost_t
{
    int32_t tile;    // tilex * 128 + tiley of the face
    int32_t height;  // projected height; larger is nearer
    int32_t top;     // first view row drawn
    int32_t bottom;  // last view row drawn
    int32_t texture; // 0..0xFFFF across the face
    int32_t lump;
    int32_t kind;  // 0 crossed in y, 1 in x, 2 and 3 the same for a push wall
    int32_t upper; // 0 nothing, -1 sky, else the upper texture's lump
};

// One post per view column and a guard post, so that column viewwidth may be written.
extern wallpost_t wallposts[MAXVIEWWIDTH + 1];
// Tiles the rays crossed this frame, [x][y].
extern uint8_t tilevisible[MAPSIZE][MAPSIZE];
// Tiles the player has seen, [x][y]; the automap draws them.
extern uint8_t mapseen[MAPSIZE][MAPSIZE];
