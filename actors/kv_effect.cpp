// Effects and particles: inert actors at a point, bursts of debris and gibs with their flight
// and landing, gibs sliding down walls and over the screen, the blast and gib generators, the
// death burst and sound, the ambient hum, and the silencing of looping actor sounds.
#include "actors/kv_effect.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Non-null while a splat runs down the screen: SpawnScreenSplat sets it, T_ScreenSplat clears it,
// and TrySplatScreen starts no second one in between.
actor_t *screensplat = nullptr;

// Every particle must fit the room the level zone keeps for them, header and rounding included.
static_assert(int64_t{MAXPARTICLES} * ((static_cast<int64_t>(sizeof(actor_t)) + Z_ALIGNMENT - 1) /
                                           Z_ALIGNMENT * Z_ALIGNMENT +
                                       Z_HEADERSIZE) <=
              LEVELZONEPARTICLEBYTES);

namespace
{
// The last 16.16 position on the map: one more, shifted right by 16, would give tile MAPSIZE, past
// the end of the tile arrays.
constexpr int32_t MAPLIMIT = (MAPSIZE << 16) - 1;
// FL_PARTICLE together with the class inerttype is what ParticlesAlive counts, so whatever gets
// these flags takes a place under MAXPARTICLES.
constexpr uint32_t PARTICLEFLAGS = FL_PARTICLE | FL_ACTIVE | FL_KEEPMOMENTUM | FL_NOTINMAP;
// Above this height a level without a sky has its ceiling.
constexpr int32_t CEILINGZ = -64;
// ScatterParticles halves the speed before use, so a particle thrown at the player leaves with
// 0x1400.
constexpr int32_t TOPLAYERSPEED = 0x2800;
constexpr int32_t FOUNTAINSPEED = 0x3000;
constexpr int32_t DEATHBURSTRISE = -4000;
constexpr int32_t DOGWEAPON = 12;
constexpr int32_t SPLATFALL = 12;
constexpr int32_t SPLATBOTTOM = 300;
// The ambient hum: distances in eighths of a tile, the level it fades out at.
constexpr int32_t FARAWAY = 1000;
// A tile is 0x10000 wide and 0x10000 >> 13 is 8, so the hum carries just under 32 tiles.
constexpr int32_t HUMREACH = 255;
constexpr int32_t HUMFADE = 3;

// Must pass before a position is cut down to uint8_t tiles, since the cast would wrap an outside
// tile to some other one on the map.
bool PointOnMap(int32_t x, int32_t y)
{
    return x >= 0 && x <= MAPLIMIT && y >= 0 && y <= MAPLIMIT;
}

// A particlegravity of -1 stands for the level's own gravity. The result is copied into each
// particle's temp3, so a later change leaves those already in flight alone.
int32_t ParticleGravity()
{
    return actorvars->particlegravity == -1 ? gravity : actorvars->particlegravity;
}

// The particles alive now, found on the active list: records are reused, so a count kept apart
// would go wrong with every record another module removes.
int32_t ParticlesAlive()
{
    int32_t alive = 0;
    for (const actor_t *actor = activehead; actor != nullptr; actor = actor->activenext)
    {
        alive += actor->obclass == inerttype && (actor->flags & FL_PARTICLE) ? 1 : 0;
    }
    return alive;
}

int32_t RandomGibKind()
{
    const int32_t byte = GameRandomByte();
    return byte >= 128 ? 2 : 1;
}

bool IsGibKind(int32_t kind)
{
    return kind >= PARTICLE_FIRSTGIB && kind <= PARTICLE_LASTGIB;
}

// Gives back the place ScatterParticles took in particlecount. The mark in counter is wiped first,
// so a second call for the same gib changes nothing, and the count is kept from going below zero.
void LeaveGibCount(actor_t *actor)
{
    if (actor->counter == COUNTEDGIB)
    {
        actor->counter = 0;
        if (actorvars->particlecount > 0)
        {
            actorvars->particlecount--;
        }
    }
}

// Clamps the position first and derives tile and draw position from the result, so all three agree
// and the uint8_t casts cannot wrap.
void KeepOnMap(actor_t *actor)
{
    actor->x = actor->x < 0 ? 0 : (actor->x > MAPLIMIT ? MAPLIMIT : actor->x);
    actor->y = actor->y < 0 ? 0 : (actor->y > MAPLIMIT ? MAPLIMIT : actor->y);
    actor->tilex = static_cast<uint8_t>(actor->x >> 16);
    actor->tiley = static_cast<uint8_t>(actor->y >> 16);
    actor->drawx = actor->x;
    actor->drawy = actor->y;
}

// The first gib of a burst may hit the screen of player 0 when it flies close by.
void TrySplatScreen(actor_t *actor)
{
    const actor_t *viewer = playerobjects[0];
    if (battleactive || !(actor->flags & FL_MAYSPLAT) || viewer == nullptr)
    {
        return;
    }
    // A box test, not a circle: less than two tiles away on each axis and less than 64 in height.
    if (std::abs(viewer->x - actor->x) >= 0x20000 || std::abs(viewer->y - actor->y) >= 0x20000 ||
        std::abs(viewer->z - actor->z) >= 64)
    {
        return;
    }
    // The byte is drawn for every near call, even when a splat already runs or the weapon rules it
    // out. FL_MAYSPLAT stays set, so a gib rolls again, at 15 in 256, on each call while it flies
    // close.
    const int32_t chance = GameRandomByte();
    if (chance < 15 && screensplat == nullptr && PlayerStateOf(viewer)->weapon != DOGWEAPON)
    {
        SpawnScreenSplat(actor);
    }
}

// One hum shared by all emitters. Both nearest and level are distances, so a larger level is
// quieter; level follows nearest while an emitter is in reach and climbs by itself during the
// fade.
struct ambient_t
{
    int32_t nearest;
    int32_t level;
    int32_t handle;
    int32_t lasttic;
    bool playing;
    int32_t pitch;
    int32_t targetpitch;
    int32_t pitchstep;
};
// The pitch equals its target here, so the first emitter call after a reset picks a new target at
// once.
constexpr ambient_t QUIETAMBIENT = {FARAWAY, FARAWAY, -1, -1, false, 0, 0, 0};
ambient_t ambient = QUIETAMBIENT;
} // namespace

