/*
 * Turns a player's position and use button into changes in the world. The contact pass first runs
 * the turn step, then tests the player's tile in a fixed order: Vexil capture, dropped weapon,
 * touchplate, static, linked object, and last the teleporter or exit; a capture or teleport ends
 * it early. The use pass picks the tile in front and acts on the first match among elevator
 * switches, push walls, doors, pillars and wall switches. Both read the same tile grids, so map
 * bounds are tested before tiles are looked up, and battle results go out through battlereports.
 */
#include "play/kv_contact.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_control.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mapfile.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

const battlereports_t defaultbattlereports = {ReportBattleEvent, ScoreBattleKill};
battlereports_t battlereports = defaultbattlereports;

namespace
{
// Positions are 16.16 fixed point with a tile 0x10000 wide, so this reach is half a tile on each
// axis; 0x9000 below is nine sixteenths and 0xA000 five eighths. Height limits are in whole units.
constexpr int32_t STATICREACH = 0x8000;
constexpr int32_t STATICHEIGHTREACH = 35;
constexpr int32_t LINKREACH = 0x8000;
constexpr int32_t RIDINGLINKREACH = 0x9000;
constexpr int32_t LINKHEIGHTREACH = 64;
constexpr int32_t LINKFALLMOMZ = 40000;
constexpr uint16_t SECRETLEVELDONEINFO = 0xE4;

// The first step of the dog's scratch: its tics and its frame.
constexpr int32_t DOGSCRATCHTICS = 2;
constexpr int32_t DOGSCRATCHFRAME = 8;
// z grows downward, so a negative momentum lifts the dog, while the positive LINKFALLMOMZ makes a
// player fall.
constexpr int32_t DOGJUMPMOMZ = -0x40000;
// Lumps after the first elevator texture that the use code knows.
constexpr int32_t EXITSWITCH = 1;
constexpr int32_t CALLSWITCH = 5;
constexpr int32_t USEDSWITCH = 6;
// Sprite-plane values 90..97 name the elevator whose car a tile lies in.
constexpr int32_t FIRSTELEVATORSPRITE = 90;
constexpr int32_t USEREACH = 0xA000;
constexpr int32_t MASKEDSWITCHHEIGHT = 32;
// Pillar flags: it stays where it is; it was found (the tally looks for it).
constexpr uint32_t PILLAR_STAYS = 0x200;
constexpr uint32_t PILLAR_FOUND = 0x40000000;

bool IsLocal(const actor_t *actor)
{
    return actor == localplayer;
}

void Say(const actor_t *actor, const char *text, int32_t type)
{
    if (IsLocal(actor))
    {
        playernotices.addmessage(text, type);
    }
}

// The tile in front of the player, its use direction (0 east, 2 north, 4 west, 6 south) and the
// point on the near face of that tile that a wall switch is measured from.
struct usetarget_t
{
    int32_t tilex, tiley;
    int32_t direction;
    int32_t edgex, edgey;
};

// Splits the circle of 2048 fine angles into quarters centred on the four directions: 255 is east,
// 256 already north, 1792 still south. From tile (10, 5) facing east the result is tile (11, 5)
// with its edge point at x 0xB0000, y 0x58000. The tile may lie outside the map, so the caller
// must test it.
usetarget_t UseTarget(const actor_t *actor)
{
    const int32_t angle = actor->angle & FINEANGLEMASK;
    const int32_t tx = actor->tilex;
    const int32_t ty = actor->tiley;
    const int32_t cx = (tx << 16) + 0x8000;
    const int32_t cy = (ty << 16) + 0x8000;
    if (angle < 256 || angle > 1792)
    {
        return {tx + 1, ty, 0, (tx + 1) << 16, cy};
    }
    if (angle < 768)
    {
        return {tx, ty - 1, 2, cx, ty << 16};
    }
    if (angle < 1280)
    {
        return {tx - 1, ty, 4, tx << 16, cy};
    }
    return {tx, ty + 1, 6, cx, (ty + 1) << 16};
}

// Returns false during a scratch or rest or while the weapon is moving; PlayerUse then carries on
// with the tile in front.
bool StartDogScratch(actor_t *actor, playerstate_t *ps)
{
    if (actor->state == &states[S_DOG_SCRATCH] || actor->state == &states[S_DOG_REST] ||
        ps->weapondowntics != 0 || ps->weaponuptics != 0)
    {
        return false;
    }
    ps->attackframe = 0;
    SetActorState(actor, &states[S_DOG_SCRATCH]);
    ps->attackcount = DOGSCRATCHTICS;
    ps->weaponframe = DOGSCRATCHFRAME;
    actor->momz = DOGJUMPMOMZ;
    return true;
}

// Outside battle games the level ends on every node for whichever player throws the switch,
// so no node plays on alone; a battle ends by its own rules.
void ThrowExitSwitch(const actor_t *actor, const usetarget_t &t)
{
    // The next lump shows the thrown picture and also keeps a second press from matching
    // EXITSWITCH. On a secret exit tile no RunState is set here, because CheckExitTiles picks the
    // ending for that tile.
    tilegrid[t.tilex][t.tiley]++;
    if (!battleactive && MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) != SPRITE_SECRETEXIT)
    {
        RunState = RUN_LEVEL_COMPLETED;
    }
}

