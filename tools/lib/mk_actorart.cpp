#include "mk_actorart.h"

#include <algorithm>
#include <cstdlib>

#include "actors/kv_states.h"
#include "mk_colour.h"
#include "mk_noise.h"
#include "mk_sprites.h"

namespace
{
constexpr int32_t BOX = 64;
constexpr int32_t FLOOR = 63;

// ---------------------------------------------------------------------------------------------
// The pose map. Every chain of the state tables is walked once; the first chain that reaches a
// shape names its pose, so a class's own stand, walk, attack, pain and death chains win over
// the chains that merely reuse their frames.

// Which figure owns the states of each slot block.
struct slotblock_t
{
    int16_t first;
    int16_t last;
    uint8_t figure;
};
constexpr slotblock_t slotblocks[] = {
    {0, 26, MKFIG_LOWGUARD},      {27, 49, MKFIG_HIGHGUARD},   {50, 86, MKFIG_STRIKEGUARD},
    {87, 135, MKFIG_BLITZGUARD},  {136, 184, MKFIG_VEXIL},     {185, 209, MKFIG_ROBOGUARD},
    {466, 485, MKFIG_PLAYER0},    {498, 499, MKFIG_PLAYER0},   {513, 550, MKFIG_COLLECTOR},
    {638, 669, MKFIG_OVERPATROL}, {670, 693, MKFIG_DEATHMONK}, {694, 731, MKFIG_FIREMONK},
    {732, 738, MKFIG_WALLOP},     {739, 804, MKFIG_CORVEL},    {805, 847, MKFIG_DRAVOS},
    {848, 980, MKFIG_ROBOBOSS},   {981, 1018, MKFIG_SNAKE},    {1019, 1060, MKFIG_DARKMONK},
    {1192, 1206, MKFIG_GUN},      {1223, 1230, MKFIG_DOG},     {1231, 1231, MKFIG_PLAYER0},
};

uint8_t BlockFigure(int32_t slot)
{
    for (const slotblock_t &b : slotblocks)
    {
        if (slot >= b.first && slot <= b.last)
        {
            return b.figure;
        }
    }
    return MKFIG_EFFECT;
}

bool IsPlayerFigure(int32_t figure)
{
    return figure >= MKFIG_PLAYER0 && figure <= MKFIG_PLAYER4;
}

// The pieces of the dark monk, carried in a pose's variant: the body's four damage phases,
// then the link part (head, shoulders and arms) and the target part (the orbs round it).
enum darkmonkpiece_t : uint8_t
{
    DM_BODY = 0, // + phase 0..3
    DM_LINKIDLE = 4,
    DM_LINKIDLEHURT,
    DM_LINKFIRING,
    DM_LINKFIRINGHURT,
    DM_TARGETIDLE,
    DM_TARGETBUSY,
    DM_OTHER,
};

uint8_t DarkmonkPiece(int32_t shape)
{
    const struct
    {
        int16_t slot;
        uint8_t piece;
    } pieces[] = {
        {S_DARKMONK_LINKIDLE0, DM_LINKIDLE},     {S_DARKMONK_LINKIDLE1, DM_LINKIDLEHURT},
        {S_DARKMONK_LINKFIRING0, DM_LINKFIRING}, {S_DARKMONK_LINKFIRING1, DM_LINKFIRINGHURT},
        {S_DARKMONK_TARGETIDLE, DM_TARGETIDLE},  {S_DARKMONK_TARGETBUSY, DM_TARGETBUSY},
    };
    for (const auto &p : pieces)
    {
        if (states[p.slot].shapenum == shape)
        {
            return p.piece;
        }
    }
    return DM_OTHER;
}

// The class whose low-gore offset a figure's pain and death frames get.
int32_t FigureClass(int32_t figure)
{
    if (IsPlayerFigure(figure))
    {
        return 1;
    }
    return figure >= MKFIG_LOWGUARD && figure <= MKFIG_WALLOP ? figure + 1 : -1;
}

bool IsFireThink(const state_t &st)
{
    switch (st.think)
    {
    case TH_Shoot:
    case TH_LaunchAttack:
    case TH_DrainLife:
    case TH_CorvelSpears:
    case TH_DravosMissile:
    case TH_RobobossShoot:
    case TH_RobobossCharge:
    case TH_BatBlast:
    case TH_Tag:
    case TH_DarkmonkMissiles:
    case TH_DarkmonkFireballs:
    case TH_GunShoot:
    case TH_FourWayGunShoot:
        return true;
    case TH_Attack:
        return st.tictime > 0; // the hold frame of a player's attack keeps tic time 0
    default:
        return false;
    }
}

bool IsAttackThink(const state_t &st)
{
    return IsFireThink(st) || st.think == TH_Attack || st.think == TH_BurstRepeat ||
           st.think == TH_DarkmonkAim || st.think == TH_RobobossAttack;
}

bool IsWalkThink(int32_t think)
{
    switch (think)
    {
    case TH_Path:
    case TH_Pursue:
    case TH_RoboPatrol:
    case TH_CorvelChase:
    case TH_DravosChase:
    case TH_DravosTurnLeft:
    case TH_DravosTurnRight:
    case TH_DarkmonkChase:
    case TH_RobobossChase:
    case TH_Player:
    case TH_CollectorWander:
    case TH_CollectorSeekDoor:
        return true;
    default:
        return false;
    }
}

bool IsEffectThink(int32_t think)
{
    switch (think)
    {
    case TH_FlyProjectile:
    case TH_Particle:
    case TH_Hazard:
    case TH_Explosion:
    case TH_ZEKsaucerFly:
    case TH_WallGibSlide:
    case TH_FlamewallPiece:
        return true;
    default:
        return false;
    }
}

bool IsDeathEnd(const state_t &st)
{
    return st.next == st.slot && st.tictime == 0 &&
           (st.think == TH_Stagger || st.think == TH_FakeDeath || st.think == TH_DeathEnd ||
            st.think == TH_BossDefeated || st.think == TH_DravosDeath);
}

struct posebuilder_t
{
    std::vector<mkshapepose_t> poses;
    std::vector<uint8_t> visited;
    struct gore_t
    {
        int32_t shape;
        mkshapepose_t pose;
        int32_t rotate;
        int32_t cls;
    };
    std::vector<gore_t> gore;
};

void Put(posebuilder_t &b, int32_t shape, mkshapepose_t pose, int32_t rotate)
{
    int32_t views = rotate == 1 ? 8 : (rotate == 16 ? 16 : 1);
    for (int32_t v = 0; v < views; v++)
    {
        int32_t at = shape + v;
        if (at < 1 || at >= MKSPRITECOUNT || b.poses[static_cast<size_t>(at)].pose != MKPOSE_NONE)
        {
            continue;
        }
        mkshapepose_t p = pose;
        p.view = static_cast<uint8_t>(v);
        p.views = static_cast<uint8_t>(views);
        b.poses[static_cast<size_t>(at)] = p;
    }
}

// Puts a state's pose with the shape offsets its actor may carry: the five player characters'
// sets, the dark monk's damage phases, the particles' kinds.
void PutState(posebuilder_t &b, const state_t &st, int32_t figure, int32_t pose, int32_t frame,
              int32_t frames, int32_t variant, int32_t bodyshape)
{
    if (st.shapenum < 0)
    {
        return;
    }
    mkshapepose_t p;
    p.figure = static_cast<uint8_t>(figure);
    p.pose = static_cast<uint8_t>(pose);
    p.frame = static_cast<uint8_t>(std::min(frame, 255));
    p.frames = static_cast<uint8_t>(std::clamp(frames, 1, 255));
    p.variant = static_cast<uint8_t>(variant);
    if (IsPlayerFigure(figure))
    {
        for (int32_t c = 0; c * 86 <= MAXPLAYERSHAPEDELTA; c++)
        {
            p.figure = static_cast<uint8_t>(MKFIG_PLAYER0 + c);
            Put(b, st.shapenum + c * 86, p, st.rotate);
        }
        p.figure = static_cast<uint8_t>(figure);
    }
    else if (figure == MKFIG_DARKMONK && st.shapenum == bodyshape)
    {
        for (int32_t phase = 0; phase * 16 <= MAXDARKMONKSHAPEDELTA; phase++)
        {
            p.variant = static_cast<uint8_t>(phase);
            Put(b, st.shapenum + phase * 16, p, st.rotate);
        }
    }
    else
    {
        if (figure == MKFIG_DARKMONK)
        {
            p.variant = DarkmonkPiece(st.shapenum);
        }
        Put(b, st.shapenum, p, st.rotate);
    }
    int32_t cls = FigureClass(figure);
    if (cls >= 1 && LowGoreShapeDelta(cls) > 0 &&
        (pose == MKPOSE_PAIN || pose == MKPOSE_DIE || pose == MKPOSE_DEAD))
    {
        p.lowgore = true;
        b.gore.push_back({st.shapenum, p, st.rotate, cls});
    }
}

// The states of a chain in the order they play, up to a state already walked.
std::vector<int32_t> WalkChain(posebuilder_t &b, int32_t start)
{
    std::vector<int32_t> chain;
    int32_t slot = start;
    // A chain ends where it leaves its owner's block: an explosion it sets off is walked as
    // a chain of its own.
    while (slot >= 0 && slot < NUMSTATES && !b.visited[static_cast<size_t>(slot)] &&
           BlockFigure(slot) == BlockFigure(start))
    {
        b.visited[static_cast<size_t>(slot)] = 1;
        chain.push_back(slot);
        slot = states[slot].next;
    }
    return chain;
}

void PutEffectChain(posebuilder_t &b, const std::vector<int32_t> &chain, int32_t owner)
{
    int32_t n = static_cast<int32_t>(chain.size());
    bool particles = false, blast = false, saucer = false;
    for (int32_t slot : chain)
    {
        particles = particles || slot == S_PARTICLE || slot == S_PARTICLESPLAT;
        blast = blast || states[slot].think == TH_Explosion || states[slot].think == TH_GibBurst;
        saucer = saucer || states[slot].think == TH_ZEKsaucerFly;
    }
    for (int32_t k = 0; k < n; k++)
    {
        const state_t &st = states[chain[static_cast<size_t>(k)]];
        if (st.shapenum < 0)
        {
            continue;
        }
        mkshapepose_t p;
        p.figure = MKFIG_EFFECT;
        p.pose = MKPOSE_EFFECT;
        p.frame = static_cast<uint8_t>(k);
        p.frames = static_cast<uint8_t>(n);
        p.owner = static_cast<uint8_t>(owner);
        p.blast = blast;
        p.variant = saucer ? 1 : 0;
        for (int32_t kind = 0; kind * 12 <= (particles ? MAXPARTICLESHAPEDELTA : 0); kind++)
        {
            if (particles)
            {
                p.variant = static_cast<uint8_t>(kind);
            }
            Put(b, st.shapenum + kind * 12, p, st.rotate);
        }
    }
}

void PutDeathChain(posebuilder_t &b, const std::vector<int32_t> &chain, int32_t figure,
                   int32_t bodyshape)
{
    // The corpse first, so a fall that ends on the shape of its last moving frame still
    // leaves that shape lying down.
    int32_t n = static_cast<int32_t>(chain.size());
    int32_t moving = n;
    for (int32_t k = 0; k < n; k++)
    {
        const state_t &st = states[chain[static_cast<size_t>(k)]];
        if (st.next == st.slot && st.tictime == 0 && st.rotate == 0)
        {
            PutState(b, st, figure, MKPOSE_DEAD, 0, 1, 0, bodyshape);
            moving = std::min(moving, k);
        }
    }
    for (int32_t k = 0; k < moving; k++)
    {
        const state_t &st = states[chain[static_cast<size_t>(k)]];
        PutState(b, st, figure, st.rotate == 0 ? MKPOSE_DIE : MKPOSE_STAND, k, moving, 0,
                 bodyshape);
    }
}

void PutAttackChain(posebuilder_t &b, const std::vector<int32_t> &chain, int32_t figure,
                    int32_t bodyshape)
{
    int32_t n = static_cast<int32_t>(chain.size());
    for (int32_t k = 0; k < n; k++)
    {
        const state_t &st = states[chain[static_cast<size_t>(k)]];
        // The variant says which kind of attack: 1 for a launch (throw, spell, missile).
        int32_t variant = 0;
        for (int32_t j = 0; j < n && variant == 0; j++)
        {
            int32_t slot = chain[static_cast<size_t>(j)];
            int32_t think = states[slot].think;
            variant = think == TH_LaunchAttack || think == TH_DrainLife || think == TH_CorvelSpears;
            if (slot == S_PLAYER_MISSILEFIRE || slot == S_PLAYER_MISSILEHOLD ||
                slot == S_PLAYER_BATBLAST)
            {
                variant = 2; // the players' missile weapons
            }
        }
        PutState(b, st, figure, IsFireThink(st) ? MKPOSE_FIRE : MKPOSE_AIM, k, n, variant,
                 bodyshape);
    }
}

// A chain nobody starts through `classstates`: its thinks say what it shows.
void PutOtherChain(posebuilder_t &b, const std::vector<int32_t> &chain, int32_t figure,
                   int32_t bodyshape)
{
    int32_t n = static_cast<int32_t>(chain.size());
    bool effect = figure == MKFIG_EFFECT, beg = false, roll = false, theft = false;
    bool attack = false, walk = false, sink = false, moveonly = true, death = false;
    bool rotating = false;
    for (int32_t slot : chain)
    {
        const state_t &st = states[slot];
        effect = effect || IsEffectThink(st.think);
        beg = beg || st.think == TH_PlayDead;
        roll = roll || st.think == TH_MoveOnly || st.think == TH_RollEnd;
        theft = theft || st.think == TH_StealWeapon;
        attack = attack || IsAttackThink(st);
        walk = walk || IsWalkThink(st.think);
        sink = sink || st.think == TH_CorvelHidden;
        death = death || IsDeathEnd(st) || st.think == TH_SnakeDeath;
        moveonly = moveonly && st.think == TH_MoveActor;
        rotating = rotating || st.rotate != 0;
    }
    // A one-image chain that ends by removing its actor is a flash, a splash or a puff.
    effect = effect || (!rotating && states[chain.back()].next < 0);
    if (effect)
    {
        PutEffectChain(b, chain, figure);
        return;
    }
    int32_t pose = MKPOSE_STAND;
    if (beg)
    {
        pose = MKPOSE_BEG;
    }
    else if (roll)
    {
        pose = MKPOSE_ROLL;
    }
    else if (theft)
    {
        pose = MKPOSE_THEFT;
    }
    else if (sink)
    {
        pose = MKPOSE_SINK;
    }
    else if (death && !rotating)
    {
        PutDeathChain(b, chain, figure, bodyshape);
        return;
    }
    else if (attack)
    {
        PutAttackChain(b, chain, figure, bodyshape);
        return;
    }
    else if (n == 1 && states[chain[0]].think == TH_Stand && !rotating)
    {
        pose = MKPOSE_HIDDEN;
    }
    else if (moveonly && !rotating)
    {
        pose = MKPOSE_RISE;
    }
    else if (walk && (rotating || n > 1))
    {
        pose = MKPOSE_WALK;
    }
    for (int32_t k = 0; k < n; k++)
    {
        const state_t &st = states[chain[static_cast<size_t>(k)]];
        int32_t variant = 0;
        if (pose == MKPOSE_ROLL)
        {
            variant = chain[0] == S_STRIKEGUARD_ROLLLEFT ? 0 : 1;
        }
        int32_t p = pose;
        if (pose == MKPOSE_SINK && st.rotate != 0)
        {
            p = MKPOSE_STAND; // back up out of the floor
        }
        if (pose == MKPOSE_BEG && st.think == TH_MoveActor)
        {
            variant = 1; // going down on the knees
        }
        if (figure == MKFIG_SNAKE && (st.condition & 0x08) != 0 && st.tictime > 1)
        {
            variant = 1; // the head's open frames
        }
        const int32_t slot = chain[static_cast<size_t>(k)];
        if (figure == MKFIG_SNAKE && (slot == S_SNAKEHEAD_GLOW || slot == S_SNAKESEGMENT_GLOW))
        {
            variant = 2; // hot from a fire: the frames it can be hurt in
        }
        PutState(b, st, figure, p, k, n, variant, bodyshape);
    }
}

// The states no chain start reaches but a walk from their own first frame.
bool HasPredecessor(int32_t slot)
{
    for (int32_t i = 0; i < NUMSTATES; i++)
    {
        if (i != slot && states[i].next == slot)
        {
            return true;
        }
    }
    return false;
}

std::vector<mkshapepose_t> BuildPoses()
{
    posebuilder_t b;
    b.poses.assign(MKSPRITECOUNT, mkshapepose_t{});
    b.visited.assign(NUMSTATES, 0);

    // Each class's own chains, in an order where the loops they flow into come first.
    const int32_t order[] = {SK_STAND, SK_PATH, SK_CHASE,   SK_PAIN1,
                             SK_PAIN2, SK_DIE,  SK_CRUSHED, SK_ATTACK};
    for (int32_t kind : order)
    {
        for (int32_t cls = CLASSSTATEFIRST; cls < CLASSSTATEFIRST + CLASSSTATECLASSES; cls++)
        {
            const state_t *start = ClassState(kind, cls);
            if (start == nullptr)
            {
                continue;
            }
            int32_t figure = cls - 1;
            const state_t *chase = ClassState(SK_CHASE, cls);
            int32_t bodyshape = chase != nullptr ? chase->shapenum : -1;
            std::vector<int32_t> chain = WalkChain(b, start->slot);
            int32_t n = static_cast<int32_t>(chain.size());
            switch (kind)
            {
            case SK_STAND:
            case SK_PATH:
            case SK_CHASE:
                for (int32_t k = 0; k < n; k++)
                {
                    const state_t &st = states[chain[static_cast<size_t>(k)]];
                    int32_t pose = kind == SK_STAND ? MKPOSE_STAND : MKPOSE_WALK;
                    PutState(b, st, figure, pose, k, n, 0, bodyshape);
                }
                break;
            case SK_PAIN1:
            case SK_PAIN2:
                for (int32_t slot : chain)
                {
                    PutState(b, states[slot], figure,
                             states[slot].rotate == 0 ? MKPOSE_PAIN : MKPOSE_STAND, 0, 1,
                             kind == SK_PAIN2, bodyshape);
                }
                break;
            case SK_DIE:
            case SK_CRUSHED:
                PutDeathChain(b, chain, figure, bodyshape);
                break;
            default:
                PutAttackChain(b, chain, figure, bodyshape);
                break;
            }
        }
    }

    // The player's chains, then every other chain from its first frame (the highest slot of a
    // chain, as the tables declare the last frame first), then the loops with no way in.
    for (int32_t slot : WalkChain(b, S_PLAYER_STAND))
    {
        PutState(b, states[slot], MKFIG_PLAYER0, MKPOSE_STAND, 0, 1, 0, -1);
    }
    PutOtherChain(b, WalkChain(b, S_PLAYER_WALK), MKFIG_PLAYER0, -1);
    PutDeathChain(b, WalkChain(b, S_PLAYER_DEATHFALL), MKFIG_PLAYER0, -1);
    // The players' own chains go first where the dog's shapes meet the fifth character's set.
    for (int32_t pass = 0; pass < 4; pass++)
    {
        for (int32_t slot = NUMSTATES - 1; slot >= 0; slot--)
        {
            bool player = IsPlayerFigure(BlockFigure(slot));
            if (b.visited[static_cast<size_t>(slot)] || (pass % 2 == 0 && HasPredecessor(slot)) ||
                (pass < 2 && !player))
            {
                continue;
            }
            int32_t figure = BlockFigure(slot);
            int32_t bodyshape = -1;
            if (figure == MKFIG_DARKMONK)
            {
                bodyshape = ClassState(SK_CHASE, 13)->shapenum;
            }
            PutOtherChain(b, WalkChain(b, slot), figure, bodyshape);
        }
    }

    // Low-gore sets: the same pain and death frames that many shapes further on.
    for (const posebuilder_t::gore_t &g : b.gore)
    {
        Put(b, g.shape + LowGoreShapeDelta(g.cls), g.pose, g.rotate);
    }

    // Short gaps no state reaches between two shapes of one figure show it standing.
    for (int32_t shape = 1; shape < MKSPRITECOUNT; shape++)
    {
        const mkshapepose_t &before = b.poses[static_cast<size_t>(shape - 1)];
        if (b.poses[static_cast<size_t>(shape)].pose != MKPOSE_NONE || before.pose == MKPOSE_NONE ||
            before.figure == MKFIG_EFFECT)
        {
            continue;
        }
        int32_t end = shape;
        while (end < MKSPRITECOUNT && end - shape <= 16 &&
               b.poses[static_cast<size_t>(end)].pose == MKPOSE_NONE)
        {
            end++;
        }
        if (end < MKSPRITECOUNT && end - shape <= 16 &&
            b.poses[static_cast<size_t>(end)].figure == before.figure)
        {
            for (int32_t gap = shape; gap < end; gap++)
            {
                mkshapepose_t &p = b.poses[static_cast<size_t>(gap)];
                p.figure = before.figure;
                p.pose = MKPOSE_STAND;
                p.variant = before.variant;
                p.filler = true;
            }
        }
        shape = end;
    }
    return b.poses;
}

// ---------------------------------------------------------------------------------------------
// The figures' looks.

enum body_t : uint8_t
{
    BODY_SOLDIER,
    BODY_ROBE,
    BODY_ROBOT,
    BODY_CRAFT,
    BODY_DARKMONK,
    BODY_SNAKE,
    BODY_HOVER,
    BODY_DOG,
    BODY_NONE,
};

enum headgear_t : uint8_t
{
    HEAD_HELMET,
    HEAD_BERET,
    HEAD_CAP,
    HEAD_HOOD,
    HEAD_HAIR,
    HEAD_VISOR,
    HEAD_HORNS,
};

enum weapon_t : uint8_t
{
    WEAPON_RIFLE,
    WEAPON_PISTOL,
    WEAPON_NONE,
    WEAPON_STAFF,
    WEAPON_LAUNCHER,
};

enum launch_t : uint8_t
{
    LAUNCH_THROW,
    LAUNCH_CAST,
    LAUNCH_MISSILE,
};

struct look_t
{
    uint8_t body;
    int32_t height;
    int32_t ramp; // uniform or robe
    int32_t trim; // trousers, belt and straps
    int32_t skin; // face and hands
    int32_t gear; // helmet, hood or hair
    uint8_t headgear;
    uint8_t weapon;
    uint8_t launch;
    int32_t magic; // the glow of a spell or the colour of a thrown thing
    int32_t bulk;  // extra limb and torso thickness in half pixels
};

constexpr look_t looks[NUMMKFIGURES] = {
    // none
    {BODY_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // lowguard
    {BODY_SOLDIER, 46, RAMP_OLIVE, RAMP_BROWN, RAMP_SKIN, RAMP_OLIVE, HEAD_HELMET, WEAPON_RIFLE,
     LAUNCH_THROW, RAMP_GREY, 0},
    // highguard
    {BODY_SOLDIER, 48, RAMP_STEEL, RAMP_GREY, RAMP_SKIN, RAMP_STEEL, HEAD_HELMET, WEAPON_RIFLE,
     LAUNCH_THROW, RAMP_GREY, 1},
    // overpatrol
    {BODY_SOLDIER, 48, RAMP_GREEN, RAMP_BROWN, RAMP_SKIN, RAMP_GREEN, HEAD_CAP, WEAPON_RIFLE,
     LAUNCH_THROW, RAMP_TAN, 1},
    // strikeguard
    {BODY_SOLDIER, 46, RAMP_TEAL, RAMP_SLATE, RAMP_SKIN, RAMP_RED, HEAD_BERET, WEAPON_PISTOL,
     LAUNCH_THROW, RAMP_GREY, 0},
    // blitzguard
    {BODY_SOLDIER, 47, RAMP_PURPLE, RAMP_GREY, RAMP_SKIN, RAMP_PURPLE, HEAD_HELMET, WEAPON_RIFLE,
     LAUNCH_THROW, RAMP_GREY, 0},
    // vexilenforcer
    {BODY_SOLDIER, 50, RAMP_RED, RAMP_GOLD, RAMP_SKIN, RAMP_RED, HEAD_VISOR, WEAPON_RIFLE,
     LAUNCH_THROW, RAMP_OLIVE, 2},
    // deathmonk
    {BODY_ROBE, 50, RAMP_PURPLE, RAMP_GREY, RAMP_SKIN, RAMP_PURPLE, HEAD_HOOD, WEAPON_NONE,
     LAUNCH_CAST, RAMP_LAMPGREEN, 0},
    // dfiremonk
    {BODY_ROBE, 50, RAMP_RED, RAMP_GOLD, RAMP_SKIN, RAMP_RED, HEAD_HOOD, WEAPON_NONE, LAUNCH_CAST,
     RAMP_FIRE, 0},
    // roboguard
    {BODY_ROBOT, 40, RAMP_STEEL, RAMP_GREY, RAMP_STEEL, RAMP_STEEL, HEAD_VISOR, WEAPON_RIFLE,
     LAUNCH_MISSILE, RAMP_LAMPRED, 0},
    // b_corvel: a head taller than his monks, hooded in slate, eyes and staff burning green
    {BODY_ROBE, 58, RAMP_GREEN, RAMP_GOLD, RAMP_SKIN, RAMP_SLATE, HEAD_HOOD, WEAPON_STAFF,
     LAUNCH_CAST, RAMP_LAMPGREEN, 3},
    // b_dravos: the broadest figure of all, a horned walker in red plate with a launcher
    {BODY_SOLDIER, 62, RAMP_RED, RAMP_GREY, RAMP_SKIN, RAMP_GREY, HEAD_HORNS, WEAPON_LAUNCHER,
     LAUNCH_MISSILE, RAMP_FIRE, 7},
    // b_darkmonk
    {BODY_DARKMONK, 52, RAMP_PURPLE, RAMP_GOLD, RAMP_SKIN, RAMP_PURPLE, HEAD_HOOD, WEAPON_NONE,
     LAUNCH_CAST, RAMP_FIRE, 3},
    // b_roboboss
    {BODY_HOVER, 56, RAMP_STEEL, RAMP_GOLD, RAMP_LAMPRED, RAMP_SLATE, HEAD_VISOR, WEAPON_LAUNCHER,
     LAUNCH_MISSILE, RAMP_FIRE, 5},
    // b_darksnake
    {BODY_SNAKE, 30, RAMP_GREEN, RAMP_GOLD, RAMP_GREEN, RAMP_GREEN, HEAD_HORNS, WEAPON_NONE,
     LAUNCH_CAST, RAMP_LAMPGREEN, 0},
    // patrolgun
    {BODY_NONE, 0, RAMP_STEEL, 0, 0, 0, 0, 0, 0, 0, 0},
    // wallop
    {BODY_CRAFT, 0, RAMP_STEEL, RAMP_TEAL, 0, 0, 0, 0, 0, RAMP_FIRE, 0},
    // the five player characters
    {BODY_SOLDIER, 46, RAMP_BLUE, RAMP_BROWN, RAMP_SKIN, RAMP_BROWN, HEAD_HAIR, WEAPON_PISTOL,
     LAUNCH_MISSILE, RAMP_FIRE, 0},
    {BODY_SOLDIER, 46, RAMP_GOLD, RAMP_BROWN, RAMP_SKIN, RAMP_GOLD, HEAD_HAIR, WEAPON_PISTOL,
     LAUNCH_MISSILE, RAMP_FIRE, 0},
    {BODY_SOLDIER, 45, RAMP_ORANGE, RAMP_SLATE, RAMP_SKIN, RAMP_GREY, HEAD_HAIR, WEAPON_PISTOL,
     LAUNCH_MISSILE, RAMP_FIRE, 0},
    {BODY_SOLDIER, 47, RAMP_SLATE, RAMP_BLUE, RAMP_BROWN, RAMP_GREY, HEAD_HAIR, WEAPON_PISTOL,
     LAUNCH_MISSILE, RAMP_FIRE, 1},
    {BODY_SOLDIER, 44, RAMP_TAN, RAMP_RED, RAMP_SKIN, RAMP_RED, HEAD_HAIR, WEAPON_PISTOL,
     LAUNCH_MISSILE, RAMP_FIRE, 0},
    // dog
    {BODY_DOG, 22, RAMP_BROWN, RAMP_TAN, RAMP_BROWN, RAMP_BROWN, 0, 0, 0, 0, 0},
    // collector
    {BODY_SOLDIER, 32, RAMP_TAN, RAMP_BROWN, RAMP_GREEN, RAMP_GREEN, HEAD_HORNS, WEAPON_NONE,
     LAUNCH_THROW, RAMP_GOLD, 0},
    // effect
    {BODY_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// ---------------------------------------------------------------------------------------------
// A small rig: body points in the figure's own frame (forward f, left l, up h, in pixels) are
// turned to the viewing angle, fallen back about a pivot and drawn far to near.

struct p3_t
{
    int32_t f, l, h;
};

enum primkind_t : uint8_t
{
    PRIM_CAPSULE,
    PRIM_ELLIPSE,
};

struct prim_t
{
    uint8_t kind;
    int32_t depth;
    int32_t order; // ties keep the order they were added in
    int32_t x0, y0, x1, y1;
    int32_t r0, r1; // capsule radius in half pixels (r0 at the first end, r1 at the second);
                    // ellipse radii
    int32_t ramp, value;
};

struct rig_t
{
    int32_t cosv = 256, sinv = 0; // viewing angle
    int32_t cosf = 256, sinf = 0; // fall angle
    int32_t pivot = 0;
    int32_t cx = BOX / 2;
    int32_t drop = 0; // pixels sunk into the floor
    int32_t lift = 0; // keeps a fallen body on top of the floor
    std::vector<prim_t> prims;
};

void SetView(rig_t &r, int32_t view16)
{
    r.cosv = Cos256(view16, 16);
    r.sinv = Sin256(view16, 16);
}

void SetFall(rig_t &r, int32_t fall)
{
    // fall 256 is a quarter turn
    r.cosf = Cos256(fall, 1024);
    r.sinf = Sin256(fall, 1024);
}

struct screen_t
{
    int32_t x, y, depth;
};

screen_t Project(const rig_t &r, p3_t p)
{
    int32_t hp = p.h - r.pivot;
    int32_t f = (p.f * r.cosf - hp * r.sinf) / 256;
    int32_t h = (p.f * r.sinf + hp * r.cosf) / 256 + r.pivot + r.lift * r.sinf / 256;
    screen_t s;
    s.x = r.cx + (-f * r.sinv + p.l * r.cosv) / 256;
    s.y = FLOOR - h + r.drop;
    s.depth = f * r.cosv + p.l * r.sinv;
    return s;
}

int32_t Order(const rig_t &r)
{
    return static_cast<int32_t>(r.prims.size());
}

void Limb(rig_t &r, p3_t a, p3_t b, int32_t radius, int32_t ramp, int32_t value,
          int32_t radius1 = -1)
{
    screen_t sa = Project(r, a), sb = Project(r, b);
    r.prims.push_back({PRIM_CAPSULE, (sa.depth + sb.depth) / 2, Order(r), sa.x, sa.y, sb.x, sb.y,
                       radius, radius1 < 0 ? radius : radius1, ramp, value});
}

void Ball(rig_t &r, p3_t c, int32_t rx, int32_t ry, int32_t ramp, int32_t value,
          int32_t depthbias = 0)
{
    screen_t s = Project(r, c);
    r.prims.push_back(
        {PRIM_ELLIPSE, s.depth + depthbias, Order(r), s.x, s.y, 0, 0, rx, ry, ramp, value});
}

// A band around the body at height h (a belt, a sash): one bar across, one along, so it spans
// the silhouette from every side.
void Band(rig_t &r, int32_t h, int32_t halfwidth, int32_t halfdepth, int32_t radius, int32_t ramp,
          int32_t value)
{
    Limb(r, {0, -halfwidth, h}, {0, halfwidth, h}, radius, ramp, value);
    Limb(r, {-halfdepth, 0, h}, {halfdepth, 0, h}, radius, ramp, value);
}

int32_t ISqrt(int32_t v)
{
    int32_t x = 0;
    while ((x + 1) * (x + 1) <= v)
    {
        x++;
    }
    return x;
}

void DrawCapsule(MkSprite &s, const prim_t &p)
{
    int32_t rmax = std::max(p.r0, p.r1);
    int32_t x0 = std::min(p.x0, p.x1) - rmax / 2 - 1, x1 = std::max(p.x0, p.x1) + rmax / 2 + 1;
    int32_t y0 = std::min(p.y0, p.y1) - rmax / 2 - 1, y1 = std::max(p.y0, p.y1) + rmax / 2 + 1;
    int32_t dx = p.x1 - p.x0, dy = p.y1 - p.y0;
    int32_t len2 = dx * dx + dy * dy;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, BOX - 1); y++)
    {
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, BOX - 1); x++)
        {
            // Nearest point of the segment, in 1/256 steps along it.
            int32_t t = len2 == 0 ? 0 : ((x - p.x0) * dx + (y - p.y0) * dy) * 256 / len2;
            t = std::clamp(t, 0, 256);
            int32_t nx2 = 2 * p.x0 * 256 + 2 * dx * t, ny2 = 2 * p.y0 * 256 + 2 * dy * t;
            int32_t ex = (2 * x * 256 - nx2) / 256, ey = (2 * y * 256 - ny2) / 256; // half px
            int32_t radius = p.r0 + (p.r1 - p.r0) * t / 256;
            int32_t d2 = ex * ex + ey * ey;
            if (d2 > radius * radius + radius)
            {
                continue;
            }
            // Round limbs lit from the top left.
            int32_t light = radius > 0 ? -(ex + ey) * 50 / std::max(radius, 1) : 0;
            int32_t rim = radius > 1 ? ISqrt(d2) * 40 / radius : 0;
            s.Put(x, y, MkShade(p.ramp, p.value + light - rim / 2));
        }
    }
}

