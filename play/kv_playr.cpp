// The players: records, actors and life cycle.
#include "play/kv_playr.h"

#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_control.h"
#include "play/kv_items.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// A record is tied to its player by its index: an actor finds its own through `counter`
// (PlayerStateOf), and ResetPlayerWeapons gets the number back by pointer subtraction, so it must
// be given a record inside this array.
playerstate_t playerstates[MAXPLAYERS];
playerstate_t *localplayerstate = &playerstates[0];
actor_t *localplayer = nullptr;
actor_t *playerobjects[MAXPLAYERS];
static_t *corpses[NUMCORPSES];
static_t *bulletholes[NUMBULLETHOLES];
// The next ring slot to fill. KeepCorpse wraps it with a mask, so NUMCORPSES has to stay a power
// of two; NUMBULLETHOLES is bound the same way in AddBulletHole.
int32_t corpseindex = 0;
uint8_t respawnready = 0;

const characterinfo_t characters[NUMCHARACTERS] = {
    {8448, 18432, 100, 2, 25}, {8704, 20992, 85, 3, 32},  {7936, 16384, 150, 3, 20},
    {8960, 21760, 70, 2, 33},  {8192, 17408, 120, 3, 25},
};

// The names the menus and the statistics pages show for the eleven uniform colours.
const char *const colornames[NUMUNIFORMCOLOURS] = {
    "Grey", "Brown", "Black", "Tan", "Red", "Olive", "Blue", "White", "Green", "Purple", "Orange",
};

namespace
{
constexpr int32_t WEAPONDOG = 12;
constexpr int32_t TAGHAND = 8;
constexpr int32_t TAGWEAPONHEIGHT = 40;
constexpr int32_t ELUDERHEIGHT = 40;
// Each character's shapes are a block of this length, so character 2 draws with a shapedelta of
// 172.
constexpr int32_t SHAPESPERCHARACTER = 86;

bool InEluderMode()
{
    return battleactive && gamestate.battlemode == BATTLE_ELUDER;
}

// Keeps map lookups inside the arrays: -1 reads as 0, and MAPSIZE as MAPSIZE - 1.
int32_t ClipTile(int32_t tile)
{
    return tile < 0 ? 0 : tile >= MAPSIZE ? MAPSIZE - 1 : tile;
}

// A ring may still name a static that other code has deleted since: only a static still in the
// list of all statics, in the slot it records, is deleted again.
bool StaticInRingSlot(const static_t *stat, int32_t slot)
{
    for (const static_t *s = staticlisthead; s != nullptr; s = s->statnext)
    {
        if (s == stat)
        {
            // `stat` is read only once the list has shown it to be live; before that only its
            // address is compared. The slot check rejects a newer static that has come to lie at
            // the same address.
            return stat->linked == slot;
        }
    }
    return false;
}

// A body on the floor or on a platform stays; one in mid-air bursts.
bool CorpseStays(const static_t *body)
{
    return body->z >= groundz ||
           IsPlatformCode(MapWord(PLANE_INFO, ClipTile(body->tilex), ClipTile(body->tiley)));
}

// Once the ring is full, each new body takes the place of the oldest. `linked` must be set to the
// slot, or StaticInRingSlot would refuse to delete the body when its turn comes.
void KeepCorpse(static_t *body)
{
    const int32_t slot = corpseindex & (NUMCORPSES - 1);
    static_t *oldest = corpses[slot];
    if (oldest != nullptr && StaticInRingSlot(oldest, slot))
    {
        DeleteStatic(oldest);
    }
    corpses[slot] = body;
    body->linked = slot;
    corpseindex = (slot + 1) & (NUMCORPSES - 1);
}

// A record may come from a saved game: a character outside the table reads as the first.
const characterinfo_t &CharacterOf(const playerstate_t *ps)
{
    return characters[ps->character < NUMCHARACTERS ? ps->character : 0];
}
} // namespace

// In battle a non-zero option gives everyone the same maximum; zero leaves each character his own.
int32_t MaxHitPoints(const playerstate_t *ps)
{
    if (battleactive && gamestate.battleoptions[BO_HITPOINTS] != 0)
    {
        return gamestate.battleoptions[BO_HITPOINTS];
    }
    return CharacterOf(ps).maxhitpoints;
}

// With the battle speed option at 1 the character and the run button no longer matter.
int32_t PlayerTopSpeed(const playerstate_t *ps)
{
    if (battleactive && gamestate.battleoptions[BO_SPEED] == 1)
    {
        return 0xB000;
    }
    const characterinfo_t &info = CharacterOf(ps);
    return ps->buttonstate[bt_run] ? info.runspeed : info.walkspeed;
}

