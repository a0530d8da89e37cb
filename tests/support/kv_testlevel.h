#pragma once
// The level builder of the tests: map text with a legend, compiled by the generator's map
// compiler, written as a level file and built by the real level set-up.
#include <string>

#include "lib/mk_map.h"

// A map text around a grid: the legend lines are added to a few common ones
// ('#' wall 1, '.' area 1, 'P' player start in area 1).
std::string MapText(const std::string &legend, const std::string &grid,
                    const std::string &settings = "");

// False with the compiler's message when the text does not compile.
bool CompileTestMap(const std::string &text, MkMap *map, std::string *error);
// The same as a failed expectation.
MkMap CompileTestMap(const std::string &text);

// Copies the planes into levelplanes as a map load would, for tests of single set-up steps.
void LoadTestPlanes(const MkMap &map);
// Writes the map alone as "ASHFALL.KVL" in directory, in the slot of the game state's level.
void WriteTestLevelFile(const std::string &directory, const MkMap &map);
// The whole level set-up (BuildLevel) of the map, from its level file written in directory;
// an empty directory is the current one, where the game looks by default.
void BuildTestLevel(const MkMap &map, const std::string &directory = "");
