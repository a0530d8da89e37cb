// Damage, pain and death: hit points, the reaction to a hit, the deaths of every violence
// level, the death bookkeeping, corpses, and destroyed statics.
#include "actors/kv_damage.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_collector.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_effect.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_light.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

// Takes a gib death at violence 3 on to LudicrousGibs whatever the roll says. If an explosion made
// the kill, it also adds 150 gibs to the usual 40.
uint8_t ekgmode = 0;
// While set, StartActorDeath keeps quiet about further kills of a class that has no death state.
uint8_t deathlesskillsaid = 0;

namespace
{
// Level statistics of the game state, by their index.
constexpr int32_t STAT_STATICSDESTROYED = 4;
constexpr int32_t STAT_KILLED = 5;
constexpr int32_t STAT_ITEMSDROPPED = 7;
constexpr int32_t STAT_MISSILESDROPPED = 8;
constexpr int32_t STAT_OBJECTSCOUNTED = 15;

// Static kinds the destruction code names.
constexpr int32_t STAT_MISSILEDROP = 26;
constexpr int32_t STAT_CRATE = 39;
constexpr int32_t STAT_BROKENLIGHT = 56;
constexpr int32_t STAT_HANGINGBODY = 84;
constexpr int32_t STAT_RUBBLE = 80;
constexpr int32_t STAT_WOODRUBBLE = 81;
constexpr int32_t STAT_METALRUBBLE = 82;

// The info-plane word at x 0, y 5 that marks the last level of the game.
constexpr uint16_t LASTLEVELMARK = 459;
constexpr int32_t BEGTICS = 165;

// Stands in for the score hook, so the damage code can call damageviewcalls without a null test.
void NoScore(int32_t)
{
}

void NoHurtDisplay(int32_t)
{
}

bool IsDying(const actor_t *actor)
{
    return (actor->flags & FL_DYING) != 0;
}

bool IsPlayerActor(void *record)
{
    const actor_t *actor = OccupantActor(record);
    return actor != nullptr && actor->obclass == player;
}

// The classes that take the low-gore look.
bool IsGoreClass(int32_t obclass)
{
    // Rests on the order of the class enumeration: a class put between these two gets the low-gore
    // look as well.
    return obclass >= lowguard && obclass <= vexilenforcer;
}

// A difficulty outside the table is pulled to its nearest row, so -1 reads row 0. A class outside
// the table gives 0, which callers must be ready for.
int32_t StartHitPoints(int32_t obclass)
{
    int32_t difficulty = gamestate.difficulty;
    difficulty = difficulty < 0                  ? 0
                 : difficulty >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1
                                                 : difficulty;
    if (obclass < 0 || obclass >= HITPOINTCLASSES)
    {
        return 0;
    }
    return starthitpoints[difficulty][obclass];
}

// Takes 64 bits so that a large loss saturates instead of wrapping: 100 - 40000 is -39900, which a
// plain cast to 16 bits would turn into 25636 hit points, while this gives -32768.
int16_t ClampHitPoints(int64_t value)
{
    return static_cast<int16_t>(value < INT16_MIN   ? INT16_MIN
                                : value > INT16_MAX ? INT16_MAX
                                                    : value);
}

// The flag stands for the offset that AddLowGore put into shapedelta. Testing it first means a
// second call subtracts nothing.
void RemoveLowGore(actor_t *actor)
{
    if (actor->flags & FL_LOWGORE)
    {
        actor->flags &= ~FL_LOWGORE;
        actor->shapedelta =
            static_cast<int16_t>(actor->shapedelta - LowGoreShapeDelta(actor->obclass));
    }
}

void Enter(actor_t *actor, int32_t slot)
{
    SetActorState(actor, &states[slot]);
}

void StopMomentum(actor_t *actor)
{
    actor->momx = actor->momy = actor->momz = 0;
}

void PlayClassSound(const actor_t *actor, int32_t sound)
{
    if (sound > 0)
    {
        SD_PlayAtSpot(sound, actor->x, actor->y);
    }
}

// An inert effect actor on a tile, active and never in `actorat`.
actor_t *SpawnInertOnTile(int32_t tilex, int32_t tiley, int32_t z, int32_t slot)
{
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = inerttype;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    // Positions are 16.16 fixed point and the half tile centres the actor: tile 10 gives 10 *
    // 65536 + 32768 = 688128, or 10.5 tiles.
    actor->x = (tilex << 16) + 0x8000;
    actor->y = (tiley << 16) + 0x8000;
    actor->z = z;
    actor->areanumber = static_cast<uint8_t>(AreaAtTile(tilex, tiley));
    // FL_ACTIVE has to agree with the AddToActiveList call below, and FL_NOTINMAP with the fact
    // that no grid cell is written here.
    actor->flags = FL_NOTINMAP | FL_ACTIVE;
    Enter(actor, slot);
    AddToActiveList(actor);
    return actor;
}

// The first actor created after `mark` was the tail of the list of all actors.
actor_t *FirstAfter(actor_t *mark)
{
    // A null mark means the list was empty when the mark was taken, so the new actors begin at the
    // head. The walk relies on new actors being appended at the tail.
    return mark != nullptr ? mark->next : actorlisthead;
}

bool IsPlatformTile(int32_t tilex, int32_t tiley)
{
    // The bounds test must come first, because it keeps MapWord from being asked for a tile
    // outside the plane.
    return IsInsideMap(tilex, tiley) && IsPlatformCode(MapWord(PLANE_INFO, tilex, tiley));
}

// Whether the watcher's facing is more than a quarter turn away from the actor.
bool FacesAway(const actor_t *watcher, const actor_t *actor)
{
    const int32_t towards = AngleToTarget(watcher, actor) & FINEANGLEMASK;
    // The mask wraps a negative difference into one turn, and the next line folds it to half a
    // turn at most. A difference of three quarters of a turn becomes one quarter, which is not
    // more than a quarter and so does not count as facing away.
    int32_t off = (watcher->angle - towards) & FINEANGLEMASK;
    off = off > FINEANGLES / 2 ? FINEANGLES - off : off;
    return off > FINEANGLES / 4;
}

// Health in the player state is the real value and hitpoints only mirrors it. Death is not started
// here: Collision does that when it finds health below 1.
void DamagePlayer(actor_t *actor, int32_t amount)
{
    if ((actor->flags & (FL_GODMODE | FL_DOGMODE)) || woundless ||
        gamestate.battlemode == BATTLE_ELUDER)
    {
        return;
    }
    // The two lowest difficulties soften the hit: 10 points become 5 at difficulty 0 and 10 - 2 =
    // 8 at difficulty 1. Higher ones take it whole.
    if (gamestate.difficulty == 0)
    {
        amount >>= 1;
    }
    else if (gamestate.difficulty == 1)
    {
        amount -= amount >> 2;
    }
    // A hit that gets this far costs at least one point. At difficulty 0 a hit of 1 shifts down to
    // 0 and is raised back to 1 here.
    amount = amount < 1 ? 1 : amount;
    playerstate_t *ps = PlayerStateOf(actor);
    ps->health -= amount;
    if (ps->health < 0)
    {
        ps->health = 0;
    }
    actor->hitpoints = ClampHitPoints(ps->health);
    SD_PlayAtSpot(SND_FIRSTPLAYERPAIN + ps->character, actor->x, actor->y);
    if (actor == localplayer)
    {
        damageviewcalls.localplayerhurt(amount);
    }
}

// Each quarter of its hit points lost speeds the boss up and changes its look.
void DarkmonkPhases(actor_t *actor)
{
    const int64_t full = StartHitPoints(b_darkmonk);
    // temp2 counts the phases passed, with limits at three, two and one quarters of the full hit
    // points. It is a loop because one hit can cross several limits: with 1000 full and 400 left,
    // 750 and 500 are passed but 250 is not, so temp2 goes from 0 to 2.
    while (actor->temp2 <= 2 && actor->hitpoints < (3 - int64_t{actor->temp2}) * full / 4)
    {
        SD_PlayAtSpot(SND_DARKMONKFIRE2, actor->x, actor->y);
        actor->temp2++;
        actor->shapedelta = static_cast<int16_t>(actor->shapedelta + 16);
        actor->speed += 1280;
        actor_t *blasts = SpawnInertOnTile(actor->tilex, actor->tiley, actor->z, S_BLASTGENERATOR);
        blasts->temp1 = 3;
    }
    actor_t *part = OccupantActor(actor->link);
    // This is tested on each hit that reaches the boss, so the linked part is put back into this
    // state for as long as temp2 stays 1.
    if (actor->temp2 == 1 && part != nullptr)
    {
        Enter(part, S_DARKMONK_LINKIDLE1);
    }
}

// Decides what a survivor does once its pain is over: a strikeguard may roll aside, a blitzguard
// may beg, and otherwise the actor goes back to the chase.
void EndPain(actor_t *actor)
{
    if (actor->obclass == strikeguard && IsPlayerActor(actor->target))
    {
        RemoveLowGore(actor);
        const int32_t roll = GameRandomByte();
        Enter(actor, roll >= 128 ? S_STRIKEGUARD_ROLLRIGHT : S_STRIKEGUARD_ROLLLEFT);
        // The outcome of DodgeRoll is read from counter, so it has to be cleared first. If it is
        // still 0 afterwards, no roll took place and the roll state just entered is replaced
        // further down.
        actor->counter = 0;
        DodgeRoll(actor);
        if (actor->counter != 0)
        {
            SD_PlayAtSpot(SND_STRIKEGUARDROLL, actor->x, actor->y);
            return;
        }
    }
    RemoveLowGore(actor);
    if (actor->obclass < roboguard)
    {
        actor->flags &= ~FL_ELASTOAIR;
    }
    if (actor->obclass == blitzguard && gamestate.violence == 3)
    {
        // The byte is drawn before the other conditions are looked at, so it is used up even when
        // they fail. Moving the draw behind them would change the random sequence for whatever
        // draws next.
        const int32_t chance = GameRandomByte();
        if (chance < 128 && actorvars->playdeadused == 0 && (actor->flags & FL_EXPLOSIONHURT) &&
            actor->hitpoints < StartHitPoints(blitzguard) / 2 && actor->z >= groundz &&
            !(actor->flags & FL_MUSTKILL))
        {
            Enter(actor, S_BLITZGUARD_BEG);
            // Only one blitzguard at a time may hold this mark. LeaveCorpse gives it back when a
            // guard that begs or carries FL_MUSTKILL becomes a corpse.
            actorvars->playdeadused = 1;
            StopMomentum(actor);
            actor->flags |= FL_BEGGING;
            actor->flags &= ~FL_EXPLOSIONHURT;
            actor->counter = BEGTICS;
            // With one point left, the next hit of a point or more kills the beggar. T_PlayDead
            // restores hit points if it lives through the countdown.
            actor->hitpoints = 1;
            return;
        }
    }
    const state_t *chase = ClassState(SK_CHASE, actor->obclass);
    // A class without a chase state falls back on standing.
    SetActorState(actor, chase != nullptr ? chase : ClassState(SK_STAND, actor->obclass));
    actor->destx = actor->desty = 0;
    actor->counter = 0;
}

void LudicrousGibs(actor_t *actor, void *attacker)
{
    // One roll serves twice: its remainder by 6 decides on the big burst and also how many single
    // pieces follow. A roll of 17 leaves 5, so an explosion kill bursts and kinds 4 to 9 are
    // thrown; 18 leaves 0 and throws kind 4 alone.
    const int32_t r = GameRandomByte();
    if (actorvars->explosionkill && (r % 6 == 5 || ekgmode))
    {
        const uint8_t toplayer = actorvars->gibstoplayer;
        // The caller's setting is put aside for the large bursts and restored afterwards, so that
        // it applies only to the single pieces thrown at the end.
        actorvars->gibstoplayer = 0;
        if (ekgmode)
        {
            actorvars->gibburst = 1;
            ScatterParticles(actor, PARTICLE_GIBS, 150);
            actorvars->gibburst = 0;
        }
        else if (attacker != nullptr && attacker == localplayer)
        {
            AddMessage("Ludicrous Gibs!", MSG_GAME);
            if (!(localplayer->flags & FL_DOGMODE))
            {
                SD_PlayFlat(SND_FIRSTPLAYERVOICE + PlayerStateOf(localplayer)->character);
            }
        }
        ScatterParticles(actor, PARTICLE_GIBS, 40);
        actorvars->gibstoplayer = toplayer;
    }
    const int32_t last = 4 + r % 6;
    for (int32_t kind = 4; kind <= last; kind++)
    {
        const bool monk = actor->obclass == deathmonk || actor->obclass == dfiremonk;
        // For the two monk classes kind 6 is replaced by 5, so they throw kind 5 twice when the
        // count reaches that far.
        ScatterParticles(actor, kind == 6 && monk ? 5 : kind, 1);
    }
}

// The gib, disintegration and burning deaths; false when none applies.
bool SpecialDeath(actor_t *actor, void *attacker)
{
    // The order matters when several flags are set: gibbing wins over disintegration, and that
    // over burning. Below violence 2 a gib death falls through to the tests that follow.
    if ((actor->flags & FL_GIBDEATH) && gamestate.violence >= 2)
    {
        actor->shapedelta = 0;
        actor->flags &= ~FL_BRIGHT;
        Enter(actor, actor->obclass == player ? S_PLAYER_GIBDEATH : S_GIBDEATH);
        SD_PlayAtSpot(SND_SQUISH, actor->x, actor->y);
        if (gamestate.violence < 3)
        {
            return true;
        }
        const int32_t roll = GameRandomByte();
        // Remembers the tail before the scatter, so that the loop below changes only the gibs
        // thrown here and not older actors.
        actor_t *mark = actorlisttail;
        actorvars->gibflying = 1;
        ScatterParticles(actor, PARTICLE_GIBS, (roll & 7) + 4);
        actorvars->gibflying = 0;
        for (actor_t *gib = FirstAfter(mark); gib != nullptr; gib = gib->next)
        {
            // Half as fast again; 64 bits for the product.
            gib->momz = static_cast<int32_t>(int64_t{gib->momz} * 3 / 2);
        }
        const int32_t chance = GameRandomByte();
        // A roll below 100, roughly two in five, goes on to the bigger show, as does ekgmode.
        if (chance >= 100 && !ekgmode)
        {
            return true;
        }
        actorvars->gibstoplayer = 1;
        actorvars->gibflying = 1;
        // These settings live in shared actorvars, so they are put back right after the call;
        // otherwise later particles would be thrown with them too. -1 is the resting value of
        // particlegravity, which StartActorDeath restores as well.
        actorvars->particlegravity = gravity / 2;
        LudicrousGibs(actor, attacker);
        actorvars->gibstoplayer = 0;
        actorvars->gibflying = 0;
        actorvars->particlegravity = -1;
        return true;
    }
    if (actor->flags & FL_DISINTEGRATE)
    {
        actor->shapedelta = 0;
        actor->flags |= FL_BRIGHT;
        // Without this flag LeaveCorpse does not mark a player's remains with SF_VEXIL or store
        // the uniform colour in them.
        actor->flags &= ~FL_PLAYERBODY;
        StopMomentum(actor);
        // Recorded at once instead of on landing. It has to precede Enter, since RecordDeath sets
        // a state of its own on a snake segment and the one entered below must be the last.
        RecordActorDeath(actor);
        Enter(actor, S_DISINTEGRATE);
        return true;
    }
    // A burning body needs the gore of violence 2 as much as a gib death does.
    if ((actor->flags & FL_BURNING) && gamestate.violence >= 2)
    {
        RecordActorDeath(actor);
        actor->shapedelta = 0;
        actor->flags &= ~FL_PLAYERBODY;
        StopMomentum(actor);
        Enter(actor, S_BURNDEATH);
        SD_PlayAtSpot(SND_BURNDEATH, actor->x, actor->y);
        return true;
    }
    return false;
}

// The waiting members of a roboguard's group go on along their path.
void ResumeRoboguardGroup(const actor_t *actor)
{
    // The area number indexes areahead, so one that is not valid ends the search here.
    if (!IsValidArea(actor->areanumber))
    {
        return;
    }
    const state_t *path = ClassState(SK_PATH, roboguard);
    for (actor_t *other = areahead[actor->areanumber]; other != nullptr; other = other->areanext)
    {
        // A waiting member is known by a state that has no think routine. Those already moving or
        // dying are left as they are.
        if (other != actor && other->obclass == roboguard && !IsDying(other) &&
            other->state != nullptr && other->state->think == TH_NONE)
        {
            SetActorState(other, path);
        }
    }
}

// Copies the look and place of the actor into a new static and clears the actor's state. The actor
// record itself is not freed here, and DeathLanded still scatters gibs from it afterwards.
static_t *LeaveCorpse(actor_t *actor)
{
    static_t *stat = NewStaticRecord("TurnActorIntoSprite");
    if (actor->obclass == blitzguard && (actor->flags & (FL_BEGGING | FL_MUSTKILL)))
    {
        // Lets another blitzguard beg, now that the one holding the mark is gone.
        actorvars->playdeadused = 0;
    }
    if (actor->obclass == roboguard)
    {
        ResumeRoboguardGroup(actor);
    }
    // The tile is used to index tilevisible and actorat, so a value beyond the map is pulled to
    // its last row or column.
    const int32_t tx = actor->tilex < MAPSIZE ? actor->tilex : MAPSIZE - 1;
    const int32_t ty = actor->tiley < MAPSIZE ? actor->tiley : MAPSIZE - 1;
    stat->shapenum = actor->shapenum;
    // A negative link means no touchplate, which is how UnlinkLight reads it.
    stat->linked = -1;
    stat->statindex = static_cast<int16_t>(staticcount);
    staticcount++;
    stat->x = actor->x;
    stat->y = actor->y;
    stat->tilex = static_cast<uint8_t>(tx);
    stat->tiley = static_cast<uint8_t>(ty);
    int32_t area = AreaAtTile(tx, ty);
    // If the tile itself has no usable area, the one the actor was last in is used.
    area = area >= 1 && area < AREASLOTS ? area : actor->areanumber;
    stat->areanumber = static_cast<int16_t>(area);
    stat->visspot = &tilevisible[tx][ty];
    stat->which = WHICH_STATIC;
    stat->itemnumber = -1;
    stat->flags = SF_BLOCKING;
    if (actor->obclass == player && (actor->flags & FL_PLAYERBODY))
    {
        stat->flags |= SF_VEXIL;
        // hitpoints carries the uniform colour on such a body, not a strength.
        stat->hitpoints = static_cast<int16_t>(PlayerStateOf(actor)->uniformcolor);
    }
    stat->z = actor->z;
    AddToStaticList(stat);
    if (area >= 0 && area < AREASLOTS && activeareas[area])
    {
        // The flag and the membership of the active list must change together. A corpse in a
        // sleeping area gets neither.
        stat->flags |= SF_ACTIVE;
        AddToActiveStatics(stat);
    }
    void *&cell = actorat[tx][ty];
    // The corpse takes the cell only if it is empty or still the actor's own, so a newcomer on the
    // tile is not overwritten, and a gib pile never claims it. This must run before the state is
    // cleared below, because the test reads it.
    if (actor->state != &states[S_GIBPILE] && (cell == nullptr || cell == actor))
    {
        cell = stat;
    }
    actor->state = nullptr;
    return stat;
}

// A dead segment of the snake: the one ahead becomes the tail, the others hurry on.
void SnakeSegmentDeath(actor_t *actor)
{
    // The head does not explode like the other segments: it enters its own dying state, and the
    // effect actor is kept in snakedeatheffect.
    if (actor == snakehead)
    {
        snakedeatheffect = SpawnInertOnTile(actor->tilex, actor->tiley, actor->z, S_BLASTGENERATOR);
        snakedeatheffect->temp1 = 7000;
        Enter(actor, S_SNAKE_DYING);
        actor->counter = 0;
        return;
    }
    for (actor_t *other = actorlisthead; other != nullptr; other = other->next)
    {
        if (other->obclass != b_darksnake || other == actor)
        {
            continue;
        }
        if (other->link == actor)
        {
            // Clears the link to the dead segment, so that the new tail does not follow an actor
            // that is gone.
            other->link = nullptr;
            snaketail = other;
        }
        if (!IsDying(other) && (other->flags & FL_SHOOTABLE))
        {
            // The gain adds up with each segment lost: after three deaths a surviving segment is
            // 3840 faster.
            other->speed += 1280;
        }
    }
    Enter(actor, S_EXPLOSION);
}

// Does the bookkeeping of a death: the drop, the grid cell, the kill count, flags, links and the
// must-kill count. It should run once per death, or the counts go wrong. Clearing FL_SHOOTABLE
// also makes ApplyDamage, Collision and T_Stagger ignore the actor from then on.
void RecordDeath(actor_t *actor, bool keeplinks)
{
    if (actor->obclass == highguard)
    {
        const int32_t chance = GameRandomByte();
        if (chance < 25)
        {
            DropItem(STAT_MISSILEDROP, actor->tilex, actor->tiley);
        }
    }
    else if (actor->obclass == blitzguard && actor->temp3 != 0)
    {
        static_t *item = DropItem(actor->temp3, actor->tilex, actor->tiley);
        if (item != nullptr)
        {
            const int32_t shots = actor->temp2;
            // ammo is a byte, so the shots are clamped before the cast: 300 becomes 255 and -1
            // becomes 0.
            item->ammo = static_cast<uint8_t>(shots < 0 ? 0 : shots > 255 ? 255 : shots);
        }
    }
    // The cell is emptied only if the actor still owns it, since somebody else may stand there by
    // now.
    if (IsInsideMap(actor->tilex, actor->tiley) && actorat[actor->tilex][actor->tiley] == actor)
    {
        actorat[actor->tilex][actor->tiley] = nullptr;
    }
    gamestate.levelstats[STAT_KILLED]++;
    actor->flags &= ~(FL_SHOOTABLE | FL_SOLID);
    actor->flags |= FL_NOTINMAP;
    if (actor->obclass == b_darksnake)
    {
        SnakeSegmentDeath(actor);
    }
    else if (!keeplinks)
    {
        // Drops the pointers to other actors. A player keeps its target, and the dark monk comes
        // through with keeplinks set because its linked part is still in use.
        actor->link = nullptr;
        if (actor->obclass != player)
        {
            actor->target = nullptr;
        }
    }
    // Blitzguards are left out because T_PlayDead gives them FL_MUSTKILL without raising the
    // count; taking one off here would end the level too early.
    if ((actor->flags & FL_MUSTKILL) && actor->obclass != player && actor->obclass != blitzguard)
    {
        actorvars->mustkillcount--;
        if (actorvars->mustkillcount == 0)
        {
            SpawnInertOnTile(actor->tilex, actor->tiley, actor->z, S_LEVELENDTIMER);
        }
    }
}

// T_Stagger calls this once a dying actor has come to rest. The two bosses handled first do not
// leave a corpse here; for the rest, the body is turned into a static.
void DeathLanded(actor_t *actor)
{
    if (actor->obclass == b_dravos)
    {
        RecordActorDeath(actor);
        actor->counter = 5;
        actor->temp1 = 5;
        actor->temp3 = 7;
        actor->temp2 = actor->movedir;
        return;
    }
    if (actor->obclass == b_darkmonk)
    {
        actor_t *part = OccupantActor(actor->link);
        if (part != nullptr)
        {
            part->flags &= ~(FL_SHOOTABLE | FL_BOSSPART | FL_SOLID);
            // Thrown loose: it bounces and keeps its momentum.
            part->flags |= 0x40000000 | FL_ELASTOAIR;
            part->temp2 = DARKMONKPARTBOUNCES;
        }
        RecordDeath(actor, true);
        actor_t *blasts = SpawnInertOnTile(actor->tilex, actor->tiley, actor->z, S_BLASTGENERATOR);
        blasts->temp1 = 18;
        Enter(actor, S_DARKMONK_DEATH);
        return;
    }
    // A state that is its own successor is the last frame of the fall. Until it is reached nothing
    // is recorded, and T_Stagger will call again.
    if (actor->state != NextState(actor->state) || !IsDying(actor))
    {
        return;
    }
    RecordActorDeath(actor);
    static_t *corpse = LeaveCorpse(actor);
    // A body at rest above the ground with neither platform nor disk on its tile has nothing to
    // lie on, so it bursts into gibs and the new static is removed again.
    if (corpse->z < groundz && !IsPlatformTile(corpse->tilex, corpse->tiley) &&
        FindDiskOnTile(corpse->tilex, corpse->tiley) == nullptr)
    {
        ScatterParticles(actor, PARTICLE_GIBS, gamestate.difficulty + 10);
        DeleteStatic(corpse);
    }
}

// Drops the touchplate actions that would switch a light that is no more.
void UnlinkLight(static_t *stat)
{
    const int32_t plate = stat->linked;
    if (plate < 0 || plate >= MAXTOUCHPLATES)
    {
        return;
    }
    for (touchaction_t *action = touchactionheads[plate]; action != nullptr;)
    {
        // The successor is read before the removal, because the action may no longer be usable
        // after it.
        touchaction_t *next = action->next;
        if (action->object == reinterpret_cast<intptr_t>(stat))
        {
            RemoveTouchAction(action, plate);
        }
        action = next;
    }
    stat->linked = -1;
}

// A static of a kind on a tile that takes no part in the grid.
static_t *SpawnLooseStatic(int32_t tilex, int32_t tiley, int32_t kind)
{
    static_t *stat = SpawnStatic(tilex, tiley, kind, -1);
    if (stat == nullptr)
    {
        return nullptr;
    }
    // If SpawnStatic put the new static in the grid, it is taken out again, so that it does not
    // occupy the tile.
    if (staticat[tilex][tiley] == stat)
    {
        staticat[tilex][tiley] = nullptr;
    }
    stat->flags |= SF_ACTIVE | SF_NOTINGRID;
    AddToActiveStatics(stat);
    return stat;
}

void BreakLight(static_t *stat)
{
    UnlinkLight(stat);
    // Only a light that is burning has its light source taken back from the tile.
    if (stat->flags & SF_LIGHTON)
    {
        LightSourceOff(stat->tilex, stat->tiley);
    }
    const int32_t kind = stat->itemnumber;
    // Kinds above STAT_LASTCEILING leave a broken static at the same height. The others leave only
    // debris, whose vertical momentum is overwritten below.
    if (kind > STAT_LASTCEILING)
    {
        static_t *broken = SpawnLooseStatic(stat->tilex, stat->tiley, STAT_BROKENLIGHT);
        if (broken != nullptr)
        {
            broken->z = stat->z;
        }
        if (kind == 5 || kind == 19 || kind == 20 || kind == 40)
        {
            SpawnDebrisBurst(PARTICLE_DEBRIS, 5, stat->x, stat->y, stat->z - 32);
        }
        else if (kind == 41)
        {
            SpawnDebrisBurst(PARTICLE_DEBRIS, 5, stat->x, stat->y, stat->z);
        }
    }
    else
    {
        actor_t *mark = actorlisttail;
        SpawnDebrisBurst(PARTICLE_DEBRIS, 4, stat->x, stat->y, stat->z - 32);
        for (actor_t *piece = FirstAfter(mark); piece != nullptr; piece = piece->next)
        {
            piece->momz = 1;
        }
    }
    StartStaticFade(stat);
    SD_PlayAtSpot(SND_SHOOTSTATIC, stat->x, stat->y);
}

actor_t *SpawnStaticExplosion(static_t *stat, int32_t slot, int32_t amount)
{
    actor_t *explosion = SpawnInertOnTile(stat->tilex, stat->tiley, stat->z, slot);
    // The explosion holds a plain pointer to the static. A caller that deletes the static at once
    // must clear it, as DamageStatic does for STAT_BATTLEHEALTH.
    explosion->link = stat;
    explosion->temp2 = amount;
    return explosion;
}

// What a destroyed crate leaves.
void CrateItem(const static_t *stat)
{
    // The range of the roll picks the group and its lowest bit the kind within it. 81 is in the
    // second group and odd, giving STAT_FIRSTTREASURE; 200 is in the third and even, giving
    // STAT_MISSILEDROP + 3 = 29.
    const int32_t r = GameRandomByte();
    int32_t kind;
    bool weapon = false;
    if (r < 80)
    {
        kind = (r & 1) ? STAT_MONKMEAL : STAT_MONKMEAL + 1;
        gamestate.levelstats[STAT_ITEMSDROPPED]++;
    }
    else if (r < 160)
    {
        kind = (r & 1) ? STAT_FIRSTTREASURE : STAT_FIRSTTREASURE + 2;
    }
    else
    {
        kind = (r & 1) ? STAT_MISSILEDROP : STAT_MISSILEDROP + 3;
        weapon = true;
        gamestate.levelstats[STAT_MISSILESDROPPED]++;
    }
    static_t *item = SpawnStatic(stat->tilex, stat->tiley, kind, -1);
    if (item == nullptr)
    {
        return;
    }
    if (weapon)
    {
        // A weapon out of a crate is there once and does not come back after it is taken.
        item->flags &= ~SF_RESPAWNS;
    }
    item->flags |= SF_ACTIVE;
    AddToActiveStatics(item);
    SD_PlayAtSpot(SND_ITEMDROP, item->x, item->y);
}
} // namespace

