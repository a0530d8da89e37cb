#pragma once
// The state tables: every frame of every actor as constant data. A state's index in `states`
// is its slot, the number saved games store for it, so the numbering below never changes.
#include <cstdint>

#include "actors/kv_thinks.h"

struct state_t
{
    uint8_t rotate;    // 0 one image, 1 eight views, 16 sixteen views
    int16_t shapenum;  // counted from lump "SHAPSTRT"; -1 draws nothing
    int16_t tictime;   // half tics: the actor stays tictime >> 1 further tics
    uint8_t think;     // think_t
    uint8_t condition; // bits read by the thinks
    int16_t slot;      // index of this record in its own table
    int16_t next;      // slot of the state that follows in the same table, -1 none
};

constexpr int32_t NUMSTATES = 1232;
extern const state_t states[NUMSTATES];

// The state after `state`, found in the table `state` belongs to; null for none.
inline const state_t *NextState(const state_t *state)
{
    if (state->next < 0)
    {
        return nullptr;
    }
    return state - state->slot + state->next;
}

// Shape numbers are lumps counted from "SHAPSTRT"; the view takes only lumps strictly between
// "SHAPSTRT" and "SHAPSTOP", so the sample data must hold SPRITESHAPECOUNT - 1 sprite lumps.
constexpr int32_t FIRSTSPRITESHAPE = 1;
// The particle pictures run on their own, 10 looks of 12 pictures, up to 2679; after them come
// the statics that would otherwise share numbers with actor frames.
constexpr int32_t SPRITESHAPECOUNT = 2889; // "SHAPSTOP" - "SHAPSTRT"
constexpr int32_t LASTSPRITESHAPE = SPRITESHAPECOUNT - 1;
// The screen splat's shapes count from this lump of the sprite range instead (the overlay).
constexpr int32_t SCREENSPLATSHAPEBASE = 667;
// Largest shapedelta each kind of actor is drawn with.
constexpr int32_t MAXPLAYERSHAPEDELTA = 4 * 86;   // character 4
constexpr int32_t MAXPARTICLESHAPEDELTA = 9 * 12; // particle kind 9
constexpr int32_t MAXDARKMONKSHAPEDELTA = 3 * 16; // damage phase 3