// Returns null for a point off the map, before any record is taken, so callers must check. The
// actor is active but has no state yet: the caller sets one, as SpawnExplosionAt does.
actor_t *SpawnInertAtPoint(int32_t x, int32_t y, int32_t z)
{
    if (!PointOnMap(x, y))
    {
        return nullptr;
    }
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = inerttype;
    actor->x = actor->drawx = x;
    actor->y = actor->drawy = y;
    actor->z = z;
    actor->tilex = static_cast<uint8_t>(x >> 16);
    actor->tiley = static_cast<uint8_t>(y >> 16);
    actor->areanumber = static_cast<uint8_t>(AreaAtTile(actor->tilex, actor->tiley));
    actor->movedir = 0;
    actor->speed = 0;
    actor->flags = FL_ACTIVE | FL_NOTINMAP;
    AddToActiveList(actor);
    return actor;
}

actor_t *SpawnExplosionAt(int32_t x, int32_t y, int32_t z)
{
    actor_t *explosion = SpawnInertAtPoint(x, y, z);
    if (explosion == nullptr)
    {
        return nullptr;
    }
    SetActorState(explosion, &states[S_MINEEXPLOSION]);
    const int32_t strength = GameRandomByte();
    // Scales the byte to 0..63.
    explosion->temp2 = strength >> 2;
    return explosion;
}

