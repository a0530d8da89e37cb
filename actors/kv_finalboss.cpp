// The final boss: the hovering b_roboboss that absorbs the player's projectiles and pays hit
// points for its own attacks, the snake b_darksnake it turns into, and the last think of every
// boss's death.
#include "actors/kv_finalboss.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_hazard.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"

// Runs the final fight in two stages of per-tic thinks. T_RobobossChase decides when to attack,
// T_RobobossAttack and T_RobobossAbsorb choose a shooting or charging state, and those attacks
// spend hit points until Flee turns the same record into a generator. T_SnakeGenerator then lays a
// chain of b_darksnake actors, joined by link towards the tail and target towards the head. The
// head fights, seeks a path point or follows map arrows, depending on its state, while the
// segments trail it through waypoints kept in temp1 and temp2. snakehead and snaketail are filled
// in as the chain is laid and steer the later thinks.
actor_t *snakehead = nullptr, *snaketail = nullptr;
actor_t *snakedeatheffect = nullptr;

namespace
{
// Three units a tic in 16.16. Smaller z is higher, so adding this sinks the boss and subtracting
// it climbs.
constexpr int32_t HOVERSTEP = 0x30000;
constexpr int32_t HOVERHEIGHT = 100; // below levelmaxz: 68 above the floor
constexpr int32_t SHOTOFFSET = 0xB000;
constexpr int32_t VOLLEYSPREAD = 85;
constexpr int32_t CHARGEREACH = 0xA000;
constexpr int32_t CHARGEDAMAGE = 10;
constexpr int32_t CHARGECOST = 200;
constexpr int32_t SHOTCOST = 120;
constexpr int32_t REAIMTICS = 5;

constexpr int32_t SNAKEHITPOINTS = 1000;
constexpr uint32_t SNAKEFLAGS = FL_SOLID | FL_ACTIVE | FL_KEEPMOMENTUM | FL_SHOOTABLE;
constexpr uint32_t GENERATORFLAGS = FL_ACTIVE | FL_SPENT | FL_NOTINMAP;
constexpr int32_t SEGMENTREACH = 0x9FFF;
constexpr int32_t ARROWREACH = 0x4000;
constexpr int32_t FIRSTARROW = 72;
constexpr int32_t LASTARROW = 79;
// Kept in temp3 while a chase snake stands still; temp1 and temp2 then hold saved momentum instead
// of a waypoint.
constexpr int32_t FROZEN = -1;
constexpr int32_t SPITSPEED = 0x6000;
constexpr int32_t DEATHCLIMB = 200; // below levelmaxz, where the head bursts

// One shooting frame of the roboboss: the chain it ends and what it fires.
struct robobossshot_t
{
    int16_t chain;
    int32_t obclass;
    int32_t speed;
    int16_t flight;
    int32_t sound; // added to the class's fire sound
    // Tics to wait after a shot. With 3 the boss fires, waits three tics and fires again on the
    // fourth; with 70 it fires once unless the frame lasts longer than that.
    int16_t counter;
    // Added to the boss's z, so a negative value starts the missile higher.
    int32_t dz;
    bool spread; // two more shots beside the first
};

// ShotOfState takes the first row that matches, so two rows must not reach the same shooting
// frame.
constexpr robobossshot_t robobossshots[] = {
    {S_ROBOBOSS_FARVOLLEY, dm_weapon, 0x6000, S_ROBOBOSS_VOLLEYFLIGHT, 1, 3, 0, false},
    {S_ROBOBOSS_FARSHOT, dm_weapon, 0x6000, S_ROBOBOSS_FARFLIGHT, 2, 70, 0, false},
    {S_ROBOBOSS_NEARSHOT, dm_weapon, 0x3000, S_ROBOBOSS_NEARFLIGHT, 0, 5, 0, false},
    {S_ROBOBOSS_STAFFANSWER, p_kes, 0x6000, S_STAFFBOLT, 0, 70, 0, false},
    {S_ROBOBOSS_SEEKERANSWER, dm_heatseek, 0x3000, S_ROBOBOSS_SEEKERFLIGHT, 0, 5, 0, false},
    {S_ROBOBOSS_FIREBOMBANSWER, dm_weapon, 0x6000, S_WALLFIRE_FLIGHT, 3, 3, -15, false},
    {S_ROBOBOSS_FLAMEANSWER, dm_weapon, 0x6000, S_ROBOBOSS_FLAMEFLIGHT, 3, 3, 0, true},
};

// The longest chain the shot table walks before it gives up on a state.
constexpr int32_t MAXCHAINLENGTH = 32;

bool HasMomentum(const actor_t *actor)
{
    return actor->momx != 0 || actor->momy != 0;
}

void Enter(actor_t *actor, int32_t slot)
{
    SetActorState(actor, &states[slot]);
}

void PutOnHeight(actor_t *boss, int32_t step)
{
    // The height word follows z; a move that set z on its own (over a pole static that it
    // stands on) would otherwise leave the word behind and send the boss climbing for good.
    if ((actorvars->robobossheight >> 16) != boss->z - groundz)
    {
        // Multiplied rather than shifted, because the height is negative whenever the boss is
        // above the floor.
        actorvars->robobossheight = (boss->z - groundz) * 0x10000;
    }
    actorvars->robobossheight += step;
    boss->z = groundz + (actorvars->robobossheight >> 16);
}

// Above the floor the boss sinks 3 a tic; true while it still had to.
bool SinkToFloor(actor_t *boss)
{
    // z grows downwards, so z at or past groundz means the boss already stands on the floor.
    if (boss->z >= groundz)
    {
        return false;
    }
    PutOnHeight(boss, HOVERSTEP);
    return true;
}

int32_t Dir8(int32_t angle)
{
    // The mask wraps sums and differences of angles, negative ones included, into the table's
    // range.
    return angletodir8[angle & FINEANGLEMASK];
}

int32_t DirAngle(int32_t movedir)
{
    // A movedir outside the table is read as NODIR8 instead of indexing past the end.
    return dirangle8[movedir >= 0 && movedir <= NODIR8 ? movedir : NODIR8];
}

// The boss out of hit points: it sets off its trap, counts as killed and turns into the snake's
// generator where it stands.
void Flee(actor_t *boss, bool message)
{
    // Until now link led to the trap. It has to be read before it is cleared, because the
    // generator uses the same field for the segment it laid last.
    actor_t *trap = OccupantActor(boss->link);
    if (trap != nullptr)
    {
        ActivateTrap(trap);
    }
    // With no segment behind link, the generator's first spawn becomes the snake's head.
    boss->link = nullptr;
    RecordActorDeath(boss);
    // Entered after the death is recorded, so that the generator's state is the one that stays.
    // Callers must return at once, since the record is no longer the boss.
    Enter(boss, S_SNAKEGEN_SHORT);
    if (message)
    {
        AddMessage("Malvane flees!", MSG_CHEAT);
    }
}

// Finds the row for a shooting frame by walking each chain from its first state. The walk compares
// a frame before testing its think, so the shooting frame itself still matches, and it stops there
// so as not to run on into states that follow the attack. Returns null when no chain holds the
// state.
const robobossshot_t *ShotOfState(const state_t *state)
{
    for (const robobossshot_t &shot : robobossshots)
    {
        const state_t *frame = &states[shot.chain];
        for (int32_t i = 0; i < MAXCHAINLENGTH && frame != nullptr; i++)
        {
            if (frame == state)
            {
                return &shot;
            }
            if (frame->think == TH_RobobossShoot)
            {
                break;
            }
            frame = NextState(frame);
        }
    }
    return nullptr;
}

void LaunchRobobossShot(actor_t *boss, const robobossshot_t &shot, int32_t angle)
{
    actor_t *missile = LaunchProjectile(boss, shot.obclass, shot.speed, angle & FINEANGLEMASK,
                                        &states[shot.flight], SHOTOFFSET);
    if (missile != nullptr)
    {
        missile->z = boss->z + shot.dz;
    }
}

// The snake is fought, and can be hurt, everywhere but on the two chase maps.
bool SnakeChases()
{
    return specialmapkind == 1 || specialmapkind == 2;
}

actor_t *Segment(void *record)
{
    actor_t *actor = OccupantActor(record);
    // The class test keeps a link to anything else, such as a trap or a reused record, from being
    // taken for part of the snake.
    return actor != nullptr && actor->obclass == b_darksnake ? actor : nullptr;
}

// Runs over the segments from the head on; bounded by the number of actors, so a chain whose
// records were reused can never hold the walk.
template <typename F> void ForEachSegment(actor_t *head, F f)
{
    int32_t left = actorcount + 1;
    // The link is read after f has run, so f must leave it intact.
    for (actor_t *seg = head; seg != nullptr && left > 0; seg = Segment(seg->link), left--)
    {
        f(seg);
    }
}

// Every segment steers next for where the one ahead of it stands now.
void RefreshWaypoints(actor_t *head)
{
    ForEachSegment(head,
                   [head](actor_t *seg)
                   {
                       const actor_t *ahead = Segment(seg->target);
                       // The head has nothing to follow; its temp1 and temp2 are left alone.
                       if (seg != head && ahead != nullptr)
                       {
                           seg->temp1 = ahead->x;
                           seg->temp2 = ahead->y;
                       }
                   });
}

// The chase snakes refresh their waypoints every third tic.
void CountDownWaypoints(actor_t *head)
{
    if (head->counter != 0)
    {
        head->counter--;
        return;
    }
    RefreshWaypoints(head);
    // The next two calls only count down from 2 to 0, and the third refreshes again.
    head->counter = 2;
}

// The chase heads move without a collision test; one about to leave every area (arrows that
// run out into a wall, or off the map) stops rather than end the game in the area list.
void CommitHeadMove(actor_t *head)
{
    const int32_t x = head->x + head->momx;
    const int32_t y = head->y + head->momy;
    if (!IsValidArea(ActorAreaAtTile(x >> 16, y >> 16)))
    {
        head->momx = head->momy = 0;
        return;
    }
    CommitActorMove(head);
}

void PutOnTileCentre(actor_t *actor)
{
    // Half a tile is 0x8000. The drawn position is set as well, so that the picture does not lag
    // behind the jump.
    actor->x = actor->drawx = (actor->tilex << 16) + 0x8000;
    actor->y = actor->drawy = (actor->tiley << 16) + 0x8000;
}

int32_t SpriteValueAt(int32_t tilex, int32_t tiley)
{
    // Off the map, or without a sprite plane, the answer is 0, which lies below FIRSTARROW and so
    // never steers the head.
    return IsInsideMap(tilex, tiley) && levelplanes[PLANE_SPRITES] != nullptr
               ? MapWord(PLANE_SPRITES, tilex, tiley)
               : 0;
}

// A path point seen from the head at the head's own height.
bool SeesPathPoint(const actor_t *head, const pathpoint_t &point)
{
    actor_t spot = {};
    spot.which = WHICH_ACTOR;
    spot.tilex = static_cast<uint8_t>(point.tilex);
    spot.tiley = static_cast<uint8_t>(point.tiley);
    spot.x = (point.tilex << 16) + 0x8000;
    spot.y = (point.tiley << 16) + 0x8000;
    spot.z = head->z;
    return HasLineOfSight(head, &spot, SIGHT_MAP);
}

// Picks the nearest path point in sight and stores it in destx and desty as tile numbers. On a tie
// the earlier point stays. If none is visible the destination is untouched, and T_SnakeHeadPath
// tries again on its next tic.
void ChoosePathPoint(actor_t *head)
{
    const int32_t area = IsInsideMap(head->tilex, head->tiley)
                             ? MapWord(PLANE_WALLS, head->tilex, head->tiley) - 107
                             : -1;
    if (!IsValidArea(area))
    {
        return;
    }
    int32_t best = 0x7FFFFFFF;
    const int32_t count = pathpointcount < MAXPATHPOINTS ? pathpointcount : MAXPATHPOINTS;
    for (int32_t i = 0; i < count; i++)
    {
        const pathpoint_t &point = pathpoints[i];
        // The map test comes first because SeesPathPoint narrows the tile numbers to bytes.
        if (!IsInsideMap(point.tilex, point.tiley) || !SeesPathPoint(head, point))
        {
            continue;
        }
        const int32_t d = ApproxDistance(point.tilex - head->tilex, point.tiley - head->tiley);
        if (d < best)
        {
            best = d;
            head->destx = point.tilex;
            head->desty = point.tiley;
        }
    }
}

void SpraySnakeDeath(actor_t *head, int32_t speed, int32_t halves, int32_t pieces)
{
    // The particle speed is a shared setting, so it is put back once both sprays are out.
    SetParticleSpeed(speed);
    ScatterParticles(head, PARTICLE_HALFGIBS, halves);
    ScatterParticles(head, PARTICLE_PIECE, pieces);
    ResetParticleSpeed();
}
} // namespace

