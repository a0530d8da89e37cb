#pragma once
// 3-D scenes for the view tests and benchmarks: a text map placed into the level globals the
// view reads (planes, wall grid, heights, doors, push walls), standing in for the level set-up
// until that is built, and a viewer in it.
//
// Scene conventions on top of the map format: a door tile's info word, when not 0, is its
// position (1..0xFFFF) and the door is opening; a push wall (sprite 72..80 on a wall) whose
// info word is n, when not 0, is caught n/256 of a tile along its direction, moving.
#include <cstdint>
#include <string>

// Opens the generated sample archive and the view tables once per process.
void StartViewSceneData();

// Compiles map text and places it; false with a message when the text does not compile.
bool LoadViewScene(const std::string &maptext, std::string *error);
// The same for a file under data/maps of the source tree, e.g. "scenes/doors.map".
bool LoadViewSceneFile(const std::string &relativepath, std::string *error);
void ClearViewScene();

// The player start of the scene (sprite 19..22), centred on its tile.
struct sceneviewer_t
{
    int32_t x, y, angle;
};
sceneviewer_t ViewSceneStart();

// The local player stands at (x, y) (16.16) on the ground, facing angle, eye height 25.
void PlaceViewer(int32_t x, int32_t y, int32_t angle);
// Lump number of the first door frame the scene's doors use.
int32_t ViewSceneDoorLump();
