#pragma once
// Items and power-ups.
#include <cstdint>

struct actor_t;
struct playerstate_t;
struct static_t;

// Battle respawn delay in tics of an item of a static kind.
int32_t ItemRespawnTime(int32_t kind);

// A player takes the pick-up item it stands on.
void PickUpItem(actor_t *actor, static_t *item);
// The weapons kept while god or dog mode lasted come back.
void RestoreNormalWeapons(actor_t *actor);
// Keeps the weapons in hand while god or dog mode lasts; nothing in those modes.
void SaveNormalWeapons(actor_t *actor);
// Tics a power-up of a static kind lasts; -1 for other kinds.
int32_t PowerupDuration(int32_t kind);

// Each returns whether the item was taken.
bool GiveTimedPowerup(actor_t *actor, uint32_t flag, int32_t duration, int32_t sound);
bool PickUpBulletWeapon(actor_t *actor, int32_t weapon, static_t *item);
bool PickUpMissileWeapon(actor_t *actor, playerstate_t *ps, static_t *item);
void GiveTreasure(actor_t *actor, int32_t points);
// The missile weapon in hand goes onto the nearest free tile with its shots.
void DropWeapon(actor_t *actor);

// What the pick-ups, uses and revives ask of the HUD statistics above, filled at start-up by
// InstallViewCalls; until then nothing is given or drawn. Each works on the record of the
// player actor it is given; the view draws only for the local player.
struct itemviewcalls_t
{
    void (*healplayer)(int32_t amount, actor_t *player);
    void (*addscore)(int32_t points);
    void (*givekey)(actor_t *player, int32_t key);
    void (*givelives)(actor_t *player, int32_t lives);
    void (*addlifepoints)(actor_t *player, int32_t points);
    void (*givebulletweapon)(actor_t *player, int32_t weapon);
    void (*givemissileweapon)(actor_t *player, int32_t weapon);
    void (*startpowerupbar)(actor_t *player, int32_t item);
    void (*drawlifepoints)(actor_t *player);
    void (*drawammobar)(actor_t *player);
    void (*drawstatusbars)(actor_t *player);
};
extern itemviewcalls_t itemviewcalls;

// What a player's pick-ups, uses and contacts play and say, in one table so that tests can
// record it.
struct playernotices_t
{
    int32_t (*playatspot)(int32_t sound, int32_t x, int32_t y);
    int32_t (*addmessage)(const char *text, int32_t type);
    // The local player's refusal voice.
    void (*noway)();
};
extern playernotices_t playernotices;
extern const playernotices_t defaultplayernotices;