// Resets the record for a new life or level but leaves weapons to ResetPlayerWeapons. The actor's
// hit points are a separate copy, which the caller must bring into line with `health`.
void ResetPlayerState(playerstate_t *ps)
{
    ps->chargecount = 0;
    ps->protectiontime = 0;
    ps->poweruptime = 0;
    ps->netstate = 0;
    // A fresh start wiggles from nothing, so a demo replays as it was recorded.
    ps->netleftenergy = ps->netrightenergy = 0;
    ps->netlastwiggle = 0;
    ps->netescapewait = 0;
    ps->netescapeset = 0;
    if (actorvars != nullptr)
    {
        actorvars->netthrown = 0;
    }
    ps->weaponuptics = 0;
    ps->weapondowntics = 0;
    // Health carries over from level to level of a running game.
    if (!(levelloading && newgamestarted == 0 && gamestate.level != 0))
    {
        ps->health = MaxHitPoints(ps);
    }
    ps->keys = battleactive ? 15 : 0;
    ps->weaponframe = 0;
    ps->attackcount = 0;
    ps->attackframe = 0;
    ps->weaponheight = (battleactive && gamestate.battlemode == BATTLE_TAG) ? TAGWEAPONHEIGHT : 0;
    ps->oldheightoffset = 0;
    ps->heightoffset = 0;
    ps->height = static_cast<int16_t>(InEluderMode() ? ELUDERHEIGHT : CharacterOf(ps).height);
    ps->pitfall = 0;
    ps->guidedtarget = nullptr;
    for (uint8_t &b : ps->buttonstate)
    {
        b = 0;
    }
    ps->horizon = 512;
}

void ResetPlayerWeapons(playerstate_t *ps)
{
    const int32_t player = static_cast<int32_t>(ps - playerstates);
    // Only a battle can leave a player unarmed. A record outside the array counts as armed, which
    // also keeps `gamestate.armed` from being read out of range.
    const bool armed =
        !battleactive || player < 0 || player >= MAXPLAYERS || gamestate.armed[player] != 0;
    if (InEluderMode())
    {
        ps->newweapon = ps->weapon = ps->missileweapon = WEAPONDOG;
        // The saved weapons are set as well, so that going back to a saved weapon cannot bring up
        // one from before.
        ps->savedweapon = ps->savedmissileweapon = WEAPONDOG;
        ps->bulletweapon = -1;
        ps->hasbulletweapon[0] = ps->hasbulletweapon[1] = ps->hasbulletweapon[2] = 0;
    }
    else if (armed)
    {
        ps->bulletweapon = ps->savedweapon = ps->weapon = ps->newweapon = 0;
        ps->hasbulletweapon[0] = 1;
        ps->hasbulletweapon[1] = ps->hasbulletweapon[2] = 0;
        ps->savedmissileweapon = ps->missileweapon = -1;
    }
    else
    {
        // -1 stands for no weapon, in hand or saved; weapon 0 is a real one, the first bullet
        // weapon.
        ps->bulletweapon = ps->savedweapon = ps->weapon = ps->newweapon = -1;
        ps->hasbulletweapon[0] = ps->hasbulletweapon[1] = ps->hasbulletweapon[2] = 0;
        ps->savedmissileweapon = ps->missileweapon = -1;
    }
    ps->ammo = 255;
}

// Never returns null: an actor whose `counter` is no player number gets player 0's record, so
// callers should pass only player actors.
playerstate_t *PlayerStateOf(const actor_t *actor)
{
    int32_t n = actor->counter;
    return &playerstates[n >= 0 && n < MAXPLAYERS ? n : 0];
}

int32_t SpawnDirectionAngle(int32_t direction)
{
    // Each step of direction turns back by 512, a quarter of a 2048-step circle: 0 gives 512, 1
    // gives 0, 2 gives -512, which the mask wraps to 1536, and 3 gives 1024.
    return ((1 - direction) * 512) & (FINEANGLES - 1);
}