// Pain and death may both ask for this look. The flag makes sure that the offset enters shapedelta
// only once.
void AddLowGore(actor_t *actor)
{
    if (!(actor->flags & FL_LOWGORE))
    {
        actor->flags |= FL_LOWGORE;
        actor->shapedelta =
            static_cast<int16_t>(actor->shapedelta + LowGoreShapeDelta(actor->obclass));
    }
}

// Starts with hooks that do nothing, so that score and player damage can be reported before a view
// has set its own.
damageviewcalls_t damageviewcalls = {NoScore, NoHurtDisplay};

// Only takes the hit points and plays the sounds. The push, the pain and the death are left to
// Collision, which has to be called afterwards because it judges by the hit points that remain.
void ApplyDamage(void *target, int32_t amount)
{
    if (target == nullptr)
    {
        return;
    }
    const int32_t kind = OccupantKind(target);
    if (kind == WHICH_STATIC)
    {
        static_t *stat = static_cast<static_t *>(target);
        // A hit on a static makes noise even if the static cannot be damaged. For an actor the
        // noise is set further down, once the damage has counted.
        actorvars->weaponnoise = 1;
        if (stat->flags & SF_SHOOTABLE)
        {
            DamageStatic(stat, amount);
        }
        return;
    }
    if (kind != WHICH_ACTOR)
    {
        return;
    }
    actor_t *actor = static_cast<actor_t *>(target);
    if (!(actor->flags & FL_SHOOTABLE))
    {
        return;
    }
    if (actor->obclass == player)
    {
        DamagePlayer(actor, amount);
        return;
    }
    // An enemy already at zero is not damaged again, so its death sound is not repeated by further
    // hits.
    if ((actor->obclass == collectorobj && gamestate.eludermode) || actor->hitpoints <= 0)
    {
        return;
    }
    // An enemy that has not noticed anyone takes it twice over.
    const int64_t loss = (actor->flags & FL_ATTACKMODE) ? int64_t{amount} : 2 * int64_t{amount};
    // With 50 hit points and a hit of 30, an alert enemy is left with 20, while an unaware one
    // loses 60 and ends at -10.
    actor->hitpoints = ClampHitPoints(actor->hitpoints - loss);
    if (actor->hitpoints > 0)
    {
        PlayClassSound(actor, ClassSound(actor->obclass, CSND_PAIN));
    }
    else
    {
        const int32_t death = ClassSound(actor->obclass, CSND_DEATH);
        // A lowguard with a changed shape uses the sound that follows its class's own. The test
        // for a positive number keeps a class without a death sound from turning 0 into sound 1.
        const bool second = actor->obclass == lowguard && actor->shapedelta != 0;
        PlayClassSound(actor, death > 0 && second ? death + 1 : death);
    }
    actorvars->weaponnoise = 1;
    if (actor->obclass == b_darkmonk)
    {
        DarkmonkPhases(actor);
    }
}

