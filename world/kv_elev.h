#pragma once
// Elevators: two cars joined by doors and switches.
#include <cstddef>
#include <cstdint>

struct actor_t;

constexpr int32_t MAXELEVATORS = 16;

// Tics of screen shake left; SHAKE_NONE for none. A moving car starts it, the frame driver
// counts it down.
extern int32_t shaketime;
constexpr int32_t SHAKE_NONE = 0xFFFF;

enum elevatorstate_t : int8_t
{
    EL_ATA = 0,
    EL_ATB = 1,
    EL_TOA = 2,
    EL_TOB = 3,
    EL_WAITING = 4
};

// Stored as it is in saved games: 30 bytes, written field by field.
struct elevator_t
{
    int16_t sx, sy;   // car A
    int16_t dx, dy;   // car B
    int16_t esx, esy; // switch inside car A
    int16_t edx, edy; // switch inside car B
    int16_t door1;    // door of car A
    int16_t door2;    // door of car B
    int8_t state;     // elevatorstate_t
    uint8_t pad21;
    int16_t doortoopen;
    int16_t doorclosing;
    int16_t ticcount;
    int16_t nextaction;
};
static_assert(sizeof(elevator_t) == 30);
static_assert(offsetof(elevator_t, state) == 20);
static_assert(offsetof(elevator_t, doortoopen) == 22);
static_assert(offsetof(elevator_t, nextaction) == 28);

constexpr int32_t ELEVATORRECORDBYTES = 30;

extern elevator_t elevators[MAXELEVATORS];
extern int32_t elevatorcount;

void ResetElevators();
void PlaceElevators();

void UseElevatorDoor(int32_t door);
void UseElevatorSwitch(actor_t *user, int32_t elevator, int32_t tilex, int32_t tiley);
// 0 when the departure door cannot close now.
int32_t CallElevator(int32_t elevator, int32_t tob);

void RunElevators();

// A new block of 30-byte records (null and size 0 without elevators); the caller frees it
// with SafeFree.
void SaveElevatorBlock(uint8_t **block, int32_t *size);
void LoadElevatorBlock(const uint8_t *block, int32_t size);
