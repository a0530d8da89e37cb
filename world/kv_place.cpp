// Sprite-plane placement: what stands on each tile at level set-up, and the battle respawn.
#include "world/kv_place.h"

#include "actors/kv_actor.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

#include <cinttypes>
#include <cstring>

// Turns the numbers on the map's sprite plane into statics, actors, hazards and players, one
// whole-map pass per kind of thing. The passes depend on each other: LoftStatics needs the statics
// of PlaceStatics and the springs of PlaceHazards to be standing already. PlacePlayers first
// gathers the spawn points, then hands over to solo, battle or team placement; RespawnAtSpawnPoint
// later draws on the same points and team bases. Random choices share the GameRandomByte stream,
// so adding, dropping or reordering a draw shifts the choices that follow it.
spawnpoint_t spawnpoints[MAXSPAWNPOINTS];
int32_t spawnpointcount;
int32_t playerstartx, playerstarty, playerstartdir;
// Indexed by the team number stored in each player's state. BuildTeamTable sets colour and members
// for the entries below teamcount; the base tile and direction are filled only when the team is
// placed.
team_t teams[MAXTEAMS];
int32_t teamcount;
pathpoint_t pathpoints[MAXPATHPOINTS];
int32_t pathpointcount;
int32_t collectiblecount;

// The entries are matched to the struct's fields by position, so their order must follow the field
// order in the header. Two swapped spawners with the same signature would still compile.
const placespawners_t defaultplacespawners = {
    SpawnStandingEnemy, SpawnPatrollingEnemy, SpawnHiddenLowguard,  SpawnDarkmonkBoss,
    SpawnRoboboss,      SpawnAimedGun,        SpawnFourWayGun,      SpawnSpringPad,
    SpawnMovingPillar,  SpawnMovingDisk,      SpawnWallFireShooter, SpawnBladeTrap,
    SpawnActorAtTile,   SpawnBoulderDropper,  SpawnFirejetTrap,     SpawnSpearTrap,
    SpawnCrushColumn,   SpawnPlayerObject,    RevivePlayer,
};
// The placement code calls through this writable copy, so replacing an entry changes what gets
// spawned without touching the map scan. Statics do not pass through it.
placespawners_t placespawners = defaultplacespawners;

