#pragma once
// Hit-scan bullets: the trace through the tile grid, the hit and the impact decal.
#include <cstdint>

struct actor_t;
struct static_t;

// What a shot asks of the view above, filled at start-up by InstallViewCalls; the world runs
// without them.
struct bulletviewcalls_t
{
    // The muzzle light of a shot near the viewer.
    void (*muzzleflash)(const actor_t *shooter);
    // A bullet wore down a player's protection time.
    void (*protectionworn)(const actor_t *player);
};
extern bulletviewcalls_t bulletviewcalls;

// The largest deviation of a bullet from its aim, in fine angles either way.
constexpr int32_t MAXBULLETDEVIATION = 85;

// Where a bullet's walk ended.
enum bulletstop_t : int32_t
{
    BULLET_LEFTMAP, // off the edge of a map without a border wall
    BULLET_WALL,
    BULLET_DOORPLANE, // a door or a masked wall that stops weapons
    BULLET_GLASS,     // broke a breakable masked wall
    BULLET_PUSHWALL,
    BULLET_STATIC,
    BULLET_ACTOR,
    BULLET_FLOOR,
    BULLET_CEILING,
};

struct bullettrace_t
{
    int32_t stop; // bulletstop_t
    int32_t tilex, tiley;
    void *hit;       // the actor or static struck
    int32_t x, y, z; // the impact point on the face, plane, floor or ceiling
    int32_t hole;    // the bullet hole of SpawnGunSmoke: wall side 1..4, 5 the point, 0 none
    uint8_t smoke;   // the impact leaves smoke (and the hole, when there is one)
};

// Walks a bullet from the shooter's muzzle along angle and pitch to what stops it; changes
// nothing.
void WalkBullet(const actor_t *shooter, int32_t angle, int32_t pitch, bullettrace_t *trace);
// A deviation drawn from the game random numbers; spread 0 flies straight.
int32_t BulletDeviation(int32_t spread);
// Damage after the spread and the falloff by distance (16.16), 1 to 64.
int32_t BulletDamage(int32_t damage, int32_t spread, int32_t distance);

// spread 0 to 255 widens the random deviation.
void TraceBullet(actor_t *shooter, int32_t damage, int32_t spread);
// angle: the bullet's travel angle.
void BulletHitActor(actor_t *shooter, actor_t *victim, int32_t damage, int32_t spread,
                    int32_t angle);
void BulletHitStatic(actor_t *shooter, static_t *stat, int32_t damage, int32_t spread,
                     int32_t angle);
