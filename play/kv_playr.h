#pragma once
// The players: records, actors and life cycle.
#include <cstdint>

struct actor_t;
struct static_t;

constexpr int32_t MAXPLAYERS = 11;
constexpr int32_t NUMCORPSES = 32;
constexpr int32_t NUMBULLETHOLES = 64;
constexpr int32_t NUMUNIFORMCOLOURS = 11;
constexpr int32_t NUMPLAYERBUTTONS = 27;

// One record per player. Saved games store it field by field in its 216-byte layout.
struct playerstate_t
{
    int32_t lives;
    int32_t health;
    int32_t lifepoints;
    uint8_t ammo;
    int16_t poweruptime;
    int16_t protectiontime;
    int32_t newweapon;
    int32_t keys;
    int32_t weapon;
    int32_t missileweapon;
    int32_t bulletweapon;
    uint8_t hasbulletweapon[3];
    int32_t attackframe;
    int32_t attackcount;
    int32_t weaponframe;
    uint8_t character;
    int32_t topspeed;
    int32_t dmx;
    int32_t dmy;
    int32_t da;
    int32_t anglefrac;
    uint8_t buttonheld[NUMPLAYERBUTTONS];
    uint8_t buttonstate[NUMPLAYERBUTTONS];
    int32_t horizon;
    int32_t lastmomz;
    int16_t height;
    int16_t heightoffset;
    int16_t weaponheight;
    uint8_t droppedx;
    uint8_t droppedy;
    uint16_t chargecount;
    uint8_t netstate;
    uint8_t hasknife;
    int32_t savedweapon;
    int32_t savedmissileweapon;
    int16_t weapondowntics;
    int16_t weaponuptics;
    int32_t idlesoundcount;
    int32_t heartbeatcount;
    actor_t *guidedtarget;
    int32_t guidedtime;
    uint8_t pitfall;
    int32_t savedshapeoffset;
    int32_t uniformcolor;
    char codename[12];
    int32_t oldheightoffset;
    int32_t team;
    // Wiggling free of a net, stepped by the world tic on every node: the left and right
    // energies (16.16), the side of the last wiggle that turned (1 left, -1 right), the
    // netted tics still to pass before an escape (-1: none), and whether that count is set
    // (clear: the next netted tic sets it).
    int32_t netleftenergy;
    int32_t netrightenergy;
    int32_t netlastwiggle;
    int32_t netescapewait;
    uint8_t netescapeset;
};

// The view pitch of the horizon, 512 level.
constexpr int32_t HORIZONLOW = 342;
constexpr int32_t HORIZONHIGH = 682;

// Netted tics before a player can wiggle free.
constexpr int32_t NETESCAPEDELAY = 140;
// The most either net energy holds: far above the escape's need, so a turn held for hours
// cannot overflow it.
constexpr int32_t NETENERGYCAP = 0x7FFF0000;

extern playerstate_t playerstates[MAXPLAYERS];
// Names of the uniform colours, by colour index.
extern const char *const colornames[NUMUNIFORMCOLOURS];
extern actor_t *localplayer;
extern actor_t *playerobjects[MAXPLAYERS];
// The ring of corpse statics left by revived players.
extern static_t *corpses[NUMCORPSES];
extern int32_t corpseindex;

// Purges the level's zone blocks (tags 49 to 51 in both zones), and with them every pointer at
// its actors and statics: a frame drawn before the next level is built (the next game's set-up
// draws them) finds no level to draw.
void PurgeLevel();

// Forgets an actor that some player holds as a guided target.
void ClearPlayerTargets(actor_t *actor);

void T_Respawned(actor_t *actor);
void ResetPlayerState(playerstate_t *ps);
void ResetPlayerWeapons(playerstate_t *ps);
// Creates a player's actor on a tile at level set-up; direction 0..3 is north, east, south, west.
void SpawnPlayerObject(int32_t tilex, int32_t tiley, int32_t direction, int32_t player);
// The battle respawn; returns the revived actor.
actor_t *RevivePlayer(int32_t tilex, int32_t tiley, int32_t direction, actor_t *actor);
// Puts a loaded bullet-hole static back into its ring slot.
void SetBulletHoleSlot(int32_t slot, static_t *stat);
// The ring of bullet-hole statics; its next slot is kept in `actorvars`.
extern static_t *bulletholes[NUMBULLETHOLES];
// A bullet hole at a 16.16 point on a wall; doors take none.
void AddBulletHole(int32_t x, int32_t y, int32_t z);

// playerstates[consoleplayer], set once at start-up.
extern playerstate_t *localplayerstate;

// One row per playable character.
struct characterinfo_t
{
    int32_t walkspeed;
    int32_t runspeed;
    int32_t maxhitpoints;
    int32_t aimspread;
    int32_t height; // the low 16 bits are the eye height
};

constexpr int32_t NUMCHARACTERS = 5;
extern const characterinfo_t characters[NUMCHARACTERS];

int32_t MaxHitPoints(const playerstate_t *ps);
// Walk or run speed of this tic.
int32_t PlayerTopSpeed(const playerstate_t *ps);
// The record of a player actor, found through its counter.
playerstate_t *PlayerStateOf(const actor_t *actor);
// Spawn direction 0..3 (north, east, south, west) as a fine angle.
int32_t SpawnDirectionAngle(int32_t direction);
void PlacePlayer(int32_t tilex, int32_t tiley, int32_t direction, actor_t *actor);
void ResyncLoadedPlayer();
void ResetPlayerHorizon(actor_t *actor);
// The local dead player may ask for a respawn.
extern uint8_t respawnready;
void ComputePlayerSpeeds();
