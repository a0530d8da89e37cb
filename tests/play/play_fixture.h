#pragma once
// A small room for the player tests: walls, floor of one area, a door, drawn as text rows.
#include <string>
#include <vector>

#include "kv_testsupport.h"

struct actor_t;

struct PlayTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // '#' wall, '.' floor of area 1, ',' floor of area 2, 'D' a closed door on area-1 floor,
    // ' ' nothing (no area); row 0 is y = 0.
    void Room(const std::vector<std::string> &rows);
    // The console player's actor on a tile, facing by the spawn direction 0..3.
    actor_t *Spawn(int32_t tilex, int32_t tiley, int32_t direction = 1, int32_t player = 0);
};

void SetTestTic(int32_t tic);