void DrawRig(MkSprite &s, rig_t &r)
{
    std::stable_sort(r.prims.begin(), r.prims.end(),
                     [](const prim_t &a, const prim_t &b)
                     { return a.depth != b.depth ? a.depth < b.depth : a.order < b.order; });
    for (const prim_t &p : r.prims)
    {
        if (p.kind == PRIM_CAPSULE)
        {
            DrawCapsule(s, p);
        }
        else
        {
            SpriteFillEllipse(s, p.x0, p.y0, p.r0, p.r1, p.ramp, p.value, 60);
        }
    }
    r.prims.clear();
}

void Flash(MkSprite &s, int32_t x, int32_t y, int32_t size, int32_t ramp)
{
    for (int32_t ray = 0; ray < 8; ray++)
    {
        int32_t len = ray % 2 ? size : size * 2;
        SpriteLine(s, x, y, x + Cos256(ray, 8) * len / 256, y + Sin256(ray, 8) * len / 256, 1, ramp,
                   235);
    }
    SpriteFillEllipse(s, x, y, size, size, ramp, 250, 30);
    SpriteFillEllipse(s, x, y, std::max(1, size / 2), std::max(1, size / 2), ramp, 255, 0);
}

// ---------------------------------------------------------------------------------------------
// Humanoids: soldiers, monks, bosses and the player characters.