namespace
{
constexpr int32_t WEAPON_NONE = -1;
constexpr int32_t WEAPON_TAGHAND = 8;

// The sprite values that a random weapon can turn into. PlaceStatics indexes this with a random
// byte modulo 10, so byte 13 gives index 3 and value 50. Value 47 is absent here and is not
// replaced either.
constexpr int32_t randomweapons[10] = {46, 48, 49, 50, 51, 52, 53, 54, 55, 56};

// Level-statistics totals, by the index of the int32 in the game state's block.
constexpr int32_t STAT_SECRETS = 6;
constexpr int32_t STAT_HEALTH = 7;
constexpr int32_t STAT_WEAPONS = 8;
constexpr int32_t STAT_SPECIALS = 12;
constexpr int32_t STAT_BONUS = 13;

uint16_t SpriteValue(int32_t x, int32_t y)
{
    return MapWord(PLANE_SPRITES, x, y);
}

uint16_t InfoValue(int32_t x, int32_t y)
{
    return MapWord(PLANE_INFO, x, y);
}

// A trigger link is an info word that is neither empty nor a platform code.
bool HasTriggerLink(int32_t x, int32_t y)
{
    uint16_t info = InfoValue(x, y);
    return info != 0 && !IsPlatformCode(info);
}

// Outside battle the dangers are placed regardless of options; in battle the option decides.
// PlaceHazards uses this for its whole third pass, PlaceWallFireAndPillars for the wall fire
// shooters alone.
bool DangersPlaced()
{
    return !battleactive || gamestate.battleoptions[BO_SPAWNDANGERS] != 0;
}

// The actor a spawner just made, or null when it made none.
actor_t *SpawnedActor(int32_t countbefore)
{
    // The count must be read right before the spawner call. Without the comparison, a spawner that
    // made nothing would leave newactor on some earlier actor, and that one would then be linked
    // or armed.
    return actorcount > countbefore ? newactor : nullptr;
}

void LinkTrap(actor_t *actor, int32_t x, int32_t y, bool deactivate)
{
    if (actor != nullptr)
    {
        // With deactivate false the link carries no switch-off callback, so the trigger can start
        // the actor but not stop it through this link.
        LinkActorToTrigger(actor, x, y, ActivateTrap, deactivate ? DeactivateTrap : nullptr);
    }
}

// With a link the trap obeys its trigger; without one it starts armed.
void LinkOrArm(actor_t *actor, int32_t x, int32_t y, bool linked)
{
    if (linked)
    {
        LinkTrap(actor, x, y, true);
    }
    else if (actor != nullptr)
    {
        actor->flags |= FL_ARMED;
    }
}

// Adds a placed static to the level totals by its sprite value, not its static kind. PlaceStatics
// passes the value after any random swap, so a swapped weapon counts as what it became; 48 and 49
// raise no total.
void RaiseTotalsForValue(int32_t value)
{
    int32_t *stats = gamestate.levelstats;
    if (value >= 36 && value <= 39)
    {
        stats[STAT_HEALTH]++;
    }
    else if (value == 44)
    {
        // Values 44 and 261 count twice, once in their ordinary group and once among the specials.
        stats[STAT_HEALTH]++;
        stats[STAT_SPECIALS]++;
    }
    else if (value == 46 || (value >= 50 && value <= 56))
    {
        stats[STAT_WEAPONS]++;
    }
    else if ((value >= 252 && value <= 255) || value == 260 || (value >= 270 && value <= 272))
    {
        stats[STAT_SECRETS]++;
    }
    else if (value == 261)
    {
        stats[STAT_SECRETS]++;
        stats[STAT_SPECIALS]++;
    }
    else if (value == 264 || value == 265)
    {
        stats[STAT_BONUS]++;
    }
}

// Draws until an index that `taken` leaves free comes up. The table cycles every 2048 draws;
// should a whole cycle miss every free index, the first free one is used so the loop ends.
int32_t PickFreeIndex(const uint8_t *taken, int32_t count)
{
    for (int32_t tries = 0; tries < RANDOMTABLESIZE; tries++)
    {
        int32_t byte = GameRandomByte();
        // The count must be above zero, or this divides by zero; the callers check for an empty
        // list first.
        int32_t pick = byte % count;
        if (!taken[pick])
        {
            return pick;
        }
    }
    for (int32_t i = 0; i < count; i++)
    {
        if (!taken[i])
        {
            return i;
        }
    }
    // Reached only when every index is taken. The callers avoid that by never asking for more
    // picks than there are entries.
    return 0;
}

void AddSpawnPoint(int32_t x, int32_t y, int32_t direction)
{
    // Spawn points beyond the table's size are dropped without an error, so on a crowded map the
    // ones latest in the scan are lost.
    if (spawnpointcount >= MAXSPAWNPOINTS)
    {
        return;
    }
    spawnpoints[spawnpointcount].tilex = x;
    spawnpoints[spawnpointcount].tiley = y;
    spawnpoints[spawnpointcount].direction = direction;
    spawnpointcount++;
}

// Moves x and y to a free tile before spawning, so several players can be given the same point
// without sharing a tile. The direction stays that of the original point.
void PlaceNear(int32_t x, int32_t y, int32_t direction, int32_t player)
{
    if (!FindFreeTileNear(&x, &y))
    {
        FatalError("No free tile for player %" PRId32 " near %" PRId32 ",%" PRId32, player, x, y);
    }
    placespawners.playerobject(x, y, direction, player);
}

// Gives each player a spawn point of their own while there are any left, then doubles up. With 3
// points and 5 players, players 0 to 2 get separate points and players 3 and 4 go to free tiles
// near randomly drawn ones.
void PlaceBattlePlayers()
{
    uint8_t taken[MAXSPAWNPOINTS] = {};
    int32_t used = 0;
    for (int32_t p = 0; p < numplayers; p++)
    {
        // While this holds at least one point is untaken, which PickFreeIndex needs to return a
        // valid pick.
        if (used < spawnpointcount)
        {
            int32_t pick = PickFreeIndex(taken, spawnpointcount);
            taken[pick] = 1;
            used++;
            const spawnpoint_t &point = spawnpoints[pick];
            placespawners.playerobject(point.tilex, point.tiley, point.direction, p);
        }
        else
        {
            int32_t byte = GameRandomByte();
            const spawnpoint_t &point = spawnpoints[byte % spawnpointcount];
            PlaceNear(point.tilex, point.tiley, point.direction, p);
        }
    }
}

// Runs after the players have been placed, because it flags the chosen player's object. The caller
// makes sure numplayers is above zero, which the modulo needs.
void StartTagGame()
{
    int32_t byte = GameRandomByte();
    // In this mode specialteam holds a player index, not an index into teams.
    specialteam = byte % numplayers;
    if (playerobjects[specialteam] != nullptr)
    {
        playerobjects[specialteam]->flags |= FL_TAGGED;
    }
    for (int32_t p = 0; p < numplayers; p++)
    {
        playerstate_t &ps = playerstates[p];
        int32_t weapon = p == specialteam ? WEAPON_TAGHAND : WEAPON_NONE;
        // Current, pending and saved weapons are all overwritten together, so no field is left
        // naming a weapon from before. The tagged player holds the tag hand and the others hold
        // nothing.
        ps.weapon = ps.newweapon = ps.savedweapon = weapon;
        ps.missileweapon = ps.savedmissileweapon = weapon;
        ps.bulletweapon = WEAPON_NONE;
    }
}

void PlaceTeamPlayers(int32_t team)
{
    for (int32_t p = 0; p < numplayers; p++)
    {
        if (playerstates[p].team == team)
        {
            PlaceNear(teams[team].tilex, teams[team].tiley, teams[team].direction, p);
        }
    }
}

// Tests whether a whole team fits around a point, by counting the free tiles in its area. With 4
// members, the strict form used for team 0 asks for at least 5 free tiles, while team 1 gets by
// with 4.
bool CanHoldCaptureBase(const spawnpoint_t &point, int32_t members, bool strictlymore)
{
    // A base is refused on a tile with a platform code as well as on one where nothing can spawn.
    if (!IsSpawnableTile(point.tilex, point.tiley) ||
        IsPlatformCode(InfoValue(point.tilex, point.tiley)))
    {
        return false;
    }
    int32_t free = CountFreeTilesInArea(point.tilex, point.tiley);
    return strictlymore ? free > members : free >= members;
}

// Sets up one team's base: the tile is recorded in teams first, because PlaceTeamPlayers, the
// distance test for team 1 and later respawns all read it from there.
void PlaceCaptureBase(int32_t team, const spawnpoint_t &point)
{
    teams[team].tilex = point.tilex;
    teams[team].tiley = point.tiley;
    teams[team].direction = static_cast<uint8_t>(point.direction);
    static_t *vexil = SpawnStatic(point.tilex, point.tiley, STAT_VEXIL, 9);
    int32_t before = actorcount;
    placespawners.actorattile(point.tilex, point.tiley, &states[S_GASGRATE_IDLE], inerttype);
    actor_t *marker = SpawnedActor(before);
    if (vexil != nullptr)
    {
        if (marker != nullptr)
        {
            // The marker takes over the height of the vexil, so both stand at the same level on
            // the tile.
            marker->z = vexil->z;
        }
        vexil->flags |= SF_VEXIL;
        // For a vexil the hitpoints field carries the team number instead of health. Collector
        // items in PlaceStatics use the same field for a colour.
        vexil->hitpoints = static_cast<int16_t>(team);
    }
    PlaceTeamPlayers(team);
}

// Places team 0 at a random suitable point and team 1 at the suitable point farthest from it. Both
// the start index and the wrap-around need spawnpointcount above zero, which PlacePlayers has
// checked.
void PlaceCaptureTeams()
{
    uint8_t taken[MAXSPAWNPOINTS] = {};
    int32_t byte = GameRandomByte();
    int32_t start = byte % spawnpointcount;
    int32_t first = -1;
    for (int32_t i = 0; i < spawnpointcount; i++)
    {
        // Goes once round the list from the random start. With 5 points and start 3 the order is
        // 3, 4, 0, 1, 2, so every point is tried before giving up.
        int32_t index = (start + i) % spawnpointcount;
        if (CanHoldCaptureBase(spawnpoints[index], teams[0].members, true))
        {
            first = index;
            break;
        }
    }
    if (first < 0)
    {
        FatalError("No spawn location available for team 0, capture the flag");
    }
    // Relies on FatalError not returning, since first would still be -1 here. The mark keeps team
    // 1 off this point.
    taken[first] = 1;
    PlaceCaptureBase(0, spawnpoints[first]);
    if (teamcount < 2)
    {
        return;
    }
    int32_t best = -1;
    // Starting at -1 lets even a distance of 0 count as an improvement, so best stays negative
    // only when no point qualifies.
    int32_t bestdistance = -1;
    for (int32_t i = 0; i < spawnpointcount; i++)
    {
        if (taken[i] || !CanHoldCaptureBase(spawnpoints[i], teams[1].members, false))
        {
            continue;
        }
        int32_t distance = ApproxDistance(spawnpoints[i].tilex - teams[0].tilex,
                                          spawnpoints[i].tiley - teams[0].tiley);
        // The strict comparison keeps the earliest point in the list when two are equally far
        // away.
        if (distance > bestdistance)
        {
            best = i;
            bestdistance = distance;
        }
    }
    if (best < 0)
    {
        FatalError("No spawn location available for team 1, capture the flag");
    }
    PlaceCaptureBase(1, spawnpoints[best]);
}

// Selects the spawner in PlaceFromBlock. AP_STAND and AP_AMBUSH share one spawner and differ only
// in its last argument.
enum actorplacement_t
{
    AP_STAND,
    AP_PATROL,
    AP_AMBUSH,
    AP_HIDDEN,
    AP_GUN,
};

// Blocks of four values, one per direction (one value for the hidden lowguard); the values of
// difficulty 3 and above are these + 18.
struct actorblock_t
{
    // The direction passed to the spawner is the value minus this, so a block's values must be
    // consecutive and in direction order.
    int16_t first;
    int16_t count;
    int32_t obclass;
    actorplacement_t placement;
};
// Value 130 is 112 + 18, so at difficulty 3 it places a patrolling lowguard with direction 0, and
// at lower difficulties it places nothing.
constexpr int32_t HARDVALUEOFFSET = 18;
constexpr actorblock_t actorblocks[] = {
    {108, 4, lowguard, AP_STAND},       {112, 4, lowguard, AP_PATROL},
    {116, 4, lowguard, AP_AMBUSH},      {120, 1, lowguard, AP_HIDDEN},
    {144, 4, highguard, AP_STAND},      {148, 4, highguard, AP_PATROL},
    {152, 4, highguard, AP_AMBUSH},     {158, 4, roboguard, AP_PATROL},
    {180, 4, strikeguard, AP_STAND},    {184, 4, strikeguard, AP_PATROL},
    {188, 4, strikeguard, AP_AMBUSH},   {194, 4, patrolgun, AP_GUN},
    {216, 4, overpatrol, AP_STAND},     {220, 4, overpatrol, AP_PATROL},
    {224, 4, overpatrol, AP_AMBUSH},    {288, 4, vexilenforcer, AP_STAND},
    {292, 4, vexilenforcer, AP_PATROL}, {296, 4, vexilenforcer, AP_AMBUSH},
    {324, 4, blitzguard, AP_STAND},     {328, 4, blitzguard, AP_PATROL},
    {332, 4, blitzguard, AP_AMBUSH},    {360, 4, deathmonk, AP_STAND},
    {364, 4, deathmonk, AP_PATROL},     {368, 4, deathmonk, AP_AMBUSH},
    {396, 4, dfiremonk, AP_STAND},      {400, 4, dfiremonk, AP_PATROL},
    {404, 4, dfiremonk, AP_AMBUSH},     {408, 4, wallop, AP_PATROL},
};

void PlaceFromBlock(const actorblock_t &block, int32_t x, int32_t y, int32_t direction)
{
    switch (block.placement)
    {
    case AP_STAND:
        placespawners.standingenemy(block.obclass, x, y, direction, 0);
        break;
    case AP_AMBUSH:
        placespawners.standingenemy(block.obclass, x, y, direction, 1);
        break;
    case AP_PATROL:
        placespawners.patrollingenemy(block.obclass, x, y, direction);
        break;
    case AP_HIDDEN:
        placespawners.hiddenlowguard(x, y);
        break;
    case AP_GUN:
        placespawners.aimedgun(block.obclass, x, y, direction);
        break;
    }
}

// Places the actor a sprite value names, or nothing when the value belongs to no case or block.
// Boss values are handled before the table and do not depend on difficulty.
void PlaceActorValue(int32_t value, int32_t x, int32_t y)
{
    switch (value)
    {
    case 99:
        placespawners.standingenemy(b_corvel, x, y, 0, 0);
        return;
    case 100:
        placespawners.standingenemy(b_dravos, x, y, 0, 0);
        return;
    case 101:
        placespawners.standingenemy(b_roboboss, x, y, 0, 0);
        actorvars->triggerlinks[0] = x;
        actorvars->triggerlinks[1] = y;
        return;
    case 102:
        placespawners.darkmonkboss(b_darkmonk, x, y, 0);
        return;
    case 103:
        placespawners.roboboss(x, y);
        return;
    default:
        break;
    }
    bool hard = gamestate.difficulty >= 3;
    // The first matching block wins, so a new block must not overlap an existing one, either at
    // its own values or at those values plus 18.
    for (const actorblock_t &block : actorblocks)
    {
        if (value >= block.first && value < block.first + block.count)
        {
            PlaceFromBlock(block, x, y, value - block.first);
            return;
        }
        int32_t hardfirst = block.first + HARDVALUEOFFSET;
        if (hard && value >= hardfirst && value < hardfirst + block.count)
        {
            PlaceFromBlock(block, x, y, value - hardfirst);
            return;
        }
    }
}

void PlaceMovingHazards(int32_t value, int32_t x, int32_t y)
{
    if (value == 193)
    {
        placespawners.springpad(x, y);
    }
    else if (value >= 285 && value <= 287)
    {
        placespawners.movingpillar(x, y, value - 285, 8, 0);
    }
    else if (value >= 462 && value <= 466)
    {
        placespawners.movingdisk(x, y, value - 462, 0);
    }
}

// Handles wall fire shooters and the pillars that move in a set direction. Values outside both
// groups fall through without effect.
void PlaceWallFireAndPillars(int32_t value, int32_t x, int32_t y)
{
    // Read before anything else because a shooter in a wall has its info word overwritten further
    // down; reading it later would take the wall code for a trigger link.
    bool linked = HasTriggerLink(x, y);
    if (value >= 140 && value <= 143)
    {
        if (DangersPlaced())
        {
            CacheActorClass(wallfire, 0);
            int32_t before = actorcount;
            placespawners.wallfireshooter(x, y, value - 140);
            LinkOrArm(SpawnedActor(before), x, y, linked);
        }
        // Happens even when the battle options leave the shooter out, so the wall gets the same
        // info word either way.
        if (tilegrid[x][y] != 0)
        {
            MapWord(PLANE_INFO, x, y) = INFO_UPPERWALL;
        }
        return;
    }
    // Each range holds three pillar types, and the ranges stand for directions 0, 2, 4 and 6.
    // Value 340 falls in the third range, so it gives type 1 with direction 4.
    constexpr int16_t pillarranges[4] = {303, 321, 339, 357};
    for (int32_t i = 0; i < 4; i++)
    {
        if (value >= pillarranges[i] && value < pillarranges[i] + 3)
        {
            int32_t before = actorcount;
            placespawners.movingpillar(x, y, value - pillarranges[i], 2 * i, linked ? 1 : 0);
            // Only a linked pillar is hooked to a trigger. An unlinked one is not armed here; its
            // spawner is told with a last argument of 0.
            if (linked)
            {
                LinkTrap(SpawnedActor(before), x, y, false);
            }
            return;
        }
    }
}

// Places the dangers of the third hazard pass, one per tile at most. The count taken at the top
// serves all the branches, because each spawns through a single call before asking for the new
// actor.
void PlaceDangers(int32_t value, int32_t x, int32_t y)
{
    bool linked = HasTriggerLink(x, y);
    int32_t before = actorcount;
    if (value == 89)
    {
        placespawners.fourwaygun(x, y);
    }
    else if (value == 156 || value == 157 || value == 174 || value == 175)
    {
        int32_t floor = value >= 174 ? 1 : 0;
        // A blade without a direction of its own is passed 8. Value 175 gives floor 1 and last
        // argument 1; value 157 gives floor 0 and last argument 1.
        placespawners.bladetrap(x, y, 8, floor, value - (floor ? 174 : 156));
        if (linked)
        {
            LinkTrap(SpawnedActor(before), x, y, true);
        }
    }
    else if (value == 192)
    {
        // A grate is left out where the tile grid already holds something.
        if (tilegrid[x][y] != 0)
        {
            return;
        }
        placespawners.actorattile(x, y, &states[S_GASGRATE_IDLE], gasgrate);
        actor_t *grate = SpawnedActor(before);
        CacheActorClass(gasgrate, 0);
        if (grate != nullptr)
        {
            // The grate goes onto the active list at once, whether or not it has a trigger.
            grate->flags |= FL_ACTIVE;
            AddToActiveList(grate);
        }
        if (linked)
        {
            LinkTrap(grate, x, y, false);
        }
    }
    else if (value >= 278 && value <= 281)
    {
        placespawners.boulderdropper(x, y, value - 278);
        LinkOrArm(SpawnedActor(before), x, y, linked);
    }
    else if (value == 301 || value == 302 || value == 319 || value == 320 || value == 337 ||
             value == 338 || value == 355 || value == 356)
    {
        // Each pair covers one direction: value 320 is the second of the pair at 319, so it
        // becomes direction 2 with floor flag 1.
        constexpr int16_t bladeranges[4] = {301, 319, 337, 355};
        for (int32_t i = 0; i < 4; i++)
        {
            if (value == bladeranges[i] || value == bladeranges[i] + 1)
            {
                placespawners.bladetrap(x, y, 2 * i, value - bladeranges[i], 0);
                LinkOrArm(SpawnedActor(before), x, y, linked);
            }
        }
    }
    else if (value == 372 || value == 390)
    {
        placespawners.firejettrap(x, y, 8, value == 390 ? 1 : 0);
    }
    else if (value >= 373 && value <= 376)
    {
        placespawners.firejettrap(x, y, value - 373, 0);
    }
    else if (value >= 391 && value <= 394)
    {
        placespawners.firejettrap(x, y, value - 391, 1);
    }
    else if (value == 412 || value == 430)
    {
        placespawners.speartrap(x, y, value == 430 ? 1 : 0);
    }
    else if (value == 413 || value == 431)
    {
        placespawners.crushcolumn(x, y, value == 413 ? 1 : 0);
    }
}

bool IsLoftMarker(const static_t *stat)
{
    // Markers are heights below -64. LoftOverRamp replaces them with heights no lower than -20,
    // which is how a finished run stops counting as one.
    return stat != nullptr && stat->z < -64;
}

bool HoldsSpring(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return false;
    }
    actor_t *actor = OccupantActor(actorat[x][y]);
    return actor != nullptr && actor->obclass == spring;
}