// Adds a push to the momentum and holds the sum within the bound on either side: 900 and 300 with
// a bound of 1000 give 1000. The bound must not be negative.
int32_t PiledPush(int32_t momentum, int32_t push, int32_t bound)
{
    // 64-bit: two momenta near the bound add past 31 bits.
    const int64_t sum = int64_t{momentum} + push;
    return static_cast<int32_t>(sum < -bound ? -bound : sum > bound ? bound : sum);
}

// Carries out the reaction to a hit whose damage has already been taken. An actor that is dying is
// turned away at once, so its death cannot be started twice.
void Collision(actor_t *actor, void *attacker, int32_t pushx, int32_t pushy)
{
    if (actor == nullptr || !(actor->flags & FL_SHOOTABLE) || IsDying(actor))
    {
        return;
    }
    // The push comes before the immunity tests, so a player who cannot be hurt is still shoved.
    actor->momx = PiledPush(actor->momx, pushx, MAXPUSHEDMOVE);
    actor->momy = PiledPush(actor->momy, pushy, MAXPUSHEDMOVE);
    if (actor->obclass == player)
    {
        if (gamestate.battlemode == BATTLE_ELUDER || (actor->flags & (FL_GODMODE | FL_DOGMODE)) ||
            woundless)
        {
            return;
        }
        if (PlayerStateOf(actor)->health < 1)
        {
            StartPlayerDeath(actor, attacker);
        }
        else
        {
            actor->flags |= FL_HURT;
        }
        return;
    }
    // Classes from lowguard to wallop that had noticed nobody are woken by the hit, even when it
    // is also about to kill them.
    if (actor->obclass >= lowguard && actor->obclass <= wallop && !(actor->flags & FL_ATTACKMODE))
    {
        WakeSilently(actor);
    }
    if (actor->hitpoints < 1)
    {
        StartActorDeath(actor, attacker);
    }
    else if (actor->obclass != roboguard)
    {
        StartActorPain(actor);
    }
}

