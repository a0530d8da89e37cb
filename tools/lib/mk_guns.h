#pragma once
// The weapon frames drawn over the view, as the player holds each weapon.
#include <cstdint>

#include "mk_shape.h"

// The box of a weapon frame: its bottom centre is the bottom centre of the view.
constexpr int32_t MKGUNBOX = 128;

// The frame at an offset 1..92 after "GUNSTART": the knife 1..10, the three characters' pistols
// 11..37 (one alone, then the right and left of a pair), the MP40, the five launchers, the god
// hand, the split missile, the dark staff, the Excalibat, the dog's nose and paws.
MkSprite MkPaintGun(int32_t offset);
