#pragma once
// The actors' sprites: which figure and pose every shape number shows, read off the state
// tables, and the painters that draw those poses.
#include <cstdint>
#include <vector>

#include "mk_shape.h"

enum mkfigure_t : uint8_t
{
    MKFIG_NONE,
    MKFIG_LOWGUARD,
    MKFIG_HIGHGUARD,
    MKFIG_OVERPATROL,
    MKFIG_STRIKEGUARD,
    MKFIG_BLITZGUARD,
    MKFIG_VEXIL,
    MKFIG_DEATHMONK,
    MKFIG_FIREMONK,
    MKFIG_ROBOGUARD,
    MKFIG_CORVEL,
    MKFIG_DRAVOS,
    MKFIG_DARKMONK,
    MKFIG_ROBOBOSS,
    MKFIG_SNAKE,
    MKFIG_GUN,
    MKFIG_WALLOP,
    MKFIG_PLAYER0, // five characters, each its own colour
    MKFIG_PLAYER4 = MKFIG_PLAYER0 + 4,
    MKFIG_DOG,
    MKFIG_COLLECTOR,
    MKFIG_EFFECT, // explosions, projectiles, debris: drawn by the effect painters
    NUMMKFIGURES
};

enum mkpose_t : uint8_t
{
    MKPOSE_NONE,
    MKPOSE_STAND,
    MKPOSE_WALK,   // frame k of n of the stride
    MKPOSE_AIM,    // an attack frame without the shot
    MKPOSE_FIRE,   // the frame whose think shoots or launches: muzzle flash
    MKPOSE_PAIN,   // variant 0 or 1
    MKPOSE_DIE,    // frame k of n of the fall
    MKPOSE_DEAD,   // the corpse on the floor
    MKPOSE_HIDDEN, // crouched in hiding
    MKPOSE_RISE,   // getting up, frame k of n
    MKPOSE_ROLL,   // variant 0 or 1 for the side
    MKPOSE_THEFT,
    MKPOSE_BEG,
    MKPOSE_SINK, // sinking into the floor, frame k of n
    MKPOSE_EFFECT,
    NUMMKPOSES
};

struct mkshapepose_t
{
    uint8_t figure = MKFIG_NONE;
    uint8_t pose = MKPOSE_NONE;
    uint8_t frame = 0;  // place in its chain
    uint8_t frames = 1; // length of its chain
    uint8_t view = 0;   // rotation view, 0 seen from the front, counter-clockwise
    uint8_t views = 1;  // 1, 8 or 16
    uint8_t variant = 0;
    bool lowgore = false;
    uint8_t owner = MKFIG_NONE; // effects: the figure whose states they belong to
    bool blast = false;         // effects: an explosion rather than a flying thing
    bool filler = false;        // a shape no state reaches, inside a figure's run of shapes
};

// One entry per shape number 0..MKSPRITECOUNT-1, derived from `states` and `classstates`.
const std::vector<mkshapepose_t> &MkShapePoses();

// Paints the pose of an actor shape into an empty 64 box; false when the shape shows none
// (effects and shapes no actor state reaches).
bool MkPaintActorShape(MkSprite &s, const mkshapepose_t &pose);

// A figure of no particular class standing in view 0..7: shapes no state reaches, and the
// burning figure, which throws its arms up when `flailing`.
void MkPaintFigure(MkSprite &s, int32_t ramp, bool robe, int32_t height, int32_t view8,
                   bool flailing);

// A player character standing, seen from the front, its uniform in the given ramp.
void MkPaintPlayerFigure(MkSprite &s, int32_t character, int32_t uniformramp);