static_t *RunStatic(int32_t x, int32_t y, int32_t i, int32_t alongx)
{
    int32_t sx = alongx ? x + i : x;
    int32_t sy = alongx ? y : y + i;
    // Returning null outside the map is what ends a run at the edge, so callers need no bounds
    // test of their own.
    return IsInsideMap(sx, sy) ? staticat[sx][sy] : nullptr;
}

// A run ends at its last lofted static or at the map's edge.
int32_t CountLoftRun(int32_t x, int32_t y, int32_t alongx)
{
    int32_t count = 0;
    while (IsLoftMarker(RunStatic(x, y, count, alongx)))
    {
        count++;
    }
    return count;
}
} // namespace

// Maps a sprite value to its static kind, or to -1 when the value is not a static. Values 23 to 71
// map straight to kinds 0 to 48; later groups have their own offsets, such as 230 to 53 and 246 to
// 57.
int32_t StaticKindForValue(int32_t value)
{
    if (value >= 23 && value <= 71)
    {
        return value - 23;
    }
    switch (value)
    {
    case 98:
        return 49;
    case 210:
        return 50;
    case 252:
        return 71;
    case 253:
        return 72;
    case 254:
        return 73;
    case 255:
        return 79;
    case 260:
        return 74;
    case 261:
        return 75;
    case 262:
        return 84;
    case 263:
        return 86;
    case 264:
    case 265:
        return value - 201;
    case 266:
        return 65;
    case 267:
        return 83;
    case 268:
    case 269:
        return value - 202;
    case 270:
        return 77;
    case 271:
        return 78;
    case 272:
        return 76;
    case 282:
        return 68;
    case 283:
        return 69;
    case 284:
        return 70;
    case 461:
        return 89;
    default:
        break;
    }
    if (value >= 228 && value <= 233)
    {
        return value - 177;
    }
    if (value >= 246 && value <= 251)
    {
        return value - 189;
    }
    return -1;
}