void MarkSwitchUsed(void *occupant, const usetarget_t &t)
{
    if (switch_t *sw = SwitchAt(t.tilex, t.tiley))
    {
        sw->flags |= SWF_USED;
    }
    else if (occupant >= static_cast<void *>(wallcells) &&
             occupant < static_cast<void *>(wallcells + NUMWALLCELLS))
    {
        static_cast<wallcell_t *>(occupant)->flags |= SWF_USED;
    }
}

void UseCallSwitch(actor_t *actor, void *occupant, const usetarget_t &t)
{
    MarkSwitchUsed(occupant, t);
    // The sprite under the player, not the switch, names the elevator: 90 gives elevator 0 and 93
    // gives elevator 3. A value outside the range leaves the switch marked as used but calls no
    // car.
    const int32_t elevator =
        MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) - FIRSTELEVATORSPRITE;
    if (elevator >= 0 && elevator < elevatorcount)
    {
        UseElevatorSwitch(actor, elevator, t.tilex, t.tiley);
    }
}

// Lock n is opened by bit n-1 of keys, so lock 3 needs mask 4. The upper bound of 31 keeps the
// shift at 30 or less, inside a signed 32-bit value.
bool HasKeyFor(int32_t keys, int32_t lock)
{
    return lock >= LOCK_GOLD && lock <= 31 && (keys & (1 << (lock - 1))) != 0;
}

// A plain door goes straight to TryDoorWithKeys. An elevator door tests the key here first, since
// UseElevatorDoor below is given no keys and must not run for a player who lacks the right one.
void UseDoor(actor_t *actor, const playerstate_t *ps, int32_t index)
{
    if (index >= doornum || doors[index] == nullptr)
    {
        return;
    }
    const door_t *door = doors[index];
    const int32_t report = IsLocal(actor) ? 1 : 0;
    const int32_t e = door->eindex;
    if (e < 0 || e >= elevatorcount)
    {
        TryDoorWithKeys(ps->keys, index, report);
        return;
    }
    if (door->lock != LOCK_NONE && !HasKeyFor(ps->keys, door->lock))
    {
        static const char *const needs[5] = {
            nullptr,
            "You need the \\EGOLD key",
            "You need the \\FSILVER key",
            "You need the \\8IRON key",
            "You need the \\AMALVANE key",
        };
        if (report)
        {
            const char *text = door->lock <= LOCK_MALVANE ? needs[door->lock] : nullptr;
            playernotices.addmessage(text != nullptr ? text : "This door appears to be locked",
                                     MSG_DOOR);
            playernotices.playatspot(SND_NOWAY, actor->x, actor->y);
        }
        return;
    }
    TryDoorWithKeys(ps->keys, index, report);
    const elevator_t &car = elevators[e];
    if ((index == car.door1 && car.state == EL_ATB) || (index == car.door2 && car.state == EL_ATA))
    {
        Say(actor, "Elevator is on the way.", MSG_GAME);
    }
    UseElevatorDoor(index);
}

