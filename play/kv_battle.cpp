/*
 * Keeps the rules, teams and scores of a battle. StartBattleSession copies the chosen options into
 * gamestate, forms the teams, applies the mode's own rules and begins the first round. From then
 * on ReportBattleEvent and ScoreBattleKill change the points and the kill table and return 1 when
 * the battle is over. Scoring only marks battlehudchanged; the next BE_TICK event ranks the teams
 * and redraws. Points and ranking are indexed by team, the kill table by player, and playerteam
 * leads from one to the other.
 */
#include "play/kv_battle.h"

#include <cstring>

#include "actors/kv_collector.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_place.h"

int32_t gravity = NORMALGRAVITY;

uint8_t battleactive = 0;
// Set wherever points change and cleared by BE_TICK, so several kills in one tic cost one ranking
// and one redraw.
uint8_t battlehudchanged = 0;
int32_t activebattlemode = BATTLE_NONE;
int32_t battleplayers = 1;
uint8_t seatplayed[MAXBATTLETEAMS];
int32_t numteams = 1;
int16_t teamfirstplayer[MAXBATTLETEAMS];
int16_t playerteam[MAXBATTLETEAMS];
int16_t teampoints[MAXBATTLETEAMS];
// Place to team: entry 0 is the team in first place. It stays a permutation because ranking only
// swaps entries.
int16_t teamranking[MAXBATTLETEAMS];
// Indexed [killer][victim] by player, not by team. The diagonal also counts the deaths reported by
// BE_DIED, and in Score More a kill of another team adds its points instead of 1.
int16_t killmatrix[MAXBATTLETEAMS][MAXBATTLETEAMS];
// Depends on the mode: the hunted team in Hunter, the team tagged last in Tag, and otherwise the
// leading team as ranked.
int32_t specialteam = 0;
// In Hunter this is multiplied by the number of teams and counts rounds instead of points;
// basepointgoal keeps the value from before that.
int32_t pointgoal = 0;
int32_t basepointgoal = 0;
// Read by ScoreBattleKill alone; the goals of Tag and of the score events go through GoalReached.
uint8_t goalendsbattle = 0;
uint8_t killsscore = 0;
int32_t battleclock = 0;
// In tics; -1 means the round has no limit.
int32_t roundtimelimit = -1;
int32_t battleround = 0;
uint8_t battleover = 0;
uint8_t rankingchanged = 0;
battleoptions_t currentbattleoptions;
battleviewcalls_t battleviewcalls = {nullptr, nullptr};

