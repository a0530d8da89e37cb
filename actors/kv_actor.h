#pragma once
// The record of every moving thing of a level, its lists and the tile occupancy map.
#include <cstdint>

#include "world/kv_mapfile.h"

struct state_t;

// Every record that can stand in actorat begins with its kind.
enum occupantkind_t : int32_t
{
    OCC_STATIC = 0,
    OCC_WALL = 1, // wall cell or switch
    OCC_ACTOR = 2,
    OCC_DOOR = 3,
    OCC_PUSHWALL = 4,
    OCC_MASKEDWALL = 5,
};

enum obclass_t : int32_t
{
    inerttype = 0,
    player = 1,
    collectorobj = 47,
    diskobj = 48,
};

constexpr uint32_t FL_MASTERDISK = 0x800;
constexpr uint32_t FL_ACTIVE = 0x400000;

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

struct tilepair_t
{
    int32_t x;
    int32_t y;
};

constexpr int32_t NUMCORVELPADS = 10;
constexpr int32_t NUMCORVELSPOTS = 32;

// The level-wide actor state, stored whole in the actor block of saved games.
struct actorvars_t
{
    int32_t corvelhidden;
    int32_t corvelrising;
    int32_t corvelpadsdone;
    int32_t corvelspotsdone;
    int32_t corvelpadcount;
    int32_t corvelspotcount;
    int32_t corvelspotsleft;
    int32_t ambiencecount;
    int32_t shakeamount;
    int32_t shaketics;
    int32_t bosswords2[10];
    int32_t mustkillcount;
    int32_t gasactive;
    int32_t gaslevel;
    uint8_t netthrown;
    uint8_t weaponnoise;
    tilepair_t corvelpads[NUMCORVELPADS];
    // Hiding spots: the tiles of info word 0xEEEE, filled by the wall placement.
    tilepair_t corvelspots[NUMCORVELSPOTS];
    int32_t triggerlinks[2];
    int32_t staticsplaced;
    int32_t playerword;
    int32_t playdeadused;
    uint8_t gibflying;
    uint8_t gibstoplayer;
    int32_t particlegravity;
    int32_t particlespeed;
    uint8_t explosionkill;
    uint8_t gibburst;
    int32_t particlecount;
    uint8_t elevatorstate[4];
};

extern void *actorat[MAPSIZE][MAPSIZE];
extern actor_t *actorlisthead, *actorlisttail;
extern int32_t actorcount;
extern actorvars_t *actorvars;

void ResetActorLists();
void AddToActiveList(actor_t *actor);
