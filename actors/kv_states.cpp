// The state tables as constant data, and their bounded lookups.
#include "actors/kv_states.h"

#include "play/kv_sound.h"

// Each line: rotate, shape, tic time, think, condition, slot, next slot. Within a chain the last
// frame comes first; the slot column must equal the line's position (checked below).
constexpr state_t states[NUMSTATES] = {
    // lowguard
    {1, 5, 0, TH_Stand, 0x00, 0, 0},        // lowguard stand
    {1, 37, 12, TH_Path, 0x00, 1, 4},       // lowguard path 4
    {1, 29, 12, TH_Path, 0x01, 2, 1},       // lowguard path 3
    {1, 21, 12, TH_Path, 0x00, 3, 2},       // lowguard path 2
    {1, 13, 12, TH_Path, 0x01, 4, 3},       // lowguard path 1
    {0, 45, 0, TH_Stagger, 0x00, 5, 5},     // lowguard pain 1
    {0, 46, 0, TH_Stagger, 0x00, 6, 6},     // lowguard pain 2
    {0, 4, 8, TH_MoveActor, 0x00, 7, 14},   // lowguard attack 4
    {0, 3, 5, TH_Shoot, 0x00, 8, 7},        // lowguard attack 3
    {0, 2, 20, TH_MoveActor, 0x00, 9, 8},   // lowguard attack 2
    {0, 1, 6, TH_MoveActor, 0x00, 10, 9},   // lowguard attack 1
    {1, 37, 12, TH_Pursue, 0x00, 11, 14},   // lowguard chase 4
    {1, 29, 12, TH_Pursue, 0x01, 12, 11},   // lowguard chase 3
    {1, 21, 12, TH_Pursue, 0x00, 13, 12},   // lowguard chase 2
    {1, 13, 12, TH_Pursue, 0x01, 14, 13},   // lowguard chase 1
    {0, 51, 0, TH_Stagger, 0x00, 15, 15},   // lowguard die 5
    {0, 50, 8, TH_Stagger, 0x00, 16, 15},   // lowguard die 4
    {0, 49, 8, TH_Stagger, 0x00, 17, 16},   // lowguard die 3
    {0, 48, 8, TH_Stagger, 0x00, 18, 17},   // lowguard die 2
    {0, 47, 15, TH_Stagger, 0x00, 19, 18},  // lowguard die 1
    {0, 49, 2, TH_NONE, 0x00, 20, 15},      // lowguard crushed 2
    {0, 47, 2, TH_NONE, 0x00, 21, 20},      // lowguard crushed 1
    {0, 59, 0, TH_Stand, 0x00, 22, 22},     // lowguard hidden start
    {0, 63, 6, TH_MoveActor, 0x00, 23, 14}, // lowguard getting up 4
    {0, 62, 6, TH_MoveActor, 0x00, 24, 23}, // lowguard getting up 3
    {0, 61, 6, TH_MoveActor, 0x00, 25, 24}, // lowguard getting up 2
    {0, 60, 6, TH_MoveActor, 0x00, 26, 25}, // lowguard getting up 1
    // highguard
    {1, 68, 0, TH_Stand, 0x00, 27, 27},       // highguard stand
    {1, 100, 12, TH_Path, 0x00, 28, 31},      // highguard path 4
    {1, 92, 12, TH_Path, 0x01, 29, 28},       // highguard path 3
    {1, 84, 12, TH_Path, 0x00, 30, 29},       // highguard path 2
    {1, 76, 12, TH_Path, 0x01, 31, 30},       // highguard path 1
    {0, 108, 0, TH_Stagger, 0x00, 32, 32},    // highguard pain 1
    {0, 109, 0, TH_Stagger, 0x00, 33, 33},    // highguard pain 2
    {0, 67, 3, TH_BurstRepeat, 0x00, 34, 35}, // highguard attack 4
    {0, 66, 5, TH_Shoot, 0x00, 35, 34},       // highguard attack 3
    {0, 65, 6, TH_MoveActor, 0x00, 36, 35},   // highguard attack 2
    {0, 64, 6, TH_MoveActor, 0x00, 37, 36},   // highguard attack 1
    {1, 100, 12, TH_Pursue, 0x00, 38, 41},    // highguard chase 4
    {1, 92, 12, TH_Pursue, 0x01, 39, 38},     // highguard chase 3
    {1, 84, 12, TH_Pursue, 0x00, 40, 39},     // highguard chase 2
    {1, 76, 12, TH_Pursue, 0x01, 41, 40},     // highguard chase 1
    {0, 115, 0, TH_Stagger, 0x00, 42, 42},    // highguard die 6
    {0, 114, 0, TH_Stagger, 0x00, 43, 42},    // highguard die 5
    {0, 113, 8, TH_Stagger, 0x00, 44, 43},    // highguard die 4
    {0, 112, 8, TH_Stagger, 0x00, 45, 44},    // highguard die 3
    {0, 111, 8, TH_Stagger, 0x00, 46, 45},    // highguard die 2
    {0, 110, 8, TH_Stagger, 0x00, 47, 46},    // highguard die 1
    {0, 112, 2, TH_NONE, 0x00, 48, 42},       // highguard crushed 2
    {0, 110, 2, TH_NONE, 0x00, 49, 48},       // highguard crushed 1
    // strikeguard
    {1, 131, 0, TH_Stand, 0x00, 50, 50},      // strikeguard stand
    {1, 163, 12, TH_Path, 0x00, 51, 54},      // strikeguard path 4
    {1, 155, 12, TH_Path, 0x01, 52, 51},      // strikeguard path 3
    {1, 147, 12, TH_Path, 0x00, 53, 52},      // strikeguard path 2
    {1, 139, 12, TH_Path, 0x01, 54, 53},      // strikeguard path 1
    {0, 171, 0, TH_Stagger, 0x00, 55, 55},    // strikeguard pain 1
    {0, 172, 0, TH_Stagger, 0x00, 56, 56},    // strikeguard pain 2
    {0, 127, 6, TH_MoveActor, 0x00, 57, 77},  // strikeguard attack 4
    {0, 126, 6, TH_MoveActor, 0x00, 58, 57},  // strikeguard attack 3
    {0, 125, 5, TH_Shoot, 0x00, 59, 58},      // strikeguard attack 2
    {0, 124, 20, TH_MoveActor, 0x00, 60, 59}, // strikeguard attack 1
    {1, 131, 35, TH_NONE, 0x00, 61, 77},      // strikeguard wait
    {0, 200, 8, TH_MoveOnly, 0x00, 62, 60},   // strikeguard roll (+512) 6
    {0, 199, 8, TH_MoveOnly, 0x00, 63, 62},   // strikeguard roll (+512) 5
    {0, 198, 7, TH_RollEnd, 0x00, 64, 63},    // strikeguard roll (+512) 4
    {0, 197, 7, TH_MoveOnly, 0x00, 65, 64},   // strikeguard roll (+512) 3
    {0, 196, 7, TH_MoveOnly, 0x00, 66, 65},   // strikeguard roll (+512) 2
    {0, 195, 5, TH_MoveOnly, 0x00, 67, 66},   // strikeguard roll (+512) 1
    {0, 194, 8, TH_MoveOnly, 0x00, 68, 60},   // strikeguard roll (-512) 6
    {0, 193, 8, TH_MoveOnly, 0x00, 69, 68},   // strikeguard roll (-512) 5
    {0, 192, 7, TH_RollEnd, 0x00, 70, 69},    // strikeguard roll (-512) 4
    {0, 191, 7, TH_MoveOnly, 0x00, 71, 70},   // strikeguard roll (-512) 3
    {0, 190, 7, TH_MoveOnly, 0x00, 72, 71},   // strikeguard roll (-512) 2
    {0, 189, 5, TH_MoveOnly, 0x00, 73, 72},   // strikeguard roll (-512) 1
    {1, 163, 12, TH_Pursue, 0x00, 74, 77},    // strikeguard chase 4
    {1, 155, 12, TH_Pursue, 0x01, 75, 74},    // strikeguard chase 3
    {1, 147, 12, TH_Pursue, 0x00, 76, 75},    // strikeguard chase 2
    {1, 139, 12, TH_Pursue, 0x01, 77, 76},    // strikeguard chase 1
    {0, 179, 0, TH_Stagger, 0x00, 78, 78},    // strikeguard die 7
    {0, 178, 0, TH_Stagger, 0x00, 79, 78},    // strikeguard die 6
    {0, 177, 7, TH_Stagger, 0x00, 80, 79},    // strikeguard die 5
    {0, 176, 7, TH_Stagger, 0x00, 81, 80},    // strikeguard die 4
    {0, 175, 7, TH_Stagger, 0x00, 82, 81},    // strikeguard die 3
    {0, 174, 7, TH_Stagger, 0x00, 83, 82},    // strikeguard die 2
    {0, 173, 7, TH_Stagger, 0x00, 84, 83},    // strikeguard die 1
    {0, 175, 2, TH_NONE, 0x00, 85, 80},       // strikeguard crushed 2
    {0, 173, 2, TH_NONE, 0x00, 86, 85},       // strikeguard crushed 1
    // blitzguard
    {1, 205, 0, TH_Stand, 0x00, 87, 87},          // blitzguard stand
    {1, 237, 12, TH_Path, 0x00, 88, 91},          // blitzguard path 4
    {1, 229, 12, TH_Path, 0x01, 89, 88},          // blitzguard path 3
    {1, 221, 12, TH_Path, 0x00, 90, 89},          // blitzguard path 2
    {1, 213, 12, TH_Path, 0x01, 91, 90},          // blitzguard path 1
    {0, 245, 0, TH_Stagger, 0x00, 92, 92},        // blitzguard pain 1
    {0, 246, 0, TH_Stagger, 0x00, 93, 93},        // blitzguard pain 2
    {0, 204, 10, TH_MoveActor, 0x00, 94, 108},    // blitzguard attack 4
    {0, 203, 10, TH_MoveActor, 0x00, 95, 94},     // blitzguard attack 3
    {0, 202, 5, TH_Shoot, 0x00, 96, 95},          // blitzguard attack 2
    {0, 201, 10, TH_MoveActor, 0x00, 97, 96},     // blitzguard attack 1
    {0, 264, 8, TH_MoveActor, 0x00, 98, 108},     // blitzguard getting up 3
    {0, 263, 8, TH_MoveActor, 0x00, 99, 98},      // blitzguard getting up 2
    {0, 262, 8, TH_MoveActor, 0x00, 100, 99},     // blitzguard getting up 1
    {0, 201, 10, TH_MoveActor, 0x00, 101, 108},   // blitzguard draw weapon (nothing enters it yet)
    {1, 205, 35, TH_Path, 0x00, 102, 91},         // blitzguard patrol pause (nothing enters it yet)
    {1, 266, 20, TH_StealWeapon, 0x00, 103, 108}, // blitzguard theft 2
    {1, 265, 20, TH_MoveActor, 0x00, 104, 103},   // blitzguard theft 1
    {1, 237, 12, TH_Pursue, 0x00, 105, 108},      // blitzguard chase 4
    {1, 229, 12, TH_Pursue, 0x01, 106, 105},      // blitzguard chase 3
    {1, 221, 12, TH_Pursue, 0x00, 107, 106},      // blitzguard chase 2
    {1, 213, 12, TH_Pursue, 0x01, 108, 107},      // blitzguard chase 1
    {0, 252, 0, TH_Stagger, 0x00, 109, 109},      // blitzguard die 6
    {0, 251, 0, TH_Stagger, 0x00, 110, 109},      // blitzguard die 5
    {0, 250, 7, TH_Stagger, 0x00, 111, 110},      // blitzguard die 4
    {0, 249, 7, TH_Stagger, 0x00, 112, 111},      // blitzguard die 3
    {0, 248, 7, TH_Stagger, 0x00, 113, 112},      // blitzguard die 2
    {0, 247, 7, TH_Stagger, 0x00, 114, 113},      // blitzguard die 1
    {0, 249, 2, TH_NONE, 0x00, 115, 110},         // blitzguard crushed 2
    {0, 247, 2, TH_NONE, 0x00, 116, 115},         // blitzguard crushed 1
    {0, 281, 6, TH_MoveActor, 0x00, 117, 118},    // blitzguard begging 1
    {0, 282, 6, TH_MoveActor, 0x00, 118, 119},    // blitzguard begging 2
    {0, 283, 5, TH_PlayDead, 0x08, 119, 120},     // blitzguard begging 3
    {0, 284, 5, TH_PlayDead, 0x08, 120, 121},     // blitzguard begging 4
    {0, 285, 5, TH_PlayDead, 0x08, 121, 122},     // blitzguard begging 5
    {0, 286, 5, TH_PlayDead, 0x08, 122, 128},     // blitzguard begging 6
    {0, 287, 6, TH_NONE, 0x00, 123, 124},         // blitzguard death while begging 1
    {0, 288, 6, TH_NONE, 0x00, 124, 125},         // blitzguard death while begging 2
    {0, 289, 6, TH_NONE, 0x00, 125, 126},         // blitzguard death while begging 3
    {0, 290, 6, TH_NONE, 0x00, 126, 127},         // blitzguard death while begging 4
    {0, 291, 0, TH_Stagger, 0x00, 127, 127},      // blitzguard death while begging 5
    {0, 285, 5, TH_PlayDead, 0x08, 128, 129},     // blitzguard begging 7
    {0, 284, 5, TH_PlayDead, 0x08, 129, 119},     // blitzguard begging 8
    {0, 252, 0, TH_FakeDeath, 0x80, 130, 130},    // blitzguard collapse 4
    {0, 251, 5, TH_MoveActor, 0x00, 131, 130},    // blitzguard collapse 3
    {0, 250, 5, TH_MoveActor, 0x00, 132, 131},    // blitzguard collapse 2
    {0, 249, 5, TH_MoveActor, 0x00, 133, 132},    // blitzguard collapse 1
    {0, 262, 20, TH_LowGoreMove, 0x00, 134, 135}, // blitzguard death on the ground 1
    {0, 262, 0, TH_Stagger, 0x00, 135, 135},      // blitzguard death on the ground 2
    // vexilenforcer
    {1, 296, 0, TH_Stand, 0x00, 136, 136},         // vexilenforcer stand
    {1, 328, 12, TH_Path, 0x00, 137, 140},         // vexilenforcer path 4
    {1, 320, 12, TH_Path, 0x01, 138, 137},         // vexilenforcer path 3
    {1, 312, 12, TH_Path, 0x00, 139, 138},         // vexilenforcer path 2
    {1, 304, 12, TH_Path, 0x01, 140, 139},         // vexilenforcer path 1
    {1, 328, 12, TH_Pursue, 0x00, 141, 144},       // vexilenforcer chase 4
    {1, 320, 12, TH_Pursue, 0x01, 142, 141},       // vexilenforcer chase 3
    {1, 312, 12, TH_Pursue, 0x00, 143, 142},       // vexilenforcer chase 2
    {1, 304, 12, TH_Pursue, 0x01, 144, 143},       // vexilenforcer chase 1
    {0, 344, 0, TH_Stagger, 0x00, 145, 145},       // vexilenforcer pain 1
    {0, 345, 0, TH_Stagger, 0x00, 146, 146},       // vexilenforcer pain 2
    {0, 295, 6, TH_BurstRepeat, 0x00, 147, 148},   // vexilenforcer attack 4
    {0, 294, 6, TH_Shoot, 0x00, 148, 147},         // vexilenforcer attack 3
    {0, 293, 6, TH_MoveActor, 0x00, 149, 148},     // vexilenforcer attack 2
    {0, 292, 6, TH_MoveActor, 0x00, 150, 149},     // vexilenforcer attack 1
    {0, 343, 10, TH_MoveActor, 0x00, 151, 144},    // vexilenforcer grenade throw 8
    {0, 342, 10, TH_MoveActor, 0x00, 152, 151},    // vexilenforcer grenade throw 7
    {0, 341, 10, TH_MoveActor, 0x00, 153, 152},    // vexilenforcer grenade throw 6
    {0, 340, 10, TH_LaunchAttack, 0x00, 154, 153}, // vexilenforcer grenade throw 5
    {0, 339, 10, TH_MoveActor, 0x00, 155, 154},    // vexilenforcer grenade throw 4
    {0, 338, 10, TH_MoveActor, 0x00, 156, 155},    // vexilenforcer grenade throw 3
    {0, 337, 10, TH_MoveActor, 0x00, 157, 156},    // vexilenforcer grenade throw 2
    {0, 336, 10, TH_MoveActor, 0x00, 158, 157},    // vexilenforcer grenade throw 1
    {0, 357, 3, TH_FlyProjectile, 0x00, 159, 165}, // grenade flight 7
    {0, 356, 3, TH_FlyProjectile, 0x00, 160, 159}, // grenade flight 6
    {0, 355, 3, TH_FlyProjectile, 0x00, 161, 160}, // grenade flight 5
    {0, 354, 3, TH_FlyProjectile, 0x00, 162, 161}, // grenade flight 4
    {0, 353, 3, TH_FlyProjectile, 0x00, 163, 162}, // grenade flight 3
    {0, 352, 3, TH_FlyProjectile, 0x00, 164, 163}, // grenade flight 2
    {0, 351, 3, TH_FlyProjectile, 0x00, 165, 164}, // grenade flight 1
    {0, 493, 2, TH_FlyProjectile, 0x00, 166, 239}, // grenade fall 12
    {0, 492, 2, TH_FlyProjectile, 0x00, 167, 166}, // grenade fall 11
    {0, 491, 2, TH_FlyProjectile, 0x00, 168, 167}, // grenade fall 10
    {0, 490, 2, TH_FlyProjectile, 0x00, 169, 168}, // grenade fall 9
    {0, 489, 2, TH_FlyProjectile, 0x00, 170, 169}, // grenade fall 8
    {0, 488, 2, TH_FlyProjectile, 0x00, 171, 170}, // grenade fall 7
    {0, 487, 2, TH_FlyProjectile, 0x00, 172, 171}, // grenade fall 6
    {0, 486, 2, TH_FlyProjectile, 0x00, 173, 172}, // grenade fall 5
    {0, 485, 2, TH_FlyProjectile, 0x00, 174, 173}, // grenade fall 4
    {0, 484, 2, TH_FlyProjectile, 0x00, 175, 174}, // grenade fall 3
    {0, 483, 2, TH_FlyProjectile, 0x00, 176, 175}, // grenade fall 2
    {0, 482, 2, TH_FlyProjectile, 0x00, 177, 176}, // grenade fall 1
    {0, 350, 0, TH_Stagger, 0x00, 178, 178},       // vexilenforcer die 5
    {0, 349, 7, TH_Stagger, 0x00, 179, 178},       // vexilenforcer die 4
    {0, 348, 7, TH_Stagger, 0x00, 180, 179},       // vexilenforcer die 3
    {0, 347, 7, TH_Stagger, 0x00, 181, 180},       // vexilenforcer die 2
    {0, 346, 7, TH_Stagger, 0x00, 182, 181},       // vexilenforcer die 1
    {0, 348, 2, TH_NONE, 0x00, 183, 178},          // vexilenforcer crushed 2
    {0, 346, 2, TH_NONE, 0x00, 184, 183},          // vexilenforcer crushed 1
    // roboguard
    {16, 358, 0, TH_Stand, 0x00, 185, 185},         // roboguard stand
    {16, 358, 20, TH_RoboPatrol, 0x00, 186, 186},   // roboguard path
    {16, 358, 35, TH_LaunchAttack, 0x00, 187, 208}, // roboguard attack
    {0, 481, 2, TH_FlyProjectile, 0x00, 188, 194},  // shuriken flight 7
    {0, 480, 2, TH_FlyProjectile, 0x00, 189, 188},  // shuriken flight 6
    {0, 479, 2, TH_FlyProjectile, 0x00, 190, 189},  // shuriken flight 5
    {0, 478, 2, TH_FlyProjectile, 0x00, 191, 190},  // shuriken flight 4
    {0, 477, 2, TH_FlyProjectile, 0x00, 192, 191},  // shuriken flight 3
    {0, 476, 2, TH_FlyProjectile, 0x00, 193, 192},  // shuriken flight 2
    {0, 475, 2, TH_FlyProjectile, 0x00, 194, 193},  // shuriken flight 1
    {16, 358, 0, TH_Stagger, 0x00, 195, 195},       // roboguard pain 1
    {16, 358, 0, TH_Stagger, 0x00, 196, 196},       // roboguard pain 2
    {0, 383, 0, TH_Stagger, 0x00, 197, 197},        // roboguard die 10
    {0, 382, 3, TH_Stagger, 0x00, 198, 197},        // roboguard die 9
    {0, 381, 3, TH_Stagger, 0x00, 199, 198},        // roboguard die 8
    {0, 380, 3, TH_Stagger, 0x00, 200, 199},        // roboguard die 7
    {0, 379, 3, TH_Stagger, 0x00, 201, 200},        // roboguard die 6
    {0, 378, 3, TH_Stagger, 0x00, 202, 201},        // roboguard die 5
    {0, 377, 3, TH_Stagger, 0x00, 203, 202},        // roboguard die 4
    {0, 376, 3, TH_Stagger, 0x00, 204, 203},        // roboguard die 3
    {0, 375, 3, TH_Stagger, 0x00, 205, 204},        // roboguard die 2
    {0, 374, 3, TH_Stagger, 0x00, 206, 205},        // roboguard die 1
    {16, 358, 0, TH_TurnToFire, 0x00, 207, 207},    // roboguard turn to fire
    {16, 358, 0, TH_TurnToPath, 0x00, 208, 208},    // roboguard turn back to path
    {16, 358, 0, TH_NONE, 0x00, 209, 209},          // roboguard wait
    // explosions
    {0, 402, 4, TH_NONE, 0x00, 210, -1},       // small explosion 10
    {0, 400, 4, TH_NONE, 0x00, 211, 210},      // small explosion 9
    {0, 398, 4, TH_NONE, 0x00, 212, 211},      // small explosion 8
    {0, 396, 4, TH_NONE, 0x00, 213, 212},      // small explosion 7
    {0, 394, 4, TH_NONE, 0x00, 214, 213},      // small explosion 6
    {0, 392, 4, TH_NONE, 0x00, 215, 214},      // small explosion 5
    {0, 390, 4, TH_NONE, 0x00, 216, 215},      // small explosion 4
    {0, 388, 4, TH_Explosion, 0x00, 217, 216}, // small explosion 3
    {0, 386, 4, TH_NONE, 0x00, 218, 217},      // small explosion 2
    {0, 384, 4, TH_NONE, 0x00, 219, 218},      // small explosion 1
    {0, 403, 2, TH_NONE, 0x00, 220, -1},       // explosion 20
    {0, 402, 2, TH_NONE, 0x00, 221, 220},      // explosion 19
    {0, 401, 2, TH_NONE, 0x00, 222, 221},      // explosion 18
    {0, 400, 2, TH_NONE, 0x00, 223, 222},      // explosion 17
    {0, 399, 2, TH_NONE, 0x00, 224, 223},      // explosion 16
    {0, 398, 2, TH_NONE, 0x00, 225, 224},      // explosion 15
    {0, 397, 2, TH_NONE, 0x00, 226, 225},      // explosion 14
    {0, 396, 2, TH_NONE, 0x00, 227, 226},      // explosion 13
    {0, 395, 2, TH_NONE, 0x00, 228, 227},      // explosion 12
    {0, 394, 2, TH_NONE, 0x00, 229, 228},      // explosion 11
    {0, 393, 2, TH_NONE, 0x00, 230, 229},      // explosion 10
    {0, 392, 2, TH_NONE, 0x00, 231, 230},      // explosion 9
    {0, 391, 2, TH_NONE, 0x00, 232, 231},      // explosion 8
    {0, 390, 2, TH_NONE, 0x00, 233, 232},      // explosion 7
    {0, 389, 2, TH_NONE, 0x00, 234, 233},      // explosion 6
    {0, 388, 2, TH_NONE, 0x00, 235, 234},      // explosion 5
    {0, 387, 2, TH_NONE, 0x00, 236, 235},      // explosion 4
    {0, 386, 2, TH_Explosion, 0x00, 237, 236}, // explosion 3
    {0, 385, 2, TH_NONE, 0x00, 238, 237},      // explosion 2
    {0, 384, 2, TH_NONE, 0x00, 239, 238},      // explosion 1
    {0, 423, 2, TH_NONE, 0x00, 240, -1},       // mine explosion 20
    {0, 422, 2, TH_NONE, 0x00, 241, 240},      // mine explosion 19
    {0, 421, 2, TH_NONE, 0x00, 242, 241},      // mine explosion 18
    {0, 420, 2, TH_NONE, 0x00, 243, 242},      // mine explosion 17
    {0, 419, 2, TH_NONE, 0x00, 244, 243},      // mine explosion 16
    {0, 418, 2, TH_NONE, 0x00, 245, 244},      // mine explosion 15
    {0, 417, 2, TH_NONE, 0x00, 246, 245},      // mine explosion 14
    {0, 416, 2, TH_NONE, 0x00, 247, 246},      // mine explosion 13
    {0, 415, 2, TH_NONE, 0x00, 248, 247},      // mine explosion 12
    {0, 414, 2, TH_NONE, 0x00, 249, 248},      // mine explosion 11
    {0, 413, 2, TH_NONE, 0x00, 250, 249},      // mine explosion 10
    {0, 412, 2, TH_NONE, 0x00, 251, 250},      // mine explosion 9
    {0, 411, 2, TH_NONE, 0x00, 252, 251},      // mine explosion 8
    {0, 410, 2, TH_NONE, 0x00, 253, 252},      // mine explosion 7
    {0, 409, 2, TH_NONE, 0x00, 254, 253},      // mine explosion 6
    {0, 408, 2, TH_NONE, 0x00, 255, 254},      // mine explosion 5
    {0, 407, 2, TH_NONE, 0x00, 256, 255},      // mine explosion 4
    {0, 406, 2, TH_Explosion, 0x00, 257, 256}, // mine explosion 3
    {0, 405, 2, TH_NONE, 0x00, 258, 257},      // mine explosion 2
    {0, 404, 2, TH_NONE, 0x00, 259, 258},      // mine explosion 1
    {0, 448, 2, TH_NONE, 0x00, 260, -1},       // large explosion 25
    {0, 447, 2, TH_NONE, 0x00, 261, 260},      // large explosion 24
    {0, 446, 2, TH_NONE, 0x00, 262, 261},      // large explosion 23
    {0, 445, 2, TH_NONE, 0x00, 263, 262},      // large explosion 22
    {0, 444, 2, TH_NONE, 0x00, 264, 263},      // large explosion 21
    {0, 443, 2, TH_NONE, 0x00, 265, 264},      // large explosion 20
    {0, 442, 2, TH_NONE, 0x00, 266, 265},      // large explosion 19
    {0, 441, 2, TH_NONE, 0x00, 267, 266},      // large explosion 18
    {0, 440, 2, TH_NONE, 0x00, 268, 267},      // large explosion 17
    {0, 439, 2, TH_NONE, 0x00, 269, 268},      // large explosion 16
    {0, 438, 2, TH_NONE, 0x00, 270, 269},      // large explosion 15
    {0, 437, 2, TH_NONE, 0x00, 271, 270},      // large explosion 14
    {0, 436, 2, TH_NONE, 0x00, 272, 271},      // large explosion 13
    {0, 435, 2, TH_NONE, 0x00, 273, 272},      // large explosion 12
    {0, 434, 2, TH_NONE, 0x00, 274, 273},      // large explosion 11
    {0, 433, 2, TH_NONE, 0x00, 275, 274},      // large explosion 10
    {0, 432, 2, TH_NONE, 0x00, 276, 275},      // large explosion 9
    {0, 431, 2, TH_NONE, 0x00, 277, 276},      // large explosion 8
    {0, 430, 2, TH_NONE, 0x00, 278, 277},      // large explosion 7
    {0, 429, 2, TH_NONE, 0x00, 279, 278},      // large explosion 6
    {0, 428, 2, TH_NONE, 0x00, 280, 279},      // large explosion 5
    {0, 427, 2, TH_NONE, 0x00, 281, 280},      // large explosion 4
    {0, 426, 2, TH_Explosion, 0x00, 282, 281}, // large explosion 3
    {0, 425, 2, TH_NONE, 0x00, 283, 282},      // large explosion 2
    {0, 424, 2, TH_NONE, 0x00, 284, 283},      // large explosion 1
    // traps and hazards
    {0, 821, 2, TH_Path, 0x00, 285, 300},          // spinning floor blade 16
    {0, 820, 2, TH_Path, 0x00, 286, 285},          // spinning floor blade 15
    {0, 819, 2, TH_Path, 0x00, 287, 286},          // spinning floor blade 14
    {0, 818, 2, TH_Path, 0x00, 288, 287},          // spinning floor blade 13
    {0, 817, 2, TH_Path, 0x00, 289, 288},          // spinning floor blade 12
    {0, 816, 2, TH_Path, 0x00, 290, 289},          // spinning floor blade 11
    {0, 815, 2, TH_Path, 0x00, 291, 290},          // spinning floor blade 10
    {0, 814, 2, TH_Path, 0x00, 292, 291},          // spinning floor blade 9
    {0, 813, 2, TH_Path, 0x00, 293, 292},          // spinning floor blade 8
    {0, 812, 2, TH_Path, 0x00, 294, 293},          // spinning floor blade 7
    {0, 811, 2, TH_Path, 0x00, 295, 294},          // spinning floor blade 6
    {0, 810, 2, TH_Path, 0x00, 296, 295},          // spinning floor blade 5
    {0, 809, 2, TH_Path, 0x00, 297, 296},          // spinning floor blade 4
    {0, 808, 2, TH_Path, 0x00, 298, 297},          // spinning floor blade 3
    {0, 807, 2, TH_Path, 0x00, 299, 298},          // spinning floor blade 2
    {0, 806, 2, TH_Path, 0x10, 300, 299},          // spinning floor blade 1
    {0, 878, 2, TH_Path, 0x00, 301, 323},          // floor firejet 23
    {0, 877, 2, TH_Path, 0x00, 302, 301},          // floor firejet 22
    {0, 876, 2, TH_Path, 0x00, 303, 302},          // floor firejet 21
    {0, 875, 2, TH_Path, 0x00, 304, 303},          // floor firejet 20
    {0, 874, 2, TH_Path, 0x00, 305, 304},          // floor firejet 19
    {0, 873, 2, TH_Path, 0x00, 306, 305},          // floor firejet 18
    {0, 872, 2, TH_Path, 0x00, 307, 306},          // floor firejet 17
    {0, 871, 2, TH_Path, 0x00, 308, 307},          // floor firejet 16
    {0, 870, 2, TH_Path, 0x00, 309, 308},          // floor firejet 15
    {0, 869, 2, TH_Path, 0x00, 310, 309},          // floor firejet 14
    {0, 868, 2, TH_Path, 0x00, 311, 310},          // floor firejet 13
    {0, 867, 2, TH_Path, 0x00, 312, 311},          // floor firejet 12
    {0, 866, 2, TH_Path, 0x00, 313, 312},          // floor firejet 11
    {0, 865, 2, TH_Path, 0x00, 314, 313},          // floor firejet 10
    {0, 864, 2, TH_Path, 0x00, 315, 314},          // floor firejet 9
    {0, 863, 2, TH_Path, 0x00, 316, 315},          // floor firejet 8
    {0, 862, 2, TH_Path, 0x00, 317, 316},          // floor firejet 7
    {0, 861, 2, TH_Path, 0x00, 318, 317},          // floor firejet 6
    {0, 860, 2, TH_Path, 0x00, 319, 318},          // floor firejet 5
    {0, 859, 2, TH_Path, 0x00, 320, 319},          // floor firejet 4
    {0, 858, 2, TH_Path, 0x00, 321, 320},          // floor firejet 3
    {0, 857, 2, TH_Path, 0x00, 322, 321},          // floor firejet 2
    {0, 856, 2, TH_Path, 0x10, 323, 322},          // floor firejet 1
    {0, 903, 2, TH_RisingColumn, 0x08, 324, 337},  // rising crushing column 14
    {0, 904, 2, TH_RisingColumn, 0x08, 325, 324},  // rising crushing column 13
    {0, 905, 2, TH_RisingColumn, 0x28, 326, 325},  // rising crushing column 12
    {0, 906, 2, TH_RisingColumn, 0x28, 327, 326},  // rising crushing column 11
    {0, 907, 2, TH_RisingColumn, 0x28, 328, 327},  // rising crushing column 10
    {0, 908, 2, TH_RisingColumn, 0x28, 329, 328},  // rising crushing column 9
    {0, 909, 2, TH_RisingColumn, 0x22, 330, 329},  // rising crushing column 8
    {0, 908, 2, TH_RisingColumn, 0x26, 331, 330},  // rising crushing column 7
    {0, 907, 2, TH_RisingColumn, 0x24, 332, 331},  // rising crushing column 6
    {0, 906, 2, TH_RisingColumn, 0x24, 333, 332},  // rising crushing column 5
    {0, 905, 2, TH_RisingColumn, 0x04, 334, 333},  // rising crushing column 4
    {0, 904, 2, TH_RisingColumn, 0x04, 335, 334},  // rising crushing column 3
    {0, 903, 2, TH_RisingColumn, 0x14, 336, 335},  // rising crushing column 2
    {0, 902, 30, TH_RisingColumn, 0x00, 337, 336}, // rising crushing column 1
    {0, 933, 2, TH_Hazard, 0x02, 338, 353},        // floor spear 16
    {0, 932, 2, TH_Hazard, 0x02, 339, 338},        // floor spear 15
    {0, 931, 2, TH_Hazard, 0x02, 340, 339},        // floor spear 14
    {0, 930, 2, TH_Hazard, 0x02, 341, 340},        // floor spear 13
    {0, 929, 2, TH_Hazard, 0x02, 342, 341},        // floor spear 12
    {0, 928, 2, TH_Hazard, 0x02, 343, 342},        // floor spear 11
    {0, 927, 2, TH_Hazard, 0x02, 344, 343},        // floor spear 10
    {0, 926, 2, TH_Hazard, 0x08, 345, 344},        // floor spear 9
    {0, 925, 35, TH_Hazard, 0x18, 346, 345},       // floor spear 8
    {0, 924, 2, TH_Hazard, 0x08, 347, 346},        // floor spear 7
    {0, 923, 2, TH_Hazard, 0x02, 348, 347},        // floor spear 6
    {0, 922, 2, TH_Hazard, 0x02, 349, 348},        // floor spear 5
    {0, 921, 2, TH_Hazard, 0x02, 350, 349},        // floor spear 4
    {0, 920, 2, TH_Hazard, 0x02, 351, 350},        // floor spear 3
    {0, 919, 2, TH_Hazard, 0x02, 352, 351},        // floor spear 2
    {0, 918, 2, TH_Hazard, 0x02, 353, 352},        // floor spear 1
    {0, 959, 0, TH_Pillar, 0x00, 354, 354},        // moving pillar look 0
    {0, 960, 0, TH_Pillar, 0x00, 355, 355},        // moving pillar look 1
    {0, 961, 0, TH_Pillar, 0x00, 356, 356},        // moving pillar look 2
    {0, -1, 50, TH_WallFireShoot, 0x00, 357, 357}, // wall fire shooter
    {0, -1, 0, TH_NONE, 0x00, 358, 358},           // gas grate idle
    {1, 798, 3, TH_FlyProjectile, 0x00, 359, 360}, // wall fire flight 2
    {1, 790, 3, TH_FlyProjectile, 0x00, 360, 359}, // wall fire flight 1
    {0, 994, 3, TH_NONE, 0x00, 361, -1},           // wall fire splash 5
    {0, 993, 3, TH_NONE, 0x00, 362, 361},          // wall fire splash 4
    {0, 992, 3, TH_NONE, 0x00, 363, 362},          // wall fire splash 3
    {0, 991, 3, TH_NONE, 0x00, 364, 363},          // wall fire splash 2
    {0, 990, 3, TH_NONE, 0x00, 365, 364},          // wall fire splash 1
    {0, 998, 4, TH_NONE, 0x00, 366, -1},           // hazard smoke puff (nothing spawns it yet) 4
    {0, 997, 4, TH_NONE, 0x00, 367, 366},          // hazard smoke puff (nothing spawns it yet) 3
    {0, 996, 4, TH_NONE, 0x00, 368, 367},          // hazard smoke puff (nothing spawns it yet) 2
    {0, 995, 4, TH_NONE, 0x00, 369, 368},          // hazard smoke puff (nothing spawns it yet) 1
    // effects, gibs and debris
    {0, 456, 3, TH_NONE, 0x00, 370, -1},        // gun smoke 8
    {0, 455, 3, TH_NONE, 0x00, 371, 370},       // gun smoke 7
    {0, 454, 3, TH_NONE, 0x00, 372, 371},       // gun smoke 6
    {0, 453, 3, TH_NONE, 0x00, 373, 372},       // gun smoke 5
    {0, 452, 3, TH_NONE, 0x00, 374, 373},       // gun smoke 4
    {0, 451, 3, TH_NONE, 0x00, 375, 374},       // gun smoke 3
    {0, 450, 3, TH_NONE, 0x00, 376, 375},       // gun smoke 2
    {0, 449, 2, TH_NONE, 0x00, 377, 376},       // gun smoke 1
    {0, 464, 7, TH_NONE, 0x00, 378, -1},        // blood puff 8
    {0, 463, 7, TH_NONE, 0x00, 379, 378},       // blood puff 7
    {0, 462, 7, TH_NONE, 0x00, 380, 379},       // blood puff 6
    {0, 461, 7, TH_NONE, 0x00, 381, 380},       // blood puff 5
    {0, 460, 7, TH_NONE, 0x00, 382, 381},       // blood puff 4
    {0, 459, 7, TH_NONE, 0x00, 383, 382},       // blood puff 3
    {0, 458, 7, TH_NONE, 0x00, 384, 383},       // blood puff 2
    {0, 457, 5, TH_NONE, 0x00, 385, 384},       // blood puff 1
    {0, 468, 7, TH_NONE, 0x00, 386, -1},        // metal sparks 1 4
    {0, 467, 7, TH_NONE, 0x00, 387, 386},       // metal sparks 1 3
    {0, 466, 7, TH_NONE, 0x00, 388, 387},       // metal sparks 1 2
    {0, 465, 5, TH_NONE, 0x00, 389, 388},       // metal sparks 1 1
    {0, 472, 7, TH_NONE, 0x00, 390, -1},        // metal sparks 2 4
    {0, 471, 7, TH_NONE, 0x00, 391, 390},       // metal sparks 2 3
    {0, 470, 7, TH_NONE, 0x00, 392, 391},       // metal sparks 2 2
    {0, 469, 5, TH_NONE, 0x00, 393, 392},       // metal sparks 2 1
    {0, 2562, 2, TH_Particle, 0x00, 394, 396},  // particle 3
    {0, 2561, 2, TH_Particle, 0x00, 395, 394},  // particle 2
    {0, 2560, 2, TH_Particle, 0x00, 396, 395},  // particle 1
    {0, 2570, 4, TH_NONE, 0x00, 397, -1},       // particle landing splat 8
    {0, 2569, 4, TH_NONE, 0x00, 398, 397},      // particle landing splat 7
    {0, 2568, 4, TH_NONE, 0x00, 399, 398},      // particle landing splat 6
    {0, 2567, 4, TH_NONE, 0x00, 400, 399},      // particle landing splat 5
    {0, 2566, 4, TH_NONE, 0x00, 401, 400},      // particle landing splat 4
    {0, 2565, 4, TH_NONE, 0x00, 402, 401},      // particle landing splat 3
    {0, 2564, 4, TH_NONE, 0x00, 403, 402},      // particle landing splat 2
    {0, 2563, 4, TH_NONE, 0x00, 404, 403},      // particle landing splat 1
    {0, 2488, 3, TH_Particle, 0x00, 405, 408},  // second piece 4
    {0, 2487, 3, TH_Particle, 0x00, 406, 405},  // second piece 3
    {0, 2486, 3, TH_Particle, 0x00, 407, 406},  // second piece 2
    {0, 2485, 3, TH_Particle, 0x00, 408, 407},  // second piece 1
    {0, 758, 0, TH_DeathEnd, 0x00, 409, 409},   // burning death 48
    {0, 757, 2, TH_NONE, 0x00, 410, 409},       // burning death 47
    {0, 756, 2, TH_NONE, 0x00, 411, 410},       // burning death 46
    {0, 755, 2, TH_NONE, 0x00, 412, 411},       // burning death 45
    {0, 754, 2, TH_NONE, 0x00, 413, 412},       // burning death 44
    {0, 753, 2, TH_NONE, 0x00, 414, 413},       // burning death 43
    {0, 752, 2, TH_NONE, 0x00, 415, 414},       // burning death 42
    {0, 751, 2, TH_DeathSound, 0x00, 416, 415}, // burning death 41
    {0, 750, 2, TH_NONE, 0x00, 417, 416},       // burning death 40
    {0, 749, 2, TH_NONE, 0x00, 418, 417},       // burning death 39
    {0, 748, 2, TH_NONE, 0x00, 419, 418},       // burning death 38
    {0, 747, 2, TH_NONE, 0x00, 420, 419},       // burning death 37
    {0, 746, 2, TH_NONE, 0x00, 421, 420},       // burning death 36
    {0, 745, 2, TH_NONE, 0x00, 422, 421},       // burning death 35
    {0, 744, 2, TH_NONE, 0x00, 423, 422},       // burning death 34
    {0, 743, 2, TH_NONE, 0x00, 424, 423},       // burning death 33
    {0, 742, 2, TH_NONE, 0x00, 425, 424},       // burning death 32
    {0, 741, 2, TH_NONE, 0x00, 426, 425},       // burning death 31
    {0, 740, 2, TH_NONE, 0x00, 427, 426},       // burning death 30
    {0, 739, 2, TH_NONE, 0x00, 428, 427},       // burning death 29
    {0, 738, 2, TH_NONE, 0x00, 429, 428},       // burning death 28
    {0, 737, 2, TH_NONE, 0x00, 430, 429},       // burning death 27
    {0, 736, 2, TH_NONE, 0x00, 431, 430},       // burning death 26
    {0, 735, 2, TH_NONE, 0x00, 432, 431},       // burning death 25
    {0, 734, 2, TH_NONE, 0x00, 433, 432},       // burning death 24
    {0, 733, 2, TH_NONE, 0x00, 434, 433},       // burning death 23
    {0, 732, 2, TH_NONE, 0x00, 435, 434},       // burning death 22
    {0, 731, 2, TH_NONE, 0x00, 436, 435},       // burning death 21
    {0, 730, 2, TH_NONE, 0x00, 437, 436},       // burning death 20
    {0, 729, 2, TH_NONE, 0x00, 438, 437},       // burning death 19
    {0, 728, 2, TH_NONE, 0x00, 439, 438},       // burning death 18
    {0, 727, 2, TH_NONE, 0x00, 440, 439},       // burning death 17
    {0, 726, 2, TH_NONE, 0x00, 441, 440},       // burning death 16
    {0, 725, 2, TH_NONE, 0x00, 442, 441},       // burning death 15
    {0, 724, 2, TH_NONE, 0x00, 443, 442},       // burning death 14
    {0, 723, 2, TH_NONE, 0x00, 444, 443},       // burning death 13
    {0, 722, 2, TH_NONE, 0x00, 445, 444},       // burning death 12
    {0, 721, 2, TH_NONE, 0x00, 446, 445},       // burning death 11
    {0, 720, 2, TH_NONE, 0x00, 447, 446},       // burning death 10
    {0, 719, 2, TH_NONE, 0x00, 448, 447},       // burning death 9
    {0, 718, 2, TH_NONE, 0x00, 449, 448},       // burning death 8
    {0, 717, 2, TH_NONE, 0x00, 450, 449},       // burning death 7
    {0, 716, 2, TH_NONE, 0x00, 451, 450},       // burning death 6
    {0, 715, 2, TH_NONE, 0x00, 452, 451},       // burning death 5
    {0, 714, 2, TH_NONE, 0x00, 453, 452},       // burning death 4
    {0, 713, 2, TH_NONE, 0x00, 454, 453},       // burning death 3
    {0, 712, 2, TH_NONE, 0x00, 455, 454},       // burning death 2
    {0, 711, 2, TH_NONE, 0x00, 456, 455},       // burning death 1
    {0, 950, 0, TH_NONE, 0x04, 457, 457},       // resting spring
    {0, 953, 2, TH_NONE, 0x00, 458, 457},       // spring launch 3
    {0, 952, 2, TH_NONE, 0x00, 459, 458},       // spring launch 2
    {0, 951, 2, TH_NONE, 0x00, 460, 459},       // spring launch 1
    {0, 957, 2, TH_Spring, 0x04, 461, 465},     // bouncing spring 5
    {0, 956, 2, TH_Spring, 0x04, 462, 461},     // bouncing spring 4
    {0, 955, 2, TH_Spring, 0x04, 463, 462},     // bouncing spring 3
    {0, 954, 2, TH_Spring, 0x04, 464, 463},     // bouncing spring 2
    {0, 950, 210, TH_NONE, 0x00, 465, 464},     // bouncing spring 1
    // player
    {1, 1159, 5, TH_Player, 0x08, 466, 469},        // player walk 4
    {1, 1151, 5, TH_Player, 0x08, 467, 466},        // player walk 3
    {1, 1143, 5, TH_Player, 0x08, 468, 467},        // player walk 2
    {1, 1135, 5, TH_Player, 0x08, 469, 468},        // player walk 1
    {1, 1182, 0, TH_Attack, 0x00, 470, 470},        // player bullet hold pose
    {1, 1174, 5, TH_Attack, 0x00, 471, 470},        // player bullet fire pose
    {1, 1198, 0, TH_Attack, 0x00, 472, 472},        // player missile hold pose
    {1, 1190, 5, TH_Attack, 0x00, 473, 472},        // player missile fire pose
    {1, 1190, 0, TH_BatBlast, 0x00, 474, 474},      // player excalibat blast
    {1, 1174, 18, TH_Tag, 0x00, 475, 498},          // player tag hand
    {0, 1173, 0, TH_Player, 0x00, 476, 476},        // player death fall 7
    {0, 1171, 3, TH_Player, 0x00, 477, 1231},       // player death fall 5
    {0, 1170, 3, TH_Player, 0x00, 478, 477},        // player death fall 4
    {0, 1169, 3, TH_Player, 0x00, 479, 478},        // player death fall 3
    {0, 1168, 3, TH_Player, 0x00, 480, 479},        // player death fall 2
    {0, 1167, 3, TH_Player, 0x00, 481, 480},        // player death fall 1
    {0, 2255, 3, TH_FlyProjectile, 0x00, 482, 485}, // god ball 4
    {0, 2254, 3, TH_FlyProjectile, 0x00, 483, 482}, // god ball 3
    {0, 2253, 3, TH_FlyProjectile, 0x00, 484, 483}, // god ball 2
    {0, 2252, 3, TH_FlyProjectile, 0x00, 485, 484}, // god ball 1
    {0, 541, 0, TH_Stagger, 0x20, 486, 486},        // gib death 12
    {0, 540, 3, TH_Stagger, 0x20, 487, 486},        // gib death 11
    {0, 539, 3, TH_Stagger, 0x20, 488, 487},        // gib death 10
    {0, 538, 3, TH_Stagger, 0x20, 489, 488},        // gib death 9
    {0, 537, 3, TH_Stagger, 0x20, 490, 489},        // gib death 8
    {0, 536, 3, TH_Stagger, 0x20, 491, 490},        // gib death 7
    {0, 535, 3, TH_Stagger, 0x20, 492, 491},        // gib death 6
    {0, 534, 3, TH_Stagger, 0x20, 493, 492},        // gib death 5
    {0, 533, 3, TH_Stagger, 0x20, 494, 493},        // gib death 4
    {0, 532, 3, TH_Stagger, 0x20, 495, 494},        // gib death 3
    {0, 531, 3, TH_Stagger, 0x20, 496, 495},        // gib death 2
    {0, 530, 3, TH_Stagger, 0x20, 497, 496},        // gib death 1
    {1, 1127, 0, TH_Player, 0x00, 498, 498},        // player stand
    {1, 1127, 0, TH_KnifeAttack, 0x00, 499, 499},   // player knife
    // invisible effects, particles, deaths, collector, player deaths, disks
    {0, -1, 0, TH_BlastGenerator, 0x00, 500, 500},     // blast generator
    {0, -1, 0, TH_NONE, 0x00, 501, -1},                // removal
    {0, -1, 0, TH_GibFountain, 0x00, 502, 502},        // debris fountain
    {0, 2484, 0, TH_FlyProjectile, 0x00, 503, 503},    // bone piece
    {0, 2489, 0, TH_Particle, 0x00, 504, 504},         // death burst piece
    {0, 677, 0, TH_DeathEnd, 0x00, 505, -1},           // disintegration 8
    {0, 676, 3, TH_NONE, 0x00, 506, 505},              // disintegration 7
    {0, 675, 3, TH_NONE, 0x00, 507, 506},              // disintegration 6
    {0, 674, 3, TH_NONE, 0x00, 508, 507},              // disintegration 5
    {0, 673, 3, TH_NONE, 0x00, 509, 508},              // disintegration 4
    {0, 672, 3, TH_NONE, 0x00, 510, 509},              // disintegration 3
    {0, 671, 3, TH_NONE, 0x00, 511, 510},              // disintegration 2
    {0, 670, 3, TH_NONE, 0x00, 512, 511},              // disintegration 1
    {0, 687, 1, TH_CollectorWander, 0x00, 513, 520},   // collector wander 8
    {0, 686, 1, TH_CollectorWander, 0x00, 514, 513},   // collector wander 7
    {0, 685, 1, TH_CollectorWander, 0x00, 515, 514},   // collector wander 6
    {0, 684, 1, TH_CollectorWander, 0x00, 516, 515},   // collector wander 5
    {0, 683, 1, TH_CollectorWander, 0x00, 517, 516},   // collector wander 4
    {0, 682, 1, TH_CollectorWander, 0x00, 518, 517},   // collector wander 3
    {0, 681, 1, TH_CollectorWander, 0x00, 519, 518},   // collector wander 2
    {0, 680, 1, TH_CollectorWander, 0x00, 520, 519},   // collector wander 1
    {0, 687, 1, TH_CollectorSeekDoor, 0x00, 521, 528}, // collector door seeking 8
    {0, 686, 1, TH_CollectorSeekDoor, 0x00, 522, 521}, // collector door seeking 7
    {0, 685, 1, TH_CollectorSeekDoor, 0x00, 523, 522}, // collector door seeking 6
    {0, 684, 1, TH_CollectorSeekDoor, 0x00, 524, 523}, // collector door seeking 5
    {0, 683, 1, TH_CollectorSeekDoor, 0x00, 525, 524}, // collector door seeking 4
    {0, 682, 1, TH_CollectorSeekDoor, 0x00, 526, 525}, // collector door seeking 3
    {0, 681, 1, TH_CollectorSeekDoor, 0x00, 527, 526}, // collector door seeking 2
    {0, 680, 1, TH_CollectorSeekDoor, 0x00, 528, 527}, // collector door seeking 1
    {0, 2363, 4, TH_CollectorWander, 0x00, 529, 535},  // collector glumfinn wander 7
    {0, 2362, 4, TH_CollectorWander, 0x00, 530, 529},  // collector glumfinn wander 6
    {0, 2361, 4, TH_CollectorWander, 0x00, 531, 530},  // collector glumfinn wander 5
    {0, 2360, 4, TH_CollectorWander, 0x00, 532, 531},  // collector glumfinn wander 4
    {0, 2359, 4, TH_CollectorWander, 0x00, 533, 532},  // collector glumfinn wander 3
    {0, 2358, 4, TH_CollectorWander, 0x00, 534, 533},  // collector glumfinn wander 2
    {0, 2357, 4, TH_CollectorWander, 0x00, 535, 534},  // collector glumfinn wander 1
    {0, 2363, 4, TH_CollectorWander, 0x00, 536, 542},  // collector glumfinn door seeking 7
    {0, 2362, 4, TH_CollectorWander, 0x00, 537, 536},  // collector glumfinn door seeking 6
    {0, 2361, 4, TH_CollectorWander, 0x00, 538, 537},  // collector glumfinn door seeking 5
    {0, 2360, 4, TH_CollectorWander, 0x00, 539, 538},  // collector glumfinn door seeking 4
    {0, 2359, 4, TH_CollectorWander, 0x00, 540, 539},  // collector glumfinn door seeking 3
    {0, 2358, 4, TH_CollectorWander, 0x00, 541, 540},  // collector glumfinn door seeking 2
    {0, 2357, 4, TH_CollectorWander, 0x00, 542, 541},  // collector glumfinn door seeking 1
    {0, 695, 6, TH_NONE, 0x00, 543, -1},               // collector touch 8
    {0, 694, 6, TH_NONE, 0x00, 544, 543},              // collector touch 7
    {0, 693, 6, TH_NONE, 0x00, 545, 544},              // collector touch 6
    {0, 692, 6, TH_NONE, 0x00, 546, 545},              // collector touch 5
    {0, 691, 6, TH_NONE, 0x00, 547, 546},              // collector touch 4
    {0, 690, 6, TH_NONE, 0x00, 548, 547},              // collector touch 3
    {0, 689, 6, TH_NONE, 0x00, 549, 548},              // collector touch 2
    {0, 688, 6, TH_NONE, 0x00, 550, 549},              // collector touch 1
    {0, -1, 0, TH_NONE, 0x00, 551, -1},                // spare: nothing needs it yet
    {0, -1, 140, TH_LevelEndTimer, 0x00, 552, -1},     // level-end timer
    {0, 530, 3, TH_Player, 0x20, 553, 554},            // player gib death 1
    {0, 531, 3, TH_Player, 0x20, 554, 555},            // player gib death 2
    {0, 532, 3, TH_Player, 0x20, 555, 556},            // player gib death 3
    {0, 533, 3, TH_Player, 0x20, 556, 557},            // player gib death 4
    {0, 534, 3, TH_Player, 0x20, 557, 558},            // player gib death 5
    {0, 535, 3, TH_Player, 0x20, 558, 559},            // player gib death 6
    {0, 536, 3, TH_Player, 0x20, 559, 560},            // player gib death 7
    {0, 537, 3, TH_Player, 0x20, 560, 561},            // player gib death 8
    {0, 538, 3, TH_Player, 0x20, 561, 562},            // player gib death 9
    {0, 539, 3, TH_Player, 0x20, 562, 563},            // player gib death 10
    {0, 540, 3, TH_Player, 0x20, 563, 564},            // player gib death 11
    {0, 541, 0, TH_Player, 0x20, 564, 564},            // player gib death 12
    {0, -1, 0, TH_DeadWait, 0x00, 565, 565},           // player dead, invisible
    {0, 758, 0, TH_DeadWait, 0x00, 566, 566},          // player dead, burnt
    {0, 541, 0, TH_DeadWait, 0x00, 567, 567},          // player dead, gibbed
    {0, 1173, 0, TH_DeadWait, 0x00, 568, 568},         // player dead, fallen
    {0, 2, 0, TH_ScreenSplat, 0x00, 569, 569},         // screen splat 3
    {0, 1, 4, TH_ScreenSplat, 0x00, 570, 569},         // screen splat 2
    {0, 0, 4, TH_ScreenSplat, 0x00, 571, 570},         // screen splat 1
    {0, 1021, 0, TH_Smolder, 0x00, 572, 572},          // smolder 9
    {0, 1020, 4, TH_NONE, 0x00, 573, 572},             // smolder 8
    {0, 1019, 4, TH_NONE, 0x00, 574, 573},             // smolder 7
    {0, 1018, 4, TH_NONE, 0x00, 575, 574},             // smolder 6
    {0, 1017, 4, TH_NONE, 0x00, 576, 575},             // smolder 5
    {0, 1016, 4, TH_NONE, 0x00, 577, 576},             // smolder 4
    {0, 1015, 4, TH_NONE, 0x00, 578, 577},             // smolder 3
    {0, 1014, 4, TH_NONE, 0x00, 579, 578},             // smolder 2
    {0, 1013, 4, TH_NONE, 0x00, 580, 579},             // smolder 1
    {0, 670, 0, TH_Respawned, 0x00, 581, 498},         // player materialise 9
    {0, 670, 3, TH_NONE, 0x00, 582, 581},              // player materialise 8
    {0, 671, 3, TH_NONE, 0x00, 583, 582},              // player materialise 7
    {0, 672, 3, TH_NONE, 0x00, 584, 583},              // player materialise 6
    {0, 673, 3, TH_NONE, 0x00, 585, 584},              // player materialise 5
    {0, 674, 3, TH_NONE, 0x00, 586, 585},              // player materialise 4
    {0, 675, 3, TH_NONE, 0x00, 587, 586},              // player materialise 3
    {0, 676, 3, TH_NONE, 0x00, 588, 587},              // player materialise 2
    {0, 677, 3, TH_NONE, 0x00, 589, 588},              // player materialise 1
    {0, 710, 3, TH_NONE, 0x00, 590, -1},               // power-up flash 8
    {0, 709, 3, TH_NONE, 0x00, 591, 590},              // power-up flash 7
    {0, 708, 3, TH_NONE, 0x00, 592, 591},              // power-up flash 6
    {0, 707, 3, TH_NONE, 0x00, 593, 592},              // power-up flash 5
    {0, 706, 3, TH_NONE, 0x00, 594, 593},              // power-up flash 4
    {0, 705, 3, TH_NONE, 0x00, 595, 594},              // power-up flash 3
    {0, 704, 3, TH_NONE, 0x00, 596, 595},              // power-up flash 2
    {0, 703, 3, TH_NONE, 0x00, 597, 596},              // power-up flash 1
    {0, 780, 3, TH_NONE, 0x00, 598, -1},               // item respawn flash 6
    {0, 779, 3, TH_NONE, 0x00, 599, 598},              // item respawn flash 5
    {0, 778, 3, TH_NONE, 0x00, 600, 599},              // item respawn flash 4
    {0, 777, 3, TH_NONE, 0x00, 601, 600},              // item respawn flash 3
    {0, 776, 3, TH_NONE, 0x00, 602, 601},              // item respawn flash 2
    {0, 775, 3, TH_NONE, 0x00, 603, 602},              // item respawn flash 1
    {0, 473, 0, TH_Path, 0x00, 604, 604},              // path disk
    {0, 474, 0, TH_ElevatorDisk, 0x00, 605, 605},      // elevator disk
    {1, 510, 3, TH_FlyProjectile, 0x00, 606, 607},     // player missile flight 2
    {1, 502, 3, TH_FlyProjectile, 0x00, 607, 606},     // player missile flight 1
    {1, 494, 0, TH_FlyProjectile, 0x00, 608, 608},     // bat blast flight
    {0, -1, 10, TH_AmbientEmitter, 0x00, 609, 609},    // ambient emitter
    {0, 2542, 2, TH_FlyProjectile, 0x00, 610, 614},    // dark-staff bolt 5
    {0, 2541, 2, TH_FlyProjectile, 0x00, 611, 610},    // dark-staff bolt 4
    {0, 2540, 2, TH_FlyProjectile, 0x00, 612, 611},    // dark-staff bolt 3
    {0, 2539, 2, TH_FlyProjectile, 0x00, 613, 612},    // dark-staff bolt 2
    {0, 2538, 2, TH_FlyProjectile, 0x00, 614, 613},    // dark-staff bolt 1
    {0, 2493, 4, TH_WallGibSlide, 0x00, 615, 618},     // wall gib 4
    {0, 2492, 4, TH_WallGibSlide, 0x00, 616, 615},     // wall gib 3
    {0, 2491, 4, TH_WallGibSlide, 0x00, 617, 616},     // wall gib 2
    {0, 2490, 4, TH_WallGibSlide, 0x00, 618, 617},     // wall gib 1
    {0, -1, 0, TH_ElevatorDisk, 0x00, 619, 619},       // master disk
    {0, 2497, 2, TH_FlyProjectile, 0x00, 620, 623},    // big shuriken flight 4
    {0, 2496, 2, TH_FlyProjectile, 0x00, 621, 620},    // big shuriken flight 3
    {0, 2495, 2, TH_FlyProjectile, 0x00, 622, 621},    // big shuriken flight 2
    {0, 2494, 2, TH_FlyProjectile, 0x00, 623, 622},    // big shuriken flight 1
    {0, 2500, 3, TH_NONE, 0x00, 624, -1},              // big shuriken hit 3
    {0, 2499, 3, TH_NONE, 0x00, 625, 624},             // big shuriken hit 2
    {0, 2498, 3, TH_NONE, 0x00, 626, 625},             // big shuriken hit 1
    {0, -1, 0, TH_NONE, 0x00, 627, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 628, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 629, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 630, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 631, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 632, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 633, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 634, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 635, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 636, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 637, -1},                // spare: nothing needs it yet
    // overpatrol
    {1, 1574, 0, TH_Stand, 0x00, 638, 638},         // overpatrol stand
    {1, 1606, 10, TH_Path, 0x00, 639, 642},         // overpatrol path 4
    {1, 1598, 10, TH_Path, 0x01, 640, 639},         // overpatrol path 3
    {1, 1590, 10, TH_Path, 0x00, 641, 640},         // overpatrol path 2
    {1, 1582, 10, TH_Path, 0x01, 642, 641},         // overpatrol path 1
    {0, 1614, 0, TH_Stagger, 0x00, 643, 643},       // overpatrol pain 1
    {0, 1615, 0, TH_Stagger, 0x00, 644, 644},       // overpatrol pain 2
    {0, 1568, 10, TH_MoveActor, 0x00, 645, 661},    // overpatrol attack 4
    {0, 1567, 10, TH_MoveActor, 0x00, 646, 645},    // overpatrol attack 3
    {0, 1566, 20, TH_Shoot, 0x00, 647, 646},        // overpatrol attack 2
    {0, 1565, 6, TH_MoveActor, 0x00, 648, 647},     // overpatrol attack 1
    {0, 1573, 6, TH_MoveActor, 0x00, 649, 661},     // overpatrol net throw 5
    {0, 1572, 6, TH_MoveActor, 0x00, 650, 649},     // overpatrol net throw 4
    {0, 1571, 20, TH_LaunchAttack, 0x00, 651, 650}, // overpatrol net throw 3
    {0, 1570, 6, TH_MoveActor, 0x00, 652, 651},     // overpatrol net throw 2
    {0, 1569, 6, TH_MoveActor, 0x00, 653, 652},     // overpatrol net throw 1
    {0, 1625, 3, TH_FlyProjectile, 0x00, 654, 657}, // net flight 4
    {0, 1624, 3, TH_FlyProjectile, 0x00, 655, 654}, // net flight 3
    {0, 1623, 3, TH_FlyProjectile, 0x00, 656, 655}, // net flight 2
    {0, 1622, 3, TH_FlyProjectile, 0x00, 657, 656}, // net flight 1
    {1, 1606, 6, TH_Pursue, 0x00, 658, 661},        // overpatrol chase 4
    {1, 1598, 6, TH_Pursue, 0x01, 659, 658},        // overpatrol chase 3
    {1, 1590, 6, TH_Pursue, 0x00, 660, 659},        // overpatrol chase 2
    {1, 1582, 6, TH_Pursue, 0x01, 661, 660},        // overpatrol chase 1
    {0, 1621, 0, TH_Stagger, 0x00, 662, 662},       // overpatrol die 6
    {0, 1620, 5, TH_Stagger, 0x00, 663, 662},       // overpatrol die 5
    {0, 1619, 5, TH_Stagger, 0x00, 664, 663},       // overpatrol die 4
    {0, 1618, 5, TH_Stagger, 0x00, 665, 664},       // overpatrol die 3
    {0, 1617, 5, TH_Stagger, 0x00, 666, 665},       // overpatrol die 2
    {0, 1616, 5, TH_Stagger, 0x00, 667, 666},       // overpatrol die 1
    {0, 1632, 2, TH_NONE, 0x00, 668, 662},          // overpatrol crushed 2
    {0, 1630, 2, TH_NONE, 0x00, 669, 668},          // overpatrol crushed 1
    // deathmonk
    {1, 1643, 0, TH_Stand, 0x00, 670, 670},      // deathmonk stand
    {1, 1675, 10, TH_Path, 0x00, 671, 674},      // deathmonk path 4
    {1, 1667, 10, TH_Path, 0x01, 672, 671},      // deathmonk path 3
    {1, 1659, 10, TH_Path, 0x00, 673, 672},      // deathmonk path 2
    {1, 1651, 10, TH_Path, 0x01, 674, 673},      // deathmonk path 1
    {0, 1683, 0, TH_Stagger, 0x00, 675, 675},    // deathmonk pain 1
    {0, 1684, 0, TH_Stagger, 0x00, 676, 676},    // deathmonk pain 2
    {0, 1637, 6, TH_MoveActor, 0x00, 677, 686},  // deathmonk drain end (nothing enters it yet) 2
    {0, 1638, 6, TH_MoveActor, 0x00, 678, 677},  // deathmonk drain end (nothing enters it yet) 1
    {0, 1640, 20, TH_MoveActor, 0x00, 679, 680}, // deathmonk life drain 4
    {0, 1639, 20, TH_DrainLife, 0x00, 680, 679}, // deathmonk life drain 3
    {0, 1638, 20, TH_MoveActor, 0x00, 681, 680}, // deathmonk life drain 2
    {0, 1637, 20, TH_DrainLife, 0x00, 682, 681}, // deathmonk life drain 1
    {1, 1675, 6, TH_Pursue, 0x00, 683, 686},     // deathmonk chase 4
    {1, 1667, 6, TH_Pursue, 0x01, 684, 683},     // deathmonk chase 3
    {1, 1659, 6, TH_Pursue, 0x00, 685, 684},     // deathmonk chase 2
    {1, 1651, 6, TH_Pursue, 0x01, 686, 685},     // deathmonk chase 1
    {0, 1689, 0, TH_Stagger, 0x00, 687, 687},    // deathmonk die 5
    {0, 1688, 5, TH_Stagger, 0x00, 688, 687},    // deathmonk die 4
    {0, 1687, 5, TH_Stagger, 0x00, 689, 688},    // deathmonk die 3
    {0, 1686, 5, TH_Stagger, 0x00, 690, 689},    // deathmonk die 2
    {0, 1685, 5, TH_Stagger, 0x00, 691, 690},    // deathmonk die 1
    {0, 1687, 2, TH_NONE, 0x00, 692, 687},       // deathmonk crushed 2
    {0, 1685, 2, TH_NONE, 0x00, 693, 692},       // deathmonk crushed 1
    // dfiremonk
    {1, 1697, 0, TH_Stand, 0x00, 694, 694},         // dfiremonk stand
    {1, 1729, 10, TH_Path, 0x00, 695, 698},         // dfiremonk path 4
    {1, 1721, 10, TH_Path, 0x01, 696, 695},         // dfiremonk path 3
    {1, 1713, 10, TH_Path, 0x00, 697, 696},         // dfiremonk path 2
    {1, 1705, 10, TH_Path, 0x01, 698, 697},         // dfiremonk path 1
    {0, 1737, 0, TH_Stagger, 0x00, 699, 699},       // dfiremonk pain 1
    {0, 1738, 0, TH_Stagger, 0x00, 700, 700},       // dfiremonk pain 2
    {0, 1696, 6, TH_MoveActor, 0x00, 701, 718},     // dfiremonk attack 7
    {0, 1695, 40, TH_LaunchAttack, 0x00, 702, 701}, // dfiremonk attack 6
    {0, 1694, 6, TH_MoveActor, 0x00, 703, 702},     // dfiremonk attack 5
    {0, 1693, 6, TH_MoveActor, 0x00, 704, 703},     // dfiremonk attack 4
    {0, 1692, 6, TH_MoveActor, 0x00, 705, 704},     // dfiremonk attack 3
    {0, 1691, 6, TH_MoveActor, 0x00, 706, 705},     // dfiremonk attack 2
    {0, 1690, 6, TH_MoveActor, 0x00, 707, 706},     // dfiremonk attack 1
    {0, 1772, 3, TH_FlyProjectile, 0x00, 708, 714}, // fireball flight 7
    {0, 1771, 3, TH_FlyProjectile, 0x00, 709, 708}, // fireball flight 6
    {0, 1770, 3, TH_FlyProjectile, 0x00, 710, 709}, // fireball flight 5
    {0, 1769, 3, TH_FlyProjectile, 0x00, 711, 710}, // fireball flight 4
    {0, 1768, 3, TH_FlyProjectile, 0x00, 712, 711}, // fireball flight 3
    {0, 1767, 3, TH_FlyProjectile, 0x00, 713, 712}, // fireball flight 2
    {0, 1766, 3, TH_FlyProjectile, 0x00, 714, 713}, // fireball flight 1
    {1, 1729, 6, TH_Pursue, 0x00, 715, 718},        // dfiremonk chase 4
    {1, 1721, 6, TH_Pursue, 0x01, 716, 715},        // dfiremonk chase 3
    {1, 1713, 6, TH_Pursue, 0x00, 717, 716},        // dfiremonk chase 2
    {1, 1705, 6, TH_Pursue, 0x01, 718, 717},        // dfiremonk chase 1
    {0, 1749, 0, TH_Stagger, 0x00, 719, 719},       // dfiremonk die 11
    {0, 1748, 5, TH_Stagger, 0x00, 720, 719},       // dfiremonk die 10
    {0, 1747, 5, TH_Stagger, 0x00, 721, 720},       // dfiremonk die 9
    {0, 1746, 5, TH_Stagger, 0x00, 722, 721},       // dfiremonk die 8
    {0, 1745, 5, TH_Stagger, 0x00, 723, 722},       // dfiremonk die 7
    {0, 1744, 5, TH_Stagger, 0x00, 724, 723},       // dfiremonk die 6
    {0, 1743, 5, TH_Stagger, 0x00, 725, 724},       // dfiremonk die 5
    {0, 1741, 5, TH_Stagger, 0x00, 726, 725},       // dfiremonk die 4
    {0, 1741, 5, TH_Stagger, 0x00, 727, 726},       // dfiremonk die 3
    {0, 1740, 5, TH_Stagger, 0x00, 728, 727},       // dfiremonk die 2
    {0, 1739, 5, TH_Stagger, 0x00, 729, 728},       // dfiremonk die 1
    {0, 1741, 2, TH_NONE, 0x00, 730, 725},          // dfiremonk crushed 2
    {0, 1739, 2, TH_NONE, 0x00, 731, 730},          // dfiremonk crushed 1
    // wallop
    {16, 1750, 0, TH_Stand, 0x00, 732, 732},         // wallop stand
    {16, 1750, 20, TH_RoboPatrol, 0x00, 733, 733},   // wallop path
    {16, 1750, 15, TH_LaunchAttack, 0x00, 734, 734}, // wallop attack
    {16, 1750, 0, TH_Stagger, 0x00, 735, 735},       // wallop pain
    {16, 1750, 0, TH_TurnToFire, 0x00, 736, 736},    // wallop turn to fire
    {16, 1750, 0, TH_TurnToPath, 0x00, 737, 737},    // wallop turn back to path
    {16, 1750, 0, TH_NONE, 0x00, 738, 738},          // wallop wait
    // b_corvel
    {1, 1778, 0, TH_Stand, 0x00, 739, 739},         // corvel stand
    {1, 1810, 8, TH_CorvelChase, 0x00, 740, 743},   // corvel chase 4
    {1, 1802, 8, TH_CorvelChase, 0x01, 741, 740},   // corvel chase 3
    {1, 1794, 8, TH_CorvelChase, 0x00, 742, 741},   // corvel chase 2
    {1, 1786, 8, TH_CorvelChase, 0x01, 743, 742},   // corvel chase 1
    {1, 1778, 0, TH_CorvelEmerge, 0x00, 744, 744},  // corvel sink, hide and emerge 17
    {0, 1819, 3, TH_NONE, 0x00, 745, 744},          // corvel sink, hide and emerge 16
    {0, 1820, 3, TH_NONE, 0x00, 746, 745},          // corvel sink, hide and emerge 15
    {0, 1821, 3, TH_NONE, 0x00, 747, 746},          // corvel sink, hide and emerge 14
    {0, 1822, 3, TH_NONE, 0x00, 748, 747},          // corvel sink, hide and emerge 13
    {0, 1823, 3, TH_NONE, 0x00, 749, 748},          // corvel sink, hide and emerge 12
    {0, 1824, 3, TH_NONE, 0x00, 750, 749},          // corvel sink, hide and emerge 11
    {0, 1825, 3, TH_NONE, 0x00, 751, 750},          // corvel sink, hide and emerge 10
    {0, -1, 110, TH_CorvelHidden, 0x00, 752, 751},  // corvel sink, hide and emerge 9
    {0, 1825, 3, TH_NONE, 0x00, 753, 752},          // corvel sink, hide and emerge 8
    {0, 1824, 3, TH_NONE, 0x00, 754, 753},          // corvel sink, hide and emerge 7
    {0, 1823, 3, TH_NONE, 0x00, 755, 754},          // corvel sink, hide and emerge 6
    {0, 1822, 3, TH_NONE, 0x00, 756, 755},          // corvel sink, hide and emerge 5
    {0, 1821, 3, TH_NONE, 0x00, 757, 756},          // corvel sink, hide and emerge 4
    {0, 1820, 3, TH_NONE, 0x00, 758, 757},          // corvel sink, hide and emerge 3
    {0, 1819, 3, TH_NONE, 0x00, 759, 758},          // corvel sink, hide and emerge 2
    {0, 1818, 3, TH_NONE, 0x00, 760, 759},          // corvel sink, hide and emerge 1
    {0, 1826, 0, TH_Stagger, 0x00, 761, 761},       // corvel pain 1
    {0, 1827, 0, TH_Stagger, 0x00, 762, 762},       // corvel pain 2
    {0, 1829, 6, TH_NONE, 0x00, 763, 743},          // corvel attack 4
    {0, 1830, 10, TH_LaunchAttack, 0x00, 764, 763}, // corvel attack 3
    {0, 1829, 6, TH_NONE, 0x00, 765, 764},          // corvel attack 2
    {0, 1828, 6, TH_NONE, 0x00, 766, 765},          // corvel attack 1
    {0, 1829, 6, TH_NONE, 0x00, 767, 744},          // corvel attack from hiding 4
    {0, 1830, 10, TH_LaunchAttack, 0x00, 768, 767}, // corvel attack from hiding 3
    {0, 1829, 6, TH_NONE, 0x00, 769, 768},          // corvel attack from hiding 2
    {0, 1828, 6, TH_NONE, 0x00, 770, 769},          // corvel attack from hiding 1
    {1, 1778, 280, TH_NONE, 0x00, 771, 743},        // corvel summon 5
    {0, 1831, 10, TH_NONE, 0x00, 772, 771},         // corvel summon 4
    {0, 1832, 10, TH_CorvelSpears, 0x00, 773, 772}, // corvel summon 3
    {0, 1831, 30, TH_NONE, 0x00, 774, 773},         // corvel summon 2
    {1, 1778, 40, TH_NONE, 0x00, 775, 774},         // corvel summon 1
    {0, 942, 2, TH_Hazard, 0x08, 776, -1},          // summoned spear 16
    {0, 939, 2, TH_Hazard, 0x02, 777, 776},         // summoned spear 15
    {0, 938, 2, TH_Hazard, 0x02, 778, 777},         // summoned spear 14
    {0, 937, 2, TH_Hazard, 0x02, 779, 778},         // summoned spear 13
    {0, 936, 2, TH_Hazard, 0x02, 780, 779},         // summoned spear 12
    {0, 935, 2, TH_Hazard, 0x02, 781, 780},         // summoned spear 11
    {0, 934, 2, TH_Hazard, 0x02, 782, 781},         // summoned spear 10
    {0, 949, 2, TH_Hazard, 0x02, 783, 782},         // summoned spear 9
    {0, 948, 2, TH_Hazard, 0x02, 784, 783},         // summoned spear 8
    {0, 947, 2, TH_Hazard, 0x02, 785, 784},         // summoned spear 7
    {0, 946, 2, TH_Hazard, 0x02, 786, 785},         // summoned spear 6
    {0, 945, 2, TH_Hazard, 0x02, 787, 786},         // summoned spear 5
    {0, 944, 2, TH_Hazard, 0x02, 788, 787},         // summoned spear 4
    {0, 943, 2, TH_Hazard, 0x02, 789, 788},         // summoned spear 3
    {0, 941, 2, TH_Hazard, 0x08, 790, 789},         // summoned spear 2
    {0, 940, 2, TH_Hazard, 0x08, 791, 790},         // summoned spear 1
    {0, 1845, 0, TH_BossDefeated, 0x00, 792, 792},  // corvel die 13
    {0, 1845, 140, TH_NONE, 0x00, 793, 792},        // corvel die 12
    {0, 1844, 5, TH_NONE, 0x00, 794, 793},          // corvel die 11
    {0, 1843, 5, TH_NONE, 0x00, 795, 794},          // corvel die 10
    {0, 1842, 5, TH_NONE, 0x00, 796, 795},          // corvel die 9
    {0, 1841, 5, TH_NONE, 0x00, 797, 796},          // corvel die 8
    {0, 1840, 5, TH_NONE, 0x00, 798, 797},          // corvel die 7
    {0, 1839, 5, TH_GibBurst, 0x00, 799, 798},      // corvel die 6
    {0, 1838, 5, TH_NONE, 0x00, 800, 799},          // corvel die 5
    {0, 1837, 5, TH_NONE, 0x00, 801, 800},          // corvel die 4
    {0, 1836, 5, TH_NONE, 0x00, 802, 801},          // corvel die 3
    {0, 1835, 5, TH_NONE, 0x00, 803, 802},          // corvel die 2
    {0, 1834, 70, TH_Stagger, 0x00, 804, 803},      // corvel die 1
    // b_dravos
    {1, 1860, 0, TH_Stand, 0x00, 805, 805},             // dravos stand
    {1, 1868, 10, TH_DravosChase, 0x00, 806, 806},      // dravos chase
    {1, 1876, 10, TH_DravosTurnLeft, 0x00, 807, 807},   // dravos turn left
    {1, 1876, 10, TH_DravosTurnRight, 0x00, 808, 808},  // dravos turn right
    {0, 1884, 8, TH_NONE, 0x00, 809, 806},              // dravos volley 11
    {0, 1886, 8, TH_NONE, 0x00, 810, 809},              // dravos volley 10
    {0, 1888, 8, TH_DravosMissile, 0x00, 811, 810},     // dravos volley 9
    {0, 1886, 8, TH_NONE, 0x00, 812, 811},              // dravos volley 8
    {0, 1884, 8, TH_DravosVolleyCheck, 0x00, 813, 812}, // dravos volley 7
    {0, 1885, 8, TH_NONE, 0x00, 814, 813},              // dravos volley 6
    {0, 1886, 8, TH_NONE, 0x00, 815, 814},              // dravos volley 5
    {0, 1887, 8, TH_DravosMissile, 0x00, 816, 815},     // dravos volley 4
    {0, 1886, 8, TH_NONE, 0x00, 817, 816},              // dravos volley 3
    {0, 1885, 8, TH_NONE, 0x00, 818, 817},              // dravos volley 2
    {0, 1884, 8, TH_DravosVolleyCheck, 0x00, 819, 818}, // dravos volley 1
    {1, 1868, 35, TH_DravosHit, 0x00, 820, 820},        // dravos hit
    {0, 1892, 4, TH_FlyProjectile, 0x00, 821, 824},     // mine blinking 4
    {0, 1891, 4, TH_FlyProjectile, 0x00, 822, 821},     // mine blinking 3
    {0, 1890, 4, TH_FlyProjectile, 0x00, 823, 822},     // mine blinking 2
    {0, 1889, 4, TH_FlyProjectile, 0x00, 824, 823},     // mine blinking 1
    {0, 1896, 2, TH_FlyProjectile, 0x00, 825, 828},     // enemy missile flight 4
    {0, 1895, 2, TH_FlyProjectile, 0x00, 826, 825},     // enemy missile flight 3
    {0, 1894, 2, TH_FlyProjectile, 0x00, 827, 826},     // enemy missile flight 2
    {0, 1893, 2, TH_FlyProjectile, 0x00, 828, 827},     // enemy missile flight 1
    {0, 1899, 0, TH_DravosDeath, 0x00, 829, 829},       // dravos die 4
    {0, 1899, 35, TH_Stagger, 0x00, 830, 829},          // dravos die 3
    {0, 1898, 35, TH_Stagger, 0x00, 831, 830},          // dravos die 2
    {0, 1897, 35, TH_Stagger, 0x00, 832, 831},          // dravos die 1
    {0, -1, 0, TH_BossDefeated, 0x00, 833, 833},        // dravos final explosion 15
    {0, 1913, 3, TH_NONE, 0x00, 834, 833},              // dravos final explosion 14
    {0, 1912, 3, TH_NONE, 0x00, 835, 834},              // dravos final explosion 13
    {0, 1911, 3, TH_NONE, 0x00, 836, 835},              // dravos final explosion 12
    {0, 1910, 3, TH_NONE, 0x00, 837, 836},              // dravos final explosion 11
    {0, 1909, 3, TH_NONE, 0x00, 838, 837},              // dravos final explosion 10
    {0, 1908, 3, TH_NONE, 0x00, 839, 838},              // dravos final explosion 9
    {0, 1907, 3, TH_NONE, 0x00, 840, 839},              // dravos final explosion 8
    {0, 1906, 3, TH_NONE, 0x00, 841, 840},              // dravos final explosion 7
    {0, 1905, 3, TH_NONE, 0x00, 842, 841},              // dravos final explosion 6
    {0, 1904, 3, TH_NONE, 0x00, 843, 842},              // dravos final explosion 5
    {0, 1903, 3, TH_NONE, 0x00, 844, 843},              // dravos final explosion 4
    {0, 1902, 3, TH_Explosion, 0x00, 845, 844},         // dravos final explosion 3
    {0, 1901, 3, TH_NONE, 0x00, 846, 845},              // dravos final explosion 2
    {0, 1900, 3, TH_NONE, 0x00, 847, 846},              // dravos final explosion 1
    // b_roboboss and b_darksnake
    {1, 2140, 0, TH_Stand, 0x00, 848, 848},            // roboboss stand
    {1, 2148, 0, TH_RobobossAttack, 0x00, 849, 849},   // roboboss attack choice
    {1, 2156, 10, TH_RobobossChase, 0x00, 850, 850},   // roboboss chase 2
    {1, 2148, 3, TH_RobobossChase, 0x00, 851, 850},    // roboboss chase 1
    {1, 2148, 0, TH_RobobossAbsorb, 0x00, 852, 852},   // roboboss absorb
    {0, 2174, 3, TH_NONE, 0x00, 853, 851},             // roboboss far volley 11
    {0, 2173, 3, TH_NONE, 0x00, 854, 853},             // roboboss far volley 10
    {0, 2172, 70, TH_RobobossShoot, 0x00, 855, 854},   // roboboss far volley 9
    {0, 2171, 3, TH_NONE, 0x00, 856, 855},             // roboboss far volley 8
    {0, 2170, 3, TH_NONE, 0x00, 857, 856},             // roboboss far volley 7
    {0, 2169, 3, TH_NONE, 0x00, 858, 857},             // roboboss far volley 6
    {0, 2168, 3, TH_NONE, 0x00, 859, 858},             // roboboss far volley 5
    {0, 2167, 3, TH_NONE, 0x00, 860, 859},             // roboboss far volley 4
    {0, 2166, 3, TH_NONE, 0x00, 861, 860},             // roboboss far volley 3
    {0, 2165, 3, TH_NONE, 0x00, 862, 861},             // roboboss far volley 2
    {0, 2164, 3, TH_NONE, 0x00, 863, 862},             // roboboss far volley 1
    {0, 2223, 4, TH_NONE, 0x00, 864, 851},             // roboboss far shot 10
    {0, 2222, 4, TH_NONE, 0x00, 865, 864},             // roboboss far shot 9
    {0, 2221, 4, TH_RobobossShoot, 0x00, 866, 865},    // roboboss far shot 8
    {0, 2220, 4, TH_NONE, 0x00, 867, 866},             // roboboss far shot 7
    {0, 2219, 4, TH_NONE, 0x00, 868, 867},             // roboboss far shot 6
    {0, 2218, 4, TH_NONE, 0x00, 869, 868},             // roboboss far shot 5
    {0, 2217, 4, TH_NONE, 0x00, 870, 869},             // roboboss far shot 4
    {0, 2216, 4, TH_NONE, 0x00, 871, 870},             // roboboss far shot 3
    {0, 2215, 4, TH_NONE, 0x00, 872, 871},             // roboboss far shot 2
    {0, 2214, 4, TH_NONE, 0x00, 873, 872},             // roboboss far shot 1
    {0, 2232, 4, TH_NONE, 0x00, 874, 851},             // roboboss near shot 9
    {0, 2231, 4, TH_NONE, 0x00, 875, 874},             // roboboss near shot 8
    {0, 2230, 4, TH_RobobossShoot, 0x00, 876, 875},    // roboboss near shot 7
    {0, 2229, 4, TH_NONE, 0x00, 877, 876},             // roboboss near shot 6
    {0, 2228, 4, TH_NONE, 0x00, 878, 877},             // roboboss near shot 5
    {0, 2227, 4, TH_NONE, 0x00, 879, 878},             // roboboss near shot 4
    {0, 2226, 4, TH_NONE, 0x00, 880, 879},             // roboboss near shot 3
    {0, 2225, 4, TH_NONE, 0x00, 881, 880},             // roboboss near shot 2
    {0, 2224, 70, TH_NONE, 0x00, 882, 881},            // roboboss near shot 1
    {0, 2235, 140, TH_RobobossCharge, 0x00, 883, 851}, // roboboss charge 10
    {0, 2204, 3, TH_NONE, 0x00, 884, 883},             // roboboss charge 9
    {0, 2203, 3, TH_NONE, 0x00, 885, 884},             // roboboss charge 8
    {0, 2202, 3, TH_NONE, 0x00, 886, 885},             // roboboss charge 7
    {0, 2201, 3, TH_NONE, 0x00, 887, 886},             // roboboss charge 6
    {0, 2200, 3, TH_NONE, 0x00, 888, 887},             // roboboss charge 5
    {0, 2201, 3, TH_NONE, 0x00, 889, 888},             // roboboss charge 4
    {0, 2202, 3, TH_NONE, 0x00, 890, 889},             // roboboss charge 3
    {0, 2203, 3, TH_NONE, 0x00, 891, 890},             // roboboss charge 2
    {0, 2204, 3, TH_NONE, 0x00, 892, 891},             // roboboss charge 1
    {0, 2223, 4, TH_NONE, 0x00, 893, 851},             // roboboss staff answer 19
    {0, 2222, 4, TH_NONE, 0x00, 894, 893},             // roboboss staff answer 18
    {0, 2221, 4, TH_RobobossShoot, 0x00, 895, 894},    // roboboss staff answer 17
    {0, 2220, 4, TH_NONE, 0x00, 896, 895},             // roboboss staff answer 16
    {0, 2219, 4, TH_NONE, 0x00, 897, 896},             // roboboss staff answer 15
    {0, 2218, 4, TH_NONE, 0x00, 898, 897},             // roboboss staff answer 14
    {0, 2217, 4, TH_NONE, 0x00, 899, 898},             // roboboss staff answer 13
    {0, 2216, 4, TH_NONE, 0x00, 900, 899},             // roboboss staff answer 12
    {0, 2215, 4, TH_NONE, 0x00, 901, 900},             // roboboss staff answer 11
    {0, 2214, 4, TH_NONE, 0x00, 902, 901},             // roboboss staff answer 10
    {0, 2213, 3, TH_NONE, 0x00, 903, 902},             // roboboss staff answer 9
    {0, 2212, 3, TH_NONE, 0x00, 904, 903},             // roboboss staff answer 8
    {0, 2211, 3, TH_NONE, 0x00, 905, 904},             // roboboss staff answer 7
    {0, 2210, 3, TH_NONE, 0x00, 906, 905},             // roboboss staff answer 6
    {0, 2209, 3, TH_NONE, 0x00, 907, 906},             // roboboss staff answer 5
    {0, 2208, 3, TH_NONE, 0x00, 908, 907},             // roboboss staff answer 4
    {0, 2207, 3, TH_NONE, 0x00, 909, 908},             // roboboss staff answer 3
    {0, 2206, 3, TH_NONE, 0x00, 910, 909},             // roboboss staff answer 2
    {0, 2205, 3, TH_NONE, 0x00, 911, 910},             // roboboss staff answer 1
    {0, 2213, 5, TH_NONE, 0x00, 912, 851},             // roboboss heat-seeker answer 9
    {0, 2212, 5, TH_NONE, 0x00, 913, 912},             // roboboss heat-seeker answer 8
    {0, 2211, 5, TH_RobobossShoot, 0x00, 914, 913},    // roboboss heat-seeker answer 7
    {0, 2210, 5, TH_NONE, 0x00, 915, 914},             // roboboss heat-seeker answer 6
    {0, 2209, 5, TH_NONE, 0x00, 916, 915},             // roboboss heat-seeker answer 5
    {0, 2208, 5, TH_NONE, 0x00, 917, 916},             // roboboss heat-seeker answer 4
    {0, 2207, 5, TH_NONE, 0x00, 918, 917},             // roboboss heat-seeker answer 3
    {0, 2206, 5, TH_NONE, 0x00, 919, 918},             // roboboss heat-seeker answer 2
    {0, 2205, 70, TH_NONE, 0x00, 920, 919},            // roboboss heat-seeker answer 1
    {0, 2188, 3, TH_NONE, 0x00, 921, 851},             // roboboss firebomb answer 8
    {0, 2187, 3, TH_NONE, 0x00, 922, 921},             // roboboss firebomb answer 7
    {0, 2186, 70, TH_RobobossShoot, 0x00, 923, 922},   // roboboss firebomb answer 6
    {0, 2185, 3, TH_NONE, 0x00, 924, 923},             // roboboss firebomb answer 5
    {0, 2184, 3, TH_NONE, 0x00, 925, 924},             // roboboss firebomb answer 4
    {0, 2183, 3, TH_NONE, 0x00, 926, 925},             // roboboss firebomb answer 3
    {0, 2182, 3, TH_NONE, 0x00, 927, 926},             // roboboss firebomb answer 2
    {0, 2181, 70, TH_NONE, 0x00, 928, 927},            // roboboss firebomb answer 1
    {0, 2180, 3, TH_NONE, 0x00, 929, 851},             // roboboss flame answer 6
    {0, 2179, 70, TH_RobobossShoot, 0x00, 930, 929},   // roboboss flame answer 5
    {0, 2178, 3, TH_NONE, 0x00, 931, 930},             // roboboss flame answer 4
    {0, 2177, 3, TH_NONE, 0x00, 932, 931},             // roboboss flame answer 3
    {0, 2176, 3, TH_NONE, 0x00, 933, 932},             // roboboss flame answer 2
    {0, 2175, 3, TH_NONE, 0x00, 934, 933},             // roboboss flame answer 1
    {1, 2502, 0, TH_FlyProjectile, 0x00, 935, 935},    // roboboss far volley flight
    {0, 2513, 2, TH_FlyProjectile, 0x00, 936, 939},    // roboboss far shot flight 4
    {0, 2512, 2, TH_FlyProjectile, 0x00, 937, 936},    // roboboss far shot flight 3
    {0, 2511, 2, TH_FlyProjectile, 0x00, 938, 937},    // roboboss far shot flight 2
    {0, 2510, 2, TH_FlyProjectile, 0x00, 939, 938},    // roboboss far shot flight 1
    {0, 2517, 2, TH_FlyProjectile, 0x00, 940, 941},    // roboboss near shot flight 2
    {0, 2516, 2, TH_FlyProjectile, 0x00, 941, 940},    // roboboss near shot flight 1
    {0, 2515, 2, TH_FlyProjectile, 0x00, 942, 943},    // roboboss heat-seeker flight 2
    {0, 2514, 2, TH_FlyProjectile, 0x00, 943, 942},    // roboboss heat-seeker flight 1
    {0, 2521, 2, TH_FlyProjectile, 0x00, 944, 947},    // roboboss flame flight 4
    {0, 2520, 2, TH_FlyProjectile, 0x00, 945, 944},    // roboboss flame flight 3
    {0, 2519, 2, TH_FlyProjectile, 0x00, 946, 945},    // roboboss flame flight 2
    {0, 2518, 2, TH_FlyProjectile, 0x00, 947, 946},    // roboboss flame flight 1
    {0, 2525, 3, TH_FlyProjectile, 0x00, 948, 951},    // snake spit flight 4
    {0, 2524, 3, TH_FlyProjectile, 0x00, 949, 948},    // snake spit flight 3
    {0, 2523, 3, TH_FlyProjectile, 0x00, 950, 949},    // snake spit flight 2
    {0, 2522, 3, TH_FlyProjectile, 0x00, 951, 950},    // snake spit flight 1
    {0, 2529, 3, TH_NONE, 0x00, 952, -1},              // snake spit splash 4
    {0, 2528, 3, TH_NONE, 0x00, 953, 952},             // snake spit splash 3
    {0, 2527, 3, TH_NONE, 0x00, 954, 953},             // snake spit splash 2
    {0, 2526, 3, TH_NONE, 0x00, 955, 954},             // snake spit splash 1
    {0, -1, 0, TH_NONE, 0x00, 956, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 957, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 958, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 959, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 960, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 961, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 962, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 963, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 964, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 965, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 966, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 967, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 968, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 969, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 970, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 971, -1},                // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 972, -1},                // spare: nothing needs it yet
    {0, 2245, 0, TH_Stagger, 0x00, 973, 973},          // roboboss die 8
    {0, 2244, 5, TH_Stagger, 0x00, 974, 973},          // roboboss die 7
    {0, 2243, 5, TH_Stagger, 0x00, 975, 974},          // roboboss die 6
    {0, 2242, 5, TH_Stagger, 0x00, 976, 975},          // roboboss die 5
    {0, 2241, 5, TH_Stagger, 0x00, 977, 976},          // roboboss die 4
    {0, 2240, 5, TH_Stagger, 0x00, 978, 977},          // roboboss die 3
    {0, 2239, 5, TH_Stagger, 0x00, 979, 978},          // roboboss die 2
    {0, 2238, 5, TH_Stagger, 0x00, 980, 979},          // roboboss die 1
    {0, -1, 78, TH_SnakeGenerator, 0x00, 981, -1},     // snake generator long
    {0, -1, 35, TH_SnakeGenerator, 0x00, 982, -1},     // snake generator short
    {0, 2189, 0, TH_SnakeHeadPath, 0x00, 983, 983},    // snake head, path kind
    {0, 2189, 0, TH_SnakeHeadArrows, 0x00, 984, 984},  // snake head, arrow kind
    {0, 2189, 0, TH_SnakeHeadFight, 0x00, 985, 985},   // snake head, fighting kind
    {0, 2189, 0, TH_SnakeSegment, 0x00, 986, 986},     // snake segment
    {0, 2246, 50, TH_SnakeHeadFight, 0x00, 987, 985},  // snake head glowing
    {0, 2246, 50, TH_SnakeSegment, 0x00, 988, 986},    // snake segment glowing
    {0, 2198, 35, TH_SnakeHeadFight, 0x00, 989, 985},  // snake head hit
    {0, 2198, 35, TH_SnakeSegment, 0x00, 990, 986},    // snake segment hit
    {0, 2189, 1, TH_SnakeHeadFight, 0x0C, 991, 985},   // snake head spit
    {0, 2197, 30, TH_SnakeHeadFight, 0x08, 992, 991},  // snake head open
    {0, 2199, 10, TH_SnakeDeath, 0x00, 993, 994},      // snake death loop 2
    {0, 2198, 10, TH_SnakeDeath, 0x00, 994, 993},      // snake death loop 1
    {0, 2198, 1400, TH_SnakeDeath, 0x00, 995, 994},    // snake head dying
    {0, -1, 0, TH_BossDefeated, 0x00, 996, -1},        // snake final blast 22
    {0, -1, 240, TH_NONE, 0x00, 997, 996},             // snake final blast 21
    {0, 403, 2, TH_NONE, 0x00, 998, 997},              // snake final blast 20
    {0, 402, 2, TH_NONE, 0x00, 999, 998},              // snake final blast 19
    {0, 401, 2, TH_NONE, 0x00, 1000, 999},             // snake final blast 18
    {0, 400, 2, TH_NONE, 0x00, 1001, 1000},            // snake final blast 17
    {0, 399, 2, TH_NONE, 0x00, 1002, 1001},            // snake final blast 16
    {0, 398, 2, TH_NONE, 0x00, 1003, 1002},            // snake final blast 15
    {0, 397, 2, TH_NONE, 0x00, 1004, 1003},            // snake final blast 14
    {0, 396, 2, TH_NONE, 0x00, 1005, 1004},            // snake final blast 13
    {0, 395, 2, TH_NONE, 0x00, 1006, 1005},            // snake final blast 12
    {0, 394, 2, TH_NONE, 0x00, 1007, 1006},            // snake final blast 11
    {0, 393, 2, TH_NONE, 0x00, 1008, 1007},            // snake final blast 10
    {0, 392, 2, TH_NONE, 0x00, 1009, 1008},            // snake final blast 9
    {0, 391, 2, TH_NONE, 0x00, 1010, 1009},            // snake final blast 8
    {0, 390, 2, TH_NONE, 0x00, 1011, 1010},            // snake final blast 7
    {0, 389, 2, TH_NONE, 0x00, 1012, 1011},            // snake final blast 6
    {0, 388, 2, TH_NONE, 0x00, 1013, 1012},            // snake final blast 5
    {0, 387, 2, TH_NONE, 0x00, 1014, 1013},            // snake final blast 4
    {0, 386, 2, TH_Explosion, 0x00, 1015, 1014},       // snake final blast 3
    {0, 385, 2, TH_NONE, 0x00, 1016, 1015},            // snake final blast 2
    {0, 384, 2, TH_NONE, 0x00, 1017, 1016},            // snake final blast 1
    {0, -1, 0, TH_NONE, 0x00, 1018, -1},               // spare: nothing needs it yet
    // b_darkmonk
    {16, 1956, 0, TH_Stand, 0x00, 1019, 1019},             // darkmonk body stand
    {16, 1940, 0, TH_NONE, 0x00, 1020, 1020},              // darkmonk link idle, phase 1 and on
    {16, 1956, 20, TH_DarkmonkChase, 0x00, 1021, 1021},    // darkmonk body chase
    {16, 1924, 0, TH_NONE, 0x00, 1022, 1022},              // darkmonk link idle, phase 0
    {16, 1956, 0, TH_DarkmonkAim, 0x00, 1023, 1023},       // darkmonk body aim
    {16, 1956, 0, TH_DarkmonkMissiles, 0x00, 1024, 1024},  // darkmonk body missiles
    {16, 1956, 0, TH_DarkmonkFireballs, 0x00, 1025, 1025}, // darkmonk body fireballs
    {16, 2036, 0, TH_NONE, 0x00, 1026, 1026},              // darkmonk target idle
    {16, 1956, 70, TH_DarkmonkRam, 0x00, 1027, 1021},      // darkmonk body ram
    {16, 2020, 0, TH_NONE, 0x00, 1028, 1028},              // darkmonk target busy
    {16, 2020, 70, TH_NONE, 0x00, 1029, 1026},             // darkmonk target ram
    {16, 2100, 0, TH_NONE, 0x00, 1030, 1030},              // darkmonk link firing, phase 0
    {16, 2116, 0, TH_NONE, 0x00, 1031, 1031},              // darkmonk link firing, phase 1 and on
    {0, 2139, 6, TH_ZEKsaucerFly, 0x00, 1032, 1035},       // saucer flight 4
    {0, 2138, 6, TH_ZEKsaucerFly, 0x00, 1033, 1032},       // saucer flight 3
    {0, 2137, 6, TH_ZEKsaucerFly, 0x00, 1034, 1033},       // saucer flight 2
    {0, 2136, 6, TH_ZEKsaucerFly, 0x10, 1035, 1034},       // saucer flight 1
    {16, 1956, 210, TH_DarkmonkDeath, 0x00, 1036, -1},     // darkmonk body death
    {16, 1956, 0, TH_Stagger, 0x00, 1037, 1037},           // darkmonk body dying
    {16, 1924, 140, TH_DarkmonkPartBounce, 0x00, 1038, 1038}, // darkmonk link thrown
    {0, -1, 0, TH_NONE, 0x00, 1039, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1040, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1041, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1042, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1043, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1044, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1045, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1046, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1047, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1048, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1049, -1},                      // spare: nothing needs it yet
    {16, 1924, 140, TH_BossBurst, 0x00, 1050, 259},           // darkmonk link burst
    {0, 2135, 4, TH_FlyProjectile, 0x00, 1051, 1054},         // darkmonk fireball flight 4
    {0, 2134, 4, TH_FlyProjectile, 0x00, 1052, 1051},         // darkmonk fireball flight 3
    {0, 2133, 4, TH_FlyProjectile, 0x00, 1053, 1052},         // darkmonk fireball flight 2
    {0, 2132, 4, TH_FlyProjectile, 0x00, 1054, 1053},         // darkmonk fireball flight 1
    {0, -1, 0, TH_NONE, 0x00, 1055, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1056, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1057, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1058, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1059, -1},                      // spare: nothing needs it yet
    {0, -1, 0, TH_NONE, 0x00, 1060, -1},                      // spare: nothing needs it yet
    // trap variants, boulder, gas grate, boulder dropper
    {0, 837, 2, TH_Path, 0x00, 1061, 1076},           // spinning ceiling blade 16
    {0, 836, 2, TH_Path, 0x00, 1062, 1061},           // spinning ceiling blade 15
    {0, 835, 2, TH_Path, 0x00, 1063, 1062},           // spinning ceiling blade 14
    {0, 834, 2, TH_Path, 0x00, 1064, 1063},           // spinning ceiling blade 13
    {0, 833, 2, TH_Path, 0x00, 1065, 1064},           // spinning ceiling blade 12
    {0, 832, 2, TH_Path, 0x00, 1066, 1065},           // spinning ceiling blade 11
    {0, 831, 2, TH_Path, 0x00, 1067, 1066},           // spinning ceiling blade 10
    {0, 830, 2, TH_Path, 0x00, 1068, 1067},           // spinning ceiling blade 9
    {0, 829, 2, TH_Path, 0x00, 1069, 1068},           // spinning ceiling blade 8
    {0, 828, 2, TH_Path, 0x00, 1070, 1069},           // spinning ceiling blade 7
    {0, 827, 2, TH_Path, 0x00, 1071, 1070},           // spinning ceiling blade 6
    {0, 826, 2, TH_Path, 0x00, 1072, 1071},           // spinning ceiling blade 5
    {0, 825, 2, TH_Path, 0x00, 1073, 1072},           // spinning ceiling blade 4
    {0, 824, 2, TH_Path, 0x00, 1074, 1073},           // spinning ceiling blade 3
    {0, 823, 2, TH_Path, 0x00, 1075, 1074},           // spinning ceiling blade 2
    {0, 822, 2, TH_Path, 0x10, 1076, 1075},           // spinning ceiling blade 1
    {0, 839, 2, TH_Path, 0x08, 1077, 1092},           // floor blade 16
    {0, 840, 2, TH_Path, 0x04, 1078, 1077},           // floor blade 15
    {0, 841, 2, TH_Path, 0x00, 1079, 1078},           // floor blade 14
    {0, 842, 2, TH_Path, 0x00, 1080, 1079},           // floor blade 13
    {0, 843, 2, TH_Path, 0x00, 1081, 1080},           // floor blade 12
    {0, 844, 2, TH_Path, 0x00, 1082, 1081},           // floor blade 11
    {0, 845, 2, TH_Path, 0x00, 1083, 1082},           // floor blade 10
    {0, 846, 2, TH_Path, 0x00, 1084, 1083},           // floor blade 9
    {0, 845, 2, TH_Path, 0x00, 1085, 1084},           // floor blade 8
    {0, 844, 2, TH_Path, 0x00, 1086, 1085},           // floor blade 7
    {0, 843, 2, TH_Path, 0x00, 1087, 1086},           // floor blade 6
    {0, 842, 2, TH_Path, 0x00, 1088, 1087},           // floor blade 5
    {0, 841, 2, TH_Path, 0x10, 1089, 1088},           // floor blade 4
    {0, 840, 2, TH_Path, 0x04, 1090, 1089},           // floor blade 3
    {0, 839, 2, TH_Path, 0x08, 1091, 1090},           // floor blade 2
    {0, 838, 2, TH_Path, 0x08, 1092, 1091},           // floor blade 1
    {0, 848, 2, TH_Path, 0x08, 1093, 1108},           // ceiling blade 16
    {0, 849, 2, TH_Path, 0x04, 1094, 1093},           // ceiling blade 15
    {0, 850, 2, TH_Path, 0x00, 1095, 1094},           // ceiling blade 14
    {0, 851, 2, TH_Path, 0x00, 1096, 1095},           // ceiling blade 13
    {0, 852, 2, TH_Path, 0x00, 1097, 1096},           // ceiling blade 12
    {0, 853, 2, TH_Path, 0x00, 1098, 1097},           // ceiling blade 11
    {0, 854, 2, TH_Path, 0x00, 1099, 1098},           // ceiling blade 10
    {0, 855, 2, TH_Path, 0x00, 1100, 1099},           // ceiling blade 9
    {0, 854, 2, TH_Path, 0x00, 1101, 1100},           // ceiling blade 8
    {0, 853, 2, TH_Path, 0x00, 1102, 1101},           // ceiling blade 7
    {0, 852, 2, TH_Path, 0x00, 1103, 1102},           // ceiling blade 6
    {0, 851, 2, TH_Path, 0x00, 1104, 1103},           // ceiling blade 5
    {0, 850, 2, TH_Path, 0x10, 1105, 1104},           // ceiling blade 4
    {0, 849, 2, TH_Path, 0x04, 1106, 1105},           // ceiling blade 3
    {0, 848, 2, TH_Path, 0x08, 1107, 1106},           // ceiling blade 2
    {0, 847, 2, TH_Path, 0x08, 1108, 1107},           // ceiling blade 1
    {0, 901, 2, TH_Path, 0x00, 1109, 1131},           // ceiling firejet 23
    {0, 900, 2, TH_Path, 0x00, 1110, 1109},           // ceiling firejet 22
    {0, 899, 2, TH_Path, 0x00, 1111, 1110},           // ceiling firejet 21
    {0, 898, 2, TH_Path, 0x00, 1112, 1111},           // ceiling firejet 20
    {0, 897, 2, TH_Path, 0x00, 1113, 1112},           // ceiling firejet 19
    {0, 896, 2, TH_Path, 0x00, 1114, 1113},           // ceiling firejet 18
    {0, 895, 2, TH_Path, 0x00, 1115, 1114},           // ceiling firejet 17
    {0, 894, 2, TH_Path, 0x00, 1116, 1115},           // ceiling firejet 16
    {0, 893, 2, TH_Path, 0x00, 1117, 1116},           // ceiling firejet 15
    {0, 892, 2, TH_Path, 0x00, 1118, 1117},           // ceiling firejet 14
    {0, 891, 2, TH_Path, 0x00, 1119, 1118},           // ceiling firejet 13
    {0, 890, 2, TH_Path, 0x00, 1120, 1119},           // ceiling firejet 12
    {0, 889, 2, TH_Path, 0x00, 1121, 1120},           // ceiling firejet 11
    {0, 888, 2, TH_Path, 0x00, 1122, 1121},           // ceiling firejet 10
    {0, 887, 2, TH_Path, 0x00, 1123, 1122},           // ceiling firejet 9
    {0, 886, 2, TH_Path, 0x00, 1124, 1123},           // ceiling firejet 8
    {0, 885, 2, TH_Path, 0x00, 1125, 1124},           // ceiling firejet 7
    {0, 884, 2, TH_Path, 0x00, 1126, 1125},           // ceiling firejet 6
    {0, 883, 2, TH_Path, 0x00, 1127, 1126},           // ceiling firejet 5
    {0, 882, 2, TH_Path, 0x00, 1128, 1127},           // ceiling firejet 4
    {0, 881, 2, TH_Path, 0x00, 1129, 1128},           // ceiling firejet 3
    {0, 880, 2, TH_Path, 0x00, 1130, 1129},           // ceiling firejet 2
    {0, 879, 2, TH_Path, 0x10, 1131, 1130},           // ceiling firejet 1
    {0, 911, 2, TH_NONE, 0x00, 1132, 1145},           // floor crushing column 14
    {0, 912, 2, TH_NONE, 0x00, 1133, 1132},           // floor crushing column 13
    {0, 913, 2, TH_NONE, 0x00, 1134, 1133},           // floor crushing column 12
    {0, 914, 2, TH_NONE, 0x00, 1135, 1134},           // floor crushing column 11
    {0, 915, 2, TH_NONE, 0x00, 1136, 1135},           // floor crushing column 10
    {0, 916, 2, TH_NONE, 0x00, 1137, 1136},           // floor crushing column 9
    {0, 917, 2, TH_FloorColumn, 0x22, 1138, 1137},    // floor crushing column 8
    {0, 916, 2, TH_FloorColumn, 0x22, 1139, 1138},    // floor crushing column 7
    {0, 915, 2, TH_FloorColumn, 0x20, 1140, 1139},    // floor crushing column 6
    {0, 914, 2, TH_FloorColumn, 0x20, 1141, 1140},    // floor crushing column 5
    {0, 913, 2, TH_FloorColumn, 0x08, 1142, 1141},    // floor crushing column 4
    {0, 912, 2, TH_FloorColumn, 0x08, 1143, 1142},    // floor crushing column 3
    {0, 911, 2, TH_FloorColumn, 0x08, 1144, 1143},    // floor crushing column 2
    {0, 910, 30, TH_FloorColumn, 0x18, 1145, 1144},   // floor crushing column 1
    {0, 949, 2, TH_Hazard, 0x02, 1146, 1161},         // ceiling spear 16
    {0, 948, 2, TH_Hazard, 0x02, 1147, 1146},         // ceiling spear 15
    {0, 947, 2, TH_Hazard, 0x02, 1148, 1147},         // ceiling spear 14
    {0, 946, 2, TH_Hazard, 0x02, 1149, 1148},         // ceiling spear 13
    {0, 945, 2, TH_Hazard, 0x02, 1150, 1149},         // ceiling spear 12
    {0, 944, 2, TH_Hazard, 0x02, 1151, 1150},         // ceiling spear 11
    {0, 943, 2, TH_Hazard, 0x02, 1152, 1151},         // ceiling spear 10
    {0, 942, 2, TH_Hazard, 0x08, 1153, 1152},         // ceiling spear 9
    {0, 941, 35, TH_Hazard, 0x18, 1154, 1153},        // ceiling spear 8
    {0, 940, 2, TH_Hazard, 0x08, 1155, 1154},         // ceiling spear 7
    {0, 939, 2, TH_Hazard, 0x02, 1156, 1155},         // ceiling spear 6
    {0, 938, 2, TH_Hazard, 0x02, 1157, 1156},         // ceiling spear 5
    {0, 937, 2, TH_Hazard, 0x02, 1158, 1157},         // ceiling spear 4
    {0, 936, 2, TH_Hazard, 0x02, 1159, 1158},         // ceiling spear 3
    {0, 935, 2, TH_Hazard, 0x02, 1160, 1159},         // ceiling spear 2
    {0, 934, 2, TH_Hazard, 0x02, 1161, 1160},         // ceiling spear 1
    {0, 974, 0, TH_BoulderFall, 0x00, 1162, 1162},    // boulder landing
    {0, 973, 2, TH_BoulderFall, 0x00, 1163, 1162},    // boulder fall 4
    {0, 972, 2, TH_BoulderFall, 0x00, 1164, 1163},    // boulder fall 3
    {0, 971, 2, TH_BoulderFall, 0x00, 1165, 1164},    // boulder fall 2
    {0, 970, 2, TH_BoulderFall, 0x10, 1166, 1165},    // boulder fall 1
    {0, 969, 2, TH_BoulderRoll, 0x00, 1167, 1174},    // boulder roll 8
    {0, 968, 2, TH_BoulderRoll, 0x00, 1168, 1167},    // boulder roll 7
    {0, 967, 2, TH_BoulderRoll, 0x00, 1169, 1168},    // boulder roll 6
    {0, 966, 2, TH_BoulderRoll, 0x00, 1170, 1169},    // boulder roll 5
    {0, 965, 2, TH_BoulderRoll, 0x00, 1171, 1170},    // boulder roll 4
    {0, 964, 2, TH_BoulderRoll, 0x00, 1172, 1171},    // boulder roll 3
    {0, 963, 2, TH_BoulderRoll, 0x00, 1173, 1172},    // boulder roll 2
    {0, 962, 2, TH_BoulderRoll, 0x10, 1174, 1173},    // boulder roll 1
    {0, 979, 3, TH_NONE, 0x00, 1175, -1},             // boulder crumble 5
    {0, 978, 3, TH_NONE, 0x00, 1176, 1175},           // boulder crumble 4
    {0, 977, 3, TH_NONE, 0x00, 1177, 1176},           // boulder crumble 3
    {0, 976, 3, TH_NONE, 0x00, 1178, 1177},           // boulder crumble 2
    {0, 975, 3, TH_NONE, 0x00, 1179, 1178},           // boulder crumble 1
    {0, 988, 3, TH_NONE, 0x00, 1180, -1},             // boulder sink 9
    {0, 987, 3, TH_NONE, 0x00, 1181, 1180},           // boulder sink 8
    {0, 986, 3, TH_NONE, 0x00, 1182, 1181},           // boulder sink 7
    {0, 985, 3, TH_NONE, 0x00, 1183, 1182},           // boulder sink 6
    {0, 984, 3, TH_NONE, 0x00, 1184, 1183},           // boulder sink 5
    {0, 983, 3, TH_NONE, 0x00, 1185, 1184},           // boulder sink 4
    {0, 982, 3, TH_NONE, 0x00, 1186, 1185},           // boulder sink 3
    {0, 981, 3, TH_NONE, 0x00, 1187, 1186},           // boulder sink 2
    {0, 980, 3, TH_NONE, 0x00, 1188, 1187},           // boulder sink 1
    {0, 989, 0, TH_Stagger, 0x00, 1189, 1189},        // flattened by a boulder
    {0, -1, 0, TH_GasGrate, 0x00, 1190, 1190},        // gas grate working
    {0, -1, 70, TH_BoulderDropper, 0x00, 1191, 1191}, // boulder dropper
    // patrolgun and the four-way gun
    {0, 1002, 10, TH_GunShoot, 0x00, 1192, 1192},        // gun shooting
    {0, 1001, 4, TH_NONE, 0x00, 1193, 1192},             // gun opening
    {0, 1000, 0, TH_GunLook, 0x00, 1194, 1194},          // gun looking
    {0, 1000, 3, TH_NONE, 0x00, 1195, 1194},             // gun closing 3
    {0, 1001, 3, TH_NONE, 0x00, 1196, 1195},             // gun closing 2
    {0, 1002, 3, TH_NONE, 0x00, 1197, 1196},             // gun closing 1
    {0, 1008, 0, TH_Stagger, 0x00, 1198, 1198},          // gun die 6
    {0, 1007, 4, TH_Stagger, 0x00, 1199, 1198},          // gun die 5
    {0, 1006, 4, TH_Stagger, 0x00, 1200, 1199},          // gun die 4
    {0, 1005, 4, TH_Stagger, 0x00, 1201, 1200},          // gun die 3
    {0, 1004, 4, TH_Stagger, 0x00, 1202, 1201},          // gun die 2
    {0, 1003, 4, TH_Stagger, 0x00, 1203, 1202},          // gun die 1
    {0, 1010, 0, TH_FourWayGunLook, 0x00, 1204, 1204},   // four-way gun looking
    {0, 1011, 20, TH_FourWayGunShoot, 0x00, 1205, 1205}, // four-way gun firing
    {0, 1012, 0, TH_Stagger, 0x00, 1206, 1206},          // four-way gun die
    // projectiles
    {0, 774, 0, TH_FlyProjectile, 0x00, 1207, 1207},  // flamewall flight
    {0, 773, 2, TH_FlamewallPiece, 0x00, 1208, 1222}, // flame loop 15
    {0, 772, 2, TH_FlamewallPiece, 0x00, 1209, 1208}, // flame loop 14
    {0, 771, 2, TH_FlamewallPiece, 0x00, 1210, 1209}, // flame loop 13
    {0, 770, 2, TH_FlamewallPiece, 0x00, 1211, 1210}, // flame loop 12
    {0, 769, 2, TH_FlamewallPiece, 0x00, 1212, 1211}, // flame loop 11
    {0, 768, 2, TH_FlamewallPiece, 0x00, 1213, 1212}, // flame loop 10
    {0, 767, 2, TH_FlamewallPiece, 0x00, 1214, 1213}, // flame loop 9
    {0, 766, 2, TH_FlamewallPiece, 0x00, 1215, 1214}, // flame loop 8
    {0, 765, 2, TH_FlamewallPiece, 0x00, 1216, 1215}, // flame loop 7
    {0, 764, 2, TH_FlamewallPiece, 0x00, 1217, 1216}, // flame loop 6
    {0, 763, 2, TH_FlamewallPiece, 0x00, 1218, 1217}, // flame loop 5
    {0, 762, 2, TH_FlamewallPiece, 0x00, 1219, 1218}, // flame loop 4
    {0, 761, 2, TH_FlamewallPiece, 0x00, 1220, 1219}, // flame loop 3
    {0, 760, 2, TH_FlamewallPiece, 0x00, 1221, 1220}, // flame loop 2
    {0, 759, 2, TH_FlamewallPiece, 0x00, 1222, 1221}, // flame loop 1
    // player, dog mode
    {1, 1549, 5, TH_Player, 0x40, 1223, 1226},     // dog stand 4
    {1, 1541, 5, TH_Player, 0x40, 1224, 1223},     // dog stand 3
    {1, 1533, 5, TH_Player, 0x40, 1225, 1224},     // dog stand 2
    {1, 1525, 5, TH_Player, 0x40, 1226, 1225},     // dog stand 1
    {1, 1525, 100, TH_Player, 0x40, 1227, 1226},   // dog rest after a scratch
    {1, 1525, 0, TH_DogLick, 0x40, 1228, 1228},    // dog lick
    {1, 1525, 0, TH_DogScratch, 0x40, 1229, 1229}, // dog scratch
    {1, 1525, 0, TH_Attack, 0x40, 1230, 1230},     // dog attack
    // player death fall, shape 1172
    {0, 1172, 3, TH_Player, 0x00, 1231, 476}, // player death fall 6
};