// Shared by first spawn and revival. The caller must have checked the tile, which indexes
// `actorat` unclamped, and set the actor's `counter`, which picks the record.
void PlacePlayer(int32_t tilex, int32_t tiley, int32_t direction, actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    actor->obclass = player;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    actorat[tilex][tiley] = actor;
    actor->areanumber = static_cast<uint8_t>(ActorAreaAtTile(tilex, tiley));
    AddToAreaList(actor);
    // Positions are 16.16 fixed point, and 0x8000 is half a tile: tile 5 gives 0x58000, its
    // middle.
    actor->x = (tilex << 16) + 0x8000;
    actor->y = (tiley << 16) + 0x8000;
    actor->z = PlatformHeight(tilex, tiley);
    if (actor->z == -10 || FindDiskOnTile(tilex, tiley) != nullptr)
    {
        actor->z = 0;
    }
    actor->angle = static_cast<int16_t>(SpawnDirectionAngle(direction));
    actor->which = WHICH_ACTOR;
    actor->yzangle = 0;
    actor->movedir = angletodir8[actor->angle];
    actor->flags = FL_SHOOTABLE | FL_ACTIVE | FL_SOLID | FL_MATERIALISED;
    actor->drawx = actor->x;
    actor->drawy = actor->y;
    // Copies whatever health the record holds at this moment, so for a first spawn the record has
    // to be ready beforehand.
    actor->hitpoints = static_cast<int16_t>(ps->health);
    ps->anglefrac = actor->angle << 16;
    ps->da = 0;
    if (IsValidArea(actor->areanumber) && actor->areanumber < AREASLOTS)
    {
        activeareas[actor->areanumber] = 1;
    }
    if (actor == localplayer)
    {
        respawnready = 0;
    }
    // The dog's shapes are the same for every character, so no offset is set in this mode.
    if (!InEluderMode())
    {
        actor->shapedelta = static_cast<int16_t>(ps->character * SHAPESPERCHARACTER);
    }
    for (uint8_t &b : ps->buttonstate)
    {
        b = 0;
    }
    if (screensplat != nullptr)
    {
        SetActorState(screensplat, &states[S_REMOVE]);
        screensplat = nullptr;
    }
}

void SpawnPlayerObject(int32_t tilex, int32_t tiley, int32_t direction, int32_t playernum)
{
    if (playernum < 0 || playernum >= MAXPLAYERS || !IsInsideMap(tilex, tiley))
    {
        return;
    }
    actor_t *actor = GetNewActor();
    AddToActiveList(actor);
    actor->counter = static_cast<int16_t>(playernum);
    // Set before PlacePlayer, which compares the actor with `localplayer` to decide whether to
    // clear `respawnready`.
    if (playernum == consoleplayer)
    {
        localplayer = actor;
    }
    playerobjects[playernum] = actor;
    PlacePlayer(tilex, tiley, direction, actor);
    SetActorState(actor, &states[InEluderMode() ? S_DOG_STAND : S_PLAYER_STAND]);
}

// Leaves a body behind and starts the same actor on a new life, so pointers to it stay good. A
// null actor or a tile off the map changes nothing.
actor_t *RevivePlayer(int32_t tilex, int32_t tiley, int32_t direction, actor_t *actor)
{
    if (actor == nullptr || !IsInsideMap(tilex, tiley))
    {
        return actor;
    }
    const state_t *kept = actor->state;
    // Must come before PlacePlayer, which overwrites the area number and adds the actor to the new
    // area's list.
    RemoveFromAreaList(actor);
    static_t *const before = staticlisttail;
    TurnActorIntoSprite(actor);
    static_t *body = staticlisttail;
    // An unchanged tail means no static was added, so there is no body to keep or burst.
    if (body != nullptr && body != before)
    {
        if (CorpseStays(body))
        {
            KeepCorpse(body);
        }
        else
        {
            ScatterParticles(actor, PARTICLE_GIBS, gamestate.difficulty + 10);
            DeleteStatic(body);
        }
    }
    actor->state = kept;
    // The tile left behind must not keep naming the actor.
    void *&oldcell = actorat[ClipTile(actor->tilex)][ClipTile(actor->tiley)];
    // Another actor may have taken the tile since; its entry is left alone. This has to happen
    // before PlacePlayer overwrites the old tile numbers.
    if (oldcell == actor)
    {
        oldcell = nullptr;
    }
    PlacePlayer(tilex, tiley, direction, actor);
    RecomputeActiveAreas();
    playerstate_t *ps = PlayerStateOf(actor);
    ResetPlayerState(ps);
    ResetPlayerWeapons(ps);
    // PlacePlayer took the hit points from the dead record; the new life's health counts.
    actor->hitpoints = static_cast<int16_t>(ps->health);
    SD_PlayAtSpot(SND_PLAYERRESPAWN, actor->x, actor->y);
    if (InEluderMode())
    {
        SetActorState(actor, &states[S_DOG_STAND]);
    }
    else
    {
        // The materialising shapes are not per character. T_Respawned puts the character's offset
        // back and reverses the two flag changes below.
        actor->shapedelta = 0;
        actor->flags &= ~FL_MATERIALISED;
        actor->flags |= FL_DYING;
        SetActorState(actor, &states[S_PLAYER_MATERIALISE]);
        if (battleactive && gamestate.battlemode == BATTLE_TAG)
        {
            const int32_t player = actor->counter;
            if (player >= 0 && player < MAXPLAYERS && playerteam[player] == specialteam)
            {
                ps->weapon = ps->newweapon = ps->missileweapon = TAGHAND;
                ps->savedweapon = ps->savedmissileweapon = TAGHAND;
                ps->bulletweapon = -1;
                actor->flags |= FL_TAGGED;
            }
            else
            {
                // ResetPlayerState raised the weapon for everyone in tag; only the special team
                // keeps it so.
                ps->weaponheight = 0;
            }
        }
    }
    itemviewcalls.drawstatusbars(actor);
    actor->momx = 0;
    actor->momy = 0;
    actor->momz = 0;
    return actor;
}