bool SnakeFights()
{
    return !SnakeChases();
}

// Starts a generator at the tile, not a hovering boss: the record carries the class b_roboboss but
// goes straight into a generator state, from which T_SnakeGenerator lays the snake. A tile off the
// map is ignored, which also keeps the byte-sized tile fields from wrapping.
void SpawnRoboboss(int32_t tilex, int32_t tiley)
{
    if (!IsInsideMap(tilex, tiley))
    {
        return;
    }
    actor_t *actor = GetNewActor();
    AddToActiveList(actor);
    actor->flags |= GENERATORFLAGS;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    actor->x = actor->drawx = (tilex << 16) + 0x8000;
    actor->y = actor->drawy = (tiley << 16) + 0x8000;
    actor->obclass = b_roboboss;
    actor->which = WHICH_ACTOR;
    actor->z = groundz;
    Enter(actor, specialmapkind == 2 ? S_SNAKEGEN_SHORT : S_SNAKEGEN_LONG);
}

// Settles the height before anything else: within two tiles of the player the boss sinks to the
// floor, farther away it climbs to its hover height, and it neither moves nor attacks during those
// tics. After that it may roll for an attack at the end of a frame, and otherwise walks one tile
// at a time towards the player's last seen position.
void T_RobobossChase(actor_t *actor)
{
    actor_t *pl = playerobjects[0];
    if (pl == nullptr)
    {
        return;
    }
    if (IsWithinTiles(actor, pl, 2))
    {
        if (SinkToFloor(actor))
        {
            return;
        }
    }
    else if (actor->z > levelmaxz - HOVERHEIGHT)
    {
        PutOnHeight(actor, -HOVERSTEP);
        return;
    }
    if (HasLineOfSight(actor, pl, SIGHT_MAP))
    {
        actor->destx = pl->x;
        actor->desty = pl->y;
    }
    if (actor->ticcount == 0 && HasLineOfSight(actor, pl, SIGHT_SHOT))
    {
        const int32_t dx = std::abs(static_cast<int32_t>(pl->tilex) - actor->tilex);
        const int32_t dy = std::abs(static_cast<int32_t>(pl->tiley) - actor->tiley);
        const int32_t d = dx > dy ? dx : dy;
        // Compared with a random byte: at one tile or less 300 beats every roll, at two tiles 200
        // wins on 200 of 256 rolls, at eight tiles 50 does. The first case also keeps d = 0 out of
        // the division.
        const int32_t chance = d <= 1 ? 300 : 400 / d;
        const int32_t roll = GameRandomByte();
        if (roll < chance)
        {
            Enter(actor, S_ROBOBOSS_ATTACKCHOICE);
            return;
        }
    }
    if (actor->counter != 0)
    {
        actor->counter--;
    }
    if ((actor->flags & FL_BLOCKED) || actor->counter == 0)
    {
        ChooseChaseDirection(actor);
        // The tics needed to cross one tile: a speed of 0x2000 gives 8. A speed of zero gives 0
        // and so a new choice on the next tic.
        actor->counter = static_cast<int16_t>(actor->speed > 0 ? 0x10000 / actor->speed : 0);
        return;
    }
    if (!HasMomentum(actor))
    {
        AddMomentumAtAngle(actor, DirAngle(actor->movedir));
    }
    MoveActor(actor);
}