namespace
{
int32_t &Option(int32_t index)
{
    // Returns a reference, so the same call reads and sets an option. The index is not checked.
    return gamestate.battleoptions[index];
}

bool FriendlyFire()
{
    return Option(BO_FRIENDLYFIRE) != 0;
}

bool ValidPlayer(int32_t player)
{
    return player >= 0 && player < MAXBATTLETEAMS;
}

bool ValidTeam(int32_t team)
{
    return team >= 0 && team < numteams && team < MAXBATTLETEAMS;
}

// Points are int16 in the stored statistics; a long battle saturates instead of wrapping.
void AddPoints(int16_t *points, int32_t amount)
{
    int32_t sum = *points + amount;
    *points = static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
}

bool GoalReached(int32_t team)
{
    // The option is tested first because a goal of 0 means no goal, and 0 points would otherwise
    // reach it at once.
    return Option(BO_POINTGOAL) != 0 && teampoints[team] >= pointgoal;
}

// Written at the start of every session, with or without a battle, so that no option of an earlier
// battle remains; CopyChosenOptions then overwrites these.
void SingleplayOptions()
{
    Option(BO_GRAVITY) = NORMALGRAVITY;
    Option(BO_SPEED) = 0;
    Option(BO_AMMO) = 1;
    Option(BO_HITPOINTS) = 0;
    Option(BO_LIGHTLEVEL) = 1;
    Option(BO_POINTGOAL) = 21;
    Option(BO_DANGERDAMAGE) = -1;
    Option(BO_TIMELIMIT) = 0;
    Option(BO_RESPAWNTIME) = 30;
    Option(BO_RANDOMWEAPONS) = 0;
    Option(BO_FRIENDLYFIRE) = 1;
    Option(BO_WEAPONPERSISTENCE) = 0;
    Option(BO_SPAWNMINES) = 0;
}

void CopyChosenOptions()
{
    // Clamps a copy and leaves currentbattleoptions as chosen. Item respawning and the spawning of
    // dangers, health and weapons are not copied here, because StartBattleSession applies them
    // after the mode's own settings.
    battleoptions_t chosen = currentbattleoptions;
    // The options may come from a saved game or a peer as well as from "battle.kor".
    ClampBattleOptions(&chosen);
    Option(BO_GRAVITY) = chosen.gravity;
    Option(BO_SPEED) = chosen.speed;
    Option(BO_AMMO) = chosen.ammo;
    Option(BO_HITPOINTS) = chosen.hitpoints;
    Option(BO_SPAWNMINES) = chosen.spawnmines;
    Option(BO_WEAPONPERSISTENCE) = chosen.weaponpersistence;
    Option(BO_RANDOMWEAPONS) = chosen.randomweapons;
    Option(BO_FRIENDLYFIRE) = chosen.friendlyfire;
    Option(BO_LIGHTLEVEL) = chosen.lightlevel;
    Option(BO_POINTGOAL) = chosen.pointgoal;
    Option(BO_DANGERDAMAGE) = chosen.dangerdamage;
    Option(BO_TIMELIMIT) = chosen.timelimit;
    Option(BO_RESPAWNTIME) = chosen.respawntime;
}

// Numbers the teams in the order their colours first appear: colours 3, 5, 3 give teams 0, 1, 0,
// two teams, and first players 0 and 1.
void NumberTeamsByColour(int32_t players)
{
    int16_t colourteam[NUMUNIFORMCOLOURS];
    for (int16_t &team : colourteam)
    {
        team = -1;
    }
    numteams = 0;
    for (int32_t p = 0; p < players && p < MAXPLAYERS; p++)
    {
        int32_t colour = playerstates[p].uniformcolor;
        // A colour from a peer or a saved game indexes the table only inside its range.
        if (colour < 0 || colour >= NUMUNIFORMCOLOURS)
        {
            colour = 0;
        }
        if (colourteam[colour] < 0)
        {
            colourteam[colour] = static_cast<int16_t>(numteams);
            teamfirstplayer[numteams] = static_cast<int16_t>(p);
            numteams++;
        }
        playerteam[p] = colourteam[colour];
    }
}

void SetArmed(uint8_t value)
{
    for (uint8_t &a : gamestate.armed)
    {
        a = value;
    }
}

// Starts with everyone armed, kills scoring and the goal ending the battle; the cases take away
// what their mode doesn't use. It must run after the teams and pointgoal are set, since Hunter
// reads both.
void ApplyModeTable(int32_t mode)
{
    SetArmed(1);
    goalendsbattle = 1;
    killsscore = 1;
    switch (mode)
    {
    case BATTLE_NONE:
        goalendsbattle = 0;
        killsscore = 0;
        break;
    case BATTLE_NORMAL:
    case BATTLE_SCORE_MORE:
        break;
    case BATTLE_COLLECTOR:
        goalendsbattle = 0;
        killsscore = 0;
        SetArmed(0);
        Option(BO_SPAWNHEALTH) = 0;
        Option(BO_SPAWNWEAPONS) = 0;
        gamestate.collectormode = 1;
        break;
    case BATTLE_SCAVENGER:
        goalendsbattle = 0;
        killsscore = 0;
        Option(BO_SPAWNWEAPONS) = 1;
        Option(BO_SPAWNHEALTH) = 1;
        gamestate.collectormode = 1;
        break;
    case BATTLE_HUNTER:
        // The goal counts rounds here and must not be compared with points.
        goalendsbattle = 0;
        for (int32_t p = 0; p < battleplayers && p < MAXPLAYERS; p++)
        {
            // Team 0 is hunted first, matching round 0 in BeginBattleRound, and the hunted carry
            // no weapons.
            if (playerteam[p] == 0)
            {
                gamestate.armed[p] = 0;
            }
        }
        // Each team is hunted as often as the goal says: a goal of 5 with 3 teams makes 15 rounds.
        pointgoal *= numteams;
        specialteam = 0;
        break;
    case BATTLE_TAG:
        SetArmed(0);
        Option(BO_SPAWNHEALTH) = 0;
        Option(BO_SPAWNWEAPONS) = 0;
        Option(BO_SPAWNDANGERS) = 1;
        break;
    case BATTLE_ELUDER:
        goalendsbattle = 0;
        killsscore = 0;
        SetArmed(0);
        Option(BO_SPAWNWEAPONS) = 0;
        gamestate.eludermode = 1;
        break;
    case BATTLE_DELUDER:
        goalendsbattle = 0;
        killsscore = 0;
        gamestate.deludermode = 1;
        break;
    // Capture the Vexil has no case of its own and comes here: players stay armed, kills earn no
    // points, and ScorePointEvent tests the goal.
    default:
        goalendsbattle = 0;
        killsscore = 0;
        break;
    }
}

// Score More: the points a kill of this kind is worth, 0 for a kind that does not score.
int32_t ScoreMorePoints(int32_t kind)
{
    switch (kind)
    {
    case KILL_HIT:
        return 1;
    case KILL_SHOT:
    case KILL_HIT_AIRBORNE:
        return 2;
    case KILL_SHOT_AIRBORNE:
        return 3;
    case KILL_CRUSH:
        return 4;
    default:
        return 0;
    }
}

bool KillKind(int32_t kind)
{
    // Relies on the order of the enumerators: a new kind counts as a kill only if it lies between
    // these two.
    return kind >= KILL_HIT && kind <= KILL_CRUSH;
}

// Points for a score event; true when they reached the goal.
bool ScorePointEvent(int32_t team)
{
    // Indexes without a check, so callers must have tested the team.
    AddPoints(&teampoints[team], 1);
    battlehudchanged = 1;
    if (GoalReached(team))
    {
        battleover = 1;
        return true;
    }
    return false;
}
} // namespace

