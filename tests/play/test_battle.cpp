// The battle rules: set-up, events, kills, ranking and the clocks, as scripts of events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "kv_testreset.h"
#include "play/kv_battle.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "world/kv_place.h"

namespace
{
// The options most tests start from. The braces zero the fields not named here, so there is no
// time limit and hit points are 0 unless a test says otherwise.
battleoptions_t ChosenOptions()
{
    battleoptions_t o{};
    o.gravity = 30000;
    o.ammo = 1;
    o.spawndangers = 1;
    o.spawnhealth = 1;
    o.spawnweapons = 1;
    o.friendlyfire = 1;
    o.lightlevel = 1;
    o.pointgoal = 21;
    o.dangerdamage = -1;
    o.respawntime = 30;
    return o;
}

class BattleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetGameGlobals();
        InitMessageSystem();
        consoleplayer = 0;
        // The rules alone: no archive for the HUD to draw from.
        battleviewcalls = {};
    }
    // ClearBattleSession keeps the teams and the ranking, so the full reset of the game's globals
    // has to follow, or they would leak into the next test.
    void TearDown() override
    {
        ClearBattleSession();
        ResetGameGlobals();
    }

    // The options have to be stored before the session starts, because starting reads them to set
    // gamestate.battleoptions, the goal and the limits. Teamplay, colours and the random index are
    // read then too, so tests set them before calling this.
    void Start(int32_t mode, int32_t players, const battleoptions_t &options)
    {
        PutBattleOptions(&options);
        StartBattleSession(mode, players);
    }

    static bool MessageShown(const char *text)
    {
        for (const messageslot_t &slot : messageslots)
        {
            if (slot.active && slot.text != nullptr && strcmp(slot.text, text) == 0)
            {
                return true;
            }
        }
        return false;
    }
};

// One step of a script: ticks, an event or a kill, with the result it must give.
enum stepkind_t
{
    TICKS, // a = count; the result is the last tick's
    EVENT, // a = event, b = player
    KILL,  // a = kind, b = killer, c = victim
};

// One line of a script. The result is 0 while the battle goes on, 1 when it is over and 2 when a
// Hunter round ends and the next begins.
struct step_t
{
    stepkind_t kind;
    int32_t a, b, c;
    int32_t result;
    // In Hunter this is the hunted team and in Tag the tagged one. In the rows scored by kills it
    // is the leader after a tick: Score More at 3 to 4 expects team 1.
    int32_t special; // specialteam afterwards; -1 not looked at
};