enum arms_t : uint8_t
{
    ARMS_SWING,
    ARMS_READY, // weapon across the chest
    ARMS_AIM,
    ARMS_RAISE,
    ARMS_FLINCH,
    ARMS_LIMP,
    ARMS_UP,
    ARMS_CAST,
    ARMS_THROW,
    ARMS_REACH,
    ARMS_TUCK,
};

struct humanpose_t
{
    int32_t view16 = 0;
    int32_t swing = 0; // -256..256, the left leg forward when positive
    int32_t step = 0;  // -256..256, the left foot lifted when positive, the right negative
    uint8_t arms = ARMS_SWING;
    int32_t armt = 0; // 0..256 through a throw or a spell
    int32_t fall = 0; // 0..256 backwards; negative falls forwards
    int32_t pivot = 0;
    int32_t crouch = 0; // 0..256
    int32_t kneel = 0;  // 0..256, knees on the floor
    int32_t sink = 0;   // pixels into the floor
    bool flash = false;
    bool wound = false;
    bool pool = false;
    bool grab = false;
    bool launcher = false; // the player's missile weapons
};

struct figurepoints_t
{
    screen_t muzzle{};
    bool hasmuzzle = false;
    screen_t glow{};
    int32_t glowsize = 0;
    screen_t chest{};
};