// Every push counts as found: a stop on an arrow adds one more to find.
void PushPillar(actor_t *actor, actor_t *pillar, int32_t direction)
{
    if (std::abs(pillar->x - actor->x) > USEREACH || std::abs(pillar->y - actor->y) > USEREACH ||
        (pillar->flags & PILLAR_STAYS) || !IsInsideMap(pillar->tilex, pillar->tiley) ||
        MapWord(PLANE_INFO, pillar->tilex, pillar->tiley) != 0)
    {
        return;
    }
    // A moving pillar ignores pushes in another direction; a push along its course passes but adds
    // no momentum, which is given only when it starts from rest.
    if (pillar->movedir != NODIR8 && pillar->movedir != direction)
    {
        return;
    }
    if (pillar->movedir == NODIR8)
    {
        pillar->movedir = direction;
        AddMomentumAtAngle(pillar, dirangle8[direction]);
    }
    gamestate.levelstats[LS_SECRETSFOUND]++;
    playernotices.playatspot(SND_PUSHWALLSLIDE, pillar->x, pillar->y);
    pillar->flags |= PILLAR_FOUND | FL_ARMED;
    pillar->link = actor;
}

void TurnSwitchPicture(const switch_t *sw, const usetarget_t &t, int32_t step)
{
    // For a masked switch the tile word holds an index into maskedwalls and the picture is that
    // wall's above field; for a plain one the word itself is the picture, changed in tilegrid
    // through this reference.
    uint16_t &word = tilegrid[t.tilex][t.tiley];
    if (sw->flags & SWF_MASKED)
    {
        const int32_t index = word & TILE_INDEXMASK;
        if (index < maskednum && maskedwalls[index] != nullptr)
        {
            maskedwalls[index]->above = static_cast<int16_t>(maskedwalls[index]->above + step);
        }
        return;
    }
    word = static_cast<uint16_t>(word + step);
}

void ThrowSwitch(actor_t *actor, switch_t *sw, const usetarget_t &t)
{
    sw->flags |= SWF_USED;
    // Distance is measured to the near face, not to the tile's centre. A player in the middle of
    // its own tile is 0x8000 away and reaches the switch; one at the far side is nearly 0x10000
    // away and does not. A masked switch also needs a height within 32 of 0.
    if (std::abs(actor->x - t.edgex) > USEREACH || std::abs(actor->y - t.edgey) > USEREACH ||
        ((sw->flags & SWF_MASKED) && std::abs(actor->z) > MASKEDSWITCHHEIGHT))
    {
        return;
    }
    const char *text;
    if (!(sw->flags & SWF_ON))
    {
        TurnSwitchPicture(sw, t, 1);
        sw->flags |= SWF_ON;
        text = "Switch turned on.";
    }
    else if (sw->flags & SWF_TWOWAY)
    {
        TurnSwitchPicture(sw, t, -1);
        sw->flags &= ~SWF_ON;
        text = "Switch turned off.";
    }
    else
    {
        return;
    }
    // A switch without a touchplate of its own fires nothing.
    const int32_t plate = touchplateat[t.tilex][t.tiley];
    // Plate numbers in the grid are one-based with 0 for none, so plate 3 sets touchtriggered[2].
    if (plate > 0 && plate <= MAXTOUCHPLATES)
    {
        touchtriggered[plate - 1] = 1;
    }
    playernotices.playatspot(SND_TRIGGERDOWN, actor->x, actor->y);
    Say(actor, text, MSG_GAME);
}