// Runs each script against one live session, then checks points, ranking and one kill-matrix
// entry. Tag shows the whole path: 0 tags 1, 1 tags 2, 2 tags 1, and each tagged team gains a
// point, giving 0, 2, 1; the shot afterwards changes nothing. As few points are best there, the
// ranking is 0, 2, 1 too.
TEST_F(BattleTest, ScriptsOfEventsEndScoreAndRankAsWorkedOut)
{
    // A Hunter round without a chosen limit, in tics: 99 minutes of 2100. The round ends on the
    // tic after, so the script's ROUND tics still give 0 and one more gives 2.
    constexpr int32_t ROUND = 207900;
    struct
    {
        const char *name;
        int32_t mode, players, pointgoal, timelimit, friendlyfire;
        int32_t collectibles;
        std::vector<step_t> steps;
        // Points can go below zero. In the own missile row KILL_HIT on oneself and then BE_DIED
        // take a point from each team, and the own bullet between them costs nothing, leaving -1
        // and -1.
        std::vector<int16_t> points; // by team, afterwards
        // Team numbers by place, best first, and not places by team: points of 0, 1, 0 in Hunter
        // give 1, 0, 2.
        std::vector<int16_t> ranking;
        // Kept apart from the points: the own missile with friendly fire costs a point yet adds 1
        // here, and in Collector the kill counts though only collecting scores.
        int32_t killer, victim, kills; // one kill-matrix entry afterwards
    } const cases[] = {
        {"a two-minute limit ends on the tic the clock reaches 4201",
         BATTLE_NORMAL,
         2,
         21,
         2,
         1,
         0,
         {{TICKS, 4200, 0, 0, 0, -1}, {TICKS, 1, 0, 0, 1, -1}},
         {0, 0},
         {0, 1},
         0,
         1,
         0},
        {"Hunter with 3 teams and goal 2 plays six rounds, teams 0,1,2,0,1,2",
         BATTLE_HUNTER,
         3,
         2,
         0,
         1,
         0,
         {{TICKS, 0, 0, 0, 0, 0},
          {TICKS, ROUND, 0, 0, 0, 0},
          {TICKS, 1, 0, 0, 2, 1},
          {TICKS, ROUND + 1, 0, 0, 2, 2},
          {TICKS, ROUND + 1, 0, 0, 2, 0},
          {TICKS, ROUND + 1, 0, 0, 2, 1},
          {TICKS, ROUND + 1, 0, 0, 2, 2},
          {TICKS, ROUND + 1, 0, 0, 1, -1}},
         {0, 0, 0},
         {0, 1, 2},
         0,
         0,
         0},
        {"Hunter: only the hunted team's deaths count for the hunters",
         BATTLE_HUNTER,
         3,
         2,
         0,
         1,
         0,
         {{KILL, KILL_SHOT, 1, 0, 0, 0}, {KILL, KILL_SHOT, 2, 1, 0, 0}, {TICKS, 1, 0, 0, 0, 0}},
         {0, 1, 0},
         {1, 0, 2},
         1,
         0,
         1},
        {"PointGoal 0 never ends on points",
         BATTLE_NORMAL,
         2,
         0,
         0,
         1,
         0,
         {{KILL, KILL_SHOT, 0, 1, 0, -1},
          {KILL, KILL_SHOT, 0, 1, 0, -1},
          {KILL, KILL_SHOT, 0, 1, 0, -1},
          {TICKS, 5000, 0, 0, 0, 0}},
         {3, 0},
         {0, 1},
         0,
         1,
         3},
        {"the point goal ends a Normal battle on the kill that reaches it",
         BATTLE_NORMAL,
         2,
         2,
         0,
         1,
         0,
         {{KILL, KILL_SHOT, 1, 0, 0, -1}, {TICKS, 1, 0, 0, 0, 1}, {KILL, KILL_HIT, 1, 0, 1, -1}},
         {0, 2},
         {1, 0},
         1,
         0,
         2},
        {"Tag: the tagged team scores, the tagger never, the fewest points rank first",
         BATTLE_TAG,
         3,
         21,
         0,
         1,
         0,
         {{KILL, KILL_TAG, 0, 1, 0, 1},
          {KILL, KILL_TAG, 1, 2, 0, 2},
          {KILL, KILL_TAG, 2, 1, 0, 1},
          {KILL, KILL_SHOT, 0, 1, 0, 1},
          {TICKS, 1, 0, 0, 0, 1}},
         {0, 2, 1},
         {0, 2, 1},
         2,
         1,
         1},
        {"Tag ends when the tagged team reaches the goal",
         BATTLE_TAG,
         2,
         2,
         0,
         1,
         0,
         {{KILL, KILL_TAG, 0, 1, 0, 1}, {KILL, KILL_TAG, 0, 1, 1, 1}},
         {0, 2},
         {0, 1},
         0,
         1,
         2},
        {"an own missile in Normal with friendly fire costs a point; an own bullet is nothing",
         BATTLE_NORMAL,
         2,
         21,
         0,
         1,
         0,
         {{KILL, KILL_HIT, 0, 0, 0, -1},
          {KILL, KILL_SHOT, 0, 0, 0, -1},
          {EVENT, BE_DIED, 1, 0, 0, -1},
          {TICKS, 1, 0, 0, 0, -1}},
         {-1, -1},
         {0, 1},
         0,
         0,
         1},
        {"without friendly fire an own missile only counts as a kill",
         BATTLE_NORMAL,
         2,
         21,
         0,
         0,
         0,
         {{KILL, KILL_HIT_AIRBORNE, 0, 0, 0, -1}, {EVENT, BE_DIED, 0, 0, 0, -1}},
         {0, 0},
         {0, 1},
         0,
         0,
         2},
        {"Score More: an airborne bullet kill is worth 3, a crush 4",
         BATTLE_SCORE_MORE,
         2,
         21,
         0,
         1,
         0,
         {{KILL, KILL_SHOT_AIRBORNE, 0, 1, 0, -1},
          {KILL, KILL_CRUSH, 1, 0, 0, -1},
          {KILL, KILL_TAG, 0, 1, 0, -1},
          {TICKS, 1, 0, 0, 0, 1}},
         {3, 4},
         {1, 0},
         0,
         1,
         3},
        {"Collector: the last collectible ends the battle with points tied",
         BATTLE_COLLECTOR,
         2,
         21,
         0,
         1,
         2,
         {{EVENT, BE_COLLECTED, 0, 0, 0, -1},
          {KILL, KILL_SHOT, 0, 1, 0, -1},
          {EVENT, BE_COLLECTED, 1, 0, 1, -1}},
         {1, 1},
         {0, 1},
         0,
         1,
         1},
        {"events of another mode do nothing",
         BATTLE_NORMAL,
         2,
         1,
         0,
         1,
         5,
         {{EVENT, BE_COLLECTED, 0, 0, 0, -1},
          {EVENT, BE_CAPTURED, 0, 0, 0, -1},
          {EVENT, BE_ELUDER_TOUCHED, 0, 0, 0, -1},
          {EVENT, BE_DELUDER_SHOT, 0, 0, 0, -1}},
         {0, 0},
         {0, 1},
         0,
         1,
         0},
        {"Eluder touches reach the goal",
         BATTLE_ELUDER,
         2,
         2,
         0,
         1,
         0,
         {{EVENT, BE_ELUDER_TOUCHED, 1, 0, 0, -1}, {EVENT, BE_ELUDER_TOUCHED, 1, 0, 1, -1}},
         {0, 2},
         {0, 1},
         0,
         1,
         0},
        {"bad players are ignored",
         BATTLE_NORMAL,
         2,
         1,
         0,
         1,
         0,
         {{KILL, KILL_SHOT, 11, 0, 0, -1},
          {KILL, KILL_SHOT, 0, -1, 0, -1},
          {KILL, KILL_SHOT, 0, 5, 0, -1},
          {EVENT, BE_DIED, 11, 0, 0, -1}},
         {0, 0},
         {0, 1},
         0,
         1,
         0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        battleoptions_t o = ChosenOptions();
        o.pointgoal = c.pointgoal;
        o.timelimit = c.timelimit;
        o.friendlyfire = c.friendlyfire;
        Start(c.mode, c.players, o);
        // Set after Start and before the first event: with 2 here the second BE_COLLECTED uses up
        // the last one and gives 1, at one point each.
        collectiblecount = c.collectibles;
        for (size_t s = 0; s < c.steps.size(); s++)
        {
            SCOPED_TRACE(s);
            const step_t &st = c.steps[s];
            int32_t result = 0;
            switch (st.kind)
            {
            case TICKS:
                for (int32_t n = 0; n < st.a; n++)
                {
                    result = ReportBattleEvent(BE_TICK, 0);
                    // The last tick's result is left to the check after the switch. A tick before
                    // it may only go on or change rounds; a 1 here means the battle ended early.
                    if (n + 1 < st.a)
                    {
                        ASSERT_TRUE(result == 0 || result == 2) << "tick " << n;
                    }
                }
                break;
            case EVENT:
                result = ReportBattleEvent(st.a, st.b);
                break;
            case KILL:
                result = ScoreBattleKill(st.a, st.b, st.c);
                break;
            }
            EXPECT_EQ(result, st.result);
            if (st.special >= 0)
            {
                EXPECT_EQ(specialteam, st.special);
            }
        }
        for (size_t t = 0; t < c.points.size(); t++)
        {
            EXPECT_EQ(teampoints[t], c.points[t]) << "team " << t;
            EXPECT_EQ(teamranking[t], c.ranking[t]) << "rank " << t;
        }
        EXPECT_EQ(killmatrix[c.killer][c.victim], c.kills);
        ClearBattleSession();
    }
}

// 2 minutes of 2100 tics make 4200. The battle ends when the clock passes the limit, not when it
// reaches it, so 4200 ticks give 0 and the 4201st gives 1.
TEST_F(BattleTest, TheTimeLimitClockCountsFromZero)
{
    battleoptions_t o = ChosenOptions();
    o.timelimit = 2;
    Start(BATTLE_NORMAL, 2, o);
    EXPECT_EQ(roundtimelimit, 4200);
    for (int32_t n = 0; n < 4200; n++)
    {
        ASSERT_EQ(ReportBattleEvent(BE_TICK, 0), 0);
    }
    EXPECT_EQ(ReportBattleEvent(BE_TICK, 0), 1);
    EXPECT_EQ(battleclock, 4201);
    EXPECT_EQ(battleover, 1);
}

TEST_F(BattleTest, HunterArmsEveryoneButTheHuntedTeam)
{
    battleoptions_t o = ChosenOptions();
    o.pointgoal = 2;
    o.timelimit = 1;
    Start(BATTLE_HUNTER, 3, o);
    // Goal times teams: 2 rounds as the hunted for each of 3 teams make 6 rounds, while
    // basepointgoal keeps the chosen 2.
    EXPECT_EQ(pointgoal, 6);
    EXPECT_EQ(basepointgoal, 2);
    EXPECT_EQ(roundtimelimit, 2100);
    const int32_t hunted[] = {0, 1, 2, 0, 1, 2};
    for (int32_t round = 0; round < 6; round++)
    {
        SCOPED_TRACE(round);
        // Looked at before the round's first tick, so the tick that ended the round before must
        // already have named the new hunted team, taken its weapons and armed the others.
        EXPECT_EQ(specialteam, hunted[round]);
        for (int32_t p = 0; p < 3; p++)
        {
            EXPECT_EQ(gamestate.armed[p], p == hunted[round] ? 0 : 1);
        }
        int32_t result = 0;
        for (int32_t n = 0; n <= 2100; n++)
        {
            result = ReportBattleEvent(BE_TICK, 0);
        }
        EXPECT_EQ(result, round < 5 ? 2 : 1);
    }
    EXPECT_EQ(battleover, 1);
}

// Weapons and health appear only if both the option and the mode allow them: Tag turns a chosen 1
// into 0, and a chosen 0 stays 0 in Scavenger, which would allow them.
TEST_F(BattleTest, TheModeTableAndTheOptionsSetThePlay)
{
    struct
    {
        const char *name;
        int32_t mode;
        int32_t spawnweapons, spawnhealth; // chosen
        uint8_t armed0, collector, eluder, deluder;
        int32_t weaponsafter, healthafter;
        uint8_t goalends, killsscore;
    } const cases[] = {
        {"Normal", BATTLE_NORMAL, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1},
        {"Collector unarmed", BATTLE_COLLECTOR, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
        {"Scavenger asks for weapons", BATTLE_SCAVENGER, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0},
        {"an option's 0 beats the mode", BATTLE_SCAVENGER, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        {"Tag unarmed", BATTLE_TAG, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1},
        {"Eluder", BATTLE_ELUDER, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0},
        {"Deluder", BATTLE_DELUDER, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0},
        {"Capture", BATTLE_CAPTURE_THE_VEXIL, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        battleoptions_t o = ChosenOptions();
        o.spawnweapons = c.spawnweapons;
        o.spawnhealth = c.spawnhealth;
        // Different from the usual 30000, so the check on gravity shows that the option was
        // copied.
        o.gravity = 12345;
        Start(c.mode, 2, o);
        EXPECT_EQ(battleactive, 1);
        EXPECT_EQ(gamestate.armed[0], c.armed0);
        EXPECT_EQ(gamestate.collectormode, c.collector);
        EXPECT_EQ(gamestate.eludermode, c.eluder);
        EXPECT_EQ(gamestate.deludermode, c.deluder);
        EXPECT_EQ(gamestate.battleoptions[BO_SPAWNWEAPONS], c.weaponsafter);
        EXPECT_EQ(gamestate.battleoptions[BO_SPAWNHEALTH], c.healthafter);
        EXPECT_EQ(goalendsbattle, c.goalends);
        EXPECT_EQ(killsscore, c.killsscore);
        EXPECT_EQ(gravity, 12345);
        ClearBattleSession();
    }
}

// The four options chosen here differ from what single play must use, so one that slipped through
// would show: goal 3 against 21, respawn time 99 against 30, friendly fire 0 against 1, and a
// limit of 5 minutes against none.
TEST_F(BattleTest, SinglePlayGetsItsOwnValuesWhateverWasChosen)
{
    battleoptions_t o = ChosenOptions();
    o.pointgoal = 3;
    o.respawntime = 99;
    o.friendlyfire = 0;
    o.timelimit = 5;
    Start(BATTLE_NONE, 1, o);
    EXPECT_EQ(battleactive, 0);
    EXPECT_EQ(gamestate.battleoptions[BO_POINTGOAL], 21);
    EXPECT_EQ(gamestate.battleoptions[BO_RESPAWNTIME], 30);
    EXPECT_EQ(gamestate.battleoptions[BO_FRIENDLYFIRE], 1);
    EXPECT_EQ(roundtimelimit, -1);
    EXPECT_EQ(ScoreBattleKill(KILL_SHOT, 0, 1), 0);
    EXPECT_EQ(ReportBattleEvent(BE_TICK, 0), 0);
    EXPECT_EQ(battleclock, 0);
}

// Bad options are replaced or clamped and do not stop the battle: a gravity of 0 or less becomes
// 30000, 70000 hit points become 32767, and the largest time limit is cut to MAXBATTLEMINUTES, as
// INT32_MAX * 2100 would not fit an int32.
TEST_F(BattleTest, OptionsOutOfRangeAreBroughtIntoItAtSetUp)
{
    struct
    {
        const char *name;
        int32_t gravity, hitpoints, dangerdamage, timelimit, respawntime;
        int32_t gravityafter, hitpointsafter, dangerafter, limitafter;
    } const cases[] = {
        {"a zero gravity is refused", 0, 0, -1, 0, 30, 30000, 0, -1, -1},
        {"a negative gravity is refused", -5, 0, -1, 0, 30, 30000, 0, -1, -1},
        {"hit points stay an int16", 30000, 70000, -1, 0, 30, 30000, 32767, -1, -1},
        {"negative hit points", 30000, -3, -1, 0, 30, 30000, 0, -1, -1},
        {"danger damage below normal", 30000, 0, -50, 0, 30, 30000, 0, -1, -1},
        {"a negative time limit is none", 30000, 0, -1, -4, 30, 30000, 0, -1, -1},
        {"a huge time limit still ends", 30000, 0, -1, INT32_MAX, 30, 30000, 0, -1,
         MAXBATTLEMINUTES * 2100},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        battleoptions_t o = ChosenOptions();
        o.gravity = c.gravity;
        o.hitpoints = c.hitpoints;
        o.dangerdamage = c.dangerdamage;
        o.timelimit = c.timelimit;
        o.respawntime = c.respawntime;
        Start(BATTLE_NORMAL, 2, o);
        EXPECT_EQ(gamestate.battleoptions[BO_GRAVITY], c.gravityafter);
        EXPECT_EQ(gravity, c.gravityafter);
        EXPECT_EQ(gamestate.battleoptions[BO_HITPOINTS], c.hitpointsafter);
        EXPECT_EQ(gamestate.battleoptions[BO_DANGERDAMAGE], c.dangerafter);
        EXPECT_EQ(roundtimelimit, c.limitafter);
        EXPECT_EQ(ReportBattleEvent(BE_TICK, 0), 0) << "over at the first tic";
        ClearBattleSession();
    }
}

TEST_F(BattleTest, TheRandomGoalComesFromTheGameStatesIndexOnEveryNode)
{
    for (int32_t goal : {-2, -1})
    {
        SCOPED_TRACE(goal);
        battleoptions_t o = ChosenOptions();
        o.pointgoal = goal;
        gamestate.randomindex = 700;
        SetGameRandomIndex(700);
        // A remainder of 0 to 45 plus 5 gives a goal of 5 to 50. This draw is made from index 700,
        // the one stored in gamestate.
        int32_t expected = GameRandomByte() % 46 + 5;
        // Another node whose own index has drifted draws the same goal.
        SetGameRandomIndex(3);
        Start(BATTLE_NORMAL, 2, o);
        EXPECT_EQ(pointgoal, expected);
        EXPECT_GE(pointgoal, 5);
        EXPECT_LE(pointgoal, 50);
        // Both goals draw at random; -1 also hides the points, while -2 leaves them shown.
        EXPECT_EQ(gamestate.showpoints, goal == -1 ? 0 : 1);
        ClearBattleSession();
    }
}

TEST_F(BattleTest, TeamsAreNumberedByTheFirstAppearanceOfTheirColours)
{
    gamestate.teamplay = 1;
    // 4 comes first and is team 0, 2 is team 1. 99 is no valid colour and falls together with 0,
    // so players 3 and 5 share team 2.
    const int32_t colours[] = {4, 2, 4, 99, 2, 0};
    for (int32_t p = 0; p < 6; p++)
    {
        playerstates[p].uniformcolor = colours[p];
    }
    Start(BATTLE_NORMAL, 6, ChosenOptions());
    EXPECT_EQ(numteams, 3);
    const int16_t teams[] = {0, 1, 0, 2, 1, 2};
    for (int32_t p = 0; p < 6; p++)
    {
        EXPECT_EQ(playerteam[p], teams[p]) << "player " << p;
    }
    EXPECT_EQ(teamfirstplayer[0], 0);
    EXPECT_EQ(teamfirstplayer[1], 1);
    EXPECT_EQ(teamfirstplayer[2], 3);
    // A kill within a team with friendly fire costs the team a point.
    EXPECT_EQ(ScoreBattleKill(KILL_SHOT, 2, 0), 0);
    EXPECT_EQ(teampoints[0], -1);
}

TEST_F(BattleTest, OnlyTheCapturerSeesTheCaptureMessage)
{
    gamestate.teamplay = 1;
    playerstates[0].uniformcolor = 1;
    playerstates[1].uniformcolor = 2;
    Start(BATTLE_CAPTURE_THE_VEXIL, 2, ChosenOptions());
    consoleplayer = 0;
    // Player 1 has to go first: a message from player 0's capture could still be in its slot and
    // spoil the check that none is shown. The point is given either way.
    EXPECT_EQ(ReportBattleEvent(BE_CAPTURED, 1), 0);
    EXPECT_FALSE(MessageShown("You captured a vexil!  You rule!"));
    EXPECT_EQ(teampoints[1], 1);
    EXPECT_EQ(ReportBattleEvent(BE_CAPTURED, 0), 0);
    EXPECT_TRUE(MessageShown("You captured a vexil!  You rule!"));
    EXPECT_EQ(teampoints[0], 1);
}

TEST_F(BattleTest, ClearingEndsBattlePlayAndKeepsTheTeams)
{
    Start(BATTLE_NORMAL, 3, ChosenOptions());
    ScoreBattleKill(KILL_SHOT, 2, 0);
    ReportBattleEvent(BE_TICK, 0);
    EXPECT_EQ(teamranking[0], 2);
    ClearBattleSession();
    EXPECT_EQ(battleactive, 0);
    EXPECT_EQ(teampoints[2], 0);
    EXPECT_EQ(killmatrix[2][0], 0);
    EXPECT_EQ(teamranking[0], 2);
    // The ranking after the kill is 2, 1, 0: team 2 changes places with team 0, so the two teams
    // tied on 0 do not keep their number order.
    EXPECT_EQ(teamranking[2], 0);
    for (uint8_t a : gamestate.armed)
    {
        EXPECT_EQ(a, 1);
    }
    EXPECT_EQ(ScoreBattleKill(KILL_SHOT, 2, 0), 0);
    EXPECT_EQ(teampoints[2], 0);
}

// 35 tics a second make 60 seconds 2100 tics. A time too long for an int32 stops at INT32_MAX and
// a negative one becomes 0.
TEST_F(BattleTest, PowerUpTimesBecomeTics)
{
    int32_t saved[NUMPOWERUPTIMES];
    // powerupseconds is a global, so the old values are kept and put back at the end. The checks
    // between are EXPECTs, which carry on after a failure, so the copy back is reached.
    memcpy(saved, powerupseconds, sizeof(saved));
    powerupseconds[0] = 60;
    powerupseconds[1] = INT32_MAX;
    powerupseconds[2] = -4;
    ConvertPowerTimesToTics();
    EXPECT_EQ(gamestate.poweruptimes[0], 2100);
    EXPECT_EQ(gamestate.poweruptimes[1], INT32_MAX);
    EXPECT_EQ(gamestate.poweruptimes[2], 0);
    memcpy(powerupseconds, saved, sizeof(saved));
}
} // namespace
