// A steered player fights its way into the first level of the sample episode; the game is saved
// at moments of the fight (an enemy still falling, its body down, the fight long over)
// and each save, loaded, plays on to the same world after every tic as the straight run.
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "actors/kv_actor.h"
#include "core/kv_in.h"
#include "kv_gamerun.h"
#include "kv_steer.h"
#include "world/kv_static.h"

namespace
{
// The steer holds the keys until this many world tics are digested and then lets go of all:
// keys held across a save would reach a loaded game a few tics later than the straight run.
int32_t steeruntil = 0;

// What the fight has left, after each frame: enemies dying or dead, and their bodies.
struct fightsigns_t
{
    int32_t tic;
    int32_t killed;
    int32_t bodies;
};
std::vector<fightsigns_t> signs;

void CountFight()
{
    fightsigns_t now = {static_cast<int32_t>(gamerunlevels.size()), 0, 0};
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        now.killed += a->obclass != player && (a->flags & FL_DYING) != 0 ? 1 : 0;
    }
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        now.bodies += s->itemnumber == STAT_BODY ? 1 : 0;
    }
    now.killed += now.bodies;
    signs.push_back(now);
}

void SteerThenStand(int32_t tic)
{
    CountFight();
    if (static_cast<int32_t>(gamerunlevels.size()) < steeruntil)
    {
        SteerPlayer(tic);
        return;
    }
    memset(keystate, 0, sizeof(keystate));
    memset(eventkeystate, 0, sizeof(eventkeystate));
}

gamerun_t Fight(int32_t tics, int32_t steered)
{
    gamerun_t run;
    run.level = 0;
    run.tics = tics;
    run.steer = SteerThenStand;
    run.woundless = true;
    run.randomindex = 0;
    steeruntil = steered;
    signs.clear();
    StartSteering();
    return run;
}

TEST(PlaySave, EverySaveOfAFightLoadsAndPlaysOnAsTheStraightRun)
{
    // Where the enemies fall when the player keeps fighting.
    RunSampleGame(Fight(1500, 1500));
    const std::vector<fightsigns_t> fight = signs;
    for (int32_t kills : {1, 3})
    {
        SCOPED_TRACE(kills);
        int32_t kill = -1;
        for (const fightsigns_t &s : fight)
        {
            if (s.killed >= kills)
            {
                kill = s.tic;
                break;
            }
        }
        ASSERT_GT(kill, 0) << "fewer enemies fell";

        // The same fight, the keys let go just after the kill; the world goes on a while.
        constexpr int32_t AFTER = 240;
        const int32_t stop = kill + 1;
        const std::vector<uint64_t> whole = RunSampleGame(Fight(stop + AFTER, stop));
        ASSERT_EQ(whole.size(), static_cast<size_t>(stop + AFTER));
        int32_t bodies = 0;
        int32_t body = -1;
        for (const fightsigns_t &s : signs)
        {
            bodies = s.tic <= stop ? s.bodies : bodies;
            body = body < 0 && s.tic > stop && s.bodies > bodies ? s.tic : body;
        }
        ASSERT_GT(body, stop) << "the enemy became a body";

        // A few tics after the kill the enemy is still falling; then its body lies there.
        for (int32_t saved : {stop + 2, body + 1, stop + AFTER / 2})
        {
            SCOPED_TRACE(saved);
            gamerun_t saving = Fight(stop + AFTER, stop);
            saving.saveafter = saved;
            ASSERT_EQ(RunSampleGame(saving).size(), static_cast<size_t>(saved));

            gamerun_t loading = Fight(stop + AFTER - saved, 0);
            loading.fromsave = true;
            const std::vector<uint64_t> after = RunSampleGame(loading);
            EXPECT_EQ(
                FirstDifference(after, std::vector<uint64_t>(whole.begin() + saved, whole.end())),
                -1)
                << "world tics after the load";
        }
    }
}
} // namespace