void T_RobobossAttack(actor_t *actor)
{
    actor_t *pl = playerobjects[0];
    if (pl == nullptr || SinkToFloor(actor))
    {
        return;
    }
    if (!IsWithinTiles(actor, pl, 3))
    {
        // temp1 flips after each attack chosen here, so far attacks switch between the volley and
        // the single shot, though a near attack in between flips it too.
        Enter(actor, actor->temp1 == 1 ? S_ROBOBOSS_FARVOLLEY : S_ROBOBOSS_FARSHOT);
    }
    else
    {
        const int32_t roll = GameRandomByte();
        if (roll < 128)
        {
            Enter(actor, S_ROBOBOSS_NEARSHOT);
        }
        else
        {
            const int32_t facing = AngleToTarget(actor, pl);
            actor->movedir = Dir8(facing);
            // T_RobobossCharge halves the speed again when its frame ends; the two must stay
            // paired or the boss keeps the wrong speed.
            actor->speed *= 2;
            actor->momx = actor->momy = actor->momz = 0;
            AddMomentumAtAngle(actor, facing);
            actor->counter = REAIMTICS;
            // The charge is paid for in advance. A boss with 200 hit points or fewer drops to zero
            // or below and flees instead of charging.
            actor->hitpoints = static_cast<int16_t>(actor->hitpoints - CHARGECOST);
            if (actor->hitpoints <= 0)
            {
                Flee(actor, true);
                return;
            }
            Enter(actor, S_ROBOBOSS_CHARGE);
        }
    }
    actor->temp1 ^= 1;
    // T_RobobossShoot waits while counter is not zero, so clearing it lets the first shot leave at
    // once.
    actor->counter = 0;
}