void StartActorPain(actor_t *actor)
{
    // A class without a first pain state does not stagger at all.
    const state_t *pain1 = ClassState(SK_PAIN1, actor->obclass);
    if (pain1 == nullptr)
    {
        return;
    }
    if (actor->obclass == blitzguard && actor->state != nullptr && (actor->state->condition & 0x80))
    {
        // A guard in this condition is playing dead. Setting temp1 and ending the countdown makes
        // the call below raise it at once, whether or not it is being watched.
        actor->temp1 = 1;
        actor->counter = 0;
        T_FakeDeath(actor);
    }
    else
    {
        if (actor->obclass == vexilenforcer)
        {
            const int32_t shrug = GameRandomByte();
            // The chance to shrug off the pain grows with the difficulty: rolls below 50 at 0, 114
            // at 1, 178 at 2 and 242 at 3.
            if (shrug < gamestate.difficulty * 64 + 50)
            {
                actor->flags &= ~FL_BRIGHT;
                return;
            }
        }
        if (gamestate.violence < 2 && IsGoreClass(actor->obclass))
        {
            AddLowGore(actor);
        }
        // Drawn even if the class has no second pain state, in which case the first is used
        // whatever comes up.
        const int32_t which = GameRandomByte();
        const state_t *pain2 = ClassState(SK_PAIN2, actor->obclass);
        SetActorState(actor, which >= 128 && pain2 != nullptr ? pain2 : pain1);
    }
    actor->flags &= ~FL_BRIGHT;
    // The pain frame's own time is 0: the stagger lasts this long.
    actor->ticcount = actor->obclass == strikeguard ? 2 : 5;
}