static constexpr bool SlotsInPlace()
{
    for (int32_t i = 0; i < NUMSTATES; i++)
    {
        if (states[i].slot != i || states[i].next < -1 || states[i].next >= NUMSTATES ||
            states[i].think >= NUMTHINKS)
        {
            return false;
        }
    }
    return true;
}
static_assert(SlotsInPlace(), "every slot once, in order, with its successor in the table");

constexpr int16_t N = -1;

// Columns: lowguard, highguard, overpatrol, strikeguard, blitzguard, vexilenforcer, deathmonk,
// dfiremonk, roboguard, b_corvel, b_dravos, b_darkmonk, b_roboboss, b_darksnake, patrolgun,
// wallop.
const int16_t classstates[NUMSTATEKINDS][CLASSSTATECLASSES] = {
    {0, 27, 638, 50, 87, 136, 670, 694, 185, 739, 805, N, 848, N, 1194, 732},    // stand
    {4, 31, 642, 54, 91, 140, 674, 698, 186, N, N, N, N, N, N, 733},             // path
    {5, 32, 643, 55, 92, 145, 675, 699, 195, 761, N, N, N, N, N, 735},           // pain1
    {6, 33, 644, 56, 93, 146, 676, 700, 196, 762, N, N, N, N, N, 735},           // pain2
    {14, 41, 661, 77, 108, 144, 686, 718, N, 743, 806, 1021, 851, N, 1194, 733}, // chase
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},                            // -
    {10, 37, 648, 60, 97, 150, N, 707, 187, 766, 819, N, N, N, 1193, 734},       // attack
    {19, 47, 667, 84, 114, 182, 691, 729, 206, 804, 832, 1037, 980, N, 1203, N}, // die
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},                            // -
    {N, N, N, 61, 87, 182, 691, 729, 206, 804, 832, N, 980, N, N, N},            // altdie
    {21, 49, 669, 86, 116, 184, 693, 731, 206, N, N, N, N, N, N, N},             // crushed
};