void PaintHumanoid(MkSprite &s, const look_t &look, const humanpose_t &pose)
{
    rig_t r;
    SetView(r, pose.view16);
    SetFall(r, pose.fall);
    r.pivot = pose.pivot;
    r.drop = pose.sink;
    int32_t H = look.height;
    int32_t bulk = look.bulk;
    int32_t abssin = std::abs(r.sinv), abscos = std::abs(r.cosv);
    // A body lying down spreads over its length: start it off centre so it stays in the box.
    int32_t length = H + 4;
    r.cx = BOX / 2;
    if (pose.pivot == 0)
    {
        r.cx -= (length / 2) * r.sinf / 256 * (r.sinv >= 0 ? 1 : -1);
    }
    int32_t torsow = (6 + bulk / 2) * 2; // half pixels: half width across the shoulders
    int32_t torsod = (4 + bulk / 3) * 2; // half depth
    r.lift = (torsod * abscos + torsow * abssin) / 256 / 2 + 1;

    int32_t drop = (pose.crouch * H * 22 / 100 + pose.kneel * H * 26 / 100) / 256;
    int32_t hiph = H * 50 / 100 - drop;
    int32_t shoulderh = H * 79 / 100 - drop;
    int32_t headh = H * 90 / 100 - drop;
    int32_t headr = H * 9 / 100 + (bulk > 3 ? 1 : 0);
    int32_t legr = 5 + bulk / 2;
    int32_t armr = 4 + bulk / 2;
    bool robe = look.body == BODY_ROBE;

    // Legs (or the robe's skirt).
    if (robe)
    {
        int32_t flare = 5 + bulk + std::abs(pose.swing) * 2 / 256;
        // The hem sways to the side of the passing leg.
        Limb(r, {0, 0, hiph + 2},
             {pose.swing * 2 / 256, pose.step * 3 / 256, 2 + std::abs(pose.step) / 128}, torsow + 1,
             look.ramp, 120, torsow + flare * 2);
        for (int32_t side = -1; side <= 1; side += 2)
        {
            int32_t ff = side * pose.swing * 5 / 256 + (side * pose.step > 0 ? 3 : 0);
            Limb(r, {ff, side * 3, 1}, {ff + 3, side * 3, 1}, 3, RAMP_GREY, 50);
        }
    }
    else
    {
        for (int32_t side = -1; side <= 1; side += 2)
        {
            int32_t ff = side * pose.swing * 7 / 256;
            int32_t footh = ff < 0 ? -ff / 3 : 0;
            if (side * pose.step > 0)
            {
                footh += pose.step * 5 / 256; // the passing leg is lifted
                ff += pose.step * 2 / 256;
            }
            int32_t kneef = ff / 2 + 2 + pose.crouch * 9 / 256 + pose.kneel * 2 / 256;
            int32_t kneeh = H * 25 / 100 - pose.crouch * H * 6 / 100 / 256 -
                            pose.kneel * (H * 25 / 100 - 2) / 256;
            int32_t footf = ff - pose.kneel * 10 / 256;
            int32_t foot2 = footh + pose.kneel * 2 / 256;
            Limb(r, {0, side * 3, hiph}, {kneef, side * 3, kneeh}, legr, look.trim, 110);
            Limb(r, {kneef, side * 3, kneeh}, {footf, side * 3, foot2 + 1}, legr - 1, look.trim,
                 100);
            Limb(r, {footf - 1, side * 3, foot2 + 1}, {footf + 3, side * 3, foot2 + 1}, 3,
                 RAMP_GREY, 45);
        }
    }

    // Torso, belt, straps and pack.
    Limb(r, {0, 0, hiph + 3}, {0, 0, shoulderh - 2}, (torsow * abscos + torsod * abssin) / 256,
         look.ramp, 150);
    if (!robe)
    {
        Band(r, hiph + 3, torsow / 2 + 1, torsod / 2 + 1, 3, look.trim, 80);
        Limb(r, {torsod / 2, 4, shoulderh - 2}, {torsod / 2, -4, hiph + 4}, 2, look.trim, 120);
        Ball(r, {torsod / 2 + 1, 0, hiph + 3}, 1, 1, RAMP_GOLD, 220);
        Limb(r, {-torsod / 2 - 1, 0, shoulderh - 4}, {-torsod / 2 - 1, 0, hiph + 7}, 6, look.trim,
             90);
    }
    else
    {
        Limb(r, {torsod / 2, 0, shoulderh - 1}, {torsod / 2, 0, hiph + 4}, 2, look.trim, 200);
        Band(r, hiph + 4, torsow / 2 + 1, torsod / 2 + 1, 3, look.trim, 170);
    }
    // Arms and the weapon.
    p3_t hand[2];
    p3_t elbow[2];
    p3_t weapon0{0, 0, 0}, weapon1{0, 0, 0};
    bool weapon = look.weapon != WEAPON_NONE;
    int32_t weaponr = 3;
    int32_t sh = shoulderh;
    int32_t spread = 7 + bulk / 2;
    bool launcher = look.weapon == WEAPON_LAUNCHER || pose.launcher;
    for (int32_t i = 0; i < 2; i++)
    {
        int32_t side = i == 0 ? -1 : 1; // 0 the right arm
        switch (pose.arms)
        {
        case ARMS_SWING:
            hand[i] = {-side * pose.swing * 5 / 256 + (i == 0 ? 2 : 0), side * (spread + 1), hiph};
            elbow[i] = {hand[i].f / 2 - 1, side * (spread + 1), (sh + hand[i].h) / 2};
            break;
        case ARMS_READY:
            hand[i] = {6, side * 2, sh - 9};
            elbow[i] = {2, side * (spread + 1), sh - 7};
            break;
        case ARMS_AIM:
            hand[i] = i == 0 ? p3_t{9, -2, sh - 4} : p3_t{14, 0, sh - 3};
            elbow[i] = {4, side * (spread + 1), sh - 6};
            break;
        case ARMS_RAISE:
            hand[i] = i == 0 ? p3_t{6, -3, sh - 3} : p3_t{8, 2, sh + 2};
            elbow[i] = {3, side * (spread + 1), sh - 5};
            break;
        case ARMS_FLINCH:
            hand[i] = {-3, side * (spread + 6), sh + 5};
            elbow[i] = {-1, side * (spread + 4), sh - 1};
            break;
        case ARMS_LIMP:
            hand[i] = {-2, side * (spread + 3), hiph + 2};
            elbow[i] = {-1, side * (spread + 2), (sh + hiph) / 2};
            break;
        case ARMS_UP:
            hand[i] = {7, side * 2, sh + 9};
            elbow[i] = {4, side * (spread + 1), sh + 3};
            break;
        case ARMS_CAST:
        {
            int32_t up = pose.armt * 6 / 256;
            hand[i] = {8 - up / 2, side * (spread + 1), sh + 3 + up};
            elbow[i] = {4, side * (spread + 2), sh};
            break;
        }
        case ARMS_THROW:
            if (i == 0)
            {
                // From behind the head over to the front as armt runs on.
                int32_t a = -96 + pose.armt * 150 / 256; // in 1/256 turns from straight up
                hand[i] = {Sin256(a, 256) * 11 / 256, -spread, sh + Cos256(a, 256) * 11 / 256};
                elbow[i] = {hand[i].f / 2, -spread - 1, (sh + hand[i].h) / 2 + 1};
            }
            else
            {
                hand[i] = {10, spread, sh - 3};
                elbow[i] = {5, spread + 1, sh - 5};
            }
            break;
        case ARMS_REACH:
            hand[i] = i == 0 ? p3_t{15, -3, sh - 5} : p3_t{-pose.swing * 5 / 256, spread + 1, hiph};
            elbow[i] = {i == 0 ? 8 : 0, side * (spread + 1), sh - 5};
            break;
        default: // tuck
            hand[i] = {7, side * 3, hiph + 3};
            elbow[i] = {6, side * (spread), sh - 4};
            break;
        }
        if (launcher && weapon &&
            (pose.arms == ARMS_AIM || pose.arms == ARMS_RAISE || pose.arms == ARMS_READY))
        {
            hand[i] = i == 0 ? p3_t{3, -spread + 1, sh - 2} : p3_t{8, -spread + 3, sh - 2};
            elbow[i] = {1, side * (spread + 1), sh - 7};
        }
    }
    // The weapon follows the hands.
    switch (pose.arms)
    {
    case ARMS_AIM:
        if (launcher)
        {
            weapon0 = {-8, -spread, sh + 2};
            weapon1 = {15, -spread, sh + 2};
            weaponr = 5 + bulk / 2;
        }
        else if (look.weapon == WEAPON_PISTOL)
        {
            hand[0] = {14, -2, sh - 1};
            elbow[0] = {7, -spread, sh - 2};
            weapon0 = {13, -2, sh};
            weapon1 = {19, -2, sh};
        }
        else
        {
            weapon0 = {1, -2, sh - 6};
            weapon1 = {22, -1, sh - 3};
        }
        break;
    case ARMS_RAISE:
    case ARMS_READY:
        if (launcher)
        {
            weapon0 = {-8, -spread, sh + 2};
            weapon1 = {13, -spread, sh + 4};
            weaponr = 5 + bulk / 2;
        }
        else if (look.weapon == WEAPON_PISTOL)
        {
            weapon0 = {hand[0].f, -2, hand[0].h};
            weapon1 = {hand[0].f + 2, -2, hand[0].h + 6};
        }
        else if (pose.arms == ARMS_READY)
        {
            weapon0 = {5, 6, sh - 14};
            weapon1 = {8, -6, sh - 2};
        }
        else
        {
            weapon0 = {3, -3, sh - 9};
            weapon1 = {11, 0, sh + 10};
        }
        break;
    case ARMS_SWING:
    case ARMS_REACH:
        if (look.weapon == WEAPON_STAFF)
        {
            weapon0 = {hand[1].f, hand[1].l, 0};
            weapon1 = {hand[1].f, hand[1].l, H + 4};
        }
        else if (launcher)
        {
            weapon0 = {-6, -spread - 1, sh + 3};
            weapon1 = {8, -spread - 1, sh + 3};
            weaponr = 4 + bulk / 2;
        }
        else if (look.weapon == WEAPON_PISTOL)
        {
            weapon0 = hand[0];
            weapon1 = {hand[0].f + 3, hand[0].l, hand[0].h - 1};
        }
        else
        {
            // The rifle slung across the back.
            weapon0 = {-torsod / 2 - 2, 6, sh};
            weapon1 = {-torsod / 2 - 2, -5, hiph + 2};
        }
        break;
    case ARMS_CAST:
        if (look.weapon == WEAPON_STAFF)
        {
            weapon0 = {hand[1].f, hand[1].l, hand[1].h - 20};
            weapon1 = {hand[1].f, hand[1].l, hand[1].h + 14};
        }
        else
        {
            weapon = false;
        }
        break;
    default:
        weapon = false;
        break;
    }
    for (int32_t i = 0; i < 2; i++)
    {
        int32_t side = i == 0 ? -1 : 1;
        p3_t shoulder{0, side * spread, sh - 1};
        Limb(r, shoulder, elbow[i], armr, look.ramp, 130);
        Limb(r, elbow[i], hand[i], armr - 1, look.ramp, 125);
        Ball(r, hand[i], 1 + bulk / 4, 1 + bulk / 4, look.skin, 170);
        if (bulk >= 4)
        {
            // Armour on the shoulders of the heavy bosses.
            Ball(r, {0, side * spread, sh + 1}, 3 + bulk / 3, 2 + bulk / 4, look.gear, 170, 1);
        }
    }
    if (weapon)
    {
        int32_t wramp = look.weapon == WEAPON_STAFF ? RAMP_BROWN : RAMP_GREY;
        Limb(r, weapon0, weapon1, weaponr, launcher ? RAMP_OLIVE : wramp, launcher ? 110 : 70);
        if (look.weapon == WEAPON_STAFF)
        {
            Ball(r, weapon1, 2, 2, look.magic, 240, 4);
        }
    }
    if (pose.arms == ARMS_THROW && pose.armt < 200)
    {
        Ball(r, hand[0], 2, 2, look.magic, 160, 2);
    }
    if (pose.arms == ARMS_REACH && pose.grab)
    {
        Limb(r, hand[0], {hand[0].f + 6, hand[0].l, hand[0].h + 1}, 3, RAMP_GREY, 80);
    }

    // Head: face, helmet or hood, the back of the head.
    p3_t head{1, 0, headh};
    if (pose.arms == ARMS_FLINCH)
    {
        head.f -= 2;
    }
    Ball(r, head, headr, headr + 1, look.skin, 165);
    Ball(r, {head.f - headr / 2 - 1, 0, head.h}, headr, headr + 1, look.gear,
         look.headgear == HEAD_HAIR ? 90 : 120);
    int32_t eye = look.headgear == HEAD_VISOR ? RAMP_LAMPRED : RAMP_GREY;
    int32_t eyev = look.headgear == HEAD_VISOR ? 255 : 15;
    if (look.headgear == HEAD_VISOR)
    {
        Limb(r, {head.f + headr - 1, -headr + 1, head.h}, {head.f + headr - 1, headr - 1, head.h},
             2, eye, eyev);
    }
    else
    {
        for (int32_t side = -1; side <= 1; side += 2)
        {
            Ball(r, {head.f + headr - 1, side * (headr / 2), head.h}, 0, 0, robe ? look.magic : eye,
                 robe ? 250 : eyev);
        }
        Ball(r, {head.f + headr, 0, head.h - 2}, 0, 0, look.skin, 120);
    }
    switch (look.headgear)
    {
    case HEAD_HELMET:
    case HEAD_VISOR:
        Ball(r, {head.f, 0, head.h + headr / 2 + 1}, headr + 1, headr / 2 + 1, look.gear, 140);
        Limb(r, {head.f + headr, -headr, head.h + 1}, {head.f + headr, headr, head.h + 1}, 1,
             look.gear, 90);
        break;
    case HEAD_BERET:
        Ball(r, {head.f - 1, 1, head.h + headr - 1}, headr + 1, headr / 2, look.gear, 150);
        break;
    case HEAD_CAP:
        Ball(r, {head.f, 0, head.h + headr / 2 + 1}, headr, headr / 2, look.gear, 140);
        Limb(r, {head.f + headr - 1, 0, head.h + headr / 2},
             {head.f + headr + 3, 0, head.h + headr / 2}, 2, look.gear, 100);
        break;
    case HEAD_HOOD:
        Ball(r, {head.f - 2, 0, head.h + 1}, headr + 2, headr + 3, look.gear, 110);
        Ball(r, {head.f + headr / 2, 0, head.h - 1}, headr - 1, headr - 1, RAMP_GREY, 20, 2);
        for (int32_t side = -1; side <= 1; side += 2)
        {
            Ball(r, {head.f + headr, side * (headr / 2), head.h}, 0, 0, look.magic, 250, 3);
        }
        if (look.weapon == WEAPON_STAFF)
        {
            Limb(r, {head.f - 1, 0, head.h + headr}, {head.f - 4, 0, head.h + headr + 7}, 4,
                 look.gear, 120, 1);
        }
        break;
    case HEAD_HAIR:
        Ball(r, {head.f - 1, 0, head.h + headr / 2}, headr, headr / 2 + 1, look.gear, 100);
        break;
    default: // horns
        for (int32_t side = -1; side <= 1; side += 2)
        {
            Limb(r, {head.f, side * (headr - 1), head.h + headr - 1},
                 {head.f + 1, side * (headr + 3), head.h + headr + 4}, 3, RAMP_TAN, 210, 1);
        }
        break;
    }

    figurepoints_t points;
    points.chest = Project(r, {torsod / 2 + 1, 0, (hiph + sh) / 2});
    if (pose.flash)
    {
        if (pose.arms == ARMS_CAST)
        {
            points.glow = Project(r, {12, 0, sh + 6});
            points.glowsize = 3 + pose.armt * 3 / 256;
        }
        else if (pose.arms == ARMS_THROW)
        {
            points.hasmuzzle = false;
        }
        else if (weapon)
        {
            points.muzzle = Project(r, weapon1);
            points.hasmuzzle = true;
        }
    }
    else if (pose.arms == ARMS_CAST)
    {
        points.glow = Project(r, {11, 0, sh + 4});
        points.glowsize = 1 + pose.armt * 2 / 256;
    }

    if (pose.pool)
    {
        screen_t mid = Project(r, {0, 0, hiph});
        SpriteFillEllipse(s, mid.x, FLOOR - 1, 14, 2, RAMP_RED, 70, 10);
        SpriteFillEllipse(s, mid.x + 5, FLOOR - 1, 6, 1, RAMP_RED, 95, 10);
    }
    DrawRig(s, r);
    if (pose.wound)
    {
        for (int32_t i = 0; i < 5; i++)
        {
            int32_t x = points.chest.x + static_cast<int32_t>(MkHash(i, 0, 0xB1Du) % 7) - 3;
            int32_t y = points.chest.y + static_cast<int32_t>(MkHash(i, 1, 0xB1Du) % 7) - 3;
            s.Put(x, y, MkShade(RAMP_RED, 120 + i * 10));
        }
    }
    SpriteOutline(s, 3);
    if (points.hasmuzzle)
    {
        Flash(s, points.muzzle.x, points.muzzle.y, launcher ? 5 : 4, RAMP_FIRE);
    }
    if (points.glowsize > 0)
    {
        Flash(s, points.glow.x, points.glow.y, points.glowsize, look.magic);
    }
}

