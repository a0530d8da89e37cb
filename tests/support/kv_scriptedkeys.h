#pragma once
// The keys a scripted player at the keyboard presses: SDL events, which the game reads as it
// reads a keyboard's, and what the game has made of them.
#include <SDL.h>

void PushKey(SDLKey key, bool down);
// A key event the game has not read yet, in SDL's queue or in its own.
bool KeysPending();
// The game holds the key as pressed.
bool GameHolds(SDLKey key);
