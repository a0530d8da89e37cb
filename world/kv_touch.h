#pragma once
// Touchplates, clocks and the links between triggers and what they move.
#include <cstdint>

constexpr int32_t MAXTOUCHPLATES = 64;
constexpr int32_t MAXCLOCKS = 10;

// A clock fires its touchplate at its start and end time; a start time of 0 never fires.
struct triggerclock_t
{
    int32_t starttime;
    int32_t endtime;
    uint8_t tilex, tiley;
    int32_t touchplate;
};

extern uint8_t touchplatecount;
// 1 while a touchplate is firing.
extern uint8_t touchtriggered[MAXTOUCHPLATES];
extern triggerclock_t clocks[MAXCLOCKS];
extern int32_t clockcount;

void PlaceClocks();
void LinkDoors();

void RunTouchplates();