// Each particle gets a random heading and pitch, then a look, then momentum. The kind can override
// the heading or pitch, and gibstoplayer overrides both afterwards. Bursts are cut short at the
// caps, so callers cannot count on getting all they asked for.
void ScatterParticles(actor_t *source, int32_t kind, int32_t count)
{
    // Heights grow downward: a z below CEILINGZ lies above the ceiling, where a level without a
    // sky has no room for particles.
    if (source == nullptr || (source->z < CEILINGZ && skynum == 0))
    {
        return;
    }
    if ((kind == PARTICLE_GIBS || kind == PARTICLE_HALFGIBS) && gamestate.violence < 2)
    {
        kind = PARTICLE_DEBRIS;
    }
    // A kind without a look of its own would be drawn past the particle pictures.
    if (kind < PARTICLE_DEBRIS || kind == PARTICLE_LASTGIB + 1 || kind > PARTICLE_SPRAY)
    {
        kind = PARTICLE_DEBRIS;
    }
    const actor_t *target = playerobjects[0];
    const bool toplayer = actorvars->gibstoplayer != 0 && target != nullptr;
    // The list is walked once per burst; from here on the loop keeps the number up to date itself.
    int32_t alive = ParticlesAlive();
    for (int32_t i = 0; i < count; i++)
    {
        // Two caps: particlecount holds only gibs still counted as flying, alive holds particles
        // of every look. Either one ends the burst, even when the next particle would be debris.
        if (actorvars->particlecount >= MAXFLYINGGIBS || alive >= MAXPARTICLES)
        {
            break;
        }
        int32_t pitch = GameRandomByte() << 3;
        if (source->z > groundz - 32)
        {
            // Folds the pitch into the upper half circle of the 2048 fine angles: byte 200 gives
            // 1600, which becomes 576.
            pitch &= 1023; // near the floor everything flies upward
        }
        const int32_t sign = RandomSign();
        const int32_t spread = GameRandomByte() >> 4;
        // Runs from -15 to 15 and is used only when the particles are aimed at the player.
        const int32_t e = sign * spread;
        int32_t angle = GameRandomByte() << 3;
        int32_t speed = actorvars->particlespeed;
        int32_t look = kind;
        if (kind == PARTICLE_GIBS)
        {
            look = RandomGibKind();
        }
        else if (kind == PARTICLE_HALFGIBS)
        {
            const int32_t half = GameRandomByte();
            look = half < 128 ? RandomGibKind() : PARTICLE_DEBRIS;
        }
        else if (kind == PARTICLE_SPRAY)
        {
            look = RandomGibKind();
            // A spray takes its base heading from the source's temp1 and adds 0 to 128 fine
            // angles, to one side only: byte 255 gives 2040, and 255 - 127 is 128, or 22.5
            // degrees.
            angle = source->temp1 + angle / 8 - angle / 16;
            pitch /= 4;
        }
        if (InLowMemoryMode() && look > PARTICLE_FIRSTGIB && look <= PARTICLE_LASTGIB)
        {
            look = PARTICLE_FIRSTGIB;
        }
        actor_t *particle = nullptr;
        if (look == PARTICLE_BONE)
        {
            pitch = 0;
            particle =
                SpawnActorAtTile(source->tilex, source->tiley, &states[S_BONEPIECE], inerttype);
        }
        else if (look == PARTICLE_PIECE)
        {
            particle = SpawnActorAtTile(source->tilex, source->tiley, &states[S_PIECE2], inerttype);
        }
        else
        {
            particle =
                SpawnActorAtTile(source->tilex, source->tiley, &states[S_PARTICLE], inerttype);
            particle->shapedelta = static_cast<int16_t>(look * PARTICLELOOKSTEP);
            SetActorState(particle, &states[S_PARTICLE]);
        }
        if (toplayer)
        {
            // Replaces whatever the kind chose, including a bone's zero pitch. The heading strays
            // by up to 240 fine angles, about 42 degrees, either way, and the height aimed at runs
            // from -20 (e = -15) to 220 (e = 15).
            angle = AngleToTarget(source, target) + e * 16;
            speed = TOPLAYERSPEED;
            pitch = ApproxAngle(ApproxDistance(target->x - source->x, source->y - target->y),
                                (e * 8 + 100) * 1024);
        }
        // Tests the kind after the violence setting was applied, so a gib burst turned into debris
        // does not reach the screen.
        if (kind == PARTICLE_GIBS && i == 0 && source->obclass != player)
        {
            particle->flags |= FL_MAYSPLAT;
        }
        if (IsGibKind(look))
        {
            // The mark and the count must change together: LeaveGibCount lowers particlecount only
            // for actors that carry the mark.
            particle->counter = COUNTEDGIB;
            actorvars->particlecount++;
        }
        particle->temp2 = look;
        particle->temp3 = ParticleGravity();
        particle->speed = speed / 2;
        particle->z = source->z;
        SetMomentum3D(particle, particle->speed, angle & FINEANGLEMASK, pitch & FINEANGLEMASK);
        // T_Particle adds momz >> 16 to z, so the vertical part needs a larger scale than the
        // horizontal: 0x400 becomes 0x10000, one unit of height per call.
        particle->momz *= 64;
        particle->flags |= PARTICLEFLAGS | (actorvars->gibflying ? FL_BRIGHT : 0);
        particle->movedir = 4;
        particle->link = source;
        AddToActiveList(particle);
        alive++;
    }
}

