#pragma once
// The game-state loop and the frame and tic loops.
#include <cstdint>

// The first rendered frame of a level draws the status bar and the level-start effect.
extern uint8_t levelfirstframe;
// The number 0..3 of the last demo the attract loop played, -1 none yet.
extern int32_t attractdemo;
// While set, paused frames show the 3-D view; else the screen saver runs.
extern uint8_t screensaverarmed;
// The battle end-of-game prompt is showing.
extern uint8_t endgameprompt;
extern int8_t autorunlatch;

constexpr int32_t ENDGAMEPROMPTTICS = 205;

[[noreturn]] void GameStateLoop();
// One turn of the game-state loop: the transition RunState stands for.
void RunGameStateTurn();
uint8_t AskQuickLoad();
void EpisodeIntro();

void FrameLoop();
void WorldTicUpdate();
void PausedTicLoop();
void PollGameKeys();

enum battlekeyaction_t : int32_t
{
    BATTLEKEY_NONE,
    BATTLEKEY_PROMPT,  // Esc opened the end-of-game prompt
    BATTLEKEY_TIMEOUT, // the prompt ran out
    BATTLEKEY_CANCEL,  // N closed it
    BATTLEKEY_ENDGAME, // Y sent the end-game (or quit) command
};
// The frame's keys in battle games: ridicule and the end-of-game prompt.
battlekeyaction_t PollBattleKeys(bool wastyping);
void SendRidiculeKey(int32_t scancode);
void DoBossKey();