void T_RobobossAbsorb(actor_t *actor)
{
    if (SinkToFloor(actor))
    {
        return;
    }
    // temp3 must hold the class of the absorbed projectile. Three classes have an answer of their
    // own; anything else sends the boss back to the chase.
    switch (actor->temp3)
    {
    case p_kes:
        Enter(actor, S_ROBOBOSS_STAFFANSWER);
        break;
    case p_heatseek:
        Enter(actor, S_ROBOBOSS_SEEKERANSWER);
        break;
    case p_firebomb:
        Enter(actor, S_ROBOBOSS_FIREBOMBANSWER);
        break;
    default:
        Enter(actor, S_ROBOBOSS_CHASE);
        break;
    }
    actor->counter = 0;
}

// Fires whenever counter has run out, using the table row of the current frame, and takes the
// price once, on the frame's last tic. Payment comes before firing: with 100 hit points left, 120
// leaves -20, and the boss flees without a further shot.
void T_RobobossShoot(actor_t *actor)
{
    if (actor->ticcount == 0)
    {
        actor->hitpoints = static_cast<int16_t>(actor->hitpoints - SHOTCOST);
        if (actor->hitpoints <= 0)
        {
            Flee(actor, false);
            return;
        }
    }
    if (actor->counter != 0)
    {
        actor->counter--;
        return;
    }
    const actor_t *pl = playerobjects[0];
    const robobossshot_t *shot = ShotOfState(actor->state);
    if (pl == nullptr || shot == nullptr)
    {
        return;
    }
    const int32_t angle = AngleToTarget(actor, pl);
    LaunchRobobossShot(actor, *shot, angle);
    if (shot->spread)
    {
        // The side angles may go below zero or past a full turn; LaunchRobobossShot wraps them.
        LaunchRobobossShot(actor, *shot, angle + VOLLEYSPREAD);
        LaunchRobobossShot(actor, *shot, angle - VOLLEYSPREAD);
    }
    SD_PlayAtSpot(ClassSound(b_roboboss, CSND_FIRE) + shot->sound, actor->x, actor->y);
    actor->counter = shot->counter;
}

