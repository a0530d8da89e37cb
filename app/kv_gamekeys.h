#pragma once
// The keys a frame of play answers: automap, detail, messages, saves, sizes, volumes, battle.
#include <cstdint>

// The battle end-of-game prompt is showing.
extern uint8_t endgameprompt;
extern int8_t autorunlatch;

constexpr int32_t ENDGAMEPROMPTTICS = 205;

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