// ---------------------------------------------------------------------------------------------
// The other bodies.

void PaintRoboguard(MkSprite &s, const look_t &look, int32_t view16)
{
    rig_t r;
    SetView(r, view16);
    // Treads, hull, turret and its gun, as boxes of capsules.
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Limb(r, {-9, side * 7, 4}, {9, side * 7, 4}, 9, RAMP_GREY, 70);
        for (int32_t w = -8; w <= 8; w += 4)
        {
            Ball(r, {w, side * 9, 4}, 1, 1, RAMP_GREY, 120, 1);
        }
    }
    Limb(r, {0, 0, 10}, {0, 0, 24}, 14, look.ramp, 150, 11);
    Limb(r, {-2, 0, 26}, {2, 0, 26}, 9, look.ramp, 175);
    Limb(r, {5, -4, 27}, {5, 4, 27}, 2, RAMP_LAMPRED, 255);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Limb(r, {0, side * 9, 20}, {14, side * 9, 19}, 4, RAMP_GREY, 100);
        Ball(r, {15, side * 9, 19}, 1, 1, RAMP_GREY, 20, 1);
    }
    Limb(r, {-3, 3, 30}, {-4, 3, 38}, 1, RAMP_GREY, 140);
    Ball(r, {-4, 3, 38}, 1, 1, RAMP_LAMPAMBER, 255);
    DrawRig(s, r);
    SpriteOutline(s, 3);
}