void T_RobobossCharge(actor_t *actor)
{
    actor_t *pl = playerobjects[0];
    if (pl == nullptr)
    {
        return;
    }
    // Reach is tested on each axis alone, 0xA000 being five eighths of a tile. The damage falls on
    // every tic the player stays inside it.
    if (std::abs(pl->x - actor->x) <= CHARGEREACH && std::abs(pl->y - actor->y) <= CHARGEREACH)
    {
        ApplyDamage(pl, CHARGEDAMAGE);
        Collision(pl, actor, 0, 0);
        if (pl->flags & FL_DYING)
        {
            ReportBattleEvent(BE_DIED, pl->counter);
        }
    }
    if (actor->ticcount == 0)
    {
        actor->speed >>= 1;
    }
    if (actor->counter != 0)
    {
        actor->counter--;
    }
    if (!HasMomentum(actor) || actor->counter == 0)
    {
        const int32_t facing = AngleToTarget(actor, pl);
        actor->movedir = Dir8(facing);
        AddMomentumAtAngle(actor, facing);
        actor->counter = REAIMTICS;
    }
    MoveActor(actor);
}

// Lays one segment each time ticcount is a multiple of the interval, so the length of the state
// sets the length of the snake. With an interval of 4, the counts 12, 8, 4 and 0 each add one. The
// first becomes the head, and the one laid at 0 is the tail.
void T_SnakeGenerator(actor_t *actor)
{
    const int32_t every = actor->state == &states[S_SNAKEGEN_LONG] ? 8 : 4;
    if (actor->ticcount % every != 0)
    {
        return;
    }
    const actor_t *pl = playerobjects[0];
    actor_t *seg = GetNewActor();
    AddToActiveList(seg);
    seg->x = seg->drawx = actor->x;
    seg->y = seg->drawy = actor->y;
    seg->tilex = actor->tilex;
    seg->tiley = actor->tiley;
    seg->z = groundz;
    int32_t area = MapWord(PLANE_WALLS, seg->tilex, seg->tiley) - 107;
    // Where the tile holds no valid area number the generator's own is used. It must be settled
    // before AddToAreaList, which files the segment by area.
    area = IsValidArea(area) ? area : actor->areanumber;
    seg->areanumber = static_cast<uint8_t>(area);
    AddToAreaList(seg);
    seg->obclass = b_darksnake;
    seg->which = WHICH_ACTOR;
    seg->angle = static_cast<int16_t>(pl != nullptr ? AngleToTarget(actor, pl) : 0);
    seg->movedir = Dir8(seg->angle);
    // Head and segments get the same speed, which keeps the gaps between them steady.
    seg->speed = specialmapkind == 1 ? 0x5000 : specialmapkind == 2 ? 0x5800 : 0x2000;
    seg->hitpoints = SNAKEHITPOINTS;
    seg->counter = 0;
    seg->waitdoor = -1;
    seg->flags |= SNAKEFLAGS;
    actor_t *ahead = Segment(actor->link);
    if (ahead != nullptr)
    {
        // Both directions are joined here: link for walks towards the tail, target for finding the
        // one to follow.
        ahead->link = seg;
        seg->target = ahead;
        // A segment's destination is in map coordinates, unlike the head's on a path, which is in
        // tiles.
        seg->destx = ahead->x;
        seg->desty = ahead->y;
        seg->angle = static_cast<int16_t>(AngleToTarget(seg, ahead));
        seg->movedir = Dir8(seg->angle);
        seg->flags |= FL_NOTINMAP;
        AddMomentumAtAngle(seg, seg->angle);
        Enter(seg, S_SNAKESEGMENT);
    }
    else
    {
        snakehead = seg;
        switch (specialmapkind)
        {
        case 1:
            seg->flags |= FL_ATTACKMODE;
            Enter(seg, S_SNAKEHEAD_PATH);
            break;
        case 2:
            seg->flags |= FL_ATTACKMODE;
            seg->angle = 1536;
            seg->movedir = Dir8(seg->angle);
            Enter(seg, S_SNAKEHEAD_ARROWS);
            break;
        default:
            // Any map but the two chase maps gets the snake that fights: a head without a
            // state would go at once and leave its segments following nothing.
            Enter(seg, S_SNAKEHEAD_FIGHT);
            break;
        }
        AddMomentumAtAngle(seg, seg->angle);
    }
    if (actor->ticcount == 0)
    {
        snaketail = seg;
    }
    // Remembered as the one ahead of the next segment.
    actor->link = seg;
}

