#pragma once
// The game-state loop: the transition each run state stands for.
#include <cstdint>

// The number 0..3 of the last demo the attract loop played, -1 none yet.
extern int32_t attractdemo;

[[noreturn]] void GameStateLoop();
// One turn of the game-state loop: the transition RunState stands for.
void RunGameStateTurn();
uint8_t AskQuickLoad();
// The titles' round (scenes, rating, credits, scores, story page) until a demo is loaded, one
// round for DEMOEXIT; a key or button ends it at once and is left for the main menu.
void AttractLoop();
void EpisodeIntro();
// The local player's tile, 0 0 while he has no actor.
void LocalPlayerTile(int32_t *tilex, int32_t *tiley);
