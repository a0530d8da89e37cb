#pragma once
// Battle-mode rules and scoring.
#include <cstdint>

struct actor_t;

extern uint8_t battleactive;
// The battle status bar must be drawn again.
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

// Tag: the team that is it; Hunter: the hunted team; other modes: the leading team.
extern int32_t specialteam;
// The team of each player by number; without team play each player is its own team.
extern int16_t playerteam[11];
// The battle HUD is redrawn on the tic after a change.
extern uint8_t battlehudchanged;
struct battleoptions_t;

void PutBattleOptions(const battleoptions_t *options);
void ClearBattleSession();
void ConvertPowerTimesToTics();
void StartBattleSession(int32_t mode, int32_t players);
// 0 go on, 1 the battle is over, 2 a new Hunter round began, 3 over as well.
int32_t ReportBattleEvent(int32_t event, int32_t player);
// Players by number; 1 when this kill ended the battle.
int32_t ScoreBattleKill(int32_t kind, int32_t killer, int32_t victim);