// Turns the head where the sprite plane holds an arrow: value 74 means direction 74 - 72 = 2. The
// turn waits until the head is within 0x4000 of the tile's centre on both axes and then starts
// from the exact centre, so that no drift builds up from turn to turn.
void SnakeArrowSteer(actor_t *head)
{
    const int32_t v = SpriteValueAt(head->tilex, head->tiley);
    if (v >= FIRSTARROW && v <= LASTARROW &&
        !(v - FIRSTARROW == head->movedir && (head->flags & FL_SPENT)))
    {
        const int32_t cx = (head->tilex << 16) + 0x8000;
        const int32_t cy = (head->tiley << 16) + 0x8000;
        if (std::abs(head->x - cx) < ARROWREACH && std::abs(head->y - cy) < ARROWREACH)
        {
            head->momx = head->momy = 0;
            head->movedir = v - FIRSTARROW;
            head->flags |= FL_SPENT;
            AddMomentumAtAngle(head, DirAngle(head->movedir));
            PutOnTileCentre(head);
        }
    }
    CommitHeadMove(head);
}

void SnakeSteerToTile(actor_t *head)
{
    head->momx = head->momy = 0;
    const int32_t cx = (head->destx << 16) + 0x8000;
    const int32_t cy = (head->desty << 16) + 0x8000;
    // The y difference is reversed because map y grows downwards while angles turn the other way.
    AddMomentumAtAngle(head, ApproxAngle(cx - head->x, head->y - cy));
    CommitHeadMove(head);
}