// The capture of the enemy Vexil at the own base; true when the routine stops here.
bool CaptureVexil(actor_t *actor, const playerstate_t *ps)
{
    if (!battleactive || gamestate.battlemode != BATTLE_CAPTURE_THE_VEXIL ||
        !(actor->flags & FL_TAGGED) || ps->team < 0 || ps->team > 1 ||
        actor->tilex != teams[ps->team].tilex || actor->tiley != teams[ps->team].tiley)
    {
        return false;
    }
    if (IsLocal(actor))
    {
        const int32_t voice = ps->character < NUMCHARACTERS ? ps->character : 0;
        playernotices.playatspot(SND_FIRSTPLAYERVOICE + voice, actor->x, actor->y);
    }
    const int32_t result = battlereports.event(BE_CAPTURED, actor->counter);
    // These two results leave the carrier tagged and spawn no Vexil; otherwise ReturnVexil puts it
    // back. Both paths return true, so the caller handles no further contact in this call.
    if (result == 1 || result == 3)
    {
        return true;
    }
    ReturnVexil(actor, ps);
    return true;
}

void CheckDroppedWeaponTile(const actor_t *actor, playerstate_t *ps)
{
    // PickUpStatic refuses items on the tile stored here, so a weapon just dropped is not taken up
    // again at once. Leaving the tile lifts the refusal, and this has to run before
    // CheckStaticUnderfoot to count.
    if (ps->droppedx != actor->tilex || ps->droppedy != actor->tiley)
    {
        ps->droppedx = 0;
        ps->droppedy = 0;
    }
}

void CheckTouchplate(const actor_t *actor)
{
    // A plate fires for a player within 4 units of the ground, so passing higher over it does
    // nothing. While touchtriggered is still set it does not fire again.
    const int32_t plate = touchplateat[actor->tilex][actor->tiley] - 1;
    if (plate < 0 || plate >= MAXTOUCHPLATES || std::abs(actor->z - groundz) >= 5 ||
        touchtriggered[plate] != 0)
    {
        return;
    }
    const touchaction_t *head = touchactionheads[plate];
    if (head != nullptr && head->done != 0)
    {
        SD_PlayAtSpot(SND_TRIGGERUP, actor->x, actor->y);
    }
    else
    {
        SD_PlayAtSpot(SND_TRIGGERDOWN, actor->x, actor->y);
        if (actor == localplayer)
        {
            AddMessage("Touchplate triggered.", MSG_GAME);
        }
    }
    touchtriggered[plate] = 1;
}

void PickUpStatic(actor_t *actor, playerstate_t *ps, static_t *item)
{
    const bool weaponmoving = ps->weapondowntics != 0 || ps->weaponuptics != 0;
    const bool ondroppedtile = ps->droppedx == actor->tilex && ps->droppedy == actor->tiley;
    if (((item->flags & SF_COUNTED) && weaponmoving) || ondroppedtile)
    {
        return;
    }
    PickUpItem(actor, item);
    // The tics are read again because weaponmoving was sampled before PickUpItem. With a weapon
    // moving now, a half-finished attack or charge must not carry on, so the counters clear and
    // the actor stands.
    if (ps->weapondowntics != 0 || ps->weaponuptics != 0)
    {
        ps->chargecount = 0;
        ps->weaponframe = 0;
        ps->attackframe = 0;
        SetActorState(actor, &states[InDogState(actor) ? S_DOG_STAND : S_PLAYER_STAND]);
    }
}

