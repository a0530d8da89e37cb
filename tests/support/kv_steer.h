#pragma once
// A steered player for whole-game runs: every frame it looks at the world and holds the keys a
// player would. It walks the route search's tile path to its goal, turning toward the next
// tile, opens closed doors in its way, throws the switch a goal stands beside, and stops to
// shoot the nearest enemy in sight. Goals are the waypoints given, in order, then whatever the
// level asks for next (an exit, a key it lacks, a switch not yet thrown).
#include <cstdint>
#include <vector>

#include "kv_route.h"

struct steerstats_t
{
    int32_t frames = 0;
    int32_t shootingframes = 0;
    int32_t doorsused = 0;
    int32_t switchesused = 0;
    int32_t waypointsreached = 0;
    // Frames on which no goal could be reached from where the player stood.
    int32_t lostframes = 0;
};
extern steerstats_t steerstats;

// Before a run: forgets the last one and takes the waypoints, tiles the player must stand on in
// turn before it heads for the level's own goals. What the steer knows of a level it forgets
// when the next level begins.
void StartSteering(const std::vector<routetile_t> &waypoints = {});
// The steer of a game run (gamerun_t::steer): holds this frame's keys.
void SteerPlayer(int32_t tic);