// ScatterParticles needs an actor as its source, so a scratch record stands at the point for the
// length of the call. It is left off the active list and does not count as a particle.
void SpawnDebrisBurst(int32_t kind, int32_t count, int32_t x, int32_t y, int32_t z)
{
    if (!PointOnMap(x, y))
    {
        return;
    }
    actor_t *scratch = GetNewActor();
    scratch->which = WHICH_ACTOR;
    scratch->obclass = inerttype;
    scratch->x = scratch->drawx = x;
    scratch->y = scratch->drawy = y;
    scratch->z = z;
    scratch->tilex = static_cast<uint8_t>(x >> 16);
    scratch->tiley = static_cast<uint8_t>(y >> 16);
    scratch->areanumber = static_cast<uint8_t>(AreaAtTile(scratch->tilex, scratch->tiley));
    scratch->flags = FL_NOTINMAP;
    ScatterParticles(scratch, kind, count);
    // Reaches the new particles because they follow scratch in the actor list; nothing else may be
    // spawned between the scatter and this walk. Halving the momentum makes the burst tighter than
    // one thrown by an actor.
    for (actor_t *particle = scratch->next; particle != nullptr; particle = particle->next)
    {
        particle->z = z;
        particle->momx /= 2;
        particle->momy /= 2;
        particle->momz /= 2;
    }
    // Its removal also clears the particles' links to it.
    RemoveObj(scratch);
}

// Call it while the static's record is still its own. Both link and target can hold actors or
// statics, so the address alone is compared and nothing is read through them.
void UnlinkActorsFromStatic(const static_t *stat)
{
    for (actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->link == stat)
        {
            actor->link = nullptr;
        }
        if (actor->target == stat)
        {
            actor->target = nullptr;
        }
    }
}

void DestroyStaticsOnTile(int32_t tilex, int32_t tiley)
{
    if (!IsInsideMap(tilex, tiley))
    {
        return;
    }
    static_t *next = nullptr;
    for (static_t *stat = activestatichead; stat != nullptr; stat = next)
    {
        // Read before the body runs, because DeleteStatic takes the record out of the list being
        // walked.
        next = stat->nextactive;
        if (!(stat->flags & SF_BLOCKING) || stat->tilex != tilex || stat->tiley != tiley)
        {
            continue;
        }
        // A corpse slot is cleared only if it still points at this static; the index alone could
        // name a slot that another corpse has taken since. Left in place, the slot would point at
        // a deleted record.
        if (stat->linked >= 0 && stat->linked < NUMCORPSES && corpses[stat->linked] == stat)
        {
            corpses[stat->linked] = nullptr;
        }
        SpawnDebrisBurst(PARTICLE_GIBS, 8, stat->x, stat->y, stat->z);
        SD_PlayAtSpot(SND_SQUISH, stat->x, stat->y);
        DeleteStatic(stat);
    }
}

void T_Particle(actor_t *actor)
{
    // The shift rounds down, so even a small upward speed climbs: -4000 >> 16 is -1.
    actor->z += actor->momz >> 16;
    // In flight means above the floor with some vertical speed; a momz of exactly 0 counts as
    // landed.
    if (actor->z < groundz && actor->momz != 0)
    {
        if (actor->z < CEILINGZ && skynum == 0)
        {
            // Stops the climb with 1 instead of 0, since 0 would pass for a landing on the next
            // call. Gravity is added just below and starts the fall.
            actor->momz = 1;
            actor->z = CEILINGZ;
        }
        actor->momz += actor->temp3;
        MoveActor(actor);
        TrySplatScreen(actor);
        return;
    }
    actor->z = groundz;
    if (actor->temp2 == PARTICLE_PIECE)
    {
        // A piece leaves no splat: it gives up its state and skips the landing below.
        actor->state = nullptr;
        return;
    }
    // Tested before LeaveGibCount wipes the mark, so only counted gibs make the landing sound;
    // debris turns into a splat silently.
    if (actor->counter == COUNTEDGIB)
    {
        SD_PlayAtSpot(SND_GIBLAND, actor->x, actor->y);
        LeaveGibCount(actor);
    }
    SetActorState(actor, &states[S_PARTICLESPLAT]);
}