void FallThroughHoleCover(actor_t *actor, static_t *cover)
{
    // HM_HOLEFALL marks a fall already begun, so the momentum is not set afresh on each call; a
    // player with FL_MERCURY does not fall at all.
    if (actor->temp2 == HM_HOLEFALL || (actor->flags & FL_MERCURY))
    {
        return;
    }
    actor->temp2 = HM_HOLEFALL;
    actor->momx = 0;
    actor->momy = 0;
    actor->momz = gravity;
    // With a link already held the player still falls, but the cover keeps its picture. Otherwise
    // the link lets CheckLinkedObject deal with the cover once the player is out of reach.
    if (actor->link == nullptr)
    {
        actor->link = cover;
        SD_PlayAtSpot(SND_PITCOVER, actor->x, actor->y);
        cover->shapenum = statictypes[STAT_HOLECOVER].shape + 1;
        RemoveFromActiveStatics(cover);
    }
}

void BurnOnHotFloor(actor_t *actor, static_t *floor)
{
    if ((actor->flags & (FL_DYING | FL_AV)) != 0)
    {
        return;
    }
    ApplyDamage(actor, 1);
    Collision(actor, floor, 0, 0);
    // A player already dying was turned away above, so the flag being set here means this burn
    // killed it, and the death is reported once.
    if (actor->flags & FL_DYING)
    {
        battlereports.event(BE_DIED, actor->counter);
    }
}

void CheckStaticUnderfoot(actor_t *actor, playerstate_t *ps)
{
    static_t *stat = staticat[actor->tilex][actor->tiley];
    if (stat == nullptr || std::abs(actor->x - stat->x) > STATICREACH ||
        std::abs(actor->y - stat->y) > STATICREACH ||
        std::abs(actor->z - stat->z) > STATICHEIGHTREACH)
    {
        return;
    }
    if (stat->flags & SF_PICKUP)
    {
        PickUpStatic(actor, ps, stat);
    }
    else if (stat->itemnumber == STAT_HOLECOVER)
    {
        FallThroughHoleCover(actor, stat);
    }
    else if (stat->itemnumber == STAT_HOTFLOOR)
    {
        BurnOnHotFloor(actor, stat);
    }
}

// The thing the player rode or was pressed by lets go once the player is out of its reach.
void CheckLinkedObject(actor_t *actor)
{
    if (actor->link == nullptr)
    {
        return;
    }
    int32_t x, y, z;
    actor_t *linkedactor = nullptr;
    static_t *linkedstatic = nullptr;
    if (OccupantKind(actor->link) == WHICH_STATIC)
    {
        linkedstatic = static_cast<static_t *>(actor->link);
        x = linkedstatic->x;
        y = linkedstatic->y;
        z = linkedstatic->z;
    }
    else
    {
        linkedactor = static_cast<actor_t *>(actor->link);
        x = linkedactor->x;
        y = linkedactor->y;
        z = linkedactor->z;
    }
    // A rider gets an extra 0x1000 of slack: at 0x8800 from the centre it stays linked, while a
    // player not riding is let go. Leaving the range on one axis is enough.
    const int32_t reach = (actor->flags & FL_RIDING) ? RIDINGLINKREACH : LINKREACH;
    if (std::abs(actor->x - x) <= reach && std::abs(actor->y - y) <= reach &&
        std::abs(actor->z - z) <= LINKHEIGHTREACH)
    {
        return;
    }
    // The first case that fits wins. A blade or disk has a link of its own that must be cleared
    // too; next a pressed player begins to return; then one above the ground starts falling; last,
    // a static becomes active again.
    if (linkedactor != nullptr &&
        (linkedactor->obclass == blade || linkedactor->obclass == diskobj))
    {
        linkedactor->link = nullptr;
        actor->flags &= ~FL_RIDING;
    }
    else if (actor->temp2 == HM_PRESSED)
    {
        actor->temp2 = HM_RETURN;
    }
    else if (actor->z < groundz)
    {
        actor->momz = LINKFALLMOMZ;
    }
    else if (linkedstatic != nullptr)
    {
        AddToActiveStatics(linkedstatic);
        ResetPlayerHorizon(actor);
    }
    actor->link = nullptr;
}