// Awards the score, marks the actor as dying and then takes the first death that fits: a special
// one, that of the gun or the collector, a blitzguard's on the ground or begging, and last the one
// of its class.
void StartActorDeath(actor_t *actor, void *attacker)
{
    if (IsPlayerActor(attacker) && actor->obclass < HITPOINTCLASSES)
    {
        const int32_t full = StartHitPoints(actor->obclass);
        // A kill is worth five times the starting hit points at the current difficulty, so an
        // enemy that began with 40 gives 200.
        damageviewcalls.addscore(5 * (full > 0 ? full : 0));
        if (timelimitmode)
        {
            timelimit += 35;
        }
    }
    actor->flags |= FL_DYING;
    // T_Stagger plays the sound of the falling body only while this is -1, so it has to be reset
    // for the new death.
    actor->voicehandle = -1;
    if (SpecialDeath(actor, attacker))
    {
        return;
    }
    if (actor->obclass == patrolgun && actor->temp1 == -1)
    {
        Enter(actor, S_FOURWAYGUN_DIE);
        return;
    }
    if (actor->obclass == collectorobj)
    {
        if (IsPlayerActor(attacker))
        {
            ReportBattleEvent(BE_DELUDER_SHOT, static_cast<actor_t *>(attacker)->counter);
        }
        else
        {
            // If something other than a player destroyed it, no point is reported and another
            // collector is put into play.
            SpawnCollectorAtRandom();
        }
        Enter(actor, S_EXPLOSION);
        actorvars->particlegravity = gravity / 2;
        actorvars->gibflying = 1;
        ScatterParticles(actor, PARTICLE_DEBRIS, 100);
        actorvars->gibflying = 0;
        actorvars->particlegravity = -1;
        return;
    }
    // Read before a new state is entered, since it tells how the guard was lying or begging when
    // it was hit.
    const uint8_t condition = actor->state != nullptr ? actor->state->condition : 0;
    if (actor->obclass == blitzguard && (condition & 0x80))
    {
        Enter(actor, S_BLITZGUARD_GROUNDDIE);
    }
    else if (actor->obclass == blitzguard && (condition & 0x08))
    {
        Enter(actor, S_BLITZGUARD_BEGDIE);
    }
    else
    {
        const state_t *die = ClassState(SK_DIE, actor->obclass);
        // A class with no death (a restored actor given one) is not killed: it plays on.
        if (die == nullptr)
        {
            if (!deathlesskillsaid)
            {
                deathlesskillsaid = 1;
                printf("A %s at x=%" PRId32 " y=%" PRId32 " was killed, but its class has no "
                       "death, as its saved game left it: it plays on\n",
                       ClassName(actor->obclass), actor->tilex, actor->tiley);
            }
            // Takes back the mark set above. The hit points stay below 1, so ApplyDamage passes
            // the actor over from now on, while Collision can still bring it here again.
            actor->flags &= ~FL_DYING;
            return;
        }
        if (gamestate.violence < 2 && IsGoreClass(actor->obclass))
        {
            AddLowGore(actor);
        }
        SetActorState(actor, die);
    }
    actor->flags &= ~FL_BRIGHT;
}