void PutBattleOptions(const battleoptions_t *options)
{
    // Stores the options unclamped and leaves a running battle alone; they take effect at the next
    // StartBattleSession.
    memcpy(&currentbattleoptions, options, sizeof(currentbattleoptions));
}

void TakeBattleOptions(battleoptions_t *options)
{
    memcpy(options, &currentbattleoptions, sizeof(currentbattleoptions));
}

void ConvertPowerTimesToTics()
{
    for (int32_t i = 0; i < NUMPOWERUPTIMES; i++)
    {
        // The settings reader keeps the seconds below INT32_MAX / 35; a peer's may not be.
        int64_t tics = int64_t{powerupseconds[i]} * 35;
        // 30 seconds become 1050 tics; the wide product is cut to the int32 range and a negative
        // time becomes 0.
        gamestate.poweruptimes[i] = static_cast<int32_t>(tics > INT32_MAX ? INT32_MAX
                                                         : tics < 0       ? 0
                                                                          : tics);
    }
}

void StartBattleSession(int32_t mode, int32_t players)
{
    battleclock = 0;
    battleover = 0;
    // BeginBattleRound adds one, so the first round is number 0.
    battleround = -1;
    specialteam = 0;
    activebattlemode = mode;
    battleactive = 0;
    battlehudchanged = 1;
    if (players < 1)
    {
        players = 1;
    }
    if (players > MAXPLAYERS)
    {
        players = MAXPLAYERS;
    }

    // Defaults first, then the chosen options over them; in the other order the choices would be
    // lost.
    SingleplayOptions();
    if (mode != BATTLE_NONE)
    {
        battleactive = 1;
        CopyChosenOptions();
    }

    gamestate.showpoints = 1;
    // All spawning starts switched on. The mode table may switch some off, and the chosen options
    // are applied last.
    Option(BO_SPAWNHEALTH) = 1;
    Option(BO_SPAWNWEAPONS) = 1;
    Option(BO_SPAWNDANGERS) = 1;
    gamestate.collectormode = 0;
    gamestate.eludermode = 0;
    gamestate.deludermode = 0;
    Option(BO_RESPAWNITEMS) = 0;
    battleplayers = players;
    numteams = players;
    memset(seatplayed, SEAT_NOT_YET, sizeof(seatplayed));

    // Every player begins as a team of his own, ranked by number; team play then regroups the
    // players by colour.
    for (int32_t i = 0; i < MAXBATTLETEAMS; i++)
    {
        teamranking[i] = static_cast<int16_t>(i);
        teampoints[i] = 0;
        for (int16_t &kills : killmatrix[i])
        {
            kills = 0;
        }
        playerteam[i] = static_cast<int16_t>(i);
        teamfirstplayer[i] = static_cast<int16_t>(i);
    }
    if (gamestate.teamplay)
    {
        NumberTeamsByColour(players);
    }

    pointgoal = Option(BO_POINTGOAL);
    // Both values ask for a random goal; -1 also hides the points, further down.
    if (pointgoal == -2 || pointgoal == -1)
    {
        // Every node draws the goal at the same place of the table: the master's index.
        if (gamestate.randomindex != -1)
        {
            SetGameRandomIndex(gamestate.randomindex);
        }
        int32_t draw = GameRandomByte();
        // Gives a goal from 5 to 50: a draw of 100 leaves 8 after the remainder and makes 13.
        pointgoal = draw % 46 + 5;
    }
    // Kept before ApplyModeTable, which multiplies pointgoal in Hunter.
    basepointgoal = pointgoal;

    ApplyModeTable(mode);

    if (mode != BATTLE_NONE)
    {
        if (currentbattleoptions.respawnitems != 0)
        {
            Option(BO_RESPAWNITEMS) = 1;
        }
        // Runs after the mode table, so a choice of 0 switches spawning off in any mode, while a
        // nonzero choice doesn't bring back what the mode removed.
        if (currentbattleoptions.spawndangers == 0)
        {
            Option(BO_SPAWNDANGERS) = 0;
        }
        if (currentbattleoptions.spawnhealth == 0)
        {
            Option(BO_SPAWNHEALTH) = 0;
        }
        if (currentbattleoptions.spawnweapons == 0)
        {
            Option(BO_SPAWNWEAPONS) = 0;
        }
        if (Option(BO_POINTGOAL) == -1)
        {
            gamestate.showpoints = 0;
        }
        gravity = Option(BO_GRAVITY);
        // Without this, the first kill would end the battle, since any score of 0 or more reaches
        // a goal of 0.
        if (Option(BO_POINTGOAL) == 0)
        {
            goalendsbattle = 0;
        }
    }
    BeginBattleRound();
}