// Spawns the map's statics and, unless a saved game is being restored, adds them to the level
// totals. Random draws happen in scan order, row by row, so the order of the two loops affects the
// result.
void PlaceStatics()
{
    collectiblecount = 0;
    bool randomize = gamestate.battleoptions[BO_RANDOMWEAPONS] != 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERSPRITEWORDS))
            {
                continue;
            }
            int32_t value = SpriteValue(x, y);
            // The swap comes before the kind lookup, so the static kind, the filters below and the
            // totals all see the new value.
            if (randomize && (value == 46 || (value >= 48 && value <= 56)))
            {
                int32_t byte = GameRandomByte();
                value = randomweapons[byte % 10];
            }
            int32_t kind = StaticKindForValue(value);
            if (kind < 0)
            {
                continue;
            }
            if (value >= 29 && value <= 32)
            {
                // Values 29 to 32 put no static on a door tile. Elsewhere in battle all four
                // become the same battle key.
                if (IsDoorTile(x, y))
                {
                    continue;
                }
                if (battleactive)
                {
                    kind = STAT_BATTLEKEY;
                }
            }
            if (value == 284 && battleactive)
            {
                continue;
            }
            // These statics exist only in collector mode. Skipping here, before the spawn, also
            // keeps them out of collectiblecount and spares a random draw.
            if (value == 263 && !gamestate.collectormode)
            {
                continue;
            }
            uint16_t info = InfoValue(x, y);
            // An empty info word is passed as -1, so the spawner can tell it apart from a real
            // value.
            static_t *stat = SpawnStatic(x, y, kind, info == 0 ? -1 : info);
            if (stat == nullptr)
            {
                continue;
            }
            if (value == 263)
            {
                int32_t byte = GameRandomByte();
                stat->flags |= SF_VEXIL;
                stat->hitpoints = static_cast<int16_t>(byte % NUMUNIFORMCOLOURS);
                collectiblecount++;
            }
            // Totals are not raised again during a restore, although the statics themselves are
            // still spawned.
            if (!restoringgame)
            {
                RaiseTotalsForValue(value);
            }
        }
    }
}

