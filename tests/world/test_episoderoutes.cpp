// Every level of the episode can be played to its end: from the player start a player reaches
// an exit over the tiles it can cross, with the keys that lie on the level and the switches and
// plates that open the way.
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_gamestate.h"
#include "core/kv_wad.h"
#include "kv_route.h"
#include "level_fixture.h"
#include "lib/mk_data.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"

namespace
{
// Rooms of area 1 and area 2 with the exit in the second, behind the door 'D'.
const char *const lockedexit = "########\n"
                               "#P..#bX#\n"
                               "#.k.Dbb#\n"
                               "#...#bb#\n"
                               "#..S####\n";
// 'D' a door, 'k' what lies in the first room, 'S' what is in its south wall; the info word of
// a door names the tile of its trigger: 'S' is grid column 3, row 4, tile (4, 6).
const char *const routelegend = "b  wall 109\n"
                                "X  wall 109 sprite 107 info 0xE201\n";

struct RouteCase
{
    const char *what;
    const char *legend;
    bool reachable;
    const char *reason; // a part of the reason when not
};

struct LevelRoutes : LevelTest
{
};

TEST_F(LevelRoutes, KeysSwitchesAndLocksDecideWhetherTheExitIsReached)
{
    const RouteCase cases[] = {
        {"a plain door", "D  wall 90\nk  wall 108\nS  wall 1\n", true, ""},
        {"a gold door and its key", "D  wall 94\nk  wall 108 sprite 29\nS  wall 1\n", true, ""},
        {"a gold door and the silver key", "D  wall 94\nk  wall 108 sprite 30\nS  wall 1\n", false,
         "gold-locked door at 5,4"},
        {"a door that a working switch opens", "D  wall 90 info 0x0406\nk  wall 108\nS  wall 78\n",
         true, ""},
        {"a door whose switch shows the used exit switch",
         "D  wall 90 info 0x0406\nk  wall 108\nS  wall 77\n", false,
         "switch at 4,6 that shows the used exit switch"},
        {"a grating only a dog passes", "D  wall 170\nk  wall 108\nS  wall 1\n", false,
         "masked wall at 5,4 that only a dog passes"},
        {"a glass pane a runner breaks", "D  wall 158\nk  wall 108\nS  wall 1\n", true, ""},
    };
    for (const RouteCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(MapText(std::string(routelegend) + c.legend, lockedexit));
        ASSERT_EQ(RunState, RUN_PLAYING);
        const routecheck_t check = CheckLevelRoute();
        EXPECT_EQ(check.exitreached, c.reachable) << check.reason;
        if (!c.reachable)
        {
            EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
        }
        else
        {
            EXPECT_EQ(check.exit.x, 7);
            EXPECT_EQ(check.exit.y, 3);
        }
    }
}

// Under the sky a see-through wall stands over a drop: the way across it is a fall to death.
TEST_F(LevelRoutes, ASeeThroughWallUnderTheSkyIsNoWay)
{
    const struct
    {
        const char *settings;
        bool reachable;
    } cases[] = {{"", true}, {"sky 2\nhorizon 3\n", false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.settings);
        Build(MapText(std::string(routelegend) + "D  wall 65 info 13\nk  wall 108\nS  wall 1\n",
                      lockedexit, c.settings));
        ASSERT_EQ(RunState, RUN_PLAYING);
        const routecheck_t check = CheckLevelRoute();
        EXPECT_EQ(check.exitreached, c.reachable) << check.reason;
        if (!c.reachable)
        {
            EXPECT_NE(check.reason.find("a drop at 5,4"), std::string::npos) << check.reason;
        }
    }
}

// A lift joins two halves that no floor joins: its car and the call switch inside take the
// player across.
TEST_F(LevelRoutes, AnElevatorWithACallSwitchCarriesThePlayerAcross)
{
    const char *const grid = "#############\n"
                             "#P..LaS######\n"
                             "#...#########\n"
                             "#######SzlbX#\n"
                             "#############\n";
    const struct
    {
        const char *inside;
        bool rides;
    } cases[] = {{"S  wall 76\n", true}, {"S  wall 1\n", false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.inside);
        Build(MapText(std::string("L  wall 100\nl  wall 100\na  wall 109 sprite 90\n"
                                  "z  wall 110 sprite 90\nb  wall 111\n"
                                  "X  wall 111 sprite 107 info 0xE201\n") +
                          c.inside,
                      grid));
        ASSERT_EQ(RunState, RUN_PLAYING);
        const routecheck_t check = CheckLevelRoute();
        EXPECT_EQ(check.exitreached, c.rides) << check.reason;
    }
}

// The final boss stands where the player can walk up to it from the start.
bool FinalBossWithinReach()
{
    const routeworld_t world = LiveRouteWorld(15);
    for (const actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->obclass != b_roboboss && actor->obclass != b_darksnake)
        {
            continue;
        }
        for (int32_t d = 0; d < 4; d++)
        {
            const int32_t x = actor->tilex + (d == 0) - (d == 1);
            const int32_t y = actor->tiley + (d == 2) - (d == 3);
            if (!FindTilePath(playerstartx, playerstarty, x, y, world).empty())
            {
                return true;
            }
        }
        if (!FindTilePath(playerstartx, playerstarty, actor->tilex, actor->tiley, world).empty())
        {
            return true;
        }
    }
    return false;
}

TEST(EpisodeLevels, EveryLevelLeadsFromItsStartToAnExit)
{
    ResetGameGlobals();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    const std::string wad = std::string(KORV_DATA_DIR) + "/ashfall.wad";
    quietstartup = 1;
    const char *files[] = {wad.c_str(), nullptr};
    W_InitFiles(files);
    std::vector<MkMap> maps;
    std::string error;
    ASSERT_TRUE(
        CompileMapDirectory(std::string(KORV_SOURCE_DIR) + "/data/maps/episode", &maps, &error))
        << error;
    ASSERT_FALSE(maps.empty());
    ASSERT_EQ(chdir(KORV_DATA_DIR), 0);
    for (const MkMap &map : maps)
    {
        gamestate.level = map.slot;
        gamestate.difficulty = 0;
        BuildLevel();
        ASSERT_EQ(RunState, RUN_PLAYING) << map.name;
        const routecheck_t check = CheckLevelRoute();
        if (!check.exitreached && FinalBossWithinReach())
        {
            continue; // the final boss's death ends the game; its exit stays sealed
        }
        EXPECT_TRUE(check.exitreached)
            << "level " << map.slot + 1 << " \"" << map.name << "\": " << check.reason;
    }
    EXPECT_EQ(chdir(here), 0);
}
} // namespace
