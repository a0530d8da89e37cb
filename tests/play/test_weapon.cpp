// The firing cone: what a bullet or a line of sight may hit narrows with the distance.
#include <gtest/gtest.h>
#include <ostream>

#include "actors/kv_actor.h"
#include "play/kv_weapon.h"
#include "world/kv_static.h"

namespace
{
// One map tile in 16.16 fixed point.
constexpr int32_t TILE = 0x10000;

struct conecase_t
{
    const char *name;
    int16_t facing;
    int32_t dx, dy; // target minus shooter, in map coordinates (y grows southward)
    // The distance that narrows the cone, given apart from dx and dy: the target is ten tiles away
    // in each case, whatever the spread.
    int32_t spread;
    bool inside;
};

// gtest prints a parameter without a printer as its bytes, pointers and padding included.
void PrintTo(const conecase_t &c, std::ostream *os)
{
    *os << c.name;
}

// A full turn is 2048 and the facing may be off by less than 75 minus the whole tiles of spread.
// With no spread 74 passes and 75 fails; with 40 tiles the limit is 35, so 34 passes and 35 fails.
// At 75 tiles the limit is 0, and even a dead-ahead target is out.
constexpr conecase_t conecases[] = {
    {"dead ahead east", 0, 10 * TILE, 0, 0, true},
    {"just inside the widest cone", 74, 10 * TILE, 0, 0, true},
    {"just outside the widest cone", 75, 10 * TILE, 0, 0, false},
    {"inside across the wrap", 2048 - 74, 10 * TILE, 0, 0, true},
    {"outside across the wrap", 2048 - 75, 10 * TILE, 0, 0, false},
    {"behind the shooter", 1024, 10 * TILE, 0, 0, false},
    {"north is a smaller y", 512, 0, -10 * TILE, 0, true},
    {"south is not north", 512, 0, 10 * TILE, 0, false},
    {"forty tiles leave 35", 34, 10 * TILE, 0, 40 * TILE, true},
    {"forty tiles shut out 35", 35, 10 * TILE, 0, 40 * TILE, false},
    {"a fraction of a tile does not narrow", 74, 10 * TILE, 0, TILE - 1, true},
    {"beyond 75 tiles nothing is inside", 0, 10 * TILE, 0, 75 * TILE, false},
};

// Each test below runs once per case, so the twelve cases give 24 tests.
class FiringCone : public testing::TestWithParam<conecase_t>
{
};

TEST_P(FiringCone, ActorTarget)
{
    const conecase_t &c = GetParam();
    actor_t shooter = {};
    shooter.which = WHICH_ACTOR;
    // Thirty tiles in, a target ten tiles off in any direction still has positive coordinates.
    shooter.x = 30 * TILE;
    shooter.y = 30 * TILE;
    shooter.angle = c.facing;
    actor_t target = {};
    target.which = WHICH_ACTOR;
    target.x = shooter.x + c.dx;
    target.y = shooter.y + c.dy;
    EXPECT_EQ(InFiringCone(&shooter, &target, c.spread), c.inside);
}

// Blocking statics are measured the same way, for sight and for bullets.
TEST_P(FiringCone, StaticTarget)
{
    const conecase_t &c = GetParam();
    actor_t shooter = {};
    shooter.which = WHICH_ACTOR;
    shooter.x = 30 * TILE;
    shooter.y = 30 * TILE;
    shooter.angle = c.facing;
    static_t target = {};
    target.which = WHICH_STATIC;
    target.x = shooter.x + c.dx;
    target.y = shooter.y + c.dy;
    EXPECT_EQ(InFiringCone(&shooter, &target, c.spread), c.inside);
}

// gtest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two cases must differ in more than punctuation. "dead ahead east" becomes
// "dead_ahead_east".
INSTANTIATE_TEST_SUITE_P(Cases, FiringCone, testing::ValuesIn(conecases),
                         [](const testing::TestParamInfo<conecase_t> &info)
                         {
                             std::string name = info.param.name;
                             for (char &ch : name)
                             {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                 {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });
} // namespace