void PaintCraftView(MkSprite &s, const look_t &look, int32_t view16)
{
    rig_t r;
    SetView(r, view16);
    // A flying wedge: hull, cockpit at the nose, engines glowing at the tail.
    Limb(r, {-12, 0, 30}, {12, 0, 30}, 10, look.ramp, 150, 5);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Limb(r, {-6, side * 4, 29}, {2, side * 18, 28}, 3, look.ramp, 120, 2);
        Ball(r, {-12, side * 3, 30}, 2, 2, look.magic, 250, -2);
    }
    Ball(r, {5, 0, 34}, 4, 3, look.trim, 200, 3);
    Limb(r, {12, -2, 28}, {17, -2, 28}, 2, RAMP_GREY, 60);
    DrawRig(s, r);
    SpriteOutline(s, 3);
    SpriteFillEllipse(s, BOX / 2, FLOOR - 1, 10, 1, RAMP_GREY, 20, 0);
}

void PaintDog(MkSprite &s, const look_t &look, int32_t view16, int32_t swing)
{
    rig_t r;
    SetView(r, view16);
    for (int32_t leg = 0; leg < 4; leg++)
    {
        int32_t f = leg < 2 ? 7 : -7;
        int32_t side = leg % 2 ? 1 : -1;
        int32_t step = ((leg == 0 || leg == 3) ? swing : -swing) * 4 / 256;
        Limb(r, {f, side * 3, 12}, {f + step, side * 3, 1}, 3, look.ramp, 110);
    }
    Limb(r, {-9, 0, 13}, {8, 0, 14}, 9, look.ramp, 150);
    Limb(r, {-9, 0, 14}, {-14, 0, 20 + swing * 2 / 256}, 2, look.ramp, 130);
    Limb(r, {9, 0, 15}, {12, 0, 19}, 6, look.ramp, 150);
    Ball(r, {13, 0, 20}, 4, 3, look.ramp, 160);
    Limb(r, {15, 0, 19}, {19, 0, 18}, 4, look.trim, 170);
    Ball(r, {20, 0, 18}, 1, 1, RAMP_GREY, 10, 1);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Ball(r, {15, side * 2, 21}, 0, 0, RAMP_GREY, 10, 2);
        Limb(r, {12, side * 3, 23}, {11, side * 4, 27}, 3, look.ramp, 100, 1);
    }
    DrawRig(s, r);
    SpriteOutline(s, 3);
}

void PaintSnake(MkSprite &s, const look_t &look, const mkshapepose_t &pose)
{
    // A ring of the great serpent, seen end on: armour plates over a pale belly, a ridge of
    // spines, slit eyes over the jaws. Glowing it burns in the fire's colours; dying it darkens
    // and sags.
    const int32_t cx = BOX / 2;
    const bool dying = pose.pose == MKPOSE_DIE || pose.pose == MKPOSE_DEAD;
    const bool glowing = pose.variant == 2;
    const bool open = pose.pose == MKPOSE_AIM || pose.pose == MKPOSE_FIRE || pose.variant == 1 ||
                      (dying && pose.frame % 2 == 1);
    const int32_t ramp = glowing ? RAMP_FIRE : look.ramp;
    const int32_t value = dying ? 110 - pose.frame * 12 : glowing ? 200 : 140;
    const int32_t cy = FLOOR - 22 + (dying ? 3 + pose.frame * 2 : 0);
    if (glowing)
    {
        SpriteFillEllipse(s, cx, cy, 27, 24, RAMP_FIRE, 130, 0);
    }
    // The spines along the back, behind the body.
    for (int32_t i = -3; i <= 3; i++)
    {
        const int32_t x = cx + i * 6;
        const int32_t top = cy - 24 + std::abs(i) * 2;
        int32_t xs[3] = {x - 3, x + 3, x + i};
        int32_t ys[3] = {cy - 12, cy - 12, top};
        SpriteFillPolygon(s, xs, ys, 3, glowing ? RAMP_GOLD : look.trim, 170, 40);
    }
    SpriteFillEllipse(s, cx, cy, 22, 19, ramp, value, 90);
    // Overlapping plates: darker arcs across the ring.
    for (int32_t band = 0; band < 3; band++)
    {
        const int32_t y = cy - 12 + band * 7;
        const int32_t half = 19 - std::abs(band - 1) * 3;
        SpriteLine(s, cx - half, y + 2, cx, y - 1, 1, ramp, value - 60);
        SpriteLine(s, cx, y - 1, cx + half, y + 2, 1, ramp, value - 60);
    }
    SpriteFillEllipse(s, cx, cy + 11, 13, 6, glowing ? RAMP_GOLD : look.trim, 190, 30);
    if (open)
    {
        // The jaws thrown wide: a red maw ringed by fangs, the tongue forked out.
        SpriteFillEllipse(s, cx, cy + 6, 13, 10, RAMP_RED, 50, 0);
        SpriteFillEllipse(s, cx, cy + 9, 8, 5, RAMP_RED, 20, 0);
        for (int32_t i = -3; i <= 3; i++)
        {
            int32_t uxs[3] = {cx + i * 3 - 2, cx + i * 3 + 2, cx + i * 3};
            int32_t uys[3] = {cy - 3, cy - 3, cy + 3};
            SpriteFillPolygon(s, uxs, uys, 3, RAMP_GREY, 240, 0);
            int32_t lxs[3] = {cx + i * 3 - 2, cx + i * 3 + 2, cx + i * 3};
            int32_t lys[3] = {cy + 15, cy + 15, cy + 10};
            SpriteFillPolygon(s, lxs, lys, 3, RAMP_GREY, 220, 0);
        }
        SpriteLine(s, cx, cy + 8, cx, cy + 18, 1, RAMP_MAGENTA, 200);
        SpriteLine(s, cx, cy + 18, cx - 3, cy + 21, 1, RAMP_MAGENTA, 200);
        SpriteLine(s, cx, cy + 18, cx + 3, cy + 21, 1, RAMP_MAGENTA, 200);
    }
    else
    {
        SpriteLine(s, cx - 13, cy + 6, cx, cy + 9, 1, ramp, 30);
        SpriteLine(s, cx, cy + 9, cx + 13, cy + 6, 1, ramp, 30);
        for (int32_t side = -1; side <= 1; side += 2)
        {
            int32_t xs[3] = {cx + side * 6, cx + side * 8, cx + side * 7};
            int32_t ys[3] = {cy + 7, cy + 7, cy + 12};
            SpriteFillPolygon(s, xs, ys, 3, RAMP_GREY, 230, 0);
        }
    }
    for (int32_t side = -1; side <= 1; side += 2)
    {
        const int32_t ex = cx + side * 9;
        const int32_t ey = cy - 5;
        SpriteFillEllipse(s, ex, ey, 4, 3, dying ? RAMP_GREY : look.magic, dying ? 70 : 255, 0);
        if (!dying)
        {
            SpriteLine(s, ex, ey - 2, ex, ey + 2, 1, RAMP_GREY, 10);
        }
    }
    SpriteOutline(s, 3);
    if (pose.pose == MKPOSE_FIRE)
    {
        Flash(s, cx, cy + 8, 5, look.magic);
    }
}