// Ends the player's modes and protections before the death begins. The special deaths are tried
// first, and only if none applies does the ordinary fall start.
void StartPlayerDeath(actor_t *actor, void *attacker)
{
    actor->flags &= ~(FL_ELASTOAIR | FL_ELASTO | FL_GODMODE | FL_DOGMODE | FL_RIDING);
    actor->flags |= FL_DYING;
    playerstate_t *ps = PlayerStateOf(actor);
    ps->weapon = -1;
    if (battleactive)
    {
        SD_PlayAtSpot(SND_FIRSTPLAYERDEATH + ps->character, actor->x, actor->y);
    }
    if (SpecialDeath(actor, attacker))
    {
        return;
    }
    Enter(actor, S_PLAYER_DEATHFALL);
    actor->flags &= ~FL_BRIGHT;
}

// Serves both the hurt and the dying. It moves the actor on each call, but decides only when the
// frame's time is up: survivors go to EndPain, the dying wait until they lie still.
void T_Stagger(actor_t *actor)
{
    if (!(actor->flags & FL_SHOOTABLE))
    {
        return;
    }
    MoveActor(actor);
    if (actor->ticcount != 0 || actor->state == nullptr)
    {
        return;
    }
    if (actor->hitpoints > 0)
    {
        EndPain(actor);
        return;
    }
    if (!IsDying(actor))
    {
        return;
    }
    const state_t *next = NextState(actor->state);
    // A next frame without a time of its own is the resting one, so this is the moment of landing.
    // Storing the handle keeps the sound from being started again on later calls.
    if (next != nullptr && next->tictime == 0 && actor->voicehandle == -1)
    {
        actor->voicehandle = SD_PlayAtSpot(SND_BODYLAND, actor->x, actor->y);
    }
    // A body that still slides or falls is not settled yet; all three momenta have to reach zero
    // first.
    if (actor->momx == 0 && actor->momy == 0 && actor->momz == 0)
    {
        DeathLanded(actor);
    }
}

