#pragma once
// The record of every moving thing of a level.
#include <cstdint>

struct state_t;

struct actor_t
{
    int32_t which;
    uint8_t tilex, tiley;
    int32_t x, y;
    int32_t z;
    int32_t shapenum;
    uint32_t flags;
    int16_t ticcount;
    int16_t hitpoints;
    uint16_t actornumber;
    int16_t counter;
    int32_t drawx, drawy;
    int32_t obclass;
    const state_t *state;
    int8_t waitdoor;
    uint8_t areanumber;
    int16_t shapedelta;
    int32_t destx, desty;
    int32_t movedir;
    int16_t angle;
    int16_t yzangle;
    int32_t voicehandle;
    int32_t speed;
    int32_t momx, momy, momz;
    int32_t temp1, temp2, temp3;
    void *link;
    void *target;
    actor_t *next, *prev;
    actor_t *activenext, *activeprev;
    actor_t *areanext, *areaprev;
};
