#pragma once
// The record of every moving thing of a level, the lists that hold the records, the tile
// occupancy map and the per-tic step.
#include <cstddef>
#include <cstdint>

#include "world/kv_mapfile.h"

struct state_t;

enum obclass_t : int32_t
{
    inerttype,
    player,
    lowguard,
    highguard,
    overpatrol,
    strikeguard,
    blitzguard,
    vexilenforcer,
    deathmonk,
    dfiremonk,
    roboguard,
    b_corvel,
    b_dravos,
    b_darkmonk,
    b_roboboss,
    b_darksnake,
    patrolgun,
    wallop,
    pillar,
    firejet,
    blade,
    crushcol,
    boulder,
    spear,
    gasgrate,
    spring,
    shuriken,
    wallfire,
    net,
    h_mine,
    grenade,
    fireball,
    dmfball,
    bigshuriken,
    missile,
    ZEKsaucer,
    dm_weapon,
    dm_heatseek,
    dm_spit,
    p_bazooka,
    p_firebomb,
    p_heatseek,
    p_drunkmissile,
    p_firewall,
    p_splitmissile,
    p_kes,
    p_godball,
    collectorobj,
    diskobj,
    NUMCLASSES
};

// Names printed by the messages; class 48 has none of its own.
constexpr int32_t NUMCLASSNAMES = 48;
extern const char *const classnames[NUMCLASSNAMES];
// A class's name for a message; never reads past `classnames`.
const char *ClassName(int32_t obclass);

// Actor flag bits named by the list and tic code.
constexpr uint32_t FL_SHOOTABLE = 0x1;
constexpr uint32_t FL_ARMED = 0x2;
constexpr uint32_t FL_NOTINMAP = 0x4;
constexpr uint32_t FL_VISIBLE = 0x8; // in this frame's view
constexpr uint32_t FL_ATTACKMODE = 0x10;
constexpr uint32_t FL_AMBUSH = 0x40;
constexpr uint32_t FL_MAPIFEMPTY = 0x80;
constexpr uint32_t FL_DYING = 0x1000;
constexpr uint32_t FL_REMOVEONLAND = 0x4000;
constexpr uint32_t FL_GUIDEDTARGET = 0x200000;
constexpr uint32_t FL_ACTIVE = 0x400000;
constexpr uint32_t FL_SOLID = 0x800000;
constexpr uint32_t FL_SEEN = 0x8000000; // drawn once, so the automap shows it
constexpr uint32_t FL_BRIGHT = 0x80000000;
// Player flag bits.
constexpr uint32_t FL_SHROOMS = 0x20;
constexpr uint32_t FL_ELASTOAIR = 0x100;
constexpr uint32_t FL_ELASTO = 0x200;
constexpr uint32_t FL_MERCURY = 0x400;
constexpr uint32_t FL_BLOCKED = 0x800;
constexpr uint32_t FL_PUSHED = 0x2000;
constexpr uint32_t FL_GODMODE = 0x8000;
constexpr uint32_t FL_DOGMODE = 0x10000;
constexpr uint32_t FL_GASMASK = 0x100000;
constexpr uint32_t FL_GIBDEATH = 0x1000000; // killed by crushing or a blast
constexpr uint32_t FL_RIDING = 0x2000000;
constexpr uint32_t FL_MATERIALISED = 0x10000000; // also: drawn in the uniform colour
constexpr uint32_t FL_TAGGED = 0x20000000;
constexpr uint32_t FL_LOWERWEAPON = 0x40000000;
// Bits reused under a second name: the vests and FL_ATTACKING on players (FL_ATTACKMODE,
// FL_AMBUSH, FL_REMOVEONLAND elsewhere), FL_MASTERDISK on disks (FL_BLOCKED elsewhere),
// FL_TRANSLUCENT as the automap reads FL_RIDING.
constexpr uint32_t FL_BPV = 0x10;
constexpr uint32_t FL_AV = 0x40;
constexpr uint32_t FL_MASTERDISK = 0x800;
constexpr uint32_t FL_ATTACKING = 0x4000;
constexpr uint32_t FL_TRANSLUCENT = 0x2000000;
// The bits of wounds and deaths, most reused from the player bits above: a body that burns
// (FL_ARMED), a begging blitzguard (FL_MERCURY), a player hurt this tic (FL_REMOVEONLAND), a
// must-kill enemy (FL_GODMODE), a blitzguard hurt by a player's explosion (FL_GUIDEDTARGET).
constexpr uint32_t FL_BURNING = 0x2;
constexpr uint32_t FL_BEGGING = 0x400;
constexpr uint32_t FL_HURT = 0x4000;
constexpr uint32_t FL_MUSTKILL = 0x8000;
constexpr uint32_t FL_LOWGORE = 0x20000;
constexpr uint32_t FL_BOSSPART = 0x40000; // not struck by projectiles or explosions
constexpr uint32_t FL_DISINTEGRATE = 0x80000;
constexpr uint32_t FL_EXPLOSIONHURT = 0x200000;
constexpr uint32_t FL_PLAYERBODY = 0x10000000;
// On enemies and disks: FL_KEEPMOMENTUM as FL_ELASTOAIR (no friction, 16 directions),
// FL_INSTEP as FL_MERCURY (a follower disk moving with its master), FL_BURSTFIRE as FL_PUSHED.
constexpr uint32_t FL_KEEPMOMENTUM = 0x100; // also a strikeguard's roll
constexpr uint32_t FL_NOTICED = 0x20;       // set with attack mode on first sight
constexpr uint32_t FL_INSTEP = 0x400;
constexpr uint32_t FL_BURSTFIRE = 0x2000;
// On projectiles: a flame spreading along the floor (FL_SHROOMS elsewhere), and a flame that
// spreads no further or a grenade already falling (FL_ELASTO elsewhere).
constexpr uint32_t FL_FLOORFLAME = 0x20;
constexpr uint32_t FL_SPENT = 0x200;
// On pillars: one that moves (counted among the secrets found), and one that stays for good.
constexpr uint32_t FL_MOVINGPILLAR = 0x40000000;
constexpr uint32_t FL_PILLARSTAYS = 0x200;
// On particles: FL_PARTICLE as FL_LOWERWEAPON marks a piece of a burst, FL_MAYSPLAT as FL_INSTEP
// the first gib of a burst, which may splat on the player's screen.
constexpr uint32_t FL_PARTICLE = 0x40000000;
constexpr uint32_t FL_MAYSPLAT = 0x400;
// The power-ups that end together: the vests and mask, and the timed modes.
constexpr uint32_t FL_PROTECTIONS = FL_BPV | FL_AV | FL_GASMASK;
constexpr uint32_t FL_TIMEDMODES = FL_SHROOMS | FL_ELASTO | FL_MERCURY | FL_GODMODE | FL_DOGMODE;

