#pragma once
// Actor tests on a real level: map text built by the shared level builder, with enemies put
// on it by hand (their placement is not part of these tests).
#include <cstdint>
#include <string>

#include "kv_testsupport.h"

struct actor_t;

struct WorldTest : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // The legend adds to the common characters of MapText.
    void Build(const std::string &legend, const std::string &grid,
               const std::string &settings = "");
    // A standing enemy at the centre of a tile: solid, shootable, active, with the hit points
    // of its class, entered into its area list and the tile's occupant.
    actor_t *Enemy(int32_t obclass, int32_t tilex, int32_t tiley);
};

// The game random index from which the next byte drawn satisfies the test.
int32_t IndexBeforeByte(bool (*wanted)(int32_t byte));