void T_WallGibSlide(actor_t *actor)
{
    // temp1 keeps the height in 16.16 and temp2 the speed, so slow slides add up: a temp2 of
    // 0x4000 moves z one unit every four calls.
    actor->temp1 += actor->temp2;
    actor->z = actor->temp1 >> 16;
    if (actor->z >= levelmaxz)
    {
        actor->shapedelta = PARTICLE_FIRSTGIB * PARTICLELOOKSTEP;
        LeaveGibCount(actor);
        SetActorState(actor, &states[S_PARTICLESPLAT]);
        actor->z = groundz;
    }
}

// Overwrites screensplat without looking, so the caller must first see that it is null. The splat
// uses destx and desty as its screen position: 20 to 275 across, starting at the top.
void SpawnScreenSplat(actor_t *actor)
{
    actor_t *splat =
        SpawnActorAtTile(actor->tilex, actor->tiley, &states[S_SCREENSPLAT], inerttype);
    const int32_t across = GameRandomByte();
    splat->destx = across + 20;
    splat->desty = 0;
    splat->flags |= FL_ACTIVE | FL_NOTINMAP;
    screensplat = splat;
    AddToActiveList(splat);
}

void T_ScreenSplat(actor_t *actor)
{
    // From 0 in steps of 12, the 25th call reaches 300 and the 26th, at 312, ends the splat.
    actor->desty += SPLATFALL;
    if (actor->desty > SPLATBOTTOM)
    {
        SetActorState(actor, &states[S_REMOVE]);
        if (screensplat == actor)
        {
            screensplat = nullptr;
        }
    }
}

// temp1 holds the blasts still to come and counter the calls to wait before the next. With temp1
// at zero the generator stays in place and does nothing.
void T_BlastGenerator(actor_t *actor)
{
    if (actor->temp1 == 0)
    {
        return;
    }
    if (actor->counter > 0)
    {
        actor->counter--;
        return;
    }
    actor->temp1--;
    const int32_t r = GameRandomByte();
    // The same byte sets the wait and the kind of blast: below 128 a plain explosion and 5 calls
    // of waiting, otherwise a mine explosion and 10.
    actor->counter = r < 128 ? 5 : 10;
    const int32_t turn = GameRandomByte();
    const int32_t reach = GameRandomByte();
    const bool mine = r >= 128;
    // Speed 0 keeps the blast where it appears, in a random direction from the generator and from
    // a quarter to about three quarters of a tile away (0x4000 + 255 * 128 = 49024).
    actor_t *blast =
        LaunchProjectile(actor, inerttype, 0, turn << 3,
                         &states[mine ? S_MINEEXPLOSION : S_EXPLOSION], 0x4000 + reach * 128);
    if (blast == nullptr)
    {
        return;
    }
    // A generator by the map's edge throws its blasts no further than the edge.
    KeepOnMap(blast);
    SD_PlayAtSpot(mine ? SND_MINEEXPLOSION : SND_EXPLOSION, blast->x, blast->y);
}

void T_GibFountain(actor_t *actor)
{
    if (actor->counter > 0)
    {
        actor->counter--;
        return;
    }
    // The particle speed is shared by all bursts, so it has to be reset after the scatter or later
    // ones would take on the fountain's.
    SetParticleSpeed(FOUNTAINSPEED);
    const int32_t roll = GameRandomByte();
    // Gives 7 to 16 particles.
    ScatterParticles(actor, PARTICLE_DEBRIS, roll % 10 + 7);
    ResetParticleSpeed();
    const int32_t wait = GameRandomByte();
    actor->counter = wait < 128 ? 5 : 10;
}

