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

// Bytes of one push wall in the PWALL block of saved games.
constexpr int32_t PWALLRECORDBYTES = 18;
// Any direction: a pushable wall that moves wherever it is pushed.
constexpr uint8_t PW_ANYDIR = 8;

// The tics a wall of this speed (2 or 4) takes for what it does when set going: a pushed wall
// two tiles, a move wall one. No wall ever has more left.
constexpr int32_t PushWallStepTics(int32_t state, int32_t speed)
{
    return (state == PW_MOVING ? 0x10000 : 0x20000) / (speed * 1024);
}

// kind 0 pushable, 1 move wall and 2 turbo move wall started by a trigger, 3 move wall and
// 4 turbo move wall moving from the start.
void SpawnPushWall(int32_t tilex, int32_t tiley, int32_t locked, int32_t texture, int32_t dir,
                   int32_t kind);
int32_t FindPushWall(int32_t tilex, int32_t tiley);
// A player's push; the new found-secrets count when the wall starts, else 0.
int32_t UsePushWall(int32_t index, int32_t direction, int32_t report);
void ActivatePushWall(int32_t index);
void ActivateMoveWall(int32_t index);

// A new block of 18-byte records (size 0 and an empty allocation without push walls); the
// caller frees it with SafeFree.
void SavePushWallBlock(uint8_t **block, int32_t *size);
void LoadPushWallBlock(const uint8_t *block, int32_t size);
