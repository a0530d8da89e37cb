#pragma once
// Items and power-ups.
#include <cstdint>

// Battle respawn delay in tics of an item of a static kind.
int32_t ItemRespawnTime(int32_t kind);

struct actor_t;
struct static_t;
// A player takes the pick-up item it stands on.
void PickUpItem(actor_t *actor, static_t *item);
// The weapons kept while god or dog mode lasted come back.
void RestoreNormalWeapons(actor_t *actor);
// The missile weapon in hand goes down as an item beside the player.
void DropWeapon(actor_t *actor);
// Tics a power-up of a static kind lasts.
int32_t PowerupDuration(int32_t kind);