// Slots the code names: chain starts and the frames other code enters directly.
enum statenum_t : int16_t
{
    S_LOWGUARD_STAND = 0,
    S_LOWGUARD_PATH = 4,
    S_LOWGUARD_PAIN1 = 5,
    S_LOWGUARD_PAIN2 = 6,
    S_LOWGUARD_ATTACK = 10,
    S_LOWGUARD_CHASE = 14,
    S_LOWGUARD_DIE = 19,
    S_LOWGUARD_CRUSHED = 21,
    S_LOWGUARD_HIDDEN = 22,
    S_LOWGUARD_RISE = 26,
    S_HIGHGUARD_STAND = 27,
    S_HIGHGUARD_PATH = 31,
    S_HIGHGUARD_PAIN1 = 32,
    S_HIGHGUARD_PAIN2 = 33,
    S_HIGHGUARD_ATTACK = 37,
    S_HIGHGUARD_CHASE = 41,
    S_HIGHGUARD_DIE = 47,
    S_HIGHGUARD_CRUSHED = 49,
    S_STRIKEGUARD_STAND = 50,
    S_STRIKEGUARD_PATH = 54,
    S_STRIKEGUARD_PAIN1 = 55,
    S_STRIKEGUARD_PAIN2 = 56,
    S_STRIKEGUARD_ATTACK = 60,
    S_STRIKEGUARD_WAIT = 61,
    S_STRIKEGUARD_ROLLLEFT = 67,
    S_STRIKEGUARD_ROLLRIGHT = 73,
    S_STRIKEGUARD_CHASE = 77,
    S_STRIKEGUARD_DIE = 84,
    S_STRIKEGUARD_CRUSHED = 86,
    S_BLITZGUARD_STAND = 87,
    S_BLITZGUARD_PATH = 91,
    S_BLITZGUARD_PAIN1 = 92,
    S_BLITZGUARD_PAIN2 = 93,
    S_BLITZGUARD_ATTACK = 97,
    S_BLITZGUARD_RISE = 100,
    S_BLITZGUARD_THEFT = 104,
    S_BLITZGUARD_CHASE = 108,
    S_BLITZGUARD_DIE = 114,
    S_BLITZGUARD_CRUSHED = 116,
    S_BLITZGUARD_BEG = 117,
    S_BLITZGUARD_BEGLOOP = 119,
    S_BLITZGUARD_BEGDIE = 123,
    S_BLITZGUARD_FAKEDEAD = 130,
    S_BLITZGUARD_COLLAPSE = 133,
    S_BLITZGUARD_GROUNDDIE = 134,
    S_BLITZGUARD_GROUNDLIE = 135,
    S_VEXIL_STAND = 136,
    S_VEXIL_PATH = 140,
    S_VEXIL_CHASE = 144,
    S_VEXIL_PAIN1 = 145,
    S_VEXIL_PAIN2 = 146,
    S_VEXIL_ATTACK = 150,
    S_VEXIL_GRENADE = 158,
    S_GRENADE_FLIGHT = 165,
    S_GRENADE_LASTFALL = 166,
    S_GRENADE_FALL = 177,
    S_VEXIL_DIE = 182,
    S_VEXIL_CRUSHED = 184,
    S_ROBOGUARD_STAND = 185,
    S_ROBOGUARD_PATH = 186,
    S_ROBOGUARD_ATTACK = 187,
    S_SHURIKEN_FLIGHT = 194,
    S_ROBOGUARD_PAIN1 = 195,
    S_ROBOGUARD_PAIN2 = 196,
    S_ROBOGUARD_DIE = 206,
    S_ROBOGUARD_TURNTOFIRE = 207,
    S_ROBOGUARD_TURNTOPATH = 208,
    S_ROBOGUARD_WAIT = 209,
    S_EXPLOSIONSMALL = 219, // low-memory substitute
    S_EXPLOSION = 239,
    S_MINEEXPLOSION = 259,
    S_BIGEXPLOSION = 284,
    S_SPINBLADE_FLOOR = 300,
    S_FIREJET_FLOOR = 323,
    S_RISINGCOLUMN = 337,
    S_SPEAR_FLOOR = 353,
    S_PILLAR = 354, // the first of three looks
    S_WALLFIRESHOOTER = 357,
    S_GASGRATE_IDLE = 358,
    S_WALLFIRE_FLIGHT = 360,
    S_WALLFIRE_SPLASH = 365,
    S_HAZARDPUFF = 369,
    S_GUNSMOKE = 377,
    S_BLOODPUFF = 385,
    S_SPARKS1 = 389,
    S_SPARKS2 = 393,
    S_PARTICLE = 396, // shapedelta = kind x 12 picks the look
    S_PARTICLESPLAT = 404,
    S_PIECE2 = 408, // particle kind 12
    S_BURNDEATH_END = 409,
    S_BURNDEATH = 456,
    S_SPRING_REST = 457,
    S_SPRING_LAUNCH = 460,
    S_SPRING_BOUNCE = 465,
    S_PLAYER_WALK = 469,
    S_PLAYER_BULLETHOLD = 470,
    S_PLAYER_BULLETFIRE = 471,
    S_PLAYER_MISSILEHOLD = 472,
    S_PLAYER_MISSILEFIRE = 473,
    S_PLAYER_BATBLAST = 474,
    S_PLAYER_TAG = 475,
    S_PLAYER_FALLEN = 476,
    S_PLAYER_DEATHFALL = 481,
    S_GODBALL = 485,
    S_GIBPILE = 486,
    S_GIBDEATH = 497,
    S_PLAYER_STAND = 498,
    S_PLAYER_KNIFE = 499,
    S_BLASTGENERATOR = 500,
    S_REMOVE = 501,
    S_GIBFOUNTAIN = 502,
    S_BONEPIECE = 503, // particle kind 11
    S_DEATHBURSTPIECE = 504,
    S_DISINTEGRATE_END = 505,
    S_DISINTEGRATE = 512,
    S_COLLECTOR_WANDER = 520,
    S_COLLECTOR_DOOR = 528,
    S_COLLECTOR_GLUMWANDER = 535,
    S_COLLECTOR_GLUMDOOR = 542,
    S_COLLECTOR_TOUCH = 550,
    S_LEVELENDTIMER = 552,
    S_PLAYER_GIBDEATH = 553,
    S_PLAYER_DEADINVISIBLE = 565,
    S_PLAYER_DEADBURNT = 566,
    S_PLAYER_DEADGIBBED = 567,
    S_PLAYER_DEADFALLEN = 568,
    S_SCREENSPLAT = 571,
    S_SMOLDER = 580,
    S_PLAYER_MATERIALISE = 589,
    S_POWERUPFLASH = 597,
    S_RESPAWNFLASH = 603,
    S_PATHDISK = 604,
    S_ELEVATORDISK = 605,
    S_PLAYERMISSILE = 607,
    S_BATBLAST = 608,
    S_AMBIENTEMITTER = 609,
    S_STAFFBOLT = 614,
    S_WALLGIB = 618,
    S_MASTERDISK = 619,
    S_BIGSHURIKEN_FLIGHT = 623,
    S_BIGSHURIKEN_HIT = 626,
    S_OVERPATROL_STAND = 638,
    S_OVERPATROL_PATH = 642,
    S_OVERPATROL_PAIN1 = 643,
    S_OVERPATROL_PAIN2 = 644,
    S_OVERPATROL_ATTACK = 648,
    S_OVERPATROL_NET = 653,
    S_NET_FLIGHT = 657,
    S_OVERPATROL_CHASE = 661,
    S_OVERPATROL_DIE = 667,
    S_OVERPATROL_CRUSHED = 669,
    S_DEATHMONK_STAND = 670,
    S_DEATHMONK_PATH = 674,
    S_DEATHMONK_PAIN1 = 675,
    S_DEATHMONK_PAIN2 = 676,
    S_DEATHMONK_DRAINEND = 678,
    S_DEATHMONK_DRAIN = 682,
    S_DEATHMONK_CHASE = 686,
    S_DEATHMONK_DIE = 691,
    S_DEATHMONK_CRUSHED = 693,
    S_FIREMONK_STAND = 694,
    S_FIREMONK_PATH = 698,
    S_FIREMONK_PAIN1 = 699,
    S_FIREMONK_PAIN2 = 700,
    S_FIREMONK_ATTACK = 707,
    S_FIREBALL_FLIGHT = 714,
    S_FIREMONK_CHASE = 718,
    S_FIREMONK_DIE = 729,
    S_FIREMONK_CRUSHED = 731,
    S_WALLOP_STAND = 732,
    S_WALLOP_PATH = 733,
    S_WALLOP_ATTACK = 734,
    S_WALLOP_PAIN = 735,
    S_WALLOP_TURNTOFIRE = 736,
    S_WALLOP_TURNTOPATH = 737,
    S_WALLOP_WAIT = 738,
    S_CORVEL_STAND = 739,
    S_CORVEL_CHASE = 743,
    S_CORVEL_RISEN = 744, // T_CorvelEmerge
    S_CORVEL_EMERGE = 751,
    S_CORVEL_HIDDEN = 752,
    S_CORVEL_SINK = 760,
    S_CORVEL_PAIN1 = 761,
    S_CORVEL_PAIN2 = 762,
    S_CORVEL_ATTACK = 766,
    S_CORVEL_ATTACK2 = 770,
    S_CORVEL_SUMMON = 775,
    S_SUMMONEDSPEAR = 791,
    S_CORVEL_DIE = 804,
    S_DRAVOS_STAND = 805,
    S_DRAVOS_CHASE = 806,
    S_DRAVOS_TURNLEFT = 807,
    S_DRAVOS_TURNRIGHT = 808,
    S_DRAVOS_VOLLEY = 819,
    S_DRAVOS_HIT = 820,
    S_MINE = 824,
    S_MISSILE = 828,
    S_DRAVOS_DIE = 832,
    S_DRAVOS_EXPLODE = 847,
    S_ROBOBOSS_STAND = 848,
    S_ROBOBOSS_ATTACKCHOICE = 849,
    S_ROBOBOSS_CHASE = 851,
    S_ROBOBOSS_ABSORB = 852,
    S_ROBOBOSS_FARVOLLEY = 863,
    S_ROBOBOSS_FARSHOT = 873,
    S_ROBOBOSS_NEARSHOT = 882,
    S_ROBOBOSS_CHARGE = 892,
    S_ROBOBOSS_STAFFANSWER = 911,
    S_ROBOBOSS_SEEKERANSWER = 920,
    S_ROBOBOSS_FIREBOMBANSWER = 928,
    S_ROBOBOSS_FLAMEANSWER = 934,
    S_ROBOBOSS_VOLLEYFLIGHT = 935,
    S_ROBOBOSS_FARFLIGHT = 939,
    S_ROBOBOSS_NEARFLIGHT = 941,
    S_ROBOBOSS_SEEKERFLIGHT = 943,
    S_ROBOBOSS_FLAMEFLIGHT = 947,
    S_SNAKESPIT_FLIGHT = 951,
    S_SNAKESPIT_SPLASH = 955,
    S_ROBOBOSS_DIE = 980,
    S_SNAKEGEN_LONG = 981,
    S_SNAKEGEN_SHORT = 982,
    S_SNAKEHEAD_PATH = 983,
    S_SNAKEHEAD_ARROWS = 984,
    S_SNAKEHEAD_FIGHT = 985,
    S_SNAKESEGMENT = 986,
    S_SNAKEHEAD_GLOW = 987,
    S_SNAKESEGMENT_GLOW = 988,
    S_SNAKEHEAD_HIT = 989,
    S_SNAKESEGMENT_HIT = 990,
    S_SNAKEHEAD_SPIT = 991,
    S_SNAKEHEAD_OPEN = 992,
    S_SNAKE_DEATHLOOP = 994,
    S_SNAKE_DYING = 995,
    S_SNAKE_FINALBLAST = 1017,
    S_DARKMONK_STAND = 1019,
    S_DARKMONK_LINKIDLE1 = 1020,
    S_DARKMONK_CHASE = 1021,
    S_DARKMONK_LINKIDLE0 = 1022,
    S_DARKMONK_AIM = 1023,
    S_DARKMONK_MISSILES = 1024,
    S_DARKMONK_FIREBALLS = 1025,
    S_DARKMONK_TARGETIDLE = 1026,
    S_DARKMONK_RAM = 1027,
    S_DARKMONK_TARGETBUSY = 1028,
    S_DARKMONK_TARGETRAM = 1029,
    S_DARKMONK_LINKFIRING0 = 1030,
    S_DARKMONK_LINKFIRING1 = 1031,
    S_DARKMONK_SAUCER = 1035,
    S_DARKMONK_DEATH = 1036,
    S_DARKMONK_DYING = 1037,
    S_DARKMONK_LINKTHROWN = 1038,
    S_DARKMONK_LINKBURST = 1050,
    S_DARKMONK_FIREBALL = 1054,
    S_SPINBLADE_CEILING = 1076,
    S_BLADE_FLOOR = 1092,
    S_BLADE_CEILING = 1108,
    S_FIREJET_CEILING = 1131,
    S_FLOORCOLUMN = 1145,
    S_SPEAR_CEILING = 1161,
    S_BOULDER_LAND = 1162,
    S_BOULDER_FALL = 1166,
    S_BOULDER_ROLL = 1174,
    S_BOULDER_CRUMBLE = 1179,
    S_BOULDER_SINK = 1188,
    S_FLATTENED = 1189,
    S_GASGRATE_WORKING = 1190,
    S_BOULDERDROPPER = 1191,
    S_GUN_SHOOT = 1192,
    S_GUN_OPEN = 1193,
    S_GUN_LOOK = 1194,
    S_GUN_CLOSE = 1197,
    S_GUN_DIE = 1203,
    S_FOURWAYGUN_LOOK = 1204,
    S_FOURWAYGUN_FIRE = 1205,
    S_FOURWAYGUN_DIE = 1206,
    S_FLAMEWALL_FLIGHT = 1207,
    S_FLAMEWALL_FLAME = 1222,
    S_DOG_STAND = 1226,
    S_DOG_REST = 1227,
    S_DOG_LICK = 1228,
    S_DOG_SCRATCH = 1229,
    S_DOG_ATTACK = 1230,
};