// Runs the begging countdown, and when it ends lets the guard collapse as if dead with half its
// hit points back. T_FakeDeath then decides when it gets up.
void T_PlayDead(actor_t *actor)
{
    MoveActor(actor);
    if (actor->counter > 0)
    {
        actor->counter--;
        // Groans each time the count reaches a multiple of 32. Starting at 165 that is at 160,
        // 128, 96, 64, 32 and 0, six times in all.
        if ((actor->counter & 31) == 0)
        {
            const int32_t groan = GameRandomByte();
            const int32_t sound = groan < 80 ? 0 : groan < 160 ? 1 : 2;
            SD_PlayAtSpot(SND_BLITZGUARDGROAN1 + sound, actor->x, actor->y);
        }
        return;
    }
    actor->hitpoints = ClampHitPoints(StartHitPoints(blitzguard) / 2);
    // On a blitzguard this flag means that it has had its trick: EndPain will not let it beg
    // again, and LeaveCorpse frees the mark when it dies.
    actor->flags |= FL_MUSTKILL;
    AddLowGore(actor);
    Enter(actor, S_BLITZGUARD_COLLAPSE);
    actor->flags &= ~FL_BEGGING;
    const int32_t wait = GameRandomByte();
    // Gives a wait of 70 to 133 calls before the guard may get up.
    actor->counter = static_cast<int16_t>((wait >> 2) + 70);
    const int32_t voice = SD_PlayAtSpot(SND_BLITZGUARDPAIN, actor->x, actor->y);
    if (voice != 0)
    {
        SD_ChangePitch(voice, -500);
    }
    const int32_t eager = GameRandomByte();
    if (eager < 60)
    {
        // About one guard in four will not wait to be unobserved but rises as soon as the
        // countdown is over.
        actor->temp1 = 1;
    }
}

void T_FakeDeath(actor_t *actor)
{
    // The guard only pretends, so the dying mark is taken off; with it set, Collision would ignore
    // any hit.
    actor->flags &= ~FL_DYING;
    MoveActor(actor);
    if (actor->counter > 0)
    {
        actor->counter--;
        return;
    }
    // Every node must decide alike: the player watched is the one it fights, else player 0.
    const actor_t *watcher = OccupantActor(actor->target);
    if (watcher == nullptr || watcher->obclass != player)
    {
        watcher = playerobjects[0];
    }
    // Once the wait is over the guard rises only behind the watcher's back, unless temp1 tells it
    // to get up regardless.
    if (actor->temp1 || (watcher != nullptr && FacesAway(watcher, actor)))
    {
        RemoveLowGore(actor);
        actor->temp1 = 0;
        Enter(actor, S_BLITZGUARD_RISE);
    }
}

void T_LowGoreMove(actor_t *actor)
{
    MoveActor(actor);
    // The look changes when the frame runs out, and not at all from violence 2 up.
    if (actor->ticcount == 0 && gamestate.violence < 2 && IsGoreClass(actor->obclass))
    {
        AddLowGore(actor);
    }
}

void T_GibBurst(actor_t *actor)
{
    if (actor->ticcount == 0)
    {
        ScatterParticles(actor, PARTICLE_GIBS, 50);
    }
}

void T_BossBurst(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    if (actor->state == &states[S_DARKMONK_LINKBURST])
    {
        // The shift applies to the debris and also to the timer actor created below, which takes
        // its height from here.
        actor->z -= 42;
        SetParticleSpeed(0x4000);
        ScatterParticles(actor, PARTICLE_DEBRIS, 100);
        ResetParticleSpeed();
        SD_PlayAtSpot(SND_EXPLOSION, actor->x, actor->y);
        // The dark monk's death ends with this burst: the level ends once it has been seen.
        SpawnInertOnTile(actor->tilex, actor->tiley, actor->z, S_LEVELENDTIMER);
    }
    else if (actor->obclass == b_darkmonk && NextState(actor->state) != nullptr)
    {
        SetActorState(actor, NextState(actor->state));
    }
}

void T_DeathEnd(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    if (actor->state == &states[S_DISINTEGRATE_END])
    {
        SpawnDeathBurst(actor);
        // A disintegrated player keeps its actor and only becomes invisible, whereas a burnt enemy
        // further down becomes a static.
        if (actor->obclass == player)
        {
            Enter(actor, S_PLAYER_DEADINVISIBLE);
        }
        return;
    }
    if (actor->state != &states[S_BURNDEATH_END])
    {
        return;
    }
    if (actor->obclass != player)
    {
        TurnActorIntoSprite(actor);
    }
    else if (actor->z < groundz && !PlayerStateOf(actor)->pitfall)
    {
        PlayerTicCommon(actor);
    }
    else
    {
        Enter(actor, S_PLAYER_DEADBURNT);
    }
}