void PlaceActors()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (!IsHeaderWord(x, y, HEADERSPRITEWORDS))
            {
                PlaceActorValue(SpriteValue(x, y), x, y);
            }
        }
    }
}

// Fills tiles marked 122 to 125 with enemies of random classes, drawn only from classes with a
// nonzero count for this level. The difficulty decides how many of the marked tiles are used.
void PlaceRandomActors()
{
    int32_t classes[10];
    int32_t classcount = 0;
    for (int32_t c = 0; c < 10; c++)
    {
        if (levelclasscount[c] != 0)
        {
            // Packs the available class numbers together so that a single modulo picks among them.
            // If only classes 2 and 5 are present, classes holds {2, 5} and an odd byte picks 5.
            classes[classcount++] = c;
        }
    }
    if (classcount == 0)
    {
        return;
    }
    pathpoint_t tiles[MAXRANDOMACTORS];
    int32_t tilecount = 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t value = SpriteValue(x, y);
            if (IsHeaderWord(x, y, HEADERSPRITEWORDS) || value < 122 || value > 125)
            {
                continue;
            }
            if (tilecount >= MAXRANDOMACTORS)
            {
                FatalError("Max random actors (100) exceeded");
            }
            tiles[tilecount].tilex = x;
            tiles[tilecount].tiley = y;
            tilecount++;
        }
    }
    if (tilecount == 0)
    {
        return;
    }
    int32_t wanted;
    switch (gamestate.difficulty)
    {
    case 0:
        // Integer division rounds down. With 15 marked tiles, difficulties 0, 1 and 2 place 10, 12
        // and 13 enemies and higher ones all 15; a single marked tile stays empty below difficulty
        // 3.
        wanted = tilecount * 7 / 10;
        break;
    case 1:
        wanted = tilecount * 8 / 10;
        break;
    case 2:
        wanted = tilecount * 9 / 10;
        break;
    default:
        wanted = tilecount;
        break;
    }
    uint8_t used[MAXRANDOMACTORS] = {};
    for (int32_t placed = 0; placed < wanted; placed++)
    {
        int32_t pick = PickFreeIndex(used, tilecount);
        // The draws for tile, class and ambush are separate statements so their order is fixed. As
        // arguments of one call they could be evaluated in any order, and the same random stream
        // could give different levels.
        int32_t classbyte = GameRandomByte();
        int32_t obclass = classes[classbyte % classcount];
        int32_t ambushbyte = GameRandomByte();
        int32_t ambush = ambushbyte < 128 ? 1 : 0;
        int32_t x = tiles[pick].tilex;
        int32_t y = tiles[pick].tiley;
        placespawners.standingenemy(obclass, x, y, SpriteValue(x, y) - 122, ambush);
        used[pick] = 1;
        CacheActorClass(obclass, 0);
    }
}

