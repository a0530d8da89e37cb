#pragma once
// Doors: the records, linked groups and their per-tic state machine.
#include <cstdint>

constexpr int32_t MAXDOORS = 150;

constexpr uint8_t DOORF_NOAUTOCLOSE = 1;
constexpr uint8_t DOORF_ELEVATOR = 2;
constexpr uint8_t DOORF_LINKED = 4;

enum dooraction_t : int32_t
{
    DOOR_OPEN,
    DOOR_CLOSED,
    DOOR_OPENING,
    DOOR_CLOSING
};

struct door_t
{
    int32_t which; // 3
    uint8_t tilex, tiley;
    int16_t texture;
    int16_t alttexture;
    int16_t sidepic;
    int16_t basetexture;
    uint8_t lock;
    uint8_t flags;
    int16_t ticcount;
    int8_t eindex;
    uint8_t vertical;
    int32_t soundhandle;
    int32_t position;
    int32_t action; // dooraction_t
};

extern door_t *doors[MAXDOORS];
extern int32_t doornum;

void OpenDoorGroup(int32_t door);
// Flags a closed linked door and the linked doors beside it in tilevisible.
void SetDoorGroupVisible(int32_t door);

// Clears doors, push walls, masked walls, touchplates and clocks for a new level.
void ResetLevelObjects();
void PlaceDoors();
void FixDoors();

void RunDoors();

void CloseDoorGroup(int32_t door);
