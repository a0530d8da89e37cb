/*
 * Feeds key events into SDL's queue and tells which of them the game has yet to read and which
 * keys it holds.
 */
#include "kv_scriptedkeys.h"

#include "core/kv_in.h"

void PushKey(SDLKey key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

bool KeysPending()
{
    SDL_Event events[8];
    const int waiting = SDL_PeepEvents(events, 8, SDL_PEEKEVENT,
                                       SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP));
    // A failed peek returns -1 and so counts as pending too.
    return waiting != 0 || keyqueuehead != keyqueuetail;
}

bool GameHolds(SDLKey key)
{
    return key < SDLKEYMAPSIZE && keystate[sdlkeymap[key]] != 0;
}