// Resets the clock for the next round. Returns 1 only when Hunter has played all its rounds,
// otherwise 0.
int32_t BeginBattleRound()
{
    battleclock = 0;
    roundtimelimit = -1;
    battleover = 0;
    if (!battleactive)
    {
        return 0;
    }
    battleround++;
    int32_t minutes = Option(BO_TIMELIMIT);
    if (minutes > 0 && minutes <= MAXBATTLEMINUTES)
    {
        roundtimelimit = minutes * TICSPERMINUTE;
    }
    else if (activebattlemode == BATTLE_HUNTER)
    {
        roundtimelimit = 99 * TICSPERMINUTE;
    }
    if (activebattlemode != BATTLE_HUNTER)
    {
        return 0;
    }
    // Gives the team hunted in the last round its weapons back before the next one is disarmed.
    SetArmed(1);
    // Rounds count from 0, so a goal of 15 plays rounds 0 to 14 and stops here at 15.
    if (Option(BO_POINTGOAL) != 0 && battleround >= pointgoal)
    {
        return 1;
    }
    // The teams take turns: with 3 teams, round 4 hunts team 1. The test keeps the remainder from
    // dividing by zero.
    specialteam = numteams > 0 ? battleround % numteams : 0;
    for (int32_t p = 0; p < battleplayers && p < MAXPLAYERS; p++)
    {
        if (playerteam[p] == specialteam)
        {
            gamestate.armed[p] = 0;
        }
    }
    return 0;
}

// Sorts teamranking in place, starting from the last order. Only a strict difference swaps, so
// tied teams stay put and an order that still holds leaves rankingchanged at 0.
void RankBattleTeams()
{
    rankingchanged = 0;
    const bool tag = activebattlemode == BATTLE_TAG;
    const bool leader = !tag && activebattlemode != BATTLE_HUNTER;
    int32_t teams = numteams < MAXBATTLETEAMS ? numteams : MAXBATTLETEAMS;
    for (int32_t i = 0; i < teams - 1; i++)
    {
        for (int32_t j = i + 1; j < teams; j++)
        {
            int32_t pi = teampoints[teamranking[i]];
            int32_t pj = teampoints[teamranking[j]];
            // In Tag points are bad, so the fewest come first; in other modes the most do.
            if (tag ? pj < pi : pj > pi)
            {
                int16_t t = teamranking[i];
                teamranking[i] = teamranking[j];
                teamranking[j] = t;
                rankingchanged = 1;
            }
        }
        if (leader)
        {
            // The first pass has already settled first place, so later passes set the same team.
            specialteam = teamranking[0];
        }
    }
    // The sound is played only for a real change of order, and only while the view reports that
    // the points bar is shown.
    if (rankingchanged && gamestate.showpoints && battleviewcalls.pointsbarshown != nullptr &&
        battleviewcalls.pointsbarshown())
    {
        SD_PlayFlat(SND_MESSAGE);
    }
}

