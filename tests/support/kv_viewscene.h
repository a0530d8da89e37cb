#pragma once
// 3-D scenes for the view tests and benchmarks: a text map built by the level builder (the
// real level set-up) and a viewer in it.
//
// Scene conventions on top of the map format, taken out of the info plane before the set-up
// reads it: a door tile's info word, when not 0, is the position (1..0xFFFF) the door has
// reached opening; a push wall (sprite 72..79 on a wall) whose info word is n, when not 0, has
// slid n/256 of a tile along its direction. Both get there by their own motion, tic by tic.
#include <cstdint>
#include <string>

// Opens the generated sample archive, the view tables and the shade tables once per process.
void StartViewSceneData();

// Compiles map text and places it; false with a message when the text does not compile.
bool LoadViewScene(const std::string &maptext, std::string *error);
// The same for a file under data/maps of the source tree, e.g. "scenes/doors.map"; the scene
// conventions hold for the maps under scenes/ only, the others are levels of the game.
bool LoadViewSceneFile(const std::string &relativepath, std::string *error);
// Resets the game globals: no level, no player.
void ClearViewScene();

// The player start of the scene (sprite 19..22), centred on its tile, facing as the game's
// player start faces.
struct sceneviewer_t
{
    int32_t x, y, angle;
};
sceneviewer_t ViewSceneStart();

// The local player stands at (x, y) (16.16) on the ground, facing angle, eye height 25.
void PlaceViewer(int32_t x, int32_t y, int32_t angle);
// Lump number of the first frame of the scene doors of wall value 90.
int32_t ViewSceneDoorLump();