void T_SnakeHeadArrows(actor_t *actor)
{
    // Only this kind of chase map halts the snake when its tail loses sight of the player. Until
    // the tail exists there is no halt.
    if (snaketail != nullptr && specialmapkind == 2)
    {
        const actor_t *pl = playerobjects[0];
        const bool seen = pl != nullptr && HasLineOfSight(snaketail, pl, SIGHT_MAP);
        if (seen && actor->temp3 == FROZEN)
        {
            ForEachSegment(actor,
                           [](actor_t *seg)
                           {
                               seg->temp3 = 0;
                               // temp1 and temp2 still hold momentum at this point. The zero
                               // counter set below makes CountDownWaypoints overwrite them in this
                               // same call, before a segment can steer by them.
                               seg->momx = seg->temp1;
                               seg->momy = seg->temp2;
                           });
            actor->counter = 0;
        }
        else if (!seen)
        {
            // Saved once, on the tic the halt begins; a second save would store zeros and the
            // snake would not start again.
            if (actor->temp3 != FROZEN)
            {
                ForEachSegment(actor,
                               [](actor_t *seg)
                               {
                                   seg->temp1 = seg->momx;
                                   seg->temp2 = seg->momy;
                                   seg->temp3 = FROZEN;
                                   seg->momx = seg->momy = 0;
                               });
            }
            // The saved momentum lies where the waypoints go: no refresh until it is back.
            return;
        }
    }
    CountDownWaypoints(actor);
    if (HasMomentum(actor))
    {
        SnakeArrowSteer(actor);
    }
}

void T_SnakeHeadPath(actor_t *actor)
{
    // A destination of 0, 0 stands for no path point chosen yet.
    if (actor->destx != 0 || actor->desty != 0)
    {
        SnakeSteerToTile(actor);
        if (actor->tilex == actor->destx && actor->tiley == actor->desty)
        {
            PutOnTileCentre(actor);
            // The momentum is left in place, since T_SnakeHeadArrows steers only a head that is
            // moving.
            Enter(actor, S_SNAKEHEAD_ARROWS);
            return;
        }
    }
    else
    {
        ChoosePathPoint(actor);
    }
    CountDownWaypoints(actor);
}

void T_SnakeHeadFight(actor_t *actor)
{
    actor_t *pl = playerobjects[0];
    if (pl == nullptr)
    {
        return;
    }
    if (!(actor->flags & FL_ATTACKMODE))
    {
        if (!CanSeeTarget(actor, pl) && !IsWithinTiles(actor, pl, 4))
        {
            return;
        }
        // This also wakes the segments, which stand still until the head has the flag.
        actor->flags |= FL_ATTACKMODE;
        MU_StartSongOfType(SONG_FINALBOSS);
    }
    if (actor->hitpoints <= 0)
    {
        MU_StartSongOfType(SONG_BOSSDEFEATED);
        RecordActorDeath(actor);
        AddMessage("Malvane defeated!", MSG_CHEAT);
        return;
    }
    const int32_t angle = AngleToTarget(actor, pl);
    // Opens only when the player is near and straight ahead in the current direction. The
    // condition bit keeps frames that carry it from being restarted. Enter changes the state, so
    // the tests below already see the new frame.
    if (IsWithinTiles(actor, pl, 6) && Dir8(angle) == actor->movedir &&
        !(actor->state->condition & 0x08))
    {
        Enter(actor, S_SNAKEHEAD_OPEN);
        SD_PlayAtSpot(SND_DARKSNAKEOPEN, actor->x, actor->y);
    }
    if (actor->ticcount == 0)
    {
        if (actor->state == &states[S_SNAKEHEAD_GLOW])
        {
            actor->temp3 = 0;
        }
        actor_t *behind = Segment(actor->link);
        if (actor->state == &states[S_SNAKEHEAD_HIT] && actor != snaketail && behind != nullptr)
        {
            // The hit state travels down the snake: each part passes it to the one behind when its
            // own frame ends, and the tail passes it no further.
            Enter(behind, S_SNAKESEGMENT_HIT);
        }
        if (actor->state->condition & 0x04)
        {
            LaunchProjectile(actor, dm_spit, SPITSPEED, angle, &states[S_SNAKESPIT_FLIGHT],
                             SPITSPEED);
            SD_PlayAtSpot(ClassSound(b_darksnake, CSND_FIRE), actor->x, actor->y);
        }
    }
    if (HasLineOfSight(actor, pl, SIGHT_MAP))
    {
        actor->destx = pl->x;
        actor->desty = pl->y;
    }
    if (actor->counter != 0)
    {
        actor->counter--;
        MoveActor(actor);
        if (!HasMomentum(actor))
        {
            // Something stopped the head, so it chooses again on the next tic instead of waiting
            // out the count.
            actor->counter = 0;
        }
        return;
    }
    RefreshWaypoints(actor);
    ChooseChaseDirection(actor);
    // Seven moving tics, then the eighth refreshes the waypoints and chooses again.
    actor->counter = 7;
}

