#pragma once
// A room for the sight and bullet tests: map text built by the real level set-up, with the
// sample archive and the sine tables open; the actors a test needs are placed by hand.
#include <cstdint>
#include <string>

#include "kv_testsupport.h"

struct actor_t;

// The centre of a tile in 16.16.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

struct RoomTest : ::testing::Test
{
    void SetUp() override;
    // The grid's top left character is tile (1, 2).
    void Build(const std::string &legend, const std::string &grid,
               const std::string &settings = "");
    // A solid, shootable actor on the ground at (x, y), in its tile and its area's list.
    actor_t *Place(int32_t obclass, int32_t x, int32_t y);
};
