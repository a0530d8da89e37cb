#pragma once
// The text form of a map: settings, header icons, a legend and a grid.
//
//   ; comment to the end of the line (not inside the grid)
//   name      Gatehouse          map name, at most 23 characters
//   slot      0                  map number 0..99
//   flags     0                  record flags (bit 0: battle push walls start moving)
//   floor     3                  floor texture 1..16
//   ceiling   2                  ceiling texture 1..16, or instead:
//   sky       1                  sky 1..6, with horizon 1..16 and optionally lightning on
//   height    1                  level height in floors 1..16
//   darkness  2                  0..7
//   fade      4                  0..15 (default 4)
//   fog       off                on / off (default off)
//   lightsource off              on / off (default off; not together with fog)
//   song      1                  0..255 (default 0)
//   border    1                  wall value of the ring around the grid (default 1, 0 none)
//   origin    1 2                map tile of the grid's top-left character (default 1 2)
//   legend
//   #  wall 1                    a character and its wall, sprite and info values
//   P  wall 108 sprite 19        (decimal or 0x hexadecimal; a value left out is 0)
//   end
//   grid
//   #####                        every row equally long, every character in the legend
//   #P..#
//   #####
//   end
#include <string>

#include "mk_map.h"

// Compiles one map text; on failure false and a message "source:line: what".
bool CompileMapText(const std::string &text, const std::string &source, MkMap *map,
                    std::string *error);
