#pragma once
// A small room for the player tests, drawn as text rows and built by the real level set-up.
#include <string>
#include <vector>

#include "kv_testsupport.h"

struct actor_t;

struct PlayTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // '#' wall, '.' floor of area 1, ',' floor of area 2, 'D' a closed door, '_' nothing (no
    // area), 'P' the player start the set-up asks for. Row r, column c is tile (1 + c, 2 + r).
    // The set-up places no player: each test places its own.
    void Room(const std::vector<std::string> &rows);
    // The console player's actor on a tile, facing by the spawn direction 0..3.
    actor_t *Spawn(int32_t tilex, int32_t tiley, int32_t direction = 1, int32_t player = 0);
};

void SetTestTic(int32_t tic);
