/*
 * Starts SDL without a real display, starts the game's input on top of it and turns plain calls
 * into SDL events. A pushed event waits in SDL's queue until the input code takes it, so a test
 * has to let that code run before it looks at the key state or the key queue. StartTestInput must
 * come before any push, and StopTestInput undoes it in reverse order.
 */
#include "input_fixture.h"

#include <cstdlib>
#include <cstring>

#include "core/kv_gamestate.h"

void InputTest::SetUp()
{
    StartTestInput();
}

void InputTest::TearDown()
{
    StopTestInput();
}

void StartTestInput()
{
    // SDL reads this variable when video starts, so it has to be set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A failed ASSERT leaves only this function; the caller goes on running.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(320, 200, 8, 0), nullptr) << SDL_GetError();
    static char program[] = "korv";
    static char nojoys[] = "nojoys";
    // Static, because commandargs still points here after the function has returned.
    static char *args[] = {program, nojoys, nullptr};
    commandargcount = 2;
    commandargs = args;
    quietstartup = 1;
    IN_Startup();
    ResetInputState();
}

void StopTestInput()
{
    IN_Close();
    SDL_Quit();
    commandargcount = 0;
    commandargs = nullptr;
}

void ResetInputState()
{
    // Draining comes before the indices are reset; equal head and tail then mean an empty queue.
    IN_DrainKeyQueue(); // also ends a pass over the queue left open by a test
    keyqueuehead = 0;
    keyqueuetail = 0;
    memset(keyqueue, 0, sizeof(keyqueue));
    memset(keystate, 0, sizeof(keystate));
    memset(eventkeystate, 0, sizeof(eventkeystate));
    lastkeycode = 0;
    pausekeyhit = 0;
    scrolllockhit = 0;
    inputgrabbed = 1;
    mousedx = mousedy = mouselastx = mouselasty = 0;
    mousebuttons = 0;
    mousebuttonmask = 0;
    joybuttons = 0;
}

static void Push(SDL_Event &event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

void PushKey(SDLKey key, bool down, int mod)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    // The modifiers are those the caller names; an earlier push of Shift does not add itself.
    event.key.keysym.mod = static_cast<SDLMod>(mod);
    Push(event);
}

void TapKey(SDLKey key, int mod)
{
    PushKey(key, true, mod);
    PushKey(key, false, mod);
}

void PushMouseButton(uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(event);
}

void PushMouseMotion(uint16_t x, uint16_t y, int16_t xrel, int16_t yrel)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    Push(event);
}

void PushJoystickButton(uint8_t which, uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.type = event.type;
    event.jbutton.which = which;
    event.jbutton.button = button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(event);
}

void PushBallMotion(int16_t xrel, int16_t yrel)
{
    SDL_Event event{};
    event.type = SDL_JOYBALLMOTION;
    event.jball.type = SDL_JOYBALLMOTION;
    event.jball.xrel = xrel;
    event.jball.yrel = yrel;
    Push(event);
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
}

std::vector<int32_t> QueuedEntries()
{
    std::vector<int32_t> entries;
    // The index wraps: with the tail on the last slot and the head at 1, the entries are the last
    // slot and slot 0.
    for (int32_t i = keyqueuetail; i != keyqueuehead; i = (i + 1) % KEYQUEUESIZE)
    {
        entries.push_back(keyqueue[i]);
    }
    return entries;
}