// Follows the segment ahead in hops. It keeps its heading until destx and desty are within reach
// on both axes, then takes the waypoint in temp1 and temp2 as its next goal and turns to it. A
// zero in either means none has been given yet. It moves straight through CommitActorMove, as the
// chase heads do.
void T_SnakeSegment(actor_t *actor)
{
    if (actor->temp3 == FROZEN || snakehead == nullptr || !(snakehead->flags & FL_ATTACKMODE))
    {
        return;
    }
    if (actor->hitpoints <= 0)
    {
        // The death moves the tail forward and hurries the others on.
        RecordActorDeath(actor);
        actor->temp3 = 0;
        return;
    }
    if (actor->ticcount == 0)
    {
        actor_t *behind = Segment(actor->link);
        if (actor->state == &states[S_SNAKESEGMENT_GLOW])
        {
            actor->temp3 = 0;
        }
        else if (actor->state == &states[S_SNAKESEGMENT_HIT] && actor != snaketail &&
                 behind != nullptr)
        {
            Enter(behind, S_SNAKESEGMENT_HIT);
        }
    }
    if (std::abs(actor->destx - actor->x) > SEGMENTREACH ||
        std::abs(actor->desty - actor->y) > SEGMENTREACH)
    {
        if (!HasMomentum(actor))
        {
            AddMomentumAtAngle(actor, actor->angle & FINEANGLEMASK);
        }
    }
    else if (actor->temp1 != 0 && actor->temp2 != 0)
    {
        actor->momx = actor->momy = 0;
        actor->destx = actor->temp1;
        actor->desty = actor->temp2;
        // A segment already standing on its waypoint (the snake ahead has stopped) waits there:
        // the angle of no distance would send it east for good.
        if (actor->temp1 != actor->x || actor->temp2 != actor->y)
        {
            actor->angle =
                static_cast<int16_t>(ApproxAngle(actor->temp1 - actor->x, actor->y - actor->temp2));
            actor->movedir = Dir8(actor->angle);
            AddMomentumAtAngle(actor, actor->angle);
        }
    }
    if (HasMomentum(actor))
    {
        CommitActorMove(actor);
    }
}

// Serves two stages. At first the head rises one unit a tic until it is high enough, then bursts
// and enters S_SNAKE_FINALBLAST. In S_SNAKE_DYING it throws out smaller sprays, and on the last
// tic it removes the effect held in snakedeatheffect.
void T_SnakeDeath(actor_t *actor)
{
    if (actor->state == &states[S_SNAKE_DYING])
    {
        if (actor->ticcount == 0)
        {
            if (snakedeatheffect != nullptr)
            {
                Enter(snakedeatheffect, S_REMOVE);
            }
            return;
        }
        if (actor->counter != 0)
        {
            actor->counter--;
            return;
        }
        const int32_t roll = GameRandomByte();
        // A wait of 15 to 21 tics: a roll of 20 gives 20 % 7 + 15 = 21.
        actor->counter = static_cast<int16_t>(roll % 7 + 15);
        SpraySnakeDeath(actor, 0x3000, 30, 20);
        return;
    }
    if (actor->z > levelmaxz - DEATHCLIMB)
    {
        actor->z--;
        return;
    }
    SpraySnakeDeath(actor, 0x4500, 100, 100);
    Enter(actor, S_SNAKE_FINALBLAST);
}

void T_BossDefeated(actor_t *actor)
{
    // The range test relies on the boss classes standing in one unbroken row from b_corvel to
    // b_darksnake. The run state changes only on the frame's last tic, so the frame is shown in
    // full.
    if (actor->ticcount == 0 && actor->obclass >= b_corvel && actor->obclass <= b_darksnake)
    {
        RunState = RUN_BOSS_DEFEATED;
    }
}
