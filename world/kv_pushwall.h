#pragma once
// Push walls and move walls.
#include <cstdint>

constexpr int32_t MAXPUSHWALLS = 150;

enum pushwallstate_t : int32_t
{
    PW_IDLE = 0,
    PW_PUSHED = 1,
    PW_FINISHED = 2,
    PW_MOVING = 3
};

struct pushwall_t
{
    int32_t which; // 4
    int32_t x, y;  // centre, 16.16
    int32_t momentumx, momentumy;
    uint8_t areanumber;
    uint8_t locked;
    uint8_t dir;
    uint8_t tilex, tiley;
    uint8_t num;
    uint8_t speed;
    // The wall grid word without TILE_ABOVE: a wall lump, or TILE_ANIMATED | slot.
    int16_t texture;
    int32_t soundhandle;
    int32_t state; // pushwallstate_t
    int32_t ticsleft;
    uint8_t damaging;
};

extern pushwall_t *pushwalls[MAXPUSHWALLS];
extern int32_t pwallnum;

void PlacePushWalls();
void LinkPushWalls();
void StartAllPushWalls();

void RunPushWalls();

// The two touchplate actions of push walls and move walls.
void ActivatePushWall(int32_t pwall);
void ActivateMoveWall(int32_t pwall);