// In memory only: the saved form is written field by field by the actor save block.
struct actor_t
{
    int32_t which; // first, like every occupant of `actorat`
    uint8_t tilex, tiley;
    int32_t x, y;
    int32_t z;
    int32_t shapenum;
    uint32_t flags;
    int16_t ticcount;
    int16_t hitpoints;
    uint16_t actornumber;
    int16_t counter;
    int32_t drawx, drawy;
    int32_t obclass;
    const state_t *state;
    int16_t waitdoor; // door index 0..149, -1 none
    uint8_t areanumber;
    int16_t shapedelta;
    int32_t destx, desty;
    int32_t movedir;
    int16_t angle;
    int16_t yzangle;
    int32_t voicehandle;
    int32_t speed;
    int32_t momx, momy, momz;
    int32_t temp1, temp2, temp3;
    void *link;
    void *target;
    actor_t *next, *prev;
    actor_t *activenext, *activeprev;
    actor_t *areanext, *areaprev;
    // The tile buckets of kv_actorindex, kept beside the area lists.
    actor_t *bucketnext, *bucketprev;
    uint64_t areaorder; // grows with each join of an area list: the list's order
    uint8_t bucketx, buckety;
    uint8_t bucketstate; // 0 in no bucket, 1 in its tile's, 2 loose in its area's
    uint8_t bucketarea;  // the area list it joined
};

// Occupant kinds: the `which` that begins every record entered into `actorat`.
constexpr int32_t WHICH_STATIC = 0;
constexpr int32_t WHICH_WALL = 1;
constexpr int32_t WHICH_ACTOR = 2;
constexpr int32_t WHICH_DOOR = 3;
constexpr int32_t WHICH_PUSHWALL = 4;
constexpr int32_t WHICH_MASKEDWALL = 5;

