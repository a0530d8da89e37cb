#pragma once
// Doors: the records, linked groups and their per-tic state machine.
#include <cstdint>

constexpr int32_t MAXDOORS = 150;

constexpr uint8_t DOORF_NOAUTOCLOSE = 1;
constexpr uint8_t DOORF_ELEVATOR = 2;
constexpr uint8_t DOORF_LINKED = 4;

enum doorlock_t : uint8_t
{
    LOCK_NONE = 0,
    LOCK_GOLD = 1,
    LOCK_SILVER = 2,
    LOCK_IRON = 3,
    LOCK_MALVANE = 4,
    LOCK_TRIGGER = 5
};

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

// Bytes of one door in the DOOR block of saved games.
constexpr int32_t DOORRECORDBYTES = 9;
// Tics a door stands open before it closes by itself.
constexpr int32_t DOORWAITTICS = 164;

void SpawnDoor(int32_t tilex, int32_t tiley, int32_t lock, int32_t type);
int32_t FindDoor(int32_t tilex, int32_t tiley);

void OpenDoor(int32_t door);
void CloseDoor(int32_t door);
void OpenDoorGroup(int32_t door);
void CloseDoorGroup(int32_t door);
void ToggleDoor(int32_t door);
// keys: gold 1, silver 2, iron 4, villain key 8. report 0 keeps a refusal silent.
void TryDoorWithKeys(int32_t keys, int32_t door, int32_t report);
bool CheckDoorClear(int32_t door);
bool CanCloseDoorGroup(int32_t door);
// The door itself first, then its group towards increasing, then decreasing coordinates.
void ForEachLinkedDoor(int32_t door, void (*function)(int32_t door));
void LockDoorForTrigger(int32_t door);
bool IsTriggerLockedDoor(int32_t door);
// Flags a closed linked door and the linked doors beside it in tilevisible.
void SetDoorGroupVisible(int32_t door);

// Clears doors, push walls, masked walls, touchplates and clocks for a new level.
void ResetLevelObjects();
void PlaceDoors();
void FixDoors();

void RunDoors();

// A new block of 9-byte records (size 0 and an empty allocation without doors); the caller
// frees it with SafeFree.
void SaveDoorBlock(uint8_t **block, int32_t *size);
void LoadDoorBlock(const uint8_t *block, int32_t size);