// Returns 0 to go on, 1 when the battle is over, and 2 when a Hunter round ran out and another
// began. Events for a player out of range or outside a battle are ignored.
int32_t ReportBattleEvent(int32_t event, int32_t player)
{
    if (!ValidPlayer(player) || !battleactive)
    {
        return 0;
    }
    const int32_t team = playerteam[player];
    const bool teamok = team >= 0 && team < MAXBATTLETEAMS;
    switch (event)
    {
    case BE_TICK:
    {
        int32_t result = 0;
        if (battleclock < INT32_MAX)
        {
            battleclock++;
        }
        // The comparison is strict, so a limit of 2100 tics ends the round on tic 2101.
        if (roundtimelimit != -1 && battleclock > roundtimelimit)
        {
            battleover = 1;
            if (activebattlemode == BATTLE_HUNTER)
            {
                // BeginBattleRound clears battleover, so the flag is set again from its result.
                result = BeginBattleRound() == 1 ? 1 : 2;
                // The last round ran out: the battle stays over for the statistics.
                battleover = result == 1 ? 1 : 0;
            }
            battlehudchanged = 1;
        }
        if (battlehudchanged)
        {
            RankBattleTeams();
            if (gamestate.showpoints && battleviewcalls.drawhud != nullptr)
            {
                battleviewcalls.drawhud(0);
            }
            battlehudchanged = 0;
        }
        // A Hunter round that ran out and began again has cleared battleover.
        return battleover ? 1 : result;
    }
    case BE_DIED:
        if (!teamok)
        {
            return 0;
        }
        // With friendly fire on, a death costs the player's own team a point. Tag adds one
        // instead, because there points count against a team.
        if (FriendlyFire() &&
            (activebattlemode == BATTLE_NORMAL || activebattlemode == BATTLE_SCORE_MORE ||
             activebattlemode == BATTLE_HUNTER))
        {
            AddPoints(&teampoints[team], -1);
            battlehudchanged = 1;
        }
        else if (FriendlyFire() && activebattlemode == BATTLE_TAG)
        {
            AddPoints(&teampoints[team], 1);
            battlehudchanged = 1;
        }
        // Recorded in every mode, whether or not the team's points changed.
        AddPoints(&killmatrix[player][player], 1);
        return 0;
    case BE_COLLECTED:
        if (!teamok ||
            (activebattlemode != BATTLE_COLLECTOR && activebattlemode != BATTLE_SCAVENGER))
        {
            return 0;
        }
        AddPoints(&teampoints[team], 1);
        battlehudchanged = 1;
        // Counts the collectibles still to be found; taking the last one ends the battle whatever
        // the scores are.
        collectiblecount--;
        if (collectiblecount <= 0)
        {
            battleover = 1;
            return 1;
        }
        return 0;
    case BE_ELUDER_TOUCHED:
    case BE_DELUDER_SHOT:
        // The two events share this code, but each counts only in its own mode.
        if (!teamok ||
            activebattlemode != (event == BE_ELUDER_TOUCHED ? BATTLE_ELUDER : BATTLE_DELUDER))
        {
            return 0;
        }
        if (ScorePointEvent(team))
        {
            return 1;
        }
        // The target is replaced only while the battle goes on; the point that reaches the goal
        // has returned already.
        SpawnCollectorAtRandom();
        return 0;
    case BE_CAPTURED:
        if (!teamok || activebattlemode != BATTLE_CAPTURE_THE_VEXIL)
        {
            return 0;
        }
        // Only the capturer's own screen: every node runs this for the same player.
        if (player == consoleplayer)
        {
            AddMessage("You captured a vexil!  You rule!", MSG_GAME);
        }
        return ScorePointEvent(team) ? 1 : 0;
    default:
        return 0;
    }
}

