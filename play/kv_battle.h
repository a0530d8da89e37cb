#pragma once
// Battle-mode rules and scoring.
#include <cstdint>

struct actor_t;

extern uint8_t battleactive;
// Points changed: the next tick re-ranks and redraws the battle HUD.
extern uint8_t battlehudchanged;

// Fall acceleration of the world; 30000 unless a battle option sets it.
extern int32_t gravity;

enum battlemode_t : int32_t
{
    BATTLE_NONE,
    BATTLE_NORMAL,
    BATTLE_SCORE_MORE,
    BATTLE_COLLECTOR,
    BATTLE_SCAVENGER,
    BATTLE_HUNTER,
    BATTLE_TAG,
    BATTLE_ELUDER,
    BATTLE_DELUDER,
    BATTLE_CAPTURE_THE_VEXIL,
};

// Events of ReportBattleEvent.
enum battleevent_t : int32_t
{
    BE_TICK = 0,
    BE_DIED = 1, // without a killer
    BE_COLLECTED = 8,
    BE_ELUDER_TOUCHED = 9,
    BE_DELUDER_SHOT = 10,
    BE_CAPTURED = 11,
};

// Causes of ScoreBattleKill.
enum killkind_t : int32_t
{
    KILL_TAG = 2,
    KILL_HIT = 3,
    KILL_SHOT = 4, // a bullet
    KILL_HIT_AIRBORNE = 5,
    KILL_SHOT_AIRBORNE = 6,
    KILL_CRUSH = 7,
};

// Indexes of the game state's battle options in play.
enum battleoption_t : int32_t
{
    BO_GRAVITY,
    BO_SPEED,
    BO_AMMO,
    BO_HITPOINTS,
    BO_SPAWNDANGERS,
    BO_SPAWNHEALTH,
    BO_SPAWNWEAPONS,
    BO_SPAWNMINES,
    BO_RESPAWNITEMS,
    BO_WEAPONPERSISTENCE,
    BO_RANDOMWEAPONS,
    BO_FRIENDLYFIRE,
    BO_LIGHTLEVEL,
    BO_POINTGOAL,
    BO_DANGERDAMAGE,
    BO_TIMELIMIT,
    BO_RESPAWNTIME,
};

constexpr int32_t MAXBATTLETEAMS = 11;

extern int32_t activebattlemode;
extern int32_t battleplayers;
extern int32_t numteams;
// The lowest-numbered player of each team (without team play team t is player t).
extern int16_t teamfirstplayer[MAXBATTLETEAMS];
// The team of each player by number; without team play each player is its own team.
extern int16_t playerteam[MAXBATTLETEAMS];
// Points of each team; may go below 0.
extern int16_t teampoints[MAXBATTLETEAMS];
// Team numbers, best first.
extern int16_t teamranking[MAXBATTLETEAMS];
// By killer (row) and victim (column): kills, or in Score More the points won; deaths without
// a killer add to the diagonal.
extern int16_t killmatrix[MAXBATTLETEAMS][MAXBATTLETEAMS];
// Each player's part in the battle: none yet, played a command, or left before he played any
// (a seat that never joined, which the scores do not rank).
enum : uint8_t
{
    SEAT_NOT_YET = 0,
    SEAT_PLAYED = 1,
    SEAT_NEVER_JOINED = 2,
};
extern uint8_t seatplayed[MAXBATTLETEAMS];
// Tag: the team that is it; Hunter: the hunted team; other modes: the leading team.
extern int32_t specialteam;
// The effective point goal; in Hunter the number of rounds.
extern int32_t pointgoal;
// The point goal as chosen, for the HUD.
extern int32_t basepointgoal;
extern uint8_t goalendsbattle;
extern uint8_t killsscore;
// Tics of the current battle or Hunter round, and the count that ends it (-1 none).
extern int32_t battleclock;
extern int32_t roundtimelimit;
extern int32_t battleround;
extern uint8_t battleover;
extern uint8_t rankingchanged;

struct battleoptions_t;
// The mode being set up or played.
extern battleoptions_t currentbattleoptions;

// What the rules ask of the view above, filled at start-up; null is skipped.
struct battleviewcalls_t
{
    void (*drawhud)(int32_t drawpageonly);
    // The top bar or the kills bar is on the screen.
    bool (*pointsbarshown)();
};
extern battleviewcalls_t battleviewcalls;

void PutBattleOptions(const battleoptions_t *options);
void TakeBattleOptions(battleoptions_t *options);
void ClearBattleSession();
void ConvertPowerTimesToTics();
void StartBattleSession(int32_t mode, int32_t players);
// 1 when the Hunter rounds are used up, else 0.
int32_t BeginBattleRound();
// 0 go on, 1 the battle is over, 2 a new Hunter round began, 3 over as well.
int32_t ReportBattleEvent(int32_t event, int32_t player);
// Players by number; 1 when this kill ended the battle.
int32_t ScoreBattleKill(int32_t kind, int32_t killer, int32_t victim);
void RankBattleTeams();
