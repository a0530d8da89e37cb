#pragma once
// Enemies in small rooms built by the real level set-up from map text.
#include <cstdint>
#include <string>

#include "kv_testsupport.h"

struct actor_t;
struct state_t;

struct EnemyTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // The grid with the common legend ('#' wall, '.' area 1, 'P' the player start) and these
    // lines; grid column c, row r is tile (1 + c, 2 + r).
    void Build(const std::string &legend, const std::string &grid,
               const std::string &settings = "");
    actor_t *Player() const;
    // The first actor of a class in the list of all actors, null for none.
    actor_t *First(int32_t obclass) const;
    int32_t Count(int32_t obclass) const;
    // A standing enemy, placed as the map would, in a state of its own.
    actor_t *Stand(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                   const state_t *state = nullptr);
    // Runs the actor's tic step until it has run `tics` steps.
    void Tick(actor_t *actor, int32_t tics = 1);
};

// The game random index whose next bytes satisfy `pred`, searched from the start of the table;
// -1 when none does.
int32_t IndexBefore(bool (*pred)(const uint8_t *bytes));
// Puts the game random sequence just before the first bytes that satisfy `pred`.
void SetRandomBefore(bool (*pred)(const uint8_t *bytes));