constexpr int32_t NUMAREAS = 48;

// Indexed [tilex][tiley]; every occupant begins with its int32 `which`.
extern void *actorat[MAPSIZE][MAPSIZE];
// The kind of an occupant; read it before using the record.
inline int32_t OccupantKind(const void *occupant)
{
    return *static_cast<const int32_t *>(occupant);
}
// The occupant as an actor, or null when the cell holds none or something else.
actor_t *OccupantActor(void *occupant);

// The level-wide actor record; laid out as the actor save block stores it.
struct actorvars_t
{
    int32_t corvelhidden;
    int32_t corvelrising;
    int32_t corvelpadsdone;
    int32_t corvelspotsdone;
    int32_t corvelpadcount;
    int32_t corvelspotcount;
    int32_t corvelspotsleft;
    int32_t ambiencecount;
    int32_t shakeamount;
    int32_t shaketics;
    int32_t corvelplan;
    int32_t corvelsteps;
    int32_t dravosfire;
    int32_t dravosmine;
    int32_t darkmonkaimstep;
    int32_t darkmonkfanstep;
    int32_t darkmonkfancount;
    int32_t robobossheight;
    int32_t flamewallcount;
    int32_t specialmaprow;
    int32_t mustkillcount;
    int32_t gasactive;
    int32_t gaslevel;
    uint8_t netthrown;
    uint8_t weaponnoise;
    uint8_t pad94[2];
    int32_t corvelpads[10][2];
    int32_t corvelspots[32][2];
    int32_t triggerlinks[2];
    int32_t countedweapons;
    int32_t playerword;
    int32_t playdeadused;
    uint8_t gibflying;
    uint8_t gibstoplayer;
    uint8_t pad454[2];
    int32_t particlegravity;
    int32_t particlespeed;
    uint8_t explosionkill;
    uint8_t gibburst;
    uint8_t pad466[2];
    int32_t particlecount;
    uint8_t elevatorstate[4];
};
static_assert(sizeof(actorvars_t) == 476);
static_assert(offsetof(actorvars_t, ambiencecount) == 28);
static_assert(offsetof(actorvars_t, mustkillcount) == 80);
static_assert(offsetof(actorvars_t, netthrown) == 92);
static_assert(offsetof(actorvars_t, corvelpads) == 96);
static_assert(offsetof(actorvars_t, corvelspots) == 176);
static_assert(offsetof(actorvars_t, triggerlinks) == 432);
static_assert(offsetof(actorvars_t, playdeadused) == 448);
static_assert(offsetof(actorvars_t, particlegravity) == 456);
static_assert(offsetof(actorvars_t, explosionkill) == 464);
static_assert(offsetof(actorvars_t, particlecount) == 468);
static_assert(offsetof(actorvars_t, elevatorstate) == 472);

constexpr int32_t DEFAULTPARTICLESPEED = 0x2F00;

extern actorvars_t *actorvars;

extern actor_t *actorlisthead, *actorlisttail;
extern actor_t *freeactorhead, *freeactortail;
extern actor_t *activehead, *activetail;
extern actor_t *areahead[NUMAREAS], *areatail[NUMAREAS];
extern actor_t *newactor;
extern int32_t actorcount;

actor_t *GetNewActor();
void SetActorState(actor_t *actor, const state_t *state);
bool IsExplosionState(const state_t *state);
void RemoveObj(actor_t *actor);
void AddToActiveList(actor_t *actor);
void RemoveFromActiveList(actor_t *actor);
void AddToAreaList(actor_t *actor);
void RemoveFromAreaList(actor_t *actor);
void AddToFreeActors(actor_t *actor);
void TakeFromFreeActors(actor_t *actor);
bool IsValidArea(int32_t area);
int32_t RandomSign();
void SetParticleSpeed(int32_t speed);
void ResetParticleSpeed();
void ResetActorLists();

void ActorTick(actor_t *actor);
void FallActor(actor_t *actor);
// The world tic's actor step: ActorTick for every actor of the active list, the next one taken
// before each call and moved on by any removal.
void TickActiveActors();
