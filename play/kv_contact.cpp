#include "play/kv_contact.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "play/kv_battle.h"
#include "play/kv_items.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "world/kv_mapfile.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
constexpr int32_t STATICREACH = 0x8000;
constexpr int32_t STATICHEIGHTREACH = 35;
constexpr int32_t LINKREACH = 0x8000;
constexpr int32_t RIDINGLINKREACH = 0x9000;
constexpr int32_t LINKHEIGHTREACH = 64;
constexpr int32_t LINKFALLMOMZ = 40000;
constexpr uint16_t SECRETLEVELDONEINFO = 0xE4;

void CheckDroppedWeaponTile(const actor_t *actor, playerstate_t *ps)
{
    if (ps->droppedx != actor->tilex || ps->droppedy != actor->tiley)
    {
        ps->droppedx = 0;
        ps->droppedy = 0;
    }
}

void CheckTouchplate(const actor_t *actor)
{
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
    if (actor->temp2 == HM_HOLEFALL || (actor->flags & FL_MERCURY))
    {
        return;
    }
    actor->temp2 = HM_HOLEFALL;
    actor->momx = 0;
    actor->momy = 0;
    actor->momz = gravity;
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
    if (actor->flags & FL_DYING)
    {
        ReportBattleEvent(BE_DIED, actor->counter);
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
    const int32_t reach = (actor->flags & FL_RIDING) ? RIDINGLINKREACH : LINKREACH;
    if (std::abs(actor->x - x) <= reach && std::abs(actor->y - y) <= reach &&
        std::abs(actor->z - z) <= LINKHEIGHTREACH)
    {
        return;
    }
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

void CheckExitTiles(const actor_t *actor)
{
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

// The capture of a Vexil at the player's own base is not made here yet: it waits for the
// battle rules' teams and bases.
void CheckPlayerContacts(actor_t *actor)
{
    UpdatePlayerTurn(actor);
    if (!IsInsideMap(actor->tilex, actor->tiley))
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(actor);
    CheckDroppedWeaponTile(actor, ps);
    CheckTouchplate(actor);
    CheckStaticUnderfoot(actor, ps);
    CheckLinkedObject(actor);
    if (battleactive && MapWord(PLANE_SPRITES, actor->tilex, actor->tiley) == SPRITE_EXIT)
    {
        TeleportPlayer(actor);
        return;
    }
    if (actor == localplayer)
    {
        CheckExitTiles(actor);
    }
}
