#pragma once
// Weapons and attacks.
#include <cstdint>

struct actor_t;
struct state_t;

enum weapon_t : int32_t
{
    WEAPON_NONE = -1,
    WEAPON_PISTOL = 0,
    WEAPON_TWO_PISTOLS = 1,
    WEAPON_MP40 = 2,
    WEAPON_BAZOOKA = 3,
    WEAPON_HEATSEEKER = 4,
    WEAPON_DRUNK_MISSILE = 5,
    WEAPON_FIREBOMB = 6,
    WEAPON_FLAMEWALL = 7,
    WEAPON_GOD_HAND = 8, // also the tag hand
    WEAPON_SPLIT_MISSILE = 9,
    WEAPON_DARK_STAFF = 10,
    WEAPON_EXCALIBAT = 11,
    WEAPON_DOG = 12,
};

// Weapons 0..2 fire bullets, 3..12 are missile weapons; -1 is none.
constexpr int32_t NUMWEAPONS = 13;
constexpr int32_t NUMBULLETWEAPONS = 3;
// An ammo count that means no count: a bullet weapon, or unlimited shots.
constexpr uint8_t NOAMMO = 255;
// A charge the Excalibat or the dog holds this long becomes the blast.
constexpr int32_t FULLCHARGE = 105;

// Kinds of attack steps; 3, 5 and 6 act as AT_NEXTFRAME.
enum attackkind_t : int32_t
{
    AT_END = 0,
    AT_RELOAD = 1,
    AT_NEXTFRAME = 2,
    AT_FIRE = 4, // a bullet or a melee hit
    AT_MISSILE = 7,
};

// A step lasts tics + 1 world tics; its action comes at its end, then the next step's frame
// shows.
struct attackstep_t
{
    int32_t kind;
    uint8_t tics;
    uint8_t frame;
};

constexpr int32_t MAXATTACKSTEPS = 14;

struct weaponinfo_t
{
    // How far the weapon's shape drops when lowered, 8 units a tic.
    int32_t screenheight;
    int32_t unused[3];
    int32_t numattacks;
    attackstep_t attacks[MAXATTACKSTEPS];
};
extern const weaponinfo_t weaponinfo[NUMWEAPONS];
// The knife of a netted player and the dog's scratch and lick, stepped like a weapon.
extern const weaponinfo_t knifeinfo, dogscratchinfo, doglickinfo;

// What a missile weapon launches; the rows of weapons that launch nothing have no state.
struct missileinfo_t
{
    const state_t *state;
    int32_t speed;
    int32_t obclass;
    int32_t offset; // forward from the launcher
    uint8_t flags;  // MI_WATCHED
};
// The projectile becomes `lastplayermissile`, which the dodging enemies watch.
constexpr uint8_t MI_WATCHED = 1;
extern const missileinfo_t weaponmissiles[NUMWEAPONS];

// The weapon an item kind gives (0 for other items), and the item of a weapon (-1 for none).
int32_t WeaponForItem(int32_t item);
int32_t ItemForWeapon(int32_t weapon);

// The projectile a player fired last, watched by the dodging enemies.
extern actor_t *lastplayermissile;

void T_Attack(actor_t *actor);
void T_BatBlast(actor_t *actor);
void T_KnifeAttack(actor_t *actor);
void T_DogScratch(actor_t *actor);
void T_DogLick(actor_t *actor);

// The projectile the view follows, null for none.
extern actor_t *missilecam;

// Re-arms the players when a new Hunter round begins.
void UpdateRoundWeapons();

// The screenheight of a weapon; 0 for none.
int32_t WeaponScreenHeight(int32_t weapon);
void StartPlayerAttack(actor_t *actor);
void CheckWeaponChange(actor_t *actor);
void UpdateWeaponHeight(actor_t *actor);
// The local player's refusal voice.
void PlayNoWaySound();

// The attack actions of a player's steps.
void FireBulletWeapon(actor_t *actor);
void FireMissileWeapon(actor_t *actor);
// The god ball and the dark-staff bolt fly at the nearest target in front; returns the
// projectile, null for none.
actor_t *LaunchAimedMissile(actor_t *actor);
void ExcalibatSwing(actor_t *actor);
void DogBite(actor_t *actor);
void DogBlast(actor_t *actor);
void BatBlastLaunch(actor_t *actor);
// The nearest shootable actor straight ahead becomes the player's guided target; returns it,
// null for none.
actor_t *AutoAimTarget(actor_t *actor);

// Tag: two players touch; the one who is it tags the other while pressing Use.
void TouchPlayerInTag(actor_t *a, actor_t *b);
void TagPlayer(actor_t *tagger, actor_t *victim);

// The target, an actor or a static told apart by its `which`, lies in the shooter's line of
// fire; the cone narrows as spread grows (the actor code passes the distance, 16.16).
bool InFiringCone(const actor_t *shooter, const void *target, int32_t spread);
// The smoke of a bullet's impact, with a bullet hole by the side of a wall 1..4, at the point
// itself 5, or none 0.
void SpawnGunSmoke(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t bullethole);
void SpawnBlood(const actor_t *object, int32_t angle);
// object: an actor or a static.
void SpawnMetalSparks(const void *object, int32_t angle);
// The ricochet after an impact at this angle, drawn from the local random numbers: a sound
// number, or -1 for none.
int32_t RicochetSound(int32_t angle);

// What the weapons ask of the view above, filled at start-up by InstallViewCalls; null is
// skipped, so the world runs without them.
struct weaponviewcalls_t
{
    // The ammunition bar, when the player is the one shown.
    void (*weapondisplay)(actor_t *player);
    // The flash of a missile the shown player fires.
    void (*missileflash)(actor_t *player);
    // The weapon hand-outs of the HUD statistics, for the item code.
    void (*givebulletweapon)(actor_t *player, int32_t weapon);
    void (*givemissileweapon)(actor_t *player, int32_t weapon);
};
extern weaponviewcalls_t weaponviewcalls;
