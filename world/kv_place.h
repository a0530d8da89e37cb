#pragma once
// Sprite-plane placement: statics, actors, players and spawn points, teams, hazards and disks,
// path points and lofted statics; and the battle respawn at the spawn points.
#include <cstdint>

struct actor_t;
struct state_t;

constexpr int32_t MAXSPAWNPOINTS = 50;
constexpr int32_t MAXTEAMS = 11;
constexpr int32_t MAXRANDOMACTORS = 100;
constexpr int32_t MAXDISKGROUPS = 30;
constexpr int32_t MAXPATHPOINTS = 256;

struct spawnpoint_t
{
    int32_t tilex;
    int32_t tiley;
    int32_t direction; // 0..3
};

struct team_t
{
    int32_t members;
    int32_t colour; // uniform colour, named by `colornames`
    int32_t tilex;
    int32_t tiley;
    uint8_t direction;
};

struct pathpoint_t
{
    int32_t tilex;
    int32_t tiley;
};

extern spawnpoint_t spawnpoints[MAXSPAWNPOINTS];
// Cleared with the actor lists at every level set-up.
extern int32_t spawnpointcount;
extern int32_t playerstartx, playerstarty, playerstartdir;
extern team_t teams[MAXTEAMS];
extern int32_t teamcount;
extern pathpoint_t pathpoints[MAXPATHPOINTS];
extern int32_t pathpointcount;
// Collectible statics of the Collector and Scavenger modes placed on the level.
extern int32_t collectiblecount;

// Every spawner the placement calls, in one table so that tests can record the calls.
struct placespawners_t
{
    void (*standingenemy)(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                          int32_t ambush);
    void (*patrollingenemy)(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
    void (*hiddenlowguard)(int32_t tilex, int32_t tiley);
    void (*darkmonkboss)(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
    void (*roboboss)(int32_t tilex, int32_t tiley);
    void (*aimedgun)(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction);
    void (*fourwaygun)(int32_t tilex, int32_t tiley);
    void (*springpad)(int32_t tilex, int32_t tiley);
    void (*movingpillar)(int32_t tilex, int32_t tiley, int32_t variant, int32_t direction,
                         int32_t keepmoving);
    void (*movingdisk)(int32_t tilex, int32_t tiley, int32_t kind, int32_t master);
    void (*wallfireshooter)(int32_t tilex, int32_t tiley, int32_t direction);
    void (*bladetrap)(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor,
                      int32_t variant);
    actor_t *(*actorattile)(int32_t tilex, int32_t tiley, const state_t *state, int32_t obclass);
    void (*boulderdropper)(int32_t tilex, int32_t tiley, int32_t direction);
    void (*firejettrap)(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor);
    void (*speartrap)(int32_t tilex, int32_t tiley, int32_t floor);
    void (*crushcolumn)(int32_t tilex, int32_t tiley, int32_t rising);
    void (*playerobject)(int32_t tilex, int32_t tiley, int32_t direction, int32_t player);
    actor_t *(*reviveplayer)(int32_t tilex, int32_t tiley, int32_t direction, actor_t *actor);
};
extern placespawners_t placespawners;
// The table of the real spawners, to put back after a test.
extern const placespawners_t defaultplacespawners;

void PlaceStatics();
void PlaceActors();
void PlaceRandomActors();
void PlacePlayers();
void PlaceTeams();
void BuildTeamTable();
actor_t *RespawnAtSpawnPoint(actor_t *actor);
// Ends with GroupDisks.
void PlaceHazards();
void GroupDisks();
void CollectPathPoints();
void LoftStatics();
void LoftOverRamp(int32_t tilex, int32_t tiley, int32_t count, int32_t alongx);

// The static kind a sprite-plane value places, -1 for none (battle and door rules aside).
int32_t StaticKindForValue(int32_t value);
