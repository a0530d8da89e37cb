// The dispatch table of the thinks, in the order of think_t.
#include "actors/kv_thinks.h"

#include "actors/kv_actor.h"
#include "actors/kv_boss.h"
#include "actors/kv_collector.h"
#include "actors/kv_damage.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_weapon.h"

// The think byte of a state_t is an index into this array, so each function's position is its id:
// MoveActor is 1, T_RollEnd 2, T_Stand 3. A line put in or taken out in the middle shifts the ids
// of all functions below it, so think_t has to change at the same place. Entry 0 is null and
// stands for no think, so an entry must be tested before it is called. The index is eight bits
// wide, which leaves room for ids 0 to 255.
thinkfunction_t thinkfunctions[] = {
    nullptr,
    MoveActor,
    T_RollEnd,
    T_Stand,
    T_Path,
    T_Pursue,
    T_Shoot,
    T_BurstRepeat,
    T_LaunchAttack,
    T_MoveOnly,
    T_StealWeapon,
    T_DrainLife,
    T_RoboPatrol,
    T_TurnToFire,
    T_TurnToPath,
    T_Stagger,
    T_PlayDead,
    T_FakeDeath,
    T_LowGoreMove,
    T_GibBurst,
    T_BossBurst,
    T_DeathEnd,
    T_Smolder,
    T_LevelEndTimer,
    T_ElevatorDisk,
    T_FlyProjectile,
    T_FlamewallPiece,
    T_Particle,
    T_WallGibSlide,
    T_BlastGenerator,
    T_GibFountain,
    T_DeathSound,
    T_AmbientEmitter,
    T_ScreenSplat,
    T_Hazard,
    T_Spring,
    T_RisingColumn,
    T_FloorColumn,
    T_GasGrate,
    T_BoulderDropper,
    T_BoulderFall,
    T_BoulderRoll,
    T_Pillar,
    T_WallFireShoot,
    T_GunLook,
    T_GunShoot,
    T_FourWayGunLook,
    T_FourWayGunShoot,
    T_CorvelChase,
    T_CorvelEmerge,
    T_CorvelHidden,
    T_CorvelSpears,
    T_DravosChase,
    T_DravosHit,
    T_DravosTurnLeft,
    T_DravosTurnRight,
    T_DravosVolleyCheck,
    T_DravosMissile,
    T_DravosDeath,
    T_DarkmonkChase,
    T_DarkmonkAim,
    T_DarkmonkMissiles,
    T_DarkmonkFireballs,
    T_DarkmonkRam,
    T_DarkmonkDeath,
    T_DarkmonkPartBounce,
    T_ZEKsaucerFly,
    T_RobobossChase,
    T_RobobossAttack,
    T_RobobossAbsorb,
    T_RobobossShoot,
    T_RobobossCharge,
    T_SnakeGenerator,
    T_SnakeHeadPath,
    T_SnakeHeadArrows,
    T_SnakeHeadFight,
    T_SnakeSegment,
    T_SnakeDeath,
    T_BossDefeated,
    T_CollectorWander,
    T_CollectorSeekDoor,
    T_Explosion,
    T_Player,
    T_DeadWait,
    T_Tag,
    T_Respawned,
    T_Attack,
    T_BatBlast,
    T_KnifeAttack,
    T_DogScratch,
    T_DogLick,
};
// The array takes its length from its list, so a forgotten or surplus line fails here. Two swapped
// lines keep the count and still compile, so the order has to be checked by hand.
static_assert(sizeof(thinkfunctions) / sizeof(thinkfunctions[0]) == NUMTHINKS,
              "one function or none for every think id");