void AddBulletHole(int32_t x, int32_t y, int32_t z)
{
    const uint16_t word = tilegrid[ClipTile(x >> 16)][ClipTile(y >> 16)];
    // A door leaves no hole unless it is also masked, and without `actorvars` there is no ring
    // position to use.
    if (((word & TILE_DOOR) && !(word & TILE_MASKED)) || actorvars == nullptr)
    {
        return;
    }
    // The ring's next slot is the player-code word of `actorvars`, saved with the actors.
    const int32_t slot = actorvars->playerword & (NUMBULLETHOLES - 1);
    static_t *oldest = bulletholes[slot];
    if (oldest != nullptr && StaticInRingSlot(oldest, slot))
    {
        DeleteStatic(oldest);
    }
    static_t *hole = SpawnStaticAtPoint(x, y, z, STAT_BULLETHOLE);
    bulletholes[slot] = hole;
    // If no static could be spawned, the slot stays empty and the ring still moves on.
    if (hole != nullptr)
    {
        hole->linked = slot;
    }
    actorvars->playerword = (slot + 1) & (NUMBULLETHOLES - 1);
}

// Does not touch the static's `linked`: unless that already equals the slot, AddBulletHole will
// later overwrite the entry without deleting the static.
void SetBulletHoleSlot(int32_t slot, static_t *stat)
{
    if (slot >= 0 && slot < NUMBULLETHOLES)
    {
        bulletholes[slot] = stat;
    }
}

// The lists and pointers are reset together with the purge, since they would otherwise name freed
// level memory. `playerstates` is left alone, which lets health carry over to the next level.
void PurgeLevel()
{
    Z_PurgeTagRange(PU_LEVEL, PU_LEVELEND);
    ResetActorLists();
    ResetStatics();
    localplayer = nullptr;
    memset(playerobjects, 0, sizeof(playerobjects));
}

void ClearPlayerTargets(actor_t *actor)
{
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        // The null test matters: most records hold no target, and a null actor would match them
        // all and recentre their views.
        if (actor == nullptr || playerstates[p].guidedtarget != actor)
        {
            continue;
        }
        playerstates[p].guidedtarget = nullptr;
        if (playerobjects[p] != nullptr)
        {
            ResetPlayerHorizon(playerobjects[p]);
        }
    }
}

void T_Respawned(actor_t *actor)
{
    actor->shapedelta = static_cast<int16_t>(PlayerStateOf(actor)->character * SHAPESPERCHARACTER);
    actor->flags |= FL_MATERIALISED;
    actor->flags &= ~FL_DYING;
}

void ResyncLoadedPlayer()
{
    if (localplayer == nullptr)
    {
        return;
    }
    for (uint8_t &b : localplayerstate->buttonstate)
    {
        b = 0;
    }
    localplayerstate->anglefrac = localplayer->angle << 16;
    // The area number indexes `activeareas`, so it is bounded first; the recompute then starts
    // from the player's own area.
    if (localplayer->areanumber < AREASLOTS)
    {
        activeareas[localplayer->areanumber] = 1;
    }
    RecomputeActiveAreas();
}

void ResetPlayerHorizon(actor_t *actor)
{
    // 512 is level. Dog mode gives 534 and wins over god mode, which gives 461; the final clamp
    // allows 170 either way, from 342 to 682.
    int32_t horizon = 512;
    if (actor->flags & FL_DOGMODE)
    {
        horizon += 22;
    }
    else if (actor->flags & FL_GODMODE)
    {
        horizon -= 51;
    }
    PlayerStateOf(actor)->horizon = horizon < 342 ? 342 : horizon > 682 ? 682 : horizon;
}

void ComputePlayerSpeeds()
{
    // Stops at the first actor that is not a player, so players must stand together at the head of
    // the active list; one further down would keep its old speed.
    for (actor_t *actor = actorlisthead; actor != nullptr && actor->obclass == player;
         actor = actor->next)
    {
        actor->speed = ApproxDistance(actor->momx, actor->momy);
    }
}
