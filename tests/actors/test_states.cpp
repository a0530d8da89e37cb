/*
 * Checks the actor state table and the lookups around it against expected values written out by
 * hand. The expected chains are lists of frames; a walker follows each one through the table from
 * its start slot and compares frame by frame, then checks where the last frame leads. The same
 * chain lists also supply starting points for a search that proves each slot is either used or a
 * known spare. Further tests check that deaths and stances come to rest, that drawn shapes stay
 * among the sprites and that lookups reject bad arguments. The tables are only read here, so the
 * tests can run in any order.
 */
#include <set>
#include <string>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_boss.h"
#include "actors/kv_enemy.h"
#include "actors/kv_impact.h"
#include "actors/kv_move.h"
#include "actors/kv_states.h"
#include "kv_testsupport.h"
#include "play/kv_weapon.h"

namespace
{

// Wildcard for Frame::think. It is not a think number, and ExpectFrame skips the comparison when
// it finds it.
constexpr uint8_t ANYTHINK = 0xFF;
// A marker of this test only: ExpectChain turns it into "next equals the state's own slot". NONE
// differs in that -1 is the value really stored in next.
constexpr int16_t SELF = -2; // the last frame loops to itself
constexpr int16_t NONE = -1; // the last frame removes the actor

// One expected state. The wildcards differ by field: -2 for the shape, because -1 is a real value
// there (nothing drawn), and -1 for time, rotate and condition. The last two default to "not
// checked", so a short row such as {1, 6, move} tests shape, time and think.
struct Frame
{
    int16_t shape;
    int16_t time;
    uint8_t think;
    int16_t rotate = -1;
    int16_t condition = -1;
};

// An expected run of states, linked through their next fields and not by neighbouring slot
// numbers.
struct Chain
{
    const char *what;
    // Index into states of the first frame.
    int16_t start;
    std::vector<Frame> frames;
    // Where the last frame leads: SELF, NONE or the number of another slot. A chain that cycles as
    // a whole names its own start here.
    int16_t then;
};

// Builds a walking cycle seen from eight sides: rotate is 1 and the condition alternates, starting
// with 0x01. The shapes {13, 21, 29, 37} get the conditions 0x01, 0, 0x01, 0. The shapes are 8
// apart because each one is the first of its eight views.
std::vector<Frame> Walk(std::vector<int16_t> shapes, int16_t time, uint8_t think)
{
    std::vector<Frame> frames;
    for (size_t k = 0; k < shapes.size(); k++)
    {
        // The 0 is an expected value, unlike the default of -1: on the odd frames the table must
        // have no condition at all.
        frames.push_back({shapes[k], time, think, 1, int16_t(k % 2 == 0 ? 0x01 : 0)});
    }
    return frames;
}

// Builds one frame for each shape from first to last, both included, counting down if last is
// smaller: Run(677, 670, 3, ...) gives eight frames. With first equal to last it gives a single
// frame, so Run(-2, -2, ...) is one frame of any shape.
std::vector<Frame> Run(int16_t first, int16_t last, int16_t time, uint8_t think,
                       int16_t condition = -1)
{
    std::vector<Frame> frames;
    int16_t step = first <= last ? 1 : -1;
    // Stops one step beyond last, in the direction of travel, so that last itself is still added.
    // The cast is there because the sum is computed as int.
    for (int16_t s = first; s != last + step; s = int16_t(s + step))
    {
        // Rotation is left unchecked for runs; a row that cares about it writes its frames out.
        frames.push_back({s, time, think, -1, condition});
    }
    return frames;
}

// Joins parts of a chain, so that long animations can be written as runs with single frames
// between them. The first operand is taken by value and extended, which leaves the caller's vector
// alone. A bare braced list cannot be an operand in C++, so the rows spell out
// std::vector<Frame>{...}.
std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fixed chains, frame by frame, found by their fixed slots.
std::vector<Chain> FixedChains()
{
    // The rows start at literal slot numbers, so moving a state to another slot fails here. Path
    // and chase cycles lead back to their own start, such as 4 to 4 for the lowguard, while its
    // attack starts at 10 and hands over to the chase at 14. Where only the end of a longer
    // animation is of interest, the row starts at that later slot.
    const uint8_t stagger = TH_Stagger;
    const uint8_t move = TH_MoveActor;
    return {
        {"lowguard path", 4, Walk({13, 21, 29, 37}, 12, TH_Path), 4},
        {"lowguard chase", 14, Walk({13, 21, 29, 37}, 12, TH_Pursue), 14},
        {"lowguard attack", 10, {{1, 6, move}, {2, 20, move}, {3, 5, TH_Shoot}, {4, 8, move}}, 14},
        {"lowguard die", 19,
         Run(47, 47, 15, stagger) + Run(48, 50, 8, stagger) + Run(51, 51, 0, stagger), SELF},
        {"lowguard crushed", 21, {{47, 2, TH_NONE}, {49, 2, TH_NONE}, {51, 0, stagger}}, SELF},
        {"highguard path", 31, Walk({76, 84, 92, 100}, 12, TH_Path), 31},
        {"highguard chase", 41, Walk({76, 84, 92, 100}, 12, TH_Pursue), 41},
        {"highguard attack",
         37,
         {{64, 6, ANYTHINK}, {65, 6, move}, {66, 5, TH_Shoot}, {67, 3, TH_BurstRepeat}},
         35},
        {"highguard die", 47, Run(110, 113, 8, ANYTHINK) + Run(114, 115, 0, ANYTHINK), SELF},
        {"highguard crushed",
         49,
         {{110, 2, ANYTHINK}, {112, 2, ANYTHINK}, {115, 0, ANYTHINK}},
         SELF},
        {"overpatrol path", 642, Walk({1582, 1590, 1598, 1606}, 10, TH_Path), 642},
        {"overpatrol chase", 661, Walk({1582, 1590, 1598, 1606}, 6, TH_Pursue), 661},
        {"overpatrol attack",
         648,
         {{1565, 6, move}, {1566, 20, TH_Shoot}, {1567, 10, ANYTHINK}, {1568, 10, move}},
         661},
        {"overpatrol die", 667, Run(1616, 1620, 5, ANYTHINK) + Run(1621, 1621, 0, ANYTHINK), SELF},
        {"overpatrol crushed",
         669,
         {{1630, 2, ANYTHINK}, {1632, 2, ANYTHINK}, {1621, 0, ANYTHINK}},
         SELF},
        {"strikeguard path", 54, Walk({139, 147, 155, 163}, 12, TH_Path), 54},
        {"strikeguard chase", 77, Walk({139, 147, 155, 163}, 12, TH_Pursue), 77},
        {"strikeguard attack",
         60,
         {{124, 20, move}, {125, 5, TH_Shoot}, {126, 6, ANYTHINK}, {127, 6, move}},
         77},
        {"strikeguard die", 84, Run(173, 177, 7, ANYTHINK) + Run(178, 179, 0, ANYTHINK), SELF},
        {"strikeguard crushed",
         86,
         {{173, 2, ANYTHINK},
          {175, 2, ANYTHINK},
          {177, 7, ANYTHINK},
          {178, 0, ANYTHINK},
          {179, 0, ANYTHINK}},
         SELF},
        {"blitzguard path", 91, Walk({213, 221, 229, 237}, 12, TH_Path), 91},
        {"blitzguard chase", 108, Walk({213, 221, 229, 237}, 12, TH_Pursue), 108},
        {"blitzguard attack",
         97,
         {{201, 10, move}, {202, 5, TH_Shoot}, {203, 10, ANYTHINK}, {204, 10, move}},
         108},
        {"blitzguard die", 114, Run(247, 250, 7, ANYTHINK) + Run(251, 252, 0, ANYTHINK), SELF},
        {"blitzguard crushed",
         116,
         {{247, 2, ANYTHINK}, {249, 2, ANYTHINK}, {251, 0, ANYTHINK}, {252, 0, ANYTHINK}},
         SELF},
        {"vexilenforcer path", 140, Walk({304, 312, 320, 328}, 12, TH_Path), 140},
        {"vexilenforcer chase", 144, Walk({304, 312, 320, 328}, 12, TH_Pursue), 144},
        {"vexilenforcer attack",
         150,
         {{292, 6, ANYTHINK}, {293, 6, move}, {294, 6, TH_Shoot}, {295, 6, TH_BurstRepeat}},
         148},
        {"vexilenforcer die", 182, Run(346, 349, 7, ANYTHINK) + Run(350, 350, 0, ANYTHINK), SELF},
        {"vexilenforcer crushed",
         184,
         {{346, 2, ANYTHINK}, {348, 2, ANYTHINK}, {350, 0, ANYTHINK}},
         SELF},
        {"deathmonk path", 674, Walk({1651, 1659, 1667, 1675}, 10, TH_Path), 674},
        {"deathmonk chase", 686, Walk({1651, 1659, 1667, 1675}, 6, TH_Pursue), 686},
        {"deathmonk die", 691, Run(1685, 1688, 5, ANYTHINK) + Run(1689, 1689, 0, ANYTHINK), SELF},
        {"deathmonk crushed",
         693,
         {{1685, 2, ANYTHINK}, {1687, 2, ANYTHINK}, {1689, 0, ANYTHINK}},
         SELF},
        {"dfiremonk path", 698, Walk({1705, 1713, 1721, 1729}, 10, TH_Path), 698},
        {"dfiremonk chase", 718, Walk({1705, 1713, 1721, 1729}, 6, TH_Pursue), 718},
        {"dfiremonk attack", 707,
         Run(1690, 1694, 6, move) +
             std::vector<Frame>{{1695, 40, TH_LaunchAttack}, {1696, 6, move}},
         718},
        {"dfiremonk die", 729,
         std::vector<Frame>{
             {1739, 5, ANYTHINK}, {1740, 5, ANYTHINK}, {1741, 5, ANYTHINK}, {1741, 5, ANYTHINK}} +
             Run(1743, 1748, 5, ANYTHINK) + Run(1749, 1749, 0, ANYTHINK),
         SELF},
        {"dfiremonk crushed", 731,
         std::vector<Frame>{{1739, 2, ANYTHINK}, {1741, 2, ANYTHINK}} +
             Run(1743, 1748, 5, ANYTHINK) + Run(1749, 1749, 0, ANYTHINK),
         SELF},
        {"roboguard path", 186, {{358, 20, TH_RoboPatrol, 16}}, SELF},
        {"roboguard attack",
         187,
         {{358, 35, TH_LaunchAttack, 16}, {358, 0, TH_TurnToPath, 16}},
         SELF},
        {"roboguard die", 206, Run(374, 382, 3, ANYTHINK) + Run(383, 383, 0, ANYTHINK), SELF},
        {"roboguard turn to fire", 207, {{358, 0, TH_TurnToFire, 16}}, SELF},
        {"roboguard wait", 209, {{358, 0, TH_NONE, 16}}, SELF},
        {"lowguard hidden start", 22, {{59, 0, TH_Stand}}, SELF},
        {"lowguard getting up", 26, Run(60, 63, 6, move), 14},
        {"strikeguard wait", 61, {{131, 35, TH_NONE, 1}}, 77},
        {"strikeguard roll 67",
         67,
         {{195, 5, TH_MoveOnly},
          {196, 7, TH_MoveOnly},
          {197, 7, TH_MoveOnly},
          {198, 7, TH_RollEnd},
          {199, 8, TH_MoveOnly},
          {200, 8, TH_MoveOnly}},
         60},
        {"strikeguard roll 73",
         73,
         {{189, 5, TH_MoveOnly},
          {190, 7, TH_MoveOnly},
          {191, 7, TH_MoveOnly},
          {192, 7, TH_RollEnd},
          {193, 8, TH_MoveOnly},
          {194, 8, TH_MoveOnly}},
         60},
        {"blitzguard theft", 104, {{265, 20, move, 1}, {266, 20, TH_StealWeapon, 1}}, 108},
        {"blitzguard getting up", 100, Run(262, 264, 8, move), 108},
        {"blitzguard begging", 117,
         std::vector<Frame>{{281, 6, ANYTHINK}, {282, 6, move}} +
             std::vector<Frame>{{283, 5, TH_PlayDead, -1, 0x08},
                                {284, 5, TH_PlayDead, -1, 0x08},
                                {285, 5, TH_PlayDead, -1, 0x08},
                                {286, 5, TH_PlayDead, -1, 0x08},
                                {285, 5, TH_PlayDead, -1, 0x08},
                                {284, 5, TH_PlayDead, -1, 0x08}},
         119},
        {"blitzguard begging loop", 119, {{283, 5, TH_PlayDead, -1, 0x08}}, 120},
        {"blitzguard death while begging", 123,
         Run(287, 290, 6, TH_NONE) + std::vector<Frame>{{291, 0, stagger}}, SELF},
        {"blitzguard collapse", 133,
         Run(249, 251, 5, move) + std::vector<Frame>{{252, 0, TH_FakeDeath, -1, 0x80}}, SELF},
        {"blitzguard lying", 130, {{252, 0, TH_FakeDeath, -1, 0x80}}, SELF},
        {"blitzguard death on the ground",
         134,
         {{262, 20, TH_LowGoreMove}, {262, 0, stagger}},
         SELF},
        {"deathmonk life drain",
         682,
         {{1637, 20, TH_DrainLife}, {1638, 20, move}, {1639, 20, TH_DrainLife}, {1640, 20, move}},
         680},
        {"deathmonk drain loop", 680, {{1639, 20, TH_DrainLife}}, 679},
        {"overpatrol net throw",
         653,
         {{1569, 6, ANYTHINK},
          {1570, 6, move},
          {1571, 20, TH_LaunchAttack},
          {1572, 6, ANYTHINK},
          {1573, 6, move}},
         661},
        {"vexilenforcer grenade", 158,
         Run(336, 339, 10, move) + std::vector<Frame>{{340, 10, TH_LaunchAttack}} +
             Run(341, 343, 10, move),
         144},
        {"wallop stand", 732, {{1750, 0, TH_Stand, 16}}, SELF},
        {"wallop path", 733, {{1750, 20, TH_RoboPatrol, 16}}, SELF},
        {"wallop attack", 734, {{1750, 15, TH_LaunchAttack, 16}}, SELF},
        {"wallop pain", 735, {{1750, 0, stagger, 16}}, SELF},
        {"wallop turn to fire", 736, {{1750, 0, TH_TurnToFire, 16}}, SELF},
        {"wallop turn to path", 737, {{1750, 0, TH_TurnToPath, 16}}, SELF},
        {"wallop wait", 738, {{1750, 0, TH_NONE, 16}}, SELF},
        {"level-end timer", 552, {{-1, 140, TH_LevelEndTimer}}, NONE},
        {"gib death", 497, Run(530, 540, 3, stagger, 0x20) + Run(541, 541, 0, stagger, 0x20), SELF},
        {"gib pile", 486, {{541, 0, stagger}}, SELF},
        {"burning death", 456,
         Run(711, 750, 2, TH_NONE) + std::vector<Frame>{{751, 2, TH_DeathSound}} +
             Run(752, 757, 2, TH_NONE) + std::vector<Frame>{{758, 0, TH_DeathEnd}},
         SELF},
        {"burning death end", 409, {{758, 0, TH_DeathEnd}}, SELF},
        {"disintegration", 512, Run(670, 676, 3, TH_NONE) + Run(677, 677, 0, TH_DeathEnd), NONE},
        {"disintegration end", 505, {{677, 0, TH_DeathEnd}}, NONE},
        {"wall fire shooter", 357, {{-1, 50, TH_WallFireShoot}}, SELF},
        {"player death fall", 481, Run(1167, 1172, 3, TH_Player) + Run(1173, 1173, 0, TH_Player),
         SELF},
        {"player fall, shape 1172", 1231, {{1172, 3, TH_Player}}, 476},
        {"player stand", 498, {{1127, 0, TH_Player, 1}}, SELF},
        {"player knife", 499, {{-2, -1, TH_KnifeAttack}}, SELF},
        {"player gib death", 553, Run(530, 540, 3, TH_Player) + Run(541, 541, 0, TH_Player), SELF},
        {"player dead, invisible", 565, {{-1, 0, TH_DeadWait}}, SELF},
        {"player dead, burnt", 566, {{758, 0, TH_DeadWait}}, SELF},
        {"blast generator", 500, {{-1, -1, TH_BlastGenerator}}, SELF},
        {"debris fountain", 502, {{-1, -1, TH_GibFountain}}, SELF},
        {"path disk", 604, {{-2, -1, TH_Path}}, SELF},
        {"elevator disk", 605, {{-2, -1, TH_ElevatorDisk}}, SELF},
        {"master disk", 619, {{-2, -1, TH_ElevatorDisk}}, SELF},
        {"wall stick", 618,
         Run(-2, -2, -1, TH_WallGibSlide) + Run(-2, -2, -1, TH_WallGibSlide) +
             Run(-2, -2, -1, TH_WallGibSlide) + Run(-2, -2, -1, TH_WallGibSlide),
         618},
        {"darkmonk link idle, phase 1", 1020, {{1940, 0, TH_NONE, 16}}, SELF},
        {"darkmonk body chase", 1021, {{1956, 20, TH_DarkmonkChase, 16}}, SELF},
        {"darkmonk body dying", 1037, {{1956, 0, stagger, 16}}, SELF},
        {"darkmonk link burst", 1050, {{1924, 140, TH_BossBurst, 16}}, S_MINEEXPLOSION},
    };
}

// Fixed chains without a fixed slot, found through the names the code uses.
std::vector<Chain> NamedChains()
{
    // These rows start at named slots, so a renumbering that keeps names and links intact passes.
    // Where a row gives -2 or -1 for shape or time, the number of frames and their thinks are
    // still checked: the gun smoke must have eight frames, one of 2 tics and seven of 3, and then
    // be removed after 23 tics. SELF after several frames repeats just the last one: the roboboss
    // chase shows 2148 once and stays on 2156.
    const uint8_t fly = TH_FlyProjectile;
    return {
        {"player walk",
         S_PLAYER_WALK,
         {{1135, 5, TH_Player, 1, 0x08},
          {1143, 5, TH_Player, 1, 0x08},
          {1151, 5, TH_Player, 1, 0x08},
          {1159, 5, TH_Player, 1, 0x08}},
         S_PLAYER_WALK},
        {"player materialise", S_PLAYER_MATERIALISE,
         Run(677, 670, 3, ANYTHINK) + Run(670, 670, 0, TH_Respawned), 498},
        {"dog stand", S_DOG_STAND,
         Run(1525, 1525, 5, TH_Player, 0x40) + Run(1533, 1533, 5, TH_Player, 0x40) +
             Run(1541, 1541, 5, TH_Player, 0x40) + Run(1549, 1549, 5, TH_Player, 0x40),
         S_DOG_STAND},
        {"dog lick", S_DOG_LICK, {{1525, -1, TH_DogLick, -1, 0x40}}, SELF},
        {"dog scratch", S_DOG_SCRATCH, {{-2, -1, TH_DogScratch, -1, 0x40}}, SELF},
        {"dog attack", S_DOG_ATTACK, {{-2, -1, TH_Attack, -1, 0x40}}, SELF},
        {"god ball", S_GODBALL,
         Run(-2, -2, 3, fly) + Run(-2, -2, 3, fly) + Run(-2, -2, 3, fly) + Run(-2, -2, 3, fly),
         S_GODBALL},
        {"gun smoke", S_GUNSMOKE, Run(-2, -2, 2, TH_NONE) + std::vector<Frame>(7, {-2, 3, TH_NONE}),
         NONE},
        {"blood puff", S_BLOODPUFF,
         Run(-2, -2, 5, TH_NONE) + std::vector<Frame>(7, {-2, 7, TH_NONE}), NONE},
        {"sparks 1", S_SPARKS1, Run(-2, -2, 5, TH_NONE) + std::vector<Frame>(3, {-2, 7, TH_NONE}),
         NONE},
        {"sparks 2", S_SPARKS2, Run(-2, -2, 5, TH_NONE) + std::vector<Frame>(3, {-2, 7, TH_NONE}),
         NONE},
        {"landing splat", S_PARTICLESPLAT, std::vector<Frame>(8, {-2, -1, TH_NONE}), NONE},
        {"second piece", S_PIECE2, std::vector<Frame>(4, {-2, -1, TH_Particle}), S_PIECE2},
        {"power-up flash", S_POWERUPFLASH, Run(703, 710, -1, TH_NONE), NONE},
        {"collector wander", S_COLLECTOR_WANDER, Run(680, 687, -1, TH_CollectorWander),
         S_COLLECTOR_WANDER},
        {"collector doors", S_COLLECTOR_DOOR, Run(680, 687, -1, TH_CollectorSeekDoor),
         S_COLLECTOR_DOOR},
        {"collector glumfinn", S_COLLECTOR_GLUMWANDER, Run(2357, 2363, 4, TH_CollectorWander),
         S_COLLECTOR_GLUMWANDER},
        {"collector glumfinn 2", S_COLLECTOR_GLUMDOOR, Run(2357, 2363, 4, TH_CollectorWander),
         S_COLLECTOR_GLUMDOOR},
        {"collector touch", S_COLLECTOR_TOUCH, Run(688, 695, 6, TH_NONE), NONE},
        {"flame loop", S_FLAMEWALL_FLAME, std::vector<Frame>(15, {-2, -1, TH_FlamewallPiece}),
         S_FLAMEWALL_FLAME},
        {"boulder sink", S_BOULDER_SINK, std::vector<Frame>(9, {-2, -1, ANYTHINK}), NONE},
        {"boulder dropper", S_BOULDERDROPPER, {{-1, 70, TH_BoulderDropper}}, SELF},
        {"darkmonk stand", S_DARKMONK_STAND, {{1956, 0, TH_Stand, 16}}, SELF},
        {"darkmonk aim", S_DARKMONK_AIM, {{1956, 0, TH_DarkmonkAim, 16}}, SELF},
        {"darkmonk missiles", S_DARKMONK_MISSILES, {{1956, 0, TH_DarkmonkMissiles, 16}}, SELF},
        {"darkmonk fireballs", S_DARKMONK_FIREBALLS, {{1956, 0, TH_DarkmonkFireballs, 16}}, SELF},
        {"darkmonk ram", S_DARKMONK_RAM, {{1956, 70, TH_DarkmonkRam, 16}}, S_DARKMONK_CHASE},
        {"darkmonk death", S_DARKMONK_DEATH, {{1956, 210, TH_DarkmonkDeath, 16}}, NONE},
        {"darkmonk link idle", S_DARKMONK_LINKIDLE0, {{1924, 0, TH_NONE, 16}}, SELF},
        {"darkmonk link firing", S_DARKMONK_LINKFIRING0, {{2100, 0, TH_NONE, 16}}, SELF},
        {"darkmonk link firing 1", S_DARKMONK_LINKFIRING1, {{2116, 0, TH_NONE, 16}}, SELF},
        {"darkmonk link thrown",
         S_DARKMONK_LINKTHROWN,
         {{1924, 140, TH_DarkmonkPartBounce, 16}},
         SELF},
        {"darkmonk target idle", S_DARKMONK_TARGETIDLE, {{2036, 0, TH_NONE, 16}}, SELF},
        {"darkmonk target busy", S_DARKMONK_TARGETBUSY, {{2020, 0, TH_NONE, 16}}, SELF},
        {"darkmonk target ram",
         S_DARKMONK_TARGETRAM,
         {{2020, 70, TH_NONE, 16}},
         S_DARKMONK_TARGETIDLE},
        {"saucer",
         S_DARKMONK_SAUCER,
         {{2136, 6, TH_ZEKsaucerFly, 0, 0x10},
          {2137, 6, TH_ZEKsaucerFly, 0},
          {2138, 6, TH_ZEKsaucerFly, 0},
          {2139, 6, TH_ZEKsaucerFly, 0}},
         S_DARKMONK_SAUCER},
        {"darkmonk fireball", S_DARKMONK_FIREBALL, Run(2132, 2135, 4, fly), S_DARKMONK_FIREBALL},
        {"roboboss stand", S_ROBOBOSS_STAND, {{2140, 0, TH_Stand, 1}}, SELF},
        {"roboboss chase",
         S_ROBOBOSS_CHASE,
         {{2148, 3, TH_RobobossChase, 1}, {2156, 10, TH_RobobossChase, 1}},
         SELF},
        {"roboboss attack choice",
         S_ROBOBOSS_ATTACKCHOICE,
         {{2148, 0, TH_RobobossAttack, 1}},
         SELF},
        {"roboboss absorb", S_ROBOBOSS_ABSORB, {{2148, 0, TH_RobobossAbsorb, 1}}, SELF},
        {"roboboss far volley", S_ROBOBOSS_FARVOLLEY,
         Run(2164, 2171, 3, TH_NONE, 0) + Run(2172, 2172, 70, TH_RobobossShoot) +
             Run(2173, 2174, 3, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss far shot", S_ROBOBOSS_FARSHOT,
         Run(2214, 2220, 4, TH_NONE) + Run(2221, 2221, 4, TH_RobobossShoot) +
             Run(2222, 2223, 4, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss near shot", S_ROBOBOSS_NEARSHOT,
         Run(2224, 2224, 70, TH_NONE) + Run(2225, 2229, 4, TH_NONE) +
             Run(2230, 2230, 4, TH_RobobossShoot) + Run(2231, 2232, 4, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss charge", S_ROBOBOSS_CHARGE,
         Run(2204, 2200, 3, TH_NONE) + Run(2201, 2204, 3, TH_NONE) +
             Run(2235, 2235, 140, TH_RobobossCharge),
         S_ROBOBOSS_CHASE},
        {"roboboss staff answer", S_ROBOBOSS_STAFFANSWER,
         Run(2205, 2213, 3, TH_NONE) + Run(2214, 2220, 4, TH_NONE) +
             Run(2221, 2221, 4, TH_RobobossShoot) + Run(2222, 2223, 4, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss heat-seeker answer", S_ROBOBOSS_SEEKERANSWER,
         Run(2205, 2205, 70, TH_NONE) + Run(2206, 2210, 5, TH_NONE) +
             Run(2211, 2211, 5, TH_RobobossShoot) + Run(2212, 2213, 5, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss firebomb answer", S_ROBOBOSS_FIREBOMBANSWER,
         Run(2181, 2181, 70, TH_NONE) + Run(2182, 2185, 3, TH_NONE) +
             Run(2186, 2186, 70, TH_RobobossShoot) + Run(2187, 2188, 3, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss flame answer", S_ROBOBOSS_FLAMEANSWER,
         Run(2175, 2178, 3, TH_NONE) + Run(2179, 2179, 70, TH_RobobossShoot) +
             Run(2180, 2180, 3, TH_NONE),
         S_ROBOBOSS_CHASE},
        {"roboboss die", S_ROBOBOSS_DIE, Run(2238, 2245, -1, TH_Stagger), SELF},
        {"roboboss volley flight", S_ROBOBOSS_VOLLEYFLIGHT, {{2502, -1, fly, 1}}, SELF},
        {"roboboss far flight", S_ROBOBOSS_FARFLIGHT, Run(2510, 2513, -1, fly),
         S_ROBOBOSS_FARFLIGHT},
        {"roboboss near flight", S_ROBOBOSS_NEARFLIGHT, Run(2516, 2517, -1, fly),
         S_ROBOBOSS_NEARFLIGHT},
        {"roboboss seeker flight", S_ROBOBOSS_SEEKERFLIGHT, Run(2514, 2515, -1, fly),
         S_ROBOBOSS_SEEKERFLIGHT},
        {"roboboss flame flight", S_ROBOBOSS_FLAMEFLIGHT, Run(2518, 2521, -1, fly),
         S_ROBOBOSS_FLAMEFLIGHT},
        {"wall fire flight",
         S_WALLFIRE_FLIGHT,
         {{790, -1, fly, 1}, {798, -1, fly, 1}},
         S_WALLFIRE_FLIGHT},
        {"snake generator long", S_SNAKEGEN_LONG, {{-1, 78, TH_SnakeGenerator}}, NONE},
        {"snake generator short", S_SNAKEGEN_SHORT, {{-1, 35, TH_SnakeGenerator}}, NONE},
        {"snake head path", S_SNAKEHEAD_PATH, {{2189, 0, TH_SnakeHeadPath}}, SELF},
        {"snake head arrows", S_SNAKEHEAD_ARROWS, {{2189, 0, TH_SnakeHeadArrows}}, SELF},
        {"snake head fight", S_SNAKEHEAD_FIGHT, {{2189, 0, TH_SnakeHeadFight}}, SELF},
        {"snake segment", S_SNAKESEGMENT, {{2189, 0, TH_SnakeSegment}}, SELF},
        {"snake head glowing",
         S_SNAKEHEAD_GLOW,
         {{2246, 50, TH_SnakeHeadFight}},
         S_SNAKEHEAD_FIGHT},
        {"snake segment glowing",
         S_SNAKESEGMENT_GLOW,
         {{2246, 50, TH_SnakeSegment}},
         S_SNAKESEGMENT},
        {"snake head hit", S_SNAKEHEAD_HIT, {{2198, 35, TH_SnakeHeadFight}}, S_SNAKEHEAD_FIGHT},
        {"snake segment hit", S_SNAKESEGMENT_HIT, {{2198, 35, TH_SnakeSegment}}, S_SNAKESEGMENT},
        {"snake head open",
         S_SNAKEHEAD_OPEN,
         {{2197, 30, TH_SnakeHeadFight, -1, 0x08}, {2189, 1, TH_SnakeHeadFight, -1, 0x0C}},
         S_SNAKEHEAD_FIGHT},
        {"snake dying",
         S_SNAKE_DYING,
         {{2198, 1400, TH_SnakeDeath}, {2198, 10, TH_SnakeDeath}, {2199, 10, TH_SnakeDeath}},
         S_SNAKE_DEATHLOOP},
        {"snake final blast", S_SNAKE_FINALBLAST,
         Run(384, 385, 2, TH_NONE) + Run(386, 386, 2, TH_Explosion) + Run(387, 403, 2, TH_NONE) +
             std::vector<Frame>{{-1, 240, TH_NONE}, {-1, 0, TH_BossDefeated}},
         NONE},
        {"snake spit flight", S_SNAKESPIT_FLIGHT, Run(2522, 2525, 3, fly), S_SNAKESPIT_FLIGHT},
        {"corvel chase", S_CORVEL_CHASE, Walk({-2, -2, -2, -2}, 8, TH_CorvelChase), S_CORVEL_CHASE},
        {"corvel sink, hide, emerge", S_CORVEL_SINK,
         std::vector<Frame>(8, {-2, 3, TH_NONE}) + std::vector<Frame>{{-1, 110, TH_CorvelHidden}} +
             std::vector<Frame>(7, {-2, -1, TH_NONE}) +
             std::vector<Frame>{{-2, -1, TH_CorvelEmerge}},
         SELF},
        {"corvel summon",
         S_CORVEL_SUMMON,
         {{-2, 40, TH_NONE},
          {-2, 30, TH_NONE},
          {-2, 10, TH_CorvelSpears},
          {-2, 10, TH_NONE},
          {-2, 280, TH_NONE}},
         S_CORVEL_CHASE},
        {"corvel die", S_CORVEL_DIE,
         std::vector<Frame>{{-2, 70, TH_Stagger}} + std::vector<Frame>(10, {-2, -1, ANYTHINK}) +
             std::vector<Frame>{{-2, 140, TH_NONE}, {-2, -1, TH_BossDefeated}},
         SELF},
        {"summoned spear", S_SUMMONEDSPEAR, std::vector<Frame>(16, {-2, -1, TH_Hazard}), NONE},
        {"dravos chase", S_DRAVOS_CHASE, {{-2, 10, TH_DravosChase}}, SELF},
        {"dravos hit", S_DRAVOS_HIT, {{-2, 35, TH_DravosHit}}, SELF},
        {"dravos turn left", S_DRAVOS_TURNLEFT, {{-2, -1, TH_DravosTurnLeft}}, SELF},
        {"dravos turn right", S_DRAVOS_TURNRIGHT, {{-2, -1, TH_DravosTurnRight}}, SELF},
        {"dravos volley",
         S_DRAVOS_VOLLEY,
         {{-2, 8, TH_DravosVolleyCheck},
          {-2, 8, TH_NONE},
          {-2, 8, TH_NONE},
          {-2, 8, TH_DravosMissile},
          {-2, 8, TH_NONE},
          {-2, 8, TH_NONE},
          {-2, 8, TH_DravosVolleyCheck},
          {-2, 8, TH_NONE},
          {-2, 8, TH_DravosMissile},
          {-2, 8, TH_NONE},
          {-2, 8, TH_NONE}},
         S_DRAVOS_CHASE},
        {"dravos die",
         S_DRAVOS_DIE,
         {{-2, 35, TH_Stagger},
          {-2, 35, TH_Stagger},
          {-2, 35, TH_Stagger},
          {-2, -1, TH_DravosDeath}},
         SELF},
    };
}

// Matches a frame; shape -2 and time -1 stand for any.
void ExpectFrame(const Chain &chain, size_t k, const state_t *s)
{
    // Each field has its own EXPECT, so one wrong frame reports all its differences in a single
    // run.
    const Frame &f = chain.frames[k];
    // Frames are counted from 1 in the message. The slot is added because the chain may have got
    // here through a wrong next, and then the slot shows where it went.
    SCOPED_TRACE(std::string(chain.what) + ", frame " + std::to_string(k + 1) + ", slot " +
                 std::to_string(s->slot));
    // -2 and not -1 is the wildcard: a row with shape -1 demands a state that draws nothing, such
    // as the level-end timer.
    if (f.shape != -2)
    {
        EXPECT_EQ(s->shapenum, f.shape);
    }
    if (f.time != -1)
    {
        EXPECT_EQ(s->tictime, f.time);
    }
    // TH_NONE is compared like any other value, so a row can demand that a state has no think.
    if (f.think != ANYTHINK)
    {
        EXPECT_EQ(s->think, f.think);
    }
    if (f.rotate != -1)
    {
        EXPECT_EQ(s->rotate, f.rotate);
    }
    // A condition of 0 is still compared and demands that none is set.
    if (f.condition != -1)
    {
        EXPECT_EQ(s->condition, f.condition);
    }
}

// Follows the table from the chain's start and compares each state on the way, then checks the
// exit of the last one. Because it moves by NextState, a wrong link shows up as a mismatch in the
// frames that follow it.
void ExpectChain(const Chain &chain)
{
    SCOPED_TRACE(chain.what);
    const state_t *s = &states[chain.start];
    for (size_t k = 0; k < chain.frames.size(); k++)
    {
        // Stops before a null state is read when the table's chain is shorter than expected.
        // ASSERT leaves just this function, so the caller goes on with its next chain.
        ASSERT_NE(s, nullptr) << chain.what << " ends before frame " << k + 1;
        ExpectFrame(chain, k, s);
        // No step after the last frame: s has to stay on it for the check of its next field below,
        // and a chain that ends there has no state to step to.
        if (k + 1 < chain.frames.size())
        {
            s = NextState(s);
        }
    }
    if (chain.then == SELF)
    {
        // Compares slot numbers, which works because each state carries its own index; the
        // reachability test checks that it is right.
        EXPECT_EQ(s->next, s->slot) << chain.what << " should loop on its last frame";
    }
    else
    {
        // NONE needs no case of its own, as -1 is what the table stores for removal.
        EXPECT_EQ(s->next, chain.then) << chain.what;
    }
}

// Both lists go through the same check; they differ only in how their starts are written.
TEST(StateTable, FixedChainsHaveTheirFrames)
{
    for (const Chain &chain : FixedChains())
    {
        ExpectChain(chain);
    }
    for (const Chain &chain : NamedChains())
    {
        ExpectChain(chain);
    }
}

// Pins the slot where each class begins each kind of behaviour. A wrong entry would start an
// intact chain on the wrong occasion, which the chain test cannot see.
TEST(StateTable, ClassStartStatesAreTheFixedSlots)
{
    struct Row
    {
        int32_t obclass;
        // The order must match kinds below, because the two are paired by index. -1 means that the
        // class has no such state and that the lookup must give nullptr.
        int16_t slots[9]; // stand, path, pain1, pain2, chase, attack, die, altdie, crushed
    };
    // Slots may repeat within a row: the roboguard uses 206 for die, altdie and crushed, and the
    // wallop uses 735 for both pains and 733 for path and chase. The darksnake's row is empty
    // throughout.
    const Row rows[] = {
        {lowguard, {0, 4, 5, 6, 14, 10, 19, -1, 21}},
        {highguard, {27, 31, 32, 33, 41, 37, 47, -1, 49}},
        {overpatrol, {638, 642, 643, 644, 661, 648, 667, -1, 669}},
        {strikeguard, {50, 54, 55, 56, 77, 60, 84, 61, 86}},
        {blitzguard, {87, 91, 92, 93, 108, 97, 114, 87, 116}},
        {vexilenforcer, {136, 140, 145, 146, 144, 150, 182, 182, 184}},
        {deathmonk, {670, 674, 675, 676, 686, -1, 691, 691, 693}},
        {dfiremonk, {694, 698, 699, 700, 718, 707, 729, 729, 731}},
        {roboguard, {185, 186, 195, 196, -1, 187, 206, 206, 206}},
        {b_corvel, {739, -1, 761, 762, 743, 766, 804, 804, -1}},
        {b_dravos, {805, -1, -1, -1, 806, 819, 832, 832, -1}},
        {b_darkmonk, {-1, -1, -1, -1, 1021, -1, 1037, -1, -1}},
        {b_roboboss, {848, -1, -1, -1, 851, -1, 980, 980, -1}},
        {b_darksnake, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {patrolgun, {1194, -1, -1, -1, 1194, 1193, 1203, -1, -1}},
        {wallop, {732, 733, 735, 735, 733, 734, -1, -1, -1}},
    };
    // Turns a column of Row::slots into the kind passed to ClassState: column 4 is the chase, so
    // the lowguard's 14 is looked up with SK_CHASE. The kinds are listed by name because the
    // unused ones are left out, so a column number is not a kind number.
    const int32_t kinds[9] = {SK_STAND,  SK_PATH, SK_PAIN1,  SK_PAIN2,  SK_CHASE,
                              SK_ATTACK, SK_DIE,  SK_ALTDIE, SK_CRUSHED};
    for (const Row &row : rows)
    {
        for (int32_t k = 0; k < 9; k++)
        {
            const state_t *s = ClassState(kinds[k], row.obclass);
            SCOPED_TRACE(std::string(ClassName(row.obclass)) + " kind " + std::to_string(kinds[k]));
            if (row.slots[k] < 0)
            {
                EXPECT_EQ(s, nullptr);
            }
            else
            {
                // Guards the read of slot on the next line. This ASSERT sits in the test body
                // itself, so a missing state ends the whole test and the remaining rows are not
                // checked.
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->slot, row.slots[k]);
            }
        }
        // Two kinds have no column above because no class in the rows may have a state for them.
        EXPECT_EQ(ClassState(SK_UNUSED5, row.obclass), nullptr);
        EXPECT_EQ(ClassState(SK_UNUSED8, row.obclass), nullptr);
    }
}

TEST(StateTable, StandAndPainStatesHoldOnOneFrame)
{
    // Pairs of stand slot and shape. The slots repeat the stand column of the previous test as
    // plain numbers, so a change there has to be made here as well.
    const int16_t stands[][2] = {{0, 5},      {27, 68},    {638, 1574}, {50, 131},  {87, 205},
                                 {136, 296},  {670, 1643}, {694, 1697}, {185, 358}, {732, 1750},
                                 {739, 1778}, {805, 1860}, {848, 2140}};
    for (const auto &stand : stands)
    {
        const state_t &s = states[stand[0]];
        SCOPED_TRACE("stand slot " + std::to_string(stand[0]));
        EXPECT_EQ(s.shapenum, stand[1]);
        // With tic time 0 the state does not run out by itself; together with next pointing at
        // itself the stance lasts until a think changes it.
        EXPECT_EQ(s.tictime, 0);
        EXPECT_EQ(s.think, TH_Stand);
        EXPECT_EQ(s.next, s.slot);
    }
    // Runs over the class numbers from lowguard to wallop, so a class added between them is
    // covered without a change here. Classes without pain states give nullptr and are skipped.
    for (int32_t obclass = lowguard; obclass <= wallop; obclass++)
    {
        for (int32_t kind : {SK_PAIN1, SK_PAIN2})
        {
            const state_t *s = ClassState(kind, obclass);
            if (s != nullptr)
            {
                SCOPED_TRACE("pain slot " + std::to_string(s->slot));
                EXPECT_EQ(s->tictime, 0);
                EXPECT_EQ(s->think, TH_Stagger);
                EXPECT_EQ(s->next, s->slot);
            }
        }
    }
}

// Start states: the class tables, every named slot and every fixed slot.
std::vector<int16_t> Roots()
{
    // Duplicates are allowed: a slot that is both a class start and a chain start is pushed twice,
    // and the search drops the second one.
    std::vector<int16_t> roots;
    // The outer index is the kind and the inner one the class. Negative entries mean "no state"
    // and must not get into the list, since the search demands slots of at least 0.
    for (const auto &kind : classstates)
    {
        for (int16_t slot : kind)
        {
            if (slot >= 0)
            {
                roots.push_back(slot);
            }
        }
    }
    for (const Chain &chain : FixedChains())
    {
        roots.push_back(chain.start);
    }
    for (const Chain &chain : NamedChains())
    {
        roots.push_back(chain.start);
    }
    // Starts that neither the class table nor the chain lists supply. A state that is entered just
    // from code, with no next leading to it, must be listed here or get a chain of its own, or the
    // reachability test reports it as unreached. The three pillar slots are given separately, and
    // 101 and 102 are starts written as plain numbers.
    const int16_t others[] = {S_GRENADE_FLIGHT,
                              S_GRENADE_FALL,
                              S_SHURIKEN_FLIGHT,
                              S_EXPLOSIONSMALL,
                              S_EXPLOSION,
                              S_MINEEXPLOSION,
                              S_BIGEXPLOSION,
                              S_SPINBLADE_FLOOR,
                              S_FIREJET_FLOOR,
                              S_RISINGCOLUMN,
                              S_SPEAR_FLOOR,
                              S_PILLAR,
                              S_PILLAR + 1,
                              S_PILLAR + 2,
                              S_GASGRATE_IDLE,
                              S_WALLFIRE_SPLASH,
                              S_HAZARDPUFF,
                              S_PARTICLE,
                              S_SPRING_REST,
                              S_SPRING_LAUNCH,
                              S_SPRING_BOUNCE,
                              S_PLAYER_BULLETFIRE,
                              S_PLAYER_MISSILEFIRE,
                              S_PLAYER_BATBLAST,
                              S_PLAYER_TAG,
                              S_REMOVE,
                              S_BONEPIECE,
                              S_DEATHBURSTPIECE,
                              S_PLAYER_DEADGIBBED,
                              S_PLAYER_DEADFALLEN,
                              S_SCREENSPLAT,
                              S_SMOLDER,
                              S_RESPAWNFLASH,
                              S_PLAYERMISSILE,
                              S_BATBLAST,
                              S_AMBIENTEMITTER,
                              S_STAFFBOLT,
                              S_BIGSHURIKEN_FLIGHT,
                              S_BIGSHURIKEN_HIT,
                              S_NET_FLIGHT,
                              S_DEATHMONK_DRAINEND,
                              S_FIREBALL_FLIGHT,
                              S_CORVEL_ATTACK2,
                              S_MINE,
                              S_MISSILE,
                              S_DRAVOS_EXPLODE,
                              S_SNAKESPIT_SPLASH,
                              S_SPINBLADE_CEILING,
                              S_BLADE_FLOOR,
                              S_BLADE_CEILING,
                              S_FIREJET_CEILING,
                              S_FLOORCOLUMN,
                              S_SPEAR_CEILING,
                              S_BOULDER_FALL,
                              S_BOULDER_ROLL,
                              S_BOULDER_CRUMBLE,
                              S_FLATTENED,
                              S_GASGRATE_WORKING,
                              S_GUN_CLOSE,
                              S_FOURWAYGUN_LOOK,
                              S_FOURWAYGUN_FIRE,
                              S_FOURWAYGUN_DIE,
                              S_FLAMEWALL_FLIGHT,
                              S_DOG_REST,
                              101,
                              102};
    roots.insert(roots.end(), std::begin(others), std::end(others));
    return roots;
}

// Slots no chain uses; they hold an empty removal state until something needs them.
std::set<int16_t> SpareSlots()
{
    // Two single slots and four ranges, both ends included: 2 + 11 + 17 + 11 + 6 = 47 slots.
    // Whoever puts a spare slot to use must take it out of this set, otherwise the test fails both
    // for running into a spare and for its changed contents.
    std::set<int16_t> spare = {551, 1018};
    for (int16_t s = 627; s <= 637; s++)
    {
        spare.insert(s);
    }
    for (int16_t s = 956; s <= 972; s++)
    {
        spare.insert(s);
    }
    for (int16_t s = 1039; s <= 1049; s++)
    {
        spare.insert(s);
    }
    for (int16_t s = 1055; s <= 1060; s++)
    {
        spare.insert(s);
    }
    return spare;
}

// Searches the table from all the roots along the next links, then compares the result with the
// spares. This catches both dead states and links that lead into unused slots.
TEST(StateTable, EverySlotIsAStartOrReachedAndSparesStayUnreached)
{
    const std::set<int16_t> spare = SpareSlots();
    std::vector<bool> reached(NUMSTATES, false);
    // Work list of slots still to visit. Its order has no influence on the result.
    std::vector<int16_t> todo = Roots();
    while (!todo.empty())
    {
        int16_t slot = todo.back();
        todo.pop_back();
        // Both limits are checked before slot is used as an index; a bad number ends the test here
        // instead of reading outside the table.
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, NUMSTATES);
        // Ends the search on cycles: the lowguard's path returns to slot 4, which is already
        // marked by then, so nothing more is pushed.
        if (reached[slot])
        {
            continue;
        }
        reached[slot] = true;
        EXPECT_EQ(spare.count(slot), 0u) << "a chain runs into spare slot " << slot;
        const state_t &s = states[slot];
        // The stored number must equal the index. The chain checks compare next with slot, and a
        // wrong slot would make a looping state look like one that moves on.
        EXPECT_EQ(s.slot, slot);
        // 0, 1 and 16 are the rotation values that the sprite range test knows how to count views
        // for.
        EXPECT_TRUE(s.rotate == 0 || s.rotate == 1 || s.rotate == 16) << "slot " << slot;
        EXPECT_LT(s.think, NUMTHINKS) << "slot " << slot;
        // A state has a single successor, and a negative one means removal. Changes of state made
        // by a think function are not seen here, which is why their targets must be among the
        // roots.
        if (s.next >= 0)
        {
            todo.push_back(s.next);
        }
    }
    // The second pass looks at each slot once, and each must be either spare or reached. A spare
    // has to draw nothing, do nothing and lead to removal, so an actor put there by mistake
    // disappears.
    for (int16_t slot = 0; slot < NUMSTATES; slot++)
    {
        if (spare.count(slot) != 0)
        {
            const state_t &s = states[slot];
            EXPECT_EQ(s.shapenum, -1);
            EXPECT_EQ(s.think, TH_NONE);
            EXPECT_EQ(s.next, -1);
        }
        else
        {
            EXPECT_TRUE(reached[slot]) << "slot " << slot << " is neither a start nor reached";
        }
    }
}

// Follows a chain until a state repeats; the repeating state must loop to itself with tic
// time 0, so the corpse or the stance holds.
void ExpectHolds(int16_t start, const std::string &what)
{
    // Marks visited slots, so the walk ends after at most NUMSTATES steps even if the chain
    // cycles. For the lowguard's death at 19 it passes frames of 15, 8, 8 and 8 tics and stops on
    // shape 51 with time 0, which is 39 tics after the start.
    std::vector<bool> seen(NUMSTATES, false);
    const state_t *s = &states[start];
    while (!seen[s->slot])
    {
        seen[s->slot] = true;
        const state_t *next = NextState(s);
        // A null next means that the actor would be removed, so a corpse would vanish. The ASSERT
        // also keeps null from becoming s.
        ASSERT_NE(next, nullptr) << what << " from slot " << start << " ends at slot " << s->slot;
        // Checked before s moves on; otherwise a state that loops to itself would end the loop as
        // already seen and be reported as a cycle.
        if (next == s)
        {
            EXPECT_EQ(s->tictime, 0) << what << " holds on slot " << s->slot;
            return;
        }
        s = next;
    }
    // Reached only when the walk returns to an earlier state through at least one other, as a
    // walking cycle does. Such a chain keeps animating and never holds.
    ADD_FAILURE() << what << " from slot " << start << " cycles without holding (slot " << s->slot
                  << ")";
}

TEST(StateTable, DeathAndStandChainsEndInAStateThatLoopsToItself)
{
    // Covers the class table by number, skipping the kinds a class does not have, so a new class
    // in this range is checked at once.
    for (int32_t obclass = lowguard; obclass <= wallop; obclass++)
    {
        // The altdie column is data only; strikeguard's names its wait state.
        for (int32_t kind : {SK_STAND, SK_DIE, SK_CRUSHED})
        {
            const state_t *s = ClassState(kind, obclass);
            if (s != nullptr)
            {
                ExpectHolds(s->slot,
                            std::string(ClassName(obclass)) + " kind " + std::to_string(kind));
            }
        }
    }
    // Deaths and stances that are entered by name. The darkmonk's stand is here because its class
    // row has no stand slot, so the loop above passes over it.
    const int16_t deaths[] = {S_BLITZGUARD_BEGDIE, S_BLITZGUARD_COLLAPSE, S_BLITZGUARD_GROUNDDIE,
                              S_GIBDEATH,          S_BURNDEATH,           S_PLAYER_DEATHFALL,
                              S_PLAYER_GIBDEATH,   S_FLATTENED,           S_GUN_DIE,
                              S_FOURWAYGUN_DIE,    S_PLAYER_STAND,        S_DARKMONK_STAND,
                              S_LOWGUARD_HIDDEN};
    for (int16_t slot : deaths)
    {
        ExpectHolds(slot, "chain");
    }
}

// The largest shapedelta an actor in the slot can be drawn with.
int32_t LargestDelta(int16_t slot)
{
    // The slots are tried from the special cases to the class blocks and the first match wins. The
    // result is an upper limit: a slot gets the largest delta of its group even if its own state
    // is drawn with less.
    const int16_t playerslots[] = {S_PLAYER_STAND, S_PLAYER_KNIFE, S_PLAYER_DEADFALLEN, 1231};
    for (int16_t s : playerslots)
    {
        if (slot == s)
        {
            return MAXPLAYERSHAPEDELTA;
        }
    }
    // Both ends count. The range includes 481, where the player's death fall starts, and 476,
    // where the state in slot 1231 leads.
    if (slot >= 466 && slot <= 481)
    {
        return MAXPLAYERSHAPEDELTA;
    }
    if (slot >= 394 && slot <= 404)
    {
        return MAXPARTICLESHAPEDELTA;
    }
    // The slot range alone is not enough, because it also holds link states such as slot 1020 with
    // shape 1940. The shape picks out the body, the one part here that is drawn with this delta.
    if (slot >= 1019 && slot <= 1037 && states[slot].shapenum == 1956)
    {
        return MAXDARKMONKSHAPEDELTA;
    }
    // Blocks of slots by class, both ends included. The whole block gets the class's low-gore
    // delta, not just its death states: slot 54 lies in 50 to 86 and so gets the strikeguard's 9.
    // If a class's states are moved or extended, its block has to follow.
    const struct
    {
        int16_t first, last;
        int32_t obclass;
    } lowgore[] = {{0, 26, lowguard},     {27, 49, highguard},       {50, 86, strikeguard},
                   {87, 135, blitzguard}, {136, 184, vexilenforcer}, {638, 669, overpatrol}};
    for (const auto &block : lowgore)
    {
        if (slot >= block.first && slot <= block.last)
        {
            return LowGoreShapeDelta(block.obclass);
        }
    }
    // Any other slot is drawn with its shapes as the table gives them.
    return 0;
}

// Checks the lowest and the highest shape number each state can lead to, since rotation and delta
// are added to shapenum at drawing time. For slot 54 the highest is 139 + 7 + 9 = 155.
TEST(StateTable, ShapesWithRotationAndDeltaStayInTheSpriteRange)
{
    for (int16_t slot = 0; slot < NUMSTATES; slot++)
    {
        const state_t &s = states[slot];
        // -1 draws nothing, so there is no sprite to check, and the comparison with the first
        // sprite would fail for no reason.
        if (s.shapenum == -1)
        {
            continue;
        }
        // Counts the shapes after the first one: eight views need 7 more and sixteen need 15.
        // Rotate 0 has the one shape.
        int32_t views = s.rotate == 1 ? 7 : s.rotate == 16 ? 15 : 0;
        int32_t low = s.shapenum;
        int32_t high = s.shapenum + views + LargestDelta(slot);
        // Screen splats store their shape relative to a base of their own, so both ends are
        // shifted before the comparison.
        if (s.think == TH_ScreenSplat)
        {
            low += SCREENSPLATSHAPEBASE;
            high += SCREENSPLATSHAPEBASE;
        }
        EXPECT_GE(low, FIRSTSPRITESHAPE) << "slot " << slot;
        EXPECT_LE(high, LASTSPRITESHAPE) << "slot " << slot;
    }
}

// Bad arguments must give a neutral answer and not read outside a table: nullptr for a state, 0
// for a sound or a delta, and a fixed text for a name.
TEST(StateTable, LookupsOutsideTheTablesGiveNone)
{
    EXPECT_EQ(ClassState(SK_STAND, player), nullptr);
    EXPECT_EQ(ClassState(SK_STAND, pillar), nullptr);
    EXPECT_EQ(ClassState(SK_STAND, -5), nullptr);
    EXPECT_EQ(ClassState(-1, lowguard), nullptr);
    // The count is the first number past the last kind, the usual place for an off-by-one error;
    // the class name check below does the same with NUMCLASSES.
    EXPECT_EQ(ClassState(NUMSTATEKINDS, lowguard), nullptr);
    // A valid lookup as a counterpart, so that a ClassState that gave nullptr for everything would
    // not pass.
    EXPECT_EQ(ClassState(SK_STAND, lowguard), &states[0]);

    // Two real entries first, then classes and sound kinds without one. 0 stands for "no sound" in
    // both cases, so a caller cannot tell a missing entry from a bad argument.
    EXPECT_EQ(ClassSound(b_dravos, CSND_AMBIENT), 196);
    EXPECT_EQ(ClassSound(p_godball, CSND_FIRE), 74);
    EXPECT_EQ(ClassSound(collectorobj, CSND_SIGHT), 0);
    EXPECT_EQ(ClassSound(diskobj, CSND_AMBIENT), 0);
    EXPECT_EQ(ClassSound(-1, CSND_AMBIENT), 0);
    EXPECT_EQ(ClassSound(lowguard, 5), 0);
    EXPECT_EQ(ClassSound(lowguard, -1), 0);

    // The deltas used by the sprite range test, pinned to their numbers. A class without low-gore
    // shapes gives 0, the same as an invalid class.
    EXPECT_EQ(LowGoreShapeDelta(strikeguard), 9);
    EXPECT_EQ(LowGoreShapeDelta(vexilenforcer), 7);
    EXPECT_EQ(LowGoreShapeDelta(deathmonk), 0);
    EXPECT_EQ(LowGoreShapeDelta(-1), 0);

    EXPECT_STREQ(ClassName(inerttype), "inerttype");
    EXPECT_STREQ(ClassName(collectorobj), "collectorobj");
    EXPECT_STREQ(ClassName(diskobj), "diskobj");
    // The text is returned for numbers on both sides of the range, so an error message can print
    // the name of a class that is itself wrong.
    EXPECT_STREQ(ClassName(NUMCLASSES), "unknown class");
    EXPECT_STREQ(ClassName(-1), "unknown class");

    // Indexed by difficulty first and class second. The -1 shows that an entry can be something
    // other than a usable number of hitpoints.
    EXPECT_EQ(starthitpoints[3][b_darkmonk], 5900);
    EXPECT_EQ(starthitpoints[0][b_darksnake], -1);
}

TEST(StateTable, EveryThinkHasItsFunction)
{
    // The one null entry that is allowed. A state with TH_NONE has no function to call, so whoever
    // runs thinks through this table must test for it first.
    EXPECT_EQ(thinkfunctions[TH_NONE], nullptr);
    // Starts after TH_NONE and runs up to NUMTHINKS, so a think added to the enumeration without a
    // function in the table fails here by number.
    for (int32_t think = TH_NONE + 1; think < NUMTHINKS; think++)
    {
        EXPECT_NE(thinkfunctions[think], nullptr) << "think " << think;
    }
    // A name out of step with its function would shift every later think.
    EXPECT_EQ(thinkfunctions[TH_MoveActor], MoveActor);
    EXPECT_EQ(thinkfunctions[TH_Stand], T_Stand);
    EXPECT_EQ(thinkfunctions[TH_CorvelChase], T_CorvelChase);
    EXPECT_EQ(thinkfunctions[TH_Explosion], T_Explosion);
    EXPECT_EQ(thinkfunctions[TH_DogLick], T_DogLick);
}

} // namespace
