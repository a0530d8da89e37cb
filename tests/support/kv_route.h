#pragma once
// Ways through a built level, found as a player finds them: the tiles a player can cross, a
// tile path between two tiles, and the search from the player start to an exit that opens
// doors with the keys lying on the level and fires the switches and floor plates on the way.
// The level checks and the steered game runs share it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// What the player has opened so far: key bits (gold 1, silver 2, iron 4, villain 8), doors
// their triggers opened, push walls that moved.
struct routeworld_t
{
    int32_t keys = 0;
    std::set<int32_t> openeddoors;
    std::set<int32_t> movedpushwalls;
};

// A tile a player can stand on or pass: floor, a door it can open, a masked wall it can pass
// or break; actors are not counted, blocking statics and walls are.
bool PlayerCanCross(int32_t tilex, int32_t tiley, const routeworld_t &world);

struct routetile_t
{
    int32_t x, y;
};

// The tiles from one tile to another (both included) over tiles a player can cross, each a
// step east, north, west or south of the last; the cars of an elevator join their two ends.
// Empty when there is no way.
std::vector<routetile_t> FindTilePath(int32_t fromx, int32_t fromy, int32_t tox, int32_t toy,
                                      const routeworld_t &world);

// The goal a player heads for next on the level as it stands: the nearest exit it can reach,
// else the nearest key it lacks, else the nearest switch not yet thrown (the switch's tile).
// False when nothing is left to reach.
bool NextRouteGoal(int32_t fromx, int32_t fromy, const routeworld_t &world, routetile_t *goal);

// The world as it stands for the player with these keys: doors open or moving count as
// opened.
routeworld_t LiveRouteWorld(int32_t keys);

struct routecheck_t
{
    bool exitreached = false;
    routetile_t exit = {0, 0};
    int32_t tilesreached = 0;
    // When no exit was reached: what stood in the way.
    std::string reason;
};

// From the level's player start over everything the start can reach, again and again while a
// key, a switch, a floor plate or a push wall opens more.
routecheck_t CheckLevelRoute();