// Scores one kill for the killer's team, or for the victim's in Tag, and returns 1 when that ends
// the battle. Unknown players or teams, and kinds the mode doesn't count, return 0 and change no
// score.
int32_t ScoreBattleKill(int32_t kind, int32_t killer, int32_t victim)
{
    if (!ValidPlayer(killer) || !ValidPlayer(victim))
    {
        return 0;
    }
    // Only one's own missile or explosion counts against oneself.
    if (killer == victim && kind != KILL_HIT && kind != KILL_HIT_AIRBORNE)
    {
        return 0;
    }
    const int32_t kt = playerteam[killer];
    const int32_t vt = playerteam[victim];
    if (!ValidTeam(kt) || !ValidTeam(vt) || !battleactive)
    {
        return 0;
    }
    if (victim == consoleplayer && kind == KILL_CRUSH)
    {
        AddMessage("Oh yeah.  You've been crushed.", MSG_GAME);
    }
    int16_t &kills = killmatrix[killer][victim];

    switch (activebattlemode)
    {
    case BATTLE_SCORE_MORE:
    {
        int32_t points = ScoreMorePoints(kind);
        if (points == 0)
        {
            return 0;
        }
        // A shot in the air adds 3 to both the team and the kill table. Killing a teammate costs
        // the team 1 and is recorded as a single kill, and only with friendly fire on.
        if (kt != vt)
        {
            AddPoints(&teampoints[kt], points);
            AddPoints(&kills, points);
        }
        else if (FriendlyFire())
        {
            AddPoints(&teampoints[kt], -1);
            AddPoints(&kills, 1);
        }
        battlehudchanged = 1;
        break;
    }
    case BATTLE_TAG:
        if (kind != KILL_TAG)
        {
            return 0;
        }
        AddPoints(&kills, 1);
        // The point goes to the tagged team, so the team that reaches the goal is the one tagged
        // most.
        AddPoints(&teampoints[vt], 1);
        battlehudchanged = 1;
        specialteam = vt;
        if (GoalReached(vt))
        {
            battleover = 1;
            return 1;
        }
        return 0;
    case BATTLE_HUNTER:
        // Only deaths in the hunted team count. Hunters earn a point for them, while a kill inside
        // the hunted team costs it one when friendly fire is on.
        if (!KillKind(kind) || vt != specialteam)
        {
            return 0;
        }
        AddPoints(&kills, 1);
        if (kt != vt)
        {
            AddPoints(&teampoints[kt], 1);
            battlehudchanged = 1;
        }
        else if (FriendlyFire())
        {
            AddPoints(&teampoints[kt], -1);
            battlehudchanged = 1;
        }
        break;
    default:
        if (!KillKind(kind))
        {
            return 0;
        }
        // The kill table is kept for the statistics even in modes where killsscore is 0 and the
        // points stay as they are.
        AddPoints(&kills, 1);
        if (killsscore)
        {
            if (kt != vt)
            {
                AddPoints(&teampoints[kt], 1);
                battlehudchanged = 1;
            }
            else if (activebattlemode == BATTLE_NORMAL && FriendlyFire())
            {
                AddPoints(&teampoints[kt], -1);
                battlehudchanged = 1;
            }
        }
        break;
    }
    // Reached by the cases that break out of the switch. Hunter passes through without ending,
    // since goalendsbattle is 0 there.
    if (goalendsbattle && teampoints[kt] >= pointgoal)
    {
        battleover = 1;
        return 1;
    }
    return 0;
}

// Returns to the state without a battle. With battleactive at 0, later events and kills are
// ignored until StartBattleSession runs again.
void ClearBattleSession()
{
    battleclock = 0;
    battleover = 0;
    battleround = 0;
    activebattlemode = BATTLE_NONE;
    battleactive = 0;
    battleplayers = 1;
    numteams = 1;
    memset(seatplayed, SEAT_NOT_YET, sizeof(seatplayed));
    pointgoal = 0;
    goalendsbattle = 0;
    killsscore = 0;
    for (int32_t i = 0; i < MAXBATTLETEAMS; i++)
    {
        teampoints[i] = 0;
        for (int16_t &kills : killmatrix[i])
        {
            kills = 0;
        }
        // Undoes the disarming of modes such as Collector, Tag or Hunter, so that play outside a
        // battle starts with weapons allowed.
        gamestate.armed[i] = 1;
    }
    Option(BO_SPAWNHEALTH) = 1;
    Option(BO_SPAWNWEAPONS) = 1;
    Option(BO_SPAWNDANGERS) = 1;
    Option(BO_RANDOMWEAPONS) = 0;
    Option(BO_FRIENDLYFIRE) = 1;
    Option(BO_WEAPONPERSISTENCE) = 0;
    Option(BO_SPAWNMINES) = 0;
    gamestate.showpoints = 1;
    gamestate.collectormode = 0;
    gamestate.eludermode = 0;
    gamestate.deludermode = 0;
}