// Outside battle games an exit ends the level on every node, whichever player reached it; in a
// battle game the level ends by the battle's rules only.
void CheckExitTiles(const actor_t *actor)
{
    if (battleactive)
    {
        return;
    }
    // The plain exit wins over the info plane, which wins over the secret exit. The info test
    // looks at the high byte, so 0xE403 matches whatever its low byte holds.
    const uint16_t sprite = MapWord(PLANE_SPRITES, actor->tilex, actor->tiley);
    if (sprite == SPRITE_EXIT)
    {
        RunState = RUN_LEVEL_COMPLETED;
    }
    else if ((MapWord(PLANE_INFO, actor->tilex, actor->tiley) >> 8) == SECRETLEVELDONEINFO)
    {
        RunState = RUN_SECRET_LEVEL_DONE;
    }
    else if (sprite == SPRITE_SECRETEXIT)
    {
        RunState = RUN_SECRET_EXIT;
    }
}
} // namespace

// The tag comes off first, so the carrier loses it even when a bad team number or base tile means
// no Vexil is spawned. team ^ 1 turns 0 into 1 and 1 into 0; the new static carries that number in
// hitpoints.
void ReturnVexil(actor_t *actor, const playerstate_t *ps)
{
    actor->flags &= ~FL_TAGGED;
    battlehudchanged = 1;
    if (ps->team < 0 || ps->team > 1)
    {
        return;
    }
    const team_t &enemy = teams[ps->team ^ 1];
    if (!IsInsideMap(enemy.tilex, enemy.tiley))
    {
        return;
    }
    static_t *vexil = SpawnStatic(enemy.tilex, enemy.tiley, STAT_VEXIL, 9);
    if (vexil != nullptr)
    {
        vexil->flags |= SF_VEXIL | SF_ACTIVE;
        vexil->hitpoints = static_cast<int16_t>(ps->team ^ 1);
        AddToActiveStatics(vexil);
    }
}

void CheckPlayerContacts(actor_t *actor)
{
    UpdatePlayerTurn(actor);
    if (!IsInsideMap(actor->tilex, actor->tiley))
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    if (CaptureVexil(actor, ps))
    {
        return;
    }
    CheckDroppedWeaponTile(actor, ps);
    CheckTouchplate(actor);
    CheckStaticUnderfoot(actor, ps);
    CheckLinkedObject(actor);
    if (battleactive && MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) == SPRITE_EXIT)
    {
        TeleportPlayer(actor);
        return;
    }
    CheckExitTiles(actor);
}

void PlayerUse(actor_t *actor)
{
    if (!IsInsideMap(actor->tilex, actor->tiley))
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    if (ps->weapon == WEAPON_DOG && StartDogScratch(actor, ps))
    {
        return;
    }
    // Setting the tag state does not end the use: the player still works the tile in front in the
    // same call.
    if (battleactive && gamestate.battlemode == BATTLE_TAG && (actor->flags & FL_TAGGED))
    {
        SetActorState(actor, &states[S_PLAYER_TAG]);
    }
    const usetarget_t t = UseTarget(actor);
    actor->movedir = t.direction;
    const bool held = ps->buttonheld[bt_use] != 0;
    // Beyond the map's edge there is only solid wall.
    if (!IsInsideMap(t.tilex, t.tiley))
    {
        if (!held && IsLocal(actor))
        {
            playernotices.noway();
        }
        return;
    }
    void *occupant = actorat[t.tilex][t.tiley];
    const int32_t wall = tilegrid[t.tilex][t.tiley] & ~TILE_ABOVE;
    // held is true when use was already down, so one press acts once. A switch already used
    // returns here too, without the sound a plain wall gives.
    if (wall == firstelevatorlump + USEDSWITCH || held)
    {
        return;
    }
    if (wall == firstelevatorlump + EXITSWITCH)
    {
        ThrowExitSwitch(actor, t);
        return;
    }
    if (wall == firstelevatorlump + CALLSWITCH)
    {
        UseCallSwitch(actor, occupant, t);
        return;
    }
    if (occupant != nullptr && OccupantKind(occupant) == WHICH_PUSHWALL)
    {
        UsePushWall(static_cast<pushwall_t *>(occupant)->num, t.direction, IsLocal(actor));
        return;
    }
    if ((wall & TILE_DOOR) && !(wall & TILE_MASKED))
    {
        UseDoor(actor, ps, wall & TILE_INDEXMASK);
        return;
    }
    actor_t *other = OccupantActor(occupant);
    if (other != nullptr && other->obclass == pillar)
    {
        PushPillar(actor, other, t.direction);
        return;
    }
    if (switch_t *sw = SwitchAt(t.tilex, t.tiley))
    {
        ThrowSwitch(actor, sw, t);
        return;
    }
    if (occupant != nullptr && OccupantKind(occupant) == WHICH_WALL && IsLocal(actor))
    {
        playernotices.noway();
    }
}