// Collects all spawn points before anyone is placed, since the battle and team modes choose from
// the complete list. It adds to spawnpointcount without resetting it, so the count must be zero
// when a new level begins.
void PlacePlayers()
{
    bool foundstart = false;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t value = SpriteValue(x, y);
            if (value >= 19 && value <= 22)
            {
                // When a map has several starts, the last one in scan order wins. Each of them
                // still becomes a spawn point, so starts also serve battle games.
                playerstartx = x;
                playerstarty = y;
                playerstartdir = value - 19;
                foundstart = true;
                AddSpawnPoint(x, y, value - 19);
            }
            else if (value >= 274 && value <= 277)
            {
                AddSpawnPoint(x, y, value - 274);
            }
        }
    }
    if (spawnpointcount == 0)
    {
        FatalError("No spawn locations found on map.");
    }
    if (!battleactive)
    {
        // The first level has no earlier start to fall back on.
        if (!foundstart)
        {
            FatalError("No player start found on map.");
        }
        placespawners.playerobject(playerstartx, playerstarty, playerstartdir, 0);
    }
    else if (gamestate.teamplay)
    {
        // Nothing before the level set-up fills the team table.
        BuildTeamTable();
        PlaceTeams();
    }
    else
    {
        PlaceBattlePlayers();
    }
    // Needs playerobjects filled, so it comes after whichever placement ran above.
    if (battleactive && gamestate.battlemode == BATTLE_TAG && numplayers > 0)
    {
        StartTagGame();
    }
    CacheOtherPlayers();
}

// Groups the players by uniform colour, numbering teams in order of first appearance. Colours 3,
// 5, 3 give team 0 with two members and team 1 with one, and the players get teams 0, 1 and 0.
void BuildTeamTable()
{
    teamcount = 0;
    if (!gamestate.teamplay)
    {
        return;
    }
    memset(teams, 0, sizeof(teams));
    for (int32_t p = 0; p < numplayers && p < MAXPLAYERS; p++)
    {
        int32_t colour = playerstates[p].uniformcolor;
        int32_t team = 0;
        while (team < teamcount && teams[team].colour != colour)
        {
            team++;
        }
        // Reaching the end of the search means the colour is new, so team is already the index of
        // the next unused entry.
        if (team == teamcount)
        {
            teams[team].colour = colour;
            teams[team].members = 1;
            teamcount++;
        }
        else
        {
            teams[team].members++;
        }
        playerstates[p].team = team;
    }
    // PlaceCaptureTeams sets up bases for teams 0 and 1 only, so a third colour would have no
    // base.
    if (gamestate.battlemode == BATTLE_CAPTURE_THE_VEXIL && teamcount > 2)
    {
        FatalError("players selected more colors(%d) than Capture the Vexil allows",
                   static_cast<int>(teamcount));
    }
}

static const char *TeamColourName(int32_t team)
{
    int32_t colour = teams[team].colour;
    return colour >= 0 && colour < NUMUNIFORMCOLOURS ? colornames[colour] : "unknown";
}