const int32_t starthitpoints[NUMDIFFICULTIES][HITPOINTCLASSES] = {
    {0, 0, 30, 35, 50, 40, 45, 425, 200, 200, 100, 1500, 2500, 3000, 3000, -1, 200, 2},
    {0, 0, 40, 50, 55, 50, 50, 475, 250, 250, 125, 2300, 3400, 4500, 3600, -1, 250, 2},
    {0, 0, 50, 65, 60, 60, 60, 525, 275, 300, 150, 2400, 3600, 5000, 4500, -1, 300, 2},
    {0, 0, 60, 80, 70, 70, 75, 525, 300, 350, 175, 2800, 3800, 5900, 4800, -1, 350, 2},
};

// Columns: ambient or operating, sight, fire, pain or impact, death; 0 none. The rows of the
// enemies name their class in their sounds.
const int16_t classsounds[SOUNDCLASSES][NUMCLASSSOUNDS] = {
    {0, 0, 0, 0, 0}, // inerttype
    {0, 0, 0, 0, 0}, // player
    {0, SND_LOWGUARDSIGHT1, SND_LOWGUARDFIRE, SND_LOWGUARDPAIN, SND_LOWGUARDDEATH},
    {0, SND_HIGHGUARDSIGHT1, SND_HIGHGUARDFIRE, SND_HIGHGUARDPAIN, SND_HIGHGUARDDEATH},
    {0, SND_OVERPATROLSIGHT1, SND_OVERPATROLFIRE, SND_OVERPATROLPAIN, SND_OVERPATROLDEATH},
    {0, SND_STRIKEGUARDSIGHT1, SND_STRIKEGUARDFIRE, SND_STRIKEGUARDPAIN, SND_STRIKEGUARDDEATH},
    {0, SND_BLITZGUARDSIGHT1, SND_BLITZGUARDFIRE, SND_BLITZGUARDPAIN, SND_BLITZGUARDDEATH},
    {0, SND_ENFORCERSIGHT, SND_ENFORCERFIRE, SND_ENFORCERPAIN, SND_ENFORCERDEATH},
    {0, SND_DEATHMONKSIGHT, SND_DEATHMONKDRAIN, SND_DEATHMONKPAIN, SND_DEATHMONKDEATH},
    {0, SND_FIREMONKSIGHT, SND_FIREMONKFIRE, SND_FIREMONKPAIN, SND_FIREMONKDEATH},
    {0, SND_ROBOGUARDSIGHT, SND_ROBOGUARDFIRE, 0, SND_ROBOGUARDDEATH},
    {SND_CORVELAMBIENT1, SND_CORVELSIGHT, SND_CORVELFIRE, 0, SND_CORVELDEATH},
    {SND_DRAVOSAMBIENT1, SND_DRAVOSSIGHT, SND_DRAVOSFIRE, 0, SND_DRAVOSDEATH},
    {0, SND_DARKMONKSIGHT, SND_DARKMONKFIRE1, 0, SND_DARKMONKDEATH},
    {SND_ROBOBOSSAMBIENT1, SND_ROBOBOSSSIGHT, SND_ROBOBOSSFIRE1, 0, SND_ROBOBOSSDEATH},
    {SND_DARKSNAKEAMBIENT1, SND_DARKSNAKESIGHT, SND_DARKSNAKEFIRE, 0, SND_DARKSNAKEDEATH},
    {0, SND_PATROLGUNSIGHT, SND_PATROLGUNFIRE, 0, 0},
    {0, SND_ROBOGUARDSIGHT, SND_ROBOGUARDFIRE, 0, SND_ROBOGUARDDEATH},  // wallop
    {0, 0, 0, 0, 0},                                                    // pillar
    {SND_FIREJET, 0, 0, 0, 0},                                          // firejet
    {SND_BLADE, 0, 0, 0, 0},                                            // blade
    {SND_CRUSHCOLUMN, 0, 0, 0, 0},                                      // crushcol
    {SND_BOULDERROLL, 0, 0, SND_BOULDERCRUMBLE, 0},                     // boulder
    {SND_SPEAR, 0, 0, 0, 0},                                            // spear
    {0, 0, 0, 0, 0},                                                    // gasgrate
    {SND_SPRING, 0, 0, 0, 0},                                           // spring
    {0, 0, 0, 0, 0},                                                    // shuriken
    {SND_WALLFIREFLIGHT, 0, 0, SND_WALLFIREIMPACT, 0},                  // wallfire
    {0, 0, 0, 0, 0},                                                    // net
    {SND_DRAVOSMINEBLINK, 0, 0, 0, 0},                                  // h_mine
    {0, 0, 0, 0, 0},                                                    // grenade
    {0, 0, 0, 0, 0},                                                    // fireball
    {0, 0, 0, 0, 0},                                                    // dmfball
    {0, 0, 0, 0, 0},                                                    // bigshuriken
    {0, 0, 0, 0, 0},                                                    // missile
    {0, 0, 0, 0, 0},                                                    // ZEKsaucer
    {0, 0, 0, 0, 0},                                                    // dm_weapon
    {0, 0, 0, 0, 0},                                                    // dm_heatseek
    {0, 0, 0, 0, 0},                                                    // dm_spit
    {SND_MISSILEFLIGHT, 0, SND_BAZOOKAFIRE, SND_MISSILEIMPACT, 0},      // p_bazooka
    {SND_MISSILEFLIGHT, 0, SND_FIREBOMBFIRE, SND_MISSILEIMPACT, 0},     // p_firebomb
    {SND_MISSILEFLIGHT, 0, SND_HEATSEEKFIRE, SND_MISSILEIMPACT, 0},     // p_heatseek
    {SND_MISSILEFLIGHT, 0, SND_DRUNKMISSILEFIRE, SND_MISSILEIMPACT, 0}, // p_drunkmissile
    {SND_FIREWALLFLIGHT, 0, SND_FIREWALLFIRE, SND_FIREWALLIMPACT, 0},   // p_firewall
    {SND_MISSILEFLIGHT, 0, SND_SPLITMISSILEFIRE, SND_MISSILEIMPACT, 0}, // p_splitmissile
    {SND_KESFLIGHT, 0, SND_KESFIRE, SND_KESIMPACT, 0},                  // p_kes
    {SND_KESFLIGHT, 0, SND_GODBALLFIRE, SND_KESIMPACT, 0},              // p_godball
    {0, 0, 0, 0, 0},                                                    // collectorobj
};

const uint8_t lowgoreshapedelta[LOWGORECLASSES] = {0, 7, 7, 8, 8, 9, 8, 7};

const state_t *ClassState(int32_t kind, int32_t obclass)
{
    int32_t column = obclass - CLASSSTATEFIRST;
    if (kind < 0 || kind >= NUMSTATEKINDS || column < 0 || column >= CLASSSTATECLASSES)
    {
        return nullptr;
    }
    int16_t slot = classstates[kind][column];
    return slot < 0 ? nullptr : &states[slot];
}

int32_t ClassSound(int32_t obclass, int32_t column)
{
    if (obclass < 0 || obclass >= SOUNDCLASSES || column < 0 || column >= NUMCLASSSOUNDS)
    {
        return 0;
    }
    return classsounds[obclass][column];
}

int32_t LowGoreShapeDelta(int32_t obclass)
{
    if (obclass < 0 || obclass >= LOWGORECLASSES)
    {
        return 0;
    }
    return lowgoreshapedelta[obclass];
}
