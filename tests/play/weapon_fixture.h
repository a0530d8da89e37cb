#pragma once
// A player with a weapon in a small room, stepped tic by tic as the command path drives it.
#include <cstdint>
#include <string>
#include <vector>

#include "play_fixture.h"

struct actor_t;
struct playerstate_t;

struct WeaponTest : PlayTest
{
    void SetUp() override;
    void TearDown() override;
    // A room with its 'P' at (3, 6), where the player stands facing east.
    void Build(const std::vector<std::string> &rows);
    // The weapon in hand and raised; missile weapons are also the missile weapon held.
    void Arm(int32_t weapon, uint8_t ammo);
    // One world tic of the player: the last tic's buttons become the held ones, these are the
    // tic's, then the think of the state and the state's count as the actor step runs them.
    void Tic(uint16_t buttons);
    // A standing highguard that has seen the player, active, on a tile.
    actor_t *Guard(int32_t tilex, int32_t tiley);
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
};

// Interior x 2..11, y 3..8.
extern const std::vector<std::string> weaponroom;

constexpr uint16_t FIRE = 1 << 0;
constexpr uint16_t USE = 1 << 3;