void TeleportPlayer(actor_t *actor)
{
    const int32_t tx = playerstartx;
    const int32_t ty = playerstarty;
    if (!IsInsideMap(tx, ty))
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    const int32_t area = ActorAreaAtTile(tx, ty);
    if (area != actor->areanumber)
    {
        // The actor leaves its list while areanumber still names the old area and joins one after
        // it names the new.
        RemoveFromAreaList(actor);
        actor->areanumber = static_cast<uint8_t>(area);
        AddToAreaList(actor);
    }
    if (IsInsideMap(actor->tilex, actor->tiley) && actorat[actor->tilex][actor->tiley] == actor)
    {
        actorat[actor->tilex][actor->tiley] = nullptr;
    }
    actor->tilex = static_cast<uint8_t>(tx);
    actor->tiley = static_cast<uint8_t>(ty);
    actor->x = actor->drawx = (tx << 16) + 0x8000;
    actor->y = actor->drawy = (ty << 16) + 0x8000;
    actor->z = PlatformHeight(tx, ty);
    if (actor->z == -10 || FindDiskOnTile(tx, ty) != nullptr)
    {
        actor->z = 0;
    }
    void *&cell = actorat[tx][ty];
    if (cell == nullptr || OccupantKind(cell) != WHICH_STATIC)
    {
        cell = actor;
    }
    RecomputeActiveAreas();
    // The motion's own angle (y grows southward) turned onto the start's direction; the facing
    // keeps its offset from the motion.
    const int32_t motion = ApproxAngle(actor->momx, -actor->momy);
    // Facing 600 while moving along 512, with a start direction of 0, gives 88: the same lead over
    // the motion as before. The mask keeps the result in 0..2047, which angletodir8 needs as an
    // index.
    actor->angle = static_cast<int16_t>(
        (actor->angle - motion + SpawnDirectionAngle(playerstartdir)) & FINEANGLEMASK);
    actor->movedir = angletodir8[actor->angle];
    ps->anglefrac = actor->angle << 16;
    ps->da = 0;
    for (actor_t *victim : playerobjects)
    {
        // Players already dying or without health are passed over, so they are not killed and
        // reported twice. Health and FL_GIBDEATH are set before Collision so that it finds them in
        // place.
        if (victim == nullptr || victim == actor || victim->tilex != tx || victim->tiley != ty ||
            (victim->flags & FL_DYING) || PlayerStateOf(victim)->health <= 0)
        {
            continue;
        }
        victim->hitpoints = 0;
        PlayerStateOf(victim)->health = 0;
        victim->flags |= FL_GIBDEATH;
        Collision(victim, actor, 0, 0);
        battlereports.kill(KILL_CRUSH, actor->counter, victim->counter);
    }
}