void T_Smolder(actor_t *actor)
{
    actor->counter--;
    if (actor->counter > 0)
    {
        return;
    }
    const int32_t wait = GameRandomByte();
    // The next puff comes after 35 to 54 calls, so that smouldering actors do not fall into step.
    actor->counter = static_cast<int16_t>(wait % 20 + 35);
    Enter(actor, S_SMOLDER);
}

void T_LevelEndTimer(actor_t *actor)
{
    // Without a loaded info plane there is no mark to read, so the run state is left alone.
    if (actor->ticcount != 0 || levelplanes[PLANE_INFO] == nullptr)
    {
        return;
    }
    RunState = MapWord(PLANE_INFO, 0, 5) == LASTLEVELMARK ? RUN_GAME_COMPLETED : RUN_BOSS_DEFEATED;
}

void RecordActorDeath(actor_t *actor)
{
    RecordDeath(actor, false);
}

void TurnActorIntoSprite(actor_t *actor)
{
    LeaveCorpse(actor);
}

// Does not test SF_SHOOTABLE; that is done by ApplyDamage. Once the hit points are gone the static
// leaves the grid, and the first matching branch decides what remains of it.
void DamageStatic(static_t *stat, int32_t amount)
{
    stat->hitpoints = ClampHitPoints(int64_t{stat->hitpoints} - amount);
    if (stat->hitpoints > 0)
    {
        return;
    }
    // Another static may have taken the cell, which then has to stay.
    if (staticat[stat->tilex][stat->tiley] == stat)
    {
        staticat[stat->tilex][stat->tiley] = nullptr;
    }
    stat->flags |= SF_NOTINGRID;
    const int32_t kind = stat->itemnumber;
    // Lights are known by their flag and come first, so their kind number is not compared with the
    // cases below.
    if (stat->flags & SF_LIGHTSOURCE)
    {
        BreakLight(stat);
        return;
    }
    if (kind >= STAT_FIRSTTREASURE && kind <= STAT_LASTTREASURE)
    {
        SD_PlayAtSpot(SND_SHOOTSTATIC, stat->x, stat->y);
        gamestate.levelstats[STAT_STATICSDESTROYED]++;
        SpawnDebrisBurst(PARTICLE_DEBRIS, 10, stat->x, stat->y, stat->z);
        StartStaticFade(stat);
        return;
    }
    if (kind == STAT_BREAKABLE38 || kind == STAT_CRATE || kind == STAT_BOSSPAD)
    {
        // The link of a pad is its index into corvelpads, so it is checked before both entries are
        // cleared.
        if (kind == STAT_BOSSPAD && stat->linked >= 0 && stat->linked < 10)
        {
            actorvars->corvelpads[stat->linked][0] = 0;
            actorvars->corvelpads[stat->linked][1] = 0;
        }
        SpawnStaticExplosion(stat, S_EXPLOSION, amount);
        if (kind == STAT_CRATE)
        {
            // A crate leaves an item where the other two kinds leave rubble.
            CrateItem(stat);
        }
        else
        {
            BreakStatic(stat);
        }
        StartStaticFade(stat);
        return;
    }
    if (kind == STAT_HANGINGBODY)
    {
        SD_PlayAtSpot(SND_SQUISH, stat->x, stat->y);
        actor_t *explosion = SpawnExplosionAt(stat->x, stat->y, stat->z);
        if (explosion != nullptr)
        {
            SetParticleSpeed(0x4000);
            actorvars->gibflying = 1;
            // The scatter needs an actor as its source, and the explosion serves as one. The
            // static can therefore be deleted afterwards.
            ScatterParticles(explosion, PARTICLE_GIBS, 30);
            actorvars->gibflying = 0;
            ResetParticleSpeed();
        }
        DeleteStatic(stat);
        return;
    }
    if (kind == STAT_BATTLEHEALTH)
    {
        // The static goes at once: the explosion keeps no pointer to a freed record.
        SpawnStaticExplosion(stat, S_MINEEXPLOSION, amount)->link = nullptr;
        DeleteStatic(stat);
        return;
    }
    if (kind == 63 || kind == 64)
    {
        gamestate.levelstats[STAT_OBJECTSCOUNTED]++;
    }
    BreakStatic(stat);
    StartStaticFade(stat);
}

void BreakStatic(static_t *stat)
{
    // If both flags are set, wood wins over metal; with neither, plain rubble is left.
    const int32_t kind = (stat->flags & SF_WOODBREAK)    ? STAT_WOODRUBBLE
                         : (stat->flags & SF_METALBREAK) ? STAT_METALRUBBLE
                                                         : STAT_RUBBLE;
    static_t *rubble = SpawnLooseStatic(stat->tilex, stat->tiley, kind);
    if (rubble != nullptr && battleactive && stat->itemnumber == STAT_BREAKABLE38)
    {
        // The respawn takes the rubble away with it.
        stat->linked = rubble->statindex;
        stat->flags |= SF_RESPAWNS;
    }
    // DamageStatic has already emptied the cell; this covers a call that does not come through it.
    if (staticat[stat->tilex][stat->tiley] == stat)
    {
        staticat[stat->tilex][stat->tiley] = nullptr;
    }
    SD_PlayAtSpot(SND_SHOOTSTATIC, stat->x, stat->y);
}

// Returns null for an unknown kind, for want of a free tile or if the spawn fails, so a caller
// must test the result before using it, as RecordDeath does for the ammo.
static_t *DropItem(int32_t kind, int32_t tilex, int32_t tiley)
{
    if (kind < 0 || kind >= NUMSTATICKINDS)
    {
        return nullptr;
    }
    // Copies, because the search for a free tile writes its result back through the pointers. The
    // item may thus lie beside the tile that was asked for.
    int32_t x = tilex;
    int32_t y = tiley;
    // A full area keeps nothing: the drop is lost rather than put on a taken tile.
    if (!FindFreeTileNear(&x, &y))
    {
        return nullptr;
    }
    static_t *stat = SpawnStatic(x, y, kind, -1);
    if (stat == nullptr)
    {
        return nullptr;
    }
    stat->flags |= SF_ACTIVE;
    AddToActiveStatics(stat);
    return stat;
}