// Outside capture mode, gives each team a separate spawn point with room for all its members, then
// places the players round it. Needs the team table from BuildTeamTable and the collected spawn
// points.
void PlaceTeams()
{
    if (gamestate.battlemode == BATTLE_CAPTURE_THE_VEXIL)
    {
        PlaceCaptureTeams();
        return;
    }
    // Every team takes one point, so this also guarantees that PickFreeIndex finds an untaken one
    // in each round below.
    if (teamcount > spawnpointcount)
    {
        FatalError("More teams than spawn locations !");
    }
    uint8_t taken[MAXSPAWNPOINTS] = {};
    int32_t failures = 0;
    for (int32_t t = 0; t < teamcount; t++)
    {
        for (;;)
        {
            int32_t pick = PickFreeIndex(taken, spawnpointcount);
            const spawnpoint_t &point = spawnpoints[pick];
            if (CountFreeTilesInArea(point.tilex, point.tiley) >= teams[t].members)
            {
                teams[t].tilex = point.tilex;
                teams[t].tiley = point.tiley;
                teams[t].direction = static_cast<uint8_t>(point.direction);
                // Marked only on success: a point too small for this team stays open for a later,
                // smaller one.
                taken[pick] = 1;
                failures = 0;
                break;
            }
            if (failures + t >= spawnpointcount - 1)
            {
                FatalError("\n%s team cannot spawn in this level", TeamColourName(t));
            }
            failures++;
        }
    }
    // Players are placed only after all teams have their points, so the free tile counts above are
    // taken before any player stands on the map.
    for (int32_t p = 0; p < numplayers; p++)
    {
        const team_t &team = teams[playerstates[p].team];
        PlaceNear(team.tilex, team.tiley, team.direction, p);
    }
}

// Brings a player back during battle. Capture mode returns them to their team's base; the other
// modes take the first unoccupied spawn point, searching from a random start.
actor_t *RespawnAtSpawnPoint(actor_t *actor)
{
    if (gamestate.battlemode == BATTLE_CAPTURE_THE_VEXIL)
    {
        int32_t player = actor->counter;
        // The actor's counter is used as the player number. A number or team out of range falls
        // back to team 0, which keeps the index inside teams.
        int32_t team = player >= 0 && player < MAXPLAYERS ? playerstates[player].team : 0;
        if (team < 0 || team >= MAXTEAMS)
        {
            team = 0;
        }
        return placespawners.reviveplayer(teams[team].tilex, teams[team].tiley,
                                          teams[team].direction, actor);
    }
    if (spawnpointcount == 0)
    {
        FatalError("No spawn locations found on map.");
    }
    int32_t byte = GameRandomByte();
    int32_t start = byte % spawnpointcount;
    for (int32_t i = 0; i < spawnpointcount; i++)
    {
        // Wraps round the list, so each point is looked at once before the fallback near the
        // starting point is used.
        const spawnpoint_t &point = spawnpoints[(start + i) % spawnpointcount];
        if (actorat[point.tilex][point.tiley] == nullptr)
        {
            return placespawners.reviveplayer(point.tilex, point.tiley, point.direction, actor);
        }
    }
    const spawnpoint_t &point = spawnpoints[start];
    int32_t x = point.tilex;
    int32_t y = point.tiley;
    // As while loading: no tile that another player holds.
    uint8_t wasloading = levelloading;
    levelloading = 1;
    FindFreeTileNear(&x, &y);
    // The earlier value is put back instead of 0, so a call made during loading does not end the
    // loading state.
    levelloading = wasloading;
    return placespawners.reviveplayer(x, y, point.direction, actor);
}

// Uses separate passes so that all springs, pillars and disks of the first group exist before the
// second group, and those before the dangers. Merging the loops would change the order in which
// actors are created.
void PlaceHazards()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            PlaceMovingHazards(SpriteValue(x, y), x, y);
        }
    }
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            PlaceWallFireAndPillars(SpriteValue(x, y), x, y);
        }
    }
    if (DangersPlaced())
    {
        for (int32_t y = 0; y < MAPSIZE; y++)
        {
            for (int32_t x = 0; x < MAPSIZE; x++)
            {
                PlaceDangers(SpriteValue(x, y), x, y);
            }
        }
    }
    // Must follow the first pass, which spawns the disks that are grouped here.
    GroupDisks();
}

// Gives all elevator disks with the same temp2 one shared controller. The distinct values are
// collected before the first controller is spawned, so controllers cannot add groups of their own.
void GroupDisks()
{
    int32_t tops[MAXDISKGROUPS];
    int32_t groupcount = 0;
    const state_t *elevatordisk = &states[S_ELEVATORDISK];
    for (actor_t *disk = actorlisthead; disk != nullptr; disk = disk->next)
    {
        if (disk->obclass != diskobj || disk->state != elevatordisk)
        {
            continue;
        }
        int32_t g = 0;
        while (g < groupcount && tops[g] != disk->temp2)
        {
            g++;
        }
        if (g == groupcount)
        {
            if (groupcount >= MAXDISKGROUPS)
            {
                FatalError("Too many elevator disk heights on this level (at most 30)");
            }
            tops[groupcount++] = disk->temp2;
        }
    }
    for (int32_t g = 0; g < groupcount; g++)
    {
        int32_t before = actorcount;
        // The tile is only provisional; the controller is moved onto a disk of its group in the
        // loop below.
        placespawners.movingdisk(64, 64, 0, 1);
        actor_t *controller = SpawnedActor(before);
        if (controller == nullptr)
        {
            continue;
        }
        controller->temp2 = tops[g];
        for (actor_t *disk = actorlisthead; disk != nullptr; disk = disk->next)
        {
            // The controller is a disk object too and now carries the group's temp2, so it is
            // excluded to keep it from becoming its own target.
            if (disk == controller || disk->obclass != diskobj || disk->state != elevatordisk ||
                disk->temp2 != tops[g])
            {
                continue;
            }
            disk->target = controller;
            // Overwritten for each disk in the group, so the controller ends up with the tile and
            // area of the last match in the actor list.
            controller->tilex = disk->tilex;
            controller->tiley = disk->tiley;
            // Fixed point with 16 fraction bits: the added 0x8000 is half a tile, so tile 10 gives
            // 10.5, the middle of the tile.
            controller->x = (disk->tilex << 16) + 0x8000;
            controller->y = (disk->tiley << 16) + 0x8000;
            // The area is the wall plane word less 107, so a word of 110 gives area 3.
            controller->areanumber =
                static_cast<uint8_t>(MapWord(PLANE_WALLS, disk->tilex, disk->tiley) - 107);
        }
        controller->flags |= FL_ACTIVE;
        AddToActiveList(controller);
    }
}