// The final boss: a war machine hovering on three jets, a dome with a red eye on its disc,
// a cannon on each side. It leans into its flight, its cannons glow as it aims and flash as it
// fires, and dying it tips, sinks and smokes until it lies wrecked on the floor.
void PaintHoverBoss(MkSprite &s, const look_t &look, const mkshapepose_t &pose, int32_t view16)
{
    const int32_t k = pose.frame, n = std::max<int32_t>(pose.frames, 1);
    const bool dying = pose.pose == MKPOSE_DIE || pose.pose == MKPOSE_DEAD;
    const bool aiming = pose.pose == MKPOSE_AIM || pose.pose == MKPOSE_FIRE;
    rig_t r;
    SetView(r, pose.views > 1 ? view16 : 2);
    int32_t h0 = 14;
    int32_t dark = 0;
    if (pose.pose == MKPOSE_WALK)
    {
        h0 += Sin256(k, n) * 2 / 256;
        SetFall(r, 24);
        r.pivot = h0 + 10;
    }
    if (pose.pose == MKPOSE_DIE)
    {
        h0 = 14 - (k + 1) * 12 / (n + 1);
        dark = (k + 1) * 60 / (n + 1);
        SetFall(r, (k + 1) * 150 / (n + 1));
        r.pivot = h0 + 10;
    }
    if (pose.pose == MKPOSE_DEAD)
    {
        h0 = 3;
        dark = 70;
        SetFall(r, 170);
        r.pivot = h0 + 6;
    }
    if (!dying)
    {
        SpriteFillEllipse(s, BOX / 2, FLOOR - 1, 21, 2, RAMP_GREY, 15, 0);
        // Three jets under the disc; their flames stretch as it flies.
        const int32_t flame = pose.pose == MKPOSE_WALK ? 9 + (k % 2) * 3 : 6;
        for (int32_t jet = 0; jet < 3; jet++)
        {
            const int32_t f = Cos256(jet, 3) * 15 / 256, l = Sin256(jet, 3) * 15 / 256;
            Limb(r, {f, l, h0 + 2}, {f, l, h0 + 2 - flame}, 6, RAMP_FIRE, 230, 1);
            Ball(r, {f, l, h0 + 3}, 4, 2, RAMP_GREY, 60);
        }
    }
    // The skirt, the disc and its rim lights.
    Ball(r, {0, 0, h0 + 5}, 31, 6, RAMP_GREY, 80 - dark);
    Ball(r, {0, 0, h0 + 11}, 29, 10, look.ramp, 160 - dark, 2);
    for (int32_t light = 0; light < 8; light++)
    {
        const int32_t f = Cos256(light, 8) * 26 / 256, l = Sin256(light, 8) * 26 / 256;
        Ball(r, {f, l, h0 + 10}, 1, 1, dying ? RAMP_GREY : RAMP_LAMPAMBER, dying ? 40 : 250, 8);
    }
    // The dome with its band of gold and the red eye in front.
    Ball(r, {0, 0, h0 + 25}, 15, 14, look.ramp, 185 - dark, 4);
    Limb(r, {0, -15, h0 + 20}, {0, 15, h0 + 20}, 4, look.trim, 170 - dark);
    Ball(r, {14, 0, h0 + 26}, 5, 3, dying ? RAMP_GREY : look.skin, dying ? 50 : 255, 12);
    // The cannons, one on each side.
    screen_t muzzle[2];
    for (int32_t side = 0; side < 2; side++)
    {
        const int32_t l = side == 0 ? -23 : 23;
        Limb(r, {-5, l, h0 + 13}, {8, l, h0 + 13}, 9, look.gear, 130 - dark);
        Limb(r, {5, l, h0 + 13}, {21, l, h0 + 13}, 5, RAMP_GREY, 110 - dark);
        muzzle[side] = Project(r, {22, l, h0 + 13});
        if (aiming)
        {
            const int32_t glow = 1 + (k + 1) * 2 / n;
            Ball(r, {22, l, h0 + 13}, glow, glow, look.magic, 250, 6);
        }
    }
    // The aerial, its tip blinking.
    Limb(r, {-7, 6, h0 + 36}, {-9, 7, h0 + 45}, 1, RAMP_GREY, 150 - dark);
    Ball(r, {-9, 7, h0 + 45}, 1, 1, dying ? RAMP_GREY : RAMP_LAMPRED, dying ? 40 : 255);
    DrawRig(s, r);
    SpriteOutline(s, 3);
    if (pose.pose == MKPOSE_FIRE)
    {
        for (const screen_t &m : muzzle)
        {
            Flash(s, m.x, m.y, 5, look.magic);
        }
    }
    if (dying)
    {
        // Sparks off the torn hull and smoke rising from it.
        for (int32_t i = 0; i < 8; i++)
        {
            const int32_t x = BOX / 2 + static_cast<int32_t>(MkHash(i, k, 0xB055u) % 41) - 20;
            const int32_t y = FLOOR - h0 - static_cast<int32_t>(MkHash(i, k + 7, 0xB055u) % 24);
            s.Put(x, y, MkShade(RAMP_FIRE, 200 + i * 6));
        }
        for (int32_t puff = 0; puff < 3; puff++)
        {
            const int32_t x = BOX / 2 - 6 + puff * 6 + (k % 3) - 1;
            const int32_t y = FLOOR - h0 - 32 - puff * 5 - k;
            SpriteFillEllipse(s, x, std::max(y, 4), 4 + puff, 3 + puff, RAMP_GREY, 90 - puff * 15,
                              20);
        }
    }
}

// The dark monk, drawn as three sprites at one spot that the view lays over one another: a
// great hovering robe (the body), the hooded head, shoulders and arms above it (the link part,
// which leads every turn and is thrown off at the death) and a pair of orbs circling its waist
// (the target part, that flares while the monk turns or attacks). Each piece keeps to its own
// band of the box, so the three read as one figure whichever is drawn first.
constexpr int32_t DMHOVER = 5;            // the hem floats this high
constexpr int32_t DMSHOULDER = 41;        // height of the shoulders
constexpr int32_t DMGLOW = RAMP_LAMPBLUE; // its eyes and the light it floats on

void PaintDarkmonkBody(MkSprite &s, const look_t &look, int32_t view16, int32_t phase)
{
    rig_t r;
    SetView(r, view16);
    // The robe darkens and burns as the monk is hurt.
    const int32_t robe = phase >= 3 ? RAMP_RED : look.ramp;
    const int32_t tone = phase >= 3 ? 80 : 120 - phase * 12;
    // The glow it floats on.
    Ball(r, {0, 0, 1}, 15, 2, DMGLOW, 120, -10000);
    // The bell of the robe, widest at the hem, with a darker back.
    Limb(r, {0, 0, DMSHOULDER - 3}, {0, 0, DMHOVER + 4}, 20, robe, tone, 38);
    Limb(r, {-4, 0, DMSHOULDER - 6}, {-6, 0, DMHOVER + 6}, 16, robe, tone - 40, 30);
    // The hem hangs in tatters.
    for (int32_t t = 0; t < 8; t++)
    {
        const int32_t a = t * 2 + 1;
        const int32_t f = Cos256(a, 16) * 17 / 256, l = Sin256(a, 16) * 17 / 256;
        const int32_t hang = 2 + static_cast<int32_t>(MkHash(t, phase, 0xD4Cu) % 3);
        Limb(r, {f, l, DMHOVER + 5}, {f + f / 8, l + l / 8, DMHOVER - hang + 2}, 5, robe, tone - 20,
             3);
    }
    // A golden stole down the front and a girdle, so its front and back tell apart.
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Limb(r, {10, side * 7, DMSHOULDER - 3}, {18, side * 2, DMHOVER + 5}, 3, look.trim, 190);
    }
    Band(r, DMSHOULDER - 16, 13, 11, 2, look.trim, 140);
    // The eye sewn on its breast.
    Ball(r, {12, 0, DMSHOULDER - 9}, 3, 2, DMGLOW, 235);
    // Wounds: seams of fire that spread with each phase.
    for (int32_t i = 0; i < phase * 6; i++)
    {
        const int32_t a = static_cast<int32_t>(MkHash(i, 3, 0xDA3u) % 16);
        const int32_t h = DMHOVER + 8 + static_cast<int32_t>(MkHash(i, 4, 0xDA3u) % 26);
        // On the robe's surface, which widens toward the hem.
        const int32_t w = 9 + (DMSHOULDER - 3 - h) * 9 / (DMSHOULDER - DMHOVER - 7);
        const int32_t f = Cos256(a, 16) * w / 256, l = Sin256(a, 16) * w / 256;
        Limb(r, {f, l, h}, {f, l + 2, h - 4}, 1, RAMP_FIRE, 245);
    }
    DrawRig(s, r);
    SpriteOutline(s, 3);
    if (phase >= 2)
    {
        // Flames lick up from the hem.
        for (int32_t i = 0; i < phase * 3; i++)
        {
            const int32_t x = BOX / 2 - 16 + static_cast<int32_t>(MkHash(i, phase, 0xF1Au) % 33);
            const int32_t y = FLOOR - DMHOVER - static_cast<int32_t>(MkHash(i, 9, 0xF1Au) % 6);
            SpriteLine(s, x, y, x + 1, y - 5 - phase, 1, RAMP_FIRE, 230);
        }
    }
}

void PaintDarkmonkLink(MkSprite &s, const look_t &look, int32_t view16, bool hurt, bool firing)
{
    rig_t r;
    SetView(r, view16);
    const int32_t sh = DMSHOULDER;
    // Broad shoulders under a mantle, with gilded bosses.
    Limb(r, {0, -12, sh}, {0, 12, sh}, 12, look.ramp, 130);
    Limb(r, {-3, 0, sh + 2}, {2, 0, sh - 8}, 16, look.ramp, 110);
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Ball(r, {0, side * 14, sh + 1}, 5, 4, look.trim, 200);
    }
    // Wide sleeves: hanging at rest, thrust forward with flaming hands to cast.
    for (int32_t side = -1; side <= 1; side += 2)
    {
        const p3_t shoulder{0, side * 13, sh - 1};
        const p3_t hand = firing ? p3_t{15, side * 7, sh + 3} : p3_t{3, side * 15, sh - 17};
        Limb(r, shoulder, hand, 7, look.ramp, 120, 10);
        Ball(r, hand, 3, 3, RAMP_GREY, 170);
    }
    // The hood, its mouth a black hollow with two eyes burning in it.
    const int32_t headh = sh + 11;
    Ball(r, {-1, 0, headh}, 9, 10, look.ramp, 140);
    Limb(r, {-3, 0, headh + 6}, {-8, 0, headh + 11}, 5, look.ramp, 120, 1);
    Ball(r, {5, 0, headh - 1}, 6, 7, RAMP_GREY, 8);
    const int32_t eyes = hurt ? RAMP_LAMPRED : DMGLOW;
    for (int32_t side = -1; side <= 1; side += 2)
    {
        Ball(r, {9, side * 3, headh}, 2, 1, eyes, 255);
    }
    if (hurt)
    {
        // Rage: a crown of horns breaks through the hood.
        for (int32_t side = -1; side <= 1; side += 2)
        {
            Limb(r, {0, side * 6, headh + 6}, {-2, side * 10, headh + 11}, 3, RAMP_TAN, 150, 1);
        }
    }
    DrawRig(s, r);
    SpriteOutline(s, 3);
    if (firing)
    {
        for (int32_t side = -1; side <= 1; side += 2)
        {
            const screen_t hand = Project(r, {15, side * 7, sh + 3});
            Flash(s, hand.x, hand.y, 3, hurt ? RAMP_LAMPRED : look.magic);
        }
    }
}

void PaintDarkmonkOrbs(MkSprite &s, const look_t &look, int32_t view16, bool busy)
{
    rig_t r;
    SetView(r, view16);
    const int32_t h = 24;
    const int32_t ramp = busy ? RAMP_LAMPRED : RAMP_MAGENTA;
    // Two orbs at its sides, a third behind it; each trails a ring of sparks.
    const p3_t orbs[3] = {{4, -24, h}, {4, 24, h}, {-22, 0, h + 4}};
    for (const p3_t &o : orbs)
    {
        Ball(r, o, 5, 5, ramp, busy ? 200 : 120);
        Ball(r, {o.f, o.l, o.h + 1}, 2, 2, busy ? RAMP_FIRE : DMGLOW, 255, 1);
    }
    DrawRig(s, r);
    for (const p3_t &o : orbs)
    {
        const screen_t c = Project(r, o);
        for (int32_t spark = 0; spark < (busy ? 6 : 3); spark++)
        {
            const int32_t a = spark * (busy ? 3 : 5) + view16;
            SpriteLine(s, c.x, c.y, c.x + Cos256(a, 16) * (busy ? 8 : 6) / 256,
                       c.y + Sin256(a, 16) * (busy ? 8 : 6) / 256, 1, busy ? RAMP_FIRE : look.trim,
                       busy ? 250 : 160);
        }
    }
    SpriteOutline(s, 2);
}