// The piece is spawned whatever the caps say and is on the active list before the bones are
// scattered, so it counts against them. Near MAXPARTICLES fewer than six bones appear.
void SpawnDeathBurst(actor_t *actor)
{
    actor_t *piece =
        SpawnActorAtTile(actor->tilex, actor->tiley, &states[S_DEATHBURSTPIECE], inerttype);
    piece->momz = DEATHBURSTRISE;
    // Falls like every particle; without a pull it would rise for ever.
    piece->temp3 = ParticleGravity();
    piece->flags |= PARTICLEFLAGS;
    piece->z = actor->z;
    piece->movedir = 4;
    AddToActiveList(piece);
    ScatterParticles(actor, PARTICLE_BONE, 6);
}

void T_DeathSound(actor_t *actor)
{
    // The thinker can run on every tic of the frame; the test keeps the sound to the tic where the
    // count stands at 0.
    if (actor->ticcount == 0)
    {
        SD_PlayAtSpot(SND_PLAYERDYING, actor->x, actor->y);
    }
}

// Each emitter's call can lower the tic's nearest distance and then updates the one shared voice,
// so after the last emitter has run the volume fits the closest of them.
void T_AmbientEmitter(actor_t *actor)
{
    // The world tic, not the clock: the emitters of one tic share one nearest distance.
    if (oldpolltime != ambient.lasttic)
    {
        ambient.nearest = FARAWAY;
        ambient.pitch += ambient.pitchstep;
        if (ambient.pitch == ambient.targetpitch)
        {
            const int32_t next = LocalRandomByte();
            // Targets run from -1024 (byte 0) to 1016 (byte 255).
            ambient.targetpitch = next * 8 - 1024;
            ambient.pitchstep = ambient.targetpitch < ambient.pitch ? -1 : 1;
        }
        ambient.lasttic = oldpolltime;
    }
    const actor_t *listener = playerobjects[0];
    int32_t distance = FARAWAY;
    // An emitter in an inactive area stays at FARAWAY, so it cannot start or hold the hum however
    // close it is. The area number is checked against AREASLOTS before it is used as an index.
    if (listener != nullptr && actor->areanumber < AREASLOTS && activeareas[actor->areanumber])
    {
        distance = ApproxDistance(listener->x - actor->x, listener->y - actor->y) >> 13;
    }
    ambient.nearest = distance < ambient.nearest ? distance : ambient.nearest;
    if (ambient.nearest < HUMREACH)
    {
        ambient.playing = true;
        ambient.level = ambient.nearest;
    }
    else if (ambient.playing)
    {
        // Out of reach, the hum fades from its last level instead of stopping dead: from 240, five
        // calls bring it to 255 and the halt below.
        ambient.level += HUMFADE;
    }
    if (!ambient.playing)
    {
        return;
    }
    if (ambient.level > HUMREACH - 1)
    {
        if (ambient.handle > 0)
        {
            SD_HaltSound(ambient.handle);
        }
        ambient.handle = -1;
        ambient.playing = false;
        return;
    }
    // Between 1 and 255 here, since levels of 255 and more have returned above. An emitter four
    // tiles away has level 32 and volume 223.
    const int32_t volume = HUMREACH - ambient.level;
    if (ambient.handle > 0 && SD_VoicePlaying(ambient.handle))
    {
        SD_ChangePitch(ambient.handle, ambient.pitch);
        SD_ChangePan(ambient.handle, volume, volume, volume);
    }
    else
    {
        // Also taken when the sample has run out or its voice was lost, which is how the hum
        // starts again; the new handle replaces the dead one.
        ambient.handle = SD_PlayAtVolumePitch(SND_AMBIENCE, volume, ambient.pitch);
    }
}

void StopActorSounds()
{
    FX_SetReverbLevel(0);
    if (ambient.handle > 0)
    {
        // The voice must be halted before the reset below, which throws away its only handle.
        SD_HaltSound(ambient.handle);
    }
    ambient = QUIETAMBIENT;
    for (actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->voicehandle != -1)
        {
            if (actor->voicehandle > 0)
            {
                SD_HaltSound(actor->voicehandle);
            }
            // A handle kept past its sound would later stop or move whatever took the voice.
            actor->voicehandle = -1;
        }
    }
}