// Gathers path points on maps of special kind 1 and leaves the list alone on others. It appends to
// whatever pathpointcount says, so the count must be zero when a new level begins.
void CollectPathPoints()
{
    if (specialmapkind != 1)
    {
        return;
    }
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            int32_t value = SpriteValue(x, y);
            if (value < 72 || value > 79 || tilegrid[x][y] != 0)
            {
                continue;
            }
            if (pathpointcount >= MAXPATHPOINTS)
            {
                FatalError("Too many path points on this level (at most %" PRId32 ")",
                           MAXPATHPOINTS);
            }
            // Only the tile is kept. Which of the values 72 to 79 stood there has to be read from
            // the sprite plane again.
            pathpoints[pathpointcount].tilex = x;
            pathpoints[pathpointcount].tiley = y;
            pathpointcount++;
        }
    }
}

// Finds runs of lofted statics and sets their final heights. Scanning from low to high coordinates
// means a straight run is met at its first tile, and its new heights keep the scan from treating
// the rest as another run.
void LoftStatics()
{
    for (int32_t y = 1; y <= 126; y++)
    {
        // Stopping at 126 keeps the x + 1 and y + 1 lookups at 127 or below.
        for (int32_t x = 1; x <= 126; x++)
        {
            if (!IsLoftMarker(staticat[x][y]))
            {
                continue;
            }
            // A neighbour along x is tried first, so where a marker has neighbours both ways the
            // run goes along x.
            if (IsLoftMarker(staticat[x + 1][y]))
            {
                int32_t count = CountLoftRun(x, y, 1);
                if (count < 3)
                {
                    FatalError("Are You kidding me? You are trying to loft <3 sprites in an arc??? "
                               "\n x=%" PRId32 " y=%" PRId32 "\n",
                               x, y);
                }
                LoftOverRamp(x, y, count, 1);
            }
            else if (IsLoftMarker(staticat[x][y + 1]))
            {
                int32_t count = CountLoftRun(x, y, 0);
                if (count < 3)
                {
                    FatalError(
                        "Are You kidding me? You are trying to loft <3 sprites??? \n x=%" PRId32
                        " y=%" PRId32 "\n",
                        x, y);
                }
                LoftOverRamp(x, y, count, 0);
            }
            else
            {
                FatalError("Sprite Lofter is confused around x=%" PRId32 " y=%" PRId32 "\n", x, y);
            }
        }
    }
}

// Sets the heights of one run, as an arc or as a straight climb. Smaller z is higher, and both
// shapes peak at z = -20, since the greatest rise from levelmaxz is m + 20.
void LoftOverRamp(int32_t tilex, int32_t tiley, int32_t count, int32_t alongx)
{
    int64_t m = levelmaxz;
    static_t *first = RunStatic(tilex, tiley, 0, alongx);
    if (first == nullptr || count < 1)
    {
        return;
    }
    // The first static alone decides the shape: exactly -65 means an arc, any lower marker a climb
    // away from a spring.
    if (first->z == -65)
    {
        int64_t a = (m + 20) * 256;
        int64_t e = static_cast<int64_t>(count + 1) * 128;
        // Chosen so that the drop k * d * d equals the full rise one step beyond either end.
        // Multiplying by 256 before the division keeps fraction bits that would otherwise be lost.
        int64_t k = (a * 256) / (e * e);
        for (int32_t i = 0; i < count; i++)
        {
            // Distance from the middle of the run, in 256ths of a tile. With m = 64 and count = 3,
            // e is 512 and k is 21, so d runs -256, 0, 256 and the heights come out as 1, -20, 1.
            int64_t d = static_cast<int64_t>(i + 1) * 256 - e;
            int64_t h = (a - ((k * d * d) >> 8)) >> 8;
            static_t *stat = RunStatic(tilex, tiley, i, alongx);
            if (stat != nullptr)
            {
                stat->z = static_cast<int32_t>(m - h);
            }
        }
        return;
    }
    int32_t beforex = alongx ? tilex - 1 : tilex;
    int32_t beforey = alongx ? tiley : tiley - 1;
    int32_t afterx = alongx ? tilex + count : tilex;
    int32_t aftery = alongx ? tiley : tiley + count;
    bool fromstart;
    // The spring has to stand on the tile directly before or after the run, and the climb starts
    // from that end. With springs at both ends the one before the run wins.
    if (HoldsSpring(beforex, beforey))
    {
        fromstart = true;
    }
    else if (HoldsSpring(afterx, aftery))
    {
        fromstart = false;
    }
    else
    {
        FatalError("Cannot find a spring board around a ramp ascension near x=%" PRId32
                   " y=%" PRId32 "\n",
                   tilex, tiley);
    }
    // Rise per step with 16 fraction bits. With m = 64 and count = 3 it is 21, and since the
    // nearest static already counts as step 2, the heights are 22, 1 and -20.
    int64_t d = ((m + 20) * 65536) / (count + 1);
    for (int32_t i = 0; i < count; i++)
    {
        // Counts away from the spring: when it stands after the run, i = 0 must be the last
        // static, so the positions are taken in reverse.
        int32_t position = fromstart ? i : count - 1 - i;
        static_t *stat = RunStatic(tilex, tiley, position, alongx);
        if (stat != nullptr)
        {
            stat->z = static_cast<int32_t>(m - (((i + 2) * d) >> 16));
        }
    }
}