void PaintDarkmonk(MkSprite &s, const look_t &look, int32_t view16, int32_t piece)
{
    switch (piece)
    {
    case DM_LINKIDLE:
    case DM_LINKIDLEHURT:
    case DM_LINKFIRING:
    case DM_LINKFIRINGHURT:
        PaintDarkmonkLink(s, look, view16, piece == DM_LINKIDLEHURT || piece == DM_LINKFIRINGHURT,
                          piece == DM_LINKFIRING || piece == DM_LINKFIRINGHURT);
        return;
    case DM_TARGETIDLE:
    case DM_TARGETBUSY:
        PaintDarkmonkOrbs(s, look, view16, piece == DM_TARGETBUSY);
        return;
    default:
        PaintDarkmonkBody(s, look, view16, piece <= DM_BODY + 3 ? piece - DM_BODY : 0);
        return;
    }
}

// A figure's own missiles and blasts, in its colour: a blast grows and fades to smoke, a
// missile spins on its way; the patrol's net is a mesh that opens as it flies.
void PaintOwnedEffect(MkSprite &s, const mkshapepose_t &pose)
{
    const look_t &look = looks[pose.owner];
    int32_t k = pose.frame, n = std::max<int32_t>(pose.frames, 1);
    int32_t cx = BOX / 2, cy = BOX / 2;
    if (pose.blast)
    {
        int32_t grow = 4 + k * 24 / n;
        bool smoke = k * 3 > n * 2;
        for (int32_t puff = 0; puff < 6; puff++)
        {
            int32_t a = static_cast<int32_t>(MkHash(puff, 7, 0xB1A5u) % 16);
            int32_t x = cx + Cos256(a, 16) * grow / 2 / 256;
            int32_t y = cy + Sin256(a, 16) * grow / 2 / 256;
            SpriteFillEllipse(s, x, y, grow / 2 + 1, grow / 2, smoke ? RAMP_GREY : RAMP_FIRE,
                              smoke ? 150 - k * 60 / n : 230 - k * 80 / n, 60);
        }
        if (!smoke)
        {
            SpriteFillEllipse(s, cx, cy, grow / 3 + 1, grow / 3 + 1, RAMP_FIRE, 255, 0);
        }
        return;
    }
    if (pose.variant == 1)
    {
        // A saucer, tilting as it flies.
        look_t craft = looks[MKFIG_WALLOP];
        craft.ramp = look.ramp;
        PaintCraftView(s, craft, k * 4);
        return;
    }
    if (pose.owner == MKFIG_OVERPATROL)
    {
        int32_t w = 6 + k * 4;
        for (int32_t i = -2; i <= 2; i++)
        {
            SpriteLine(s, cx + i * w / 2, cy - w, cx + i * w / 3, cy + w, 1, look.magic, 200);
            SpriteLine(s, cx - w, cy + i * w / 2, cx + w, cy + i * w / 3, 1, look.magic, 180);
        }
        return;
    }
    int32_t ramp = look.magic == RAMP_GREY ? RAMP_FIRE : look.magic;
    SpriteLine(s, cx - 12, cy + 2, cx - 3, cy, 3, RAMP_GREY, 120);
    SpriteFillEllipse(s, cx, cy, 5, 5, ramp, 200, 60);
    for (int32_t spike = 0; spike < 4; spike++)
    {
        int32_t a = spike * 4 + k * 2;
        SpriteLine(s, cx, cy, cx + Cos256(a, 16) * 8 / 256, cy + Sin256(a, 16) * 8 / 256, 1, ramp,
                   250);
    }
    SpriteFillEllipse(s, cx, cy, 2, 2, ramp, 255, 0);
}
} // namespace

const std::vector<mkshapepose_t> &MkShapePoses()
{
    static const std::vector<mkshapepose_t> poses = BuildPoses();
    return poses;
}

bool MkPaintActorShape(MkSprite &s, const mkshapepose_t &pose)
{
    if (pose.figure == MKFIG_EFFECT && pose.owner != MKFIG_NONE && pose.owner != MKFIG_EFFECT &&
        pose.owner != MKFIG_GUN)
    {
        PaintOwnedEffect(s, pose);
        return true;
    }
    if (pose.pose == MKPOSE_NONE || pose.figure == MKFIG_NONE || pose.figure == MKFIG_EFFECT)
    {
        return false;
    }
    const look_t &look = looks[pose.figure];
    int32_t view16 = pose.views == 16 ? pose.view : pose.view * 2;
    int32_t k = pose.frame, n = std::max<int32_t>(pose.frames, 1);
    switch (look.body)
    {
    case BODY_ROBOT:
        PaintRoboguard(s, look, view16);
        return true;
    case BODY_CRAFT:
        PaintCraftView(s, look, view16);
        return true;
    case BODY_DOG:
        PaintDog(s, look, view16, pose.pose == MKPOSE_WALK ? Sin256(k, n) : 0);
        return true;
    case BODY_SNAKE:
        PaintSnake(s, look, pose);
        return true;
    case BODY_HOVER:
        PaintHoverBoss(s, look, pose, view16);
        return true;
    case BODY_NONE:
        return false;
    default:
        break;
    }
    if (look.body == BODY_DARKMONK)
    {
        PaintDarkmonk(s, look, view16, pose.variant);
        return true;
    }
    humanpose_t h;
    h.view16 = view16;
    switch (pose.pose)
    {
    case MKPOSE_STAND:
        h.arms = look.weapon == WEAPON_RIFLE ? ARMS_READY : ARMS_SWING;
        break;
    case MKPOSE_WALK:
        if (pose.views == 1)
        {
            h.view16 = 3; // one image for every angle: show the stride
        }
        h.swing = n == 1 ? 200 : Cos256(k * 4, n * 4) * 220 / 256;
        h.step = n == 1 ? 0 : Sin256(k * 4, n * 4);
        h.arms = ARMS_SWING;
        break;
    case MKPOSE_AIM:
    case MKPOSE_FIRE:
    {
        // A little turned, so the weapon shows beside the body.
        h.view16 = pose.views > 1 ? view16 : 2;
        bool launch = pose.variant == 1;
        bool fire = pose.pose == MKPOSE_FIRE;
        if (launch && look.launch == LAUNCH_THROW)
        {
            h.arms = ARMS_THROW;
            h.armt = n > 1 ? k * 256 / (n - 1) : 256;
        }
        else if (launch && look.launch == LAUNCH_CAST)
        {
            h.arms = ARMS_CAST;
            h.armt = n > 1 ? k * 256 / (n - 1) : 256;
        }
        else
        {
            h.arms = k == 0 && !fire && n > 2 ? ARMS_RAISE : ARMS_AIM;
        }
        h.launcher = IsPlayerFigure(pose.figure) && pose.variant == 2;
        h.flash = fire;
        break;
    }
    case MKPOSE_PAIN:
        h.view16 = pose.variant ? 15 : 1;
        h.arms = ARMS_FLINCH;
        h.fall = pose.variant ? 30 : 22;
        h.wound = !pose.lowgore;
        break;
    case MKPOSE_DIE:
        h.view16 = 4;
        h.arms = k * 2 < n ? ARMS_FLINCH : ARMS_LIMP;
        h.fall = (k + 1) * 240 / (n + 1);
        h.crouch = k * 120 / n;
        h.wound = !pose.lowgore;
        h.pool = !pose.lowgore && k * 3 >= n * 2;
        break;
    case MKPOSE_DEAD:
        h.view16 = 4;
        h.arms = ARMS_LIMP;
        h.fall = 256;
        h.wound = !pose.lowgore;
        h.pool = !pose.lowgore;
        break;
    case MKPOSE_HIDDEN:
        h.view16 = 2;
        h.crouch = 256;
        h.kneel = 200;
        h.arms = ARMS_TUCK;
        break;
    case MKPOSE_RISE:
        h.view16 = 2;
        h.crouch = 256 - (k + 1) * 200 / n;
        h.kneel = std::max(0, 230 - (k + 1) * 256 / n);
        h.fall = std::max(0, 180 - (k + 1) * 256 / n);
        h.arms = ARMS_TUCK;
        break;
    case MKPOSE_ROLL:
        h.view16 = pose.variant ? 12 : 4;
        h.crouch = 256;
        h.arms = ARMS_TUCK;
        h.kneel = 100;
        h.pivot = look.height * 3 / 10;
        h.sink = -2;
        h.fall = (k * 1024 / std::max(n, 1)) % 1024;
        break;
    case MKPOSE_THEFT:
        h.arms = ARMS_REACH;
        h.grab = k > 0;
        h.swing = 120;
        break;
    case MKPOSE_BEG:
        h.view16 = 2;
        h.kneel = pose.variant == 1 ? 120 + k * 100 : 256;
        h.arms = ARMS_UP;
        h.sink = pose.variant == 1 ? 0 : (k % 2);
        break;
    case MKPOSE_SINK:
        h.sink = (k + 1) * look.height / (n + 1);
        h.arms = ARMS_CAST;
        h.armt = 256;
        break;
    default:
        break;
    }
    PaintHumanoid(s, look, h);
    if (pose.pose == MKPOSE_SINK)
    {
        SpriteFillEllipse(s, BOX / 2, FLOOR - 1, 16, 2, RAMP_GREY, 10, 0);
    }
    return true;
}

void MkPaintFigure(MkSprite &s, int32_t ramp, bool robe, int32_t height, int32_t view8,
                   bool flailing)
{
    look_t look = looks[MKFIG_LOWGUARD];
    look.body = robe ? BODY_ROBE : BODY_SOLDIER;
    look.height = height;
    look.ramp = ramp;
    look.gear = ramp;
    look.headgear = robe ? HEAD_HOOD : HEAD_CAP;
    look.weapon = flailing ? WEAPON_NONE : (robe ? WEAPON_NONE : WEAPON_PISTOL);
    humanpose_t h;
    h.view16 = view8 * 2;
    h.arms = flailing ? ARMS_FLINCH : ARMS_SWING;
    h.swing = flailing ? Sin256(view8, 8) : 0;
    PaintHumanoid(s, look, h);
}

void MkPaintPlayerFigure(MkSprite &s, int32_t character, int32_t uniformramp)
{
    look_t look = looks[MKFIG_PLAYER0 + std::clamp<int32_t>(character, 0, 4)];
    look.ramp = uniformramp;
    humanpose_t h;
    // A little turned, so the pistol shows beside the body.
    h.view16 = 1;
    h.arms = ARMS_SWING;
    PaintHumanoid(s, look, h);
}