// Kinds of `classstates`; 5 and 8 are empty for every class.
enum statekind_t : int32_t
{
    SK_STAND,
    SK_PATH,
    SK_PAIN1,
    SK_PAIN2,
    SK_CHASE,
    SK_UNUSED5,
    SK_ATTACK,
    SK_DIE,
    SK_UNUSED8,
    SK_ALTDIE,
    SK_CRUSHED,
    NUMSTATEKINDS
};

constexpr int32_t CLASSSTATEFIRST = 2;    // lowguard
constexpr int32_t CLASSSTATECLASSES = 16; // lowguard .. wallop
constexpr int32_t NUMDIFFICULTIES = 4;
constexpr int32_t HITPOINTCLASSES = 18; // inerttype .. wallop
constexpr int32_t SOUNDCLASSES = 48;
constexpr int32_t NUMCLASSSOUNDS = 5;
constexpr int32_t LOWGORECLASSES = 8;

enum classsound_t : int32_t
{
    CSND_AMBIENT,
    CSND_SIGHT,
    CSND_FIRE,
    CSND_PAIN,
    CSND_DEATH
};

// Slot numbers, -1 for none, read as classstates[kind][class - 2].
extern const int16_t classstates[NUMSTATEKINDS][CLASSSTATECLASSES];
extern const int32_t starthitpoints[NUMDIFFICULTIES][HITPOINTCLASSES];
extern const int16_t classsounds[SOUNDCLASSES][NUMCLASSSOUNDS];
extern const uint8_t lowgoreshapedelta[LOWGORECLASSES];

// Bounded lookups: a kind, class or column outside the tables gives none (null, 0).
const state_t *ClassState(int32_t kind, int32_t obclass);
int32_t ClassSound(int32_t obclass, int32_t column);
int32_t LowGoreShapeDelta(int32_t obclass);
